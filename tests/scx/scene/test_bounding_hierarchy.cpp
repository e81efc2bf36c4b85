/*
 * Builds hierarchies over generated mesh groups and holds each tree against values worked out
 * afresh from the vertex positions. BuildFrom puts the result into a Built, which owns it;
 * CheckTree then walks the tree from its root through CheckSubtree, which carries the leaf
 * triangles upwards so that each box is measured against raw corners rather than against its
 * children's boxes. The later tests go beside the tree: they call the midpoint partition directly,
 * feed the build empty or faulty groups, and try the transform slots, the hit pool and failing
 * allocations.
 */
#include <algorithm>
#include <limits>
#include <vector>

#include "mesh_builders.h"
#include "scx/scene/bounding_hierarchy.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using namespace scene_testing;
using BoundingHierarchyTest = testing_support::HostTest;

// The destructor frees the hierarchy even when a failed ASSERT leaves the test early, and deleting
// the null of a refused build does nothing. Pass it by reference: a copy would delete the same
// hierarchy twice.
struct Built {
    BoundingHierarchy* hierarchy = nullptr;
    ResultCode result = ResultOk;
    ~Built() { delete hierarchy; }
};

void BuildFrom(SCXMeshGroup& group, Built& built) { built.result = BoundingHierarchy::Build(&group, &built.hierarchy); }

// Filled during one walk of the tree; faces stand in leaf order until CheckTree sorts them.
struct TreeFacts {
    uint32_t leaves = 0;
    uint32_t inner = 0;
    std::vector<std::pair<uint32_t, uint32_t>> faces;  // (mesh, face) of every leaf triangle
};

// Checks every box: its bounds are exactly those of its subtree's triangle corners; leaves hold
// the triangles, inner boxes none. Answers the triangles of the subtree.
std::vector<HierarchyTriangle> CheckSubtree(const BoundingHierarchy& hierarchy, const BoundingTreeNode* node,
                                            uint32_t depth, TreeFacts& facts) {
    EXPECT_EQ(node->depth, depth);
    std::vector<HierarchyTriangle> triangles;
    const HierarchyBox& box = *node->box;
    // A missing left child marks a leaf, so the right one must be missing too. An inner node needs
    // both, as the recursion reads each child without a null test.
    if (!node->left) {
        EXPECT_EQ(node->right, nullptr);
        EXPECT_LE(box.TriangleCount(), kLeafTriangles);
        ++facts.leaves;
        triangles.assign(box.Triangles(), box.Triangles() + box.TriangleCount());
        for (const HierarchyTriangle& t : triangles) facts.faces.push_back({t.meshIndex, t.faceIndex});
    } else {
        EXPECT_EQ(box.Triangles(), nullptr);
        ++facts.inner;
        triangles = CheckSubtree(hierarchy, node->left, depth + 1, facts);
        const std::vector<HierarchyTriangle> right = CheckSubtree(hierarchy, node->right, depth + 1, facts);
        EXPECT_FALSE(right.empty());
        triangles.insert(triangles.end(), right.begin(), right.end());
    }
    // The limits start inside out, so the first corner replaces both. The upper one starts at
    // -max() because min() of float is the smallest positive normal number, which would win over
    // negative coordinates.
    float low[3], high[3];
    std::fill(low, low + 3, std::numeric_limits<float>::max());
    std::fill(high, high + 3, -std::numeric_limits<float>::max());
    for (const HierarchyTriangle& t : triangles) {
        for (uint32_t vertex : t.vertexIndices) {
            // Indices run over one position array shared by all meshes, three floats to a vertex:
            // vertex 2 starts at float 6.
            const float* p = hierarchy.VertexPositions() + 3 * vertex;
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], p[k]);
                high[k] = std::max(high[k], p[k]);
            }
        }
    }
    Vector4 min, max;
    box.GetMin(&min);
    box.GetMax(&max);
    for (int k = 0; k < 3; ++k) {
        // Exact equality is fair here: min and max only pick stored values and round nothing.
        // Centre and half extents must come from the same float arithmetic, for example 1 and 2
        // for a box from -1 to 3.
        EXPECT_EQ(min[k], low[k]);
        EXPECT_EQ(max[k], high[k]);
        EXPECT_EQ(box.Center()[k], (low[k] + high[k]) * 0.5f);
        EXPECT_EQ(box.HalfExtents()[k], (high[k] - low[k]) * 0.5f);
    }
    EXPECT_EQ(min.w, 1.0f);
    return triangles;
}

