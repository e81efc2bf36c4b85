#include "scx/authoring/author_ring_steps.h"

#include <algorithm>

#include "scx/authoring/corner_walk.h"
#include "scx/foundation/prefetch.h"

namespace scx {
namespace {

constexpr uint32_t kUpdatesAhead = 24;
constexpr uint32_t kRecordsAhead = 4;

// One record's step of one mesh as the walk down meets it, with the first of its replacements.
struct MetStep {
    uint32_t mesh;
    RingStep step;
    uint32_t firstReplacement;
};

// A corner a record's position update names, its position above the record, and the update.
struct PositionRead {
    uint32_t face;
    uint32_t corner;
    uint32_t above;
    uint32_t update;
};

struct MeshReplacement {
    uint32_t mesh;
    RingReplacement replacement;
};

}  // namespace

ResultCode AuthorRingSteps::TakeFaces(AuthorMeshInterface* mesh, AuthorUpdateRecordGroupInterface* records) {
    AuthorMeshLayout layout;
    mesh->GetLayout(&layout);
    faceCount_ = mesh->GetFaceCount();
    materials_ = mesh->CountMaterials();
    positions_ = layout.positionCount;
    records_ = records->GetUpdateCount();
    if (mesh->GetPositionCount() != records->GetUpdateCount() || faceCount_ == 0 || faceCount_ > layout.faceCount ||
        materials_ == 0)
        return ResultNotDefined;
    const AuthorFaceTable table(mesh);
    if (!faces_.Allocate(kWordsPerFace * uint64_t(faceCount_))) return ResultOutOfMemory;
    for (uint32_t f = 0; f < faceCount_; ++f) {
        AuthorFace face;
        if (!table.Find(f, &face) || face.faceLayout->corners != 3) return ResultNotDefined;
        uint32_t* taken = &faces_[kWordsPerFace * f];
        taken[0] = face.Material();
        for (uint32_t c = 0; c < 3; ++c) taken[1 + c] = face.Position(c);
        if (taken[0] >= materials_ || taken[1] >= positions_ || taken[2] >= positions_ || taken[3] >= positions_)
            return ResultNotDefined;
    }
    return ResultOk;
}

// Each material's faces in order, all in use at full resolution.
ResultCode AuthorRingSteps::BuildFaces(RingSteps* out) {
    if (const ResultCode result = out->AllocateMeshes(materials_); Failed(result)) return result;
    out->maxResolution = records_;
    out->idCount = positions_;
    if (!renderFace_.Allocate(faceCount_)) return ResultOutOfMemory;
    for (uint32_t f = 0; f < faceCount_; ++f) renderFace_[f] = out->facesInUse[MeshOf(f)]++;
    for (uint32_t j = 0; j < materials_; ++j) out->firstFace[j + 1] = out->facesInUse[j];
    if (const ResultCode result = out->AllocateFaces(); Failed(result)) return result;
    for (uint32_t f = 0; f < faceCount_; ++f)
        std::copy_n(&faces_[kWordsPerFace * f + 1], 3, out->FaceIds(MeshOf(f)) + 3 * std::size_t(renderFace_[f]));
    return ResultOk;
}

ResultCode AuthorRingSteps::BuildSteps(AuthorUpdateRecordGroupInterface* records, RingSteps* out) const {
    const uint32_t recordCount = records->GetUpdateCount();
    uint64_t added = 0;
    for (uint32_t r = 0; r < recordCount; ++r) added += records->GetUpdate(r)->facesAdded;
    if (recordCount != records_ || added != faceCount_) return ResultNotDefined;
    HostArray<uint32_t> corners;
    if (!corners.Allocate(3 * uint64_t(faceCount_))) return ResultOutOfMemory;
    for (uint32_t f = 0; f < faceCount_; ++f) std::copy_n(&faces_[kWordsPerFace * f + 1], 3, &corners[3 * f]);

    // The walk down, the corners holding their positions as it goes: at record r the faces it adds
    // leave and the corners of the faces left take their positions below.
    HostList<MetStep> met;
    HostList<RingReplacement> metReplacements;
    HostList<PositionRead> reads;
    HostList<MeshReplacement> found;
    HostList<uint32_t> touched;  // the meshes the record's step changes
    // Most records make one step of one mesh with three or four replacements: room for as many,
    // so that a large model's walk seldom grows them.
    if (!met.Reserve(recordCount) || !metReplacements.Reserve(4 * uint64_t(recordCount))) return ResultOutOfMemory;
    uint32_t faces = faceCount_;
    for (uint32_t r = recordCount; r-- > 0;) {
        const UpdateRecord& record = *records->GetUpdate(r);
        const FaceUpdate* const updates = record.faceUpdates;
        // The walk goes down the records, whose updates lie up in memory, and the corners their
        // position updates name lie scattered: the updates are loaded far ahead, and the corners
        // those of a record a few steps down name while this one is walked.
        if (r >= kUpdatesAhead) {
            const UpdateRecord& ahead = *records->GetUpdate(r - kUpdatesAhead);
            PrefetchLines(ahead.faceUpdates, sizeof(FaceUpdate) * ahead.faceUpdateCount);
        }
        if (r >= kRecordsAhead) {
            const UpdateRecord& ahead = *records->GetUpdate(r - kRecordsAhead);
            for (const FaceUpdate* update = ahead.faceUpdates; update < ahead.faceUpdates + ahead.faceUpdateCount; ++update)
                if (update->kind == face_update_kind::kPosition && update->face >= 0 &&
                    uint32_t(update->face) < faceCount_) {
                    PrefetchLine(&corners[3 * uint32_t(update->face)]);
                    PrefetchLine(&faces_[kWordsPerFace * uint32_t(update->face)]);
                    PrefetchLine(&renderFace_[uint32_t(update->face)]);
                }
        }
        const uint32_t above = faces;
        faces -= record.facesAdded;
        reads.Clear();
        found.Clear();
        touched.Clear();
        for (uint32_t u = 0; u < record.faceUpdateCount; ++u) {
            const FaceUpdate& update = updates[u];
            if (update.kind != face_update_kind::kPosition || !NamesVisibleCorner(update, above)) continue;
            const uint32_t corner = 3 * uint32_t(update.face) + update.corner;
            if (uint32_t(update.indexAbove) != corners[corner]) return ResultNotDefined;
            if (!reads.Push({uint32_t(update.face), update.corner, corners[corner], u})) return ResultOutOfMemory;
        }
        for (const PositionRead& read : reads)
            if (read.face < faces) corners[3 * read.face + read.corner] = uint32_t(updates[read.update].indexBelow);

        // A changed corner is re-pointed where the first of the record's updates naming it is read;
        // the faces the record adds keep their corners.
        PositionRead* const changed = reads.Data();
        PositionRead* changedEnd = changed;
        for (const PositionRead* read = changed; read < changed + reads.Size(); ++read) {
            if (corners[3 * read->face + read->corner] == read->above) continue;
            const auto namesIt = [&](const FaceUpdate& update) {
                return NamesVisibleCorner(update, above) && uint32_t(update.face) == read->face &&
                       update.corner == read->corner;
            };
            *changedEnd = *read;
            changedEnd->update = uint32_t(std::find_if(updates, updates + record.faceUpdateCount, namesIt) - updates);
            ++changedEnd;
        }
        const auto byUpdate = [](const PositionRead& a, const PositionRead& b) { return a.update < b.update; };
        const auto sameUpdate = [](const PositionRead& a, const PositionRead& b) { return a.update == b.update; };
        std::sort(changed, changedEnd, byUpdate);
        changedEnd = std::unique(changed, changedEnd, sameUpdate);

        const auto touch = [&](uint32_t mesh) {
            return std::find(touched.begin(), touched.end(), mesh) != touched.end() || touched.Push(mesh);
        };
        for (const PositionRead* read = changed; read < changedEnd; ++read) {
            const uint32_t mesh = MeshOf(read->face);
            const uint32_t below = corners[3 * read->face + read->corner];
            if (!found.Push({mesh, {renderFace_[read->face], read->corner, read->above, below}}) || !touch(mesh))
                return ResultOutOfMemory;
        }
        for (uint32_t face = faces; face < above; ++face)
            if (!touch(MeshOf(face))) return ResultOutOfMemory;
        for (const uint32_t mesh : touched) {
            MetStep step{mesh, {r, 0, 0}, metReplacements.Size()};
            for (uint32_t face = faces; face < above; ++face) step.step.facesAdded += MeshOf(face) == mesh;
            for (const MeshReplacement& at : found) {
                if (at.mesh != mesh) continue;
                if (!metReplacements.Push(at.replacement)) return ResultOutOfMemory;
                ++step.step.replacementCount;
            }
            if (!met.Push(step)) return ResultOutOfMemory;
            ++out->firstStep[mesh + 1];
            out->firstReplacement[mesh + 1] += step.step.replacementCount;
        }
    }

    // Each mesh's steps from the lowest resolution up: the walk met them the other way.
    if (const ResultCode result = out->AllocateSteps(); Failed(result)) return result;
    HostArray<uint32_t> stepsOut, replacementsOut;
    if (!stepsOut.AllocateZeroed(materials_) || !replacementsOut.AllocateZeroed(materials_)) return ResultOutOfMemory;
    for (uint32_t i = met.Size(); i-- > 0;) {
        const MetStep& step = met[i];
        out->steps[out->firstStep[step.mesh] + stepsOut[step.mesh]++] = step.step;
        std::copy_n(metReplacements.Data() + step.firstReplacement, step.step.replacementCount,
                    out->replacements.Data() + out->firstReplacement[step.mesh] + replacementsOut[step.mesh]);
        replacementsOut[step.mesh] += step.step.replacementCount;
    }
    return ResultOk;
}

}  // namespace scx
