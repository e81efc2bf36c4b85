#pragma once
// UpdateBlockCoder: codes the mesh updates of one model update block. Each update sends its new
// vertices (predicted from a corner of the faces it changes, quantised, and written back into the
// mesh as a reader rebuilds them), its face updates and its new faces with their neighbours.

#include <cstdint>

#include "scx/animation/skeleton_interfaces.h"
#include "scx/scene/host_array.h"
#include "scx/scene/mesh_group.h"
#include "scx/w3d/modifier_encoder.h"
#include "scx/w3d/neighbour_coder.h"
#include "scx/w3d/stream_writer.h"
#include "scx/w3d/symbol_tape.h"
#include "scx/w3d/update_face_list.h"

namespace scx {

class UpdateBlockCoder {
public:
    // Records the block's fields on `tape`, each new face's neighbour fields taken from
    // `neighbours`. `neighbours` is null for a model without neighbour data, `skeleton` for a model
    // without bones.
    UpdateBlockCoder(const QuantisationSteps& steps, SymbolTape* tape, NeighbourCoder* neighbours,
                     SkeletonDataInterface* skeleton);

    // Codes the next update of mesh `meshIndex` of `group` and advances the cursor past it. The
    // mesh is at the resolution of the step being coded; the update's vertices and faces, and any
    // sent before it but not yet in effect, wait beyond its counts as they were made.
    ResultCode EncodeUpdate(SCXMeshGroup& group, uint32_t meshIndex, MeshEncodingCursor& cursor);

private:
    // A face-list corner whose attribute lies nearest; corner kNoPredictor when the list is empty.
    struct Predictor {
        uint32_t corner;
        uint32_t index;
        const float* value;  // the corner vertex's attribute, or null for none
    };
    static constexpr uint32_t kNoPredictor = 4;

    // Loads ahead what coding the mesh's next updates will read, scattered over the mesh: two
    // updates ahead the faces its face updates change, one update ahead those faces' corner
    // vertices and the vertices of the faces it adds. The meshes are set for the update at the
    // cursor.
    void LoadAhead(const SCXMesh& mesh, const MeshEncodingCursor& cursor) const;
    // A face's vertices (stage 1) or the face (stage 2).
    void LoadFace(const SCXMesh& mesh, uint32_t face, uint32_t stage) const;
    const MeshFace& FaceAt(uint32_t face) const { return *faces_.At<MeshFace>(face); }
    float* Attribute(uint32_t vertex, uint32_t offset) const {
        return reinterpret_cast<float*>(vertices_.vertexData + std::size_t(vertex) * vertices_.stride + offset);
    }
    Predictor FindPredictor(const float* value, uint32_t components, uint32_t offset) const;

    void EncodeVertex(uint32_t vertex);
    void EncodePosition(float* position);
    void EncodeNormal(float* normal);
    void EncodeTexCoord(float* texCoord, uint32_t offset);
    void EncodeWeights(uint32_t vertex);
    void EncodeFaceUpdate(const FaceUpdateRecord& update, uint32_t base);
    void EncodeNewFace(uint32_t face, uint32_t base);

    QuantisationSteps steps_;
    QuantisationSteps inverse_;
    SymbolTape* tape_;
    BasicStreamWriter<SymbolTape> out_;
    NeighbourCoder* neighbours_;
    SkeletonDataInterface* skeleton_;
    HostArray<uint32_t> bones_;  // one vertex's influences
    HostArray<float> weights_;

    // The mesh of the update being coded.
    uint32_t mesh_ = 0;
    VertexDescriptor vertices_;
    MeshAttributeIterator faces_;
    UpdateFaceList faceList_;
};

}  // namespace scx
