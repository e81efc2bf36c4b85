#pragma once
// SceneNodeBase: what every node kind embeds: its place in the tree, its local and lazily updated
// world matrices, its bounding sphere, property list, parameter chain, scheduler tasks and its
// registration with the scene graph. SceneNode<Interface> answers the node operations through it;
// a node kind derives from it and adds its own:
//
//   class CSCXGroup final : public Component<CSCXGroup, SceneNode<GroupInterface>> {
//   public:
//       void* ExtraFace(const ComponentGuid& id) { return NodeFace(id); }
//       ...  // the walks, and the kind's own operations
//   };

#include <cstdint>

#include "scx/foundation/matrix4.h"
#include "scx/foundation/scene_resource.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/node_interface.h"
#include "scx/scene/node_walk.h"

namespace scx {

class ModelGroupInterface;
class ProximityGroupListInterface;
class SchedulerInterface;
class SimpleListInterface;

// The id under which every node of this library answers with its SceneNodeBase. It names no
// interface: the caller releases the node at once and uses the base only while the node lives.
inline constexpr ComponentGuid kSceneNodeBaseId = MakeGuid("FF54C645-7F81-4061-9AB2-CFBD8F55CDA0");

class SceneNodeBase {
public:
    // `self` is the node's own interface: the base links it into the tree, and never counts it
    // except around its own relinking.
    explicit SceneNodeBase(NodeInterface* self);
    // Tells the node's observers, detaches the children, releases what the node holds and leaves
    // the scene graph. Calls nothing on the node's own interface.
    ~SceneNodeBase();
    SceneNodeBase(const SceneNodeBase&) = delete;
    SceneNodeBase& operator=(const SceneNodeBase&) = delete;

    // The node's Initialize: unregisters from the old scene graph, registers with the new one and
    // passes it on to the parameter chain. ResultOutOfMemory (no scene graph kept) when the
    // registration cannot be stored.
    ResultCode SetSceneGraph(SceneGraphInterface* sceneGraph);
    ResultCode IsStamped(uint32_t* out) const { return stampBase_.IsStamped(out); }
    uint32_t GetPriority() const { return stampBase_.GetPriority(); }

    // The operations that reach the whole subtree, through a NodeWalk; the kind adds `resource`,
    // its part for what the node places (Stamp, SetPriority), or `leaving`, its part once the
    // children are done (RecomputeBounds). Within one walk of a scene graph over its palettes, a
    // subtree reached whole from one entry is not walked again from another.
    template <typename Resource>
    ResultCode StampWalked(Resource resource);
    template <typename Resource>
    void SetPriorityWalked(uint32_t priority, uint32_t recursive, uint32_t lowerOnly, Resource resource);
    template <typename Leaving>
    ResultCode RecomputeBoundsWalked(Leaving leaving);
    uint32_t GetUserValue() const { return stampBase_.GetUserValue(); }
    void SetUserValue(uint32_t value) { stampBase_.SetUserValue(value); }
    uint32_t GetNodeValue() const { return nodeValue_; }
    void SetNodeValue(uint32_t value) { nodeValue_ = value; }

    ResultCode AppendParameter(ModifierParamInterface* block);
    ModifierParamInterface* GetParameterChain();
    ResultCode SetParameterChain(ModifierParamInterface* block);

