#pragma once
// hvxhost mirror: loads a scene file, selects objects by name and mirrors them with Rigflip's mirror
// command the way a person would (its dialog's gadgets set, its Mirror button pressed), then saves
// the result as a W3D file through Sceneport or prints the resulting hierarchy.

#include <string>

namespace hvxhost {

// argv[1] is "mirror". Answers the process's exit code: 0 done, 1 the work failed, 2 bad usage.
int RunMirrorCommand(int argc, char** argv, const std::string& defaultPluginFolder);

}  // namespace hvxhost
