#pragma once
// PooledLists: many short lists kept in one pool of links, each list in the order its items were
// appended. Lists are addressed by index; appending may move the pool, so walks hold link indices.

#include <cstdint>

#include "scx/foundation/host_vector.h"
#include "scx/foundation/result_code.h"

namespace scx {

template <typename T>
class PooledLists {
public:
    static constexpr int32_t kEnd = -1;

    struct Link {
        T value;
        int32_t next;
    };

    // `count` empty lists in place of everything held.
    ResultCode Reset(uint32_t count) {
        links_.Clear();
        ResultCode result = heads_.Resize(0);
        if (Succeeded(result)) result = heads_.Resize(count, kEnd);
        if (Succeeded(result)) result = tails_.Resize(0);
        if (Succeeded(result)) result = tails_.Resize(count, kEnd);
        return result;
    }
    void Free() {
        links_.Free();
        heads_.Free();
        tails_.Free();
    }

    ResultCode Append(uint32_t list, const T& value) {
        if (links_.Size() >= uint32_t(INT32_MAX)) return ResultOutOfMemory;
        const int32_t added = int32_t(links_.Size());
        const ResultCode pushed = links_.PushBack({value, kEnd});
        if (Failed(pushed)) return pushed;
        if (tails_[list] == kEnd)
            heads_[list] = added;
        else
            links_[uint32_t(tails_[list])].next = added;
        tails_[list] = added;
        return ResultOk;
    }
    // Appends unless an equal item is in the list already.
    ResultCode AppendUnique(uint32_t list, const T& value) {
        for (int32_t at = Head(list); at != kEnd; at = Next(at))
            if (Value(at) == value) return ResultOk;
        return Append(list, value);
    }

    uint32_t ListCount() const { return heads_.Size(); }
    int32_t Head(uint32_t list) const { return heads_[list]; }
    int32_t Next(int32_t link) const { return links_[uint32_t(link)].next; }
    T& Value(int32_t link) const { return links_[uint32_t(link)].value; }

private:
    HostVector<Link> links_;
    HostVector<int32_t> heads_;
    HostVector<int32_t> tails_;
};

}  // namespace scx