TreeFacts CheckTree(const BoundingHierarchy& hierarchy) {
    TreeFacts facts;
    BoundingTreeNode* root = nullptr;
    EXPECT_EQ(hierarchy.GetTreeRoot(&root), ResultOk);
    CheckSubtree(hierarchy, root, 0, facts);
    // Sorting brings equal pairs together, which adjacent_find needs. No repeats and the right
    // total together show that no face was dropped or stored in two leaves.
    std::sort(facts.faces.begin(), facts.faces.end());
    EXPECT_TRUE(std::adjacent_find(facts.faces.begin(), facts.faces.end()) == facts.faces.end());
    EXPECT_EQ(facts.faces.size(), hierarchy.FaceCount());
    return facts;
}

TEST_F(BoundingHierarchyTest, BoxesHoldTheirTrianglesExactly) {
    SCXMeshGroup group;
    FillGroup(group, {Torus(12, 9), TriangleSoup(150, 3), Grid(5)});
    Built built;
    BuildFrom(group, built);
    ASSERT_EQ(built.result, ResultOk);
    ASSERT_NE(built.hierarchy, nullptr);
    EXPECT_EQ(built.hierarchy->GetSplitMode(), SplitMode::SplitAtMidpoint);
    // The vertices of the three meshes add up: 12 x 9 for the torus, 3 x 150 for the soup and 6 x
    // 6 for the grid.
    EXPECT_EQ(built.hierarchy->VertexCount(), 108u + 450u + 36u);
    const TreeFacts facts = CheckTree(*built.hierarchy);
    // Holds for any tree whose inner nodes all have two children, such as 3 leaves under 2 inner
    // nodes.
    EXPECT_EQ(facts.leaves, facts.inner + 1);
    // The faces are sorted by mesh and then face, so the ends are the first face of the first mesh
    // and the last of the grid's 5 x 5 x 2 = 50.
    EXPECT_EQ(facts.faces.front(), (std::pair<uint32_t, uint32_t>{0, 0}));
    EXPECT_EQ(facts.faces.back(), (std::pair<uint32_t, uint32_t>{2, 49}));
}

TEST_F(BoundingHierarchyTest, EightTrianglesMakeOneLeaf) {
    for (uint32_t faces : {8u, 9u}) {
        SCXMeshGroup group;
        FillGroup(group, {TriangleSoup(faces, faces)});
        Built built;
        BuildFrom(group, built);
        ASSERT_EQ(built.result, ResultOk);
        const TreeFacts facts = CheckTree(*built.hierarchy);
        // Nine triangles need a split, and however they are divided into two filled parts, neither
        // holds more than eight, so a second split would be wrong.
        EXPECT_EQ(facts.leaves, faces == 8 ? 1u : 2u);
    }
}

TEST_F(BoundingHierarchyTest, LargeModelsAreHalvedInStoredOrder) {
    // The two counts lie on either side of the change from one split mode to the other.
    for (uint32_t faces : {30000u, 30001u}) {
        SCXMeshGroup group;
        FillGroup(group, {TriangleSoup(faces, 5)});
        Built built;
        BuildFrom(group, built);
        ASSERT_EQ(built.result, ResultOk);
        BoundingTreeNode* root = nullptr;
        built.hierarchy->GetTreeRoot(&root);
        if (faces == 30000) {
            EXPECT_EQ(built.hierarchy->GetSplitMode(), SplitMode::SplitAtMidpoint);
            continue;
        }
        EXPECT_EQ(built.hierarchy->GetSplitMode(), SplitMode::SplitInHalf);
        // With an odd count the left half takes the extra triangle: 30001 becomes 15001 and 15000.
        EXPECT_EQ(root->left->box->TriangleCount(), 15001u);
        EXPECT_EQ(root->right->box->TriangleCount(), 15000u);
        const BoundingTreeNode* leaf = root;
        while (leaf->left) leaf = leaf->left;
        EXPECT_EQ(leaf->box->Triangles()[0].faceIndex, 0u);  // the first faces stay leftmost
        CheckTree(*built.hierarchy);
    }
}

// Triangles with the given centroids.
std::vector<HierarchyTriangle> Centroids(const std::vector<Position>& points) {
    // Only the centroid and the face index are filled in; the partition gets its bounds
    // separately.
    std::vector<HierarchyTriangle> triangles(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        triangles[i].centroid.SetPoint(points[i][0], points[i][1], points[i][2]);
        triangles[i].faceIndex = uint32_t(i);
    }
    return triangles;
}

