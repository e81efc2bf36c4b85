#pragma once
// CSCXSimpleList: an ordered list of component references, in which a ray pick gathers its hits.

#include <cstdint>

#include "scx/foundation/component.h"

namespace scx {

class SimpleListInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("9DFF3966-DEA7-4310-A483-BB8C468328E1");

    // Makes room for `capacity` entries; the list grows beyond it as needed.
    virtual ResultCode Initialize(uint32_t capacity) = 0;
    virtual uint32_t GetCount() = 0;
    // The entry with a reference added; ResultOutOfRange past the end.
    virtual ResultCode GetAt(uint32_t index, ComponentBase** out) = 0;
    // Replaces the entry at `index` (the list holds a reference); index == count appends.
    virtual ResultCode SetAt(uint32_t index, ComponentBase* item) = 0;
    // Takes the entry out; the ones behind it move up.
    virtual ResultCode RemoveAt(uint32_t index) = 0;

protected:
    ~SimpleListInterface() = default;
};

class CSCXSimpleList final : public Component<CSCXSimpleList, SimpleListInterface> {
public:
    ~CSCXSimpleList();

    ResultCode Initialize(uint32_t capacity) override;
    uint32_t GetCount() override { return count_; }
    ResultCode GetAt(uint32_t index, ComponentBase** out) override;
    ResultCode SetAt(uint32_t index, ComponentBase* item) override;
    ResultCode RemoveAt(uint32_t index) override;

private:
    ResultCode Reserve(uint32_t capacity);

    ComponentBase** items_ = nullptr;  // counted
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};

// Registry factory of CSCXSimpleList.
ResultCode CreateSimpleList(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
