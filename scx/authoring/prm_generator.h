#pragma once
// PRMGenerator: contracts the mesh of one slot vertex by vertex down to one vertex per connected
// part. Setup builds a record per vertex, a pair per edge (and per two nearby vertices when asked),
// a record per face with an area, costs every pair and queues it; the loop then contracts the
// cheapest pair whose contraction folds no face, and the recorder writes each contraction down.

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "scx/authoring/prm_cost_queue.h"
#include "scx/authoring/prm_mesh_slot.h"
#include "scx/authoring/prm_records.h"
#include "scx/authoring/prm_recorder.h"
#include "scx/authoring/prm_tie_break.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/start_thread.h"
#include "scx/scene/host_array.h"

namespace scx {

// Defaults overwritten by every field of the block whose flag is set and that lies within its size
// word; locked vertices only when their count is non-zero, not above the vertex count and the list
// is given; the switch step only for meshes of at least two materials. Null: the defaults.
PRMSettings ReadPRMSettings(const PRMParams* params, uint32_t vertexCount, uint32_t materialCount);

class PRMGenerator : public HostAllocated {
public:
    // `abort` is the flag the author's Abort sets; the generator reads it at its check points.
    PRMGenerator(PRMMeshSlot* slot, const std::atomic<int32_t>& abort);
    PRMGenerator(const PRMGenerator&) = delete;
    PRMGenerator& operator=(const PRMGenerator&) = delete;

    // Setup up to every pair queued. ResultAborted when the abort flag is set after the proximity
    // pairs; ResultOutOfMemory.
    ResultCode Initialize(const PRMSettings& settings);
    // Contracts until the queue is empty, then renumbers the slot's mesh, records and maps.
    // ResultAborted when the flag was set during the run; ResultOutOfMemory.
    ResultCode Run();
    // What the recorder reads.
    const PRMVertex& Vertex(uint32_t v) const { return vertices_[v]; }
    const PRMPair& Pair(uint32_t p) const { return pairs_[p]; }
    const PRMFace& Face(uint32_t f) const { return faces_[f]; }
    uint32_t VertexCount() const { return vertices_.Size(); }
    // The faces of a vertex: its pairs' faces in set order, each once, but those `leftOut` holds;
    // the first `limit` of them. Answers false when the list cannot grow.
    bool CollectFaces(uint32_t vertex, IndexList& out, const SmallSet<uint32_t, 2>* leftOut = nullptr,
                      uint32_t limit = UINT32_MAX);
    // The same faces but those `marks` already has at `stamp`, each marked with it as it is taken.
    bool CollectUnmarkedFaces(uint32_t vertex, IndexList& out, uint32_t* marks, uint32_t stamp,
                              uint32_t limit = UINT32_MAX) const {
        out.Clear();
        for (uint32_t pair : vertices_[vertex].pairs)
            for (uint32_t face : pairs_[pair].faces) {
                if (marks[face] == stamp) continue;
                marks[face] = stamp;
                if (!out.Push(face)) return false;
                if (out.Size() == limit) return true;
            }
        return true;
    }
    // How many faces the vertex has, as many as CollectFaces would give.
    uint32_t FacesAround(uint32_t vertex) const { return facesAround_[vertex]; }
    // Input vertex index of corner c of a face, as the mesh now has it.
    uint32_t Corner(uint32_t face, uint32_t c) const { return mesh_->faces[3 * uint32_t(faces_[face].index) + c]; }
    Vec3f Position(uint32_t vertex) const { return vertices_[vertex].position; }

    // What is loaded ahead around a vertex: its first this many pairs. A vertex with many more is
    // met often, and its records stay near.
    static constexpr uint32_t kAheadPairs = 16;

    // Work on each face, vertex, pair or record of the setup and the renumbering that depends on no
    // other is shared by up to kRuns runs side by side, each of at least kRunElements (a run takes
    // about 0.1 ms to start, an element about 0.2 us).
    static constexpr uint32_t kRuns = 4;
    static constexpr uint32_t kRunElements = 16384;
    static uint32_t RunsFor(uint32_t elements) { return std::clamp(elements / kRunElements, 1u, kRuns); }
    // Shares `count` elements among RunsFor(count) runs: work(run, begin, end) for each.
    template <typename Work>
    static void ShareSideBySide(uint32_t count, const Work& work) {
        SplitSideBySide<kRuns>(count, RunsFor(count), work);
    }

private:
    friend class PRMProximityGrid;

