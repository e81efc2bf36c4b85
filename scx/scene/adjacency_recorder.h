#pragma once
// AdjacencyRecorder: the one-time walk of AdjacencyResolutionController::Initialize. Going down
// from full resolution it records, for each resolution, the ring splices the step needs, marks
// duplicate faces and chooses every removed face's attachment corner, keeps an owner face for
// every edge, and detaches the removed faces; then it climbs back to full resolution.

#include <cstdint>

#include "scx/foundation/result_code.h"
#include "scx/scene/adjacency_resolution_controller.h"
#include "scx/scene/edge_owner_table.h"
#include "scx/scene/host_array.h"
#include "scx/scene/vertex_id_table.h"

namespace scx {

class AdjacencyRecorder {
public:
    AdjacencyRecorder(AdjacencyResolutionController& owner, SCXMeshGroup& group, ResolutionController& controller)
        : owner_(owner), rings_(*owner.adjacency_), group_(group), controller_(controller) {}

    // The whole walk; the controller, the meshes and the adjacency end at full resolution.
    ResultCode Run(const VertexIndexMap& map);

private:
    using MeshState = AdjacencyResolutionController::MeshState;

    // The face updates of the step mesh j undoes at this resolution.
    struct UndoneUpdates {
        const FaceUpdateRecord* first;
        uint32_t count;
    };

    ResultCode EnterEdges();
    void ResetFaceFlags();
    ResultCode RecordResolution(uint32_t resolution);
    ResultCode RecordSplices(uint32_t resolution);
    void ChooseAttachmentCorners();
    ResultCode UpdateEdgeOwners();
    // What undoing a step reads lies scattered over memory; it is loaded ahead, one stage a step,
    // each stage reading what the one before brought in. A stage is named by how many steps
    // ahead of the step being undone it works.
    enum LoadStage : uint32_t {
        kLoadOwnerSlots = 1,  // the owner slots of the edges the step changes or removes
        kLoadCornerIds = 2,   // the ids of the faces' corners and their neighbours' records
        kLoadFaces = 3,       // the faces the step changes or removes, and their records
    };
    void LoadAhead(uint32_t mesh) const;
    void LoadStepAhead(uint32_t mesh, LoadStage stage, const UndoneUpdates& updates, uint32_t firstRemoved,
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
    bool CornerIds(uint32_t mesh, uint32_t face, uint32_t ids[3]) const;
    UndoneUpdates Undone(uint32_t mesh) const;

    // Calls visit(mesh, update, e, d, ids of the face's corners) for every face update of the steps
    // being undone that replaces a vertex by one of another id (e going, d coming), mesh by mesh
    // in order; the first failure ends the walk.
    template <typename Visit>
    ResultCode ForEachReplacement(Visit visit) const {
        for (uint32_t j = 0; j < group_.count; ++j) {
            if (!stepping_[j]) continue;
            const UndoneUpdates updates = Undone(j);
            for (uint32_t u = 0; u < updates.count; ++u) {
                const FaceUpdateRecord& update = updates.first[u];
                uint32_t e, d, id[3];
                if (!ids_.Find(j, update.indexUp, &e) || !ids_.Find(j, update.indexDown, &d) || e == d ||
                    !CornerIds(j, update.face, id))
                    continue;
                if (const ResultCode result = visit(j, update, e, d, id); Failed(result)) return result;
            }
        }
        return ResultOk;
    }

    AdjacencyResolutionController& owner_;
    FaceAdjacency& rings_;
    SCXMeshGroup& group_;
    ResolutionController& controller_;
    VertexIdTable ids_;
    EdgeOwnerTable owners_;
    HostArray<MeshFaceArray> faces_;  // per mesh: the walk moves what they hold, never where they lie
    HostArray<uint8_t> stepping_;     // per mesh: a step is undone at the resolution being recorded
};

}  // namespace scx
