#include "scx/scene/scene_node.h"

#include <algorithm>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/scheduler_interface.h"
#include "scx/scene/model_group.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/proximity_group_list.h"
#include "scx/scene/simple_list.h"

namespace scx {
namespace {

// A component the node holds from its construction, or null when it cannot be made.
template <typename Interface>
Interface* MakeHeld(const ComponentGuid& classId) {
    void* made = nullptr;
    return Succeeded(CreateComponentFromRegistry(&classId, &Interface::kIid, &made)) ? static_cast<Interface*>(made)
                                                                                    : nullptr;
}

// Stores `value` in a counted link, adjusting both counts.
template <typename T>
void ReplaceCounted(T*& link, T* value) {
    if (value) value->AddRef();
    T* old = link;
    link = value;
    if (old) old->Release();
}

}  // namespace

struct SceneNodeBase::TaskEntry : HostAllocated {
    uint32_t handle;
    uint32_t key;
    TaskEntry* next;
};

SceneNodeBase::SceneNodeBase(NodeInterface* self)
    : self_(self),
      modelGroup_(MakeHeld<ModelGroupInterface>(clsid::CSCXModelGroup)),
      proximityGroups_(MakeHeld<ProximityGroupListInterface>(clsid::CSCXProximityGroupList)) {}

SceneNodeBase::~SceneNodeBase() {
    TellObserversGone(self_);
    RemoveAllTasks();
    while (firstChild_) firstChild_->Detach();
    Unlink();
    ReleaseAndClear(userProperties_);
    ReleaseAndClear(modelGroup_);
    ReleaseAndClear(proximityGroups_);
    ReleaseAndClear(pickList_);
    ReleaseAndClear(parameterChain_);
    SetSceneGraph(nullptr);
}

ResultCode SceneNodeBase::Hand(NodeInterface* node, NodeInterface** out) {
    return CopyOut(out, node);
}

ResultCode SceneNodeBase::SetSceneGraph(SceneGraphInterface* sceneGraph) {
    if (SceneGraphInterface* old = stampBase_.SceneGraph()) UnregisterObserver(self_, old);
    const bool registered = sceneGraph && RegisterObserver(self_, sceneGraph);
    SceneGraphInterface* kept = registered ? sceneGraph : nullptr;
    stampBase_.Initialize(kept);
    if (parameterChain_) parameterChain_->Initialize(kept);
    return sceneGraph && !registered ? ResultOutOfMemory : ResultOk;
}

ResultCode SceneNodeBase::ObservedGone(ComponentBase* object) {
    SceneGraphInterface* sceneGraph = stampBase_.SceneGraph();
    if (sceneGraph && static_cast<ComponentBase*>(sceneGraph) == object) SetSceneGraph(nullptr);
    return ResultOk;
}

ResultCode SceneNodeBase::Stamp() {
    ResultCode result = stampBase_.Stamp();
    for (NodeInterface* child = firstChild_; child; child->GetNextSibling(&child)) {
        const ResultCode stamped = child->Stamp();
        if (Succeeded(result)) result = stamped;
    }
    return result;
}

void SceneNodeBase::SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) {
    stampBase_.SetPriority(priority, recursive, lowerOnly);
    if (recursive != 1) return;
    for (NodeInterface* child = firstChild_; child; child->GetNextSibling(&child))
        child->SetPriority(priority, 1, lowerOnly);
}

ResultCode SceneNodeBase::AppendParameter(ModifierParamInterface* block) {
    if (!block) return ResultInvalidPointer;
    if (parameterChain_) return parameterChain_->AppendParameter(block);
    ReplaceCounted(parameterChain_, block);
    return ResultOk;
}

ModifierParamInterface* SceneNodeBase::GetParameterChain() {
    if (parameterChain_) parameterChain_->AddRef();
    return parameterChain_;
}

ResultCode SceneNodeBase::SetParameterChain(ModifierParamInterface* block) {
    ReplaceCounted(parameterChain_, block);
    return ResultOk;
}

ResultCode SceneNodeBase::GetBoundingSphere(Vector4* out) const {
    return CopyOut(out, boundingSphere_);
}

ResultCode SceneNodeBase::GetFixedMatrix(Matrix4* out) const {
    return CopyOut(out, kIdentityMatrix);
}

ResultCode SceneNodeBase::GetLocalMatrix(Matrix4* out) const {
    if (!out) return ResultInvalidPointer;
    *out = localMatrix_;
    out->ClearProjection();
    return ResultOk;
}

ResultCode SceneNodeBase::GetLocalMatrixPtr(Matrix4** out) {
    return CopyOut(out, &localMatrix_);
}

