#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "mirror_Maps.h"

namespace {

using namespace rigflip;

// A symmetric grid in the XY plane, x and y from -2 to 2, rows of five points.
std::vector<Vector> SymmetricGrid() {
    std::vector<Vector> points;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) points.push_back({static_cast<float>(x), static_cast<float>(y), 0});
    return points;
}

int32_t GridIndex(int x, int y) { return (y + 2) * 5 + (x + 2); }

// What a scan of every point answers: the nearest within tolerance (the lowest index among equal
// distances), and every point within tolerance.
int32_t ScanNearest(const std::vector<Vector>& points, const Vector& q, float toleranceSquared) {
    int32_t best = -1;
    float bestDistance = 9.0e18f;
    for (size_t i = 0; i < points.size(); ++i) {
        const float e = SquaredLength(Subtract(points[i], q));
        if (e <= toleranceSquared && e < bestDistance) {
            best = static_cast<int32_t>(i);
            bestDistance = e;
        }
    }
    return best;
}

std::vector<int32_t> ScanWithin(const std::vector<Vector>& points, const Vector& q, float toleranceSquared) {
    std::vector<int32_t> within;
    for (size_t i = 0; i < points.size(); ++i) {
        if (SquaredLength(Subtract(points[i], q)) <= toleranceSquared) within.push_back(static_cast<int32_t>(i));
    }
    return within;
}

// Random points: spread out, on a lattice of a twentieth (equal distances), crowded into a few
// cells, and duplicated; the queries lie among them, on them, on the lattice and beside it.
struct Cloud {
    std::vector<Vector> points;
    std::vector<Vector> queries;
};

Cloud RandomCloud(uint32_t seed, size_t count, float spread) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-spread, spread);
    std::uniform_real_distribution<float> crowd(0.3f, 0.32f);
    std::uniform_int_distribution<int> lattice(-40, 40);
    Cloud cloud;
    auto onLattice = [&] {
        return Vector{lattice(random) * 0.05f, lattice(random) * 0.05f, lattice(random) * 0.05f};
    };
    for (size_t i = 0; i < count; ++i) {
        switch (i % 4) {
            case 0: cloud.points.push_back({coordinate(random), coordinate(random), coordinate(random)}); break;
            case 1: cloud.points.push_back(onLattice()); break;
            case 2: cloud.points.push_back({crowd(random), -crowd(random), crowd(random)}); break;
            default: cloud.points.push_back(cloud.points[random() % cloud.points.size()]); break;
        }
    }
    for (size_t q = 0; q < count; ++q) {
        switch (q % 4) {
            case 0: cloud.queries.push_back({coordinate(random), coordinate(random), coordinate(random)}); break;
            case 1: cloud.queries.push_back(cloud.points[random() % cloud.points.size()]); break;
            case 2: cloud.queries.push_back(onLattice()); break;
            default: {
                const Vector p = onLattice();
                cloud.queries.push_back({p.x + 0.025f, p.y, p.z - 0.025f});
                break;
            }
        }
    }
    return cloud;
}

TEST(MirrorPointIndex, AnswersWhatAScanOfEveryPointAnswers) {
    struct Case {
        uint32_t seed;
        size_t count;
        float spread;
    };
    // Few points, many points in a small space (full cells, long searches), many spread out.
    const Case cases[] = {{7, 40, 3}, {8, 3000, 1}, {9, 20000, 40}};
    for (const Case& c : cases) {
        const Cloud cloud = RandomCloud(c.seed, c.count, c.spread);
        for (float tolerance : {0.0f, 0.05f, 0.25f, 0.6f, 5.0f}) {
            SCOPED_TRACE(testing::Message() << c.count << " points, tolerance " << tolerance);
            const float toleranceSquared = MatchDistanceSquared(tolerance);
            const PointIndex index(cloud.points, toleranceSquared);
            // Scans of many points are long: some of the queries do.
            const size_t queries = c.count > 1000 ? (tolerance > 1 ? 100 : 1000) : cloud.queries.size();
            const std::span<const Vector> asked(cloud.queries.data(), queries);
            const std::vector<int32_t> nearest = index.NearestEach(asked);
            ASSERT_EQ(nearest.size(), queries);
            size_t visited = 0;
            index.WithinEach(asked, [&](size_t k, std::span<const int32_t> within) {
                ASSERT_EQ(k, visited++);
                std::vector<int32_t> sorted(within.begin(), within.end());
                std::sort(sorted.begin(), sorted.end());
                ASSERT_EQ(sorted, ScanWithin(cloud.points, asked[k], toleranceSquared)) << "query " << k;
            });
            EXPECT_EQ(visited, queries);
            for (size_t k = 0; k < queries; ++k)
                ASSERT_EQ(nearest[k], ScanNearest(cloud.points, asked[k], toleranceSquared)) << "query " << k;
        }
    }
}

