#pragma once
// Generated OBJ scenes for the export benchmarks: a grid of quads, either gently rippled or a
// noisy, scanned-like surface, in one polygon object or cut into bands of rows, one object each.

#include <string>

namespace bench_scenes {

enum class Surface { Rippled, Scanned };

// Writes columns x rows quads (2 x columns x rows triangles) in `objects` bands to `path`; false
// when it cannot.
bool WriteGridFile(const std::string& path, int columns, int rows, Surface surface, int objects = 1);

// A folder of this process for generated files, made when absent and removed at exit.
std::string WorkFolder();

}  // namespace bench_scenes
