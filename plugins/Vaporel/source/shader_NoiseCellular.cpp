/*
 * Builds patterns from host noise in two ways. The searches visit the cells around a point, ask
 * the host for one feature point per cell and keep the two nearest; the F1, F2, gap and feature
 * functions run such a search on local variables through Cellular and take one figure from it. The
 * distorted noises do no search: they work out offsets from signed host noise and pass them to
 * DisplacedNoise, which samples the host once more. Time enters only as a host noise coordinate,
 * so it moves feature points while the grid of cells stays put.
 */
#include "shader_NoiseCellular.h"

#include <algorithm>
#include <cmath>

#include "_api_v7/hvx_shading.h"
#include "shader_NoiseSteps.h"

namespace vaporel {
namespace {

// Start value of both squared distances. With a jitter of 0 to 1 a feature point stays in its
// cell, at most 2 away along each axis, so at most 12 squared in 3D, and real candidates replace
// it. With NaN coordinates each comparison fails: both distances end at sqrt(1000), about 31.6,
// and the positions stay unwritten.
constexpr float kFarAway = 1000.0f;

// A host value mapped to the feature point's place in its cell, in single precision: 0.3 or less is
// the low edge, 0.7 or more the high edge, 0.5 exactly the centre.
double Jitter(float hostValue) {
    // The stretch spreads the middle host values over the whole cell: 0.4 gives 0.25 and 0.6 gives
    // 0.75.
    return static_cast<float>(Clamp01((double{hostValue} - double{0.3f}) * double{2.5000002f}));
}

float ToFloat(double v) { return static_cast<float>(v); }

// The search state: squared distances while searching, distances afterwards.
struct CellSearch {
    // These point at the caller's variables and are updated in place, so the four targets must not
    // overlap.
    float* f1;
    float* f2;
    float* p1;
    float* p2;

