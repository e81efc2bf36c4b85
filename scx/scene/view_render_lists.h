#pragma once
// The lists the views' render passes work in, shared by every view of the process (one pass runs
// at a time): the draw list, the opaque list, the transparent chain sorted back to front, the scene
// lights and the lights of one draw. They hold nodes without references, keep their capacity from
// pass to pass and are freed when any view goes.

#include <cstdint>

#include "scx/foundation/memory.h"

namespace scx {

class LightNodeInterface;
class ModelNodeInterface;
class NodeInterface;

// A list of plain elements grown through the allocation hooks, doubling from its first capacity.
template <typename T, uint32_t kFirstCapacity>
class PassList {
public:
    // False, with the list unchanged, when it cannot grow.
    bool Append(const T& value) {
        if (count_ == capacity_) {
            const uint32_t capacity = capacity_ ? capacity_ * 2 : kFirstCapacity;
            void* grown = ReallocateHook(items_, size_t(capacity) * sizeof(T));
            if (!grown) return false;
            items_ = static_cast<T*>(grown);
            capacity_ = capacity;
        }
        items_[count_++] = value;
        return true;
    }
    void Empty() { count_ = 0; }
    void Free() {
        if (items_) FreeHook(items_);
        items_ = nullptr;
        count_ = capacity_ = 0;
    }
    uint32_t Count() const { return count_; }
    T& operator[](uint32_t index) { return items_[index]; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }

private:
    T* items_ = nullptr;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};

struct DrawEntry {
    ModelNodeInterface* node;
    float depth;
};

struct SceneLight {
    LightNodeInterface* node;
    double key;
};

// Transparent nodes chained from the farthest (smallest key) to the nearest; links are indices into
// the record list (kNoRecord ends the chain), so they stay valid when the list grows.
inline constexpr uint32_t kNoRecord = UINT32_MAX;

struct TransparentRecord {
    ModelNodeInterface* node;
    float key;
    uint32_t next;
    uint32_t previous;
};

class TransparentChain {
public:
    // Inserts by key, walking from the record inserted last. False when the records cannot grow.
    bool Insert(ModelNodeInterface* node, float key);
    void Empty();
    void Free() { records_.Free(); }
    uint32_t Head() const { return head_; }
    const TransparentRecord& Record(uint32_t index) { return records_[index]; }

private:
    PassList<TransparentRecord, 16> records_;
    uint32_t head_ = kNoRecord;
    uint32_t cursor_ = kNoRecord;
};

struct RenderLists {
    PassList<DrawEntry, 64> drawList;
    PassList<ModelNodeInterface*, 32> opaque;
    TransparentChain transparent;
    PassList<SceneLight, 32> sceneLights;
    PassList<LightNodeInterface*, 32> drawLights;
    NodeInterface* preparedRoot = nullptr;
};

RenderLists& SharedRenderLists();
// Forgets the root the views last prepared, so that the next pass prepares its scene again.
void ForgetPreparedRoot();
void FreeRenderLists();

}  // namespace scx