TEST_F(BoundingHierarchyTest, MidpointPartitionTriesTheLongestAxisFirst) {
    const Vector4 min{0, 0, 0, 1}, max{2, 2, 1, 1};  // x and y equally long, z shorter
    TrianglePartition partition;
    // The midpoints are 1, 1 and 0.5, and a centroid on the midpoint counts as left. In the first
    // case x is 0, 2 and 1, so two go left. An axis with all centroids on one side is passed over
    // for the next. In the last case none lies beyond a midpoint on any axis, so the axis is -1
    // and the five are halved, rounded up to 3 on the left.
    struct Case {
        std::vector<Position> centroids;
        int axis;
        uint32_t left;
    } cases[] = {
        {{{0, 0, 0}, {2, 2, 1}, {1, 0, 0}}, 0, 2},          // x: the centroid at the midpoint goes left
        {{{1, 0, 0}, {1, 2, 1}, {1, 1.5f, 0}}, 1, 1},       // x cannot separate: y
        {{{1, 1, 0}, {1, 1, 1}, {1, 1, 0.25f}}, 2, 2},      // nor y: z
        {{{1, 1, 0.5f}, {0, 0, 0}, {1, 0.5f, 0.1f}, {1, 1, 0.5f}, {0.5f, 0, 0}}, -1, 3},  // none: halves
    };
    for (const Case& c : cases) {
        const std::vector<HierarchyTriangle> triangles = Centroids(c.centroids);
        ASSERT_EQ(PartitionAtMidpoint(triangles.data(), uint32_t(triangles.size()), min, max, &partition), ResultOk);
        EXPECT_EQ(partition.axis, c.axis);
        EXPECT_EQ(partition.leftCount, c.left);
    }
    // A single triangle cannot be divided, so there is no partition to report.
    const std::vector<HierarchyTriangle> one = Centroids({{0, 0, 0}});
    EXPECT_EQ(PartitionAtMidpoint(one.data(), 1, min, max, &partition), ResultNotDefined);
    // Here x would separate the two centroids as well; axis 2 is answered only because z, 3 long,
    // is tried before it.
    const Vector4 tallZ{1, 1, 3, 1};
    const std::vector<HierarchyTriangle> spread = Centroids({{0, 0, 0}, {1, 1, 3}});
    ASSERT_EQ(PartitionAtMidpoint(spread.data(), 2, min, tallZ, &partition), ResultOk);
    EXPECT_EQ(partition.axis, 2);
}

TEST_F(BoundingHierarchyTest, GroupsWithoutGeometry) {
    SCXMeshGroup faceless;
    // One mesh has a vertex but no faces, the other nothing at all. The build succeeds yet leaves
    // the pointer null, so callers must test the pointer as well as the result.
    FillGroup(faceless, {{{{0, 0, 0}}, {}}, {}});
    Built empty;
    BuildFrom(faceless, empty);
    EXPECT_EQ(empty.result, ResultOk);
    EXPECT_EQ(empty.hierarchy, nullptr);

    SCXMeshGroup none;
    // A group of no meshes is an error, unlike a group whose meshes have no faces.
    ASSERT_EQ(none.Allocate(0), ResultOk);
    Built nothing;
    BuildFrom(none, nothing);
    EXPECT_EQ(nothing.result, ResultNotDefined);
    EXPECT_EQ(nothing.hierarchy, nullptr);
    EXPECT_EQ(BoundingHierarchy::Build(nullptr, &nothing.hierarchy), ResultInvalidPointer);

    SCXMeshGroup broken;
    // The second face names vertex 3 where only 0 to 2 exist; one bad index refuses the whole
    // build, good face included.
    FillGroup(broken, {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 3}}}});
    Built refused;
    BuildFrom(broken, refused);
    EXPECT_EQ(refused.result, ResultOutOfRange);
    EXPECT_EQ(refused.hierarchy, nullptr);
}