ResultCode SceneNodeBase::GetWorldMatrixPtr(Matrix4** out) {
    if (!out) return ResultInvalidPointer;
    self_->UpdateWorld(1);
    *out = &worldMatrix_;
    return ResultOk;
}

ResultCode SceneNodeBase::GetWorldMatrix(Matrix4* out) {
    if (!out) return ResultInvalidPointer;
    self_->UpdateWorld(1);
    *out = worldMatrix_;
    out->ClearProjection();
    return ResultOk;
}

float* SceneNodeBase::GetWorldPositionPtr() {
    self_->UpdateWorld(1);
    return &worldMatrix_.translation.x;
}

ResultCode SceneNodeBase::GetChildCount(uint32_t recursive, uint32_t* out) const {
    if (!out) return ResultInvalidPointer;
    *out = 0;
    for (NodeInterface* child = firstChild_; child; child->GetNextSibling(&child)) {
        uint32_t below = 0;
        if (recursive) child->GetChildCount(1, &below);
        *out += 1 + below;
    }
    return ResultOk;
}

ResultCode SceneNodeBase::GetSceneGraph(SceneGraphInterface** out) const {
    if (!out) return ResultInvalidPointer;
    *out = stampBase_.SceneGraph();
    if (!*out) return ResultNotInitialized;
    (*out)->AddRef();
    return ResultOk;
}

ResultCode SceneNodeBase::GetUserPropertyList(UserPropertyListInterface** out) {
    if (!out) return ResultInvalidPointer;
    if (!userProperties_) {
        const ResultCode created = CreateComponent(clsid::CSCXUserPropertyList, &userProperties_);
        if (Failed(created)) return created;
        const TextString blank(" ");
        userProperties_->SetText(&blank);
    }
    userProperties_->AddRef();
    *out = userProperties_;
    return ResultOk;
}

ResultCode SceneNodeBase::SetUserPropertyList(UserPropertyListInterface* list) {
    ReplaceCounted(userProperties_, list);
    return ResultOk;
}

ResultCode SceneNodeBase::MergeBoundingSphere(const Vector4* sphere) {
    if (!sphere || sphere->w < 0.0f) return ResultOk;
    Vector4& own = boundingSphere_;
    if (own.w < 0.0f) {
        own = *sphere;
        return ResultOk;
    }
    const Vector3 offset = own.Subtract(*sphere).XYZ();  // from the other centre to this one
    const float distance = offset.Length();
    if (distance + sphere->w <= own.w) return ResultOk;  // the other lies inside
    if (distance + own.w < sphere->w) {                  // this lies inside the other
        own = *sphere;
        return ResultOk;
    }
    if (distance == 0.0f) return ResultOk;
    const float share = (1.0f + (own.w - sphere->w) / distance) / 2.0f;
    own.Set(sphere->x + offset.x * share, sphere->y + offset.y * share, sphere->z + offset.z * share,
            (distance + own.w + sphere->w) / 2.0f);
    return ResultOk;
}

void SceneNodeBase::Unlink() {
    if (previousSibling_) {
        previousSibling_->SetNextSibling(nextSibling_);
    } else if (parent_) {
        parent_->SetFirstChild(nextSibling_);
    }
    if (nextSibling_) nextSibling_->SetPreviousSibling(previousSibling_);
    ReleaseAndClear(nextSibling_);
    parent_ = nullptr;
    previousSibling_ = nullptr;
}

ResultCode SceneNodeBase::Detach() {
    self_->AddRef();  // the links being dropped may hold the last references
    Unlink();
    self_->Release();
    return ResultOk;
}

ResultCode SceneNodeBase::RecomputeBounds() {
    self_->UpdateWorld(1);
    boundingSphere_.w = -1.0f;
    for (NodeInterface* child = firstChild_; child;) {
        NodeInterface* next = nullptr;
        child->GetNextSibling(&next);
        child->RecomputeBounds();
        child = next;
    }
    if (parent_) parent_->MergeBoundingSphere(&boundingSphere_);
    TraversalCursor() = nextSibling_;
    return ResultOk;
}

ResultCode SceneNodeBase::SetFirstChild(NodeInterface* child) {
    ReplaceCounted(firstChild_, child);
    return ResultOk;
}

ResultCode SceneNodeBase::SetNextSibling(NodeInterface* sibling) {
    ReplaceCounted(nextSibling_, sibling);
    return ResultOk;
}

ResultCode SceneNodeBase::SetPreviousSibling(NodeInterface* sibling) {
    previousSibling_ = sibling;
    return ResultOk;
}

