// Scene files of the formats the stand-in host reads, imported behind the guard: the input's first
// byte picks the format, the rest is the file. Whatever the reader makes of it, the host answers a
// document or an error and stays whole.
#include <stdlib.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "document.h"
#include "fuzz_host.h"
#include "fuzz_scratch.h"
#include "guarded_scene_import.h"

namespace {

constexpr const char* kSuffixes[] = {"obj", "ply", "off", "stl", "dae", "gltf", "glb", "fbx",
                                     "x",   "3ds", "ac",  "lwo", "ms3d", "nff", "smd", "ase"};

const fuzzing::ScratchFile& SceneFile(uint8_t choice) {
    static const std::deque<fuzzing::ScratchFile> files = [] {
        std::deque<fuzzing::ScratchFile> made;
        for (const char* suffix : kSuffixes) made.emplace_back(std::string("scene.") + suffix);
        return made;
    }();
    return files[choice % files.size()];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A hang or a runaway growth ends one input soon, well inside the fuzzer's own limits.
    setenv("HALVEX_SCENE_SECONDS", "5", 0);
    setenv("HALVEX_SCENE_MEGABYTES", "512", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const fuzzing::ScratchFile& file = SceneFile(data[0]);
    if (!file.Write(data + 1, size - 1)) return 0;
    const fuzzing::HostCheck check;
    std::string error;
    std::vector<std::string> warnings;
    halvex::FreeElement(halvex::ImportSceneGuarded(file.Path(), error, &warnings));
    return 0;
}
