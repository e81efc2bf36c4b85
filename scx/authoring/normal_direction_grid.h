#pragma once
// NormalDirectionGrid: finds the table normal nearest to a direction by (theta, phi) angles among
// the normals of the nine bins around the direction's own, the whole table when those are empty.
// The bins are fixed in angle, so a nearly flat surface puts most normals into a few of them; each
// bin therefore keeps its normals in a small tree of boxes that adapts to how they are spread, and
// one more such tree holds the whole table.

#include <algorithm>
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
    // The nearest point found so far, with the rank of its bin in search order.
    struct Best {
        float distance;
        uint32_t rank;
        uint32_t index;
        bool found;

        // Whether a point comes before the best: nearer, or as near in an earlier bin or with a
        // lower index in the same one. Nothing at the starting distance comes before.
        bool Improves(float d, uint32_t pointRank, uint32_t pointIndex) const;
    };

    static Angles AnglesOf(Vec3f v);
    uint32_t BinOf(Angles angles, uint32_t* iTheta, uint32_t* iPhi) const;
    // Sorts points[first, first + count) by angles then index, keeps the first of equal angles,
    // and builds a tree over them; kNoTree when none is left.
    uint32_t BuildTree(uint32_t first, uint32_t count);
    uint32_t BuildNode(uint32_t first, uint32_t count);
    // The whole table's tree's ranges of theta + phi and theta - phi; ResultOutOfMemory.
    ResultCode BuildSlantedRanges();
    // The distance of the nearest place of the node's box.
    static float BoxDistance(const Node& node, Angles angles);
    // No more than the distance of the nearest point of a node of the whole table's tree: the
    // farther of its box and the box turned by 45 degrees around the same points (their ranges of
    // theta + phi and theta - phi). Without the turned box a direction far from every normal opens
    // every box along the table's slanted edges.
    float WholeTableDistance(uint32_t node, Angles angles) const;
    // Moves `best` to the tree's first point when one comes before it; `rank` is the tree's bin's.
    // A bin's tree goes by its boxes, the whole table's by WholeTableDistance.
    template <bool kWholeTable>
    void SearchTree(uint32_t root, uint32_t rank, Angles angles, Best* best) const;
    void SearchLeaf(const Node& node, uint32_t rank, Angles angles, Best* best) const;

    uint32_t nPhi_ = 0;
    uint32_t nTheta_ = 0;
    struct Bin {
        uint32_t size;  // normals, those whose phi is not a number included
        uint32_t tree;  // root node
    };
    HostArray<Bin> bins_;
    HostArray<Point> points_;  // while the trees are built
    HostArray<float> thetas_;  // then the points' angles and indices, tree by tree
    HostArray<float> phis_;
    HostArray<uint32_t> indices_;
    HostArray<Node> nodes_;
    uint32_t nodeCount_ = 0;
    uint32_t wholeTableTree_ = kNoTree;
    struct Slanted {
        float sumLow, sumHigh, differenceLow, differenceHigh;

        void Join(const Slanted& other) {
            sumLow = std::min(sumLow, other.sumLow);
            sumHigh = std::max(sumHigh, other.sumHigh);
            differenceLow = std::min(differenceLow, other.differenceLow);
            differenceHigh = std::max(differenceHigh, other.differenceHigh);
        }
    };
    HostArray<Slanted> slanted_;  // of the nodes from the whole table's root on
};

}  // namespace scx
