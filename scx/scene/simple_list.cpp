/*
 * Keeps counted component pointers in one array that grows on demand. SetAt takes a reference,
 * GetAt hands out another, and RemoveAt or the destructor gives the list's own back. Between calls
 * the first count_ slots are non-null.
 */
#include "scx/scene/simple_list.h"

#include <cstring>

#include "scx/foundation/memory.h"

namespace scx {

CSCXSimpleList::~CSCXSimpleList() {
    for (uint32_t i = 0; i < count_; ++i) items_[i]->Release();
    if (items_) FreeHook(items_);
}

ResultCode CSCXSimpleList::Reserve(uint32_t capacity) {
    if (capacity <= capacity_) return ResultOk;
    // items_ and capacity_ change only after success, so a failed growth leaves both as they were.
    void* grown = ReallocateHook(items_, size_t(capacity) * sizeof(ComponentBase*));
    if (!grown) return ResultOutOfMemory;
    items_ = static_cast<ComponentBase**>(grown);
    capacity_ = capacity;
    return ResultOk;
}

ResultCode CSCXSimpleList::Initialize(uint32_t capacity) { return Reserve(capacity); }

ResultCode CSCXSimpleList::GetAt(uint32_t index, ComponentBase** out) {
    if (!out) return ResultInvalidPointer;
    if (index >= count_) return ResultOutOfRange;
    *out = items_[index];
    (*out)->AddRef();
    return ResultOk;
}

ResultCode CSCXSimpleList::SetAt(uint32_t index, ComponentBase* item) {
    if (!item) return ResultInvalidPointer;
    if (index > count_) return ResultOutOfRange;
    if (index == count_) {
        // A full list grows from 0 to 4, then 12, then 28 slots.
        const ResultCode reserved = Reserve(count_ < capacity_ ? capacity_ : capacity_ * 2 + 4);
        if (Failed(reserved)) return reserved;
        // The null marks the new slot as empty, so the Release below is skipped.
        items_[count_++] = nullptr;
    }
    // Adding first keeps an item alive when it replaces itself.
    item->AddRef();
    if (items_[index]) items_[index]->Release();
    items_[index] = item;
    return ResultOk;
}

ResultCode CSCXSimpleList::RemoveAt(uint32_t index) {
    if (index >= count_) return ResultOutOfRange;
    ComponentBase* removed = items_[index];
    std::memmove(items_ + index, items_ + index + 1, (count_ - index - 1) * sizeof(ComponentBase*));
    --count_;
    // Released last, as this may run the item's destructor; the list is consistent by then.
    removed->Release();
    return ResultOk;
}

ResultCode CreateSimpleList(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXSimpleList>(interfaceId, out);
}

}  // namespace scx
