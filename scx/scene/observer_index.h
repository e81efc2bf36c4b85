#pragma once
// ObserverIndex: where the node registry keeps its pairs, by their pointers. For each pair
// {observer, observed} the number of times it is registered and, when that is once, its position;
// for each observed object the number of pairs observing it. Its table grows through the allocation
// hooks; an index that could not grow is lost, and the registry walks its pairs until it empties.

#include <cstdint>

namespace scx {

class ObserverIndex {
public:
    ObserverIndex() = default;
    ObserverIndex(const ObserverIndex&) = delete;
    ObserverIndex& operator=(const ObserverIndex&) = delete;
    ~ObserverIndex() { Free(); }

    bool Lost() const { return lost_; }
    // The pair registered at `position`.
    void Add(const void* observer, const void* observed, uint32_t position);
    // The pair, when registered once, is now at `to`.
    void Move(const void* observer, const void* observed, uint32_t to);
    void Remove(const void* observer, const void* observed);
    // How often the pair is registered, and where when it is once.
    uint32_t Count(const void* observer, const void* observed, uint32_t* position) const;
    // How many pairs observe `observed`.
    uint32_t Observers(const void* observed) const;
    // Empty again, and no longer lost.
    void Free();

private:
    struct Slot {
        const void* observer;  // null in the slot counting the observers of `observed`
        const void* observed;
        uint32_t count;  // 0: the slot is free
        uint32_t position;
    };

    Slot* Find(const void* observer, const void* observed) const;
    // The slot of the key, made with count 0 when missing; null when the table cannot grow.
    Slot* Make(const void* observer, const void* observed);
    void Drop(Slot* slot);
    bool Grow();

    Slot* slots_ = nullptr;
    uint32_t capacity_ = 0;  // a power of two
    uint32_t used_ = 0;
    bool lost_ = false;
};

}  // namespace scx
