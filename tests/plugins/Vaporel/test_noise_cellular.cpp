/*
 * Checks the cellular noises and the distorted noises built on the host's noise functions. The
 * scripted tests replace those functions with simple ones and record each call, so both the
 * results and the exact points asked for can be compared. The later tests use the fixture's
 * varying noise and check properties that hold for any feature points, such as order, bounds and
 * continuity. The call lists keep growing during a test, so they are cleared before a new
 * evaluation is examined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "noise_fixture.h"
#include "shader_NoiseCellular.h"

namespace {

using namespace vaporel;
using testing_support::NoiseTest;
using testing_support::Point4;
using testing_support::ScriptedNoiseTest;

class CellularScripted : public ScriptedNoiseTest {
protected:
    struct Search {
        // Starting values that no search can produce as distances, so an output left unwritten
        // shows up.
        float f1 = -1, f2 = -1, p1[3] = {-9, -9, -9}, p2[3] = {-9, -9, -9};
    };
    static Search Run3D(float x, float y, float z, float jitter = 1.0f) {
        Search s;
        CellularNoise3D(x, y, z, 0.0f, jitter, &s.f1, &s.f2, s.p1, s.p2);
        return s;
    }
    // The x of the cell corners the search asked the host about (first of each cell's three calls).
    static std::set<float> CornersAskedAlongX() {
        std::set<float> corners;
        // Relies on the corner itself being the first of the three calls; the other two are
        // shifted and would add false corners.
        for (std::size_t i = 0; i < noiseCalls.size(); i += 3) corners.insert(noiseCalls[i].x);
        return corners;
    }
};

TEST_F(CellularScripted, HostValueOneHalfPutsFeaturePointsAtCellCentres) {
    Search s = Run3D(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(s.f1, 0.0f);
    EXPECT_EQ(s.f2, 1.0f);
    EXPECT_EQ(std::vector<float>(s.p1, s.p1 + 3), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    // The search covers 3 x 3 x 3 = 27 cells, and 27 x 3 = 81.
    EXPECT_EQ(noiseCalls.size(), 81u) << "three host calls per cell";
    // Ties keep the earlier cell: of the six neighbours at distance 1, the first is cell -1 along x.
    EXPECT_EQ(std::vector<float>(s.p2, s.p2 + 3), (std::vector<float>{-0.5f, 0.5f, 0.5f}));

    EXPECT_EQ(CellF1(0.5f, 0.5f, 0.5f, 0.0f, 1.0f), 0.0);
    EXPECT_EQ(CellF2(0.5f, 0.5f, 0.5f, 0.0f, 1.0f), 1.0);
    EXPECT_EQ(CellF2MinusF1(0.5f, 0.5f, 0.5f, 0.0f, 1.0f), 1.0);
    EXPECT_EQ(PlanarCellF1(0.5f, 0.5f, 0.0f, 1.0f), 0.0);
    EXPECT_EQ(PlanarCellF2(0.5f, 0.5f, 0.0f, 1.0f), 1.0);
    // From x = 0.75 the centres at 0.5 and 1.5 are 0.25 and 0.75 away, which makes the difference
    // 0.5.
    EXPECT_EQ(PlanarCellF2MinusF1(0.75f, 0.5f, 0.0f, 1.0f), 0.5);
}

// A host value of 0.3 or less puts the coordinate at centre - 0.5 x jitter, 0.7 or more at
// centre + 0.5 x jitter.
TEST_F(CellularScripted, HostValuesAtTheJitterEdges) {
    struct Case {
        float host, jitter, nearest;
    };
    // With jitter 0.5 and a host value of 0.3 the coordinate is 2.5 - 0.25 = 2.25. The values 0.1
    // and 0.95 give the same results as 0.3 and 0.7, which shows the clamp.
    for (const Case& c : {Case{0.3f, 0.5f, 2.25f}, Case{0.1f, 0.5f, 2.25f}, Case{0.7f, 0.5f, 2.75f},
                          Case{0.95f, 0.5f, 2.75f}, Case{0.5f, 0.5f, 2.5f}, Case{0.3f, 1.0f, 2.0f}}) {
        noise = [&c](const Point4&) { return c.host; };
        // Slightly off the centre 2.5 on purpose. In the last case the feature coordinates are
        // whole numbers, and from 2.5 both 2 and 3 would be equally near; from 2.45 the nearest is
        // clearly 2. All axes are alike, so the distance is the square root of 3 times that of one
        // axis.
        const Search s = Run3D(2.45f, 2.45f, 2.45f, c.jitter);
        EXPECT_FLOAT_EQ(s.p1[0], c.nearest) << c.host << " " << c.jitter;
        EXPECT_FLOAT_EQ(s.f1, std::sqrt(3.0f) * std::fabs(c.nearest - 2.45f)) << c.host << " " << c.jitter;
    }
}

TEST_F(CellularScripted, PointsOnACellFaceUseTheFloorRule) {
    Run3D(2.0f, 0.5f, 0.5f);
    EXPECT_EQ(CornersAskedAlongX(), (std::set<float>{1.0f, 2.0f, 3.0f})) << "x = 2.0 lies in cell 2";
    noiseCalls.clear();
    // Rounding toward zero would put -0.25 in cell 0 and ask for corners -1, 0 and 1 instead.
    Run3D(-0.25f, 0.5f, 0.5f);
    EXPECT_EQ(CornersAskedAlongX(), (std::set<float>{-2.0f, -1.0f, 0.0f})) << "x = -0.25 lies in cell -1";
    // The three calls of a cell: its corner and two shifted corners.
    EXPECT_EQ(noiseCalls[0], (Point4{-2.0f, -1.0f, -1.0f, 0.0f}));
    // The corner (-2, -1, -1) moved by (20, -10, 20); the third call moves it by (-18, -16, 23).
    // These shifts decide the pattern, so changing them changes every result.
    EXPECT_EQ(noiseCalls[1], (Point4{18.0f, -11.0f, 19.0f, 0.0f}));
    EXPECT_EQ(noiseCalls[2], (Point4{-20.0f, -17.0f, 22.0f, 0.0f}));
}

TEST_F(CellularScripted, PlanarFormsSampleTheHostInThePlane) {
    // Returns the x it was asked for, so the result itself reveals the sampled point: 0.5 + 10 =
    // 10.5. Only x is shifted, and the fourth coordinate is 0 although the search ran at 3.
    pointNoise = [](const Point4& p) { return p.x; };
    EXPECT_EQ(PlanarCellFeatureNoise(0.5f, 0.5f, 3.0f, 1.0f), 10.5) << "point noise at P1.x + 10";
    EXPECT_EQ(CellFeatureNoise(0.5f, 1.5f, 2.5f, 3.0f, 1.0f), 10.5);
    EXPECT_EQ(pointCalls.back(), (Point4{10.5f, 1.5f, 2.5f, 0.0f}));
    for (const float jitter : {0.0f, 0.5f, 1.0f}) {
        noiseCalls.clear();
        PlanarCellFeatureNoise(0.3f, 0.9f, 3.0f, jitter);
        EXPECT_EQ(pointCalls.back().z, 0.0f);
        // Nine cells in the plane with two calls each, whatever the jitter, even at 0.
        EXPECT_EQ(noiseCalls.size(), 18u);
        for (const Point4& p : noiseCalls) {
            EXPECT_EQ(p.z, 0.0f);
            EXPECT_EQ(p.t, 3.0f);
        }
    }
}

TEST_F(CellularScripted, DistortedNoisesSampleDisplacedPoints) {
    // The value -0.5 answers only points with x and y both 0, which here is the third call of the
    // axis form. It moves z to 3 - 0.5 = 2.5, while the other coordinates gain 0.25.
    signedNoise = [](const Point4& p) { return p.x == 0.0f && p.y == 0.0f ? -0.5f : 0.25f; };
    noise = [](const Point4&) { return 0.75f; };
    struct Case {
        double (*evaluate)(float, float, float, float, float);
        std::vector<Point4> displacements;
        Point4 sampled;
    };
    const float x = 1.0f, y = 2.0f, z = 3.0f, t = 4.0f;
    const Case cases[] = {
        {&DistortedNoise, {{-1, 9, 11, t}, {14, 1, 7, t}, {18, 10, -1, t}}, {1.25f, 2.25f, 3.25f, t}},
        {&AxisDistortedNoise, {{x, 0, 0, t}, {0, y, 0, t}, {0, 0, z, t}}, {1.25f, 2.25f, 2.5f, t}},
    };
    for (const Case& c : cases) {
        signedCalls.clear();
        noiseCalls.clear();
        EXPECT_EQ(c.evaluate(x, y, z, t, 1.0f), 0.75);
        EXPECT_EQ(signedCalls, c.displacements);
        EXPECT_EQ(noiseCalls, std::vector<Point4>{c.sampled});
    }
    signedCalls.clear();
    noiseCalls.clear();
    PlanarDistortedNoise(x, y, t, 2.0f);
    // The same shifts as the first two calls of DistortedNoise, (-2, 7, 8) and (13, -1, 4),
    // applied with z = 0. A strength of 2 doubles the displacement, so x becomes 1 + 2 x 0.25 =
    // 1.5.
    EXPECT_EQ(signedCalls, (std::vector<Point4>{{-1, 9, 8, t}, {14, 1, 4, t}}));
    EXPECT_EQ(noiseCalls, (std::vector<Point4>{{1.5f, 2.5f, 0.0f, t}}));
}

class Cellular : public NoiseTest {};

// Distances to the nearest and second-nearest feature point: F1 <= F2, and both move no faster than
// the point (continuous across cell faces).
TEST_F(Cellular, DistancesAreOrderedAndContinuous) {
    const float step = 0.01f;
    for (int i = 0; i < 300; ++i) {
        // The path runs from x = -1.5 to 1.49 in steps of 0.01 and so crosses cell faces on both
        // sides of zero.
        const float x = -1.5f + i * step, y = 0.3f + i * 0.002f, z = 2.0f - i * 0.003f;
        float f1, f2, p1[3], p2[3];
        CellularNoise3D(x, y, z, 0.7f, 1.0f, &f1, &f2, p1, p2);
        EXPECT_LE(f1, f2);
        EXPECT_GE(f1, 0.0f);
        // At jitter 1 the point's own cell holds a feature point no farther away than the diagonal
        // of a unit cell.
        EXPECT_LE(f1, std::sqrt(3.0f));
        // The distance to a fixed set of points cannot change by more than the step taken. A
        // larger jump would mean that the search missed a nearer cell; the small extra allows for
        // float rounding.
        EXPECT_NEAR(CellF1(x + step, y, z, 0.7f, 1.0f), f1, step * 1.0001 + 1e-6) << x;
        EXPECT_NEAR(CellF2(x + step, y, z, 0.7f, 1.0f), f2, step * 1.0001 + 1e-6) << x;
        float g1, g2, q1[3], q2[3];
        CellularNoise2D(x, y, 0.7f, 1.0f, &g1, &g2, q1, q2);
        EXPECT_LE(g1, g2);
        EXPECT_EQ(q1[2], 0.0f);
        EXPECT_EQ(q2[2], 0.0f);
    }
}

// The host's noise at the cell corners varies, so the feature points leave the cell centres.
TEST_F(Cellular, FeaturePointsFollowTheHostNoise) {
    std::set<float> offsets;
    for (int i = 0; i < 50; ++i) {
        float f1, f2, p1[3], p2[3];
        CellularNoise3D(i * 1.37f, -i * 0.61f, i * 0.29f, 0.0f, 1.0f, &f1, &f2, p1, p2);
        // Keeps only the place within the cell. Points fixed at the centres would all give 0.5 and
        // leave a single entry in the set.
        offsets.insert(p1[0] - std::floor(p1[0]));
    }
    EXPECT_GT(offsets.size(), 25u);
}

}  // namespace