    // Keeps the point when it is nearer than the nearest or the second; ties keep the earlier one.
    void Offer(const float (&point)[3], double squared) const {
        // The old nearest must move to second place before it is overwritten, or both places would
        // hold the new point. From (1000, 1000), offers of 0.5, 0.2 and 0.3 give (0.5, 1000),
        // (0.2, 0.5) and (0.2, 0.3). A point exactly as far as the nearest can still take second
        // place, which makes the gap 0.
        if (squared < *f1) {
            *f2 = *f1;
            std::copy(p1, p1 + 3, p2);
            *f1 = ToFloat(squared);
            std::copy(point, point + 3, p1);
        } else if (squared < *f2) {
            *f2 = ToFloat(squared);
            std::copy(point, point + 3, p2);
        }
    }
    // Belongs after the last Offer, which compares squares. The root keeps the order, so f1 <= f2
    // still holds.
    void Finish() const {
        *f1 = ToFloat(std::sqrt(double{*f1}));
        *f2 = ToFloat(std::sqrt(double{*f2}));
    }
};

double Squared(double v) { return v * v; }

// The search run with locals; answers what `pick` takes of it.
template <typename Search, typename Pick>
double Cellular(Search search, Pick pick) {
    // Zeroed because a search writes positions only for points it accepts; `pick` may read p1 in
    // any case.
    float f1 = 0.0f, f2 = 0.0f, p1[3] = {}, p2[3] = {};
    search(&f1, &f2, p1, p2);
    return pick(f1, f2, p1);
}

double Nearest(float f1, float, const float*) { return f1; }
double Second(float, float f2, const float*) { return f2; }
double Gap(float f1, float f2, const float*) { return double{f2} - f1; }

auto Search3D(float x, float y, float z, float time, float jitter) {
    return [=](float* f1, float* f2, float* p1, float* p2) { CellularNoise3D(x, y, z, time, jitter, f1, f2, p1, p2); };
}
auto Search2D(float x, float y, float time, float jitter) {
    return [=](float* f1, float* f2, float* p1, float* p2) { CellularNoise2D(x, y, time, jitter, f1, f2, p1, p2); };
}

// Host noise at the point plus amount times the displacements.
double DisplacedNoise(float x, float y, float z, float time, float amount, double d1, double d2, double d3) {
    return hvx7::HostNoise(ToFloat(x + d1 * amount), ToFloat(y + d2 * amount), ToFloat(z + d3 * amount), time);
}

}  // namespace

void CellularNoise3D(float x, float y, float z, float time, float jitter, float* f1, float* f2, float* p1, float* p2) {
    *f1 = *f2 = kFarAway;
    const CellSearch search{f1, f2, p1, p2};
    // Centres of the cell holding the point; floor keeps this right below zero: x = -0.2 gives
    // cell -1 and centre -0.5.
    const double cx = std::floor(double{x}) + 0.5, cy = std::floor(double{y}) + 0.5, cz = std::floor(double{z}) + 0.5;
    for (int i = -1; i <= 1; ++i) {
        const double cellX = cx + i, ix = std::floor(cellX);
        for (int j = -1; j <= 1; ++j) {
            const double cellY = cy + j, iy = std::floor(cellY);
            for (int k = -1; k <= 1; ++k) {
                const double cellZ = cz + k, iz = std::floor(cellZ);
                // One host value per axis, read at the cell's corner and at two shifted corners.
                // Without the shifts all three would be equal and each feature point would lie on
                // its cell's diagonal.
                const double a = Jitter(hvx7::HostNoise(ToFloat(ix), ToFloat(iy), ToFloat(iz), time));
                const double b = Jitter(hvx7::HostNoise(ToFloat(ix + 20), ToFloat(iy - 10), ToFloat(iz + 20), time));
                const double c = Jitter(hvx7::HostNoise(ToFloat(ix - 18), ToFloat(iy - 16), ToFloat(iz + 23), time));
                // Rounded to float before measuring, so the stored distance belongs to the very
                // position handed back. With jitter 1, values of 0 and 1 reach the cell's two
                // edges.
                const float point[3] = {ToFloat(cellX + (a - 0.5) * jitter), ToFloat(cellY + (b - 0.5) * jitter),
                                        ToFloat(cellZ + (c - 0.5) * jitter)};
                search.Offer(point, Squared(point[0] - double{x}) + Squared(point[1] - double{y}) +
                                        Squared(point[2] - double{z}));
            }
        }
    }
    search.Finish();
}

void CellularNoise2D(float x, float y, float time, float jitter, float* f1, float* f2, float* p1, float* p2) {
    *f1 = *f2 = kFarAway;
    const CellSearch search{f1, f2, p1, p2};
    const double cx = std::floor(double{x}) + 0.5, cy = std::floor(double{y}) + 0.5;
    for (int i = -1; i <= 1; ++i) {
        const double cellX = cx + i, ix = std::floor(cellX);
        for (int j = -1; j <= 1; ++j) {
            const double cellY = cy + j, iy = std::floor(cellY);
            // Same corner shifts as in 3D, held in the plane z = 0; a third host value is not
            // needed.
            const double a = Jitter(hvx7::HostNoise(ToFloat(ix), ToFloat(iy), 0.0f, time));
            const double b = Jitter(hvx7::HostNoise(ToFloat(ix + 20), ToFloat(iy - 10), 0.0f, time));
            const float point[3] = {ToFloat(cellX + (a - 0.5) * jitter), ToFloat(cellY + (b - 0.5) * jitter), 0.0f};
            search.Offer(point, Squared(point[0] - double{x}) + Squared(point[1] - double{y}));
        }
    }
    search.Finish();
}

double CellF1(float x, float y, float z, float time, float jitter) {
    return Cellular(Search3D(x, y, z, time, jitter), Nearest);
}
double CellF2(float x, float y, float z, float time, float jitter) {
    return Cellular(Search3D(x, y, z, time, jitter), Second);
}
double CellF2MinusF1(float x, float y, float z, float time, float jitter) {
    return Cellular(Search3D(x, y, z, time, jitter), Gap);
}
double CellFeatureNoise(float x, float y, float z, float time, float jitter) {
    return Cellular(Search3D(x, y, z, time, jitter), [](float, float, const float* p1) {
        // Depends on the nearest feature point alone, so the value is flat over the region that
        // point owns and jumps at its border.
        return double{hvx7::HostPointNoise(ToFloat(p1[0] + 10.0), p1[1], p1[2])};
    });
}

double PlanarCellF1(float x, float y, float time, float jitter) {
    return Cellular(Search2D(x, y, time, jitter), Nearest);
}
double PlanarCellF2(float x, float y, float time, float jitter) {
    return Cellular(Search2D(x, y, time, jitter), Second);
}
double PlanarCellF2MinusF1(float x, float y, float time, float jitter) {
    return Cellular(Search2D(x, y, time, jitter), Gap);
}
double PlanarCellFeatureNoise(float x, float y, float time, float jitter) {
    return Cellular(Search2D(x, y, time, jitter), [](float, float, const float* p1) {
        return double{hvx7::HostPointNoise(ToFloat(p1[0] + 10.0), p1[1], 0.0f)};
    });
}

double DistortedNoise(float x, float y, float z, float time, float amount) {
    // Different shifts per axis keep the three displacements from being equal, which would push
    // each point along one diagonal. An amount of 0 gives the plain host noise.
    const double d1 = hvx7::HostSignedNoise(ToFloat(x - 2.0), ToFloat(y + 7.0), ToFloat(z + 8.0), time);
    const double d2 = hvx7::HostSignedNoise(ToFloat(x + 13.0), ToFloat(y - 1.0), ToFloat(z + 4.0), time);
    const double d3 = hvx7::HostSignedNoise(ToFloat(x + 17.0), ToFloat(y + 8.0), ToFloat(z - 4.0), time);
    return DisplacedNoise(x, y, z, time, amount, d1, d2, d3);
}

double AxisDistortedNoise(float x, float y, float z, float time, float amount) {
    // Each offset depends on its own coordinate only, so planes square to an axis are moved as a
    // whole and stay flat.
    const double d1 = hvx7::HostSignedNoise(x, 0.0f, 0.0f, time);
    const double d2 = hvx7::HostSignedNoise(0.0f, y, 0.0f, time);
    const double d3 = hvx7::HostSignedNoise(0.0f, 0.0f, z, time);
    return DisplacedNoise(x, y, z, time, amount, d1, d2, d3);
}

double PlanarDistortedNoise(float x, float y, float time, float amount) {
    // The fixed 8 and 4 are the z shifts of DistortedNoise at z = 0, so d1 and d2 match it there;
    // the point itself stays in the plane, as its third displacement is 0.
    const double d1 = hvx7::HostSignedNoise(ToFloat(x - 2.0), ToFloat(y + 7.0), 8.0f, time);
    const double d2 = hvx7::HostSignedNoise(ToFloat(x + 13.0), ToFloat(y - 1.0), 4.0f, time);
    return DisplacedNoise(x, y, 0.0f, time, amount, d1, d2, 0.0);
}

}  // namespace vaporel