    ResultCode GetBoundingSphere(Vector4* out) const;
    ResultCode GetFirstChild(NodeInterface** out) const { return Hand(firstChild_, out); }
    ResultCode GetFixedMatrix(Matrix4* out) const;
    ResultCode GetLocalMatrix(Matrix4* out) const;
    ResultCode GetLocalMatrixPtr(Matrix4** out);
    ResultCode GetWorldMatrixPtr(Matrix4** out);
    ResultCode GetChildCount(uint32_t recursive, uint32_t* out) const;
    ResultCode GetSceneGraph(SceneGraphInterface** out) const;
    ResultCode GetNextSibling(NodeInterface** out) const { return Hand(nextSibling_, out); }
    ResultCode GetParent(NodeInterface** out) const { return Hand(parent_, out); }
    float* GetLocalPositionPtr() { return &localMatrix_.translation.x; }
    ResultCode GetPreviousSibling(NodeInterface** out) const { return Hand(previousSibling_, out); }
    ResultCode GetUserPropertyList(UserPropertyListInterface** out);
    ResultCode GetWorldMatrix(Matrix4* out);
    float* GetWorldPositionPtr();
    ResultCode MergeBoundingSphere(const Vector4* sphere);
    ResultCode Detach();
    ResultCode SetFirstChild(NodeInterface* child);
    ResultCode SetLocalMatrix(const Matrix4* matrix);
    uint32_t UpdateWorld(uint8_t flag);
    ResultCode SetNextSibling(NodeInterface* sibling);
    ResultCode SetParent(NodeInterface* parent);
    ResultCode SetParentLink(NodeInterface* parent);
    ResultCode SetLocalPosition(const Vector3* position);
    ResultCode SetPreviousSibling(NodeInterface* sibling);
    ResultCode SetUserPropertyList(UserPropertyListInterface* list);
    ResultCode AddTask(uint32_t handle, uint32_t key);
    ResultCode RemoveTasks(uint32_t key) { return RemoveTaskEntries(false, key); }
    ResultCode RemoveAllTasks() { return RemoveTaskEntries(true, 0); }
    ResultCode ObservedGone(ComponentBase* object);

    // For the node kinds.
    SceneGraphInterface* SceneGraph() const { return stampBase_.SceneGraph(); }
    Vector4& BoundingSphere() { return boundingSphere_; }
    // The model group made at construction (null when it could not be made).
    ModelGroupInterface* ModelGroup() const { return modelGroup_; }
    // The result list Pick reuses (counted; null until the first pick that finds models).
    SimpleListInterface*& PickList() { return pickList_; }
    NodeInterface* FirstChild() const { return firstChild_; }
    NodeInterface* NextSibling() const { return nextSibling_; }

private:
    struct TaskEntry;

    static ResultCode Hand(NodeInterface* node, NodeInterface** out);
    // The node base of `node`, or null for a node of another library.
    static SceneNodeBase* BaseOf(NodeInterface* node);
    // The last node of the sibling chain from `first`.
    static NodeInterface* LastOfChain(NodeInterface* first);
    // The last child, walking the chain only when the child appended last is not it any more.
    NodeInterface* LastChild() const;
    // Takes the node out of its parent's child list and its siblings' links.
    void Unlink();
    ResultCode FindScheduler(SchedulerInterface** out) const;
    // Removes every task (all) or the tasks of `key` from the scheduler and frees their entries.
    ResultCode RemoveTaskEntries(bool all, uint32_t key);

