#pragma once
// PRMRecorder: writes one update record per contraction, with the face updates it causes, and keeps
// the slot's mesh in step; at the end it renumbers vertices, faces, normals and texture coordinates
// into contraction order and brings the mesh back to full resolution.

#include <cstdint>

#include "scx/authoring/prm_mesh_slot.h"
#include "scx/authoring/prm_normals.h"
#include "scx/authoring/prm_records.h"
#include "scx/authoring/prm_regroup_worker.h"
#include "scx/scene/host_array.h"

namespace scx {

class PRMGenerator;

class PRMRecorder final {
public:
    static constexpr uint32_t kFirstScratch = 5000;

    ResultCode Setup(PRMGenerator* generator, PRMMeshSlot* slot, int32_t attributeMode, float creaseAngle,
                     float* errorOutput);
    // Contraction of r onto k, with the pair's faces and r's other faces (kept-face numbers). For
    // a part's final vertex: k = r and no faces.
    ResultCode Record(uint32_t k, uint32_t r, const SmallSet<uint32_t, 2>& pairFaces, const IndexList& otherFaces);
    ResultCode RecordFinal(uint32_t vertex);
    // After the pairs were updated: the normal updates, then the record's face updates are stored
    // (by the regroup worker when normals are regrouped). A failure of the worker is answered here.
    ResultCode FinishRecord(uint32_t k, const IndexList& otherFaces);
    // Renumbering, full resolution, normal mode.
    ResultCode Finish();

private:
    void Append(int32_t face, int32_t code, int32_t lower, int32_t higher) {
        scratch_[scratchCount_++] = {face, code, lower, higher};
    }
    bool HasAttributes() const { return mesh_->flags & imesh_flag::kFaceAttributes; }
    uint32_t CornerOf(uint32_t inputFace, uint32_t vertex) const;
    void RecordPositions(uint32_t k, uint32_t r, const IndexList& otherFaces);
    void RecordTexCoords(uint32_t k, uint32_t r, const SmallSet<uint32_t, 2>& pairFaces, const IndexList& otherFaces);
    // Hands the worker the faces around k and around every vertex of r's other faces.
    ResultCode DescribeFans(uint32_t k, const IndexList& otherFaces);
    bool AddFan(uint32_t vertex);

    ResultCode RenumberGeometry(uint32_t records);
    ResultCode RenumberAttribute(uint32_t firstWord, int32_t firstCode, uint32_t count, uint32_t elementSize,
                                 uint16_t PRMUpdateRecord::*added, uint32_t* newCount, void** array);

    PRMGenerator* generator_ = nullptr;
    PRMMeshSlot* slot_ = nullptr;
    IMESH* mesh_ = nullptr;
    int32_t attributeMode_ = 1;
    float* errorOutput_ = nullptr;
    bool regroupNormals_ = false;
    // Attribute mode 0: normal indices name vertices, and follow every position update.
    bool vertexNormals_ = false;
    RegroupWorker worker_;

    uint32_t recordsWritten_ = 0;
    uint32_t facesCollapsed_ = 0;
    int32_t nextRecord_ = 0;
    PRMUpdateRecord* current_ = nullptr;
    HostArray<PRMFaceUpdate> scratch_;
    uint32_t scratchCount_ = 0;
    IndexList neighbours_;
    IndexList faces_;
};

}  // namespace scx
