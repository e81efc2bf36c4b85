/*
 * Computes noise by hashing integer cell indices through a permutation and using the result to
 * pick entries from tables of gradients, cell values or impulses. Gradient noise blends two
 * neighbouring gradients, cell noise reads one entry, and both sparse convolutions share one
 * template that sums nearby impulses under a kernel. The gradient and kernel tables are filled on
 * first use behind one-time initialisation, so they must be reached through their accessors.
 */
#include "shader_NoiseLattice.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vaporel {

const uint8_t NoisePermutation[kNoiseTableSize] = {
    225, 155, 210, 108, 175, 199, 221, 144, 203, 116, 70, 213, 69, 158, 33, 252,
    5, 82, 173, 133, 222, 139, 174, 27, 9, 71, 90, 246, 75, 130, 91, 191,
    169, 138, 2, 151, 194, 235, 81, 7, 25, 113, 228, 159, 205, 253, 134, 142,
    248, 65, 224, 217, 22, 121, 229, 63, 89, 103, 96, 104, 156, 17, 201, 129,
    36, 8, 165, 110, 237, 117, 231, 56, 132, 211, 152, 20, 181, 111, 239, 218,
    170, 163, 51, 172, 157, 47, 80, 212, 176, 250, 87, 49, 99, 242, 136, 189,
    162, 115, 44, 43, 124, 94, 150, 16, 141, 247, 32, 10, 198, 223, 255, 72,
    53, 131, 84, 57, 220, 197, 58, 50, 208, 11, 241, 28, 3, 192, 62, 202,
    18, 215, 153, 24, 76, 41, 15, 179, 39, 46, 55, 6, 128, 167, 23, 188,
    106, 34, 187, 140, 164, 73, 112, 182, 244, 195, 227, 13, 35, 77, 196, 185,
    26, 200, 226, 119, 31, 123, 168, 125, 249, 68, 183, 230, 177, 135, 160, 180,
    12, 1, 243, 148, 102, 166, 38, 238, 251, 37, 240, 126, 64, 74, 161, 40,
    184, 149, 171, 178, 101, 66, 29, 59, 146, 61, 254, 107, 42, 86, 154, 4,
    236, 232, 120, 21, 233, 209, 45, 98, 193, 114, 78, 19, 206, 14, 118, 127,
    48, 79, 147, 85, 30, 207, 219, 54, 88, 234, 190, 122, 95, 67, 143, 109,
    137, 214, 145, 93, 92, 100, 245, 0, 216, 186, 60, 83, 105, 97, 204, 52,
};

namespace {

constexpr int32_t kGradientSeed = 665;
constexpr double kOneThird = 0.33333334f;
// Impulses at this squared distance or more lie outside the kernel.
constexpr double kKernelReach = 4.0;

// The mask wraps negative and large indices alike: index -1 arrives as 4294967295 and reads entry
// 255. Patterns therefore repeat every 256 cells along each axis.
uint32_t Permute(uint32_t index) { return NoisePermutation[index & 255u]; }

// Threads arriving during the first fill wait for it, so none reads a half-filled table.
const float* GradientTable() {
    static std::once_flag filled;
    std::call_once(filled, [] { FillNoiseGradientTable(kGradientSeed); });
    return NoiseGradientTable;
}

std::array<float, kNoiseKernelSize> BuildKernel() {
    std::array<float, kNoiseKernelSize> kernel{};
    for (int n = 0; n < kNoiseKernelSize; ++n) {
        const double r = std::sqrt(n * double{0.01f});
        // Two cubics meeting at r = 1, where both are 0; the second also ends at 0 at r = 2. After
        // halving, r = 0 gives 1, r = 0.5 gives 0.5625 and r = 1.5 gives -0.0625, so distant
        // impulses count slightly against the sum.
        const double k = r < 1.0 ? r * r * (3.0 * r - 5.0) + 2.0 : ((5.0 - r) * r - 8.0) * r + 4.0;
        kernel[n] = static_cast<float>(k * 0.5);
    }
    return kernel;
}

// Measured from the lower cell edge, also below zero: -0.25 gives 0.75.
double Fraction(double v) { return v - std::floor(v); }

// The next of the 5^N cell offsets, the last axis running fastest; false after the last.
template <int N>
bool NextCell(int (&delta)[N]) {
    // Counts like an odometer: (-2, -2, 2) is followed by (-2, -1, -2).
    for (int axis = N - 1; axis >= 0; --axis) {
        if (++delta[axis] <= 2) return true;
        delta[axis] = -2;
    }
    return false;
}

// The impulses of the 5^N cells around the point: three consecutive impulse records per cell, the
// cell picked by hashing its indices innermost (last axis) first, starting from `innerHash`.
template <int N, typename Weight>
double SparseConvolution(const double (&point)[N], uint32_t innerHash, Weight weight) {
    const std::array<float, kNoiseKernelSize>& kernel = NoiseKernelTable();
    uint32_t cell[N];
    double fraction[N];
    // The least squared distance along each axis from the point to an impulse of the cell at offset
    // d (-2..2): the impulse lies in (fraction - d - 1, fraction - d].
    double reach[N][5];
    int delta[N];
    for (int axis = 0; axis < N; ++axis) {
        // Unsigned, so that adding a negative offset or a hash wraps instead of overflowing.
        cell[axis] = static_cast<uint32_t>(LatticeFloor(point[axis]));
        fraction[axis] = Fraction(point[axis]);
        // Two cells each way are enough: at offset 3 or -3 the squared distance is at least 4, out
        // of the kernel's reach.
        for (int d = -2; d <= 2; ++d) {
            const double high = fraction[axis] - d, low = high - 1.0;
            // Both ends positive or both negative: the nearer end counts; otherwise the interval
            // spans the point and the bound is 0. For a fraction of 0.3, offsets -2 to 2 give
            // 1.69, 0.09, 0, 0.49 and 2.89.
            reach[axis][d + 2] = low >= 0.0 ? low * low : high <= 0.0 ? high * high : 0.0;
        }
        delta[axis] = -2;
    }
    double sum = 0.0;
    for (bool more = true; more; more = NextCell(delta)) {
        // Cells whose impulses all lie out of the kernel's reach add nothing.
        double nearest = 0.0;
        for (int axis = 0; axis < N; ++axis) nearest += reach[axis][delta[axis] + 2];
        // Only saves work: this sum is a lower bound, so the test on each impulse would reject
        // them all anyway.
        if (nearest >= kKernelReach) continue;
        uint32_t hash = innerHash;
        for (int axis = N - 1; axis >= 0; --axis) {
            hash = Permute(cell[axis] + static_cast<uint32_t>(delta[axis]) + hash);
        }
        for (uint32_t m = 0; m < 3; ++m) {
            // The index wraps, so hash 254 uses records 254, 255 and 0.
            const NoiseImpulse& impulse = NoiseImpulseTable[(hash + m) & 255u];
            double distance = 0.0;
            for (int axis = 0; axis < N; ++axis) {
                // Taken relative to the point's own cell, which keeps large coordinates out of the
                // subtraction.
                const double d = fraction[axis] - (delta[axis] + double{impulse.uniform[axis]});
                distance += d * d;
            }
            if (distance >= kKernelReach) continue;
            // The reach test above also guards this index: below 4 it rounds to 400 at most, the
            // last entry. A squared distance of 2.25 reads entry 225.
            sum += kernel[static_cast<int>(std::floor(100.0 * distance + 0.5))] * weight(impulse);
        }
    }
    return sum * kOneThird;
}

}  // namespace

