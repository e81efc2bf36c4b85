#include "scx/authoring/prm_generator.h"
#include "scx/foundation/prefetch.h"

namespace scx {
namespace {

constexpr float kInvalidCost = 8.5070587e37f;

// normalise(normalise(c2 - c1) x normalise(c0 - c1))
Vec3f FoldNormal(Vec3f c0, Vec3f c1, Vec3f c2) { return Normalise(Cross(Normalise(c2 - c1), Normalise(c0 - c1))); }

}  // namespace

ResultCode PRMGenerator::Run() {
    while (Step()) {
    }
    if (abort_.load(std::memory_order_relaxed)) return ResultAborted;
    if (Failed(failure_)) return failure_;
    FreeContractionState();
    return recorder_.Finish();
}

void PRMGenerator::FreeContractionState() {
    vertices_.Free();
    pairs_.Free();
    faces_.Free();
    queue_.Free();
    materialIndex_.Free();
    faceMark_.Free();
    vertexMark_.Free();
    firstPairTo_.Free();
    facesAround_.Free();
    foldWitness_.Free();
    pairPlace_.Free();
}

void PRMGenerator::RecordFinalVertex(uint32_t vertex) {
    const ResultCode recorded = recorder_.RecordFinal(vertex);
    if (Failed(recorded)) Fail(recorded);
}

// Inlined into the loop, so that each call keeps only its own part.
[[gnu::always_inline]] inline void PRMGenerator::Prefetch(uint32_t pair, Ahead part) const {
    if (pair == kPRMNone) return;
    const PRMPair& record = pairs_[pair];
    if (part == Ahead::kPair) return PrefetchLine(&record);
    for (uint32_t v : {record.a, record.b}) {
        const PRMVertex& vertex = vertices_[v];
        if (part == Ahead::kVertices) {
            PrefetchLine(&vertex);
            PrefetchLine(&vertex.pairs);
            continue;
        }
        const uint32_t* const end = vertex.pairs.EndOfFirst(kAheadPairs);
        for (const uint32_t* at = vertex.pairs.begin(); at != end; ++at) {
            const uint32_t other = *at;
            if (part == Ahead::kVertexPairs) {
                PrefetchLine(&pairs_[other]);
                queue_.PrefetchPlace(other);
                continue;
            }
            if (part == Ahead::kFaces) {
                queue_.PrefetchEntry(other);
                if (largeMesh_) {
                    const PRMVertex& neighbour = vertices_[pairs_[other].Other(v)];
                    PrefetchLine(&neighbour.position);
                    PrefetchLine(&neighbour.pairs);
                }
            }
            for (uint32_t face : pairs_[other].faces) {
                if (part == Ahead::kFaces) {
                    PrefetchLine(&faces_[face]);
                    PrefetchLine(&faceMark_[face]);
                    continue;
                }
                const uint32_t input = uint32_t(faces_[face].index);
                PrefetchLine(&mesh_->faces[3 * input]);
                if (mesh_->faceAttributes) PrefetchLine(&mesh_->faceAttributes[input]);
            }
        }
    }
}

bool PRMGenerator::Step() {
    if (queue_.Empty()) {
        if (lastSurvivor_ != kPRMNone) RecordFinalVertex(lastSurvivor_);
        lastSurvivor_ = kPRMNone;
        return false;
    }
    const uint32_t pair = queue_.Pop();
    // Most often the pair was first in the queue a step ago, and its records up to its faces are in.
    Prefetch(pair, Ahead::kMeshCorners);
    const uint32_t next = queue_.Empty() ? kPRMNone : queue_.Top();
    Prefetch(next, Ahead::kPair);
    if (!TestPair(pair) && retries_ < queue_.Size()) {
        queue_.Insert(pair, pairs_[pair].cost);
        ++retries_;
        return Succeeded(failure_);
    }
    retries_ = 0;
    // An invalid pair contracted all the same was found invalid before its other faces were all
    // collected.
    if (!othersCollected_ && !CollectFaces(removed_, otherFaces_, &pairs_[pair].faces)) Fail(ResultOutOfMemory);
    // The pairs of both vertices are queued again after the contraction, each with a new insertion
    // number; they stay where they are unless the costs switch, which queues everything anew.
    if (!switched_ && contractions_ == settings_.switchStep) {
        for (uint32_t other : vertices_[pairs_[pair].a].pairs) queue_.Remove(other);
        for (uint32_t other : vertices_[pairs_[pair].b].pairs) queue_.Remove(other);
    }

    Prefetch(next, Ahead::kVertices);
    const uint32_t k = Contract(pair);
    Prefetch(next, Ahead::kVertexPairs);
    lastSurvivor_ = k;
    ++contractions_;
    if (vertices_[k].pairs.Empty()) {
        RecordFinalVertex(k);
        lastSurvivor_ = kPRMNone;
    }
    for (uint32_t other : vertices_[k].pairs) {
        PRMPair& record = pairs_[other];
        if (record.faces.Empty()) {
            if (!vertices_[record.a].Locked() && !HasFaces(record.a)) {
                record.keep = 1.0f;
                record.cost = 0.0f;
            } else if (!vertices_[record.b].Locked() && !HasFaces(record.b)) {
                record.keep = 0.0f;
                record.cost = 0.0f;
            }
        }
        queue_.Update(other, record.cost);
    }
    if (!queue_.Empty() && queue_.Top() == next) Prefetch(next, Ahead::kFaces);
    if (settings_.progressCallback && progress_ % settings_.progressInterval == 0) {
        settings_.progressCallback(int32_t(queue_.Size()));
        progress_ = 0;
        if (abort_.load(std::memory_order_relaxed) == 1) return false;
    }
    ++progress_;
    return Succeeded(failure_);
}

bool PRMGenerator::TestPair(uint32_t pair) {
    PRMPair& record = pairs_[pair];
    kept_ = record.Kept();
    removed_ = record.Removed();
    othersCollected_ = false;
    bool folds = FoldsNearby(pair);
    if (!folds) {
        if (!CollectFaces(removed_, otherFaces_, &record.faces)) {
            Fail(ResultOutOfMemory);
            return true;
        }
        othersCollected_ = true;
        for (uint32_t face : otherFaces_) {
            if (!FoldsOrFlattens(face)) continue;
            foldWitness_[pair] = face;
            folds = true;
            break;
        }
    }
    if (folds && !(record.cost >= kInvalidCost)) record.cost = kInvalidCost;
    return !folds;
}

bool PRMGenerator::FoldsNearby(uint32_t pair) {
    const PRMPair& record = pairs_[pair];
    const uint32_t witness = foldWitness_[pair];
    if (witness != kPRMNone && IsOtherFaceOfRemoved(witness, record) && FoldsOrFlattens(witness)) return true;
    // The faces across the pair's faces' other edges at the removed vertex, when it has so many
    // that testing them first may save testing the rest.
    if (FacesAround(removed_) <= kNearbyFaces) return false;
    for (uint32_t face : record.faces)
        for (uint32_t edge : faces_[face].edges) {
            if (edge == pair || edge == kPRMNone) continue;
            const PRMPair& side = pairs_[edge];
            if (side.a != removed_ && side.b != removed_) continue;
            for (uint32_t beside : side.faces) {
                if (record.faces.Contains(beside) || !FoldsOrFlattens(beside)) continue;
                foldWitness_[pair] = beside;
                return true;
            }
        }
    return false;
}

bool PRMGenerator::IsOtherFaceOfRemoved(uint32_t face, const PRMPair& pair) const {
    // A face leaves use when its pair contracts, which clears that edge.
    const PRMFace& record = faces_[face];
    if (record.edges[0] == kPRMNone || record.edges[1] == kPRMNone || record.edges[2] == kPRMNone) return false;
    const bool atRemoved = Corner(face, 0) == removed_ || Corner(face, 1) == removed_ || Corner(face, 2) == removed_;
    return atRemoved && !pair.faces.Contains(face);
}

bool PRMGenerator::FoldsOrFlattens(uint32_t face) {
    const Vec3f moved = Position(kept_);
    Vec3f primed[3];
    for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t vertex = Corner(face, c);
        primed[c] = vertex == removed_ ? moved : Position(vertex);
    }
    if (!(TriangleArea(primed[0], primed[1], primed[2]) >= 1e-6f)) return true;
    return !(Dot(FoldNormalOf(face), FoldNormal(primed[0], primed[1], primed[2])) >= 0.001f);
}

