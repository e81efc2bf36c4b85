// Reads a scene file with assimp the way the stand-in host's importer does, once, and exits: the
// anchor of the export's peak memory, measured from outside (exit status 1 when the read fails).
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include "scene_import.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Assimp::Importer importer;
    return importer.ReadFile(argv[1], halvex::SceneImportSteps()) ? 0 : 1;
}
