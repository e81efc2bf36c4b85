#pragma once
// Result codes of the texture family: texture objects, managed textures, texture maps and the image
// tools.

#include "scx/foundation/result_code.h"

namespace scx {

inline constexpr ResultCode ResultTextureBadFormat = MakeResult(0x8202000Au);
inline constexpr ResultCode ResultTextureBadSourceKind = MakeResult(0x8202000Bu);
inline constexpr ResultCode ResultTextureMapEmpty = MakeResult(0x8202000Cu);
inline constexpr ResultCode ResultTextureNoObject = MakeResult(0x8202000Du);
inline constexpr ResultCode ResultTextureBadSourceIndex = MakeResult(0x8202000Eu);
inline constexpr ResultCode ResultTextureNoSource = MakeResult(0x8202000Fu);
inline constexpr ResultCode ResultTextureNotUploaded = MakeResult(0x82020010u);
inline constexpr ResultCode ResultTextureNullArgument = MakeResult(0x82020011u);
inline constexpr ResultCode ResultTextureSourceMissing = MakeResult(0x82020012u);
inline constexpr ResultCode ResultTexturePropertySize = MakeResult(0x82020013u);
inline constexpr ResultCode ResultTexturePropertyUnknown = MakeResult(0x82020014u);
inline constexpr ResultCode ResultTextureSourceFull = MakeResult(0x82020015u);
inline constexpr ResultCode ResultTextureSourceSet = MakeResult(0x82020016u);
inline constexpr ResultCode ResultTextureZeroSize = MakeResult(0x82020017u);
// The JPEG codec failed, or a texture block's payload does not fit the image it describes.
inline constexpr ResultCode ResultTextureCodecFailed = MakeResult(0x8202001Cu);

}  // namespace scx
