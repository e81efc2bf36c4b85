#pragma once
// The export filter's settings: one record read from the filter's settings container, repaired
// when out of range, and handed to the export.

#include <cstdint>

#include "halvex/families.h"

namespace hvx {
class BaseContainer;
}

enum class LightMode : int32_t {
    PlainNodes = 1,            // lights as plain nodes, no automatic light
    WithoutAttenuation = 2,
    WithAttenuation = 3,
};

// The container id of the strict flag, beside the stored options.
inline constexpr int32_t kStrictExportId = 25;

// Report bits.
inline constexpr int32_t kReportSizes = 1 << 0;  // size report after the file
inline constexpr int32_t kReportDump = 1 << 1;   // text dump before the file

struct ExportOptions {
    halvex::HostElement* node = nullptr;  // the filter's host node, set before the export
    int32_t quality23 = 0;                // precision factor of writer mask 2
    int32_t quality1 = 0;                 // texture quality
    int32_t quality12 = 0;                // precision factor of writer mask 1
    int32_t textureSize = 0;              // baked channel textures, width and height
    int32_t lightMode = 0;                // LightMode
    float lightIntensity = 0;
    int32_t reportBits = 0;
    int32_t alphaTexture = 0;
    int32_t colourTexture = 0;
    int32_t channel4Texture = 0;
    int32_t emissionTexture = 0;
    int32_t specularTexture = 0;
    int32_t channel12Texture = 0;
    int32_t transparencyTexture = 0;
    int32_t animation = 0;
    float frameRate = 0;
    int32_t constantWords[3] = {};        // never stored in the container
    int32_t allDoubleSided = 0;
    int32_t emptyOthers = 0;
    int32_t preview = 0;
    // Not stored back: a model that cannot be built fails the export instead of standing as a
    // placeholder. The stand-in host's export command sets it.
    int32_t strict = 0;

    void SetDefaults();
    // Every field from the container, absent ids as their read defaults; the node stays.
    void ReadFrom(const hvx::BaseContainer& container);
    void WriteTo(hvx::BaseContainer& container) const;
    // Replaces out-of-range values; true when any was replaced.
    bool Clamp();
};
