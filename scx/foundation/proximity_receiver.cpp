/*
 * Keeps the contact tasks, a singly linked list of referenced objects and one owned pair list.
 * Objects are added at the head, and the count changes together with the list because GetObjects
 * relies on it to fill the caller's array. Clear, which the destructor also runs, gives up
 * everything held.
 */
#include "scx/foundation/proximity_receiver.h"

#include "scx/foundation/scheduler.h"

namespace scx {

ResultCode SchedulerProximityReceiver::AddObject(ComponentBase* object) {
    if (!object) return ResultInvalidPointer;
    // An object may be listed once only, so a repeated add fails without taking another reference.
    for (const ObjectEntry* entry = objects_; entry; entry = entry->next)
        if (entry->object == object) return ResultObjectListMismatch;
    ObjectEntry* entry = new ObjectEntry{{}, object, objects_};
    if (!entry) return ResultOutOfMemory;
    object->AddRef();
    objects_ = entry;
    ++objectCount_;
    return ResultOk;
}

ResultCode SchedulerProximityReceiver::GetObjectCount(uint32_t* out) {
    return CopyOut(out, objectCount_);
}

ResultCode SchedulerProximityReceiver::GetObjects(uint32_t count, ComponentBase** objects) {
    if (!objects) return ResultInvalidPointer;
    // The count must match exactly, since the loop below writes one pointer per entry with no
    // further bound. Callers get it from GetObjectCount first.
    if (count != objectCount_) return ResultOutOfRange;
    for (const ObjectEntry* entry = objects_; entry; entry = entry->next) {
        // Each pointer handed out carries its own reference, which the caller must release. The
        // latest added object comes first.
        entry->object->AddRef();
        *objects++ = entry->object;
    }
    return ResultOk;
}

ResultCode SchedulerProximityReceiver::Register(uint32_t limit, SchedulerTaskInterface* task,
                                                ComponentBase* userData, int32_t value, int32_t* outId) {
    if (!task) return ResultInvalidPointer;
    TaskRecord* record = scheduler_.TakeRecord(tasks_, kProximityRecord, task, userData, value);
    if (!record) return ResultOutOfMemory;
    record->limit = limit;
    tasks_.Enlist(record, outId);
    return ResultOk;
}

ResultCode SchedulerProximityReceiver::RemoveObject(ComponentBase* object) {
    ObjectEntry* removed = nullptr;
    // The link points at whichever pointer leads to the current entry, so unlinking the head needs
    // no special case. After an unlink it stays put, as it already leads to the following entry.
    for (ObjectEntry** link = &objects_; *link;) {
        ObjectEntry* entry = *link;
        if (entry->object != object) {
            link = &entry->next;
            continue;
        }
        *link = entry->next;
        entry->next = removed;
        removed = entry;
        --objectCount_;
    }
    if (!removed) return ResultObjectListMismatch;
    // Releases wait until the list and count are consistent again, because a release may run code
    // that uses this receiver.
    while (removed) {
        ObjectEntry* next = removed->next;
        removed->object->Release();
        delete removed;
        removed = next;
    }
    return ResultOk;
}

ResultCode SchedulerProximityReceiver::RemoveTask(int32_t id) { return tasks_.Remove(id); }

// Takes over the caller's reference without adding one. The new list is stored before the old one
// is released, so code run by that release sees the new value.
ResultCode SchedulerProximityReceiver::SetPairList(ComponentBase* list) {
    ComponentBase* previous = pairList_;
    pairList_ = list;
    if (previous) previous->Release();
    return ResultOk;
}

ResultCode SchedulerProximityReceiver::GetPairList(ComponentBase** out) {
    return CopyOut(out, pairList_);
}

void SchedulerProximityReceiver::Clear() {
    tasks_.Clear();
    // Detached first: releasing an object or the list may call back into this receiver.
    ObjectEntry* entry = objects_;
    objects_ = nullptr;
    objectCount_ = 0;
    while (entry) {
        ObjectEntry* next = entry->next;
        entry->object->Release();
        delete entry;
        entry = next;
    }
    SetPairList(nullptr);
}

}  // namespace scx
