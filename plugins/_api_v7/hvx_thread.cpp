/*
 * Connects a host thread to a C++ object: the constructor registers two plain functions with
 * `this` as their argument, and they call the virtual Main and TestBreak. The object must
 * therefore stay alive while the host can still call them.
 */
#include "_api_v7/hvx_thread.h"

namespace hvx7 {
namespace {

namespace slot = v7::thread;

// The cast is valid because the constructor passes exactly a HostThread pointer.
void MainTrampoline(void* object) { static_cast<HostThread*>(object)->Main(); }
int32_t TestBreakTrampoline(void* object) { return static_cast<HostThread*>(object)->TestBreak(); }

}  // namespace

HostThread::HostThread() : borrowed_(0), handle_(HostSlot<slot::New>()(&MainTrampoline, &TestBreakTrampoline, this)) {}

HostThread::~HostThread() {
    if (handle_ && !borrowed_) HostSlot<slot::Free>()(handle_);
    handle_ = nullptr;
}

int32_t HostThread::TestBreak() { return handle_ ? HostSlot<slot::TestBreak>()(handle_) : 0; }

int32_t HostThread::Start(int32_t mode, int32_t priority) {
    return handle_ ? HostSlot<slot::Start>()(handle_, mode, priority) : 0;
}

int32_t HostThread::Stop() { return handle_ ? HostSlot<slot::Stop>()(handle_) : 0; }

}  // namespace hvx7
