/*
 * Keeps a tree of linked nodes and brings their world matrices up to date on demand. A node counts
 * its first child and its next sibling, while parent and previous-sibling links are uncounted, so
 * moving a node needs a temporary reference to it. A transform change only records a new value of
 * a shared counter; UpdateWorld does the recomputing when a world matrix is asked for. The scene
 * graph is observed for its end and is also the route to the scheduler, so tasks must be removed
 * before the node leaves it.
 */
#include "scx/scene/scene_node.h"

#include <algorithm>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/scheduler_interface.h"
#include "scx/scene/host_array.h"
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

// How many ancestors a world update asks in turn before it brings the rest of the chain up to date
// from its top down: however deep the hierarchy, no more calls nest than this.
constexpr uint32_t kNestedWorldUpdates = 64;
thread_local uint32_t t_nestedWorldUpdates = 0;

// Brings `parent` and every node above it up to date from the root down, each below a parent that
// is already up to date.
void UpdateAncestorsFromTheRoot(NodeInterface* parent) {
    HostList<NodeInterface*> chain;
    for (NodeInterface* above = parent; above; above->GetParent(&above)) {
        if (!chain.Push(above)) return;  // the updates nest on as they are
    }
    // The list runs from `parent` up to the root, so taking from its back works downwards. Each
    // node then asks a parent that is already current and returns at once, so the count can start
    // from zero; the old count is put back for the calls still on the stack.
    const uint32_t nested = t_nestedWorldUpdates;
    t_nestedWorldUpdates = 0;
    for (; chain.Size() > 0; chain.Pop()) chain.Back()->UpdateWorld(1);
    t_nestedWorldUpdates = nested;
}

// The children detached from nodes being destroyed, still to release: the outermost destruction
// releases them in turn, so that a deep hierarchy held only by its links never nests destructions.
thread_local HostList<NodeInterface*>* t_detachedChildren = nullptr;

// Detaches every child of the node that `firstChild` leads and releases each once the children
// before it have gone with everything below them, as though each were released as it is detached.
void ReleaseChildren(NodeInterface* const& firstChild) {
    HostList<NodeInterface*> own;
    const bool outermost = !t_detachedChildren;
    HostList<NodeInterface*>& waiting = outermost ? own : *t_detachedChildren;
    const uint32_t from = waiting.Size();
    // `firstChild` refers to the parent's own link, which Detach moves on to the next sibling, so
    // each turn reads a new child. The AddRef keeps the child alive once that link lets go of it.
    while (NodeInterface* child = firstChild) {
        child->AddRef();
        child->Detach();
        if (!waiting.Push(child)) child->Release();  // no room to wait: it goes at once
    }
    // Children A, B, C end up stacked as C, B, A. Releasing A may push its own A1 and A2, giving
    // C, B, A2, A1, so everything below A goes before B. Entries below `from` belong to outer
    // destructions and keep their order.
    std::reverse(waiting.Data() + from, waiting.Data() + waiting.Size());  // the first child on top
    if (!outermost) return;
    t_detachedChildren = &own;
    while (own.Size() > 0) {
        NodeInterface* child = own.Back();
        // Popped before the release, because the child's destructor may push onto this same list.
        own.Pop();
        child->Release();
    }
    t_detachedChildren = nullptr;
}

// Stores `value` in a counted link, adjusting both counts.
template <typename T>
void ReplaceCounted(T*& link, T* value) {
    // Counting the new value first lets a link be set to what it already holds; the link changes
    // before the old object can run its destructor.
    if (value) value->AddRef();
    T* old = link;
    link = value;
    if (old) old->Release();
}

}  // namespace

// One scheduler task of the node, in a singly linked list. Several entries may share a key, by
// which RemoveTasks selects them.
struct SceneNodeBase::TaskEntry : HostAllocated {
    uint32_t handle;
    uint32_t key;
    TaskEntry* next;
};

SceneNodeBase::SceneNodeBase(NodeInterface* self)
    : self_(self),
      modelGroup_(MakeHeld<ModelGroupInterface>(clsid::CSCXModelGroup)),
      proximityGroups_(MakeHeld<ProximityGroupListInterface>(clsid::CSCXProximityGroupList)) {}

