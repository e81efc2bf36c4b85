#pragma once
// The generator's records: a vertex with its error quadric and pairs, a pair of vertices that may
// contract (an edge of the mesh or two nearby vertices) with its cost and faces, and a face with
// its three edges. Records name one another by their index in the generator's arrays.

#include <cstdint>
#include <cstring>
#include <new>

#include "scx/authoring/prm_params.h"
#include "scx/authoring/small_set.h"
#include "scx/foundation/memory.h"
#include "scx/scene/host_array.h"

namespace scx {

inline constexpr uint32_t kPRMNone = UINT32_MAX;

// A symmetric 4x4 float matrix, the summed squared distances to a set of planes, kept as its upper
// triangle row by row. Both halves of the full matrix would receive the same products (p[i] p[j] and
// p[j] p[i] round alike), so every value is as the full matrix has it.
struct Quadric {
    float m[10];  // 00 01 02 03, 11 12 13, 22 23, 33

    void SetZero() { std::memset(m, 0, sizeof(m)); }
    void Add(const Quadric& other) {
        for (int i = 0; i < 10; ++i) m[i] += other.m[i];
    }
    // Adds the plane quadric p p^T with every element multiplied by `scale`.
    void AddPlane(const float p[4], float scale = 1.0f) {
        int at = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = i; j < 4; ++j) m[at++] += p[i] * p[j] * scale;
    }
    // |(h Q) . h| for the row vector h = (position, 1).
    float Error(Vec3f position) const {
        const float h[4] = {position.x, position.y, position.z, 1.0f};
        const float row[4] = {h[0] * m[0] + h[1] * m[1] + h[2] * m[2] + h[3] * m[3],
                              h[0] * m[1] + h[1] * m[4] + h[2] * m[5] + h[3] * m[6],
                              h[0] * m[2] + h[1] * m[5] + h[2] * m[7] + h[3] * m[8],
                              h[0] * m[3] + h[1] * m[6] + h[2] * m[8] + h[3] * m[9]};
        const float error = row[0] * h[0] + row[1] * h[1] + row[2] * h[2] + row[3] * h[3];
        return error < 0.0f ? -error : error;
    }
};

namespace prm_vertex_flag {
inline constexpr uint32_t kBoundary = 0x1;
inline constexpr uint32_t kLocked = 0x2;
inline constexpr uint32_t kTextureSeam = 0x4;
}  // namespace prm_vertex_flag

// A vertex's number is its index in the generator's array, the input vertex it stands for.
struct PRMVertex {
    uint32_t flags = 0;
    Vec3f position{};
    Quadric quadric{};
    SmallSet<uint32_t, 9> pairs;

    bool Locked() const { return flags & prm_vertex_flag::kLocked; }
};

struct PRMPair {
    uint32_t a = kPRMNone;
    uint32_t b = kPRMNone;
    float keep = 0.0f;  // 0 keeps A and removes B; anything else keeps B
    float cost = 0.0f;
    SmallSet<uint32_t, 2> faces;

    bool KeepsB() const { return keep != 0.0f; }
    uint32_t Kept() const { return KeepsB() ? b : a; }
    uint32_t Removed() const { return KeepsB() ? a : b; }
    uint32_t Other(uint32_t vertex) const { return a == vertex ? b : a; }
};

struct PRMFace {
    uint32_t edges[3];  // pairs corner0-corner1, corner1-corner2, corner2-corner0; kPRMNone once removed
    int32_t index;      // the input face
    float area;         // -1: not computed
    Vec3f foldNormal;   // the fold test's normal, while foldNormalKnown
    uint32_t foldNormalKnown;
};

// A face's plane while the vertex quadrics are built.
struct PRMFacePlane {
    float plane[4];
};

// A growing array of records constructed in place. Records are moved by copying their bytes, which
// every record above allows (their sets own at most one heap block and no pointer into themselves).
template <typename T>
class RecordPool {
public:
    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    ~RecordPool() { Free(); }

    bool Reserve(uint64_t capacity) {
        if (capacity <= capacity_) return true;
        if (capacity * sizeof(T) > UINT32_MAX) return false;
        T* grown = static_cast<T*>(MemAlloc(uint32_t(capacity * sizeof(T))));
        if (!grown) return false;
        if (size_) std::memcpy(static_cast<void*>(grown), static_cast<const void*>(data_), size_ * sizeof(T));
        if (data_) MemFree(data_);
        data_ = grown;
        capacity_ = uint32_t(capacity);
        return true;
    }
    // A new default record at the end; kPRMNone when the pool cannot grow.
    uint32_t Add() {
        if (size_ == capacity_ && !Reserve(capacity_ ? 2 * uint64_t(capacity_) : 16)) return kPRMNone;
        new (&data_[size_]) T();
        return size_++;
    }
    void Free() {
        for (uint32_t i = 0; i < size_; ++i) data_[i].~T();
        if (data_) MemFree(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

    uint32_t Size() const { return size_; }
    T& operator[](uint32_t i) { return data_[i]; }
    const T& operator[](uint32_t i) const { return data_[i]; }

private:
    T* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
};

// A list of indices that only grows; it keeps its room between uses.
using IndexList = HostList<uint32_t>;

}  // namespace scx
