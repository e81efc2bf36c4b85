#pragma once
// NeighbourCoder: the neighbour fields of the faces a run of update blocks adds. It moves the rings
// through the run's steps and, at each update that adds faces, names every new face's neighbours
// by short walks over the rings from the update's face list. It reads only the rings and the
// update lists, so a long run has it done on a thread of its own, ahead of the update coder, which
// takes each face's fields as it comes to the face.

#include <cstdint>

#include "scx/foundation/batch_pipeline.h"
#include "scx/scene/adjacency_resolution_controller.h"
#include "scx/scene/face_adjacency.h"
#include "scx/scene/host_array.h"
#include "scx/w3d/modifier_encoder.h"
#include "scx/w3d/stream_writer.h"
#include "scx/w3d/symbol_tape.h"
#include "scx/w3d/update_face_list.h"

namespace scx {

class NeighbourCoder {
public:
    // The steps `firstStep` .. `firstStep + stepCount - 1`, the meshes' cursors as the first begins.
    // Until the coder is gone only it moves or reads the rings, and it leaves them at the last step
    // (`rings` may be null: they stay). `ahead`: the coder goes ahead on a thread of its own where
    // one can be started; otherwise it codes a batch of faces when asked for the first of them.
    NeighbourCoder(FaceAdjacency* adjacency, AdjacencyResolutionController* rings, const MeshEncodingCursor* cursors,
                   uint32_t meshCount, uint32_t firstStep, uint32_t stepCount, bool ahead);
    ~NeighbourCoder();
    NeighbourCoder(const NeighbourCoder&) = delete;
    NeighbourCoder& operator=(const NeighbourCoder&) = delete;

    // Appends the fields of the next new face, in the steps' order, to `tape`. The failure met
    // coding that face; ResultOutOfMemory when there was no room; ResultNotDefined past the last.
    ResultCode TakeFace(SymbolTape* tape);

private:
    static constexpr uint32_t kWalkLength = 5;
    // The faces a walk over the neighbours passes, from a corner of a face-list entry: the entry,
    // then the neighbour across the corner, and on, while the faces have neighbour records.
    struct Walk {
        uint32_t length;
        uint32_t mesh[kWalkLength];
        uint32_t face[kWalkLength];
    };
    // Faces coded in batches small enough to stay in the caches, each allocated once.
    static constexpr uint32_t kBatches = 4;
    static constexpr uint32_t kBatchFaces = 512;
    struct Batch {
        SymbolTape fields;
        HostArray<uint32_t> faceEnds;  // per face: the end of its fields
        uint32_t faceCount = 0;
        ResultCode result = ResultOk;  // the failure met at the face after the batch's faces
        bool last = false;
    };

    // Codes the next steps' new faces into the batch; false when the steps are done or coding failed.
    bool Fill(Batch& batch);
    ResultCode CodeUpdate(uint32_t mesh, Batch& batch);
    // Loads ahead the records the mesh's next two updates will read.
    void LoadAhead(uint32_t mesh) const;
    // The walks from every corner of the face list, walk 3i + k from corner k of entry i.
    ResultCode MakeWalks(uint32_t mesh);
    ResultCode EncodeNeighbours(BasicStreamWriter<SymbolTape>& out, uint32_t mesh, uint32_t face) const;
    uint32_t NeighbourKind(uint32_t targetMesh, uint32_t targetFace, uint32_t faceCursor, uint32_t* index,
                           uint32_t* steps) const;

    FaceAdjacency* adjacency_;
    AdjacencyResolutionController* rings_;
    HostArray<MeshEncodingCursor> cursors_;  // the coder's own, moved as the update coder's will be
    uint32_t meshCount_ = 0;
    const uint32_t firstStep_;
    const uint32_t endStep_;
    uint32_t step_;      // the step being coded
    uint32_t mesh_ = 0;  // the mesh whose update is coded next at that step
    ResultCode setup_ = ResultOk;
    UpdateFaceList faceList_;
    HostArray<Walk> walks_;

    BatchPipeline<Batch, kBatches> batches_{[this](Batch& batch) { return Fill(batch); }};
    uint32_t nextFace_ = 0;  // of the batch held
};

}  // namespace scx
