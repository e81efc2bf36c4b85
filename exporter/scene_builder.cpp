// The builder operations of the export scene: each creates its component, initialises it with the
// scene graph, enters it under a name into its palette and attaches it to its parent.
#include "exporter/builder_entries.h"
#include "exporter/scene_matrix.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

using scx::ResultCode;

// Every step after the name is prepared runs only if the one before succeeded, and the outputs are
// written only at the end, so a failing call leaves `outIndex` as it was.
ResultCode ExportSceneContext::CreateGroup(const char* name, const scx::Vector3& translation,
                                           const scx::Vector3& xAxis, const scx::Vector3& yAxis,
                                           const scx::Vector3& zAxis, scx::NodeInterface* parent,
                                           scx::NodeInterface** outGroup, uint32_t* outIndex, bool unique) {
    EntryName entryName;
    // Done before the component exists, so a failure here can return with nothing to release.
    ResultCode result = entryName.Prepare(nodePalette_, name, unique, &suffixNumbers_);
    if (scx::Failed(result)) return result;
    scx::NodeInterface* group = nullptr;
    result = scx::CreateComponent(scx::clsid::CSCXGroup, &group);
    if (scx::Succeeded(result)) result = group->Initialize(sceneGraph_);
    // A null parent is allowed: the group is then entered into the palette without being attached
    // to a node.
    if (scx::Succeeded(result) && parent) result = group->SetParent(parent);
    uint32_t index = 0;
    if (scx::Succeeded(result)) result = EnterIntoPalette(nodePalette_, entryName.Chars(), group, &index, nullptr);
    if (scx::Succeeded(result)) {
        const scx::Matrix4 local = AffineMatrix(translation, xAxis, yAxis, zAxis);
        result = group->SetLocalMatrix(&local);
    }
    // The one exit for failures from creation onwards; it gives up this function's reference to
    // the group, if there is one.
    if (scx::Failed(result)) {
        scx::ReleaseAndClear(group);
        return result;
    }
    if (outIndex) *outIndex = index;
    HandOut(group, outGroup);
    return result;
}

ResultCode ExportSceneContext::CreateGroup(const hvx::String& name, const scx::Vector3& translation,
                                           const scx::Vector3& xAxis, const scx::Vector3& yAxis,
                                           const scx::Vector3& zAxis, scx::NodeInterface* parent,
                                           scx::NodeInterface** outGroup, uint32_t* outIndex, bool unique) {
    // The temporary that holds the converted characters lives until the end of this full
    // expression, so the pointer stays valid throughout the call.
    return CreateGroup(HostNameChars(name).Chars(), translation, xAxis, yAxis, zAxis, parent, outGroup, outIndex, unique);
}

ResultCode ExportSceneContext::CreateGroup(const hvx::String& name, const hvx::Matrix3x4& matrix,
                                           scx::NodeInterface* parent, scx::NodeInterface** outGroup,
                                           uint32_t* outIndex, bool unique) {
    // Splits the host matrix into its offset and three axes, converts each with SceneVector and
    // goes through the overload above, so all three forms create groups in the same way.
    return CreateGroup(name, SceneVector(matrix.offset), SceneVector(matrix.xAxis), SceneVector(matrix.yAxis),
                       SceneVector(matrix.zAxis), parent, outGroup, outIndex, unique);
}