Vec3f PRMGenerator::FoldNormalOf(uint32_t face) {
    PRMFace& record = faces_[face];
    if (!record.foldNormalKnown) {
        record.foldNormal = FoldNormal(Position(Corner(face, 0)), Position(Corner(face, 1)), Position(Corner(face, 2)));
        record.foldNormalKnown = 1;
    }
    return record.foldNormal;
}

uint32_t PRMGenerator::Contract(uint32_t pair) {
    PRMPair& contracted = pairs_[pair];
    const uint32_t k = kept_;
    const uint32_t r = removed_;
    // The pairs of the edges of the faces that move to k name the neighbours whose fans the record
    // describes at its end: they are loaded while the record is written.
    for (uint32_t face : otherFaces_)
        for (uint32_t edge : faces_[face].edges)
            if (edge != kPRMNone) PrefetchLine(&pairs_[edge]);
    const ResultCode recorded = recorder_.Record(k, r, contracted.faces, otherFaces_);
    if (Failed(recorded)) Fail(recorded);
    for (uint32_t face : otherFaces_) faces_[face].foldNormalKnown = 0;
    // r's other faces move to k; the pair's faces leave use with their three corners.
    facesAround_[k] += otherFaces_.Size();
    facesAround_[r] -= otherFaces_.Size();
    for (uint32_t face : contracted.faces)
        for (uint32_t c = 0; c < 3; ++c) --facesAround_[Corner(face, c)];

    RemovePairFrom(contracted.a, pair);
    RemovePairFrom(contracted.b, pair);
    for (uint32_t face : contracted.faces) {
        for (uint32_t& edge : faces_[face].edges)
            if (edge == pair) edge = kPRMNone;
        for (uint32_t edge : faces_[face].edges)
            if (edge != kPRMNone) pairs_[edge].faces.Remove(face);
    }
    MovePairs(r, k);

    // A record that could not begin is not finished: the run ends with this contraction.
    const ResultCode finished = Failed(recorded) ? recorded : recorder_.FinishRecord(k, otherFaces_);
    if (Failed(finished)) Fail(finished);
    Absorb(k, r);
    return k;
}

