#pragma once
// A host thread: the host runs Main on a thread of its own; Main asks TestBreak whether to stop.

#include <cstdint>

#include "_api_v7/hvx_memory.h"
#include "_api_v7/hvx_tables.h"

namespace hvx7 {

class HostThread : public HostAllocated {
public:
    HostThread();
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;
    // Frees the host thread unless borrowed.
    virtual ~HostThread();

    // Whether the thread has been told to stop.
    virtual int32_t TestBreak();
    virtual void Main() = 0;

    int32_t Start(int32_t mode, int32_t priority);
    // Ends the thread and waits for it; never from the thread itself.
    int32_t Stop();

    v7::ThreadObject* Handle() const { return handle_; }
    void SetBorrowed(bool borrowed) { borrowed_ = borrowed ? 1 : 0; }

private:
    int32_t borrowed_;
    v7::ThreadObject* handle_;
};

}  // namespace hvx7
