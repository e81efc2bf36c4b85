/*
 * Marks an object with the scene graph's current stamp and later tells whether that stamp is still
 * the current one; both need a graph from Initialize.
 */
#include "scx/foundation/scene_resource.h"
#include "scx/foundation/scene_graph_interface.h"

namespace scx {

ResultCode StampBase::Initialize(SceneGraphInterface* sceneGraph) {
    sceneGraph_ = sceneGraph;
    return ResultOk;
}

ResultCode StampBase::Stamp() {
    if (!sceneGraph_) return ResultNotInitialized;
    stamp_ = sceneGraph_->GetCurrentStamp();
    return ResultOk;
}

ResultCode StampBase::IsStamped(uint32_t* out) const {
    if (!sceneGraph_) return ResultNotInitialized;
    return CopyOut(out, stamp_ == sceneGraph_->GetCurrentStamp() ? 1 : 0);
}

void StampBase::SetPriority(uint32_t priority, uint32_t /*recursive*/, uint32_t lowerOnly) {
    // With priority_ at 5 and lowerOnly 1, a priority of 7 is ignored and 3 is taken.
    if (lowerOnly != 1 || priority < priority_) priority_ = priority;
}

}  // namespace scx
