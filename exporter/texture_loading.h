#pragma once
// The pictures of a host material's channels: a texture file found and read through the host's
// bitmaps, or a channel whose texture the host computes, sampled (baked) at the export's texture
// size. Every loader answers null when the channel, the file, the bitmap or the memory is missing;
// the material then goes without that texture.

#include <cstdint>

#include "exporter/export_options.h"
#include "exporter/texture_image.h"
#include "halvex/scene.h"
#include "hvx_filename.h"

// An RGB picture of the channel with the channel's mix mode and strength; `name` receives the
// channel's file name as the channel holds it, with "::" for a computed channel. The file is
// looked for by the host beside the document.
TextureImagePtr LoadChannelTexture(const ExportOptions& options, const halvex::HostElement* document,
                                   const halvex::HostElement* material, int32_t channel, hvx::String& name);
// The one-byte picture of the alpha channel when the alpha option is on; never mixed. The material
// says whether it is inverted and whether a file's own alpha is taken rather than its grey.
TextureImagePtr LoadAlphaTexture(const ExportOptions& options, const halvex::HostElement* material,
                                 const halvex::HostElement* document, hvx::String& name);

// RGB pixels of the picture file, rows from the top; null when it cannot be had.
uint8_t* LoadRgbImage(const hvx::FilePath& path, int32_t* width, int32_t* height);
// One byte a pixel: the file's alpha when asked and it has one, else the average of each pixel's
// colour; inverted when asked.
uint8_t* LoadMaskImage(const hvx::FilePath& path, int32_t* width, int32_t* height, bool invert, bool useAlpha);
// The channel sampled at every pixel's texture point: one byte ((r + g + b) x 85) or three bytes a
// pixel, each colour clamped to 0..1; inverted when asked. Null when the channel cannot be
// sampled or memory is short.
uint8_t* BakeChannelImage(const halvex::HostElement* material, halvex::HostChannel* channel, int32_t width,
                          int32_t height, int32_t bytesPerPixel, bool invert);
