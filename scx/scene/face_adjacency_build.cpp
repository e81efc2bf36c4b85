// Building the rings. Every face corner is one use of the edge opposite it; the uses are numbered
// in the order faces are met (mesh after mesh) and, within a face with corner ids a, b, c, as
// (a, b) for corner 2, (b, c) for corner 0, (c, a) for corner 1. The uses of one edge form its
// ring in that order. Uses are bucketed by the edge's smaller id (a counting sort), and within a
// bucket chained per larger id, so the build is linear in the number of faces and ids.

#include <algorithm>
#include <thread>

#include "scx/foundation/start_thread.h"
#include "scx/scene/face_adjacency.h"
#include "scx/scene/ring_steps.h"
#include "scx/scene/vertex_id_table.h"

namespace scx {
namespace {

constexpr uint32_t kNone = UINT32_MAX;
// The buckets' rings are joined on up to this many threads, each a run of buckets with at least
// kUsesPerThread uses (a thread takes about 0.1 ms to start and join, a use about 30 ns).
constexpr uint32_t kMostThreads = 4;
constexpr uint32_t kUsesPerThread = 1u << 16;

uint32_t CornerOfUse(uint32_t use) { return (use % 3 + 2) % 3; }

class EdgeRingBuilder {
public:
    explicit EdgeRingBuilder(FaceAdjacency& adjacency) : adjacency_(adjacency) {}

    // Takes the ids of every corner of every face in use of the adjacency's `meshes` meshes, face
    // after face (mesh j has faceCount(j) faces in use, ids(j, f, out) writes face f's three and
    // answers false when one has none), every id below idCount; resets the face flags. Then
    // builds the rings.
    template <typename FaceCount, typename Ids>
    ResultCode Run(uint32_t meshes, uint32_t idCount, FaceCount faceCount, Ids ids) {
        if (adjacency_.MeshCount() != meshes) return ResultNotInitialized;
        idCount_ = idCount;
        if (const ResultCode result = GatherCornerIds(faceCount, ids); Failed(result)) return result;
        if (!SortUsesBySmallerId()) return ResultOutOfMemory;
        return JoinRings() ? ResultOk : ResultOutOfMemory;
    }

private:
    uint32_t FirstId(uint32_t use) const { return cornerIds_[use - use % 3 + NextCorner(CornerOfUse(use))]; }
    uint32_t SecondId(uint32_t use) const { return cornerIds_[use - use % 3 + PreviousCorner(CornerOfUse(use))]; }
    uint32_t SmallerId(uint32_t use) const { return std::min(FirstId(use), SecondId(use)); }
    uint32_t LargerId(uint32_t use) const { return std::max(FirstId(use), SecondId(use)); }

    RingPosition PositionOf(uint32_t use) const {
        const uint32_t face = use / 3;
        const uint32_t meshes = adjacency_.MeshCount();
        const uint32_t mesh =
            uint32_t(std::upper_bound(faceBase_.Data(), faceBase_.Data() + meshes + 1, face) - faceBase_.Data()) - 1;
        return {mesh, face - faceBase_[mesh], CornerOfUse(use)};
    }

    template <typename FaceCount, typename Ids>
    ResultCode GatherCornerIds(FaceCount faceCount, Ids ids) {
        const uint32_t meshes = adjacency_.MeshCount();
        if (!faceBase_.Allocate(uint64_t(meshes) + 1)) return ResultOutOfMemory;
        uint64_t faces = 0;
        for (uint32_t j = 0; j < meshes; ++j) {
            faceBase_[j] = uint32_t(faces);
            const uint32_t count = faceCount(j);
            if (count > adjacency_.RecordCount(j)) return ResultNotInitialized;
            faces += count;
            if (3 * faces >= kNone) return ResultOutOfMemory;
        }
        faceBase_[meshes] = uint32_t(faces);
        if (!cornerIds_.Allocate(3 * faces)) return ResultOutOfMemory;
        for (uint32_t j = 0; j < meshes; ++j) {
            AdjacencyRecord* records = adjacency_.Records(j);
            for (uint32_t f = 0; f < faceBase_[j + 1] - faceBase_[j]; ++f) {
                uint32_t* corners = &cornerIds_[3 * (faceBase_[j] + f)];
                if (!ids(j, f, corners) || corners[0] >= idCount_ || corners[1] >= idCount_ || corners[2] >= idCount_)
                    return ResultOutOfRange;
                records[f].faceFlags = 0;
            }
        }
        return ResultOk;
    }

    // order_ lists the uses by smaller id, keeping their numbering order within one id;
    // bucketEnd_[i] is the end of id i's uses in it.
    bool SortUsesBySmallerId() {
        const uint32_t uses = cornerIds_.Size();
        if (!bucketEnd_.AllocateZeroed(uint64_t(idCount_) + 1) || !order_.Allocate(uses)) return false;
        for (uint32_t use = 0; use < uses; ++use) ++bucketEnd_[SmallerId(use) + 1];
        for (uint32_t i = 1; i <= idCount_; ++i) bucketEnd_[i] += bucketEnd_[i - 1];
        for (uint32_t use = 0; use < uses; ++use) order_[bucketEnd_[SmallerId(use)]++] = use;
        return true;
    }

