#pragma once
// BatchPipeline: batches filled one after another and taken in the same order by one consumer.
// The filling goes ahead on a thread of its own where one can be started, up to kCount batches
// before the consumer releases the first; otherwise each batch is filled when the consumer asks
// for it. A batch is filled in place, keeping what it allocated for its next fill.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "scx/foundation/start_thread.h"

namespace scx {

template <typename Batch, uint32_t kCount>
class BatchPipeline {
public:
    // `fill` fills a batch with what comes next and answers whether more follows.
    explicit BatchPipeline(std::function<bool(Batch&)> fill) : fill_(std::move(fill)) {}
    ~BatchPipeline() { Stop(); }
    BatchPipeline(const BatchPipeline&) = delete;
    BatchPipeline& operator=(const BatchPipeline&) = delete;

    // Has the filling go ahead on a thread of its own, where one can be started.
    // Where none can be, the consumer's thread fills each batch as it comes to it.
    void StartThread() { scx::StartThread(filler_, [this] { Run(); }); }
    // Ends the filling between two batches: to be called before what the filling reads goes away.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (filler_.joinable()) filler_.join();
    }

    // The batch the consumer holds, or null.
    Batch* Held() { return holding_ ? &batches_[released_ % kCount] : nullptr; }
    const Batch* Held() const { return holding_ ? &batches_[released_ % kCount] : nullptr; }
    // Holds the next batch, once filled, until Release.
    Batch& Take() {
        Batch& batch = batches_[released_ % kCount];
        if (filler_.joinable()) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return filled_ > released_; });
        } else {
            fill_(batch);
            ++filled_;
        }
        holding_ = true;
        return batch;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            ++released_;
        }
        holding_ = false;
        changed_.notify_all();
    }
    // Batches filled and not released yet; for the filling, the batch it fills not counted.
    uint32_t Waiting() {
        std::lock_guard lock(mutex_);
        return filled_ - released_;
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (bool more = true; more;) {
            changed_.wait(lock, [this] { return stopping_ || filled_ - released_ < kCount; });
            if (stopping_) return;
            Batch& batch = batches_[filled_ % kCount];
            lock.unlock();
            more = fill_(batch);
            lock.lock();
            ++filled_;
            changed_.notify_all();
        }
    }

    const std::function<bool(Batch&)> fill_;
    Batch batches_[kCount];
    uint32_t filled_ = 0;    // batches filled, counted from the first
    uint32_t released_ = 0;  // batches the consumer is done with
    bool holding_ = false;   // the consumer holds batch `released_`
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread filler_;
};

}  // namespace scx
