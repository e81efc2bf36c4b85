/*
 * Turns a run of vertex contractions into update records that replay from coarse to fine, filling
 * the slot's record array from its end so that the last contraction comes first. Record rewrites
 * the corners in the slot's mesh and notes the changes in a scratch list; FinishRecord then stores
 * that list or passes it, with the surrounding faces, to the regroup worker. The two must
 * alternate, as they share the current record and the scratch list. Finish waits for the worker,
 * then renumbers geometry before attributes, because the attribute pass walks faces already in
 * record order.
 */
#include "scx/authoring/prm_recorder.h"

#include <cstring>
#include <thread>

#include "scx/authoring/prm_generator.h"
#include "scx/authoring/prm_resolution.h"
#include "scx/foundation/prefetch.h"
#include "scx/foundation/start_thread.h"

namespace scx {
namespace {

Vec3f ToVec(const Vector3& v) { return {v.x, v.y, v.z}; }

// A thread takes about 0.1 ms to start and join, a numbering about 0.3 us a record: below this the
// normals and the texture coordinates are numbered one after the other.
constexpr uint32_t kSideBySideRecords = 1u << 12;

}  // namespace

// Picks how normals are handled: mode 1 with face attributes and normals regroups them through the
// worker, mode 0 with face attributes lets normal indices follow the vertices, and otherwise the
// updates carry no normals. The worker starts last, so no later step of Setup can fail while its
// threads run.
ResultCode PRMRecorder::Setup(PRMGenerator* generator, PRMMeshSlot* slot, int32_t attributeMode, float creaseAngle,
                              float* errorOutput) {
    generator_ = generator;
    slot_ = slot;
    mesh_ = slot->mesh;
    attributeMode_ = attributeMode;
    errorOutput_ = errorOutput;
    // Records are placed downward: with 5 vertices the first contraction goes to slot 4 and the
    // next to slot 3.
    nextRecord_ = int32_t(mesh_->vertexCount) - 1;
    // A face keeps this mark unless Record sees it collapse, and RenumberGeometry leaves marked
    // faces out.
    for (uint32_t f = 0; f < mesh_->faceCount; ++f) slot->faceMap[f] = kPRMDropped;
    if (!scratch_.Allocate(kFirstScratch)) return ResultOutOfMemory;
    regroupNormals_ = attributeMode == 1 && HasAttributes() && mesh_->normalCount != 0;
    vertexNormals_ = attributeMode == 0 && HasAttributes();
    return regroupNormals_ ? worker_.Start(slot, creaseAngle) : ResultOk;
}

// Answers kPRMNone when the face lacks the vertex, which RecordTexCoords uses to pass over a pair
// face that does not hold both ends.
uint32_t PRMRecorder::CornerOf(uint32_t inputFace, uint32_t vertex) const {
    const uint32_t* corners = &mesh_->faces[3 * inputFace];
    for (uint32_t c = 0; c < 3; ++c)
        if (corners[c] == vertex) return c;
    return kPRMNone;
}

ResultCode PRMRecorder::Record(uint32_t k, uint32_t r, const SmallSet<uint32_t, 2>& pairFaces,
                               const IndexList& otherFaces) {
    ++recordsWritten_;
    // Collapsed faces are numbered upward from 0 here; RenumberGeometry turns the order round to
    // match the records.
    for (uint32_t face : pairFaces) slot_->faceMap[generator_->Face(face).index] = facesCollapsed_++;
    // A face of r causes at most three updates here: its position, its normal in mode 0 and its
    // texture coordinate. The 200 entries beyond that are spare room for normal updates, and the
    // whole size is later handed to the worker as the record's limit.
    const uint64_t needed = uint64_t(otherFaces.Size()) * 3 + 200;
    if (scratch_.Size() < needed && !scratch_.Allocate(needed)) return ResultOutOfMemory;
    // The face count goes into a 16-bit field of the record.
    if (pairFaces.Size() > kPRMRecordCountLimit) return ResultOutOfRange;
    current_ = &slot_->recordBase[nextRecord_--];
    *current_ = {int32_t(r), int32_t(k), uint16_t(pairFaces.Size()), 0, 0, 0, nullptr};
    scratchCount_ = 0;
    // Positions go first: RecordTexCoords finds the moved corner by looking for k, which stands
    // there only after this call.
    RecordPositions(k, r, otherFaces);
    if (HasAttributes() && mesh_->texCoordCount && mesh_->texCoords) RecordTexCoords(k, r, pairFaces, otherFaces);
    return ResultOk;
}

// The last vertex of a part has nothing to contract into, yet it needs a record so that
// RenumberGeometry gives it a number. It passes through both steps like a contraction and names
// itself as its own target.
ResultCode PRMRecorder::RecordFinal(uint32_t vertex) {
    SmallSet<uint32_t, 2> noFaces;
    IndexList noOtherFaces;
    const ResultCode recorded = Record(vertex, vertex, noFaces, noOtherFaces);
    return Failed(recorded) ? recorded : FinishRecord(vertex, noOtherFaces);
}

// Moves r's corner to k in the faces that survive the contraction and, if errors are wanted, takes
// the largest distance from r's old position to the planes of the moved faces.
void PRMRecorder::RecordPositions(uint32_t k, uint32_t r, const IndexList& otherFaces) {
    float largest = 0.0f;
    for (uint32_t face : otherFaces) {
        const uint32_t input = uint32_t(generator_->Face(face).index);
        uint32_t* corners = &mesh_->faces[3 * input];
        // Corner 0 is assumed without a test, so a caller must pass only faces that hold r.
        const uint32_t corner = corners[2] == r ? 2 : corners[1] == r ? 1 : 0;
        // Codes 1 to 3 name a position corner and 4 to 6 a normal corner: r in corner 2 gives code
        // 3 and, in mode 0, also code 6. The lower value is the index after the contraction, the
        // higher one the index before it.
        Append(int32_t(input), int32_t(corner + 1), int32_t(k), int32_t(r));
        // With a normal per vertex the corner's normal moves with its position.
        if (vertexNormals_) Append(int32_t(input), int32_t(corner + 4), int32_t(k), int32_t(r));
        // The corner is changed in the mesh itself, so the plane below, the fans and later
        // contractions see the contracted face.
        corners[corner] = k;
        if (!errorOutput_) continue;
        const Vec3f q0 = ToVec(mesh_->positions[corners[0]]);
        const Vec3f q1 = ToVec(mesh_->positions[corners[1]]);
        const Vec3f q2 = ToVec(mesh_->positions[corners[2]]);
        const Vec3f n = Normalise(Cross(q2 - q0, q2 - q1));
        const float d = -Dot(n, q0);
        // For a moved face in the plane z = 0 and r at z = 2, n is (0, 0, 1) or its opposite, d is
        // 0 and e becomes 2.
        float e = Dot(n, generator_->Position(r)) + d;
        e = e < 0.0f ? -e : e;
        if (e > largest) largest = e;
    }
    // Without other faces there is no plane to measure against, so the distance between the two
    // vertices stands in; a final vertex gets 0. Errors are kept in contraction order, the reverse
    // of the records.
    if (errorOutput_)
        errorOutput_[recordsWritten_ - 1] =
            otherFaces.Size() ? largest : Length(generator_->Position(r) - generator_->Position(k));
}

// Finds the new texture coordinate of a moved corner through a collapsing face. A pair face of the
// same material that has the same coordinate at r lies on the same side of any seam, so its
// coordinate at k is taken over. If no pair face fits, the corner keeps its coordinate and no
// update is written.
void PRMRecorder::RecordTexCoords(uint32_t k, uint32_t r, const SmallSet<uint32_t, 2>& pairFaces,
                                  const IndexList& otherFaces) {
    for (uint32_t face : otherFaces) {
        const uint32_t input = uint32_t(generator_->Face(face).index);
        IMESHFaceAttributes& attributes = mesh_->faceAttributes[input];
        const uint32_t corner = CornerOf(input, k);  // the corner that held r a moment ago
        for (uint32_t pairFace : pairFaces) {
            const uint32_t g = uint32_t(generator_->Face(pairFace).index);
            const IMESHFaceAttributes& source = mesh_->faceAttributes[g];
            if (source.texCoords[0] == kIMESHNoTexCoord || source.material != attributes.material) continue;
            // The pair's faces still hold both k and r, as RecordPositions changed only r's other
            // faces.
            const uint32_t cornerK = CornerOf(g, k);
            const uint32_t cornerR = CornerOf(g, r);
            if (cornerK == kPRMNone || cornerR == kPRMNone) continue;
            const uint32_t a = attributes.texCoords[corner];
            if (!SameTexCoord(*mesh_, a, source.texCoords[cornerR])) continue;
            // Texture codes run from 7 to 9, so corner 1 gives code 8. The break below keeps this
            // to one update a face, which the room reserved in Record counts on.
            Append(int32_t(input), int32_t(7 + corner), int32_t(source.texCoords[cornerK]), int32_t(a));
            attributes.texCoords[corner] = source.texCoords[cornerK];
            break;
        }
    }
}

bool PRMRecorder::AddFan(uint32_t vertex) {
    if (!generator_->CollectFaces(vertex, faces_, nullptr, NormalRegrouper::kFanLimit)) return false;
    const uint32_t m = faces_.Size();
    // The limit given to CollectFaces is also the size of this array, so the two must change
    // together.
    uint32_t inputFaces[NormalRegrouper::kFanLimit];
    for (uint32_t i = 0; i < m; ++i) inputFaces[i] = uint32_t(generator_->Face(faces_[i]).index);
    return worker_.AddFan(vertex, generator_->FacesAround(vertex), inputFaces, m);
}

// The fan of k is added first because the worker exempts a record's first fan from its room test.
// The neighbours follow in the order in which the edges of r's other faces reach them.
ResultCode PRMRecorder::DescribeFans(uint32_t k, const IndexList& otherFaces) {
    if (!AddFan(k)) return ResultOutOfMemory;
    neighbours_.Clear();
    const uint32_t stamp = generator_->NextStamp();
    // Marking k keeps it from being described twice, and the same stamp admits a vertex shared by
    // several faces only once.
    generator_->vertexMark_[k] = stamp;
    for (uint32_t face : otherFaces)
        for (uint32_t edge : generator_->Face(face).edges) {
            const PRMPair& pair = generator_->Pair(edge);
            for (uint32_t w : {pair.a, pair.b}) {
                if (generator_->vertexMark_[w] == stamp) continue;
                generator_->vertexMark_[w] = stamp;
                if (!neighbours_.Push(w)) return ResultOutOfMemory;
            }
        }
    // What the neighbours' fans read lies far apart: their pairs and, in a large mesh, then those
    // pairs' faces with their marks and then the faces' corners are each loaded for every
    // neighbour at once, before the fans are described.
    const auto forEachFanPair = [&](auto visit) {
        for (uint32_t w : neighbours_) {
            const SmallSet<uint32_t, 9>& pairs = generator_->Vertex(w).pairs;
            // Loading ahead is only a hint: pairs beyond this bound are still read later, just
            // without the head start.
            const uint32_t* const end = pairs.EndOfFirst(PRMGenerator::kAheadPairs);
            for (const uint32_t* pair = pairs.begin(); pair != end; ++pair) visit(generator_->Pair(*pair));
        }
    };
    forEachFanPair([](const PRMPair& pair) { PrefetchLine(&pair); });
    if (generator_->largeMesh_) {
        forEachFanPair([&](const PRMPair& pair) {
            for (uint32_t face : pair.faces) {
                PrefetchLine(&generator_->Face(face));
                PrefetchLine(&generator_->faceMark_[face]);
            }
        });
        // This needs a pass of its own, since the address of the corners depends on the face's
        // index, which the pass before has loaded.
        forEachFanPair([&](const PRMPair& pair) {
            for (uint32_t face : pair.faces) PrefetchLine(&mesh_->faces[3 * uint32_t(generator_->Face(face).index)]);
        });
    }
    for (uint32_t w : neighbours_)
        if (!AddFan(w)) return ResultOutOfMemory;
    return ResultOk;
}

// Without regrouping the record is complete and is stored at once. Otherwise the worker stores it
// later, so a failure returned here may belong to an earlier record.
ResultCode PRMRecorder::FinishRecord(uint32_t k, const IndexList& otherFaces) {
    if (!regroupNormals_) return slot_->StoreFaceUpdates(*current_, scratch_.Data(), scratchCount_);
    const auto record = uint32_t(current_ - slot_->recordBase);
    // Begin copies the updates, which frees the scratch list for the next Record.
    if (!worker_.Begin(record, scratch_.Size(), scratch_.Data(), scratchCount_)) return ResultOutOfMemory;
    const ResultCode described = DescribeFans(k, otherFaces);
    if (Failed(described)) return described;
    worker_.End();
    return worker_.Failure();
}

// Gives vertices and faces their numbers in replay order and rewrites mesh and records to match.
// The worker must have finished, as the updates it stores are renumbered here too.
ResultCode PRMRecorder::RenumberGeometry(uint32_t records) {
    const uint32_t vertices = slot_->recordCapacity;
    const uint32_t faces = mesh_->faceCount;
    uint32_t* vertexMap = slot_->vertexMap;
    uint32_t* faceMap = slot_->faceMap;
    HostArray<Vector3> positions;
    HostArray<uint32_t> corners;
    HostArray<IMESHFaceAttributes> attributes;
    // The new arrays are all obtained before anything is changed, so running out of memory leaves
    // the mesh as it was.
    if (!positions.Allocate(records) || !corners.Allocate(3 * uint64_t(facesCollapsed_)) ||
        (HasAttributes() && !attributes.Allocate(facesCollapsed_)))
        return ResultOutOfMemory;

    for (uint32_t v = 0; v < vertices; ++v) vertexMap[v] = kPRMDropped;
    // With 5 vertices and 3 records, slots 2 to 4 are in use: the vertex in slot 2, recorded last,
    // becomes 0 and the first one contracted becomes 2.
    for (uint32_t j = 0; j < records; ++j) vertexMap[slot_->recordBase[vertices - records + j].vertexAdded] = j;
    // Of 10 collapsed faces the first, numbered 0, becomes 9 and the last becomes 0.
    for (uint32_t f = 0; f < faces; ++f)
        if (faceMap[f] != kPRMDropped) faceMap[f] = facesCollapsed_ - faceMap[f] - 1;
    for (uint32_t v = 0; v < vertices; ++v)
        if (vertexMap[v] != kPRMDropped) positions[vertexMap[v]] = mesh_->positions[v];
    // Each face and each record is renumbered on its own: runs of them side by side.
    PRMGenerator::ShareSideBySide(faces, [&](uint32_t, uint32_t begin, uint32_t end) {
        for (uint32_t f = begin; f < end; ++f) {
            const uint32_t to = faceMap[f];
            if (to == kPRMDropped) continue;
            for (uint32_t c = 0; c < 3; ++c) corners[3 * to + c] = vertexMap[mesh_->faces[3 * f + c]];
            if (HasAttributes()) attributes[to] = mesh_->faceAttributes[f];
        }
    });

    PRMUpdateSet* set = slot_->updateSet;
    set->records = slot_->recordBase + (nextRecord_ + 1);
    slot_->lastUnusedRecord = nextRecord_;
    PRMGenerator::ShareSideBySide(records, [&](uint32_t, uint32_t begin, uint32_t end) {
        for (uint32_t i = begin; i < end; ++i) {
            LoadFaceUpdatesAhead(set->records, end, i);
            PRMUpdateRecord& record = set->records[i];
            record.vertexAdded = int32_t(vertexMap[record.vertexAdded]);
            record.contractedInto = int32_t(vertexMap[record.contractedInto]);
            for (uint32_t u = 0; u < record.faceUpdateCount; ++u) {
                PRMFaceUpdate& update = record.faceUpdates[u];
                update.face = int32_t(faceMap[update.face]);
                // Only these codes carry vertex numbers. The others hold normal or texture
                // indices, which RenumberAttribute handles, though their face number had to change
                // above.
                if (update.code < 1 || update.code > (vertexNormals_ ? 6 : 3)) continue;
                update.lowerValue = int32_t(vertexMap[update.lowerValue]);
                update.higherValue = int32_t(vertexMap[update.higherValue]);
            }
        }
    });
    MemFreeAndClear(&mesh_->positions);
    mesh_->positions = positions.Release();
    MemFreeAndClear(&mesh_->faces);
    mesh_->faces = corners.Release();
    if (HasAttributes()) {
        MemFreeAndClear(&mesh_->faceAttributes);
        mesh_->faceAttributes = attributes.Release();
    }
    // The arrays are in replay order now, and SetMeshResolution builds the mesh up again from
    // zero.
    mesh_->vertexCount = 0;
    mesh_->faceCount = 0;
    return ResultOk;
}

// Renumbers one kind of attribute by first use, walking the records from coarse to fine, so that
// what the first records need forms a prefix of the array. Each record notes how many elements it
// is the first to use; unused ones are dropped. If indices 3, 1, 3 are met in turn, 3 becomes 0, 1
// becomes 1 and two elements remain.
ResultCode PRMRecorder::RenumberAttribute(uint32_t firstWord, int32_t firstCode, uint32_t count,
                                          uint32_t elementSize, uint16_t PRMUpdateRecord::*added, uint32_t* newCount,
                                          void** array) {
    HostArray<uint32_t> map;
    if (!map.Allocate(count, kPRMNone)) return ResultOutOfMemory;
    uint32_t next = 0;
    uint32_t counted = 0;
    auto renumber = [&](uint32_t& index) {
        if (index >= count) return;  // the texture index of a corner without coordinates
        if (map[index] == kPRMNone) {
            map[index] = next++;
            ++counted;
        }
        index = map[index];
    };
    PRMUpdateSet* set = slot_->updateSet;
    // Runs on across the records: a record's faces directly follow those of the record before it,
    // thanks to the reversed face order.
    uint32_t face = 0;
    for (uint32_t i = 0; i < set->recordCount; ++i) {
        LoadFaceUpdatesAhead(set->records, set->recordCount, i);
        PRMUpdateRecord& record = set->records[i];
        counted = 0;
        for (uint32_t end = face + record.facesAdded; face < end; ++face) {
            auto* words = reinterpret_cast<uint32_t*>(&mesh_->faceAttributes[face]);
            for (uint32_t c = 0; c < 3; ++c) renumber(words[firstWord + c]);
        }
        for (uint32_t u = 0; u < record.faceUpdateCount; ++u) {
            PRMFaceUpdate& update = record.faceUpdates[u];
            // Three codes belong to an attribute, one a corner: a first code of 7 accepts 7, 8 and
            // 9.
            if (update.code < firstCode || update.code > firstCode + 2) continue;
            uint32_t lower = uint32_t(update.lowerValue), higher = uint32_t(update.higherValue);
            renumber(lower);
            renumber(higher);
            update.lowerValue = int32_t(lower);
            update.higherValue = int32_t(higher);
        }
        if (counted > kPRMRecordCountLimit) return ResultOutOfRange;
        record.*added = uint16_t(counted);
    }
    HostArray<uint8_t> elements;
    if (!elements.Allocate(uint64_t(next) * elementSize)) return ResultOutOfMemory;
    const auto* old = static_cast<const uint8_t*>(*array);
    for (uint32_t i = 0; i < count; ++i)
        if (map[i] != kPRMNone) std::memcpy(&elements[std::size_t(map[i]) * elementSize], old + std::size_t(i) * elementSize, elementSize);
    MemFreeAndClear(array);
    *array = elements.Release();
    *newCount = next;
    return ResultOk;
}

ResultCode PRMRecorder::Finish() {
    const uint32_t records = recordsWritten_;
    // The worker still writes normals and record updates until this returns, so renumbering has to
    // wait for it.
    ResultCode result = regroupNormals_ ? worker_.Finish() : ResultOk;
    if (Succeeded(result)) result = RenumberGeometry(records);
    if (Failed(result)) return result;
    PRMUpdateSet* set = slot_->updateSet;
    // RenumberAttribute takes its loop bound from the set, so the count must be in place first.
    set->recordCount = records;
    const bool numberNormals = HasAttributes() && attributeMode_ == 1 && mesh_->normalCount;
    const bool numberTexCoords = HasAttributes() && mesh_->texCoordCount;
    ResultCode normals = ResultOk;
    const auto renumberNormals = [&] {
        // The array is passed through a plain pointer and written back; after an early error it is
        // still the old array.
        void* array = mesh_->normals;
        normals = RenumberAttribute(5, 4, mesh_->normalCount, sizeof(Vector3), &PRMUpdateRecord::normalsAdded,
                                    &mesh_->normalCount, &array);
        mesh_->normals = static_cast<Vector3*>(array);
    };
    // The two numberings change different words of the same records and faces: a large mesh has
    // them side by side.
    std::thread beside;
    // At 4096 records a numbering takes about 1.2 ms, well above the cost of a thread.
    const bool sideBySide = numberNormals && numberTexCoords && records >= kSideBySideRecords;
    // If no thread can be started, the normals are numbered here before the texture coordinates.
    if (numberNormals && !(sideBySide && StartThread(beside, renumberNormals))) renumberNormals();
    if (numberTexCoords) {
        void* texCoords = mesh_->texCoords;
        result = RenumberAttribute(2, 7, mesh_->texCoordCount, 2 * sizeof(float), &PRMUpdateRecord::texCoordsAdded,
                                   &mesh_->texCoordCount, &texCoords);
        mesh_->texCoords = static_cast<float*>(texCoords);
    }
    // Joined before either result is looked at: the thread writes `normals`, and destroying a
    // joinable std::thread ends the program.
    if (beside.joinable()) beside.join();
    if (Failed(normals)) return normals;
    if (Failed(result)) return result;
    set->faceCount = facesCollapsed_;
    set->normalCount = mesh_->normalCount;
    set->texCoordCount = mesh_->texCoordCount;
    // The set keeps the totals, while the mesh's own counts restart at zero before the resolution
    // is raised.
    mesh_->normalCount = 0;
    mesh_->texCoordCount = 0;
    SetMeshResolution(set, mesh_, records);
    if (attributeMode_ != 0) {
        mesh_->flags &= ~kIMESHVertexNormals;
        return ResultOk;
    }
    return ReplaceByVertexNormals(mesh_, set);
}

}  // namespace scx
