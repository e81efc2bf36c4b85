/*
 * Keeps observers in a singly linked list, newest first, and passes a failure to those whose key
 * matches. An observer that fails in turn has its answer reported under its own entry's id, so
 * failures climb a chain. An entry removed during its own call is only marked, and the outermost
 * report frees it afterwards.
 */
#include "scx/foundation/scheduler_observers.h"

namespace scx {

ResultCode ObserverList::Add(SchedulerObserverInterface* observer, int32_t key, int32_t id) {
    if (!observer) return ResultInvalidPointer;
    Entry* entry = new Entry{{}, key, id, observer, head_, 0, false};
    if (!entry) return ResultOutOfMemory;
    observer->AddRef();
    // Inserting at the head means a walk already under way does not reach the new entry.
    head_ = entry;
    return ResultOk;
}

ResultCode ObserverList::Remove(int32_t id) {
    bool found = false;
    for (Entry** link = &head_; *link;) {
        Entry* entry = *link;
        if (entry->id != id || entry->removed) {
            link = &entry->next;
            continue;
        }
        found = true;
        // The walk in Report still needs this entry's next pointer after the call returns.
        if (entry->calling) {
            entry->removed = true;
            link = &entry->next;
        } else {
            Drop(link);
        }
    }
    return found ? ResultOk : ResultTaskNotFound;
}

void ObserverList::ReportFailure(int32_t key, ResultCode result) {
    ++reporting_;
    Report(key, result, 1);
    // An observer may cause another report, so marked entries wait until no walk can stand on
    // them.
    if (--reporting_ > 0) return;
    for (Entry** link = &head_; *link;) {
        if ((*link)->removed)
            Drop(link);
        else
            link = &(*link)->next;
    }
}

void ObserverList::Report(int32_t key, ResultCode result, uint32_t depth) {
    // An entry stays linked while its observer is called, so its successor is read afterwards.
    for (Entry* entry = head_; entry; entry = entry->next) {
        if (entry->removed || entry->key != key) continue;
        ++entry->calling;
        const ResultCode answer = entry->observer->OnTaskFailed(key, result);
        // A failure under key 5 reaches an entry with id 9; if that observer fails too, entries
        // with key 9 hear its answer. The depth limit also ends cycles, such as an entry whose key
        // is its own id.
        if (Failed(answer) && depth < kMaxChain) Report(entry->id, answer, depth + 1);
        --entry->calling;
    }
}

void ObserverList::Clear() {
    Entry* entry = head_;
    head_ = nullptr;
    while (entry) {
        Entry* next = entry->next;
        entry->observer->Release();
        delete entry;
        entry = next;
    }
}

void ObserverList::Drop(Entry** link) {
    Entry* entry = *link;
    *link = entry->next;
    entry->observer->Release();
    delete entry;
}

}  // namespace scx