const std::array<float, kNoiseKernelSize>& NoiseKernelTable() {
    static const std::array<float, kNoiseKernelSize> kernel = BuildKernel();
    return kernel;
}

int32_t LatticeFloor(double v) {
    const double floor = std::floor(v);
    // The range is tested first because converting an out-of-range double to an integer is
    // undefined; NaN fails the test too.
    return floor >= -2147483648.0 && floor < 2147483648.0 ? static_cast<int32_t>(floor) : INT32_MIN;
}

double GradientNoise1D(float x) {
    const float* gradients = GradientTable();
    const uint32_t i = static_cast<uint32_t>(LatticeFloor(x));
    const double t = Fraction(x);
    const double g0 = gradients[Permute(i)];
    const double g1 = gradients[Permute(i + 1)];
    const double s = t * t * (3.0 - 2.0 * t);
    // Each gradient is multiplied by the distance from its own lattice point, then s blends the
    // two. With t = 0.5, g0 = 0.4 and g1 = -0.2, s is 0.5 and the result 0.2 + 0.5 * (0.1 - 0.2) =
    // 0.15.
    return t * g0 + s * ((t - 1.0) * g1 - t * g0);
}

double GradientNoise1DFiltered(float x, float footprint, float pixelScale) {
    const double n = GradientNoise1D(x);
    if (!(footprint > 0.0f && pixelScale > 0.0f)) return n;
    // A product up to 0.5 leaves the noise whole; a product of 2 keeps a quarter of it.
    const double c = std::clamp(0.5 / (double{pixelScale} * footprint), 0.0, 1.0);
    return c * n;
}

double CellNoise4D(float x, float y, float z, float t) {
    uint32_t hash = 0;
    // Time is hashed first and x last, the same order as in SparseConvolution; another order would
    // give another pattern.
    for (const float coordinate : {t, z, y, x}) hash = Permute(static_cast<uint32_t>(LatticeFloor(coordinate)) + hash);
    return std::fabs(double{NoiseCellTable[hash]});
}

double SparseConvolutionNoise(float x, float y, float z, float t) {
    const double point[4] = {x, y, z, t};
    return SparseConvolution(point, 0u, [](const NoiseImpulse& impulse) { return double{impulse.amplitude}; });
}

double SparseConvolutionNoise3D(float x, float y, float t) {
    const double point[3] = {x, y, t};
    // Permute(0) is the hash a fourth index of 0 would leave, so the cells match a 4D lattice
    // slice.
    return SparseConvolution(point, Permute(0), [](const NoiseImpulse& impulse) { return double{impulse.uniform[3]}; });
}

}  // namespace vaporel
