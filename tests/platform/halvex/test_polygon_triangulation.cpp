// Polygons of any corner count as host polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "polygon_triangulation.h"
#include "scene_math.h"

namespace {

using halvex::HostPolygons;
using halvex::PolygonCorners;
using halvex::Vector3Value;

// Twice the area vector of the triangle.
Vector3Value Normal(Vector3Value a, Vector3Value b, Vector3Value c) {
    return halvex::Cross(halvex::Subtract(b, a), halvex::Subtract(c, a));
}

// Twice the area vector of a plane polygon.
Vector3Value PolygonNormal(const std::vector<Vector3Value>& corners) {
    Vector3Value sum{0, 0, 0};
    for (size_t i = 1; i + 1 < corners.size(); ++i) sum = halvex::Add(sum, Normal(corners[0], corners[i], corners[i + 1]));
    return sum;
}

// Polygons in the plane z = 0 from (x, y) pairs, then turned about the x axis so that no
// coordinate plane holds them.
std::vector<Vector3Value> Outline(std::initializer_list<std::pair<float, float>> points) {
    std::vector<Vector3Value> corners;
    for (const auto& [x, y] : points) corners.push_back({x, 0.6f * y, 0.8f * y});
    return corners;
}

// The host polygons' triangles, each wound as the polygon, together cover its area once and use
// each of its corners.
void ExpectCovered(const std::vector<Vector3Value>& corners, const std::vector<PolygonCorners>& polygons) {
    const Vector3Value normal = PolygonNormal(corners);
    const float area = halvex::Length(normal);
    float covered = 0;
    std::set<uint32_t> used;
    for (const PolygonCorners& p : polygons) {
        for (uint32_t k : p) {
            ASSERT_LT(k, corners.size());
            used.insert(k);
        }
        const Vector3Value triangles[2] = {Normal(corners[p[0]], corners[p[1]], corners[p[2]]),
                                           Normal(corners[p[0]], corners[p[2]], corners[p[3]])};
        for (const Vector3Value& t : triangles) {
            EXPECT_GE(halvex::Dot(t, normal), -1e-6f * area) << "a triangle wound against the polygon";
            covered += halvex::Length(t);
        }
    }
    EXPECT_NEAR(covered, area, 1e-5f * area);
    EXPECT_EQ(used.size(), corners.size());
}

TEST(PolygonTriangulation, PolygonsOfManyCornersBecomeTrianglesThatCoverThemOnce) {
    const struct {
        const char* name;
        std::vector<Vector3Value> corners;
    } cases[] = {
        {"convex hexagon", Outline({{2, 0}, {1, 1.7f}, {-1, 1.7f}, {-2, 0}, {-1, -1.7f}, {1, -1.7f}})},
        {"L shape", Outline({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})},
        {"comb", Outline({{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3},
                          {0, 3}})},
        {"comb wound clockwise", Outline({{0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 3}, {3, 3}, {3, 1}, {4, 1}, {4, 3},
                                          {5, 3}, {5, 0}, {0, 0}})},
        {"corners along its edges", Outline({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 1}, {0, 2}, {0, 1}})},
        {"square ring cut open (touching itself)",
         Outline({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}})},
        {"star", Outline({{0, 3}, {0.7f, 1}, {3, 1}, {1.2f, -0.4f}, {1.9f, -2.6f}, {0, -1.2f}, {-1.9f, -2.6f},
                          {-1.2f, -0.4f}, {-3, 1}, {-0.7f, 1}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PolygonCorners> polygons = HostPolygons(c.corners);
        EXPECT_EQ(polygons.size(), c.corners.size() - 2);
        for (const PolygonCorners& p : polygons) EXPECT_EQ(p[2], p[3]) << "a triangle";
        ExpectCovered(c.corners, polygons);
    }
}

// A quad stays one polygon; one concave at b or d turns so that its split runs inside it.
TEST(PolygonTriangulation, QuadsStayAndConcaveOnesTurn) {
    const struct {
        const char* name;
        std::vector<Vector3Value> corners;
        PolygonCorners expected;
    } cases[] = {
        {"convex", Outline({{0, 0}, {2, 0}, {2, 1}, {0, 1}}), {0, 1, 2, 3}},
        {"concave at a", Outline({{1, 1}, {0, 0}, {2, 1}, {0, 2}}), {0, 1, 2, 3}},
        {"concave at b", Outline({{0, 2}, {1, 1}, {0, 0}, {2, 1}}), {1, 2, 3, 0}},
        {"concave at c", Outline({{2, 1}, {0, 2}, {1, 1}, {0, 0}}), {0, 1, 2, 3}},
        {"concave at d", Outline({{0, 0}, {2, 1}, {0, 2}, {1, 1}}), {1, 2, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PolygonCorners> polygons = HostPolygons(c.corners);
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_EQ(polygons[0], c.expected);
        ExpectCovered(c.corners, polygons);
    }
    const std::vector<Vector3Value> triangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(HostPolygons(triangle), (std::vector<PolygonCorners>{{0, 1, 2, 2}}));
    EXPECT_TRUE(HostPolygons({{0, 0, 0}, {1, 0, 0}}).empty());
}

// An outline that crosses itself has no triangulation that covers it once: every corner is still
// used and the polygon still gives n - 2 triangles.
TEST(PolygonTriangulation, AnOutlineCrossingItselfStillGivesEveryCornerItsTriangles) {
    const std::vector<Vector3Value> crossed = Outline({{0, 0}, {3, 3}, {3, 0}, {2, 0}, {0, 3}, {0, 1}});
    const std::vector<PolygonCorners> polygons = HostPolygons(crossed);
    EXPECT_EQ(polygons.size(), crossed.size() - 2);
    std::set<uint32_t> used;
    for (const PolygonCorners& p : polygons) used.insert(p.begin(), p.end());
    EXPECT_EQ(used.size(), crossed.size());
    // All corners on one line: the triangles have no area.
    const std::vector<Vector3Value> line{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    EXPECT_EQ(HostPolygons(line).size(), 3u);
}

}  // namespace
