#pragma once
// The array kinds the skinning code builds on: arrays of value pairs and arrays of owning lists.

#include <cstdint>

#include "scx/foundation/block_array.h"
#include "scx/foundation/ref_list.h"

namespace scx {

// Two 32-bit values, (0, 0) when made.
struct Int32Pair {
    int32_t first = 0;
    int32_t second = 0;

    friend bool operator==(const Int32Pair&, const Int32Pair&) = default;
};

using PointerPairArray = BlockArray<Int32Pair>;

// A RefListOf<T> that owns its elements from the start.
template <typename T>
class OwningRefList : public RefListOf<T> {
public:
    OwningRefList() : RefListOf<T>(true) {}
};

template <typename T>
using RefListArray = BlockArray<OwningRefList<T>>;

}  // namespace scx
