#include "host_v7_noise.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>

namespace halvex::v7::noise {
namespace {

// A fixed shuffle of 0..255 (Fisher-Yates driven by a 32-bit LCG), the same in every build.
constexpr std::array<uint8_t, 256> MakePermutation() {
    std::array<uint8_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i);
    uint32_t state = 0x2545f491u;
    for (std::size_t i = table.size() - 1; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        std::swap(table[i], table[(state >> 8) % (i + 1)]);
    }
    return table;
}
constexpr std::array<uint8_t, 256> kPermutation = MakePermutation();

// The gradient of each hash value: one zero axis (hash % N), +-1 on the others from the bits of
// hash / N (the 12 edge gradients in 3D, 32 in 4D).
template <std::size_t N>
constexpr std::array<std::array<double, N>, 256> MakeGradients() {
    std::array<std::array<double, N>, 256> gradients{};
    for (uint32_t hash = 0; hash < 256; ++hash) {
        uint32_t signs = hash / N;
        for (std::size_t i = 0; i < N; ++i) {
            if (i == hash % N) continue;
            gradients[hash][i] = (signs & 1u) ? -1.0 : 1.0;
            signs >>= 1;
        }
    }
    return gradients;
}
template <std::size_t N>
constexpr std::array<std::array<double, N>, 256> kGradients = MakeGradients<N>();

// The lattice sits at these offsets from the integers on each axis.
constexpr double kLatticeShift[4] = {0.3183098861837907, 0.2718281828459045, 0.4142135623730950, 0.1732050807568877};
// Gradient noise rarely reaches its bounds; the gain spreads it, the clamp keeps it in [-1, 1].
constexpr double kSignedGain = 1.5;

// The low byte of the cell index; coordinates too large for a 64-bit index share cell 0.
uint32_t CellByte(double cell) {
    return std::fabs(cell) < 9.0e18 ? static_cast<uint32_t>(static_cast<int64_t>(cell)) : 0u;
}

double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Improved Perlin noise in N coordinates, the gradient of each corner picked by its hash.
template <std::size_t N>
double Gradient(const std::array<double, N>& point, uint32_t field) {
    uint32_t cell[N];
    double offset[N], fade[N];
    for (std::size_t i = 0; i < N; ++i) {
        const double p = point[i] + kLatticeShift[i];
        const double floor = std::floor(p);
        cell[i] = CellByte(floor);
        offset[i] = p - floor;
        fade[i] = Fade(offset[i]);
    }
    // The corners' hashes, one axis at a time: bit i of a corner's index is its step along axis i.
    uint32_t hashes[1u << N] = {field & 255u};
    for (std::size_t i = 0; i < N; ++i) {
        for (uint32_t prefix = 0; prefix < (1u << i); ++prefix) {
            const uint32_t base = hashes[prefix] + cell[i];
            hashes[prefix] = kPermutation[base & 255u];
            hashes[prefix | (1u << i)] = kPermutation[(base + 1u) & 255u];
        }
    }
    double corners[1u << N];
    for (uint32_t corner = 0; corner < (1u << N); ++corner) {
        const std::array<double, N>& gradient = kGradients<N>[hashes[corner]];
        double dot = 0.0;
        for (std::size_t i = 0; i < N; ++i) dot += gradient[i] * (offset[i] - ((corner >> i) & 1u));
        corners[corner] = dot;
    }
    // Interpolate axis by axis: each pass halves the corners.
    for (std::size_t i = 0, count = 1u << N; i < N; ++i, count /= 2) {
        for (std::size_t c = 0; c < count / 2; ++c) {
            const double low = corners[2 * c], high = corners[2 * c + 1];
            corners[c] = low + fade[i] * (high - low);
        }
    }
    return std::clamp(kSignedGain * corners[0], -1.0, 1.0);
}

// Calls layer(k, weight) for the whole octaves and the fractional last one; answers the sum.
template <typename Layer>
double SumOctaves(double octaves, int maxOctaves, Layer layer) {
    if (!(octaves > 0.0)) return 0.0;
    octaves = std::min(octaves, static_cast<double>(maxOctaves));
    const int whole = static_cast<int>(octaves);
    double sum = 0.0;
    for (int k = 0; k < whole; ++k) sum += layer(k, 1.0);
    const double fraction = octaves - whole;
    if (fraction > 0.0) sum += layer(whole, fraction);
    return sum;
}

template <std::size_t N>
double Fractal(const std::array<double, N>& point, double octaves, bool turbulent) {
    return SumOctaves(octaves, kMaxOctaves, [&](int k, double weight) {
        std::array<double, N> p = point;
        for (double& c : p) c = std::ldexp(c, k);
        const double n = Gradient(p, static_cast<uint32_t>(k));
        return weight * std::ldexp(turbulent ? std::fabs(n) : n, -k);
    });
}

// The object may be prepared again while render threads read it: its words are accessed atomically.
template <typename T>
T Load(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}
template <typename T>
void Store(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

int ObjectOctaves(const NoiseObject& object) { return std::clamp(Load(object.octaves), 0, kMaxOctaves); }

template <std::size_t N>
double ObjectFractal(const NoiseObject& object, const std::array<double, N>& point, double octaves) {
    const double lacunarity = Load(object.lacunarity);
    return SumOctaves(octaves, ObjectOctaves(object), [&](int k, double weight) {
        const double frequency = std::pow(lacunarity, k);
        std::array<double, N> p = point;
        for (double& c : p) c *= frequency;
        return weight * Load(object.weights[k]) * Gradient(p, static_cast<uint32_t>(k));
    });
}

}  // namespace

double Signed3(double x, double y, double z, uint32_t field) { return Gradient<3>({x, y, z}, field); }

double Signed4(double x, double y, double z, double t, uint32_t field) { return Gradient<4>({x, y, z, t}, field); }

double Fractal3(double x, double y, double z, double octaves, bool turbulent) {
    return Fractal<3>({x, y, z}, octaves, turbulent);
}

double Fractal4(double x, double y, double z, double t, double octaves, bool turbulent) {
    return Fractal<4>({x, y, z, t}, octaves, turbulent);
}

double FractalGain4(double x, double y, double z, double t, double octaves, double gain) {
    double totalWeight = 0.0;
    const double sum = SumOctaves(octaves, kMaxOctaves, [&](int k, double weight) {
        const double amplitude = weight * std::pow(gain, k);
        totalWeight += amplitude;
        const double frequency = std::ldexp(1.0, k);
        return amplitude * Gradient<4>({x * frequency, y * frequency, z * frequency, t * frequency}, k);
    });
    return totalWeight > 0.0 ? std::clamp(0.5 + 0.5 * sum / totalWeight, 0.0, 1.0) : 0.5;
}

void SetUpNoiseObject(NoiseObject& object, int32_t octaves, double lacunarity, double exponent) {
    Store(object.octaves, octaves);
    Store(object.lacunarity, static_cast<float>(lacunarity));
    for (int k = 0; k < kMaxOctaves; ++k)
        Store(object.weights[k], static_cast<float>(std::pow(lacunarity, -exponent * k)));
}

double ObjectFractal3(const NoiseObject& object, double x, double y, double z, double octaves) {
    return ObjectFractal<3>(object, {x, y, z}, octaves);
}

double ObjectFractal4(const NoiseObject& object, double x, double y, double z, double t, double octaves) {
    return ObjectFractal<4>(object, {x, y, z, t}, octaves);
}

double ObjectMultifractal3(const NoiseObject& object, double x, double y, double z, double octaves, double offset,
                           double gain) {
    const double lacunarity = Load(object.lacunarity);
    double damping = 1.0;
    return SumOctaves(octaves, ObjectOctaves(object), [&](int k, double weight) {
        const double frequency = std::pow(lacunarity, k);
        const double n = Gradient<3>({x * frequency, y * frequency, z * frequency}, k);
        const double value = weight * Load(object.weights[k]) * std::min(damping, 1.0) * n;
        damping *= gain * (offset + std::fabs(n));
        return value;
    });
}

}  // namespace halvex::v7::noise
