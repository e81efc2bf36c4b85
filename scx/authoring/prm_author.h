#pragma once
// CSCXPRMAuthor: turns an intermediate mesh into a multiresolution mesh — a copy renumbered into
// contraction order, an update set whose record i adds output vertex i, and the maps from input to
// output vertex and face numbers. Each Generate takes the next of 10000 slots; FreeResult gives
// the slot's memory back.

#include <atomic>
#include <cstdint>

#include "scx/authoring/imesh.h"
#include "scx/authoring/prm_mesh_slot.h"
#include "scx/authoring/prm_params.h"
#include "scx/foundation/component.h"
#include "scx/scene/host_array.h"

namespace scx {

inline constexpr uint32_t kPRMSlotCount = 10000;

struct PRMResult {
    int32_t slot;  // -1 until the output is handed out
    IMESH* mesh;
    PRMUpdateSet* updateSet;
    uint32_t* vertexMap;
    uint32_t* faceMap;
    uint32_t last;  // always 0xFFFFFFFF
};

class PRMAuthorInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("B323BB64-90BA-48AB-9321-B9B5F362D789");

    // Asks the running generation to stop; answers 0.
    virtual ResultCode Abort() = 0;
    // 0, or 0x80000000 with *result (when given) holding a block for FreeResult.
    virtual ResultCode Generate(IMESH* mesh, PRMParams* params, PRMResult** result) = 0;
    virtual ResultCode FreeResult(PRMResult* result) = 0;
    // For a caller that copies the result's records in order: gives back the memory of the face
    // updates of the records before the one whose updates start at `update`, which are then no
    // longer readable. 0x80000000 when the result names no slot.
    virtual ResultCode ReleaseFaceUpdatesBefore(PRMResult* result, const PRMFaceUpdate* update) = 0;
    // Generate for a caller done with the mesh: its arrays are given back (the record stays the
    // caller's, with zero counts) before the contraction runs, the author's copy taking over the
    // element arrays instead of copying them; on failure too.
    virtual ResultCode GenerateReleasingInput(IMESH* mesh, PRMParams* params, PRMResult** result) = 0;

protected:
    ~PRMAuthorInterface() = default;
};

class CSCXPRMAuthor final : public Component<CSCXPRMAuthor, PRMAuthorInterface> {
public:
    ~CSCXPRMAuthor();

    ResultCode Abort() override;
    ResultCode Generate(IMESH* mesh, PRMParams* params, PRMResult** result) override;
    // Releases the slot the block names and the block. 0x80000000 when the block names no slot (a
    // failed Generate's block, which is released all the same) or a slot already released (the
    // block is then left alone).
    ResultCode FreeResult(PRMResult* result) override;
    ResultCode ReleaseFaceUpdatesBefore(PRMResult* result, const PRMFaceUpdate* update) override;
    ResultCode GenerateReleasingInput(IMESH* mesh, PRMParams* params, PRMResult** result) override;

private:
    ResultCode Generate(IMESH* mesh, PRMParams* params, PRMResult** result, bool releaseInput);
    // The checks of Generate and the next slot with its copy of the mesh (`releaseInput`: the copy
    // takes the mesh's element arrays); the slot's index, or -1.
    int32_t Load(IMESH* mesh, const PRMParams* params, bool releaseInput);
    ResultCode Run(int32_t slot, const PRMParams* params);
    // The slot a handed-out result names; null when it names none.
    PRMMeshSlot* SlotOf(const PRMResult* result) const;

    PRMMeshSlot* slots_[kPRMSlotCount] = {};
    int32_t lastSlot_ = -1;
    // The running generation's abort flag; Abort sets it only while a generation runs.
    std::atomic<int32_t> abort_{0};
    std::atomic<bool> running_{false};
};

// Registry factory of CSCXPRMAuthor.
ResultCode CreatePRMAuthor(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
