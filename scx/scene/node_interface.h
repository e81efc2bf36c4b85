#pragma once
// The operations every node of the scene hierarchy answers (group, light, model and view nodes),
// the stamp operations first; each node kind lists its own operations behind these.

#include <cstdint>

#include "scx/foundation/matrix4.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/foundation/scene_resource.h"
#include "scx/scene/modifier_param_interface.h"
#include "scx/scene/user_property_list.h"

namespace scx {

class LightNodeInterface;
class ModelGroupInterface;
class SCXRenderLayer;
class SCXView;

class NodeInterface : public SceneResourceInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("804EBF8F-B5DE-4A78-8D37-727F240E0546");

    // Initialize(scene graph) binds the node to the scene graph and registers it there, so that
    // the node forgets the scene graph when it goes. Stamp and SetPriority(recursive 1) also reach
    // every child.

    // A value kept for the caller.
    virtual uint32_t GetNodeValue() = 0;
    virtual void SetNodeValue(uint32_t value) = 0;

    // The node's chain of modifier-parameter blocks.
    virtual ResultCode AppendParameter(ModifierParamInterface* block) = 0;
    // The first block with a reference added, or null.
    virtual ModifierParamInterface* GetParameterChain() = 0;
    virtual ResultCode SetParameterChain(ModifierParamInterface* block) = 0;

    // Walks over the tree that each node kind answers in its own way. The render walks leave the
    // node's next sibling in `next`.
    virtual ResultCode CollectRenderables(SCXRenderLayer* layer, uint32_t first, uint32_t second, SCXView* view,
                                          NodeInterface** next) = 0;
    virtual ResultCode CollectVisible(SCXRenderLayer* layer, uint32_t first, uint32_t second, SCXView* view,
                                      NodeInterface** next) = 0;
    virtual ResultCode CollectModels() = 0;
    virtual ResultCode CollectFlaggedModels() = 0;
    virtual ResultCode Visit(uint32_t code, uint32_t* accumulator) = 0;

    // Centre x, y, z and radius; a negative radius marks it invalid.
    virtual ResultCode GetBoundingSphere(Vector4* out) = 0;
    // Links: children are reached through the first child's sibling chain. None of the getters
    // adds a reference.
    virtual ResultCode GetFirstChild(NodeInterface** out) = 0;
    // Always the identity.
    virtual ResultCode GetFixedMatrix(Matrix4* out) = 0;
    // Always ResultNotDefined.
    virtual ResultCode Reserved(uint32_t first, uint32_t second) = 0;
    // The local matrix with its bottom row (0, 0, 0, 1).
    virtual ResultCode GetLocalMatrix(Matrix4* out) = 0;
    virtual ResultCode GetLocalMatrixPtr(Matrix4** out) = 0;
    // Brings the world matrix up to date and points at it.
    virtual ResultCode GetWorldMatrixPtr(Matrix4** out) = 0;
    // The children, or with `recursive` 1 every descendant.
    virtual ResultCode GetChildCount(uint32_t recursive, uint32_t* out) = 0;
    // The scene graph with a reference added; ResultNotInitialized without one.
    virtual ResultCode GetSceneGraph(SceneGraphInterface** out) = 0;
    virtual ResultCode GetNextSibling(NodeInterface** out) = 0;
    virtual ResultCode GetParent(NodeInterface** out) = 0;
    // The translation column of the local matrix.
    virtual float* GetLocalPositionPtr() = 0;
    virtual ResultCode GetPreviousSibling(NodeInterface** out) = 0;
    // The node's property list with a reference added; made with the text " " on first request.
    virtual ResultCode GetUserPropertyList(UserPropertyListInterface** out) = 0;
    // Brings the world matrix up to date; a copy with its bottom row (0, 0, 0, 1).
    virtual ResultCode GetWorldMatrix(Matrix4* out) = 0;
    // Brings the world matrix up to date; its translation column.
    virtual float* GetWorldPositionPtr() = 0;
    // Grows the node's sphere to the smallest one enclosing also `sphere`; null is ignored.
    virtual ResultCode MergeBoundingSphere(const Vector4* sphere) = 0;
    // The models below the node that the ray hits, nearest first.
    virtual ResultCode Pick(float originX, float originY, float originZ, float originW, float directionX,
                            float directionY, float directionZ, float directionW, ComponentBase** outList) = 0;
    // Unlinks the node from its parent and siblings; the world matrix is left as it is.
    virtual ResultCode Detach() = 0;
    // Draws the node with the lights chosen for it (none for the overlays of a view's layers).
    virtual ResultCode DrawDebug(SCXRenderLayer* layer, uint32_t lightCount, LightNodeInterface* const* lights,
                                 SCXView* view) = 0;
    // Rebuilds the spheres of the subtree from the leaves up.
    virtual ResultCode RecomputeBounds() = 0;
    // Plain link replacements (the counted ones adjust the counts); no relinking of neighbours.
    virtual ResultCode SetFirstChild(NodeInterface* child) = 0;
    // Copies the matrix with its bottom row (0, 0, 0, 1); the world matrix follows on demand.
    virtual ResultCode SetLocalMatrix(const Matrix4* matrix) = 0;
    // Flag 0: the node changed (answers 0). Otherwise brings the world matrix up to date and
    // answers the version it reflects.
    virtual uint32_t UpdateWorld(uint8_t flag) = 0;
    virtual ResultCode SetNextSibling(NodeInterface* sibling) = 0;
    // Moves the node under `parent` (null makes it a root), behind the parent's last child.
    // ResultNotInitialized without scene graph; ResultInvalidPointer for a parent of another scene
    // graph; a parent below the node (or the node itself) changes nothing.
    virtual ResultCode SetParent(NodeInterface* parent) = 0;
    // Stores the parent pointer only; the world matrix follows on demand.
    virtual ResultCode SetParentLink(NodeInterface* parent) = 0;
    virtual ResultCode SetLocalPosition(const Vector3* position) = 0;
    virtual ResultCode SetPreviousSibling(NodeInterface* sibling) = 0;
    virtual ResultCode SetUserPropertyList(UserPropertyListInterface* list) = 0;
    // The node's model group filled with the flagged models below it (no reference added).
    virtual ResultCode GetFlaggedModelGroup(ModelGroupInterface** out) = 0;
    // Scheduler tasks the node owns, by handle, grouped by key.
    virtual ResultCode AddTask(uint32_t handle, uint32_t key) = 0;
    // Removes the tasks of `key` from the scheduler and the node; stops at the first failure.
    virtual ResultCode RemoveTasks(uint32_t key) = 0;
    virtual ResultCode RemoveAllTasks() = 0;
    // `object`, which the node observes, is going away.
    virtual ResultCode ObservedGone(ComponentBase* object) = 0;

protected:
    ~NodeInterface() = default;
};

}  // namespace scx
