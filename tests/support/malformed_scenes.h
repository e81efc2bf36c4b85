#pragma once
// Scene files that defeat assimp's reader: one it crashes on, one it never finishes, and the test
// models' file it reads with ever more memory.

#include <string>

namespace testing_support {

// A binary PLY whose faces carry a texture-coordinate list of a float count: the reader writes
// past its buffers and dies.
std::string CrashingPly();
// A PLY cut inside its header: the reader loops for ever.
std::string EndlessPly();
// The test models' OFF file that declares some 3.5e12 vertices: the reader loops, its memory
// growing without end.
inline constexpr char kGrowingOff[] = "/usr/share/assimp/models/invalid/OutOfMemory.off";

}  // namespace testing_support
