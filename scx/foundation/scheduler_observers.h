#pragma once
// The scheduler's observers: each is told when the task (or observer) registered under its key fails.

#include <cstdint>

#include "scx/foundation/scheduler_task.h"

namespace scx {

class ObserverList {
public:
    ObserverList() = default;
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;
    ~ObserverList() { Clear(); }

    // A new entry at the head, holding the observer with a reference.
    ResultCode Add(SchedulerObserverInterface* observer, int32_t key, int32_t id);
    // Removes the entries with the id; ResultTaskNotFound when there is none.
    ResultCode Remove(int32_t id);
    // Tells the observers of `key` about `result`; an observer's own failure goes on to the
    // observers of its entry's id, at most kMaxChain entries deep.
    void ReportFailure(int32_t key, ResultCode result);
    void Clear();

    static constexpr uint32_t kMaxChain = 10;

private:
    struct Entry : HostAllocated {
        int32_t key;
        int32_t id;
        SchedulerObserverInterface* observer;
        Entry* next;
        uint32_t calling;  // calls of this observer in progress
        bool removed;      // removed during a call; dropped when the report ends
    };
    void Report(int32_t key, ResultCode result, uint32_t depth);
    void Drop(Entry** link);

    Entry* head_ = nullptr;
    uint32_t reporting_ = 0;
};

}  // namespace scx
