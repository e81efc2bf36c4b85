#pragma once
// BlockRing: a ring of values kept in the slots of a BlockArray. The values run from the oldest
// (read index) forward to the newest (write index); indices wrap at the number of slots.

#include <cstdint>

#include "scx/foundation/block_array.h"

namespace scx {

template <typename T>
class BlockRing : public BlockArray<T> {
public:
    // Makes room for one more value. When every slot is in use the table grows by the Reserve rule,
    // every new slot is made, and the values from the oldest to the old last slot move up to the
    // new last slot, so that ring order is kept. ResultOutOfMemory leaves the ring unchanged.
    ResultCode Grow() {
        const uint32_t wanted = size_ + 1;
        const uint32_t oldSlots = this->count_;
        if (oldSlots < wanted) {
            const ResultCode reserved = this->Reserve(wanted);
            if (Failed(reserved)) return reserved;
            const ResultCode made = MakeSlots();
            if (Failed(made)) return made;
            const uint32_t slots = this->count_;
            for (uint32_t i = 1; i <= oldSlots - readIndex_; ++i) Slot(slots - i) = Slot(oldSlots - i);
            if (readIndex_ < writeIndex_) writeIndex_ = (writeIndex_ + slots - oldSlots) % slots;
            readIndex_ = (readIndex_ + slots - oldSlots) % slots;
        }
        size_ = wanted;
        return ResultOk;
    }

    // Adds `value` as the newest value. ResultOutOfMemory when the ring cannot grow (unchanged).
    ResultCode Push(const T& value) {
        const ResultCode grown = Grow();
        if (Failed(grown)) return grown;
        if (size_ > 1) writeIndex_ = (writeIndex_ + 1) % this->count_;
        Slot(writeIndex_) = value;
        return ResultOk;
    }

    // Takes the newest value; false when the ring is empty.
    bool PopNewest(T* out) {
        if (size_ == 0) return false;
        *out = Slot(writeIndex_);
        if (--size_ > 0) writeIndex_ = Before(writeIndex_);
        return true;
    }

    // True when `value` is held, searched from the newest value back.
    bool Contains(const T& value) const {
        for (uint32_t k = 0, slot = writeIndex_; k < size_; ++k, slot = Before(slot))
            if (Slot(slot) == value) return true;
        return false;
    }

    // Empties the ring and frees its slots.
    void Clear() {
        this->Empty();
        writeIndex_ = readIndex_ = size_ = 0;
    }

    uint32_t Size() const { return size_; }
    uint32_t WriteIndex() const { return writeIndex_; }
    uint32_t ReadIndex() const { return readIndex_; }

private:
    T& Slot(uint32_t index) const { return *this->table_[index]; }
    uint32_t Before(uint32_t slot) const { return slot == 0 ? this->count_ - 1 : slot - 1; }

    // Makes a slot at every table entry; on failure the slots made here are destroyed again.
    ResultCode MakeSlots() {
        const uint32_t first = this->count_;
        for (uint32_t index = first; index < this->capacity_; ++index) {
            if (!this->ConstructAt(index)) {
                while (index-- > first) this->DestroyAt(index);
                return ResultOutOfMemory;
            }
        }
        this->count_ = this->capacity_;
        return ResultOk;
    }

    uint32_t writeIndex_ = 0;
    uint32_t readIndex_ = 0;
    uint32_t size_ = 0;
};

}  // namespace scx