    // Each bucket's rings touch only the records of its own uses and its own entries of nextUse_,
    // so runs of buckets are joined side by side, each with its own lastUse_ table.
    bool JoinRings() {
        const uint32_t ids = idCount_;
        if (!nextUse_.Allocate(cornerIds_.Size())) return false;
        const uint32_t wanted = std::min({kMostThreads, std::max(std::thread::hardware_concurrency(), 1u),
                                          std::max(cornerIds_.Size() / kUsesPerThread, 1u)});
        HostArray<uint32_t> lastUse[kMostThreads];
        uint32_t runs = 0;
        while (runs < wanted && lastUse[runs].Allocate(ids, kNone)) ++runs;
        if (runs == 0) return false;
        // Run r takes the buckets whose uses start in its share of all uses.
        uint32_t firstBucket[kMostThreads + 1];
        firstBucket[0] = 0;
        for (uint32_t r = 1; r < runs; ++r) {
            const uint64_t share = uint64_t(cornerIds_.Size()) * r / runs;
            firstBucket[r] = uint32_t(std::lower_bound(bucketEnd_.Data(), bucketEnd_.Data() + ids, share) - bucketEnd_.Data());
        }
        firstBucket[runs] = ids;
        RunSideBySide<kMostThreads>(runs, [&](uint32_t r) { JoinBuckets(firstBucket[r], firstBucket[r + 1], lastUse[r]); });
        return true;
    }

    void JoinBuckets(uint32_t firstBucket, uint32_t endBucket, HostArray<uint32_t>& lastUse) {
        uint32_t begin = firstBucket == 0 ? 0 : bucketEnd_[firstBucket - 1];
        for (uint32_t i = firstBucket; i < endBucket; ++i) {
            const uint32_t end = bucketEnd_[i];
            // Chain the uses of each edge of this bucket, keyed by the larger id.
            for (uint32_t k = begin; k < end; ++k) {
                const uint32_t use = order_[k];
                uint32_t& last = lastUse[LargerId(use)];
                nextUse_[use] = kNone;
                if (last != kNone) nextUse_[last] = use;
                last = use;
            }
            // The first use of each edge starts its ring; the last joins the first.
            for (uint32_t k = begin; k < end; ++k) {
                const uint32_t first = order_[k];
                uint32_t& last = lastUse[LargerId(first)];
                if (last == kNone) continue;
                for (uint32_t use = first; use != last; use = nextUse_[use]) Join(use, nextUse_[use]);
                Join(last, first);
                last = kNone;
            }
            begin = end;
        }
    }

    void Join(uint32_t use, uint32_t next) {
        const RingPosition from = PositionOf(use);
        const RingPosition to = PositionOf(next);
        AdjacencyRecord& record = adjacency_.Records(from.mesh)[from.face];
        const bool descending = SecondId(use) < FirstId(use);
        record.neighbourMesh[from.corner] = to.mesh;
        record.neighbourFace[from.corner] = to.face;
        record.cornerFlags[from.corner] = uint8_t((descending ? corner_flag::kDescending : 0) | to.corner);
    }

    FaceAdjacency& adjacency_;
    uint32_t idCount_ = 0;
    HostArray<uint32_t> faceBase_;   // mesh count + 1 offsets of each mesh's first face
    HostArray<uint32_t> cornerIds_;  // 3 per face
    HostArray<uint32_t> bucketEnd_;
    HostArray<uint32_t> order_;
    HostArray<uint32_t> nextUse_;  // per use: the next use of its edge
};

}  // namespace

ResultCode FaceAdjacency::Build(FaceAdjacency* adjacency, SCXMeshGroup* group, const VertexIndexMap* map) {
    if (!adjacency || !group) return ResultInvalidPointer;
    VertexIdTable ids;
    const ResultCode built = map ? ids.BuildFromVertexMap(*group, *map) : ids.BuildByPosition(*group);
    if (Failed(built)) return built;
    const auto faceCount = [&](uint32_t j) { return group->GetMesh(j) ? group->GetMesh(j)->GetFaceCount() : 0; };
    return EdgeRingBuilder(*adjacency).Run(
        group->count, ids.IdCount(), faceCount,
        [&](uint32_t j, uint32_t f, uint32_t corners[3]) {
            MeshAttributeIterator faces;
            group->GetMesh(j)->GetFaceIterator(&faces);
            const MeshFace& face = *faces.At<MeshFace>(f);
            return ids.Find(j, face.vertex[0], &corners[0]) && ids.Find(j, face.vertex[1], &corners[1]) &&
                   ids.Find(j, face.vertex[2], &corners[2]);
        });
}

ResultCode FaceAdjacency::Build(FaceAdjacency* adjacency, const RingSteps& steps) {
    if (!adjacency) return ResultInvalidPointer;
    const auto faceCount = [&](uint32_t j) { return std::min(steps.facesInUse[j], steps.FaceCapacity(j)); };
    return EdgeRingBuilder(*adjacency).Run(
        steps.MeshCount(), steps.idCount, faceCount,
        [&](uint32_t j, uint32_t f, uint32_t corners[3]) {
            const uint32_t* ids = steps.FaceIds(j) + 3 * std::size_t(f);
            std::copy_n(ids, 3, corners);
            return true;
        });
}

}  // namespace scx
