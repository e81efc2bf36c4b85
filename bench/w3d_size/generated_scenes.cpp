/*
 * Writes two procedural surfaces as OBJ text: a height field and a displaced torus. Each writer
 * puts out its vertices first, and its faces find them by recomputing their running number, so the
 * vertex loops and the index formulas must change together. Irregularity comes from an integer
 * hash and not from a random generator, so repeated runs give the same mesh. The result is the
 * stream's state: false when the file did not open or a write had failed by then.
 */
#include "generated_scenes.h"

#include <cmath>
#include <cstdint>
#include <fstream>

namespace w3d_size {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A repeatable pseudo-random value in [0, 1) for an integer pair.
double Hash(uint32_t a, uint32_t b) {
    // Unsigned overflow wraps, and the mixing relies on it. The shifts bring high bits down, since
    // multiplication only carries upwards.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The divisor is 2^32, one more than the largest h, so the result stays below 1.
    return double(h) / 4294967296.0;
}

}  // namespace

bool WriteGrid(const std::string& path) {
    constexpr int kCells = 128;
    std::ofstream out(path);
    out << "o grid\n";
    for (int row = 0; row <= kCells; ++row)
        for (int column = 0; column <= kCells; ++column)
            out << "v " << column * 0.1 << ' ' << std::sin(column * 0.15) * std::cos(row * 0.11) * 0.8 << ' '
                << row * 0.1 << "\nvt " << double(column) / kCells << ' ' << double(row) / kCells << '\n';
    for (int row = 0; row < kCells; ++row)
        for (int column = 0; column < kCells; ++column) {
            // Each row has 129 vertices. The first quad gets a = 1 and b = 130 and is written as
            // 1, 130, 131, 2. Position and texture coordinate are written in pairs, so one number
            // serves both.
            const int a = row * (kCells + 1) + column + 1;  // OBJ counts from 1
            const int b = a + kCells + 1;
            out << "f " << a << '/' << a << ' ' << b << '/' << b << ' ' << b + 1 << '/' << b + 1 << ' ' << a + 1
                << '/' << a + 1 << '\n';
        }
    return bool(out);
}

bool WriteScan(const std::string& path) {
    // A torus of 224 x 224 samples, each moved off its lattice point and off the surface.
    constexpr int kRing = 224, kTube = 224;
    std::ofstream out(path);
    // The default of six digits would round away part of the small displacements.
    out.precision(9);
    out << "o scan\n";
    for (int i = 0; i < kRing; ++i)
        for (int j = 0; j < kTube; ++j) {
            // The shift is at most 0.175 of a step either way, so neighbouring samples keep their
            // order.
            const double u = (i + 0.35 * (Hash(i, j) - 0.5)) * 2.0 * kPi / kRing;
            const double v = (j + 0.35 * (Hash(j + 7777, i) - 0.5)) * 2.0 * kPi / kTube;
            const double bumps = 0.06 * std::sin(5.0 * u) * std::cos(7.0 * v) + 0.02 * std::sin(23.0 * u + 3.0 * v);
            // The tube radius stays between about 0.32 and 0.38, well below the ring radius of 1,
            // so the hole stays open.
            const double tube = 0.35 * (1.0 + bumps) + 0.002 * (Hash(i * 3 + 1, j * 5 + 2) - 0.5);
            const double radius = 1.0 + tube * std::cos(v);
            out << "v " << radius * std::cos(u) << ' ' << tube * std::sin(v) << ' ' << radius * std::sin(u) << '\n';
        }
    // The remainders join the last ring and tube samples to the first and close the surface:
    // vertex(224, 0) is vertex 1 again.
    const auto vertex = [](int i, int j) { return (i % kRing) * kTube + (j % kTube) + 1; };
    for (int i = 0; i < kRing; ++i)
        for (int j = 0; j < kTube; ++j) {
            const int a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i + 1, j + 1), d = vertex(i, j + 1);
            // Each quad is split along either diagonal, as a scanner's triangulation would.
            if (Hash(i + 101, j + 303) < 0.5)
                out << "f " << a << ' ' << b << ' ' << c << "\nf " << a << ' ' << c << ' ' << d << '\n';
            else
                out << "f " << a << ' ' << b << ' ' << d << "\nf " << b << ' ' << c << ' ' << d << '\n';
        }
    return bool(out);
}

}  // namespace w3d_size