TEST(MirrorPointIndex, FindsPointsExactlyAToleranceAwayWhereverThePositionLiesInItsCell) {
    // Points every 1/1024 along one axis; positions on the same steps find all those within 0.5,
    // the two at exactly 0.5 included, on whichever side of a cell boundary they lie.
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(testing::Message() << "axis " << axis);
        std::vector<Vector> points;
        for (int j = -1024; j <= 5 * 1024; ++j) {
            Vector p{0.25f, -0.5f, 1.0f};
            Component(p, axis) = j / 1024.0f;
            points.push_back(p);
        }
        std::vector<Vector> positions;
        for (int k = 0; k <= 4 * 1024; ++k) {
            Vector q{0.25f, -0.5f, 1.0f};
            Component(q, axis) = k / 1024.0f;
            positions.push_back(q);
        }
        const PointIndex index(points, MatchDistanceSquared(0.5f));
        index.WithinEach(positions, [&](size_t k, std::span<const int32_t> within) {
            ASSERT_EQ(within.size(), 1025u) << "position " << k;
            EXPECT_EQ(*std::min_element(within.begin(), within.end()), static_cast<int32_t>(k) + 512);
        });
    }
}

TEST(MirrorPointIndex, ToleranceBelowATenthActsAsATenth) {
    EXPECT_EQ(MatchDistanceSquared(0), 0.01f);
    EXPECT_EQ(MatchDistanceSquared(0.05f), 0.01f);
    EXPECT_EQ(MatchDistanceSquared(0.5f), 0.25f);
    const std::vector<Vector> points{{0, 0, 0}, {0.1f, 0, 0}};
    const PointIndex index(points, MatchDistanceSquared(0));
    // Equal distances give the lower index.
    const std::vector<Vector> queries{{-0.09f, 0, 0}, {-0.11f, 0, 0}, {0.05f, 0, 0}};
    EXPECT_EQ(index.NearestEach(queries), (std::vector<int32_t>{0, -1, 0}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Vector> odd{{1e30f, 0, 0}, {nan, 0, 0}, {0, 0, 0}, {0, -1e30f, 0}};
    const std::vector<Vector> oddQueries{{0, 0, 0}, {nan, 0, 0}, {0, nan, 1e30f}};
    EXPECT_EQ(PointIndex(odd, 0.01f).NearestEach(oddQueries), (std::vector<int32_t>{2, -1, -1}));
    EXPECT_EQ(PointIndex({}, 0.01f).NearestEach(queries), (std::vector<int32_t>{-1, -1, -1}));
}

TEST(MirrorVertexMap, SymmetricWeightsMoveToTheMirrorPoints) {
    const std::vector<Vector> points = SymmetricGrid();
    std::vector<float> source(points.size());
    for (size_t i = 0; i < points.size(); ++i) source[i] = points[i].x > 0 ? 0.25f * points[i].x + 0.1f * points[i].y + 0.3f : 0;
    std::vector<float> target(points.size(), -1.0f);
    const PointIndex index(points, MatchDistanceSquared(0));
    MirrorVertexMapValues(index, ObjectMirrorFrame(kIdentityMatrix, points, false, 0), source, target);
    for (int y = -2; y <= 2; ++y) {
        for (int x = -2; x <= 2; ++x) {
            const float expected = x < 0 ? source[GridIndex(-x, y)] : -1.0f;
            EXPECT_NEAR(target[GridIndex(x, y)], expected, 1e-6f) << x << "," << y;
        }
    }
}

TEST(MirrorVertexMap, FollowsTheObjectsPlacementAndCentre) {
    // A mesh placed at x = 5, mirrored about its own origin, then about the mean of its points.
    const std::vector<Vector> points{{-1, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    Matrix3x4 global = kIdentityMatrix;
    global.offset = {5, 0, 0};
    const std::vector<float> source{0, 0.5f, 0.75f};
    std::vector<float> target(3, 0);
    const PointIndex index(points, MatchDistanceSquared(0));
    MirrorVertexMapValues(index, ObjectMirrorFrame(global, points, false, 0), source, target);
    EXPECT_EQ(target, (std::vector<float>{0.5f, 0, 0}));
    target.assign(3, 0);
    MirrorVertexMapValues(index, ObjectMirrorFrame(global, points, true, 0), source, target);
    EXPECT_EQ(target, (std::vector<float>{0.75f, 0.5f, 0}));
}

TEST(MirrorVertexMap, CopiesOnlyValuesFromATenThousandthAndReadsNoPastTheData) {
    const std::vector<Vector> points{{1, 0, 0}, {-1, 0, 0}, {2, 0, 0}, {-2, 0, 0}, {3, 0, 0}, {-3, 0, 0}};
    const float justAbove = std::nextafter(0.0001f, 1.0f);
    const std::vector<float> source{0.00005f, 0.0001f, justAbove};  // shorter than the points
    std::vector<float> target(points.size(), 7);
    const PointIndex index(points, MatchDistanceSquared(0));
    MirrorVertexMapValues(index, ObjectMirrorFrame(kIdentityMatrix, points, false, 0), source, target);
    EXPECT_EQ(target, (std::vector<float>{7, 7, 7, justAbove, 7, 7}));
}

TEST(MirrorSelections, PointsMirrorAndIndicesOutsideThePointsAreSkipped) {
    const std::vector<Vector> points = SymmetricGrid();
    const PointIndex index(points, MatchDistanceSquared(0.2f));
    const std::vector<SelectionSegment> selection{{GridIndex(1, 0), GridIndex(2, 0)}, {GridIndex(2, 2), 30}, {-3, -1}};
    const MirrorFrame frame = ObjectMirrorFrame(kIdentityMatrix, points, false, 1);  // mirrored on Y
    EXPECT_EQ(MirrorPointSelection(index, frame, selection),
              (std::vector<int32_t>{GridIndex(1, 0), GridIndex(2, 0), GridIndex(2, -2)}));
}

TEST(MirrorSelections, PolygonsMatchTheirMirrorAndTrianglesOnlyTriangles) {
    //  points: 0 (-2,0) 1 (-1,0) 2 (1,0) 3 (2,0) 4 (-2,1) 5 (-1,1) 6 (1,1) 7 (2,1) 8 (0,1)
    const std::vector<Vector> points{{-2, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {-2, 1, 0},
                                     {-1, 1, 0}, {1, 1, 0},  {2, 1, 0}, {0, 1, 0}};
    const std::vector<Polygon> polygons{
        {0, 1, 5, 4},  // 0: left quad
        {2, 3, 7, 6},  // 1: right quad, the mirror of 0
        {1, 2, 8, 8},  // 2: middle triangle, its own mirror
        {2, 6, 7, 7},  // 3: right triangle on corners of quad 1
        {1, 5, 4, 4},  // 4: left triangle, the mirror of 3
        {2, 3, 7, 6},  // 5: a copy of quad 1: the first wins
    };
    struct Case {
        std::vector<SelectionSegment> selection;
        std::vector<int32_t> mirrored;
    };
    const Case cases[] = {
        {{{0, 0}}, {1}},
        {{{1, 1}}, {0}},
        {{{2, 2}}, {2}},
        {{{3, 4}}, {4, 3}},  // triangles never take the quads they lie on
        {{{5, 9}}, {0}},     // indices past the polygons are skipped
    };
    const PointIndex index(points, MatchDistanceSquared(0));
    for (const Case& c : cases)
        EXPECT_EQ(MirrorPolygonSelection(index, polygons, {0, 0, 0}, 0, c.selection), c.mirrored);
    // A quad may be matched by a triangle when no quad qualifies.
    const std::vector<Polygon> quadAndTriangle{{0, 1, 5, 4}, {2, 3, 6, 6}};
    const std::vector<SelectionSegment> first{{0, 0}};
    EXPECT_EQ(MirrorPolygonSelection(index, quadAndTriangle, {0, 0, 0}, 0, first),
              (std::vector<int32_t>{1}));
    // Corner indices outside the points never match and are never read.
    const std::vector<Polygon> broken{{0, 1, 99, 4}, {2, 3, 7, -5}};
    EXPECT_EQ(MirrorPolygonSelection(index, broken, {0, 0, 0}, 0, first),
              (std::vector<int32_t>{}));
}

}  // namespace