    // Setup.
    ResultCode CreateVertices();
    ResultCode CreateFaces();
    ResultCode AddProximityPairs();
    // The pair of a and b, made when absent; kPRMNone when memory is short.
    uint32_t FindOrCreatePair(uint32_t a, uint32_t b);
    // A pair joins or leaves the set of one of its vertices. In a set of more than kPlacedPairs
    // pairs each pair's place is kept, so that it leaves the set without a search of it (the
    // vertex at the centre of a fan has a pair per face); a smaller set is searched. AddPairTo
    // answers false when the set cannot grow.
    static constexpr uint32_t kPlacedPairs = 16;
    bool AddPairTo(uint32_t vertex, uint32_t pair);
    void RemovePairFrom(uint32_t vertex, uint32_t pair);
    uint32_t& PlaceIn(uint32_t vertex, uint32_t pair) {
        return pairPlace_.Data()[2 * pair + (pairs_[pair].a == vertex ? 0 : 1)];
    }
    // Calls visit(pair) for every pair in table order: buckets by smaller vertex, then creation.
    template <typename Visit>
    void ForEachPairInTableOrder(Visit visit);
    ResultCode QueueEveryPair();

    // Costs.
    // Every vertex's boundary flag and quadric; ResultOutOfMemory.
    ResultCode ComputeVertexQuadrics();
    // The vertex's; its faces are collected into `faces` with `marks`, each marked with the vertex's
    // number plus one. False when the list cannot grow.
    bool ComputeVertexQuadric(uint32_t vertex, IndexList& faces, uint32_t* marks);
    // Every kept face's plane, for the vertex quadrics.
    ResultCode ComputeFacePlanes();
    const float* FacePlane(uint32_t face) const { return planes_[face].plane; }
    void BoundaryPlane(uint32_t pair, float plane[4]);
    // Every pair's vertices flagged where its faces meet at a boundary of material or texture.
    void ClassifySeams();
    void ClassifySeam(uint32_t pair);
    uint32_t TexCoordAt(uint32_t face, uint32_t corner) const;
    // Q(A) + Q(B).
    Quadric PairQuadric(uint32_t pair) const;
    void BuildPairQuadric(uint32_t pair) { pairQuadric_ = PairQuadric(pair); }
    void Evaluate(uint32_t pair);
    // The pair's cost and kept vertex from its quadric by position error alone, the tie-break value
    // added.
    void PositionCost(uint32_t pair, const Quadric& quadric, float tieBreak);
    void RebuildAndEvaluate(uint32_t pair) {
        BuildPairQuadric(pair);
        Evaluate(pair);
    }
    void SwitchCosts();
    void AttributeAwareCost(uint32_t pair, float costKeepA, float costKeepB);
    float FaceArea(uint32_t face);
    // Area of a face with corner vertex `from` moved onto `to`.
    float AreaWithMove(uint32_t face, uint32_t from, uint32_t to) const;
    // Sum over the pair's materials of |area before - area after| when the pair keeps A (or B);
    // the faces of A and of B without the pair's are in scratchC_ and scratchD_.
    float MaterialChange(uint32_t pair, bool keepA);
    ResultCode PrepareMaterials();

