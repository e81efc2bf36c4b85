#pragma once
// The common part of the managers a scheduler embeds: a count of their own, and every reference to
// a manager holds the scheduler as well.

#include <cstdint>

#include "scx/foundation/scheduler_interface.h"

namespace scx {

class CSCXScheduler;

template <typename Interface>
class SchedulerManager : public Interface {
public:
    uint32_t AddRef() override {
        owner_.AddRef();
        return ++count_;
    }

    uint32_t Release() override {
        const uint32_t count = --count_;
        owner_.Release();  // may destroy the scheduler, and this manager with it
        return count;
    }

    ResultCode QueryInterface(const ComponentGuid* interfaceId, void** out) override {
        if (!out) return ResultInvalidPointer;
        if (!interfaceId || !ComponentGuid::Equals(*interfaceId, IID_ComponentBase)) {
            *out = nullptr;
            return interfaceId ? ResultUnsupported : ResultInvalidPointer;
        }
        *out = static_cast<ComponentBase*>(this);
        AddRef();
        return ResultOk;
    }

protected:
    SchedulerManager(CSCXScheduler& scheduler, SchedulerInterface& owner) : scheduler_(scheduler), owner_(owner) {}
    ~SchedulerManager() = default;

    CSCXScheduler& scheduler_;

private:
    SchedulerInterface& owner_;
    uint32_t count_ = 0;
};

}  // namespace scx
