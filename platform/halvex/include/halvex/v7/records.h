#pragma once
// Records of the version-7 edition that cross the boundary. Byte positions in comments are the host's
// 32-bit layout; code reaches fields by name.

#include <cstdint>

#include "halvex/matrix3x4.h"
#include "halvex/records.h"

namespace halvex::v7 {

// The ray of the host's render services: the rays of a sample and the ray to follow in a trace.
struct HostRay {
    double origin[3];                      // 0
    double direction[3];                   // 24
    float mediumIndex;                     // 48: refraction index of the medium, set by whoever makes the ray
    Vector3Value auxiliaryOrigins[3];      // 52
    Vector3Value auxiliaryDirections[3];   // 88
    int32_t rayWord1, rayWord2, rayWord3;  // 124: host bookkeeping, taken over by derived rays

    // Zeroes every field except mediumIndex, which the maker of the ray sets.
    HostRay()
        : origin{}, direction{}, auxiliaryOrigins{}, auxiliaryDirections{}, rayWord1(0), rayWord2(0),
          rayWord3(0) {}
};

// One flag byte per object: bit 0 "no diffuse", bit 1 "no specular".
struct HostFlagList {
    const uint8_t* bytes;
    int32_t count;
};

// A light of the host's scene, as far as the lighting models read it.
struct HostLight {
    int32_t type;            // 68: types 7 and 8 need the host's per-light illumination first
    int32_t ambientOnly;     // 108
    int32_t noDiffuse;       // 112
    int32_t noSpecular;      // 116
    float contrast;          // 132
    HostFlagList exclusion;  // 232: per-object flags, indexed by the shaded object's index
};

// The mapping record of a sample: placement of the texture space and its projection values.
struct HostTextureSpace {
    Matrix3x4 objectToWorld;  // carries local directions into world space
    Matrix3x4 worldToObject;  // carries world points and vectors into local space
    uint8_t flags[4];         // the third is the projection
    int32_t mappingWord;
    float offsetU, offsetV;
    float tilesU, tilesV;
    int32_t extraWords[2];
};

// Scratch record several shader callbacks pass to the host.
struct ShadingRecord {
    void* pointer;
    int32_t value;
    int32_t index;
};

// The two words the host keeps for each shader instance: the settings record and the thread array.
struct ShaderInstanceData {
    void* settings;
    void* threadData;
};

}  // namespace halvex::v7
