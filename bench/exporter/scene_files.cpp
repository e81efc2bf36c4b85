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
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return float(int32_t(state_ >> 32)) / 2147483648.0f;
    }

private:
    uint64_t state_ = 7;
};

}  // namespace

bool WriteGridFile(const std::string& path, int columns, int rows, Surface surface, int objects) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return false;
    Noise noise;
    int written = 0;  // vertices of the bands before
    for (int band = 0; band < objects; ++band) {
        const int first = rows * band / objects, last = rows * (band + 1) / objects;
        if (objects == 1) std::fputs("o grid\n", out);
        else std::fprintf(out, "o band%d\n", band);
        for (int row = first; row <= last; ++row)
            for (int column = 0; column <= columns; ++column) {
                if (surface == Surface::Rippled) {
                    std::fprintf(out, "v %d %.6g %d\n", column, std::sin(column * 0.05) * std::cos(row * 0.07) * 8.0,
                                 row);
                    continue;
                }
                // Broad hills under measurement noise, with the samples a little off the grid.
                const double height = std::sin(column * 0.013) * std::cos(row * 0.011) * 20.0 + 0.15 * noise.Next();
                std::fprintf(out, "v %.4f %.4f %.4f\n", column + 0.2 * noise.Next(), height, row + 0.2 * noise.Next());
            }
        for (int row = first; row < last; ++row)
            for (int column = 0; column < columns; ++column) {
                const int a = written + (row - first) * (columns + 1) + column + 1;  // OBJ counts from 1
                std::fprintf(out, "f %d %d %d %d\n", a, a + columns + 1, a + columns + 2, a + 1);
            }
        written += (last - first + 1) * (columns + 1);
    }
    return std::fclose(out) == 0;
}

namespace {

struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("bench_export_" + std::to_string(getpid()));
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

std::string WorkFolder() {
    static const Folder folder;
    std::filesystem::create_directories(folder.path);
    return folder.path.string();
}

}  // namespace bench_scenes
