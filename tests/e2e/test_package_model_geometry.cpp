// Models of Debian's assimp test models converted in-process, written as a W3D file and read back
// by the test decoder: every model equals what was written at every resolution, its faces and
// neighbour rings exactly, its vertices within a quantisation step of the compiled input.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "decoded_mesh_checks.h"
#include "exporter/document_conversion.h"
#include "exporter/export_driver.h"
#include "exporter/export_scene_context.h"
#include "scene_import.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/adjacency_resolution_controller.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/resolution_controller.h"
#include "support/host_fixture.h"
#include "support/temp_folder.h"
#include "w3d_contents.h"

namespace {

using namespace scx;
using w3d_test::MeshValues;

const std::string kModels = "/usr/share/assimp/models/";

// A model of the export scene, its input as compiled, and the controllers that move its meshes and
// its neighbour rings.
struct WrittenModel {
    ModelDataInterface* data = nullptr;
    SCXMeshGroup* group = nullptr;
    std::vector<MeshValues> input;
    ResolutionController* controller = nullptr;
    AdjacencyResolutionController* rings = nullptr;  // the model's own, with neighbour data
    uint32_t stepsChecked = 0;
    bool differs = false;  // the first difference says it
};

class PackageModelGeometry : public testing_support::HostTest, public testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        for (auto& [name, model] : models_) {
            ResolutionController::Destroy(model.controller);
            if (model.data) model.data->Release();
        }
        models_.clear();
        scene_.Release();
        ResetComponentRegistryIndexForTests();
        HostTest::TearDown();
    }

    void Convert(const std::string& file) {
        std::string error;
        halvex::Element* document = halvex::ImportScene(kModels + file, error);
        ASSERT_NE(document, nullptr) << error;
        options_.SetDefaults();
        options_.animation = 0;
        options_.preview = 0;
        ASSERT_EQ(scene_.Initialize(), ResultOk);
        const DocumentConversion conversion = ConvertDocument(halvex::AsHandle(document), options_, &scene_);
        halvex::FreeElement(document);
        ASSERT_EQ(conversion.First(), ResultOk);
    }

    // Every model of the scene at full resolution, its input kept before the write changes it.
    void KeepInput() {
        PaletteInterface* palette = scene_.GetModelPalette();
        uint32_t index = 0;
        for (ResultCode at = palette->First(&index); Succeeded(at); at = palette->Next(&index)) {
            TextString name;
            ModelResourceInterface* resource = nullptr;
            ASSERT_EQ(palette->GetName(index, &name), ResultOk);
            void** out = reinterpret_cast<void**>(&resource);
            if (Failed(palette->GetResourcePtr(index, &ModelResourceInterface::kIid, out))) continue;
            WrittenModel& model = models_[name.Text()];
            model.data = resource->GetModelData();
            RenderUpdateSet* set = nullptr;
            const bool progressive = model.data && Succeeded(model.data->GetMeshGroup(&model.group)) && model.group &&
                                     Succeeded(model.data->GetUpdateRecords(&set)) && set;
            if (progressive && model.group->adjacency) {
                EXPECT_EQ(resource->GetAdjacencyController(&model.rings), ResultOk) << name.Text();
            }
            resource->Release();
            if (!progressive) continue;
            for (uint32_t j = 0; j < model.group->count; ++j) {
                SCXMesh* mesh = model.group->GetMesh(j);
                ASSERT_EQ(FacesInUse(mesh), mesh->GetMaxFaceCount()) << name.Text();
                model.input.push_back(w3d_test::ValuesOf(mesh));
            }
            model.controller = ResolutionController::Create();
            ASSERT_EQ(model.controller->Initialize(model.group, set), ResultOk);
        }
    }

    // Reads the file; after every step each model must stand as the written one at that resolution.
    void ReadBack(const std::string& path, e2e::W3dContents& contents) {
        const auto prepare = [&](const std::string& name, w3d_test::ModelDecoder& decoder) {
            const auto found = models_.find(name);
            if (found == models_.end() || !found->second.controller) return;
            WrittenModel& model = found->second;
            decoder.afterStep = [&model, &decoder, name](uint32_t step) {
                ++model.stepsChecked;
                if (model.differs) return;
                model.controller->SetResolution(step + 1);
                if (model.rings) model.rings->SetResolution(step + 1);
                const testing::AssertionResult same = w3d_test::ModelAsWritten(decoder, *model.group, model.input);
                EXPECT_TRUE(same) << name << " at resolution " << step + 1;
                model.differs = !same;
            };
        };
        ASSERT_TRUE(e2e::ReadW3dFile(path, contents, prepare));
    }

    ExportOptions options_;
    ExportSceneContext scene_;
    std::map<std::string, WrittenModel> models_;
};

TEST_P(PackageModelGeometry, DecodesToTheCompiledInputAtEveryResolution) {
    Convert(GetParam());
    KeepInput();
    testing_support::TempFolder folder;
    const std::string path = folder.File("model.w3d");
    ASSERT_EQ(scene_.WriteToPath(path.c_str(), kAllPalettes, options_.quality23, options_.quality1, options_.quality12),
              ResultOk);
    e2e::W3dContents contents;
    ReadBack(path, contents);

    size_t checked = 0;
    for (auto& [name, model] : models_) {
        if (!model.controller) continue;
        const auto decoded = contents.models.find(name);
        ASSERT_NE(decoded, contents.models.end()) << name;
        EXPECT_EQ(model.stepsChecked, decoded->second.resolutionCount) << name;
        model.controller->SetResolution(decoded->second.resolutionCount);
        if (model.rings) model.rings->SetResolution(decoded->second.resolutionCount);
        for (uint32_t j = 0; j < model.group->count; ++j)
            EXPECT_TRUE(w3d_test::ReadAsKept(decoded->second.meshes.at(j), model.group->GetMesh(j)))
                << name << " mesh " << j;
        checked += model.stepsChecked > 0;
    }
    EXPECT_GT(checked, 0u);
}

// The cube of box.blend, the unnamed FBX cubes, the spider, the duck, the teapots and Wuson: files
// whose updates often go out a step before they take effect.
INSTANTIATE_TEST_SUITE_P(Files, PackageModelGeometry,
                         testing::Values("BLEND/box.blend", "FBX/cubes_nonames.fbx", "OBJ/spider.obj",
                                         "Collada/duck.dae", "Collada/teapots.DAE", "AC/Wuson.ac"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
