/*
 * Keeps each ring as a singly linked cycle: a face's record stores, per corner, the mesh, face and
 * corner that come next. Successor and SetSuccessor are the link operations on which Walk,
 * Predecessor, Apply and Reattach are built. A face's record must be added before a ring passes
 * through it or a change names it.
 */
#include "neighbour_rings.h"

#include <gtest/gtest.h>

namespace w3d_test {

using scx::AdjacencyRecord;
using scx::RingPosition;
namespace corner_flag = scx::corner_flag;
namespace face_flag = scx::face_flag;

// The pointer leads into the mesh's vector, so adding another face to that mesh may invalidate it.
const AdjacencyRecord* NeighbourRings::Record(uint32_t mesh, uint32_t face) const {
    return mesh < records_.size() && face < records_[mesh].size() ? &records_[mesh][face] : nullptr;
}

size_t NeighbourRings::CornerCount() const {
    size_t count = 0;
    for (const std::vector<AdjacencyRecord>& mesh : records_) count += 3 * mesh.size();
    return count;
}

bool NeighbourRings::Successor(const RingPosition& at, RingPosition* next) const {
    const AdjacencyRecord* record = Record(at.mesh, at.face);
    if (!record || at.corner > 2) {
        ADD_FAILURE() << "a ring passes mesh " << at.mesh << " face " << at.face << ", which was not read";
        return false;
    }
    *next = {record->neighbourMesh[at.corner], record->neighbourFace[at.corner],
             uint32_t(record->cornerFlags[at.corner] & corner_flag::kCornerMask)};
    return true;
}

bool NeighbourRings::SetSuccessor(const RingPosition& at, const RingPosition& next) {
    if (!Record(at.mesh, at.face) || at.corner > 2) {
        ADD_FAILURE() << "a ring change names mesh " << at.mesh << " face " << at.face << ", which was not read";
        return false;
    }
    AdjacencyRecord& record = records_[at.mesh][at.face];
    record.neighbourMesh[at.corner] = next.mesh;
    record.neighbourFace[at.corner] = next.face;
    uint8_t& flags = record.cornerFlags[at.corner];
    // Only the corner bits are replaced and the other flags stay. next.corner is not masked, so it
    // must fit in kCornerMask.
    flags = uint8_t((flags & ~corner_flag::kCornerMask) | next.corner);
    return true;
}

bool NeighbourRings::Walk(RingPosition at, uint32_t steps, RingPosition* end) const {
    if (steps > CornerCount()) {
        ADD_FAILURE() << "a walk of " << steps << " steps goes round its ring";
        return false;
    }
    // Passing at as both input and output works because Successor builds the whole new position
    // before assigning it. Zero steps give the start itself.
    for (uint32_t l = 0; l < steps; ++l)
        if (!Successor(at, &at)) return false;
    *end = at;
    return true;
}

bool NeighbourRings::Predecessor(const RingPosition& at, RingPosition* before) const {
    RingPosition walk = at;
    // Links run one way, so the predecessor is found by going round. The bound ends a walk caught
    // in a cycle that misses the start: with two faces read there are 6 corners and at most 7
    // tries. A corner that is its own successor is returned at once.
    for (size_t steps = CornerCount() + 1; steps > 0; --steps) {
        RingPosition next;
        if (!Successor(walk, &next)) return false;
        if (next == at) {
            *before = walk;
            return true;
        }
        walk = next;
    }
    ADD_FAILURE() << "the ring of mesh " << at.mesh << " face " << at.face << " corner " << at.corner
                  << " does not come back to it";
    return false;
}

// Both successors are read before either is written, or the second write would use a changed link.
// If a leads to b and b to c, then afterwards a leads to c and b to itself.
bool NeighbourRings::Apply(const NeighbourChange& change) {
    RingPosition afterA, afterB;
    return Successor(change.a, &afterA) && Successor(change.b, &afterB) && SetSuccessor(change.a, afterB) &&
           SetSuccessor(change.b, afterA);
}

// The face's record still names its successors in the two rings; their predecessors are found by
// walking each ring round, and the face goes in after them.
bool NeighbourRings::Reattach(uint32_t mesh, uint32_t face) {
    const AdjacencyRecord* record = Record(mesh, face);
    if (!record) {
        ADD_FAILURE() << "mesh " << mesh << " gains face " << face << ", which was not read";
        return false;
    }
    const uint32_t entry = record->faceFlags & face_flag::kAttachmentMask;
    if (entry == face_flag::kNoAttachment) return true;
    const bool duplicate = record->faceFlags & face_flag::kDuplicate;
    const RingPosition inN{mesh, face, scx::NextCorner(entry)}, inP{mesh, face, scx::PreviousCorner(entry)};
    RingPosition succN, succP, predN, predP;
    // Both predecessors must be found before any link is written, as a write would alter the rings
    // being walked.
    if (!Successor(inN, &succN) || !Successor(inP, &succP) || !Predecessor(succN, &predN) ||
        !Predecessor(succP, &predP))
        return false;
    // A duplicate goes in straight: each predecessor leads to the corner whose record names the
    // successor it was found from.
    if (duplicate) return SetSuccessor(predN, inN) && SetSuccessor(predP, inP);
    // A successor on the face itself means that no other face follows on that side, so only the
    // other side is linked, or neither.
    if (succN.SameFace(inN)) return succP.SameFace(inP) || SetSuccessor(predP, inP);
    if (succP.SameFace(inP)) return SetSuccessor(predN, inN);
    // The links cross, which can part one ring into two. Take A to B to A with succN A and succP
    // B: predN is B and predP is A, so the result is A to inN to A and B to inP to B.
    return SetSuccessor(predN, inP) && SetSuccessor(predP, inN);
}

}  // namespace w3d_test
