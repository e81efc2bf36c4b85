/*
 * Writes a scene to a flat run of bytes and rebuilds it from them. PackScene puts a header of
 * counts, names and values in front of assimp's binary blob; UnpackScene takes the header off in
 * the same order, lets the importer read the rest and writes the header's values back into the
 * scene. The two must change together, because nothing in the bytes marks where a field begins.
 * The rebuilt scene belongs to the importer and lives no longer than its hold on it.
 */
#include "scene_bytes.h"

#include <assimp/Exporter.hpp>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace halvex {
namespace {

// The bytes: the numbers of meshes, textures, lights and cameras; each mesh's name and each
// embedded texture's file name (a length, then UTF-8); each light's and each camera's dropped
// values; then assimp's binary scene.
constexpr char kBinaryFormat[] = "assbin";

template <typename T>
void Append(std::string& bytes, const T& value) {
    // Values are copied as they lie in memory, so both ends must share byte order and type layout;
    // a type that owns memory would send mere pointers.
    static_assert(std::is_trivially_copyable_v<T>);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
bool Take(std::string_view& bytes, T& value) {
    // Too few bytes leave both the view and the value untouched.
    if (bytes.size() < sizeof value) return false;
    std::memcpy(&value, bytes.data(), sizeof value);
    bytes.remove_prefix(sizeof value);
    return true;
}

void AppendName(std::string& bytes, const aiString& name) {
    Append(bytes, uint32_t{name.length});
    bytes.append(name.data, name.length);
}

bool TakeName(std::string_view& bytes, std::string_view& name) {
    uint32_t length = 0;
    // A length of MAXLEN or more is refused because an aiString must also hold its closing zero
    // within MAXLEN bytes.
    if (!Take(bytes, length) || length >= MAXLEN || length > bytes.size()) return false;
    // The name is a view into the packed bytes, not a copy.
    name = bytes.substr(0, length);
    bytes.remove_prefix(length);
    return true;
}

// Copied to the bytes as a whole, so its layout is part of the format: seven floats, 28 bytes
// where a float takes four.
struct LightValues {
    float attenuation[3];
    float cone[2];
    float size[2];
};

LightValues ValuesOf(const aiLight& light) {
    return {{light.mAttenuationConstant, light.mAttenuationLinear, light.mAttenuationQuadratic},
            {light.mAngleInnerCone, light.mAngleOuterCone},
            {light.mSize.x, light.mSize.y}};
}

void Restore(aiLight& light, const LightValues& values) {
    light.mAttenuationConstant = values.attenuation[0];
    light.mAttenuationLinear = values.attenuation[1];
    light.mAttenuationQuadratic = values.attenuation[2];
    light.mAngleInnerCone = values.cone[0];
    light.mAngleOuterCone = values.cone[1];
    light.mSize = aiVector2D(values.size[0], values.size[1]);
}

}  // namespace

bool PackScene(const aiScene& scene, std::string& bytes, std::string& error) {
    Assimp::Exporter exporter;
    // The blob belongs to the exporter, which must therefore live until the blob's data has been
    // appended below.
    const aiExportDataBlob* blob = exporter.ExportToBlob(&scene, kBinaryFormat);
    if (!blob) {
        error = exporter.GetErrorString();
        return false;
    }
    // Built aside, so that `bytes` keeps its old content when the export fails.
    std::string packed;
    for (const unsigned count : {scene.mNumMeshes, scene.mNumTextures, scene.mNumLights, scene.mNumCameras})
        Append(packed, uint32_t{count});
    for (unsigned i = 0; i < scene.mNumMeshes; ++i) AppendName(packed, scene.mMeshes[i]->mName);
    for (unsigned i = 0; i < scene.mNumTextures; ++i) AppendName(packed, scene.mTextures[i]->mFilename);
    for (unsigned i = 0; i < scene.mNumLights; ++i) Append(packed, ValuesOf(*scene.mLights[i]));
    for (unsigned i = 0; i < scene.mNumCameras; ++i) Append(packed, scene.mCameras[i]->mOrthographicWidth);
    packed.append(static_cast<const char*>(blob->data), blob->size);
    bytes = std::move(packed);
    return true;
}

const aiScene* UnpackScene(Assimp::Importer& importer, std::string_view bytes, std::string& error) {
    // Set ahead as the reason for every early return below, and cleared only on success.
    error = "the scene's bytes are damaged";
    uint32_t meshes = 0, textures = 0, lights = 0, cameras = 0;
    if (!Take(bytes, meshes) || !Take(bytes, textures) || !Take(bytes, lights) || !Take(bytes, cameras)) return nullptr;
    // Each mesh and texture takes at least its name's length, each light and camera its values.
    if (meshes > bytes.size() / sizeof(uint32_t) || textures > bytes.size() / sizeof(uint32_t) ||
        lights > bytes.size() / sizeof(LightValues) || cameras > bytes.size() / sizeof(float))
        return nullptr;
    // The counts have been held against the bytes left before anything is allocated from them:
    // with 100 bytes left, at most 25 meshes pass, so a damaged count cannot ask for a huge
    // vector.
    std::vector<std::string_view> meshNames(meshes), textureNames(textures);
    for (std::string_view& name : meshNames) {
        if (!TakeName(bytes, name)) return nullptr;
    }
    for (std::string_view& name : textureNames) {
        if (!TakeName(bytes, name)) return nullptr;
    }
    std::vector<LightValues> lightValues(lights);
    for (LightValues& values : lightValues) {
        if (!Take(bytes, values)) return nullptr;
    }
    std::vector<float> widths(cameras);
    for (float& width : widths) {
        if (!Take(bytes, width)) return nullptr;
    }
    // After the header has been taken, the view holds just the binary scene. The flags are 0, so
    // no import step is run on it. The const_cast lets the header's values be written into the
    // scene the importer holds.
    aiScene* scene = const_cast<aiScene*>(importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, kBinaryFormat));
    // The counts must agree with the header, because the loops below index the scene's arrays by
    // them.
    if (!scene || !scene->mRootNode || scene->mNumMeshes != meshes || scene->mNumTextures != textures ||
        scene->mNumLights != lights || scene->mNumCameras != cameras) {
        if (!scene) error += std::string(": ") + importer.GetErrorString();
        return nullptr;
    }
    // The names still point into the caller's bytes here; Set copies them into the scene.
    for (uint32_t i = 0; i < meshes; ++i) scene->mMeshes[i]->mName.Set(std::string(meshNames[i]));
    for (uint32_t i = 0; i < textures; ++i) scene->mTextures[i]->mFilename.Set(std::string(textureNames[i]));
    for (uint32_t i = 0; i < lights; ++i) Restore(*scene->mLights[i], lightValues[i]);
    for (uint32_t i = 0; i < cameras; ++i) scene->mCameras[i]->mOrthographicWidth = widths[i];
    error.clear();
    return scene;
}

}  // namespace halvex
