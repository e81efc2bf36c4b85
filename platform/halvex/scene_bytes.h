#pragma once
// A scene as assimp read it, carried to another process in bytes: assimp's binary scene format,
// with what that format leaves out beside it (the names of meshes and of embedded textures, the
// attenuation, cone angles and size of lights other than spots, the width of parallel cameras).

#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <string>
#include <string_view>

namespace halvex {

// The scene's bytes; false with the reason in `error` when assimp cannot write them.
bool PackScene(const aiScene& scene, std::string& bytes, std::string& error);

// The scene of bytes PackScene made, held by `importer`; null with the reason in `error` when the
// bytes are not such a scene.
const aiScene* UnpackScene(Assimp::Importer& importer, std::string_view bytes, std::string& error);

}  // namespace halvex
