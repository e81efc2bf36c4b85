// The software render layer's textures: records made on first use, images loaded level by level.

#include "scx/scene/render_layer_sw.h"
#include "scx/scene/render_layer_sw_texture.h"

namespace scx {

namespace {

constexpr uint32_t kLayoutRgba = 0;
// loadedLevels has one bit for each level, so 31 is the last level that can be recorded; shifting
// 1u by 32 would be undefined.
constexpr uint32_t kMaxLevels = 32;

// How the context keeps a texture of the format: 2 and 4 as 5-5-5, unknown formats as 32-bit RGBA.
GLint InternalFormatOf(uint32_t format) {
    switch (format) {
        case kTextureFormatXrgb8888: return GL_RGB8;
        case kTextureFormatRgb565:
        case kTextureFormatXrgb1555: return GL_RGB5;
        case kTextureFormatArgb1555: return GL_RGB5_A1;
        case kTextureFormatArgb4444: return GL_RGBA4;
        default: return GL_RGBA8;
    }
}

}  // namespace

// Looks the id up through the base and creates a record only when the answer is ResultCannotFind.
// A found record and other errors go back unchanged. On success the caller holds a reference that
// it must release.
ResultCode CSCXRenderLayerSW::GetTextureRecord(uint32_t textureId, TextureRecord** record) {
    const ResultCode found = RenderLayerBase::GetTextureRecord(textureId, record);
    if (found != ResultCannotFind) return found;
    // glGenTextures needs a current context, so the record is not created before Bind succeeds.
    if (!Bind()) return ResultNotInitialized;
    Texture* texture = new Texture();
    if (texture) gl_.glGenTextures(1, &texture->name);
    return AddTextureRecord(textureId, texture, record);
}

// The base checks the arguments and stores nothing; the record is then found or made, and the
// level is uploaded into its GL texture. The pixels are 8 bits per channel in either layout;
// format only selects how the context stores them.
ResultCode CSCXRenderLayerSW::SetTextureData(uint32_t textureId, uint32_t level, uint32_t layout, uint32_t reserved,
                                             uint32_t format, uint32_t width, uint32_t height, const uint8_t* pixels) {
    const ResultCode checked =
        RenderLayerBase::SetTextureData(textureId, level, layout, reserved, format, width, height, pixels);
    if (Failed(checked)) return checked;
    if (level >= kMaxLevels) return ResultOutOfRange;
    TextureRecord* record = nullptr;
    const ResultCode found = GetTextureRecord(textureId, &record);
    if (Failed(found)) return found;
    Texture& texture = *static_cast<Texture*>(record);

    const uint32_t stored = format == kTextureFormatLayerDefault ? State().defaultTextureFormat : format;
    // Reading the error here discards one left by earlier calls, so that the read after the upload
    // does not blame it on this texture.
    gl_.glGetError();
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, texture.name);
    // Rows are read as tightly packed. An RGB row 3 pixels wide takes 9 bytes, and the default
    // alignment of 4 would make GL step 12.
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.glTexImage2D(GL_TEXTURE_2D, GLint(level), InternalFormatOf(stored), GLsizei(width), GLsizei(height), 0,
                     layout == kLayoutRgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, pixels);
    const GLenum error = gl_.glGetError();
    // Only a successful upload changes loadedLevels. Loading levels 0, 1 and 2 takes it through 1,
    // 3 and 7; loading level 0 again takes it back to 1.
    ResultCode result = ResultOk;
    if (error == GL_OUT_OF_MEMORY) {
        result = ResultOutOfMemory;
    } else if (error != GL_NO_ERROR) {
        result = ResultOutOfRange;
    } else {
        // A new first level starts the texture over: the smaller levels are loaded after it.
        texture.loadedLevels = (level == 0 ? 0 : texture.loadedLevels) | 1u << level;
    }
    // Gives back the reference obtained from GetTextureRecord, on the failed uploads as well.
    record->Release();
    return result;
}

ResultCode CSCXRenderLayerSW::UpdateTextureData(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                                uint32_t, const uint8_t*) {
    return ResultUnsupported;
}

// The GL texture goes first, while the record still holds its name; the base then removes the
// record, unbinds the units and frees the id.
ResultCode CSCXRenderLayerSW::DeleteTexture(uint32_t textureId) {
    if (Failed(State().status)) return State().status;
    if (Texture* texture = FindTexture(textureId); texture && Bind()) {
        gl_.glDeleteTextures(1, &texture->name);
        texture->name = 0;
        texture->loadedLevels = 0;
    }
    return RenderLayerBase::DeleteTexture(textureId);
}

// Resident here means that level 0 has been loaded. An unknown id, or a texture with only smaller
// levels, gives 0 with ResultOk rather than an error.
ResultCode CSCXRenderLayerSW::IsTextureResident(uint32_t textureId, uint32_t* resident) {
    if (!resident) return ResultInvalidPointer;
    if (Failed(State().status)) return State().status;
    const Texture* texture = FindTexture(textureId);
    *resident = texture && texture->Loaded() ? 1 : 0;
    return ResultOk;
}

}  // namespace scx