    // Contraction loop.
    bool Step();
    // What the contraction of a pair reads, in the order each part's place becomes known: the
    // pair, its vertices, their pairs (and queue places), those pairs' faces (and marks and queue
    // entries and, in a large mesh, the vertices at the pairs' other ends), the faces' corners and
    // attributes in the mesh.
    enum class Ahead { kPair, kVertices, kVertexPairs, kFaces, kMeshCorners };
    // Loads one part ahead without waiting for it, reading the parts before it, which an earlier
    // call brought in. The records around a pair lie far from those around the one before, so the
    // loads of the next pair's run while this one contracts.
    void Prefetch(uint32_t pair, Ahead part) const;
    // The fold test: whether the removed vertex can move onto the kept one without folding or
    // flattening one of its other faces. The other faces are collected only when every one of them
    // is tested.
    bool TestPair(uint32_t pair);
    // A face of the removed vertex's that folds or flattens, looked for where one is most often
    // found: the face that did at the pair's last test, then the faces beside the pair's own.
    bool FoldsNearby(uint32_t pair);
    static constexpr uint32_t kNearbyFaces = 16;
    // Whether the face, one of the removed vertex's other faces, folds or flattens with the move.
    bool FoldsOrFlattens(uint32_t face);
    // Whether the face is in use, has the removed vertex for a corner and is not one of the pair's.
    bool IsOtherFaceOfRemoved(uint32_t face, const PRMPair& pair) const;
    // The fold test's normal of the face as its corners now are; computed once per corner move.
    Vec3f FoldNormalOf(uint32_t face);
    bool HasFaces(uint32_t vertex) const { return facesAround_[vertex] != 0; }
    uint32_t Contract(uint32_t pair);
    // Gives r's pairs to k; a pair to a vertex k already has a pair to is merged into k's.
    void MovePairs(uint32_t r, uint32_t k);
    void Absorb(uint32_t k, uint32_t r);
    void RecordFinalVertex(uint32_t vertex);
    // Frees the contraction's records and tables, which the renumbering does not read, so that a
    // large mesh does not hold them beside the renumbered arrays.
    void FreeContractionState();
    // Marks a failure that ends the loop.
    void Fail(ResultCode result) {
        if (Succeeded(failure_)) failure_ = result;
    }

    PRMMeshSlot* slot_;
    IMESH* mesh_;
    PRMSettings settings_;
    const std::atomic<int32_t>& abort_;
    ResultCode failure_ = ResultOk;

    RecordPool<PRMVertex> vertices_;
    RecordPool<PRMPair> pairs_;
    HostArray<PRMFace> faces_;
    HostArray<PRMFacePlane> planes_;  // per face, while the vertex quadrics are built
    uint32_t faceCount_ = 0;
    // The pair table, while the pairs are made and first queued: per vertex the first and last pair
    // whose smaller vertex it is, per pair the next in its vertex's bucket.
    HostArray<uint32_t> bucketHead_;
    HostArray<uint32_t> bucketTail_;
    IndexList nextInBucket_;
    IndexList pairPlace_;  // per pair: its places in the sets of A and of B, where they are large
    PRMCostQueue queue_;
    PRMRecorder recorder_;

    // Cost state.
    Quadric pairQuadric_{};
    TieBreakCursor tieBreaks_;  // separates equal costs
    bool switched_ = false;
    int32_t contractions_ = 0;
    HostArray<uint32_t> materialIndex_;  // per kept face: its material among the mesh's sorted ids
    HostArray<float> areaBefore_;        // per material
    HostArray<float> areaAfter_;
    HostArray<uint32_t> materialMark_;
    IndexList materials_;  // of the pair being costed, ascending

    // Collection marks: a face or vertex belongs to the list being built when its mark is the stamp.
    HostArray<uint32_t> faceMark_;
    HostArray<uint32_t> vertexMark_;
    HostArray<uint32_t> firstPairTo_;  // per vertex, while pairs are moved
    HostArray<uint32_t> facesAround_;  // per vertex: its faces in use
    // Per pair: the face that folded or flattened at its last test, kPRMNone before.
    HostArray<uint32_t> foldWitness_;
    uint32_t stamp_ = 0;
    uint32_t NextStamp();

    // The pair under test and its face sets.
    uint32_t kept_ = kPRMNone;
    uint32_t removed_ = kPRMNone;
    IndexList otherFaces_;  // faces of the removed vertex that are not faces of the pair
    bool othersCollected_ = false;
    IndexList requeue_;
    IndexList scratchA_, scratchB_, scratchC_, scratchD_;

    // From this many faces (about half a megabyte of records) the records around a contraction are
    // seldom in the nearest caches when it comes to them: the records two edges away are loaded
    // ahead as well.
    static constexpr uint32_t kLargeMeshFaces = 1u << 12;
    bool largeMesh_ = false;

    uint32_t lastSurvivor_ = kPRMNone;
    uint32_t retries_ = 0;
    int32_t progress_ = 0;

    friend class PRMRecorder;
};

}  // namespace scx
