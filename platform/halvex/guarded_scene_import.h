#pragma once
// Scene files read with a guard: assimp reads the file in a supervised child process, which hands
// the scene it read back to be imported here. A malformed file that crashes the reader, hangs it or
// makes it grow without end fails with an error naming the file; the host goes on.

#include <string>
#include <vector>

#include "document.h"
#include "supervised_run.h"

namespace halvex {

// The trial read's time follows the work the file can hold: this floor, and one more second for
// every whole megabyte of the file.
inline constexpr int32_t kSceneReaderFloorSeconds = 5;
inline constexpr int32_t kSceneReaderDefaultMegabytes = 4096;

// The trial read's limits for the file at `path`: the time above and 4096 MB, or the whole numbers
// in the environment variables HALVEX_SCENE_SECONDS (1 to 86400) and HALVEX_SCENE_MEGABYTES. False,
// with the reason in `error`, when a variable holds anything else.
bool SceneReaderLimits(const std::string& path, ChildLimits& limits, std::string& error);

// ImportScene of the file as read in the child within the limits. `readerFault`, when given, tells
// whether the reader crashed, ran out of time or passed the memory limit (rather than refusing it).
Element* ImportSceneGuarded(const std::string& path, std::string& error, std::vector<std::string>* warnings = nullptr,
                            bool* readerFault = nullptr);

}  // namespace halvex
