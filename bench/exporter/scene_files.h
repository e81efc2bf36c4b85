#pragma once
// Generated OBJ scenes for the export benchmarks: a grid of quads, either gently rippled or a
// noisy, scanned-like surface, in one polygon object or cut into tiles, one object each.

#include <string>

namespace bench_scenes {

enum class Surface { Rippled, Scanned };

// How a grid is cut: `across` x `down` tiles, each of the columns and rows its share gives it (a
// single column of tiles cuts the grid into bands of rows).
struct Cut {
    int across = 1;
    int down = 1;
};

// Writes columns x rows quads (2 x columns x rows triangles) cut into tiles to `path`; false when
// it cannot.
bool WriteGridFile(const std::string& path, int columns, int rows, Surface surface, Cut cut = {});

// A folder of this process for generated files, made when absent and removed at exit.
std::string WorkFolder();

}  // namespace bench_scenes
