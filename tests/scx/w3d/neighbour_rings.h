#pragma once
// The neighbour rings a reader rebuilds from a model's blocks: every face it has read keeps a record
// that names, per corner, the next face around the edge opposite that corner. Raising the model by
// one resolution swaps the successors the adjacency block lists for that resolution and puts the
// faces the resolution adds back into their rings.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scx/scene/face_adjacency.h"

namespace w3d_test {

// Applying a change swaps the successors of its two corners.
struct NeighbourChange {
    scx::RingPosition a;
    scx::RingPosition b;
};

// Every operation answers false, and reports the failure through gtest, when it needs the record
// of a face that has not been read.
class NeighbourRings {
public:
    void SetMeshCount(uint32_t count) { records_.assign(count, {}); }
    // The record of the face read next in the mesh.
    void Add(uint32_t mesh, const scx::AdjacencyRecord& record) { records_.at(mesh).push_back(record); }
    // Null for a face not read.
    const scx::AdjacencyRecord* Record(uint32_t mesh, uint32_t face) const;

    bool Successor(const scx::RingPosition& at, scx::RingPosition* next) const;
    // `at` after `steps` successors.
    bool Walk(scx::RingPosition at, uint32_t steps, scx::RingPosition* end) const;
    bool Apply(const NeighbourChange& change);
    // Puts a face the model gains back into the rings of the two edges that meet at its entry
    // corner; a face without entry corner stays as it is.
    bool Reattach(uint32_t mesh, uint32_t face);

private:
    bool SetSuccessor(const scx::RingPosition& at, const scx::RingPosition& next);
    // The corner whose successor is `at`, found by walking the ring from `at`.
    bool Predecessor(const scx::RingPosition& at, scx::RingPosition* before) const;
    size_t CornerCount() const;

    std::vector<std::vector<scx::AdjacencyRecord>> records_;  // per mesh, per face read
};

}  // namespace w3d_test
