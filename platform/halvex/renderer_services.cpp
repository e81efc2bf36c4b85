// The shading services of the render in progress: light at a sample (with and without a lighting
// model), the host's colours at a point, the thread count, the render's description and tracing.
// Samples that no render of the calling thread is shading get no light and see nothing.
#include <algorithm>
#include <vector>

#include "host_v7.h"
#include "renderer_frame.h"
#include "renderer_scene.h"

namespace halvex::v7 {
namespace {

using render::Frame;
using render::FromValue;
using render::LightAtSample;
using render::SampleState;
using render::ToValue;
using render::Vec3;

// The sample's lights when the sample belongs to the render of the calling thread.
const std::vector<LightAtSample>* LightsOf(const HostSample* sample, SampleState*& state) {
    const Frame* frame = Frame::Current();
    state = frame ? Frame::Active(sample) : nullptr;
    return state ? &frame->LightsAt(*state) : nullptr;
}

void DefaultIllumination(const HostSample* sample, Vector3Value* result, Vector3Value*, float factor) {
    if (!result) return;
    *result = {};
    SampleState* state = nullptr;
    const auto* lights = LightsOf(sample, state);
    if (!lights) return;
    const Vec3 normal = FromValue(sample->normal) * (sample->normalSide < 0.0f ? -1.0 : 1.0);
    Vec3 sum;
    for (const LightAtSample& reach : *lights) {
        sum += reach.color * reach.shadow * std::max(0.0, render::Dot(normal, reach.toLight));
    }
    *result = ToValue(sum * factor);
}

void ColorAtPoint(Vector3Value* result, const HostSample* sample, const Vector3Value*, int32_t mode) {
    if (!result) return;
    *result = {};
    const Frame* frame = Frame::Current();
    if (!frame) return;
    if (mode == 0) {
        *result = ToValue(frame->Scene().ambient);
    } else if (sample) {
        const Vec3 normal = FromValue(sample->normal) * (sample->normalSide < 0.0f ? -1.0 : 1.0);
        *result = ToValue(render::EnvironmentColor(frame->Scene(), render::Normalized(normal)));
    }
}

int32_t ThreadCount(const HostRenderContext* context) {
    const Frame* frame = Frame::Current();
    return frame && context == frame->Context() ? frame->TileCount() : 1;
}

const void* RenderDescription(const HostRenderContext* context, int32_t kind) {
    const Frame* frame = Frame::Current();
    if (!frame || context != frame->Context()) return nullptr;
    if (kind == kRenderOutput) return frame->Description();
    return kind == kRenderCamera ? &frame->CameraPlacement() : nullptr;
}

int32_t Trace(Vector3Value* result, const HostSample* sample, const HostRay* ray, float maxDistance, int32_t,
              Vector3Value* hitPoint, Vector3Value* hitNormal, int32_t* hitWord) {
    if (result) *result = {};
    const Frame* frame = Frame::Current();
    if (!frame || !ray || !result) return 0;
    const int32_t depth = sample ? sample->traceDepth + 1 : 1;
    const render::TraceResult seen = frame->Trace(*ray, depth, maxDistance > 0.0f ? maxDistance : 0.0);
    *result = ToValue(seen.color);
    if (SampleState* state = Frame::Active(sample); state && ray == state->sample.reflectionRay) {
        state->reflectionSeen = seen.color;
        std::copy(std::begin(ray->direction), std::end(ray->direction), std::begin(state->reflectionTraced));
    }
    if (!seen.object) return 0;
    if (hitPoint) *hitPoint = ToValue(seen.position);
    if (hitNormal) *hitNormal = ToValue(seen.normal);
    if (hitWord) *hitWord = 1;
    return 1;
}

// The callback sees every light of the scene once, unshadowed; the answers are the shadowed sums.
void IlluminateWithModel(HostSample* sample, Vector3Value* diffuse, Vector3Value* specular,
                         LightModelCallback callback, void* userData) {
    if (diffuse) *diffuse = {};
    if (specular) *specular = {};
    SampleState* state = nullptr;
    const auto* lights = LightsOf(sample, state);
    if (!lights || !callback || !sample->lightingData) return;
    const Frame& frame = *Frame::Current();
    // The callback gets copies of the lights' records: it cannot change the scene.
    std::vector<HostLight> records(lights->size());
    std::vector<HostLightEntry> entries(lights->size());
    std::vector<HostLightEntry*> pointers(lights->size());
    for (std::size_t i = 0; i < lights->size(); ++i) {
        records[i] = frame.Scene().lights[i].record;
        entries[i].light = &records[i];
        entries[i].color = ToValue((*lights)[i].color);
        entries[i].toLight = ToValue((*lights)[i].toLight);
        pointers[i] = &entries[i];
    }
    HostLightList list{pointers.data(), static_cast<int32_t>(pointers.size()), {}, {}};
    callback(sample, &list, userData);
    Vec3 diffuseSum, specularSum;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Vec3 shadowed = FromValue(entries[i].color) * (*lights)[i].shadow;
        diffuseSum += shadowed * entries[i].diffuseResult;
        specularSum += shadowed * entries[i].specularResult;
    }
    if (diffuse) *diffuse = ToValue(diffuseSum);
    if (specular) *specular = ToValue(specularSum);
}

// The objects of a sample are the renderer's scene objects.
void ObjectMatrix(Matrix3x4* result, const void* object) {
    if (result && object) *result = static_cast<const render::SceneObject*>(object)->transforms.objectToWorld;
}

}  // namespace

void InstallRenderObjectServices(FamilyTable& table) { table.Set<object::ObjectMatrix>(&ObjectMatrix); }

void InstallRenderServices(FamilyTable& table) {
    table.Set<shading::DefaultIllumination>(&DefaultIllumination);
    table.Set<shading::ColorAtPoint>(&ColorAtPoint);
    table.Set<shading::ThreadCount>(&ThreadCount);
    table.Set<shading::RenderDescription>(&RenderDescription);
    table.Set<shading::Trace>(&Trace);
    table.Set<shading::IlluminateWithModel>(&IlluminateWithModel);
}

}  // namespace halvex::v7
