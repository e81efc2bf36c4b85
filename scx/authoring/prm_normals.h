#pragma once
// Normals across contractions: the faces around a vertex are put in fan order, split into smooth
// groups at creases, and each group's faces take the table normal nearest to the group's average
// (face updates with codes 4 to 6).

#include <cstdint>

#include "scx/authoring/fan_edge_table.h"
#include "scx/authoring/imesh.h"
#include "scx/authoring/normal_direction_grid.h"
#include "scx/authoring/prm_records.h"
#include "scx/scene/host_array.h"

namespace scx {

// Mesh flag: the normal table holds one normal per vertex.
inline constexpr uint32_t kIMESHVertexNormals = 0x100;

// The crease angle in degrees as the cosine the grouping compares with.
float CreaseCosine(float degrees);

// Receives each face update the regrouping makes.
class FaceUpdateSink {
public:
    virtual void Append(int32_t face, int32_t code, int32_t lower, int32_t higher) = 0;

protected:
    ~FaceUpdateSink() = default;
};

class NormalRegrouper {
public:
    static constexpr uint32_t kFanLimit = 200;

    ResultCode Setup(const IMESH* mesh, float creaseAngle);
    // Sets up a regrouper that plans beside `first`, which is set up: it shares first's grid of
    // table normals and keeps face normals of its own.
    ResultCode SetupBeside(const NormalRegrouper& first, const IMESH* mesh);
    static constexpr uint32_t kWordsPerPlannedCorner = 3;

    // Plans the regrouping of the first 200 of the faces around vertex v of the mesh. Four words
    // per face: its input number and its three corners as they are now (the mesh's own corners may
    // have moved on). Writes three words per corner at v of a face in a group: the face, the corner
    // and the group's table normal, in the order they are given; answers their count. `plan` may
    // be `faces` itself.
    uint32_t Plan(const IMESH* mesh, uint32_t vertex, const uint32_t* faces, uint32_t faceCount, uint32_t* plan);
    // Gives each planned corner its normal, with an update where it changes.
    static void Apply(IMESH* mesh, const uint32_t* plan, uint32_t count, FaceUpdateSink& sink);
    // A corner of the input face now names another vertex: its normal is computed again.
    void FaceMoved(uint32_t face) { faceNormals_[face].known = 0; }

private:
    struct FanEntry {
        int32_t face;  // -1: no usable normal
        Vec3f normal;
        uint32_t corners[3];  // the face's vertices
    };
    struct FaceNormal {
        Vec3f normal;
        uint16_t known;
        uint16_t usable;
    };
    // Plan of the first m faces, m at most kFanLimit.
    uint32_t PlanFan(const IMESH* mesh, uint32_t vertex, const uint32_t* faces, uint32_t m, uint32_t* plan);
    const FaceNormal& NormalOf(const IMESH* mesh, uint32_t face, const uint32_t corners[3]);
    void OrderFan(uint32_t m);
    // Up to this many faces a fan is ordered by a scan of the faces left at each place.
    static constexpr uint32_t kScannedFanFaces = 32;
    void ScanFanOrder(uint32_t m);
    void LookUpFanOrder(uint32_t m);
    // Plans the group ending before fan place `end`; answers its planned corners.
    uint32_t CloseGroup(uint32_t vertex, uint32_t end, Vec3f sum, uint32_t members, uint32_t m, uint32_t* plan);

    const NormalDirectionGrid& Grid() const { return sharedGrid_ ? *sharedGrid_ : grid_; }

    NormalDirectionGrid grid_;
    const NormalDirectionGrid* sharedGrid_ = nullptr;  // another regrouper's, when set up beside it
    float creaseCosine_ = 0.0f;
    HostArray<FaceNormal> faceNormals_;  // per input face, kept until a corner moves
    const FanEntry& Fan(uint32_t j) const { return collected_[fan_[j]]; }

    FanEntry collected_[kFanLimit];
    uint8_t fan_[kFanLimit];  // positions in collected_, in fan order
    FanEdgeTable edges_;      // of collected_, while the fan is ordered

    // The plans of the last few fans of many faces: the contractions around a vertex of many faces
    // describe its fan again and again, most often unchanged.
    static constexpr uint32_t kKeptPlanFaces = 64;
    static constexpr uint32_t kKeptPlans = 4;
    struct KeptPlan {
        uint32_t vertex = UINT32_MAX;
        uint32_t faceCount = 0;
        uint32_t planned = 0;
        uint32_t faces[4 * kFanLimit];
        uint32_t plan[kWordsPerPlannedCorner * kFanLimit];
    };
    KeptPlan keptPlans_[kKeptPlans];
    uint32_t nextKeptPlan_ = 0;
};

// Attribute mode 0: one normal per vertex, averaged from the faces in use, and every corner names
// the normal of its vertex (the records' position updates must have their normal twins); bit 8 of
// the mesh's flags says so. ResultOutOfMemory leaves the mesh as it was.
ResultCode ReplaceByVertexNormals(IMESH* mesh, PRMUpdateSet* set);

}  // namespace scx
