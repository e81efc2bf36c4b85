#pragma once
// CSCXTextureMap: one image of 1, 3 or 4 bytes a pixel (R, G, B and A in memory order, rows packed)
// that can be reallocated, converted between the three layouts and resampled to another size. It is
// the pixel store of a managed texture.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/texture_results.h"

namespace scx {

class TextureMapInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("767F79EB-5981-498D-AEAE-FDDCEF3F2075");

    // Every getter answers ResultTextureMapEmpty while the map has no pixels.
    virtual ResultCode GetWidth(uint32_t* out) = 0;
    virtual ResultCode GetHeight(uint32_t* out) = 0;
    virtual ResultCode GetFormat(uint32_t* out) = 0;
    virtual ResultCode GetSize(uint32_t* out) = 0;
    // 1 when width, height and format all equal the map's, else 0.
    virtual ResultCode Matches(uint32_t width, uint32_t height, uint32_t format) = 0;
    // The map's own buffer; it keeps ownership.
    virtual ResultCode GetPixels(uint8_t** out) = 0;
    // Sets the size and format; the buffer keeps its bytes up to the smaller size, unconverted.
    // ResultTextureZeroSize for a width or height of 0, ResultTextureBadFormat for a format other
    // than 1, 3 or 4; ResultOutOfMemory leaves the map as it was.
    virtual ResultCode Allocate(uint32_t width, uint32_t height, uint32_t format) = 0;
    // Resamples the pixels to width x height when either differs, then converts them to the format.
    // ResultTextureBadFormat for a format other than 1, 3 or 4 (after any resampling).
    virtual ResultCode Resize(uint32_t width, uint32_t height, uint32_t format) = 0;

protected:
    ~TextureMapInterface() = default;
};

class CSCXTextureMap final : public Component<CSCXTextureMap, TextureMapInterface> {
public:
    ~CSCXTextureMap();

    ResultCode GetWidth(uint32_t* out) override;
    ResultCode GetHeight(uint32_t* out) override;
    ResultCode GetFormat(uint32_t* out) override;
    ResultCode GetSize(uint32_t* out) override;
    ResultCode Matches(uint32_t width, uint32_t height, uint32_t format) override;
    ResultCode GetPixels(uint8_t** out) override;
    ResultCode Allocate(uint32_t width, uint32_t height, uint32_t format) override;
    ResultCode Resize(uint32_t width, uint32_t height, uint32_t format) override;

private:
    ResultCode AnswerField(uint32_t value, uint32_t* out) const;
    ResultCode Convert(uint32_t format);
    ResultCode Resample(uint32_t width, uint32_t height);

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t format_ = 0;
    uint32_t size_ = 0;
    uint8_t* pixels_ = nullptr;
};

// Registry factory of CSCXTextureMap.
ResultCode CreateTextureMap(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
