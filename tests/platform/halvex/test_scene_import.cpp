// Scene files read into documents.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "scene_import.h"
#include "support/host_fixture.h"
#include "support/temp_folder.h"

namespace {

using halvex::Element;

const std::filesystem::path kModels = "/usr/share/assimp/models";

class SceneImport : public testing_support::HostTest {
protected:
    // The document of a model of the test-model package; skips the test when the package is absent.
    Element* Import(const std::string& model) {
        const std::filesystem::path path = kModels / model;
        if (!std::filesystem::exists(path)) return nullptr;
        std::string error;
        document_ = halvex::ImportScene(path.string(), error);
        EXPECT_NE(document_, nullptr) << error;
        return document_;
    }
    void TearDown() override {
        halvex::FreeElement(document_);
        HostTest::TearDown();
    }

    static std::vector<Element*> OfType(Element& document, int32_t type) {
        std::vector<Element*> found;
        const std::function<void(Element*)> walk = [&](Element* first) {
            for (Element* object = first; object; object = object->next) {
                if (object->type == type) found.push_back(object);
                walk(object->firstChild);
            }
        };
        walk(halvex::FirstObject(document));
        return found;
    }

    Element* document_ = nullptr;
};

#define IMPORT_OR_SKIP(model)                                                                \
    Element* document = Import(model);                                                     \
    if (!document && !std::filesystem::exists(kModels / model))                              \
        GTEST_SKIP() << "the test models (Debian package assimp-testmodels) are not installed"; \
    ASSERT_NE(document, nullptr)

TEST_F(SceneImport, SkinnedMeshWithBonesWeightsAndAnimation) {
    IMPORT_OR_SKIP("glTF2/simple_skin/simple_skin.gltf");
    const std::vector<Element*> meshes = OfType(*document, halvex::kTypePolygonObject);
    const std::vector<Element*> bones = OfType(*document, halvex::kTypeBone);
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_EQ(bones.size(), 2u);
    const Element& mesh = *meshes.front();
    EXPECT_EQ(halvex::PointCount(mesh), 10);
    EXPECT_EQ(halvex::FindTag(mesh, halvex::kTypePolygonTag)->polygons.size(), 8u);
    EXPECT_EQ(halvex::FindTag(mesh, halvex::kTypeNormalTag)->corners.size(), 8u);
    EXPECT_EQ(bones[1]->parent, bones[0]) << "the second joint hangs below the first";

    const Element* weights = halvex::FindTag(mesh, halvex::kTypeWeightTag);
    ASSERT_NE(weights, nullptr);
    ASSERT_EQ(weights->boneWeights.size(), 2u);
    for (std::size_t point = 0; point < 10; ++point) {
        float sum = 0;
        for (const halvex::BoneWeights& map : weights->boneWeights) sum += map.weights[point];
        EXPECT_NEAR(sum, 1.0f, 1e-6f) << point;
    }

    // The file turns the second joint about z: 12 keys half a second apart.
    const std::vector<halvex::TransformKey>& track = bones[1]->track;
    ASSERT_EQ(track.size(), 12u);
    const float turns[] = {0, 0.383f, 0.707f, 0.707f, 0.383f, 0, 0, -0.383f, -0.707f, -0.707f, -0.383f, 0};
    for (std::size_t i = 0; i < track.size(); ++i) {
        EXPECT_NEAR(track[i].time, 0.5f * static_cast<float>(i), 1e-5f) << i;
        EXPECT_NEAR(std::fabs(track[i].rotation.z), std::fabs(turns[i]), 1e-3f) << i;
        EXPECT_NEAR(std::fabs(track[i].rotation.w), std::sqrt(1 - turns[i] * turns[i]), 1e-3f) << i;
    }
    EXPECT_TRUE(bones[0]->track.empty());
    EXPECT_EQ(halvex::ReadLong(document->settings, halvex::kDocumentFrameRate, 0), halvex::kImportFrameRate);
}

TEST_F(SceneImport, TexturedBoxWithItsMaterialAndCoordinates) {
    IMPORT_OR_SKIP("glTF2/BoxTexcoords-glTF/boxTexcoords.gltf");
    const std::vector<Element*> meshes = OfType(*document, halvex::kTypePolygonObject);
    ASSERT_EQ(meshes.size(), 1u);
    const Element& box = *meshes.front();
    const std::size_t polygons = halvex::FindTag(box, halvex::kTypePolygonTag)->polygons.size();
    EXPECT_EQ(polygons, 12u);
    EXPECT_EQ(halvex::PointCount(box), 24);
    const Element* coordinates = halvex::FindTag(box, halvex::kTypeUvwTag);
    ASSERT_NE(coordinates, nullptr);
    EXPECT_EQ(coordinates->corners.size(), polygons);

    const Element* texture = halvex::FindTag(box, halvex::kTypeTextureTag);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->link, nullptr);
    EXPECT_EQ(texture->link, halvex::FirstMaterial(*document));
    const halvex::Channel* color = halvex::FindChannel(*texture->link, halvex::kChannelColor);
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(color->enabled);
}