    NodeInterface* const self_;
    StampBase stampBase_;
    ModifierParamInterface* parameterChain_ = nullptr;  // counted
    NodeInterface* parent_ = nullptr;
    SceneNodeBase* parentBase_ = nullptr;  // the parent's base while the parent is one of this library's
    NodeInterface* lastChild_ = nullptr;    // the child appended last, while it is a child
    NodeInterface* nextSibling_ = nullptr;  // counted: a node owns its next sibling
    NodeInterface* previousSibling_ = nullptr;
    NodeInterface* firstChild_ = nullptr;  // counted
    Matrix4 localMatrix_;
    Vector4 boundingSphere_{0.0f, 0.0f, 0.0f, -1.0f};
    uint32_t nodeValue_ = 0;
    Matrix4 worldMatrix_;
    UserPropertyListInterface* userProperties_ = nullptr;  // counted
    SimpleListInterface* pickList_ = nullptr;              // counted
    uint32_t worldCheckMark_ = 0;  // transform counter when the world matrix was last checked
    uint32_t localVersion_ = 0;    // counter value of the last change of the node or an ancestor
    uint32_t worldVersion_ = 0;    // the version the world matrix reflects
    TaskEntry* tasks_ = nullptr;
    ModelGroupInterface* modelGroup_ = nullptr;            // counted
    ProximityGroupListInterface* proximityGroups_ = nullptr;  // counted
    // The palette walks in which the subtree was last stamped, or given a priority, whole.
    uint32_t stampedIn_ = 0;
    uint32_t prioritisedIn_ = 0;
};

// How the walks of the operations above call a node.
ResultCode CallStamp(NodeInterface& node, uint8_t operation, const void* arguments);
ResultCode CallPriority(NodeInterface& node, uint8_t operation, const void* arguments);
ResultCode CallRecomputeBounds(NodeInterface& node, uint8_t operation, const void* arguments);

struct PriorityArguments {
    uint32_t priority;
    uint32_t lowerOnly;
};

template <typename Resource>
ResultCode SceneNodeBase::StampWalked(Resource resource) {
    const uint32_t paletteWalk = PaletteWalkNumber();
    if (paletteWalk != 0 && stampedIn_ == paletteWalk) return ResultOk;
    return NodeWalk::Visit(WalkKind::Stamp, *self_, &CallStamp, 0, nullptr, [&](NodeWalk& walk) {
        if (!walk.Leaving()) {
            const ResultCode own = stampBase_.Stamp();
            walk.Descend(firstChild_, 0, true);
            return own;
        }
        const ResultCode placed = resource();
        uint32_t stamped = 0;
        if (Succeeded(placed) && !walk.FailedBelow() && Succeeded(stampBase_.IsStamped(&stamped)) && stamped)
            stampedIn_ = paletteWalk;
        return placed;
    });
}

template <typename Resource>
void SceneNodeBase::SetPriorityWalked(uint32_t priority, uint32_t recursive, uint32_t lowerOnly, Resource resource) {
    if (recursive != 1) {
        stampBase_.SetPriority(priority, recursive, lowerOnly);
        return;
    }
    const uint32_t paletteWalk = PaletteWalkNumber();
    if (paletteWalk != 0 && prioritisedIn_ == paletteWalk) return;
    const PriorityArguments arguments{priority, lowerOnly};
    NodeWalk::Visit(WalkKind::Priority, *self_, &CallPriority, 0, &arguments, [&](NodeWalk& walk) {
        if (walk.Leaving()) {
            prioritisedIn_ = paletteWalk;
            return ResultOk;
        }
        stampBase_.SetPriority(priority, 1, lowerOnly);
        resource();
        walk.Descend(firstChild_, 0, paletteWalk != 0);
        return ResultOk;
    });
}

template <typename Leaving>
ResultCode SceneNodeBase::RecomputeBoundsWalked(Leaving leaving) {
    return NodeWalk::Visit(WalkKind::Bounds, *self_, &CallRecomputeBounds, 0, nullptr, [&](NodeWalk& walk) {
        if (!walk.Leaving()) {
            self_->UpdateWorld(1);
            boundingSphere_.w = -1.0f;
            walk.Descend(firstChild_, 0, true);
            return ResultOk;
        }
        if (parent_) parent_->MergeBoundingSphere(&boundingSphere_);
        TraversalCursor() = nextSibling_;
        return leaving();
    });
}

// What a kind adds nothing to.
inline ResultCode NothingMore() { return ResultOk; }

// Answers the node operations of `Interface` (NodeInterface or a kind's interface that extends it)
// through an embedded SceneNodeBase. The walks, drawing, picking and the flagged model group are
// left to the kind.
template <typename Interface>
class SceneNode : public Interface {
public:
    ResultCode Initialize(SceneGraphInterface* sceneGraph) override { return node_.SetSceneGraph(sceneGraph); }
    ResultCode Stamp() override { return node_.StampWalked(&NothingMore); }
    ResultCode IsStamped(uint32_t* out) override { return node_.IsStamped(out); }
    uint32_t GetPriority() override { return node_.GetPriority(); }
    void SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) override {
        node_.SetPriorityWalked(priority, recursive, lowerOnly, &NothingMore);
    }
    uint32_t GetUserValue() override { return node_.GetUserValue(); }
    void SetUserValue(uint32_t value) override { node_.SetUserValue(value); }
    uint32_t GetNodeValue() override { return node_.GetNodeValue(); }
    void SetNodeValue(uint32_t value) override { node_.SetNodeValue(value); }
    ResultCode AppendParameter(ModifierParamInterface* block) override { return node_.AppendParameter(block); }
    ModifierParamInterface* GetParameterChain() override { return node_.GetParameterChain(); }
    ResultCode SetParameterChain(ModifierParamInterface* block) override { return node_.SetParameterChain(block); }
    ResultCode GetBoundingSphere(Vector4* out) override { return node_.GetBoundingSphere(out); }
    ResultCode GetFirstChild(NodeInterface** out) override { return node_.GetFirstChild(out); }
    ResultCode GetFixedMatrix(Matrix4* out) override { return node_.GetFixedMatrix(out); }
    ResultCode Reserved(uint32_t, uint32_t) override { return ResultNotDefined; }
    ResultCode GetLocalMatrix(Matrix4* out) override { return node_.GetLocalMatrix(out); }
    ResultCode GetLocalMatrixPtr(Matrix4** out) override { return node_.GetLocalMatrixPtr(out); }
    ResultCode GetWorldMatrixPtr(Matrix4** out) override { return node_.GetWorldMatrixPtr(out); }
    ResultCode GetChildCount(uint32_t recursive, uint32_t* out) override {
        return node_.GetChildCount(recursive, out);
    }
    ResultCode GetSceneGraph(SceneGraphInterface** out) override { return node_.GetSceneGraph(out); }
    ResultCode GetNextSibling(NodeInterface** out) override { return node_.GetNextSibling(out); }
    ResultCode GetParent(NodeInterface** out) override { return node_.GetParent(out); }
    float* GetLocalPositionPtr() override { return node_.GetLocalPositionPtr(); }
    ResultCode GetPreviousSibling(NodeInterface** out) override { return node_.GetPreviousSibling(out); }
    ResultCode GetUserPropertyList(UserPropertyListInterface** out) override {
        return node_.GetUserPropertyList(out);
    }
    ResultCode GetWorldMatrix(Matrix4* out) override { return node_.GetWorldMatrix(out); }
    float* GetWorldPositionPtr() override { return node_.GetWorldPositionPtr(); }
    ResultCode MergeBoundingSphere(const Vector4* sphere) override { return node_.MergeBoundingSphere(sphere); }
    ResultCode Detach() override { return node_.Detach(); }
    ResultCode RecomputeBounds() override { return node_.RecomputeBoundsWalked(&NothingMore); }
    ResultCode SetFirstChild(NodeInterface* child) override { return node_.SetFirstChild(child); }
    ResultCode SetLocalMatrix(const Matrix4* matrix) override { return node_.SetLocalMatrix(matrix); }
    uint32_t UpdateWorld(uint8_t flag) override { return node_.UpdateWorld(flag); }
    ResultCode SetNextSibling(NodeInterface* sibling) override { return node_.SetNextSibling(sibling); }
    ResultCode SetParent(NodeInterface* parent) override { return node_.SetParent(parent); }
    ResultCode SetParentLink(NodeInterface* parent) override { return node_.SetParentLink(parent); }
    ResultCode SetLocalPosition(const Vector3* position) override { return node_.SetLocalPosition(position); }
    ResultCode SetPreviousSibling(NodeInterface* sibling) override { return node_.SetPreviousSibling(sibling); }
    ResultCode SetUserPropertyList(UserPropertyListInterface* list) override {
        return node_.SetUserPropertyList(list);
    }
    ResultCode AddTask(uint32_t handle, uint32_t key) override { return node_.AddTask(handle, key); }
    ResultCode RemoveTasks(uint32_t key) override { return node_.RemoveTasks(key); }
    ResultCode RemoveAllTasks() override { return node_.RemoveAllTasks(); }
    ResultCode ObservedGone(ComponentBase* object) override { return node_.ObservedGone(object); }

protected:
    SceneNode() : node_(this) {}
    ~SceneNode() = default;

    // The face a node answers for NodeInterface and the stamp interface (for the kind's ExtraFace).
    void* NodeFace(const ComponentGuid& id) {
        const bool node = ComponentGuid::Equals(id, NodeInterface::kIid) ||
                          ComponentGuid::Equals(id, SceneResourceInterface::kIid);
        if (node) return static_cast<NodeInterface*>(this);
        return ComponentGuid::Equals(id, kSceneNodeBaseId) ? &node_ : nullptr;
    }

    SceneNodeBase node_;
};

}  // namespace scx