// The tasks need the scene graph to reach the scheduler, so SetSceneGraph(nullptr) comes last. By
// then `parameterChain_` is null and is not told of the change.
SceneNodeBase::~SceneNodeBase() {
    TellObserversGone(self_);
    RemoveAllTasks();
    lastChild_ = nullptr;
    ReleaseChildren(firstChild_);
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

SceneNodeBase* SceneNodeBase::BaseOf(NodeInterface* node) {
    void* base = nullptr;
    if (!node || Failed(node->QueryInterface(&kSceneNodeBaseId, &base))) return nullptr;
    node->Release();
    return static_cast<SceneNodeBase*>(base);
}

NodeInterface* SceneNodeBase::LastOfChain(NodeInterface* first) {
    NodeInterface* last = first;
    for (NodeInterface* next = nullptr; last && Succeeded(last->GetNextSibling(&next)) && next;) last = next;
    return last;
}

// `lastChild_` is a hint: SetFirstChild and SetNextSibling can relink the chain without touching
// it, so it counts only while its parent is this node and nothing follows it. It spares most
// appends a walk along the siblings.
NodeInterface* SceneNodeBase::LastChild() const {
    NodeInterface* parent = nullptr;
    NodeInterface* next = nullptr;
    if (lastChild_ && Succeeded(lastChild_->GetParent(&parent)) && parent == self_ &&
        Succeeded(lastChild_->GetNextSibling(&next)) && !next)
        return lastChild_;
    return LastOfChain(firstChild_);
}

ResultCode SceneNodeBase::SetSceneGraph(SceneGraphInterface* sceneGraph) {
    if (SceneGraphInterface* old = stampBase_.SceneGraph()) UnregisterObserver(self_, old);
    // When the registration cannot be stored the graph is not kept either, since the node would
    // not hear of its end.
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

// The walks reach nodes through these plain functions, which call the virtual method so that a
// kind's own override runs.
ResultCode CallStamp(NodeInterface& node, uint8_t, const void*) { return node.Stamp(); }

ResultCode CallPriority(NodeInterface& node, uint8_t, const void* arguments) {
    const auto& priority = *static_cast<const PriorityArguments*>(arguments);
    // Recursion is fixed at 1 because SetPriorityWalked starts a walk for no other value.
    node.SetPriority(priority.priority, 1, priority.lowerOnly);
    return ResultOk;
}

ResultCode CallRecomputeBounds(NodeInterface& node, uint8_t, const void*) { return node.RecomputeBounds(); }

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

// A write through this pointer goes unnoticed: the caller must follow it with UpdateWorld(0), as
// SetLocalMatrix and SetLocalPosition do themselves.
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
    // With `recursive`, the first child of every node counted joins the chains still to count.
    HostList<NodeInterface*> chains;
    // A list replaces recursion, so depth costs no stack. With children A and B, and A1 below A,
    // the first pass counts 2 and sets A1 aside, and the second makes it 3. If the list cannot
    // grow, `*out` is left with a partial count.
    for (NodeInterface* first = firstChild_; first;) {
        for (NodeInterface* child = first; child; child->GetNextSibling(&child)) {
            ++*out;
            NodeInterface* below = nullptr;
            if (recursive) child->GetFirstChild(&below);
            if (below && !chains.Push(below)) return ResultOutOfMemory;
        }
        first = nullptr;
        if (chains.Size() > 0) {
            first = chains.Back();
            chains.Pop();
        }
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
    // Made on the first request; the node keeps one reference and the caller gets another.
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
    // A negative radius marks an empty sphere: merging one in changes nothing, and an empty own
    // sphere is simply replaced.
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
    // The merged sphere touches the far sides of both. Take this centre at x 0 with radius 1 and
    // the other at x 4 with radius 3: distance 4, offset -4, share (1 + (1 - 3) / 4) / 2 = 0.25,
    // so the centre is 4 - 4 * 0.25 = 3 and the radius (4 + 1 + 3) / 2 = 4, spanning -1 to 7.
    const float share = (1.0f + (own.w - sphere->w) / distance) / 2.0f;
    own.Set(sphere->x + offset.x * share, sphere->y + offset.y * share, sphere->z + offset.z * share,
            (distance + own.w + sphere->w) / 2.0f);
    return ResultOk;
}

// The link that led here takes over and counts `nextSibling_` before this node releases it, so the
// siblings behind survive. That same step drops a reference to this node, hence Detach and
// SetParent hold one of their own.
void SceneNodeBase::Unlink() {
    if (parentBase_ && parentBase_->lastChild_ == self_) parentBase_->lastChild_ = previousSibling_;
    if (previousSibling_) {
        previousSibling_->SetNextSibling(nextSibling_);
    } else if (parent_) {
        parent_->SetFirstChild(nextSibling_);
    }
    if (nextSibling_) nextSibling_->SetPreviousSibling(previousSibling_);
    ReleaseAndClear(nextSibling_);
    parent_ = nullptr;
    parentBase_ = nullptr;
    previousSibling_ = nullptr;
}

ResultCode SceneNodeBase::Detach() {
    self_->AddRef();  // the links being dropped may hold the last references
    Unlink();
    self_->Release();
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
    // Only records the change and visits no child. Descendants notice at their next query, when
    // the counter no longer equals their check mark and their parent reports a higher version.
    if (flag == 0) {
        localVersion_ = AdvanceTransformCounter();
        return 0;
    }
    const uint32_t counter = TransformCounter();
    // No transform change has been recorded anywhere since the last check, so not even the parent
    // is asked.
    if (worldCheckMark_ == counter) return worldVersion_;
    if (parent_) {
        // Counting from the node first asked, the 64th ancestor finds the limit reached. With 200
        // ancestors, the 136 above it are then updated from the root, and its own call to its
        // parent returns at once.
        if (t_nestedWorldUpdates >= kNestedWorldUpdates) UpdateAncestorsFromTheRoot(parent_);
        ++t_nestedWorldUpdates;
        // Adopting the parent's version passes it on to this node's children too. With own and
        // world version 5 and a parent at 9, `localVersion_` becomes 9, exceeds 5, and the matrix
        // is recomputed.
        localVersion_ = std::max(localVersion_, parent_->UpdateWorld(1));
        --t_nestedWorldUpdates;
    }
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

// A null parent just detaches the node. Placing it below itself answers ResultOk and changes
// nothing, while a parent of another scene graph, or of none, gets ResultInvalidPointer. These
// checks all precede the relinking, so a refusal leaves the tree as it was.
ResultCode SceneNodeBase::SetParent(NodeInterface* parent) {
    SceneGraphInterface* sceneGraph = stampBase_.SceneGraph();
    if (!sceneGraph) return ResultNotInitialized;
    // Only a node with children can have the new parent below it.
    if (parent == self_) return ResultOk;
    for (NodeInterface* above = firstChild_ ? parent : nullptr; above; above->GetParent(&above)) {
        if (above == self_) return ResultOk;  // the node would become its own ancestor
    }
    SceneNodeBase* parentBase = BaseOf(parent);
    if (parent) {
        SceneGraphInterface* theirs = nullptr;
        if (Succeeded(parent->GetSceneGraph(&theirs))) theirs->Release();
        if (theirs != sceneGraph) return ResultInvalidPointer;
    }
    self_->AddRef();
    // Comes before the search for the last child, so a node given its present parent again moves
    // to the end: for A, the order A, B, C becomes B, C, A.
    Unlink();
    if (parent) {
        NodeInterface* last = nullptr;
        if (parentBase) {
            last = parentBase->LastChild();
        } else {
            parent->GetFirstChild(&last);
            last = LastOfChain(last);
        }
        if (!last) {
            parent->SetFirstChild(self_);
        } else {
            last->SetNextSibling(self_);
            previousSibling_ = last;
        }
        if (parentBase) parentBase->lastChild_ = self_;
    }
    self_->UpdateWorld(0);
    parent_ = parent;
    parentBase_ = parentBase;
    // May destroy the node, as when `parent` is null and nothing else counts it, so no member may
    // be used after it.
    self_->Release();
    return ResultOk;
}

// Sets the upward link alone; the child list and sibling links are the caller's to keep in step.
// The old parent's `lastChild_` hint is dropped if it named this node.
ResultCode SceneNodeBase::SetParentLink(NodeInterface* parent) {
    if (parentBase_ && parentBase_->lastChild_ == self_) parentBase_->lastChild_ = nullptr;
    parent_ = parent;
    parentBase_ = BaseOf(parent);
    self_->UpdateWorld(0);
    return ResultOk;
}

// Only records the handle, without calling the scheduler; duplicates are kept.
ResultCode SceneNodeBase::AddTask(uint32_t handle, uint32_t key) {
    auto* entry = new TaskEntry{{}, handle, key, nullptr};
    if (!entry) return ResultOutOfMemory;
    TaskEntry** end = &tasks_;
    while (*end) end = &(*end)->next;
    *end = entry;
    return ResultOk;
}

// Needs a scene graph, which RemoveTaskEntries checks beforehand; the caller releases the
// scheduler.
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
    // `link` is the pointer that leads to the entry, so removing the head is no special case. For
    // keys 1, 2, 1, RemoveTasks(1) leaves the 2.
    for (TaskEntry** link = &tasks_; *link;) {
        TaskEntry* entry = *link;
        if (!all && entry->key != key) {
            link = &entry->next;
            continue;
        }
        if (scheduler) {
            const ResultCode removed = scheduler->RemoveTask(static_cast<int32_t>(entry->handle));
            // A failure by key stops here and keeps this entry and those after it. Removing all
            // goes on, frees every entry and answers the first failure.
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
