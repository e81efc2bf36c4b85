#pragma once
// The work of one progressive compile: vertex candidates per author position, the render face
// and corner candidates of every author face, and the three passes that number them.

#include <cstdint>

#include "scx/authoring/corner_walk.h"
#include "scx/authoring/mesh_compiler.h"
#include "scx/foundation/vector.h"
#include "scx/scene/host_array.h"

namespace scx {

class ProgressiveCompile {
public:
    ProgressiveCompile(AuthorMeshInterface* mesh, AuthorMeshGroupInterface* meshes,
                       AuthorUpdateRecordGroupInterface* updates, float creaseAngle);

    // Fills a group made by the caller and the set; the author mesh is left at full resolution.
    ResultCode Run(MeshFactory* factory, SCXMeshGroup* group, RenderUpdateSet* set, VertexIndexMap** map);

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    // One render vertex in the making: the attributes a corner brings along.
    struct Candidate {
        uint32_t mesh;
        Vector3 normal;
        CornerTexCoord texCoord;
        uint32_t number;  // kNone until numbered
        uint32_t next;    // next candidate of the same position
    };
    struct Search {
        uint32_t candidate;
        float dot;
    };
    // A render mesh's arrays as allocated for the numbering, found once.
    struct RenderArrays {
        MeshFaceArray faces;
        uint32_t maxVertices;
        VertexDescriptor vertices;
    };

    float Dot(const Vector3& a, const Vector3& b) const;
    // Texture coordinates agree when their values are equal, whichever indices name them.
    static bool SameTexCoord(const CornerTexCoord& a, const CornerTexCoord& b) {
        return a.index == b.index || (a.u == b.u && a.v == b.v);
    }
    // The first candidate of the corner that matches within 0.999, or a new one.
    ResultCode FirstMatch(const AuthorCorner& corner, uint32_t* candidate);
    // The candidate of the corner with the largest dot product (none: kNone).
    Search BestMatch(const AuthorCorner& corner) const;
    ResultCode NewCandidate(const AuthorCorner& corner, uint32_t* candidate);
    // The candidate of a corner at the resolution below, made when none is within the crease.
    ResultCode CandidateBelow(const CornerWalk::Read& read, uint32_t* candidate);
    void SetResolution(uint32_t positions) { updates_->SetResolution(meshes_, positions); }

    // Pass 1 at full resolution, pass 2 downward (counting steps), pass 3 upward (numbering).
    ResultCode Prepare(MeshFactory* factory);
    // The faces at full resolution fit the mesh's allocation and the records never take away
    // more faces than are left.
    bool RecordsFitTheMesh() const;
    ResultCode FirstPass(const CornerSource& source);
    ResultCode CountSteps(const CornerSource& source);
    ResultCode SizeOutputs();
    ResultCode NumberSteps(const CornerSource& source);
    // Loads ahead what the pass's next steps will look at: eight steps ahead the reads, which the
    // walk's thread wrote, and, scattered over the compile's arrays, four steps ahead (a step reads
    // few corners and takes little time) the first candidates of their reads' positions and,
    // counting, their corners' entries and faces' meshes or, numbering, their faces' render faces;
    // one step ahead those candidates and, numbering, the render faces the reads change and the
    // candidates of the faces the step adds. `step` is the step Next gave last.
    enum class Pass { kCounting, kNumbering };
    void LoadAhead(const CornerWalk& walk, const CornerWalk::Step& step, Pass pass) const;
    ResultCode AddFace(uint32_t face);
    ResultCode AddFaceUpdate(const CornerWalk::Read& read);
    // The open step of a render mesh; null when the steps counted are used up.
    ResolutionUpdate* CurrentStep(uint32_t mesh) const;
    // The candidate's render vertex, numbered now (counting one vertex for the step) if needed.
    ResultCode Number(uint32_t candidate, ResolutionUpdate* step, uint32_t* number);
    void WriteVertices() const;
    ResultCode BuildMap(VertexIndexMap** map) const;

    AuthorMeshInterface* mesh_;
    AuthorMeshGroupInterface* meshes_;
    AuthorUpdateRecordGroupInterface* updates_;
    SCXMeshGroup* group_ = nullptr;
    RenderUpdateSet* set_ = nullptr;
    AuthorMeshLayout layout_;
    float creaseThreshold_;
    uint32_t materials_ = 0;
    uint32_t positions_ = 0;
    bool hasNormals_ = false;

    HostArray<RenderArrays> renders_;  // per render mesh, from SizeOutputs on
    HostArray<Candidate> candidates_;
    uint32_t candidateCount_ = 0;
    HostArray<uint32_t> firstCandidate_;   // per author position
    HostArray<uint32_t> faceMesh_;         // per author face: its render mesh
    HostArray<uint32_t> renderFace_;       // per author face
    HostArray<uint32_t> cornerCandidate_;  // per author face corner
    HostArray<uint32_t> vertexCounts_;     // per render mesh
    HostArray<uint32_t> faceCounts_;
    HostArray<uint32_t> faceUpdateCounts_;
    HostArray<uint32_t> stepCounts_;
    HostArray<uint8_t> changed_;
};

}  // namespace scx
