#include <gtest/gtest.h>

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

TEST(MirrorPointIndex, AnswersWhatAScanOfEveryPointAnswers) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-3, 3);
    std::vector<Vector> points(2000);
    for (Vector& p : points) p = {coordinate(random), coordinate(random), coordinate(random)};
    points.push_back(points[5]);  // a duplicate: the lower index wins
    for (float tolerance : {0.0f, 0.25f, 0.6f, 5.0f}) {
        const float toleranceSquared = MatchDistanceSquared(tolerance);
        const PointIndex index(points, toleranceSquared);
        for (int query = 0; query < 500; ++query) {
            const Vector q{coordinate(random), coordinate(random), coordinate(random)};
            int32_t best = -1;
            float bestDistance = 9.0e18f;
            for (size_t i = 0; i < points.size(); ++i) {
                const float e = SquaredLength(Subtract(points[i], q));
                if (e <= toleranceSquared && e < bestDistance) {
                    best = static_cast<int32_t>(i);
                    bestDistance = e;
                }
            }
            ASSERT_EQ(index.Nearest(q), best) << tolerance;
        }
        EXPECT_EQ(index.Nearest(points[5]), 5);
    }
}

TEST(MirrorPointIndex, ToleranceBelowATenthActsAsATenth) {
    EXPECT_EQ(MatchDistanceSquared(0), 0.01f);
    EXPECT_EQ(MatchDistanceSquared(0.05f), 0.01f);
    EXPECT_EQ(MatchDistanceSquared(0.5f), 0.25f);
    const std::vector<Vector> points{{0, 0, 0}, {0.1f, 0, 0}};
    const PointIndex index(points, MatchDistanceSquared(0));
    EXPECT_EQ(index.Nearest({-0.09f, 0, 0}), 0);
    EXPECT_EQ(index.Nearest({-0.11f, 0, 0}), -1);
    EXPECT_EQ(index.Nearest({0.05f, 0, 0}), 0);  // equal distances: the lower index
    const std::vector<Vector> odd{{1e30f, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0, 0}, {0, 0, 0}};
    EXPECT_EQ(PointIndex(odd, 0.01f).Nearest({0, 0, 0}), 2);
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
    for (const Case& c : cases) {
        EXPECT_EQ(MirrorPolygonSelection(points, polygons, {0, 0, 0}, 0, MatchDistanceSquared(0), c.selection),
                  c.mirrored);
    }
    // A quad may be matched by a triangle when no quad qualifies.
    const std::vector<Polygon> quadAndTriangle{{0, 1, 5, 4}, {2, 3, 6, 6}};
    const std::vector<SelectionSegment> first{{0, 0}};
    EXPECT_EQ(MirrorPolygonSelection(points, quadAndTriangle, {0, 0, 0}, 0, MatchDistanceSquared(0), first),
              (std::vector<int32_t>{1}));
    // Corner indices outside the points never match and are never read.
    const std::vector<Polygon> broken{{0, 1, 99, 4}, {2, 3, 7, -5}};
    EXPECT_EQ(MirrorPolygonSelection(points, broken, {0, 0, 0}, 0, MatchDistanceSquared(0), first),
              (std::vector<int32_t>{}));
}

}  // namespace