TEST_F(SceneImport, CamerasAndLights) {
    {
        IMPORT_OR_SKIP("Collada/cameras.dae");
        const std::vector<Element*> cameras = OfType(*document, halvex::kTypeCamera);
        ASSERT_EQ(cameras.size(), 3u);
        for (const Element* camera : cameras) EXPECT_GT(camera->camera.focalLength, 0) << "camera";
        EXPECT_EQ(document->view->sceneCamera, cameras.front());
        // The first stands at x = 10 of its parent and looks at its origin (the file's cameras look
        // down their negative z axis, the host's down the positive one).
        const halvex::Matrix3x4& first = cameras[0]->local;
        EXPECT_NEAR(first.offset.x, 10, 1e-4);
        EXPECT_NEAR(first.zAxis.x, -1, 1e-6);
        EXPECT_NEAR(first.yAxis.y, 1, 1e-6);
        // The second is orthographic, 6 wide at 16:9: it sees a height of 3.375.
        EXPECT_EQ(cameras[0]->camera.projection, 0);
        EXPECT_EQ(cameras[1]->camera.projection, halvex::kProjectionParallel);
        EXPECT_NEAR(halvex::kParallelViewHeight / cameras[1]->camera.zoom, 3.375, 1e-3);
        EXPECT_NEAR(cameras[0]->camera.focalLength, 18 / std::tan(49.13434 / 2 * M_PI / 180), 1e-3);
        halvex::FreeElement(document_);
        document_ = nullptr;
    }
    {
        IMPORT_OR_SKIP("glTF2/cameras/Cameras.gltf");
        const std::vector<Element*> cameras = OfType(*document, halvex::kTypeCamera);
        ASSERT_EQ(cameras.size(), 2u);
        for (const Element* camera : cameras) {
            const halvex::Matrix3x4 placed = halvex::GlobalMatrix(*camera);
            EXPECT_NEAR(placed.offset.z, -3, 1e-5) << "once the node's translation";
            EXPECT_NEAR(placed.zAxis.z, 1, 1e-6) << "toward the plane at the origin";
        }
        EXPECT_EQ(cameras[1]->camera.projection, halvex::kProjectionParallel);
        EXPECT_NEAR(halvex::kParallelViewHeight / cameras[1]->camera.zoom, 2, 1e-4);
        halvex::FreeElement(document_);
        document_ = nullptr;
    }
    IMPORT_OR_SKIP("Collada/lights.dae");
    const std::vector<Element*> lights = OfType(*document, halvex::kTypeLight);
    EXPECT_FALSE(lights.empty());
    for (const Element* light : lights) {
        EXPECT_GE(halvex::ReadReal(light->settings, halvex::kLightBrightness, -1), 0);
        const int32_t kind = halvex::ReadLong(light->settings, halvex::kLightKind, -1);
        EXPECT_TRUE(kind == halvex::kLightPoint || kind == halvex::kLightSpot || kind == halvex::kLightDistant);
        // The file's lights, unturned in their nodes, shine down their negative z axis: the host's
        // down its positive one.
        if (kind != halvex::kLightPoint) {
            EXPECT_NEAR(light->local.zAxis.z, 1, 1e-6);
        }
    }
}

TEST_F(SceneImport, ShortMemoryLeavesNoPartialDocument) {
    IMPORT_OR_SKIP("glTF2/simple_skin/simple_skin.gltf");
    halvex::FreeElement(document_);
    document_ = nullptr;
    const std::string path = (kModels / "glTF2/simple_skin/simple_skin.gltf").string();
    const int64_t objects = host().LiveObjects();
    const std::size_t blocks = host().LiveBlocks();
    for (uint64_t n = 1;; ++n) {
        host().FailNthAllocation(n);
        std::string error;
        Element* imported = halvex::ImportScene(path, error);
        host().FailNthAllocation(0);
        if (imported) {
            halvex::FreeElement(imported);
            break;
        }
        EXPECT_NE(error.find("memory"), std::string::npos) << n << ": " << error;
        EXPECT_EQ(host().LiveObjects(), objects) << n;
        EXPECT_EQ(host().LiveBlocks(), blocks) << n;
    }
}

TEST_F(SceneImport, UnreadableFilesGiveAnErrorAndNoDocument) {
    testing_support::TempFolder folder;
    folder.Write("broken.gltf", "{ \"asset\": { \"version\": \"2.0\" }, \"nodes\": [ { \"mesh\": 7 } ] ");
    for (const std::string& path : {folder.File("missing.obj"), folder.File("broken.gltf")}) {
        std::string error;
        EXPECT_EQ(halvex::ImportScene(path, error), nullptr) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

}  // namespace
