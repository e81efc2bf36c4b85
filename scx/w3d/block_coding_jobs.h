#pragma once
// BlockCodingJobs: codes recorded blocks into their bit streams on threads, a few at a time, while
// the caller records the next ones, and hands the streams back in the order the blocks were
// started. Every block has a stream of its own, so blocks coded side by side come out as they
// would one after another.

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>

#include "scx/w3d/bit_stream.h"
#include "scx/w3d/symbol_tape.h"

namespace scx {

class BlockCodingJobs {
public:
    // Coding a block takes about three times as long as recording it: six in hand keep the
    // recording from waiting for them.
    static constexpr uint32_t kMaxJobs = 6;

    BlockCodingJobs() = default;
    BlockCodingJobs(const BlockCodingJobs&) = delete;
    BlockCodingJobs& operator=(const BlockCodingJobs&) = delete;
    // Waits for the jobs left and releases their streams.
    ~BlockCodingJobs();

    // An empty tape to record a block of `steps` steps on: one a job has done coding, when there
    // is one, so that the tapes in use are those still to be coded and not one a block, with
    // room made for the fields so many steps took in the last block started. The room is a guess:
    // the recording grows the tape where it falls short.
    SymbolTape TakeTape(uint32_t steps);
    bool Full() const { return count_ == kMaxJobs; }
    bool Empty() const { return count_ == 0; }
    // Codes `tape`, the recording of `steps` steps, into `stream` after the fields it holds, then
    // aligns the stream to a nibble; on this thread when no other can be had. The job takes the
    // stream's reference. Not when Full().
    void Start(BitStreamInterface* stream, SymbolTape tape, uint32_t steps, uint32_t priority);
    // Waits for the oldest job and hands over its stream, which the caller releases, and the
    // priority it was started with: the job's result. Not when Empty().
    ResultCode Finish(BitStreamInterface** stream, uint32_t* priority);

private:
    struct Job {
        BitStreamInterface* stream = nullptr;
        SymbolTape tape;
        uint32_t priority = 0;
        ResultCode result = ResultOk;
        std::atomic<bool> coded{false};  // the tape played: the job has no more use for it
        std::thread thread;

        void Code();
    };

    Job jobs_[kMaxJobs];
    // The last block started: its steps and the fields they took.
    uint32_t lastSteps_ = 0;
    uint32_t lastFields_ = 0;
    uint32_t first_ = 0;
    uint32_t count_ = 0;
};

}  // namespace scx
