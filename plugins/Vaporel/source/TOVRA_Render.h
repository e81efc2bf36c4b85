#pragma once
// TOVRA's rendering: the per-thread record that carries a sample from one sampling slot to the next,
// the render preparation and release, and the sampling slots and lighting models the host calls.

#include <cstdint>

#include "TOVRA_Settings.h"
#include "halvex/v7/sample.h"

namespace vaporel::tovra {

using v7::HostLightList;
using v7::HostRay;
using v7::HostSample;

// One per host render thread, in one array in word 1 of the instance block.
struct ShaderThreadData {
    int32_t traceBaseDepth;  // depth of the first sample of the open chain of reflection traces, -1 none
    int32_t traceDepthLimit;
    float noiseValue;    // 0 to 1
    int32_t jitterCursor;  // next jitter table entry
    float footprint;     // the sample's size in noise space
    Vector footprintPoints[4];  // hit point and auxiliary points, in object space when known
    int32_t renderNoiseTint;
    int32_t renderBump;
    Vector toViewer;
    Vector shadingNormal;  // on the viewer's side
    Vector facingNormal;   // geometric normal turned to the viewer
    float facingRatio;
    Vector tangent;        // of the anisotropic highlight
    Vector specularColor;  // weighted, unshadowed
    Vector specularSum;    // unweighted, unshadowed
    const TovraSettings* settings;
    float noiseFilterScale;
};

// Bit of the instance block's `samplingBegun`: the environment channel is being sampled.
inline constexpr int32_t kEnvironmentSampling = 1;

// Recomputes the derived fields of the record from its parameters.
void PrecomputeTovraSettings(TovraSettings& settings);

// Slot 10: 1 ready, 0 out of memory, -100 cannot render.
int32_t InitRender(ShaderInstanceData* block, const void* renderInfo);
// Slot 11.
void FreeRender(ShaderInstanceData* block);
// Slot 14.
void PrepareSample(ShaderInstanceData* block, HostSample* sample, int32_t mode);
// Slot 16.
void PerturbNormal(ShaderInstanceData* block, HostSample* sample);
// Slot 17.
void EvaluateSurface(ShaderInstanceData* block, HostSample* sample);
// Slot 18.
void EvaluateTransparency(ShaderInstanceData* block, HostSample* sample);
// Slot 13: the diffuse colour followed by six zero words.
void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out);

// Bends the direction through a surface with the quotient of the refraction indices; 0 and the
// direction unchanged on total internal reflection, else 1. The result is not normalised.
int32_t RefractDirection(Vector& direction, const Vector& normal, double eta);
// The environment channel's colour in the ray's direction, mapped by latitude and longitude.
void LookupEnvironment(Vector& out, const TovraSettings& settings, const HostSample& sample, const HostRay& ray);
// The two end directions of the blur fan around the reflected direction.
void BlurFanEnds(const Vector& view, const Vector& normal, const Vector& reflected, const Vector& axis,
                 Vector& first, Vector& second, float width);

// The diffuse illumination of the sample. The lighting models get the instance block as user data
// and find the calling thread's record in it.
void IlluminateSample(Vector& out, HostSample* sample, ShaderInstanceData* block, const TovraSettings& settings);
void OrenNayarLightModel(HostSample* sample, HostLightList* lights, void* block);
void SpecularLightModel(HostSample* sample, HostLightList* lights, void* block);
void AnisotropicLightModel(HostSample* sample, HostLightList* lights, void* block);
float OrenNayarTerm(const TovraSettings& settings, const v7::HostLight& light, const Vector& normal,
                    const Vector& toLight, double cosine, const Vector& viewAcross, double viewAngle);
// Writes the thread's tangent and the roughness variation of the modulation mode.
void AnisotropicTangentFrame(ShaderThreadData& thread, const TovraSettings& settings, const HostSample& sample,
                             Vector& tangent, int32_t mode, float scale, double& variation);
void RingPattern(double (&direction)[2], double& variation, double a, double b, double c, double scale1,
                 double scale2);

}  // namespace vaporel::tovra
