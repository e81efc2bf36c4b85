// Thread family of the version-7 edition: host threads on std::thread. Stopping asks the thread to
// break (its break test answers 1) and waits for it to end.
#include "host_v7.h"

namespace halvex::v7 {
namespace {

Edition& E() { return Edition7(); }

bool OnItsOwnThread(const ThreadObject& thread) { return thread.worker.get_id() == std::this_thread::get_id(); }

void Join(ThreadObject& thread) {
    thread.stopRequested = true;
    if (thread.worker.joinable()) thread.worker.join();
}

ThreadObject* New(ThreadMain main, ThreadTestBreak testBreak, void* object) {
    ThreadObject* thread = E().Make<ThreadObject>();
    if (!thread) return nullptr;
    thread->main = main;
    thread->testBreak = testBreak;
    thread->object = object;
    return thread;
}

void Free(ThreadObject* self) {
    if (!E().Live(self)) return;
    if (OnItsOwnThread(*self)) {
        Host::Instance().RecordFault("a host thread freed from its own thread");
        return;
    }
    Join(*self);
    E().Destroy(self);
}

int32_t TestBreak(ThreadObject* self) { return E().Live(self) && self->stopRequested ? 1 : 0; }

// A thread runs one main function per start; a start while it still runs is refused.
int32_t Start(ThreadObject* self, int32_t, int32_t) {
    if (!E().Live(self) || self->running || OnItsOwnThread(*self)) return 0;
    if (self->worker.joinable()) self->worker.join();
    self->stopRequested = false;
    self->running = true;
    self->worker = std::thread([self] {
        self->main(self->object);
        self->running = false;
    });
    return 1;
}

int32_t Stop(ThreadObject* self) {
    if (!E().Live(self)) return 0;
    if (OnItsOwnThread(*self)) {
        Host::Instance().RecordFault("a host thread stopped from its own thread");
        return 0;
    }
    Join(*self);
    return 1;
}

}  // namespace

void InstallThreadFunctions(FamilyTable& table) {
    table.Set<thread::New>(&New);
    table.Set<thread::Free>(&Free);
    table.Set<thread::TestBreak>(&TestBreak);
    table.Set<thread::Start>(&Start);
    table.Set<thread::Stop>(&Stop);
}

}  // namespace halvex::v7