void PRMGenerator::MovePairs(uint32_t r, uint32_t k) {
    PRMVertex& kept = vertices_[k];
    const uint32_t stamp = NextStamp();
    for (uint32_t pair : kept.pairs) {
        const uint32_t other = pairs_[pair].Other(k);
        vertexMark_[other] = stamp;
        firstPairTo_[other] = pair;
    }
    PRMVertex& removed = vertices_[r];
    for (uint32_t pair : removed.pairs) {
        PRMPair& record = pairs_[pair];
        (record.a == r ? record.a : record.b) = k;
        const uint32_t other = record.Other(k);
        if (vertexMark_[other] != stamp) {
            if (!AddPairTo(k, pair)) Fail(ResultOutOfMemory);
            continue;
        }
        // k already has a pair to this vertex: it takes the faces of r's.
        PRMPair& first = pairs_[firstPairTo_[other]];
        for (uint32_t face : record.faces) {
            for (uint32_t& edge : faces_[face].edges)
                if (edge == pair) edge = firstPairTo_[other];
            if (!first.faces.Insert(face)) Fail(ResultOutOfMemory);
        }
        record.faces.Clear();
        RemovePairFrom(other, pair);
        queue_.Remove(pair);
    }
    removed.pairs.Clear();
}

void PRMGenerator::Absorb(uint32_t k, uint32_t r) {
    vertices_[k].quadric.Add(vertices_[r].quadric);
    for (uint32_t pair : vertices_[k].pairs) RebuildAndEvaluate(pair);
}

}  // namespace scx
