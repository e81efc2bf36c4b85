#pragma once
// One pixel of a render by the stand-in renderer: the camera looks at the centre of a floor (the
// preview plane, normal +y) that carries the shader's material, lit by the test's lights. The
// shader is registered and the renderer calls it through its registered callbacks. The pixel's own
// sample (the camera ray's hit) gets per-component buffers as the host's multipass hands them: one
// per light of each kind, holding what the test put there. After the render the test reads that
// sample's outputs and the buffers.

#include <gtest/gtest.h>

#include <vector>

#include "halvex/v7/sample.h"
#include "plugin_registry.h"
#include "renderer.h"
#include "renderer_scene.h"

namespace testing_support {

// A highlight light hidden from the floor's centre and an area light where the case puts it: in front
// of the floor with its mirror direction pointing away from the camera, or behind the floor. What the
// shaders that drop the first one's value show (HiddenLightAndAreaLightAt).
struct AreaLightCase {
    const char* what;
    halvex::render::Vec3 position;
    float color;
};
inline constexpr AreaLightCase kAreaLightCases[] = {{"in front, mirrored away", {0.0, 1.2, -1.6}, 0.0f},
                                                    {"behind", {0.0, -1.2, 1.6}, 0.6f}};

// The diffuse colour and the first highlight layer white at brightness 1, the layer on with exponent
// 1 and strength 1, of a record with the field names SILPO and GRUVA share.
template <typename S>
void WhiteDiffuseAndHighlight(S& s) {
    s.diffuseColor = s.specular1Color = s.specular1EdgeColor = {1.0f, 1.0f, 1.0f};
    s.diffuseBrightness = s.specular1Brightness = s.specular1EdgeBrightness = 1.0f;
    s.specular1Enabled = 1;
    s.specular1Size = 2.0f;
    s.specular1Strength = s.specular1EdgeStrength = 1.0f;
}

// The buffers of one sample: the per-light ones as the host fills them, the rest as the shader writes them.
struct HostBuffers {
    std::vector<halvex::Vector3Value> diffuseLights, specularLights;
    halvex::Vector3Value ambient{}, diffuse{}, facing{}, transparency{}, reflection{}, environment{}, specular{};
    float specularSize = 0.0f, tint = 0.0f;
};

template <typename Base, int32_t (*RegisterShader)(), int32_t ShaderId>
class LitRenderTest : public Base {
protected:
    using Vec3 = halvex::render::Vec3;
    using HostSample = halvex::v7::HostSample;

    void SetUp() override {
        Base::SetUp();
        ASSERT_NE(RegisterShader(), 0);
        const halvex::RegisteredPlugin* plugin =
            halvex::PluginRegistry::Instance().Registered(halvex::v7::kShaderPluginType, ShaderId);
        ASSERT_NE(plugin, nullptr);
        shader_ = plugin->shader;
        evaluate_ = shader_.EvaluateSurface;
        shader_.EvaluateSurface = &EvaluateWithBuffers;
        current_ = this;
        LookFrom({0.0, 3.0, 0.0});
    }
    void TearDown() override {
        current_ = nullptr;
        Base::TearDown();
    }

    // The camera at `position`, looking at the floor's centre.
    void LookFrom(const Vec3& position) {
        scene_.camera.position = position;
        scene_.camera.target = {};
        scene_.camera.up = position.x == 0.0 && position.z == 0.0 ? Vec3{0.0, 0.0, 1.0} : Vec3{0.0, 1.0, 0.0};
    }
    // An object without material in the way: the unit sphere about `centre`.
    void AddOccluder(const Vec3& centre) {
        halvex::render::SceneObject sphere;
        sphere.transforms = halvex::render::Placement(0.0, 0.0, centre);
        scene_.objects.push_back(sphere);
    }

    // A red light straight above; the host fills one diffuse and one specular light buffer with 0.5
    // and its specular colour buffer with 0.3.
    void RedLightAboveWithBuffers() {
        scene_.lights = {halvex::render::MakeLight(halvex::render::LightKind::kDistant, {1.0, 0.0, 0.0}, {},
                                                   {0.0, -1.0, 0.0})};
        buffers_.diffuseLights = buffers_.specularLights = {{0.5f, 0.5f, 0.5f}};
        buffers_.specular = {0.3f, 0.3f, 0.3f};
    }
    // The camera at (0, 1.8, -2.4); a highlight light of colour 4 straight above, hidden from the
    // floor's centre by the unit sphere about (0, 3, 0); an area light at `position`. With exponent 1
    // the hidden light's highlight is 4 x 0.6 and the host's illumination gives the area light 0.6,
    // the cosine to the camera.
    void HiddenLightAndAreaLightAt(const Vec3& position) {
        using halvex::render::LightKind;
        LookFrom({0.0, 1.8, -2.4});
        scene_.objects.clear();
        AddOccluder({0.0, 3.0, 0.0});
        scene_.lights = {halvex::render::MakeLight(LightKind::kDistant, {4.0, 4.0, 4.0}, {}, {0.0, -1.0, 0.0}),
                         halvex::render::MakeLight(LightKind::kArea, {1.0, 1.0, 1.0}, position, {0.0, 0.0, 1.0})};
    }

    // Renders the pixel with the instance's material; the sample of the pixel's hit as the shader
    // left it (its records and rays are gone).
    const HostSample& RenderPixel(halvex::v7::ShaderInstanceData& block) {
        halvex::render::RenderScene scene = scene_;
        halvex::render::SceneObject floor;
        floor.shape = halvex::render::PreviewShape::kPlane;
        floor.transforms = halvex::render::Placement(0.0, 0.0, {});
        floor.shader = &shader_;
        floor.instance = &block;
        scene.objects.insert(scene.objects.begin(), floor);
        scene.IndexObjects();
        seen_ = {};
        halvex::Image picture;
        EXPECT_EQ(halvex::render::Render(scene, {.width = 1, .height = 1}, picture).status,
                  halvex::render::RenderStatus::kFinished);
        EXPECT_NE(seen_.viewRay, nullptr) << "the camera's ray met the floor";
        return seen_;
    }

    halvex::render::RenderScene scene_;  // the lights and the objects besides the floor
    HostBuffers buffers_;

private:
    static void EvaluateWithBuffers(halvex::v7::ShaderInstanceData* block, HostSample* sample) {
        LitRenderTest& test = *current_;
        if (sample->traceDepth != 0) {
            test.evaluate_(block, sample);
            return;
        }
        HostBuffers& b = test.buffers_;
        std::vector<halvex::Vector3Value*> diffuse, specular;
        for (halvex::Vector3Value& light : b.diffuseLights) diffuse.push_back(&light);
        for (halvex::Vector3Value& light : b.specularLights) specular.push_back(&light);
        halvex::v7::HostPassBuffers record{diffuse.data(),         static_cast<int32_t>(diffuse.size()),
                                           specular.data(),        static_cast<int32_t>(specular.size()),
                                           &b.ambient,             &b.diffuse,
                                           &b.facing,              &b.transparency,
                                           &b.reflection,          &b.environment,
                                           &b.specular,            &b.specularSize,
                                           &b.tint};
        sample->passBuffers = &record;
        test.evaluate_(block, sample);
        sample->passBuffers = nullptr;
        test.seen_ = *sample;
    }

    static inline LitRenderTest* current_ = nullptr;
    halvex::v7::ShaderCallbackTable shader_{};
    void (*evaluate_)(halvex::v7::ShaderInstanceData*, HostSample*) = nullptr;
    HostSample seen_{};
};

}  // namespace testing_support
