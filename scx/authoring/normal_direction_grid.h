#pragma once
// NormalDirectionGrid: finds the table normal nearest to a direction by (theta, phi) angles among
// the normals of the nine bins around the direction's own, the whole table when those are empty.
// The bins are fixed in angle, so a nearly flat surface puts most normals into a few of them; each
// bin therefore keeps its normals in a small tree of boxes that adapts to how they are spread.

#include <cstdint>

#include "scx/authoring/imesh.h"
#include "scx/authoring/prm_params.h"
#include "scx/scene/host_array.h"

namespace scx {

class NormalDirectionGrid {
public:
    // Bins for `count` normals; ResultOutOfMemory.
    ResultCode Build(const Vector3* normals, uint32_t count);
    // The index of the nearest normal by angles (0 for an empty table); of equally near normals the
    // first bin in search order wins, and in a bin the lowest index.
    uint32_t Nearest(Vec3f direction) const;

    uint32_t PhiBins() const { return nPhi_; }
    uint32_t ThetaBins() const { return nTheta_; }

private:
    static constexpr uint32_t kNoTree = UINT32_MAX;

    struct Angles {
        float theta, phi;
    };
    // A normal as the trees hold it.
    struct Point {
        float theta, phi;
        uint32_t index;
    };
    // A box of points[first, first + count): a leaf up to kLeafPoints, else two children, the
    // first right after it and the second at `second`.
    struct Node {
        float thetaLow, thetaHigh, phiLow, phiHigh;
        uint32_t first, count;
        uint32_t lowestIndex;
        uint32_t second;
    };
    // The nearest point found so far: below `distance`, or equal with a lower index.
    struct Best {
        float distance;
        uint32_t index;
        bool found;
    };

    static Angles AnglesOf(Vec3f v);
    uint32_t BinOf(Angles angles, uint32_t* iTheta, uint32_t* iPhi) const;
    // Sorts points[first, first + count) by angles then index, keeps the first of equal angles,
    // and builds a tree over them; kNoTree when none is left.
    uint32_t BuildTree(uint32_t first, uint32_t count);
    uint32_t BuildNode(uint32_t first, uint32_t count);
    // Lowers `best` to the tree's nearest point when that is nearer.
    void SearchTree(uint32_t root, Angles angles, Best* best) const;

    uint32_t nPhi_ = 0;
    uint32_t nTheta_ = 0;
    HostArray<uint32_t> binSize_;  // normals per bin, those whose angles are not numbers included
    HostArray<uint32_t> binTree_;  // per bin: its tree's root node
    uint32_t tableTree_ = kNoTree;  // every normal
    HostArray<Point> points_;
    HostArray<Node> nodes_;
    uint32_t nodeCount_ = 0;
};

}  // namespace scx