ResultCode SceneNodeBase::SetLocalMatrix(const Matrix4* matrix) {
    if (!matrix) return ResultInvalidPointer;
    localMatrix_ = *matrix;
    localMatrix_.ClearProjection();
    self_->UpdateWorld(0);
    return ResultOk;
}

ResultCode SceneNodeBase::SetLocalPosition(const Vector3* position) {
    if (!position) return ResultInvalidPointer;
    localMatrix_.translation.Set(position->x, position->y, position->z, localMatrix_.translation.w);
    self_->UpdateWorld(0);
    return ResultOk;
}

uint32_t SceneNodeBase::UpdateWorld(uint8_t flag) {
    if (flag == 0) {
        localVersion_ = AdvanceTransformCounter();
        return 0;
    }
    const uint32_t counter = TransformCounter();
    if (worldCheckMark_ == counter) return worldVersion_;
    if (parent_) localVersion_ = std::max(localVersion_, parent_->UpdateWorld(1));
    if (localVersion_ > worldVersion_) {
        worldVersion_ = localVersion_;
        Matrix4* parentWorld = nullptr;
        if (parent_ && Succeeded(parent_->GetWorldMatrixPtr(&parentWorld))) {
            // The world matrix takes the local matrix without its numerical noise; the local matrix
            // itself stays as it was set, so that drawing the scene changes nothing of what is written.
            Matrix4 normalised = localMatrix_;
            normalised.Recompose();
            worldMatrix_.Multiply(*parentWorld, normalised);
        } else {
            worldMatrix_ = localMatrix_;
        }
        worldMatrix_.ClearProjection();
    }
    worldCheckMark_ = counter;
    return worldVersion_;
}

ResultCode SceneNodeBase::SetParent(NodeInterface* parent) {
    SceneGraphInterface* sceneGraph = stampBase_.SceneGraph();
    if (!sceneGraph) return ResultNotInitialized;
    for (NodeInterface* above = parent; above; above->GetParent(&above)) {
        if (above == self_) return ResultOk;  // the node would become its own ancestor
    }
    if (parent) {
        SceneGraphInterface* theirs = nullptr;
        if (Succeeded(parent->GetSceneGraph(&theirs))) theirs->Release();
        if (theirs != sceneGraph) return ResultInvalidPointer;
    }
    self_->AddRef();
    Unlink();
    if (parent) {
        NodeInterface* last = nullptr;
        parent->GetFirstChild(&last);
        if (!last) {
            parent->SetFirstChild(self_);
        } else {
            for (NodeInterface* next = nullptr; Succeeded(last->GetNextSibling(&next)) && next;) last = next;
            last->SetNextSibling(self_);
            previousSibling_ = last;
        }
    }
    self_->UpdateWorld(0);
    parent_ = parent;
    self_->Release();
    return ResultOk;
}

ResultCode SceneNodeBase::SetParentLink(NodeInterface* parent) {
    parent_ = parent;
    self_->UpdateWorld(0);
    return ResultOk;
}

ResultCode SceneNodeBase::AddTask(uint32_t handle, uint32_t key) {
    auto* entry = new TaskEntry{{}, handle, key, nullptr};
    if (!entry) return ResultOutOfMemory;
    TaskEntry** end = &tasks_;
    while (*end) end = &(*end)->next;
    *end = entry;
    return ResultOk;
}

ResultCode SceneNodeBase::FindScheduler(SchedulerInterface** out) const {
    CoreServicesInterface* coreServices = nullptr;
    const ResultCode found = stampBase_.SceneGraph()->GetCoreServices(&coreServices);
    if (Failed(found)) return found;
    const ResultCode scheduler = coreServices->GetScheduler(&SchedulerInterface::kIid, reinterpret_cast<void**>(out));
    coreServices->Release();
    return scheduler;
}

ResultCode SceneNodeBase::RemoveTaskEntries(bool all, uint32_t key) {
    // Without a scene graph the scheduler cannot be reached: only the whole list is dropped.
    if (!stampBase_.SceneGraph() && !all) return ResultOk;
    SchedulerInterface* scheduler = nullptr;
    ResultCode result = stampBase_.SceneGraph() ? FindScheduler(&scheduler) : ResultOk;
    if (Failed(result) && !all) return result;
    for (TaskEntry** link = &tasks_; *link;) {
        TaskEntry* entry = *link;
        if (!all && entry->key != key) {
            link = &entry->next;
            continue;
        }
        if (scheduler) {
            const ResultCode removed = scheduler->RemoveTask(static_cast<int32_t>(entry->handle));
            if (Failed(removed) && Succeeded(result)) result = removed;
            if (Failed(removed) && !all) break;
        }
        *link = entry->next;
        delete entry;
    }
    ReleaseAndClear(scheduler);
    return result;
}

}  // namespace scx
