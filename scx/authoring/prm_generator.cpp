#include "scx/authoring/prm_generator.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>

namespace scx {
namespace {

// A face of a larger area is always kept.
constexpr float kAlwaysKeptArea = 1.1920929e-05f;
// An area not above this share of the longest edge squared is float rounding of zero: the face is
// a line or a point in its own shape, whatever the scene's units.
constexpr float kFlatShare = 4.0f * FLT_EPSILON;
// The finest step a model file holds positions with, as a share of the model's radius.
constexpr float kFinestPositionShare = 1.0f / 262144.0f;

// Half the diagonal of the positions' bounding box: about the radius of the model they make.
float BoundingRadius(const IMESH& mesh) {
    if (mesh.vertexCount == 0) return 0.0f;
    Vec3f low{mesh.positions[0].x, mesh.positions[0].y, mesh.positions[0].z};
    Vec3f high = low;
    for (uint32_t i = 1; i < mesh.vertexCount; ++i) {
        const Vec3f p{mesh.positions[i].x, mesh.positions[i].y, mesh.positions[i].z};
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    return 0.5f * Length(high - low);
}

// Faces with two coincident corners are left out; so are small faces that are flat in their own
// shape or whose every edge is shorter than the finest position step. Faces of ordinary size are
// kept whatever the scene's units.
bool KeepsFace(Vec3f a, Vec3f b, Vec3f c, float finestStep) {
    if (a == b || b == c || c == a) return false;
    const float area = 0.5f * Length(Cross(c - a, c - b));
    if (area > kAlwaysKeptArea) return true;
    const float longest = std::max({Dot(b - a, b - a), Dot(c - b, c - b), Dot(a - c, a - c)});
    return area > kFlatShare * longest && longest > finestStep * finestStep;
}

}  // namespace

PRMSettings ReadPRMSettings(const PRMParams* params, uint32_t vertexCount, uint32_t materialCount) {
    PRMSettings settings;
    if (!params) return settings;
    const PRMParams& p = *params;
    const uint32_t flags = FlagsWithinSize(p);
    if (flags & prm_flag::kProximityDistance) settings.proximityDistance = p.proximityDistance;
    if (flags & prm_flag::kProximityMode) settings.proximityMode = p.proximityMode;
    if (flags & prm_flag::kProgressCallback) settings.progressCallback = p.progressCallback;
    if (flags & prm_flag::kProgressInterval) settings.progressInterval = p.progressInterval < 1 ? 1 : p.progressInterval;
    if ((flags & prm_flag::kLockedVertices) && p.lockedCount && p.lockedCount <= vertexCount && p.lockedVertices) {
        settings.lockedCount = p.lockedCount;
        settings.lockedVertices = p.lockedVertices;
    }
    if ((flags & prm_flag::kSwitchStep) && materialCount >= 2) settings.switchStep = p.switchStep;
    if (flags & prm_flag::kAttributeMode) settings.attributeMode = p.attributeMode;
    if (flags & prm_flag::kCreaseAngle) settings.creaseAngle = p.creaseAngle;
    if (flags & prm_flag::kErrorOutput) settings.errorOutput = p.errorOutput;
    return settings;
}

PRMGenerator::PRMGenerator(PRMMeshSlot* slot, const std::atomic<int32_t>& abort)
    : slot_(slot), mesh_(slot->mesh), abort_(abort) {}

uint32_t PRMGenerator::NextStamp() {
    if (++stamp_ == 0) {
        // After 2^32 stamps every mark starts over.
        for (uint32_t i = 0; i < faceMark_.Size(); ++i) faceMark_[i] = 0;
        for (uint32_t i = 0; i < vertexMark_.Size(); ++i) vertexMark_[i] = 0;
        for (uint32_t i = 0; i < materialMark_.Size(); ++i) materialMark_[i] = 0;
        stamp_ = 1;
    }
    return stamp_;
}

bool PRMGenerator::CollectFaces(uint32_t vertex, IndexList& out, const SmallSet<uint32_t, 2>* leftOut,
                                uint32_t limit) {
    const uint32_t stamp = NextStamp();
    if (leftOut)
        for (uint32_t face : *leftOut) faceMark_[face] = stamp;
    return CollectUnmarkedFaces(vertex, out, faceMark_.Data(), stamp, limit);
}

uint32_t PRMGenerator::FindOrCreatePair(uint32_t a, uint32_t b) {
    // Looked for among the pairs of the vertex that has fewer: the vertex at the centre of a fan
    // has one per face.
    const uint32_t fewer = vertices_[a].pairs.Size() <= vertices_[b].pairs.Size() ? a : b;
    const uint32_t other = fewer == a ? b : a;
    for (uint32_t p : vertices_[fewer].pairs)
        if (pairs_[p].Other(fewer) == other) return p;
    const uint32_t bucket = a < b ? a : b;
    const uint32_t p = pairs_.Add();
    if (p == kPRMNone || !nextInBucket_.Push(kPRMNone) || !pairPlace_.Push(0) || !pairPlace_.Push(0)) return kPRMNone;
    pairs_[p].a = a;
    pairs_[p].b = b;
    if (!AddPairTo(a, p) || !AddPairTo(b, p)) return kPRMNone;
    if (bucketHead_[bucket] == kPRMNone)
        bucketHead_[bucket] = p;
    else
        nextInBucket_.Set(bucketTail_[bucket], p);
    bucketTail_[bucket] = p;
    return p;
}

bool PRMGenerator::AddPairTo(uint32_t vertex, uint32_t pair) {
    SmallSet<uint32_t, 9>& set = vertices_[vertex].pairs;
    if (!set.Append(pair)) return false;
    // A set that becomes large has the places of all its pairs written down.
    if (set.Size() == kPlacedPairs + 1)
        for (uint32_t at = 0; at < set.Size(); ++at) PlaceIn(vertex, set[at]) = at;
    else if (set.Size() > kPlacedPairs)
        PlaceIn(vertex, pair) = set.Size() - 1;
    return true;
}

void PRMGenerator::RemovePairFrom(uint32_t vertex, uint32_t pair) {
    SmallSet<uint32_t, 9>& set = vertices_[vertex].pairs;
    if (set.Size() <= kPlacedPairs) {
        set.Remove(pair);
        return;
    }
    const uint32_t at = PlaceIn(vertex, pair);
    set.RemoveAt(at);
    if (at < set.Size()) PlaceIn(vertex, set[at]) = at;
}

template <typename Visit>
void PRMGenerator::ForEachPairInTableOrder(Visit visit) {
    for (uint32_t v = 0; v < vertices_.Size(); ++v)
        for (uint32_t p = bucketHead_[v]; p != kPRMNone; p = nextInBucket_[p]) visit(p);
}

ResultCode PRMGenerator::CreateVertices() {
    const uint32_t count = mesh_->vertexCount;
    if (!vertices_.Reserve(count) || !bucketHead_.Allocate(count, kPRMNone) || !bucketTail_.Allocate(count) ||
        !vertexMark_.AllocateZeroed(count) || !firstPairTo_.Allocate(count) || !facesAround_.AllocateZeroed(count))
        return ResultOutOfMemory;
    for (uint32_t i = 0; i < count; ++i) {
        PRMVertex& vertex = vertices_[vertices_.Add()];
        vertex.position = {mesh_->positions[i].x, mesh_->positions[i].y, mesh_->positions[i].z};
    }
    for (uint32_t i = 0; i < settings_.lockedCount; ++i) {
        const int32_t locked = settings_.lockedVertices[i];
        if (locked >= 0 && uint32_t(locked) < count) vertices_[uint32_t(locked)].flags |= prm_vertex_flag::kLocked;
    }
    return ResultOk;
}

ResultCode PRMGenerator::CreateFaces() {
    const uint32_t count = mesh_->faceCount;
    // A mesh has V + F - X edges, X its Euler characteristic (2 for a closed sphere, 1 for a disc,
    // less for each handle or hole), and never more than 3F.
    const uint64_t edges = std::min(3 * uint64_t(count), uint64_t(mesh_->vertexCount) + count) + 16;
    if (!faces_.Allocate(count) || !pairs_.Reserve(edges) || !nextInBucket_.Reserve(edges) ||
        !pairPlace_.Reserve(2 * edges))
        return ResultOutOfMemory;
    const float finestStep = BoundingRadius(*mesh_) * kFinestPositionShare;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t* corners = &mesh_->faces[3 * i];
        if (!KeepsFace(vertices_[corners[0]].position, vertices_[corners[1]].position,
                       vertices_[corners[2]].position, finestStep))
            continue;
        PRMFace& face = faces_[faceCount_];
        face = {{FindOrCreatePair(corners[0], corners[1]), FindOrCreatePair(corners[1], corners[2]),
                 FindOrCreatePair(corners[2], corners[0])},
                int32_t(i), -1.0f, {}, 0};
        for (uint32_t edge : face.edges) {
            if (edge == kPRMNone || !pairs_[edge].faces.Insert(faceCount_)) return ResultOutOfMemory;
        }
        for (uint32_t c = 0; c < 3; ++c) ++facesAround_[corners[c]];
        ++faceCount_;
    }
    return faceMark_.AllocateZeroed(faceCount_) ? ResultOk : ResultOutOfMemory;
}

ResultCode PRMGenerator::QueueEveryPair() {
    ResultCode result = queue_.Allocate(pairs_.Size());
    if (Failed(result)) return result;
    if (!foldWitness_.Allocate(pairs_.Size(), kPRMNone)) return ResultOutOfMemory;
    // Costs by position error alone depend on no other pair's: they are found side by side, each
    // with the tie-break value its turn in table order draws, and queued in that order. Costs that
    // switch at once to attribute-aware ones share the generator's scratch lists, one pair at a time.
    HostArray<uint32_t> order;
    if (settings_.switchStep == 0 || !order.Allocate(pairs_.Size())) {
        ForEachPairInTableOrder([this](uint32_t pair) {
            RebuildAndEvaluate(pair);
            queue_.Insert(pair, pairs_[pair].cost);
        });
        return failure_;
    }
    uint32_t count = 0;
    ForEachPairInTableOrder([&](uint32_t pair) { order[count++] = pair; });
    ShareSideBySide(count, [&](uint32_t, uint32_t begin, uint32_t end) {
        for (uint32_t i = begin; i < end; ++i) PositionCost(order[i], PairQuadric(order[i]), tieBreaks_.Ahead(i));
    });
    tieBreaks_.Skip(count);
    for (uint32_t i = 0; i < count; ++i) queue_.Insert(order[i], pairs_[order[i]].cost);
    return failure_;
}

ResultCode PRMGenerator::Initialize(const PRMSettings& settings) {
    settings_ = settings;
    largeMesh_ = mesh_->faceCount >= kLargeMeshFaces;
    ResultCode result = recorder_.Setup(this, slot_, settings_.attributeMode, settings_.creaseAngle,
                                        settings_.errorOutput);
    if (Succeeded(result)) result = CreateVertices();
    if (Succeeded(result)) result = CreateFaces();
    if (Succeeded(result) && settings_.proximityDistance >= 0.0f) result = AddProximityPairs();
    if (Failed(result)) return result;
    if (abort_.load(std::memory_order_relaxed)) return ResultAborted;
    if (settings_.progressCallback) settings_.progressCallback(-1);

    if (Failed(result = ComputeFacePlanes()) || Failed(result = ComputeVertexQuadrics())) return result;
    planes_.Free();
    if (mesh_->flags & imesh_flag::kFaceAttributes) ClassifySeams();
    if (settings_.switchStep >= 0 && Failed(result = PrepareMaterials())) return result;
    result = QueueEveryPair();
    // The pair table is not looked up again: its buckets go before the contraction needs room.
    bucketHead_.Free();
    bucketTail_.Free();
    nextInBucket_.Free();
    return result;
}

}  // namespace scx
