#pragma once
// AdjacencyRecorder: the one-time walk of AdjacencyResolutionController's recording. Going down
// from full resolution it records, for each resolution, the ring splices the step needs, marks
// duplicate faces and chooses every removed face's attachment corner, keeps an owner face for
// every edge, and detaches the removed faces; then the rings go back to full resolution. It reads
// the meshes only through their RingSteps, whose face ids it moves down with the walk.

#include <cstdint>

#include "scx/foundation/result_code.h"
#include "scx/scene/adjacency_resolution_controller.h"
#include "scx/scene/edge_owner_table.h"
#include "scx/scene/host_array.h"
#include "scx/scene/ring_steps.h"

namespace scx {

class AdjacencyRecorder {
public:
    // The owner is bound to the rings, with change lists for every resolution of the steps.
    AdjacencyRecorder(AdjacencyResolutionController& owner, RingSteps& steps)
        : owner_(owner), rings_(*owner.adjacency_), steps_(steps) {}

    // The whole walk; the rings end at full resolution, the steps' face ids at resolution 0. The
    // steps and replacements are read only once `stepsReady` (when given) answers.
    ResultCode Run(const AdjacencyResolutionController::StepsReady& stepsReady = {});

private:
    // Where the walk stands in one mesh's steps.
    struct MeshWalk {
        uint32_t stepsApplied;
        uint32_t replacementsApplied;
        uint32_t upperBound;  // faces in use before the step being undone
        uint32_t facesInUse;
    };
    // The replacements of the step mesh j undoes at this resolution.
    struct UndoneReplacements {
        const RingReplacement* first;
        uint32_t count;
    };

    ResultCode EnterEdges();
    void ResetFaceFlags();
    bool StepsDownTo(uint32_t mesh, uint32_t resolution) const;
    ResultCode RecordResolution(uint32_t resolution);
    ResultCode RecordSplices(uint32_t resolution);
    void ChooseAttachmentCorners();
    ResultCode UpdateEdgeOwners();
    // The step's replacements undone on the face ids, the last first.
    void UndoStep(uint32_t mesh, const UndoneReplacements& undone);
    // What undoing a step reads lies scattered over memory; it is loaded ahead, one stage a step,
    // each stage reading what the one before brought in. A stage is named by how many steps
    // ahead of the step being undone it works.
    enum LoadStage : uint32_t {
        kLoadOwnerSlots = 1,  // the owner slots of the edges the step changes or removes
        kLoadNeighbours = 2,  // the records of the faces' neighbours
        kLoadFaces = 3,       // the faces the step changes or removes: their ids and records
    };
    void LoadAhead(uint32_t mesh) const;
    void LoadStepAhead(uint32_t mesh, LoadStage stage, const UndoneReplacements& undone, uint32_t firstRemoved,
                       uint32_t endRemoved) const;

    // Faces sharing two edges with the face are marked duplicate (edges opposite q and next(q)).
    void MarkDuplicates(uint32_t mesh, uint32_t face);
    // Most edges have one or two faces besides the face itself: their rings are compared as short
    // lists, and only longer ones through the face flags.
    static constexpr uint32_t kShortRing = 8;
    struct ShortRing {
        uint32_t count;
        RingPosition at[kShortRing];
    };
    // The positions of the ring of `start` from `start` on, or only those on other faces than its
    // own; false when they do not fit. `cameBack`: the walk came back to its start.
    enum class Listed { kWholeRing, kOtherFaces };
    bool ListRing(const RingPosition& start, Listed listed, ShortRing* ring, bool* cameBack) const;
    // MarkDuplicates through the face flags: each pair of edges' rings walked to set, test and clear.
    void MarkDuplicatesByFlags(uint32_t mesh, uint32_t face);
    // The corner whose ring first reaches, past duplicates, another face removed now; else the
    // first whose ring holds no other face but duplicates; else -1.
    int ChooseCorner(uint32_t mesh, uint32_t face) const;
    // Whether a face lies on both rings, ring A held as a short list where it fits one.
    bool RingsShareFace(const RingPosition& a, const RingPosition& b);
    bool RingsShareFaceByFlags(const RingPosition& a, const RingPosition& b);
    void SetFaceFlag(const RingPosition& position, uint8_t flag, bool on);
    bool HasFaceFlag(const RingPosition& position, uint8_t flag) const;

    bool InUse(const RingPosition& position) const;
    bool RemovedNow(const RingPosition& position) const;
    // The ids of a face's corners as the walk has them; false when one has none.
    bool CornerIds(uint32_t mesh, uint32_t face, uint32_t ids[3]) const;
    UndoneReplacements Undone(uint32_t mesh) const;

    // Calls visit(mesh, replacement, ids of the face's corners) for every replacement of the steps
    // being undone between two vertices with ids, mesh by mesh in order; the first failure ends
    // the walk.
    template <typename Visit>
    ResultCode ForEachReplacement(Visit visit) const {
        for (uint32_t j = 0; j < steps_.MeshCount(); ++j) {
            if (!stepping_[j]) continue;
            const UndoneReplacements undone = Undone(j);
            for (const RingReplacement* at = undone.first; at < undone.first + undone.count; ++at) {
                uint32_t id[3];
                if (at->idUp == kNoVertexId || at->idDown == kNoVertexId || !CornerIds(j, at->face, id)) continue;
                if (const ResultCode result = visit(j, *at, id); Failed(result)) return result;
            }
        }
        return ResultOk;
    }

    AdjacencyResolutionController& owner_;
    FaceAdjacency& rings_;
    RingSteps& steps_;
    EdgeOwnerTable owners_;
    HostArray<MeshWalk> walks_;
    HostArray<uint8_t> stepping_;  // per mesh: a step is undone at the resolution being recorded
};

}  // namespace scx