TEST_F(BoundingHierarchyTest, TransformsKeepScalesOfAtLeastOne) {
    // Transforms need no geometry, so a hierarchy that was never built will do.
    BoundingHierarchy hierarchy;
    Matrix4 half;
    half.ScaleAxes(0.5f, 0.5f, 0.5f);
    Vector3 scale;
    ASSERT_EQ(hierarchy.SetTransform(0, &half), ResultOk);
    ASSERT_EQ(hierarchy.GetScale(0, &scale), ResultOk);
    EXPECT_EQ(scale.x, 1.0f);
    EXPECT_EQ(scale.y, 1.0f);
    EXPECT_EQ(scale.z, 1.0f);
    Matrix4 inverse;
    ASSERT_EQ(hierarchy.GetInverseLinear(0, &inverse), ResultOk);
    // Only the reported scale is raised to 1; the inverse still undoes the real matrix, 1 / 0.5 =
    // 2.
    EXPECT_FLOAT_EQ(inverse.xAxis.x, 2.0f);

    Matrix4 stretched;
    stretched.ScaleAxes(2.0f, 1.0f, 3.0f);
    stretched.AddTranslation(5, 6, 7);
    ASSERT_EQ(hierarchy.SetTransform(1, &stretched), ResultOk);
    hierarchy.GetScale(1, &scale);
    EXPECT_FLOAT_EQ(scale.x, 2.0f);
    EXPECT_FLOAT_EQ(scale.y, 1.0f);
    EXPECT_FLOAT_EQ(scale.z, 3.0f);
    Matrix4 stored;
    hierarchy.GetTransform(1, &stored);
    EXPECT_EQ(stored.translation.y, 6.0f);
    hierarchy.GetInverseLinear(1, &inverse);
    // The inverse covers the linear part alone. With the translation included, x would be -5 / 2 =
    // -2.5.
    EXPECT_EQ(inverse.translation.x, 0.0f);
    hierarchy.GetScale(0, &scale);  // slot 0 untouched
    EXPECT_EQ(scale.x, 1.0f);

    // Slots 0 and 1 are the only ones.
    EXPECT_EQ(hierarchy.SetTransform(2, &half), ResultOutOfRange);
    EXPECT_EQ(hierarchy.SetTransform(0, nullptr), ResultInvalidPointer);
    EXPECT_EQ(hierarchy.GetScale(2, &scale), ResultOutOfRange);
}

TEST_F(BoundingHierarchyTest, HitRecordsComeFromThePool) {
    SCXMeshGroup group;
    FillGroup(group, {TriangleSoup(3, 1)});
    Built built;
    BuildFrom(group, built);
    ASSERT_NE(built.hierarchy, nullptr);
    HitPool* pool = built.hierarchy->GetHitPool();
    HierarchyHit* hit = nullptr;
    ASSERT_EQ(pool->Acquire(&hit), ResultOk);
    ASSERT_NE(hit, nullptr);
    // A fresh record carries -1 for values not yet set and is linked to nothing.
    EXPECT_EQ(hit->u, -1.0f);
    EXPECT_EQ(hit->distance, -1.0f);
    EXPECT_EQ(hit->GetNext(), nullptr);
    const Vector4 corner{1, 2, 3, 1};
    EXPECT_EQ(hit->SetVertices(&corner, &corner, &corner), ResultOk);
    Vector4 out;
    EXPECT_EQ(hit->GetVertex(&out, 2), ResultOk);
    EXPECT_EQ(out.z, 3.0f);
    EXPECT_EQ(hit->GetVertex(&out, 3), ResultOutOfRange);
    EXPECT_EQ(hit->GetPoint(nullptr), ResultInvalidPointer);
    pool->ReturnList(hit);

    std::vector<HierarchyHit*> many(60);  // beyond the first 50: the pool grows
    for (HierarchyHit*& record : many) ASSERT_EQ(pool->Acquire(&record), ResultOk);
    for (HierarchyHit* record : many) EXPECT_NE(record, nullptr);
    // Chained through their next links, all 60 records go back with one call on the first.
    for (size_t i = 1; i < many.size(); ++i) many[i - 1]->SetNext(many[i]);
    pool->ReturnList(many[0]);
    // Records taken straight from the pool do not show up in the hierarchy's own hit lists.
    HierarchyHit* list = nullptr;
    EXPECT_EQ(built.hierarchy->GetHitList(0, &list), ResultOk);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(built.hierarchy->GetHitList(2, &list), ResultOutOfRange);
}

// Enough triangles that the node and box pools grow beyond their first blocks.
TEST_F(BoundingHierarchyTest, MemoryShortageLeavesNothingBehind) {
    SCXMeshGroup group;
    FillGroup(group, {TriangleSoup(1200, 9)});
    ResultCode result = ResultOutOfMemory;
    uint64_t failures = 0;
    // Fails the first allocation, then the second, and so on, until a build gets through. If a
    // build made 12 allocations, n = 13 would be the first to succeed, after 12 failures. Any
    // other error also ends the loop and is caught by the check after it.
    for (uint64_t n = 1; result == ResultOutOfMemory; ++n, ++failures) {
        BoundingHierarchy* hierarchy = nullptr;
        host().FailNthAllocation(n);
        result = BoundingHierarchy::Build(&group, &hierarchy);
        // Zero switches the failing off again before anything else runs.
        host().FailNthAllocation(0);
        // The pointer is null exactly when memory ran out; a half-built hierarchy must not reach
        // the caller.
        EXPECT_EQ(hierarchy == nullptr, result == ResultOutOfMemory);
        delete hierarchy;
    }
    EXPECT_EQ(result, ResultOk);
    EXPECT_GT(failures, 10u);
}

}  // namespace
