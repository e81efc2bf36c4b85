/*
 * Streams a grid of quads to disk as OBJ text, tile by tile, and hands out a temporary folder per
 * process. WriteGridFile splits the grid into tiles and WriteTile writes the vertices of one, then
 * its faces. One Noise runs on through all tiles of a file, and a running vertex count is passed
 * along with it, because OBJ face indices count over the whole file.
 */
#include "scene_files.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace bench_scenes {
namespace {

// A fixed sequence of numbers in [-1, 1), the same in every run.
class Noise {
public:
    float Next() {
        // A linear congruential step whose modulus is the wrap-around of the unsigned 64-bit
        // product.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // The upper half is taken because the low bits of such a generator repeat after short
        // periods.
        return float(int32_t(state_ >> 32)) / 2147483648.0f;
    }

private:
    uint64_t state_ = 7;
};

// One tile's vertices, from its corner (column, row) on, and its quads.
void WriteTile(std::FILE* out, int column0, int columns, int row0, int rows, Surface surface, Noise& noise,
               int firstVertex) {
    // Both ends are included, as n quads in a row need n + 1 vertices. Neighbouring tiles
    // therefore each write the border between them.
    for (int row = row0; row <= row0 + rows; ++row)
        for (int column = column0; column <= column0 + columns; ++column) {
            if (surface == Surface::Rippled) {
                std::fprintf(out, "v %d %.6g %d\n", column, std::sin(column * 0.05) * std::cos(row * 0.07) * 8.0, row);
                continue;
            }
            // Broad hills under measurement noise, with the samples a little off the grid.
            const double height = std::sin(column * 0.013) * std::cos(row * 0.011) * 20.0 + 0.15 * noise.Next();
            std::fprintf(out, "v %.4f %.4f %.4f\n", column + 0.2 * noise.Next(), height, row + 0.2 * noise.Next());
        }
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // With 2 columns, firstVertex 0, row 1 and column 0, a is 4 and the face is 4 7 8 5.
            const int a = firstVertex + row * (columns + 1) + column + 1;  // OBJ counts from 1
            std::fprintf(out, "f %d %d %d %d\n", a, a + columns + 1, a + columns + 2, a + 1);
        }
}

}  // namespace

bool WriteGridFile(const std::string& path, int columns, int rows, Surface surface, Cut cut) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return false;
    Noise noise;
    int written = 0;  // vertices of the tiles before
    for (int down = 0; down < cut.down; ++down)
        for (int across = 0; across < cut.across; ++across) {
            // Multiplying before dividing spreads the remainder without gaps: 10 rows in 3 bands
            // start at 0, 3 and 6 and end at 10.
            const int firstRow = rows * down / cut.down, lastRow = rows * (down + 1) / cut.down;
            const int firstColumn = columns * across / cut.across, lastColumn = columns * (across + 1) / cut.across;
            if (cut.across * cut.down == 1) std::fputs("o grid\n", out);
            else std::fprintf(out, "o tile%d\n", down * cut.across + across);
            WriteTile(out, firstColumn, lastColumn - firstColumn, firstRow, lastRow - firstRow, surface, noise, written);
            written += (lastRow - firstRow + 1) * (lastColumn - firstColumn + 1);
        }
    // Closing flushes what is still buffered, so a failure of that last write also gives false.
    return std::fclose(out) == 0;
}

namespace {

struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("bench_export_" + std::to_string(getpid()));
    ~Folder() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

std::string WorkFolder() {
    // Built on the first call and destroyed at normal exit, which removes the folder. The
    // directory is created on every call, so one deleted in between comes back.
    static const Folder folder;
    std::filesystem::create_directories(folder.path);
    return folder.path.string();
}

}  // namespace bench_scenes
