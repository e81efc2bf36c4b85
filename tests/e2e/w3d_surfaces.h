#pragma once
// What a written W3D file says of surfaces, read back the way a viewer reads it: material blocks,
// lit-texture shader blocks with their layers, textures decoded from their declaration and image
// blocks (JPEG colour, zlib alpha), and the model node blocks that name their model and style.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "w3d_contents.h"

namespace e2e {

struct DecodedMaterial {
    uint32_t attributes = 0;
    std::array<float, 4> ambient{}, diffuse{}, specular{}, emission{};
    float reflectivity = 0, opacity = 0;
};

struct DecodedLayer {
    std::string texture;
    float intensity = 0;
    uint8_t blendFunction = 0, blendSource = 0;
    float blendConstant = 0;
    uint8_t textureMode = 0;
};

struct DecodedShader {
    uint32_t channels = 0;
    std::string material;
    std::map<uint32_t, DecodedLayer> layers;  // by layer number 0 to 7
};

// Pixel rows in memory order, row 0 where the texture coordinate v is 0 (the alpha rows likewise);
// alpha is empty for a texture without an alpha block.
struct DecodedTexture {
    uint32_t width = 0, height = 0, format = 0;
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> alpha;
    size_t blockBytes = 0;  // of its image blocks
};

struct W3dSurfaces {
    std::map<std::string, DecodedMaterial> materials;
    std::map<std::string, DecodedShader> shaders;
    std::map<std::string, DecodedTexture> textures;
};

// Decodes the blocks; failures (a block that runs short, a JPEG or zlib stream that does not
// decode, an image block without declaration) are reported through gtest and answered false.
bool ReadSurfaces(const W3dContents& contents, W3dSurfaces& surfaces);

}  // namespace e2e
