// Frames per second of the software render layer drawing a scene of about 1,000,000 triangles at
// 1024 x 768 through a view and a device, as the export preview draws: a lit sphere of 998,000
// triangles from the sphere generator filling most of the view.

#include <benchmark/benchmark.h>

#include "exporter/export_scene_context.h"
#include "host.h"
#include "platform/win32/window.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/hvx_tables.h"
#include "scx/scene/device.h"
#include "scx/scene/light_node.h"
#include "scx/scene/light_resource.h"
#include "scx/scene/render_layer_sw.h"
#include "scx/scene/solid_generators.h"
#include "scx/scene/view_interface.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
// 4 r (r - 1) triangles: r segments from pole to pole, 2 r round.
constexpr uint32_t kSphereResolution = 500;

void BM_DrawMillionTriangleScene(benchmark::State& state) {
    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
    ExportSceneContext scene;
    if (scx::Failed(scene.Initialize())) return state.SkipWithError("no scene");

    scx::SphereGeneratorInterface* sphere = nullptr;
    scx::CreateComponent(scx::clsid::CSCXSphereGenerator, &sphere);
    sphere->Initialize(scene.GetSceneGraph());
    sphere->SetRadius(1.0f);
    sphere->SetResolution(kSphereResolution);
    uint32_t model = 0;
    scene.GetModelPalette()->Add("Ball", &model);
    scene.GetModelPalette()->SetResourcePtr(model, sphere);
    sphere->Release();
    // Under the world: the scene root turns the host's coordinates, which this scene is not in.
    scene.CreateModel("Ball", model, scene.GetWorld(), nullptr, nullptr, false);
    scx::LightNodeInterface* light = nullptr;
    scx::LightResourceInterface* lamp = nullptr;
    scene.CreateLight("Lamp", scene.GetWorld(), &light, &lamp, false);
    lamp->Release();
    scx::SCXView* view = nullptr;
    scene.CreateView("defaultview", scene.GetWorld(), &view, nullptr, false);
    scx::Matrix4 eye;
    eye.translation.SetPoint(0.0f, 0.0f, 4.0f);
    view->SetLocalMatrix(&eye);
    light->SetLocalMatrix(&eye);
    light->Release();

    win32::WindowObject window;
    window.width = kWidth;
    window.height = kHeight;
    win32::DeviceContextObject context{&window};
    scx::SCXRenderLayer* layer = nullptr;
    scx::SCXDevice* device = nullptr;
    const scx::RenderLayerInitParams params{1, 2, scx::kTargetWindow};
    scx::CreateComponent(scx::clsid::CSCXRenderLayerSW, &layer);
    if (scx::Failed(layer->Initialize(&context, &params))) {
        state.SkipWithError(static_cast<scx::CSCXRenderLayerSW*>(layer)->InitializeError());
    } else {
        scx::CreateComponent(scx::clsid::CSCXDevice, &device);
        device->SetRenderLayer(layer);
        device->SetView(view);
        layer->SetWindowRect(0, 0, kWidth, kHeight, 0);
        view->SetRenderSize(float(kWidth), float(kHeight));
        view->SetSize(float(kWidth), float(kHeight));
        for (auto _ : state) device->Render();
        const uint32_t triangles = static_cast<scx::CSCXRenderLayerSW*>(layer)->TrianglesInLastFrame();
        state.counters["triangles"] = triangles;
        state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["triangles_per_second"] =
            benchmark::Counter(double(state.iterations()) * triangles, benchmark::Counter::kIsRate);
        device->SetView(nullptr);
    }
    scx::ReleaseAndClear(device);
    scx::ReleaseAndClear(layer);
    view->Release();
}
BENCHMARK(BM_DrawMillionTriangleScene)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
