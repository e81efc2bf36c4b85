/*
 * Decides what contracting a pair costs and which of its two ends stays. The setup part computes
 * face planes, sums them into a quadric for each vertex and flags vertices on boundaries and
 * seams. ComputeVertexQuadrics has to run before ClassifySeams, because it clears the boundary
 * flag that seam classification also sets. During contraction Evaluate works on the quadric held
 * in pairQuadric_: it uses the position error alone until the switch step, and from then on the
 * position error combined with the change of area per material.
 */
#include <algorithm>
#include <atomic>
#include <cmath>

#include "scx/authoring/prm_generator.h"
#include "scx/authoring/prm_resolution.h"

namespace scx {
namespace {

// About twice the cost that TestPair gives a folding pair. TestPair raises only costs below its
// own mark, so a locked cost stays as it is.
constexpr float kLockedCost = 1.7014117e38f;

}  // namespace

ResultCode PRMGenerator::ComputeFacePlanes() {
    if (!planes_.Allocate(faceCount_)) return ResultOutOfMemory;
    ShareSideBySide(faceCount_, [&](uint32_t, uint32_t begin, uint32_t end) {
        for (uint32_t face = begin; face < end; ++face) {
            const Vec3f c0 = Position(Corner(face, 0));
            const Vec3f c1 = Position(Corner(face, 1));
            const Vec3f c2 = Position(Corner(face, 2));
            // The plane is the unit normal and the negated distance along it. Corners (0,0,2),
            // (1,0,2), (0,1,2) give the differences (-1,0,0) and (0,-1,0), the normal (0,0,1) and
            // the last term -2, so a point at height 5 evaluates to 3.
            const Vec3f n = Normalise(Cross(c0 - c1, c0 - c2));
            planes_[face] = {{n.x, n.y, n.z, -Dot(n, c1)}};
        }
    });
    return ResultOk;
}

// The plane through the pair's edge at right angles to its first face; the pair must have one. The
// direction e follows the face's winding and not the order of a and b, so the normal points away
// from the face either way. For the face (0,0,0), (1,0,0), (0,1,0) and its first edge, n is
// (0,0,1), e is (-1,0,0) and the plane's normal is (0,-1,0).
void PRMGenerator::BoundaryPlane(uint32_t pair, float plane[4]) {
    const PRMPair& record = pairs_[pair];
    const uint32_t face = record.faces[0];
    const float* facePlane = FacePlane(face);
    const Vec3f n = Normalise({facePlane[0], facePlane[1], facePlane[2]});
    bool forwards = false;
    for (uint32_t c = 0; c < 3; ++c) forwards |= Corner(face, c) == record.a && Corner(face, (c + 1) % 3) == record.b;
    const Vec3f a = Position(record.a);
    const Vec3f b = Position(record.b);
    const Vec3f e = forwards ? Normalise(a - b) : Normalise(b - a);
    const Vec3f p = Cross(n, e);
    plane[0] = p.x;
    plane[1] = p.y;
    plane[2] = p.z;
    plane[3] = -Dot(p, a);
}

ResultCode PRMGenerator::ComputeVertexQuadrics() {
    // Each run marks the faces it collects in marks of its own; the first takes the generator's,
    // which start over after.
    const uint32_t vertices = vertices_.Size();
    uint32_t runs = RunsFor(vertices);
    HostArray<uint32_t> marks[kRuns];
    // When marks cannot be had for every run, the work is split among fewer runs, down to one,
    // instead of failing. Lowering the count also ends this loop.
    for (uint32_t run = 1; run < runs; ++run)
        if (!marks[run].AllocateZeroed(faceCount_)) runs = run;
    bool grown[kRuns] = {};
    SplitSideBySide<kRuns>(vertices, runs, [&](uint32_t run, uint32_t begin, uint32_t end) {
        uint32_t* runMarks = run == 0 ? faceMark_.Data() : marks[run].Data();
        IndexList faces;  // on the run's own stack: lists side by side would share cache lines
        uint32_t v = begin;
        while (v < end && ComputeVertexQuadric(v, faces, runMarks)) ++v;
        // A run stops at the first vertex whose face list could not grow, so reaching the end is
        // its sign of success.
        grown[run] = v == end;
    });
    std::fill(faceMark_.Data(), faceMark_.Data() + faceMark_.Size(), 0u);
    return std::all_of(grown, grown + runs, [](bool run) { return run; }) ? ResultOk : ResultOutOfMemory;
}

bool PRMGenerator::ComputeVertexQuadric(uint32_t vertex, IndexList& faces, uint32_t* marks) {
    PRMVertex& record = vertices_[vertex];
    // Each vertex looks at its own pairs and writes only its own record; the far end of an open
    // edge is flagged when its own turn comes. That is why the runs need no atomic access here.
    record.flags &= ~prm_vertex_flag::kBoundary;
    for (uint32_t pair : record.pairs)
        if (pairs_[pair].faces.Size() == 1) record.flags |= prm_vertex_flag::kBoundary;
    record.quadric.SetZero();
    // The mark is the vertex number plus one, because zero is what the fresh arrays hold and would
    // make every face look collected for vertex 0.
    if (!CollectUnmarkedFaces(vertex, faces, marks, vertex + 1)) return false;
    // A vertex without faces keeps the zero quadric, which adds nothing to the quadric of its
    // pairs.
    if (faces.Size()) {
        for (uint32_t face : faces) record.quadric.AddPlane(FacePlane(face));
        for (uint32_t pair : record.pairs) {
            if (pairs_[pair].faces.Size() != 1) continue;
            float plane[4];
            BoundaryPlane(pair, plane);
            // The upright plane makes leaving an open edge cost error, while sliding along a
            // straight one stays in the plane and adds none. The face planes alone would not hold
            // the outline of a flat sheet.
            record.quadric.AddPlane(plane, 3.0f);
        }
    }
    return true;
}

// The mesh must have face attributes. Faces here are numbered apart from the mesh's, and index
// leads back to the input face.
uint32_t PRMGenerator::TexCoordAt(uint32_t face, uint32_t corner) const {
    return mesh_->faceAttributes[faces_[face].index].texCoords[corner];
}

void PRMGenerator::ClassifySeams() {
    ShareSideBySide(pairs_.Size(), [&](uint32_t, uint32_t begin, uint32_t end) {
        for (uint32_t pair = begin; pair < end; ++pair) ClassifySeam(pair);
    });
}

void PRMGenerator::ClassifySeam(uint32_t pair) {
    const PRMPair& record = pairs_[pair];
    // Open edges are left out, their ends having been flagged along with the quadrics.
    if (record.faces.Size() < 2) return;
    const uint32_t q = record.faces[0];
    const uint32_t p = record.faces[1];
    const bool sameMaterial =
        mesh_->faceAttributes[faces_[q].index].material == mesh_->faceAttributes[faces_[p].index].material;
    // With more than two faces the coordinates count as continuous without a comparison, and only
    // the materials of the first two faces decide.
    bool continuous = record.faces.Size() > 2;
    if (!continuous) {
        // Edge i of a face runs from corner i to the next, and two neighbours with the same
        // winding run along the shared edge in opposite directions, so the start in one is matched
        // with the end in the other. With slot 0 in q and slot 2 in p, corner 0 of q is compared
        // with corner 0 of p, and corner 1 with corner 2.
        auto slot = [&](uint32_t face) { return faces_[face].edges[0] == pair ? 0u : faces_[face].edges[1] == pair ? 1u : 2u; };
        auto next = [](uint32_t corner) { return (corner + 1) % 3; };
        const uint32_t a = slot(q);
        const uint32_t b = slot(p);
        continuous = SameTexCoord(*mesh_, TexCoordAt(q, a), TexCoordAt(p, next(b))) &&
                     SameTexCoord(*mesh_, TexCoordAt(q, next(a)), TexCoordAt(p, b));
    }
    if (sameMaterial && mesh_->texCoordCount && continuous) return;
    // Runs side by side may flag the same vertex: each adds its bit whole.
    const uint32_t bit = sameMaterial ? prm_vertex_flag::kTextureSeam : prm_vertex_flag::kBoundary;
    std::atomic_ref(vertices_[record.a].flags).fetch_or(bit, std::memory_order_relaxed);
    std::atomic_ref(vertices_[record.b].flags).fetch_or(bit, std::memory_order_relaxed);
}

Quadric PRMGenerator::PairQuadric(uint32_t pair) const {
    // The same values as adding both to a zeroed matrix.
    const float* a = vertices_[pairs_[pair].a].quadric.m;
    const float* b = vertices_[pairs_[pair].b].quadric.m;
    Quadric sum;
    for (int i = 0; i < 10; ++i) sum.m[i] = a[i] + b[i];
    return sum;
}

// Expects pairQuadric_ to hold this pair's quadric. The contraction count goes up only after
// Contract returns, so with a switch step of 100 the evaluations within the 101st contraction
// still see 100, and the first of them makes the switch.
void PRMGenerator::Evaluate(uint32_t pair) {
    if (!switched_ && contractions_ == settings_.switchStep) {
        // Set before SwitchCosts, whose own evaluations would otherwise start the switch again.
        switched_ = true;
        SwitchCosts();
        // SwitchCosts has left another pair's quadric in pairQuadric_.
        BuildPairQuadric(pair);
    }
    // Each evaluation draws a number here, so the order of evaluations enters the costs.
    if (!switched_) return PositionCost(pair, pairQuadric_, tieBreaks_.Next());
    const PRMPair& record = pairs_[pair];
    AttributeAwareCost(pair, pairQuadric_.Error(vertices_[record.a].position),
                       pairQuadric_.Error(vertices_[record.b].position));
}

void PRMGenerator::PositionCost(uint32_t pair, const Quadric& quadric, float tieBreak) {
    PRMPair& record = pairs_[pair];
    const PRMVertex& a = vertices_[record.a];
    const PRMVertex& b = vertices_[record.b];
    float costKeepA = quadric.Error(a.position);
    float costKeepB = quadric.Error(b.position);
    // Keeping one end removes the other, so a locked end puts the prohibitive cost on the opposite
    // choice.
    if (a.Locked()) costKeepB = kLockedCost;
    if (b.Locked()) costKeepA = kLockedCost;

    using namespace prm_vertex_flag;
    // An end on a boundary or seam is kept against one that is not, even at the higher error: with
    // errors 5 for keeping a and 1 for keeping b, a boundary end a gives keep 0 and cost 5. When a
    // has only the boundary flag and b only the seam flag, both preferences hold and a wins.
    const bool keepA = ((a.flags & kBoundary) && !(b.flags & kBoundary) && !b.Locked()) ||
                       ((a.flags & kTextureSeam) && !(b.flags & kTextureSeam) && !b.Locked());
    const bool keepB = ((b.flags & kBoundary) && !(a.flags & kBoundary) && !a.Locked()) ||
                       ((b.flags & kTextureSeam) && !(a.flags & kTextureSeam) && !a.Locked());
    const bool chooseA = keepA || (!keepB && costKeepA < costKeepB);
    record.keep = chooseA ? 0.0f : 1.0f;
    record.cost = chooseA ? costKeepA : costKeepB;
    // Separates pairs whose errors are equal and tiny, such as the zeros on flat ground.
    record.cost += tieBreak * 1e-12f;
}

// The queue is emptied before anything goes back, because the two kinds of cost do not compare:
// position errors start near 0, the combined cost near 1. Step has already taken out the pairs
// around the current contraction and queues them itself afterwards.
void PRMGenerator::SwitchCosts() {
    requeue_.Clear();
    while (!queue_.Empty())
        if (!requeue_.Push(queue_.Pop())) return Fail(ResultOutOfMemory);
    for (uint32_t pair : requeue_) {
        RebuildAndEvaluate(pair);
        queue_.Insert(pair, pairs_[pair].cost);
    }
}

ResultCode PRMGenerator::PrepareMaterials() {
    // Each kept face's material as its rank among the distinct ids, so that the per-material areas
    // are dense arrays visited in ascending id order.
    const bool attributed = mesh_->flags & imesh_flag::kFaceAttributes;
    HostArray<uint32_t> ids;
    if (!materialIndex_.Allocate(faceCount_) || !ids.Allocate(faceCount_)) return ResultOutOfMemory;
    for (uint32_t f = 0; f < faceCount_; ++f) ids[f] = attributed ? mesh_->faceAttributes[faces_[f].index].material : 0;
    HostArray<uint32_t> sorted;
    if (!sorted.Allocate(faceCount_)) return ResultOutOfMemory;
    for (uint32_t f = 0; f < faceCount_; ++f) sorted[f] = ids[f];
    std::sort(sorted.Data(), sorted.Data() + faceCount_);
    // Ids 7, 3, 7, 20 sort and shrink to 3, 7, 20, which gives the faces the ranks 1, 0, 1, 2 and
    // arrays of three entries.
    const uint32_t distinct = uint32_t(std::unique(sorted.Data(), sorted.Data() + faceCount_) - sorted.Data());
    for (uint32_t f = 0; f < faceCount_; ++f)
        materialIndex_[f] = uint32_t(std::lower_bound(sorted.Data(), sorted.Data() + distinct, ids[f]) - sorted.Data());
    if (!areaBefore_.AllocateZeroed(distinct) || !areaAfter_.AllocateZeroed(distinct) ||
        !materialMark_.AllocateZeroed(distinct))
        return ResultOutOfMemory;
    return ResultOk;
}

float PRMGenerator::FaceArea(uint32_t face) {
    PRMFace& record = faces_[face];
    // A negative area means not known; AttributeAwareCost writes -1 to have a face measured again.
    if (record.area < 0.0f)
        record.area = TriangleArea(Position(Corner(face, 0)), Position(Corner(face, 1)), Position(Corner(face, 2)));
    return record.area;
}

float PRMGenerator::AreaWithMove(uint32_t face, uint32_t from, uint32_t to) const {
    Vec3f corners[3];
    for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t vertex = Corner(face, c);
        corners[c] = Position(vertex == from ? to : vertex);
    }
    return TriangleArea(corners[0], corners[1], corners[2]);
}

