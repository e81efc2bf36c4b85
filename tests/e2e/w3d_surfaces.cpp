/*
 * Collects materials, lit texture shaders and textures from blocks already split out of a file, in
 * one pass in file order. A texture is assembled from several blocks: its declaration creates the
 * entry with size and format, and later image blocks fill in colour from a JPEG stream and alpha
 * from a zlib stream. The declaration therefore has to come first. Failures go to gtest, and those
 * that stop the reading also return false.
 */
#include "w3d_surfaces.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "field_reader.h"
#include "scx/w3d/block_types.h"

namespace e2e {

namespace {

namespace block_type = scx::block_type;

// A field whose bit is clear takes no bytes, so the tests must stay in block order. Attributes
// 0x22 mean a diffuse colour followed directly by an opacity.
void ReadMaterial(FieldReader& in, std::map<std::string, DecodedMaterial>& materials) {
    const std::string name = in.String();
    DecodedMaterial material;
    material.attributes = in.U32();
    const uint32_t bits = material.attributes;
    if (bits & 0x01) material.ambient = in.Colour();
    if (bits & 0x02) material.diffuse = in.Colour();
    if (bits & 0x04) material.specular = in.Colour();
    if (bits & 0x08) material.emission = in.Colour();
    if (bits & 0x10) material.reflectivity = in.F32();
    if (bits & 0x20) material.opacity = in.F32();
    materials[name] = material;
}

void ReadShader(FieldReader& in, std::map<std::string, DecodedShader>& shaders) {
    const std::string name = in.String();
    DecodedShader shader;
    shader.channels = in.U32();
    in.U32();  // shader word
    if (shader.channels & 1) shader.material = in.String();
    for (uint32_t layer = 0; layer < 8; ++layer) {
        // Bits 16 to 23 mark the layers present. Channels 0x50001 announce a material name, then
        // layers 0 and 2; absent layers take no bytes and keep their defaults.
        if (!(shader.channels & (1u << (16 + layer)))) continue;
        DecodedLayer& read = shader.layers[layer];
        read.texture = in.String();
        read.intensity = in.F32();
        read.blendFunction = in.U8();
        read.blendSource = in.U8();
        read.blendConstant = in.F32();
        read.textureMode = in.U8();
        // These 129 bytes must be passed over for the next layer to start at its own name.
        in.Skip(2 * 16 * 4 + 1);  // two layer matrices and the layer word
    }
    shaders[name] = shader;
}

// The manager must stay the first member: libjpeg hands back a pointer to it, which FailJpeg casts
// to the whole struct.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires error_exit not to return, and its default ends the process; the jump brings
// control back into DecodeJpeg instead.
void FailJpeg(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }
void Silent(j_common_ptr) {}

// The first scan line of the stream is the last row in memory: the rows come out in the order the
// texture coordinates address them, row 0 at v = 0.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedTexture& texture) {
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = FailJpeg;
    failure.manager.output_message = Silent;
    // Returns 0 when first called and 1 after a jump from FailJpeg. A jump runs no destructors, so
    // objects that own memory should not be created below; the pixels live in the caller's
    // texture.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Must come after the header, which sets the default colour space, and before decompression
    // starts. It gives the three bytes per pixel that the buffer is sized for.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    texture.width = info.output_width;
    texture.height = info.output_height;
    texture.rgb.resize(size_t{texture.width} * texture.height * 3);
    while (info.output_scanline < info.output_height) {
        const size_t row = size_t{texture.height} - 1 - info.output_scanline;
        JSAMPROW line = &texture.rgb[row * texture.width * 3];
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool ReadImage(FieldReader& in, std::map<std::string, DecodedTexture>& textures, size_t blockBytes) {
    const std::string name = in.String();
    const uint8_t kind = in.U8();
    const auto found = textures.find(name);
    if (!in.ok || found == textures.end()) {
        ADD_FAILURE() << "texture image block of " << name << " without its declaration";
        return false;
    }
    DecodedTexture& texture = found->second;
    // Adds up over the texture's image blocks, colour and alpha together.
    texture.blockBytes += blockBytes;
    if (kind == 1) {
        size_t size = 0;
        const uint8_t* stream = in.Rest(&size);
        // Decoded into a separate texture so that the declared width and height survive for the
        // comparison below.
        DecodedTexture colour;
        if (!DecodeJpeg(stream, size, colour)) {
            ADD_FAILURE() << "the JPEG of " << name << " does not decode";
            return false;
        }
        EXPECT_EQ(colour.width, texture.width) << name;
        EXPECT_EQ(colour.height, texture.height) << name;
        texture.rgb = std::move(colour.rgb);
        return true;
    }
    if (kind == 3) {
        const uint32_t width = in.U32(), height = in.U32(), count = in.U32();
        size_t size = 0;
        const uint8_t* stream = in.Rest(&size);
        // One byte per pixel, so 8 for a 4 by 2 texture. uncompress takes this as the room
        // available and overwrites it with the bytes written, which is why it is compared with the
        // buffer size afterwards.
        uLongf length = uLongf{width} * height;
        texture.alpha.resize(length);
        // The count is checked before uncompress runs, which keeps it from reading beyond the
        // block.
        if (!in.ok || count > size ||
            uncompress(texture.alpha.data(), &length, stream, count) != Z_OK || length != texture.alpha.size()) {
            ADD_FAILURE() << "the alpha of " << name << " does not decode";
            return false;
        }
        return true;
    }
    ADD_FAILURE() << "texture " << name << " has an image block of kind " << int(kind);
    return false;
}

}  // namespace

bool ReadSurfaces(const W3dContents& contents, W3dSurfaces& surfaces) {
    for (const W3dBlock& block : contents.blocks) {
        FieldReader in(block.data);
        switch (block.type) {
            case block_type::MaterialResourceBlock: ReadMaterial(in, surfaces.materials); break;
            case block_type::LitTextureShaderBlock: ReadShader(in, surfaces.shaders); break;
            case block_type::TextureDeclarationBlock: {
                const std::string name = in.String();
                DecodedTexture& texture = surfaces.textures[name];
                // The expectation also consumes the byte, so removing it would shift the width and
                // the fields after it. A mismatch is recorded, but reading goes on.
                EXPECT_EQ(in.U8(), 7) << name;
                texture.width = in.U32();
                texture.height = in.U32();
                texture.format = in.U8();
                break;
            }
            case block_type::TextureImageBlock:
                if (!ReadImage(in, surfaces.textures, block.data.size())) return false;
                break;
            default: break;
        }
        // Covers the readers that return nothing; ReadImage reports its own failures.
        if (!in.ok) {
            ADD_FAILURE() << "block " << std::hex << block.type << " runs short";
            return false;
        }
    }
    return true;
}

}  // namespace e2e
