#pragma once
// Generated scene files for measuring: a textured grid and a scan-like closed surface.

#include <string>

namespace w3d_size {

// A rippled grid of 128 x 128 quads with texture coordinates (32,768 triangles), as an OBJ file.
bool WriteGrid(const std::string& path);

// A closed, noisy, irregularly sampled and irregularly triangulated surface of 100,352 triangles,
// positions only, the way a scanner's mesh comes: an OBJ file.
bool WriteScan(const std::string& path);

}  // namespace w3d_size
