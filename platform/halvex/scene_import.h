#pragma once
// Scene files (glTF, Collada, FBX, OBJ, X and the other formats assimp reads) as documents:
// polygon objects with normals and texture coordinates, the node hierarchy, materials with their
// texture files, cameras, lights, bones with their weights and key-framed animation.

#include <string>
#include <vector>

#include "document.h"
#include "halvex/scene_ids.h"

namespace halvex {

// Frames per second of imported documents.
inline constexpr int32_t kImportFrameRate = 30;

// A new document holding the file's scene, with the file as its path; null with the reason in
// `error` when the file cannot be read. A file that fails leaves no document behind. Texture
// pictures the file names are looked for beside it and loaded into their channels; one that is
// missing or unreadable is told in `warnings`, and its channel keeps its colour.
Element* ImportScene(const std::string& path, std::string& error, std::vector<std::string>* warnings = nullptr);

// The file as assimp reads it for ImportScene, in bytes that carry it to another process (see
// scene_bytes.h). The bytes are read back once here, so a reader taking them takes bytes that have
// been read. False with the reason in `error`.
bool ReadSceneBytes(const std::string& path, std::string& bytes, std::string& error);

// ImportScene of the scene ReadSceneBytes made of the file at `path`, without reading that file
// again (its texture pictures are read as ImportScene reads them). The bytes are let go once read.
Element* ImportSceneBytes(const std::string& path, std::string bytes, std::string& error,
                          std::vector<std::string>* warnings = nullptr);

// The assimp post-processing steps ImportScene asks for (benchmarks time assimp alone with them).
unsigned SceneImportSteps();

}  // namespace halvex
