/*
 * Splits an authoring mesh with update records into one render mesh per material, each with its
 * own list of resolution steps. Run first matches the full mesh's corners to candidates, the
 * possible render vertices, kept in one linked list per position. It then walks the records down
 * to find the remaining candidates and count the output, allocates it, and walks the records up to
 * number vertices and fill faces and steps. Vertices and the optional index map are written last,
 * once the numbers are known. Each pass relies on the counts and candidates left by the ones
 * before it.
 */
#include "scx/authoring/progressive_compile.h"

#include <cmath>
#include <cstring>

#include "scx/foundation/prefetch.h"

namespace scx {
namespace {

// The cosine of about 2.6 degrees: normals closer than this count as one.
constexpr float kSameNormal = 0.999f;
// Below about 30,000 faces the walk is too short for a thread of its own to gain anything.
constexpr uint32_t kWalkAheadRecords = 1u << 14;
constexpr double kDegreesToRadians = 0.017453292519444445;

// The least dot product at which two normals may share a vertex: 60 degrees gives 0.5. The negated
// test also catches NaN; such an angle, like one out of range, becomes 180 degrees, whose cosine
// of -1 lets all unit normals merge.
float CreaseThreshold(float angle) {
    if (!(angle >= 0.0f && angle <= 180.0f)) angle = 180.0f;
    return float(std::cos(angle * kDegreesToRadians));
}

uint32_t AttributesOf(bool normals, uint32_t layers) {
    return mesh_attribute::kPosition | (normals ? mesh_attribute::kNormal : 0) | (layers << 4);
}

}  // namespace

ProgressiveCompile::ProgressiveCompile(AuthorMeshInterface* mesh, AuthorMeshGroupInterface* meshes,
                                       AuthorUpdateRecordGroupInterface* updates, float creaseAngle)
    : mesh_(mesh), meshes_(meshes), updates_(updates), creaseThreshold_(CreaseThreshold(creaseAngle)) {
    mesh_->GetLayout(&layout_);
    hasNormals_ = layout_.normalCount != 0;
}

// Without normals every corner agrees.
float ProgressiveCompile::Dot(const Vector3& a, const Vector3& b) const {
    return hasNormals_ ? a.x * b.x + a.y * b.y + a.z * b.z : 1.0f;
}

// Puts the new candidate at the head of its position's list, so searches meet the newest first. It
// has no number until NumberSteps uses it. vertexCounts_ grows with each candidate, and so becomes
// the upper bound SizeOutputs allocates vertices by.
ResultCode ProgressiveCompile::NewCandidate(const AuthorCorner& corner, uint32_t* candidate) {
    if (candidateCount_ == candidates_.Size() && !candidates_.Grow(2 * uint64_t(candidates_.Size()) + 64))
        return ResultOutOfMemory;
    candidates_[candidateCount_] = {corner.mesh, corner.normal, corner.texCoord, kNone, firstCandidate_[corner.position]};
    firstCandidate_[corner.position] = *candidate = candidateCount_++;
    ++vertexCounts_[corner.mesh];
    return ResultOk;
}

// Settles for the first candidate of the same material and texture coordinate whose normal is
// nearly the same. The crease angle plays no part here, so the normals of the full mesh stay apart
// even where the angle would let them merge.
ResultCode ProgressiveCompile::FirstMatch(const AuthorCorner& corner, uint32_t* candidate) {
    for (uint32_t c = firstCandidate_[corner.position]; c != kNone; c = candidates_[c].next) {
        const Candidate& known = candidates_[c];
        if (known.mesh == corner.mesh && SameTexCoord(known.texCoord, corner.texCoord) && Dot(known.normal, corner.normal) >= kSameNormal) {
            *candidate = c;
            return ResultOk;
        }
    }
    return NewCandidate(corner, candidate);
}

// The search starts at -1.5, below any dot product of unit normals, so the first candidate with
// the right material and texture coordinate is taken even if its normal points the opposite way.
// It ends early at a nearly equal normal; without normals that is the first eligible candidate.
ProgressiveCompile::Search ProgressiveCompile::BestMatch(const AuthorCorner& corner) const {
    Search best{kNone, -1.5f};
    for (uint32_t c = firstCandidate_[corner.position]; c != kNone && best.dot < kSameNormal; c = candidates_[c].next) {
        const Candidate& known = candidates_[c];
        if (known.mesh != corner.mesh || !SameTexCoord(known.texCoord, corner.texCoord)) continue;
        const float dot = Dot(known.normal, corner.normal);
        if (dot > best.dot) best = {c, dot};
    }
    return best;
}

// Unlike FirstMatch, this accepts any normal within the crease angle: with a threshold of 0.5, a
// best dot of 0.7 reuses the candidate and 0.3 makes a new one. Reuse keeps the lower resolutions
// from adding vertices for small changes of normal.
ResultCode ProgressiveCompile::CandidateBelow(const CornerWalk::Read& read, uint32_t* candidate) {
    if (Failed(read.result)) return read.result;
    const Search best = BestMatch(read.corner);
    if (best.candidate != kNone && best.dot >= creaseThreshold_) {
        *candidate = best.candidate;
        return ResultOk;
    }
    return NewCandidate(read.corner, candidate);
}

ResultCode ProgressiveCompile::Prepare(MeshFactory* factory) {
    SCXMeshGroup* group = group_;
    RenderUpdateSet* set = set_;
    if (const ResultCode result = group->Allocate(materials_); Failed(result)) return result;
    if (Failed(set->Allocate(materials_))) return ResultOutOfMemory;
    for (uint32_t i = 0; i < materials_; ++i) {
        SCXMesh* render = factory->CreateMesh();
        if (!render) return ResultOutOfMemory;
        group->SetMesh(i, render);
        set->updateLists[i] = new MeshUpdateList();
        if (!set->updateLists[i]) return ResultOutOfMemory;
    }
    const uint32_t faces = layout_.faceCount;
    if (!firstCandidate_.Allocate(layout_.positionCount, kNone) || !renderFace_.Allocate(faces, kNone) ||
        !cornerCandidate_.Allocate(3 * uint64_t(faces), kNone) || !faceMesh_.Allocate(faces) || !vertexCounts_.AllocateZeroed(materials_) ||
        !faceCounts_.AllocateZeroed(materials_) || !faceUpdateCounts_.AllocateZeroed(materials_) ||
        !stepCounts_.AllocateZeroed(materials_) || !changed_.AllocateZeroed(materials_))
        return ResultOutOfMemory;
    return ResultOk;
}

// Takes each record's faces off the full count, from the last record down. The subtraction is
// unsigned, so the test must come first: with 10 faces and records adding 4 and then 7 from the
// top, 6 are left and the 7 is refused. The first test keeps face numbers within the arrays
// Prepare sized by the layout.
bool ProgressiveCompile::RecordsFitTheMesh() const {
    uint32_t faces = mesh_->GetFaceCount();
    if (faces > layout_.faceCount) return false;
    for (uint32_t r = positions_; r-- > 0;) {
        const uint32_t added = updates_->GetUpdate(r)->facesAdded;
        if (added > faces) return false;
        faces -= added;
    }
    return true;
}

ResultCode ProgressiveCompile::FirstPass(const CornerSource& source) {
    // The values and candidates the corners name lie scattered: a face's indices are read, and
    // what they name loaded, while the faces before it are matched.
    constexpr uint32_t kFacesAhead = 8;
    struct FaceRead {
        AuthorCorner corners[3];
        ResultCode results[3];
    } ahead[kFacesAhead];
    const uint32_t faces = mesh_->GetFaceCount();
    // Face f uses slot f % 8, which is free for face f + 8 once f has been matched. A failed read
    // is only kept here and is returned when its face's turn comes, so its position is never used
    // as an index.
    const auto readAhead = [&](uint32_t face) {
        FaceRead& read = ahead[face % kFacesAhead];
        for (uint32_t corner = 0; corner < 3; ++corner) {
            read.results[corner] = source.ReadIndices(face, corner, &read.corners[corner]);
            if (Failed(read.results[corner])) continue;
            source.LoadValues(read.corners[corner]);
            PrefetchLine(&firstCandidate_[read.corners[corner].position]);
        }
    };
    for (uint32_t face = 0; face < kFacesAhead && face < faces; ++face) readAhead(face);
    for (uint32_t face = 0; face < faces; ++face) {
        FaceRead& read = ahead[face % kFacesAhead];
        for (uint32_t corner = 0; corner < 3; ++corner) {
            if (Failed(read.results[corner])) return read.results[corner];
            source.ReadValues(&read.corners[corner]);
            if (const ResultCode result = FirstMatch(read.corners[corner], &cornerCandidate_[3 * face + corner]);
                Failed(result))
                return result;
        }
        const uint32_t mesh = read.corners[2].mesh;
        faceMesh_[face] = mesh;
        // A face's number within its render mesh is the count of earlier faces of the same
        // material: materials 0, 1, 0 give 0, 0, 1. AddFace appends in the same ascending order,
        // which is what lets AddFaceUpdate find a face by this number.
        renderFace_[face] = faceCounts_[mesh]++;
        if (face + kFacesAhead < faces) readAhead(face + kFacesAhead);
    }
    return ResultOk;
}

// Counts, for each material, the records that touch it and the face updates they may need, and
// makes the candidates that only lower resolutions use. The update counts are upper bounds, as
// NumberSteps drops updates that change nothing.
ResultCode ProgressiveCompile::CountSteps(const CornerSource& source) {
    // Corners are read one record down; which faces an update names is decided above it.
    CornerWalk walk(source, meshes_, updates_, positions_, CornerWalk::Direction::kDownward,
                    positions_ >= kWalkAheadRecords);
    for (uint32_t r = positions_; r-- > 0;) {
        const UpdateRecord& record = *updates_->GetUpdate(r);
        CornerWalk::Step step;
        if (const ResultCode result = walk.Next(&step); Failed(result)) return result;
        LoadAhead(walk, step, Pass::kCounting);
        std::memset(changed_.Data(), 0, materials_);
        for (const CornerWalk::Read* read = step.reads; read < step.reads + step.readCount; ++read) {
            const uint32_t face = read->face;
            ++faceUpdateCounts_[faceMesh_[face]];
            changed_[faceMesh_[face]] = 1;
            // Each write replaces the one from a higher record, so after the walk an entry holds
            // the corner's candidate at the lowest resolution that re-points it. AddFace needs
            // exactly that, since it fills in a face when it first appears.
            if (const ResultCode result = CandidateBelow(*read, &cornerCandidate_[3 * face + read->faceCorner]);
                Failed(result))
                return result;
        }
        // A material that only gains faces in this record needs a step too, even when none of its
        // corners is re-pointed.
        for (uint32_t face = step.faces - record.facesAdded; face < step.faces; ++face) changed_[faceMesh_[face]] = 1;
        for (uint32_t mesh = 0; mesh < materials_; ++mesh) stepCounts_[mesh] += changed_[mesh];
    }
    return ResultOk;
}

ResultCode ProgressiveCompile::SizeOutputs() {
    SCXMeshGroup* group = group_;
    RenderUpdateSet* set = set_;
    if (!renders_.Allocate(materials_)) return ResultOutOfMemory;
    for (uint32_t mesh = 0; mesh < materials_; ++mesh) {
        MeshUpdateList* list = set->updateLists[mesh];
        if (Failed(list->AllocateForFill(stepCounts_[mesh], faceUpdateCounts_[mesh])) ||
            Failed(set->AllocateResolutionTable(mesh, stepCounts_[mesh])))
            return ResultOutOfMemory;
        // The counts go back to zero because NumberSteps uses them as write positions; the room
        // allocated stays.
        list->stepCount = list->faceUpdateCount = 0;
        SCXMesh* render = group->GetMesh(mesh);
        const uint32_t layers = layout_.texCoordLayerCount < 15 ? layout_.texCoordLayerCount : 15;
        if (const ResultCode result = render->Allocate(AttributesOf(hasNormals_, layers), vertexCounts_[mesh], faceCounts_[mesh]);
            Failed(result))
            return result;
        render->SetFaceCount(0);
        render->SetVertexCount(0);
        group->values[mesh] = mesh;
        RenderArrays& arrays = renders_[mesh];
        arrays.faces = FaceArrayOf(render);
        arrays.maxVertices = render->GetMaxVertexCount();
        render->GetVertexDescriptor(&arrays.vertices);
    }
    return ResultOk;
}

// The step being filled lies just past the counted ones and joins them when NumberSteps finishes
// the record. Null means the mesh already has all the steps CountSteps found for it.
ResolutionUpdate* ProgressiveCompile::CurrentStep(uint32_t mesh) const {
    MeshUpdateList* list = set_->updateLists[mesh];
    return list->stepCount < stepCounts_[mesh] ? &list->steps[list->stepCount] : nullptr;
}

// Numbers are given at first use while the resolution rises, so the vertices any step needs are a
// prefix of the mesh's vertices: with 5 numbered, a new candidate gets 5 and the step adds one
// vertex. A known candidate keeps its number.
ResultCode ProgressiveCompile::Number(uint32_t candidate, ResolutionUpdate* step, uint32_t* number) {
    Candidate& known = candidates_[candidate];
    if (known.number == kNone) {
        if (vertexCounts_[known.mesh] >= renders_[known.mesh].maxVertices) return ResultOutOfRange;
        known.number = vertexCounts_[known.mesh]++;
        ++step->verticesAdded;
    }
    *number = known.number;
    return ResultOk;
}

// Loads in three stages, each following indices the stage before has brought in: the reads eight
// records on, the entries they point to four records on, and the candidates and render faces one
// record on.
void ProgressiveCompile::LoadAhead(const CornerWalk& walk, const CornerWalk::Step& step, Pass pass) const {
    const bool counting = pass == Pass::kCounting;
    CornerWalk::Step ahead;
    if (walk.Peek(8, &ahead)) PrefetchLines(ahead.reads, sizeof(CornerWalk::Read) * ahead.readCount);
    if (walk.Peek(4, &ahead)) {
        for (const CornerWalk::Read* read = ahead.reads; read < ahead.reads + ahead.readCount; ++read) {
            if (Failed(read->result)) continue;
            const uint32_t face = read->face;
            PrefetchLine(&firstCandidate_[read->corner.position]);
            if (counting) {
                PrefetchLine(&faceMesh_[face]);
                PrefetchLine(&cornerCandidate_[3 * face + read->faceCorner]);
            } else {
                PrefetchLine(&renderFace_[face]);
            }
        }
    }
    if (!walk.Peek(1, &ahead)) return;
    const auto loadCandidate = [&](uint32_t candidate) {
        if (candidate < candidateCount_) PrefetchLine(&candidates_[candidate]);
    };
    for (const CornerWalk::Read* read = ahead.reads; read < ahead.reads + ahead.readCount; ++read) {
        if (Failed(read->result)) continue;
        loadCandidate(firstCandidate_[read->corner.position]);
        // While counting, renders_ is not allocated yet and renderFace_ is not needed, so the pass
        // stops at the candidates.
        if (counting) continue;
        if (const MeshFace* face = renders_[read->corner.mesh].faces.At(renderFace_[read->face])) PrefetchLine(face);
    }
    if (counting) return;
    for (uint32_t face = step.faces; face < ahead.faces && face < layout_.faceCount; ++face)
        for (uint32_t corner = 0; corner < 3; ++corner) loadCandidate(cornerCandidate_[3 * face + corner]);
}

ResultCode ProgressiveCompile::AddFace(uint32_t face) {
    const uint32_t mesh = faceMesh_[face];
    changed_[mesh] = 1;
    ResolutionUpdate* step = CurrentStep(mesh);
    MeshFace* target = renders_[mesh].faces.At(faceCounts_[mesh]);
    if (!step || !target) return ResultOutOfRange;
    ++faceCounts_[mesh];
    ++step->facesAdded;
    for (uint32_t corner = 0; corner < 3; ++corner)
        if (const ResultCode result = Number(cornerCandidate_[3 * face + corner], step, &target->vertex[corner]);
            Failed(result))
            return result;
    return ResultOk;
}

// Takes the closest candidate whatever its angle and never makes one, because the vertex arrays
// are already sized. Finding none is an error, not a reason to add.
ResultCode ProgressiveCompile::AddFaceUpdate(const CornerWalk::Read& corner) {
    if (Failed(corner.result)) return corner.result;
    const uint32_t face = corner.face;
    const AuthorCorner& read = corner.corner;
    changed_[read.mesh] = 1;
    MeshUpdateList* list = set_->updateLists[read.mesh];
    ResolutionUpdate* step = CurrentStep(read.mesh);
    MeshFace* target = renders_[read.mesh].faces.At(renderFace_[face]);
    if (!step || list->faceUpdateCount >= faceUpdateCounts_[read.mesh] || !target) return ResultOutOfRange;
    const Search best = BestMatch(read);
    if (best.candidate == kNone) return ResultNotDefined;
    uint32_t& vertex = target->vertex[corner.faceCorner];
    // The record is written before it is known to matter. If the vertex turns out unchanged, the
    // count stays put and the next update overwrites this slot.
    FaceUpdateRecord& record = list->faceUpdates[list->faceUpdateCount];
    record = {renderFace_[face], corner.faceCorner, 0, vertex};
    if (const ResultCode result = Number(best.candidate, step, &record.indexUp); Failed(result)) return result;
    vertex = record.indexUp;
    if (record.indexUp == record.indexDown) return ResultOk;  // nothing changes: dropped again
    ++list->faceUpdateCount;
    ++step->faceUpdateCount;
    return ResultOk;
}

ResultCode ProgressiveCompile::NumberSteps(const CornerSource& source) {
    std::memset(vertexCounts_.Data(), 0, sizeof(uint32_t) * materials_);
    std::memset(faceCounts_.Data(), 0, sizeof(uint32_t) * materials_);
    CornerWalk walk(source, meshes_, updates_, positions_, CornerWalk::Direction::kUpward,
                    positions_ >= kWalkAheadRecords);
    for (uint32_t r = 0; r < positions_; ++r) {
        const UpdateRecord& record = *updates_->GetUpdate(r);
        CornerWalk::Step step;
        if (const ResultCode result = walk.Next(&step); Failed(result)) return result;
        LoadAhead(walk, step, Pass::kNumbering);
        std::memset(changed_.Data(), 0, materials_);
        // New faces go in before the updates, so that an update naming one of them finds its
        // corners filled and can take the old index from there.
        for (uint32_t face = step.faces - record.facesAdded; face < step.faces; ++face)
            if (const ResultCode result = AddFace(face); Failed(result)) return result;
        for (const CornerWalk::Read* read = step.reads; read < step.reads + step.readCount; ++read)
            if (const ResultCode result = AddFaceUpdate(*read); Failed(result)) return result;
        for (uint32_t mesh = 0; mesh < materials_; ++mesh) {
            if (!changed_[mesh]) continue;
            MeshUpdateList* list = set_->updateLists[mesh];
            // Closes the step and notes which record it belongs to: a mesh touched by records 0, 3
            // and 4 gets the table 0, 3, 4. A step stays even when all its updates were dropped,
            // which keeps the steps in line with the count.
            set_->resolutionTables[mesh][list->stepCount++] = r;
        }
    }
    // Most updates counted turn out to change nothing; the room they were counted for goes.
    for (uint32_t mesh = 0; mesh < materials_; ++mesh) {
        group_->GetMesh(mesh)->SetVertexCount(vertexCounts_[mesh]);
        group_->GetMesh(mesh)->SetFaceCount(faceCounts_[mesh]);
        if (const ResultCode result = set_->updateLists[mesh]->TrimFaceUpdates(); Failed(result)) return result;
    }
    return ResultOk;
}

// Writes one vertex per numbered candidate at number times stride; candidates no step used have no
// vertex and are skipped.
void ProgressiveCompile::WriteVertices() const {
    for (uint32_t position = 0; position < layout_.positionCount; ++position) {
        for (uint32_t c = firstCandidate_[position]; c != kNone; c = candidates_[c].next) {
            const Candidate& known = candidates_[c];
            if (known.number == kNone) continue;
            const VertexDescriptor& vertices = renders_[known.mesh].vertices;
            uint8_t* vertex = vertices.vertexData + std::size_t(known.number) * vertices.stride;
            std::memcpy(vertex + vertices.layout.positionOffset, mesh_->GetPosition(position), sizeof(Vector3));
            if (hasNormals_) std::memcpy(vertex + vertices.layout.normalOffset, &known.normal, sizeof(Vector3));
            const uint32_t layers = mesh_attribute::LayerCount(vertices.attributes);
            for (uint32_t layer = 0; layer < layers; ++layer) {
                float* target = reinterpret_cast<float*>(vertex + vertices.layout.texCoordOffset + 8 * layer);
                const uint32_t index = known.texCoord.index;
                // One index serves all layers, so it may lie beyond a shorter layer's coordinates;
                // the vertex then gets 0, 0 in that layer.
                const bool present = index < layout_.texCoordCounts[layer];
                target[0] = present ? mesh_->GetTexCoord(index, layer)[0] : 0.0f;
                target[1] = present ? mesh_->GetTexCoord(index, layer)[1] : 0.0f;
            }
        }
    }
}

// Lists, for each position, the render vertices made from it as pairs of mesh and number. The
// lists are sized by all candidates but filled with the numbered ones only, so they may have room
// to spare.
ResultCode ProgressiveCompile::BuildMap(VertexIndexMap** map) const {
    *map = NewVertexIndexMap();
    if (!*map || Failed((*map)->Allocate(1))) return ResultOutOfMemory;
    VertexIndexMapEntry& entry = (*map)->entries[0];
    HostArray<uint32_t> counts;
    if (Failed(entry.Allocate(layout_.positionCount)) || !counts.AllocateZeroed(layout_.positionCount))
        return ResultOutOfMemory;
    for (uint32_t position = 0; position < layout_.positionCount; ++position)
        for (uint32_t c = firstCandidate_[position]; c != kNone; c = candidates_[c].next) ++counts[position];
    if (Failed(entry.AllocateLists(counts.Data()))) return ResultOutOfMemory;
    for (uint32_t position = 0; position < layout_.positionCount; ++position)
        for (uint32_t c = firstCandidate_[position]; c != kNone; c = candidates_[c].next)
            if (candidates_[c].number != kNone) entry.AddPair(position, candidates_[c].mesh, candidates_[c].number);
    return ResultOk;
}

ResultCode ProgressiveCompile::Run(MeshFactory* factory, SCXMeshGroup* group, RenderUpdateSet* set,
                                   VertexIndexMap** map) {
    group_ = group;
    set_ = set;
    materials_ = mesh_->CountMaterials();
    positions_ = mesh_->GetPositionCount();
    set->maxResolution = set->finalResolution = positions_;
    if (positions_ != updates_->GetUpdateCount() || materials_ == 0) return ResultNotDefined;
    ResultCode result = Prepare(factory);
    // The full resolution must be set before RecordsFitTheMesh and FirstPass, which read the face
    // count and corners of the whole mesh. The same call at the end runs after failures too, so
    // the caller gets the mesh back at that resolution either way.
    SetResolution(positions_);
    const CornerSource source(mesh_, layout_, materials_);
    if (Succeeded(result)) result = RecordsFitTheMesh() ? FirstPass(source) : ResultOutOfRange;
    if (Succeeded(result)) result = CountSteps(source);
    if (Succeeded(result)) result = SizeOutputs();
    if (Succeeded(result)) result = NumberSteps(source);
    if (Succeeded(result)) WriteVertices();
    if (Succeeded(result) && map) result = BuildMap(map);
    SetResolution(positions_);
    return result;
}

}  // namespace scx
