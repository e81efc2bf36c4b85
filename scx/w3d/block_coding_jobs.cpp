#include "scx/w3d/block_coding_jobs.h"

#include <utility>

#include "scx/foundation/start_thread.h"

namespace scx {

BlockCodingJobs::~BlockCodingJobs() {
    while (!Empty()) {
        BitStreamInterface* stream = nullptr;
        uint32_t priority = 0;
        Finish(&stream, &priority);
        stream->Release();
    }
}

void BlockCodingJobs::Job::Code() {
    result = tape.Play(*stream);
    if (Succeeded(result)) result = stream->AlignToNibble();
    tape.Clear();
    coded.store(true, std::memory_order_release);
}

SymbolTape BlockCodingJobs::TakeTape(uint32_t steps) {
    // A job done coding, taken back or not, has no more use for its tape.
    SymbolTape tape;
    for (Job& job : jobs_)
        if (tape.Capacity() == 0 && job.coded.load(std::memory_order_acquire)) std::swap(tape, job.tape);
    // Only a guess: the recording grows the tape where need be.
    if (lastSteps_) tape.Reserve(uint64_t(lastFields_) * steps / lastSteps_);
    return tape;
}

void BlockCodingJobs::Start(BitStreamInterface* stream, SymbolTape tape, uint32_t steps, uint32_t priority) {
    lastSteps_ = steps;
    lastFields_ = tape.Size();
    Job& job = jobs_[(first_ + count_++) % kMaxJobs];
    job.stream = stream;
    job.tape = std::move(tape);
    job.priority = priority;
    job.coded.store(false, std::memory_order_relaxed);
    // Asked once: the answer is read from the system each time.
    static const bool sideThreads = std::thread::hardware_concurrency() > 1;
    if (!sideThreads || !StartThread(job.thread, [&job] { job.Code(); })) job.Code();
}

ResultCode BlockCodingJobs::Finish(BitStreamInterface** stream, uint32_t* priority) {
    Job& job = jobs_[first_];
    if (job.thread.joinable()) job.thread.join();
    *stream = std::exchange(job.stream, nullptr);
    *priority = job.priority;
    first_ = (first_ + 1) % kMaxJobs;
    --count_;
    return job.result;
}

}  // namespace scx
