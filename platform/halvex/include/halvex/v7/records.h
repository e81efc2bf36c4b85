#pragma once
// Records of the version-7 edition that cross the boundary. Byte positions in comments are the host's
// 32-bit layout; code reaches fields by name.

#include <cstdint>

#include "halvex/matrix3x4.h"
#include "halvex/records.h"
#include "halvex/v7/handles.h"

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

// The block the host keeps for each shader instance: the settings record, the render threads'
// records and how many of them the array holds, and which channels the render is sampling. The
// plug-in fills it; the host only keeps it.
struct ShaderInstanceData {
    void* settings;         // from AllocSettings to FreeSettings
    void* threadData;       // from InitRender to FreeRender
    int32_t threadCount;    // records in threadData
    int32_t samplingBegun;  // the shader's own bits: channels its InitRender began, for FreeRender to end
};

struct HostSample;  // the renderer's per-sample record

// Plug-in type of a material shader, registered with a ShaderCallbackTable.
inline constexpr int32_t kShaderPluginType = 3;

// What a shader gives the host for the material's colour in the editor.
struct EditorColor {
    Vector3Value color;
    int32_t zeroWords[6];
};

// The 22 callback slots of a shader plug-in (slot k at byte 4k). An unset slot is null; slots 0, 12,
// 15, 20 and 21 are null in every shader. Every slot but GetShaderFlags gets the instance's block.
struct ShaderCallbackTable {
    void* reserved0;
    int32_t (*AllocSettings)(ShaderInstanceData* block);
    void (*FreeSettings)(ShaderInstanceData* block);
    int32_t (*CopySettings)(ShaderInstanceData* source, ShaderInstanceData* destination);
    int32_t (*CompareSettings)(ShaderInstanceData* a, ShaderInstanceData* b);
    int32_t (*ReadSettings)(ShaderInstanceData* block, SerialFileObject* file);
    int32_t (*WriteSettings)(ShaderInstanceData* block, SerialFileObject* file);
    int32_t (*EditSettings)(ShaderInstanceData* block, ElementObject* element);
    int32_t (*GetShaderFlags)();
    int32_t (*HandleSettingsMessage)(ShaderInstanceData* block, int32_t message, ContainerObject* container);
    int32_t (*InitRender)(ShaderInstanceData* block, const void* renderInfo);
    void (*FreeRender)(ShaderInstanceData* block);
    void* reserved12;
    void (*GetEditorColor)(ShaderInstanceData* block, EditorColor* out);
    void (*PrepareSample)(ShaderInstanceData* block, HostSample* sample, int32_t mode);
    void* reserved15;
    void (*PerturbNormal)(ShaderInstanceData* block, HostSample* sample);
    void (*EvaluateSurface)(ShaderInstanceData* block, HostSample* sample);
    void (*EvaluateTransparency)(ShaderInstanceData* block, HostSample* sample);
    void (*EvaluateAlpha)(ShaderInstanceData* block, HostSample* sample);
    void* reserved20;
    void* reserved21;
};

// Bytes of the block a plug-in provides for a host noise object (shading slot 36).
inline constexpr uint32_t kNoiseObjectSize = 88;

}  // namespace halvex::v7