// Relies on AttributeAwareCost having filled the two lists of faces at one end only, the materials
// and the areas before. The pair's own faces add nothing to the areas after, since they vanish.
// Areas going from 4 to 3 in one material and from 2 to 2.5 in another give 1.5. The areas after
// are left at zero for the second call.
float PRMGenerator::MaterialChange(uint32_t pair, bool keepA) {
    const PRMPair& record = pairs_[pair];
    for (uint32_t face : scratchC_)
        areaAfter_[materialIndex_[face]] += keepA ? FaceArea(face) : AreaWithMove(face, record.a, record.b);
    for (uint32_t face : scratchD_)
        areaAfter_[materialIndex_[face]] += keepA ? AreaWithMove(face, record.b, record.a) : FaceArea(face);
    float sum = 0.0f;
    for (uint32_t material : materials_) {
        sum += std::fabs(areaBefore_[material] - areaAfter_[material]);
        areaAfter_[material] = 0.0f;
    }
    return sum;
}

void PRMGenerator::AttributeAwareCost(uint32_t pair, float costKeepA, float costKeepB) {
    PRMPair& record = pairs_[pair];
    IndexList& f1 = scratchA_;
    IndexList& f2 = scratchB_;
    IndexList& r1 = scratchC_;
    IndexList& r2 = scratchD_;
    if (!CollectFaces(record.a, f1) || !CollectFaces(record.b, f2)) return Fail(ResultOutOfMemory);
    const uint32_t stamp = NextStamp();
    // The pair's faces lie in both lists; stamping them keeps them out of r1 and r2, so that their
    // area is added just once below.
    for (uint32_t face : record.faces) faceMark_[face] = stamp;
    r1.Clear();
    r2.Clear();
    for (uint32_t face : f1)
        if (faceMark_[face] != stamp && !r1.Push(face)) return Fail(ResultOutOfMemory);
    for (uint32_t face : f2)
        if (faceMark_[face] != stamp && !r2.Push(face)) return Fail(ResultOutOfMemory);

    IndexList& materials = materials_;
    materials.Clear();
    const uint32_t materialStamp = NextStamp();
    // The full lists are walked, not r1 and r2, so that a material found only on the vanishing
    // faces is counted as lost. Only the materials met here are reset, which keeps the work
    // independent of how many the mesh has.
    for (const IndexList* list : {&f1, &f2})
        for (uint32_t face : *list) {
            const uint32_t material = materialIndex_[face];
            if (materialMark_[material] == materialStamp) continue;
            materialMark_[material] = materialStamp;
            if (!materials.Push(material)) return Fail(ResultOutOfMemory);
            areaBefore_[material] = areaAfter_[material] = 0.0f;
        }
    // Float sums depend on their order; ascending ranks make the result independent of the order
    // in which faces were collected.
    std::sort(materials.Data(), materials.Data() + materials.Size());
    for (const IndexList* list : {&r1, &r2})
        for (uint32_t face : *list) areaBefore_[materialIndex_[face]] += FaceArea(face);
    for (uint32_t face : record.faces) areaBefore_[materialIndex_[face]] += FaceArea(face);

    const float sumA = MaterialChange(pair, true);
    const float sumB = MaterialChange(pair, false);
    // The added ones keep either factor from cancelling the other: error 0.5 and area change 1.5
    // give 1.5 * 2.5 = 3.75, and with no error at all the change still counts as 2.5.
    float costA = (costKeepA + 1.0f) * (sumA * 1.0f + 1.0f);
    float costB = (costKeepB + 1.0f) * (sumB * 1.0f + 1.0f);
    if (vertices_[record.a].Locked()) costB = kLockedCost;
    if (vertices_[record.b].Locked()) costA = kLockedCost;
    // Boundary and seam flags play no part in this choice; equal costs keep b.
    const bool keepA = costA < costB;
    record.keep = keepA ? 0.0f : 1.0f;
    record.cost = keepA ? costA : costB;
    for (uint32_t face : keepA ? r2 : r1) faces_[face].area = -1.0f;
}

}  // namespace scx
