/*
 * Turns a caller's mesh into a result block: the mesh and parameters are checked, a copy goes into
 * the next slot, a generator contracts it there, and the block receives the slot's pointers. Slot
 * numbers only go up, so one author takes at most 10000 meshes however many results are freed. The
 * block handed out by a Generate that failed also goes back through FreeResult, which tells from
 * its slot number what there is to release.
 */
#include "scx/authoring/prm_author.h"

#include "scx/authoring/prm_generator.h"

namespace scx {
namespace {

// Every face corner, normal and texture index lies within its array.
bool IndicesInRange(const IMESH& mesh) {
    if (!mesh.positions || (mesh.faceCount && !mesh.faces)) return false;
    // The attribute array counts only under its flag; a mesh without it passes on its corner
    // indices alone.
    const bool attributed = mesh.flags & imesh_flag::kFaceAttributes;
    if (attributed && mesh.faceCount && !mesh.faceAttributes) return false;
    for (uint32_t f = 0; f < mesh.faceCount; ++f)
        for (uint32_t c = 0; c < 3; ++c) {
            if (mesh.faces[3 * f + c] >= mesh.vertexCount) return false;
            if (!attributed) continue;
            const IMESHFaceAttributes& attributes = mesh.faceAttributes[f];
            if (mesh.normalCount && attributes.normals[c] >= mesh.normalCount) return false;
            // A corner may go without a texture coordinate: the marker passes whatever the array's
            // length.
            const uint32_t texCoord = attributes.texCoords[c];
            if (texCoord != kIMESHNoTexCoord && texCoord >= mesh.texCoordCount) return false;
        }
    return true;
}

// The caller's block: size word within 4..56, and the locked list and error output it announces
// (within its size) are given.
bool ParamsAcceptable(const PRMParams& params, uint32_t vertexCount) {
    if (params.size < kPRMParamsMinimumSize || params.size > kPRMParamsSize) return false;
    // A flag whose fields lie past the announced size is ignored, because those fields may not be
    // there to read: a block of size 28 with the locked flag passes without a look at lockedCount.
    if ((params.flags & prm_flag::kLockedVertices) && params.size >= 32) {
        if (params.lockedCount > vertexCount || (params.lockedCount && !params.lockedVertices)) return false;
    }
    if ((params.flags & prm_flag::kErrorOutput) && params.size >= 56 && !params.errorOutput) return false;
    return true;
}

}  // namespace

CSCXPRMAuthor::~CSCXPRMAuthor() {
    for (PRMMeshSlot*& slot : slots_) {
        PRMMeshSlot::Destroy(slot);
        slot = nullptr;
    }
}

ResultCode CSCXPRMAuthor::Abort() {
    if (running_.load()) abort_.store(1);
    return ResultOk;
}

int32_t CSCXPRMAuthor::Load(IMESH* mesh, const PRMParams* params, bool releaseInput) {
    // The refusals come before a number is taken, so a refused mesh costs no slot; a copy that
    // fails afterwards does use one up.
    if (!mesh || mesh->vertexCount < 3 || lastSlot_ + 1 >= int32_t(kPRMSlotCount)) return -1;
    if (params && !ParamsAcceptable(*params, mesh->vertexCount)) return -1;
    if (!IndicesInRange(*mesh)) return -1;
    const int32_t slot = ++lastSlot_;
    slots_[slot] = PRMMeshSlot::Create(releaseInput ? IMESH::Take(mesh) : IMESH::Copy(mesh));
    return slots_[slot] ? slot : -1;
}

ResultCode CSCXPRMAuthor::Run(int32_t slot, const PRMParams* params) {
    PRMMeshSlot* meshSlot = slots_[slot];
    auto* generator = new PRMGenerator(meshSlot, abort_);
    if (!generator) return ResultOutOfMemory;
    // Cleared before running_ goes up: in the other order an Abort arriving between the two stores
    // would be wiped out.
    abort_.store(0);
    running_.store(true);
    const PRMSettings settings = ReadPRMSettings(params, meshSlot->mesh->vertexCount, meshSlot->mesh->materialCount);
    ResultCode result = generator->Initialize(settings);
    if (Succeeded(result)) result = generator->Run();
    running_.store(false);
    delete generator;
    return result;
}

ResultCode CSCXPRMAuthor::Generate(IMESH* mesh, PRMParams* params, PRMResult** result) {
    return Generate(mesh, params, result, false);
}

ResultCode CSCXPRMAuthor::GenerateReleasingInput(IMESH* mesh, PRMParams* params, PRMResult** result) {
    return Generate(mesh, params, result, true);
}

ResultCode CSCXPRMAuthor::Generate(IMESH* mesh, PRMParams* params, PRMResult** result, bool releaseInput) {
    if (!result) return ResultNotDefined;
    *result = static_cast<PRMResult*>(MemAlloc(sizeof(PRMResult)));
    if (!*result) return ResultNotDefined;
    **result = {-1, nullptr, nullptr, nullptr, nullptr, 0};
    const int32_t slot = Load(mesh, params, releaseInput);
    // Load has to come first, since the copy takes the element arrays from this mesh. Standing
    // before the slot check, the release also covers a mesh that Load refused.
    if (releaseInput) IMESH::Free(mesh, nullptr, 0, true);
    if (slot < 0) return ResultNotDefined;
    // The slot is given back at once while the block keeps slot -1, so a later FreeResult releases
    // just the block. An aborted run ends here too and looks to the caller like any other failure.
    if (Failed(Run(slot, params))) {
        PRMMeshSlot::Destroy(slots_[slot]);
        slots_[slot] = nullptr;
        return ResultNotDefined;
    }
    // The block borrows these pointers; they hold until FreeResult or the author's destructor
    // destroys the slot.
    const PRMMeshSlot& done = *slots_[slot];
    **result = {slot, done.mesh, done.updateSet, done.vertexMap, done.faceMap, 0xFFFFFFFFu};
    return ResultOk;
}

PRMMeshSlot* CSCXPRMAuthor::SlotOf(const PRMResult* result) const {
    if (!result || result->slot < 0 || result->slot >= int32_t(kPRMSlotCount)) return nullptr;
    return slots_[result->slot];
}

ResultCode CSCXPRMAuthor::FreeResult(PRMResult* result) {
    if (!result) return ResultNotDefined;
    if (result->slot == -1) {
        MemFree(result);
        return ResultNotDefined;
    }
    if (!SlotOf(result)) return ResultNotDefined;
    // The null entry is what makes SlotOf turn down a second release, and since numbers are not
    // reused, no later mesh can appear under this one.
    PRMMeshSlot::Destroy(slots_[result->slot]);
    slots_[result->slot] = nullptr;
    MemFree(result);
    return ResultOk;
}

ResultCode CSCXPRMAuthor::ReleaseFaceUpdatesBefore(PRMResult* result, const PRMFaceUpdate* update) {
    PRMMeshSlot* slot = SlotOf(result);
    if (!slot) return ResultNotDefined;
    slot->ReleaseFaceUpdatesBefore(update);
    return ResultOk;
}

ResultCode CreatePRMAuthor(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXPRMAuthor>(interfaceId, out);
}

}  // namespace scx
