#pragma once
// hvxhost edit: opens a shader's settings dialog on a new material of the shader and drives it the
// way a person would (values typed or chosen, gadgets pressed, keys, time passing), closes it with
// OK or cancel and prints the material's resulting settings.

#include <string>

namespace hvxhost {

// argv[1] is "edit". Answers the process's exit code: 0 done, 1 the edit failed, 2 bad usage.
int RunEditCommand(int argc, char** argv, const std::string& defaultPluginFolder);

}  // namespace hvxhost
