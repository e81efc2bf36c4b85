/*
 * Renders small scenes with probe materials and checks what the shading services tell them, along
 * with the shape, environment and light functions beneath. A material is a callback table; its
 * callbacks reach the host through Service and leave what they saw in the Probe that g_probe
 * points to, which the test reads once Render returns. InitRender has to run before any surface
 * callback, because it sizes the per-thread counts. The fixture owns both the probe and the
 * instance data, and the scenes keep only pointers to them and to the table.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "host_v7.h"
#include "renderer.h"
#include "renderer_scene.h"
#include "support/host7_fixture.h"

namespace {

using namespace halvex::render;
namespace v7 = halvex::v7;
using testing_support::Host7Test;

// Finds the function that S names in its family's table of the edition's block. The lookup is
// repeated on each call, so callbacks need to keep no pointer.
template <typename S>
typename S::Function Service() {
    return v7::Edition7().Block()->Table(S::kFamily)->template Get<S>();
}

// What the probe material does and what it saw; callbacks are plain functions, so the probe is global.
struct Probe {
    // Returned by InitRender: 1 lets the render go on, while 0 and -100 make it fail.
    int32_t prepareAnswer = 1;
    int32_t threadCount = 0;
    int32_t depthLimit = -1;
    int32_t outputWidth = 0, outputHeight = 0;
    halvex::Matrix3x4 camera{};
    // Starts as true so that false can only come from InitRender having asked and got null.
    bool otherKindAnswered = true;
    std::atomic<int32_t> freed{0};
    // Each render thread index counts in its own element, so the counts need no lock.
    std::vector<int32_t> perThreadSamples;  // sized by the thread count
    float diffuse = -1.0f;                  // the last answer of the illumination with a model
    float transparency = 0.0f;              // what the probe answers for shadows
    int32_t traceAnswer = -1;
    halvex::Vector3Value traced{};
    halvex::Vector3Value lambert{}, ambient{}, environment{};
};
// Set only between the fixture's SetUp and TearDown. The callbacks use it without a check, so they
// may run only in that time.
Probe* g_probe = nullptr;

// Records what the host says about the render, then gives the answer the test chose. The render
// description service returns an untyped pointer whose type depends on the constant passed, so
// each cast must match its constant.
int32_t InitRender(v7::ShaderInstanceData*, const void* info) {
    const auto* context = static_cast<const v7::HostRenderInfo*>(info)->context;
    g_probe->threadCount = Service<v7::shading::ThreadCount>()(context);
    const void* output = Service<v7::shading::RenderDescription>()(context, v7::kRenderOutput);
    const auto& description = *static_cast<const v7::HostRenderDescription*>(output);
    g_probe->depthLimit = description.traceDepthLimit;
    g_probe->outputWidth = description.outputWidth;
    g_probe->outputHeight = description.outputHeight;
    g_probe->camera = *static_cast<const halvex::Matrix3x4*>(
        Service<v7::shading::RenderDescription>()(context, v7::kRenderCamera));
    g_probe->otherKindAnswered = Service<v7::shading::RenderDescription>()(context, 1) != nullptr;
    // Sized by the reported thread count. An index beyond it would make at() throw in
    // ThreadSurface.
    g_probe->perThreadSamples.assign(g_probe->threadCount, 0);
    return g_probe->prepareAnswer;
}
void FreeRender(v7::ShaderInstanceData*) { ++g_probe->freed; }

// Lambert: every light's diffuse result is the cosine to it.
void Lambert(v7::HostSample* sample, v7::HostLightList* lights, void*) {
    for (int32_t i = 0; i < lights->count; ++i) {
        v7::HostLightEntry& entry = *lights->entries[i];
        // The clamp keeps a light behind the surface at 0 instead of letting it take light away. A
        // light straight above a floor gives 1.
        entry.diffuseResult = std::max(0.0f, sample->normal.x * entry.toLight.x + sample->normal.y * entry.toLight.y +
                                                 sample->normal.z * entry.toLight.z);
    }
}

// Red: the tile's index; green: how many samples its render thread shaded so far (mod 7); blue: lit.
void ThreadSurface(v7::ShaderInstanceData*, v7::HostSample* sample) {
    const int32_t index = Service<v7::shading::ThreadIndex>()(sample);
    const int32_t count = ++g_probe->perThreadSamples.at(index);
    halvex::Vector3Value diffuse{}, specular{};
    Service<v7::shading::IlluminateWithModel>()(sample, &diffuse, &specular, &Lambert, nullptr);
    // Dividing by 255 makes the stored byte equal the index, so tile 7 gives red 7. Green depends
    // on how many samples that index shaded before, so sharing an index between tiles or shading
    // in another order would change the picture.
    sample->color = {index / 255.0f, (count % 7) / 7.0f, diffuse.x * 0.5f};
}

// Each call overwrites the last value, so tests that read it render a single pixel.
void LitSurface(v7::ShaderInstanceData*, v7::HostSample* sample) {
    halvex::Vector3Value diffuse{}, specular{};
    Service<v7::shading::IlluminateWithModel>()(sample, &diffuse, &specular, &Lambert, nullptr);
    g_probe->diffuse = diffuse.x;
}

// The host's own colours at the sample.
void HostColours(v7::ShaderInstanceData*, v7::HostSample* sample) {
    halvex::Vector3Value scratch{};
    Service<v7::shading::DefaultIllumination>()(sample, &g_probe->lambert, &scratch, 0.5f);
    Service<v7::shading::ColorAtPoint>()(&g_probe->ambient, sample, &sample->position, 0);
    Service<v7::shading::ColorAtPoint>()(&g_probe->environment, sample, &sample->position, 1);
}

void Shadowing(v7::ShaderInstanceData*, v7::HostSample* sample) {
    const float t = g_probe->transparency;
    sample->transparency = {t, t, t};
}

// A mirror that traces its reflection itself and shows what it saw.
void Mirror(v7::ShaderInstanceData*, v7::HostSample* sample) {
    halvex::Vector3Value hitPoint{}, hitNormal{};
    int32_t word = 0;
    g_probe->traceAnswer = Service<v7::shading::Trace>()(&g_probe->traced, sample, sample->reflectionRay, 1e6f, 0,
                                                          &hitPoint, &hitNormal, &word);
    sample->color = g_probe->traced;
}

// Callbacks not named here stay null. The scene keeps a pointer to the table, so the caller must
// hold it in a variable that outlives the render.
v7::ShaderCallbackTable Material(void (*surface)(v7::ShaderInstanceData*, v7::HostSample*)) {
    v7::ShaderCallbackTable table{};
    table.InitRender = &InitRender;
    table.FreeRender = &FreeRender;
    table.EvaluateSurface = surface;
    return table;
}

class RendererTest : public Host7Test {
protected:
    void SetUp() override {
        Host7Test::SetUp();
        g_probe = &probe_;
    }
    void TearDown() override {
        // Cleared before the base class tears down, the reverse of the order in SetUp.
        g_probe = nullptr;
        Host7Test::TearDown();
    }

    // A scene looking at the floor's centre from the front and above.
    RenderScene FloorScene(const v7::ShaderCallbackTable* shader) {
        RenderScene scene;
        SceneObject floor;
        floor.shape = PreviewShape::kPlane;
        floor.transforms = Placement(0.0, 0.0, {});
        floor.shader = shader;
        floor.instance = &instance_;
        scene.objects.push_back(floor);
        scene.camera.position = {0.0, 1.0, -1.0};
        // The index is built from the objects present at this moment. A test that adds another
        // object has to call it again.
        scene.IndexObjects();
        return scene;
    }

    Probe probe_;
    v7::ShaderInstanceData instance_{};
};

TEST(RendererShapes, RaysMeetEachShapeAtItsSurface) {
    struct Case {
        PreviewShape shape;
        Vec3 origin, direction;
        double distance;
        Vec3 normal;
    };
    // Rays start 5 away, so the distances give the sizes: 4.25 means a cube reaching 0.75 from its
    // centre, and 4.4 and 4.2 a cylinder of radius 0.6 and half height 0.8. For the torus, 3.95 is
    // the outer radius 1.05, that is 0.75 to the middle of the tube plus 0.3 for the tube.
    const Case cases[] = {
        {PreviewShape::kSphere, {0, 0, -5}, {0, 0, 1}, 4.0, {0, 0, -1}},
        {PreviewShape::kSphere, {0, 0, 0}, {1, 0, 0}, 1.0, {1, 0, 0}},  // from inside: the far wall
        {PreviewShape::kCube, {0, 0, -5}, {0, 0, 1}, 4.25, {0, 0, -1}},
        {PreviewShape::kCube, {0, -5, 0}, {0, 1, 0}, 4.25, {0, -1, 0}},
        {PreviewShape::kPlane, {0.3, 5, 0.2}, {0, -1, 0}, 5.0, {0, 1, 0}},
        {PreviewShape::kPlane, {0.3, -5, 0.2}, {0, 1, 0}, 5.0, {0, 1, 0}},  // from below: same normal
        {PreviewShape::kCylinder, {0, 0, -5}, {0, 0, 1}, 4.4, {0, 0, -1}},
        {PreviewShape::kCylinder, {0, 5, 0}, {0, -1, 0}, 4.2, {0, 1, 0}},  // the cap
        {PreviewShape::kTorus, {0, 0, -5}, {0, 0, 1}, 3.95, {0, 0, -1}},
        {PreviewShape::kTorus, {0, 5, -0.75}, {0, -1, 0}, 4.7, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const auto hit = IntersectShape(c.shape, c.origin, c.direction, 1e-9, 100.0);
        ASSERT_TRUE(hit) << static_cast<int>(c.shape);
        EXPECT_NEAR(hit->distance, c.distance, 1e-7) << static_cast<int>(c.shape);
        EXPECT_NEAR(Dot(hit->normal, c.normal), 1.0, 1e-6) << static_cast<int>(c.shape);
        // The tangent must lie in the surface and have unit length, whatever the shape.
        EXPECT_NEAR(Dot(hit->tangentU, hit->normal), 0.0, 1e-9);
        EXPECT_NEAR(Length(hit->tangentU), 1.0, 1e-9);
    }
    // Misses: beside each shape, through the torus's hole, and a hit beyond the distance allowed.
    for (PreviewShape shape : {PreviewShape::kSphere, PreviewShape::kCube, PreviewShape::kPlane,
                               PreviewShape::kCylinder, PreviewShape::kTorus}) {
        // At height 1.5 the ray passes above every shape, and it runs parallel to the plane.
        EXPECT_FALSE(IntersectShape(shape, {0, 1.5, -5}, {0, 0, 1}, 1e-9, 100.0)) << static_cast<int>(shape);
    }
    EXPECT_FALSE(IntersectShape(PreviewShape::kTorus, {0, 5, 0}, {0, -1, 0}, 1e-9, 100.0));
    // The sphere is hit at 4.0, just beyond the 3.9 allowed.
    EXPECT_FALSE(IntersectShape(PreviewShape::kSphere, {0, 0, -5}, {0, 0, 1}, 1e-9, 3.9));
    EXPECT_EQ(PreviewShapeNamed("torus"), PreviewShape::kTorus);
    EXPECT_FALSE(PreviewShapeNamed("teapot"));
}

TEST(RendererEnvironment, DirectionsMapToLatitudeAndLongitude) {
    RenderScene scene;
    scene.environment = halvex::Image::Blank(8, 2, false);
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // Each colour fills two neighbouring columns and both rows, a quarter of the way round. The
    // test directions lie between the axes, well inside a quarter, so the exact colour is
    // expected.
    for (int32_t x = 0; x < 8; ++x) {
        for (int32_t y = 0; y < 2; ++y) std::copy_n(colours[x / 2], 3, scene.environment.Pixel(x, y));
    }
    const struct {
        Vec3 direction;
        Vec3 color;
    } cases[] = {{{1, 0, 1}, {1, 0, 0}}, {{-1, 0, 1}, {0, 1, 0}}, {{-1, 0, -1}, {0, 0, 1}}, {{1, 0, -1}, {1, 1, 1}}};
    for (const auto& c : cases) {
        const Vec3 seen = EnvironmentColor(scene, Normalized(c.direction));
        EXPECT_NEAR(seen.x, c.color.x, 1e-12);
        EXPECT_NEAR(seen.y, c.color.y, 1e-12);
        EXPECT_NEAR(seen.z, c.color.z, 1e-12);
    }
    // Without an image every direction gets the background colour.
    scene.environment = {};
    scene.background = {0.25, 0.5, 0.75};
    EXPECT_EQ(EnvironmentColor(scene, {0, 1, 0}).y, 0.5);
}

TEST(RendererLights, EachKindReachesWhereItShines) {
    const Vec3 below{0, 0, 0}, aside{3, 0, 0};
    struct Case {
        LightKind kind;
        Vec3 point;
        bool reaches;
    };
    // The lights hang 5 above the origin and shine straight down. The aside point is 3 off the
    // axis, about 31 degrees as seen from the light, which is outside the spot cones but within
    // reach of the kinds that have none.
    const Case cases[] = {
        {LightKind::kOmni, aside, true},          {LightKind::kSpot, below, true},
        {LightKind::kSpot, aside, false},         {LightKind::kSquareSpot, {0.5, 0, 0.5}, true},
        {LightKind::kSquareSpot, aside, false},   {LightKind::kDistant, aside, true},
        {LightKind::kParallel, aside, true},      {LightKind::kParallelSpot, below, true},
        {LightKind::kParallelSpot, aside, false}, {LightKind::kSquareParallelSpot, {0.9, 0, 0.9}, true},
        {LightKind::kParallelSpot, {0, 6, 0}, false},  // behind the light
        {LightKind::kTube, aside, true},          {LightKind::kArea, aside, true},
    };
    for (const Case& c : cases) {
        const SceneLight light = MakeLight(c.kind, {1, 1, 1}, {0, 5, 0}, {0, -1, 0});
        double distance = 0.0;
        const LightAtSample reach = LightReaching(light, c.point, distance);
        // A light that does not reach the point is told by a zero direction and by black, so both
        // are checked.
        EXPECT_EQ(Length(reach.toLight) > 0.0, c.reaches) << static_cast<int>(c.kind) << " at " << c.point.x;
        EXPECT_EQ(reach.color.x > 0.0, c.reaches);
    }
}

// The picture has 5 by 3 tiles, and the material must be told of 15 threads even when one system
// thread does all the work. Rendering with 1 and with 8 must give the same bytes.
TEST_F(RendererTest, EveryTileIsOneRenderThreadWhateverTheSystemThreads) {
    const v7::ShaderCallbackTable shader = Material(&ThreadSurface);
    RenderScene scene = PreviewScene(PreviewShape::kTorus, &shader, &instance_);
    // A plain white background gives missed pixels 255 in red, while a shaded pixel's red is a
    // tile index of at most 14, so the two cannot be confused.
    scene.environment = {};
    scene.background = {1, 1, 1};
    RenderOptions options;
    options.width = 70;
    options.height = 40;
    halvex::Image single, eight;
    options.threads = 1;
    ASSERT_EQ(Render(scene, options, single).status, RenderStatus::kFinished);
    EXPECT_EQ(probe_.threadCount, 5 * 3);
    EXPECT_EQ(probe_.depthLimit, options.traceDepthLimit);
    EXPECT_EQ(probe_.outputWidth, 70);
    EXPECT_EQ(probe_.outputHeight, 40);
    EXPECT_FALSE(probe_.otherKindAnswered);
    // The camera's placement: at its position, looking along its -z axis toward its target.
    const halvex::render::Vec3 position = scene.camera.position;
    EXPECT_FLOAT_EQ(probe_.camera.offset.z, static_cast<float>(position.z));
    const halvex::render::Vec3 forward = halvex::render::Normalized(scene.camera.target - position);
    // The camera looks along its negative z axis, hence the minus sign.
    EXPECT_FLOAT_EQ(probe_.camera.zAxis.z, static_cast<float>(-forward.z));
    EXPECT_FLOAT_EQ(probe_.camera.xAxis.y * probe_.camera.xAxis.y + probe_.camera.xAxis.x * probe_.camera.xAxis.x +
                        probe_.camera.xAxis.z * probe_.camera.xAxis.z,
                    1.0f);
    options.threads = 8;
    ASSERT_EQ(Render(scene, options, eight).status, RenderStatus::kFinished);
    EXPECT_EQ(single.rgb, eight.rgb);
    // One release for each of the two renders.
    EXPECT_EQ(probe_.freed, 2);
    // Where the torus was hit, red names the tile that shaded the pixel.
    int32_t shaded = 0;
    for (int32_t y = 0; y < options.height; ++y) {
        for (int32_t x = 0; x < options.width; ++x) {
            const uint8_t* pixel = eight.Pixel(x, y);
            if (pixel[0] == 255 && pixel[1] == 255) continue;  // background
            ++shaded;
            // Tiles are numbered along the rows, five to a row: the third tile of the second row
            // is 1 * 5 + 2 = 7.
            EXPECT_EQ(pixel[0], y / kTileSize * 5 + x / kTileSize) << x << ", " << y;
        }
    }
    // Guards against the loop passing because every pixel was skipped.
    EXPECT_GT(shaded, 200);
}

TEST_F(RendererTest, LightIsShadowedByWhatStandsBetween) {
    const v7::ShaderCallbackTable lit = Material(&LitSurface);
    v7::ShaderCallbackTable shadowing{};
    shadowing.EvaluateTransparency = &Shadowing;
    v7::ShaderInstanceData blockerInstance{};
    struct Case {
        const char* what;
        bool blocker;
        const v7::ShaderCallbackTable* blockerShader;
        float transparency;
        LightKind kind;
        bool castsShadows;
        float diffuse;
    };
    // The light stands straight above the point seen, so nothing in between gives 1. A shadow ray
    // goes through both walls of the blocking sphere, and letting half through at each leaves 0.5
    // * 0.5 = 0.25. A blocker without a shader is opaque.
    const Case cases[] = {
        {"open sky", false, nullptr, 0.0f, LightKind::kOmni, true, 1.0f},
        {"opaque blocker", true, nullptr, 0.0f, LightKind::kOmni, true, 0.0f},
        {"blocker letting a half through at each of its two walls", true, &shadowing, 0.5f, LightKind::kOmni, true,
         0.25f},
        {"light without shadows", true, nullptr, 0.0f, LightKind::kOmni, false, 1.0f},
        {"directional light from above", true, nullptr, 0.0f, LightKind::kDistant, true, 0.0f},
    };
    for (const Case& c : cases) {
        RenderScene scene = FloorScene(&lit);
        if (c.blocker) {
            SceneObject blocker;
            blocker.shape = PreviewShape::kSphere;
            // The sphere spans heights 1.5 to 3.5, between the light at 5 and the floor. The
            // camera at height 1 looks in underneath it, so it hides only the light.
            blocker.transforms = Placement(0.0, 0.0, {0.0, 2.5, 0.0});
            blocker.shader = c.blockerShader;
            blocker.instance = &blockerInstance;
            scene.objects.push_back(blocker);
            scene.IndexObjects();
        }
        SceneLight light = MakeLight(c.kind, {1, 1, 1}, {0, 5, 0}, {0, -1, 0});
        light.castsShadows = c.castsShadows;
        scene.lights.push_back(light);
        probe_.transparency = c.transparency;
        // Put back to an impossible value so that a case whose floor is never shaded fails instead
        // of keeping the previous answer.
        probe_.diffuse = -1.0f;
        halvex::Image picture;
        ASSERT_EQ(Render(scene, {.width = 1, .height = 1}, picture).status, RenderStatus::kFinished) << c.what;
        EXPECT_NEAR(probe_.diffuse, c.diffuse, 1e-6) << c.what;
    }
}

TEST_F(RendererTest, HostColoursAtASample) {
    const v7::ShaderCallbackTable shader = Material(&HostColours);
    RenderScene scene = FloorScene(&shader);
    scene.lights.push_back(MakeLight(LightKind::kOmni, {0.8, 0.6, 0.4}, {0, 5, 0}, {0, -1, 0}));
    scene.ambient = {0.1, 0.2, 0.3};
    scene.background = {0.5, 0.25, 1.0};
    halvex::Image picture;
    ASSERT_EQ(Render(scene, {.width = 1, .height = 1}, picture).status, RenderStatus::kFinished);
    // Red is 0.8 times a cosine of 1 times the factor 0.5. The ambient colour is not added, or the
    // result would be higher.
    EXPECT_FLOAT_EQ(probe_.lambert.x, 0.4f) << "light straight above, times the factor";
    EXPECT_FLOAT_EQ(probe_.lambert.z, 0.2f);
    EXPECT_FLOAT_EQ(probe_.ambient.y, 0.2f);
    // The scene has no environment image, so the background answers in its place.
    EXPECT_FLOAT_EQ(probe_.environment.z, 1.0f);
}

TEST_F(RendererTest, TracesStopAtTheDepthLimit) {
    const v7::ShaderCallbackTable mirror = Material(&Mirror);
    RenderScene scene = FloorScene(&mirror);
    scene.background = {0.2, 0.4, 0.6};
    struct Case {
        int32_t limit;
        int32_t answer;
        float blue;
    };
    // The answer is 0 in both cases, so only the colour tells them apart. With limit 0 the ray is
    // not followed and the result is black; with limit 1 it meets no object and brings back the
    // background, whose blue 0.6 becomes the byte 153.
    for (const Case& c : {Case{0, 0, 0.0f}, Case{1, 0, 0.6f}}) {
        halvex::Image picture;
        ASSERT_EQ(Render(scene, {.width = 1, .height = 1, .traceDepthLimit = c.limit}, picture).status,
                  RenderStatus::kFinished);
        EXPECT_EQ(probe_.traceAnswer, c.answer) << c.limit;
        EXPECT_FLOAT_EQ(probe_.traced.z, c.blue) << c.limit;
        EXPECT_EQ(picture.Pixel(0, 0)[2], std::lround(c.blue * 255)) << c.limit;
    }
}

TEST_F(RendererTest, ARefusedPreparationOrAStopEndsTheRender) {
    const v7::ShaderCallbackTable shader = Material(&LitSurface);
    const RenderScene scene = FloorScene(&shader);
    halvex::Image picture;
    // Zero and a negative answer both count as a refusal, and the error text must contain the
    // number.
    for (int32_t answer : {0, -100}) {
        probe_.prepareAnswer = answer;
        probe_.freed = 0;
        const RenderOutcome outcome = Render(scene, {.width = 4, .height = 4}, picture);
        EXPECT_EQ(outcome.status, RenderStatus::kFailed);
        EXPECT_NE(outcome.error.find(std::to_string(answer)), std::string::npos);
        EXPECT_EQ(probe_.freed, 1) << "the refusing shader is released too";
    }
    // Needed before the next check, since a refusal would end the render as failed rather than
    // stopped.
    probe_.prepareAnswer = 1;
    // The callback asks for a stop from the first time it is called.
    EXPECT_EQ(Render(scene, {.width = 40, .height = 40, .threads = 4}, picture, [] { return true; }).status,
              RenderStatus::kStopped);
    EXPECT_EQ(Render(scene, {.width = 0, .height = 4}, picture).status, RenderStatus::kFailed);
}

// The sample and the context are blank and belong to no render. The colours start at 1 so that a 0
// afterwards shows the service cleared them rather than leaving them alone.
TEST_F(RendererTest, ServicesOutsideARenderAnswerNothing) {
    v7::HostSample sample{};
    halvex::Vector3Value colour{1, 1, 1}, second{1, 1, 1};
    v7::HostRay ray;
    EXPECT_EQ(Service<v7::shading::Trace>()(&colour, &sample, &ray, 1e6f, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(colour.x, 0.0f);
    colour = {1, 1, 1};
    Service<v7::shading::IlluminateWithModel>()(&sample, &colour, &second, &Lambert, nullptr);
    EXPECT_EQ(colour.x, 0.0f);
    EXPECT_EQ(second.x, 0.0f);
    colour = {1, 1, 1};
    Service<v7::shading::DefaultIllumination>()(&sample, &colour, &second, 1.0f);
    EXPECT_EQ(colour.y, 0.0f);
    v7::HostRenderContext context{};
    // Outside a render the count is 1, not 0, while the description is null and must be checked
    // before use.
    EXPECT_EQ(Service<v7::shading::ThreadCount>()(&context), 1);
    EXPECT_EQ(Service<v7::shading::RenderDescription>()(&context, 0), nullptr);
}

}  // namespace
