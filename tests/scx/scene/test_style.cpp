/*
 * Checks two scene components through their interfaces: a style, which holds one shader ID per
 * mesh, and a shader data object, which holds a set of typed slots. Two of the style tests use a
 * fake scene whose shader palette has two entries, so a name lookup goes from mesh index to stored
 * ID and from there into that palette. Each style test initialises the style with a scene before
 * asking for IDs or names, and the style is released before that scene. The shader data test needs
 * no scene and looks at start values, refused values and stored values in turn.
 */
#include <string>
#include <vector>

#include "fake_scene_graph.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/created_component_test.h"
#include "scx/scene/palette.h"
#include "scx/scene/scene_graph.h"
#include "scx/scene/shader_data.h"
#include "scx/scene/style.h"

namespace {

using namespace scx;

class StyleTest : public testing_support::CreatedComponentTest<StyleInterface> {
protected:
    StyleTest() : CreatedComponentTest(clsid::CSCXStyle) {}

    void SetUp() override {
        CreatedComponentTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXPalette, &shaders_), ResultOk);
        ASSERT_EQ(shaders_->Initialize(10, 0), ResultOk);
        uint32_t index = 0;
        // The default entry takes ID 0 and "Chrome" takes ID 1; the name tests rely on both.
        shaders_->SetDefault("DefaultShader", &index);
        shaders_->Add("Chrome", &index);
        scene_ = new scene_testing::FakeSceneGraph();
        scene_->AddRef();
        // This second reference is for the scene's palette slot; the one from CreateComponent
        // stays with the fixture until TearDown.
        shaders_->AddRef();
        scene_->palettes[kShaderPalette] = shaders_;
    }
    void TearDown() override {
        ReleaseAndClear(component_);  // before the scene it points at
        ReleaseAndClear(scene_);
        ReleaseAndClear(shaders_);
        CreatedComponentTest::TearDown();
    }

    std::vector<uint32_t> Ids(uint32_t count) {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < count; ++i) {
            // No test stores 99, so a getter that reports success without writing shows up in the
            // comparison.
            uint32_t id = 99;
            EXPECT_EQ(style_->GetShaderID(i, &id), ResultOk);
            ids.push_back(id);
        }
        // One index past the end must fail, which pins the mesh count as well as the IDs.
        uint32_t id = 99;
        EXPECT_EQ(style_->GetShaderID(count, &id), ResultOutOfRange);
        return ids;
    }

    // A reference to the base's pointer, so it follows component_ when SetUp fills it and when a
    // test releases it.
    StyleInterface*& style_ = component_;
    PaletteInterface* shaders_ = nullptr;
    scene_testing::FakeSceneGraph* scene_ = nullptr;
};

TEST_F(StyleTest, ResizingKeepsTheIdsItHoldsAndDrawsNewMeshesWithTheDefault) {
    EXPECT_EQ(style_->Initialize(2, nullptr), ResultInvalidPointer);
    ASSERT_EQ(style_->Initialize(2, scene_), ResultOk);
    EXPECT_EQ(Ids(2), (std::vector<uint32_t>{0, 0}));
    // Neither 5 nor 6 is an entry of the palette: the style stores IDs without looking them up,
    // and a bad one shows when its name is asked for.
    style_->SetShaderID(0, 5);
    style_->SetShaderID(1, 6);
    EXPECT_EQ(style_->SetShaderID(2, 7), ResultOutOfRange);
    ASSERT_EQ(style_->Initialize(3, scene_), ResultOk);
    // Growing from 2 to 3 keeps 5 and 6 and gives the new mesh the default shader's ID 0;
    // shrinking to 1 then drops the tail.
    EXPECT_EQ(Ids(3), (std::vector<uint32_t>{5, 6, 0}));
    ASSERT_EQ(style_->Initialize(1, scene_), ResultOk);
    EXPECT_EQ(Ids(1), (std::vector<uint32_t>{5}));

    // The growth from 1 to 4 meshes meets a failed allocation, and the old list must survive it.
    host().FailNthAllocation(1);
    EXPECT_EQ(style_->Initialize(4, scene_), ResultOutOfMemory);
    host().FailNthAllocation(0);
    EXPECT_EQ(Ids(1), (std::vector<uint32_t>{5}));
    EXPECT_EQ(style_->GetShaderID(0, nullptr), ResultInvalidPointer);
}

TEST_F(StyleTest, ShaderNamesComeFromTheShaderPalette) {
    ASSERT_EQ(style_->Initialize(3, scene_), ResultOk);
    style_->SetShaderID(0, 1);
    style_->SetShaderID(2, 4);  // a free entry
    TextString name;
    ASSERT_EQ(style_->GetShaderName(0, &name), ResultOk);
    EXPECT_STREQ(name.Text(), "Chrome");
    ASSERT_EQ(style_->GetShaderName(1, &name), ResultOk);
    EXPECT_STREQ(name.Text(), "DefaultShader");
    // The same result has two reasons: mesh 2 exists but its ID 4 has no palette entry, while mesh
    // 3 is past the three meshes.
    EXPECT_EQ(style_->GetShaderName(2, &name), ResultOutOfRange);
    EXPECT_EQ(style_->GetShaderName(3, &name), ResultOutOfRange);
    EXPECT_EQ(style_->GetShaderName(0, static_cast<TextString*>(nullptr)), ResultInvalidPointer);

    char buffer[5] = "####";
    // The size goes in as the room in the buffer and comes back as the full name length. With 4,
    // three characters and the terminator fit, while 13 counts "DefaultShader" without its
    // terminator.
    uint32_t size = 4;
    ASSERT_EQ(style_->GetShaderName(1, &size, buffer), ResultOk);
    EXPECT_EQ(size, 13u);
    EXPECT_STREQ(buffer, "Def");
    EXPECT_EQ(style_->GetShaderName(2, &size, nullptr), ResultOutOfRange);
    EXPECT_EQ(style_->GetShaderName(3, &size, nullptr), ResultOutOfRange);
    EXPECT_EQ(style_->GetShaderName(0, nullptr, buffer), ResultInvalidPointer);
}

// The style accepts a scene graph that was created but not initialised; the failure comes later,
// when a name lookup needs that scene.
TEST_F(StyleTest, ShaderNameNeedsAnInitialisedScene) {
    SceneGraphInterface* scene = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXSceneGraph, &scene), ResultOk);
    ASSERT_EQ(style_->Initialize(1, scene), ResultOk);
    TextString name;
    EXPECT_EQ(style_->GetShaderName(0, &name), ResultNotInitialized);
    // Released here because the scene goes on the next line, before TearDown would release the
    // style.
    ReleaseAndClear(component_);
    scene->Release();
}

class ShaderDataTest : public testing_support::CreatedComponentTest<ShaderDataInterface> {
protected:
    ShaderDataTest() : CreatedComponentTest(clsid::CSCXShaderData) {}
};

TEST_F(ShaderDataTest, SlotsStartEmptyAndRequiredOnesRefuseZero) {
    ShaderDataInterface& data = *component_;
    uint32_t word = 7;
    Matrix4 world;
    // The outputs start non-null, so reading back null proves that the getter wrote it.
    Matrix4* worldOut = &world;
    SCXMesh* mesh = nullptr;
    SCXMesh** meshSlot = &mesh;
    MeshTableEntry* entry = nullptr;
    MeshTableEntry** entrySlot = &entry;
    void* particles = &word;
    UVMapCache* record = nullptr;
    UVMapCache** recordSlot = &record;
    ASSERT_EQ(data.GetMeshCount(&word), ResultOk);
    EXPECT_EQ(word, 0u);
    ASSERT_EQ(data.GetWorldMatrix(&worldOut), ResultOk);
    EXPECT_EQ(worldOut, nullptr);
    ASSERT_EQ(data.GetMeshSlot(&meshSlot), ResultOk);
    EXPECT_EQ(meshSlot, nullptr);
    ASSERT_EQ(data.GetMeshTableEntry(&entrySlot), ResultOk);
    EXPECT_EQ(entrySlot, nullptr);
    ASSERT_EQ(data.GetParticleSlot(&particles), ResultOk);
    EXPECT_EQ(particles, nullptr);
    ASSERT_EQ(data.GetRenderRecordSlot(&recordSlot), ResultOk);
    EXPECT_EQ(recordSlot, nullptr);
    word = 7;
    ASSERT_EQ(data.GetSpare(&word), ResultOk);
    EXPECT_EQ(word, 0u);

    // A mesh count of 0 and null pointers are refused, except that the mesh table entry may be
    // null and the spare word may be 0.
    EXPECT_EQ(data.SetMeshCount(0), ResultInvalidPointer);
    EXPECT_EQ(data.SetWorldMatrix(nullptr), ResultInvalidPointer);
    EXPECT_EQ(data.SetMeshSlot(nullptr), ResultInvalidPointer);
    EXPECT_EQ(data.SetParticleSlot(nullptr), ResultInvalidPointer);
    EXPECT_EQ(data.SetRenderRecordSlot(nullptr), ResultInvalidPointer);
    EXPECT_EQ(data.SetMeshTableEntry(nullptr), ResultOk);
    EXPECT_EQ(data.SetSpare(0), ResultOk);
    EXPECT_EQ(data.GetMeshCount(nullptr), ResultInvalidPointer);
    EXPECT_EQ(data.GetWorldMatrix(nullptr), ResultInvalidPointer);
    EXPECT_EQ(data.GetMeshSlot(nullptr), ResultInvalidPointer);
    EXPECT_EQ(data.GetMeshTableEntry(nullptr), ResultInvalidPointer);
    EXPECT_EQ(data.GetParticleSlot(nullptr), ResultInvalidPointer);
    EXPECT_EQ(data.GetRenderRecordSlot(nullptr), ResultInvalidPointer);
    EXPECT_EQ(data.GetSpare(nullptr), ResultInvalidPointer);

    uint32_t particleSource = 0;
    ASSERT_EQ(data.SetMeshCount(1), ResultOk);
    ASSERT_EQ(data.SetWorldMatrix(&world), ResultOk);
    // mesh, entry and record still hold null here: the component keeps the addresses of these
    // variables, and the checks below compare addresses, not contents.
    ASSERT_EQ(data.SetMeshSlot(&mesh), ResultOk);
    ASSERT_EQ(data.SetMeshTableEntry(&entry), ResultOk);
    ASSERT_EQ(data.SetParticleSlot(&particleSource), ResultOk);
    ASSERT_EQ(data.SetRenderRecordSlot(&record), ResultOk);
    ASSERT_EQ(data.SetSpare(3), ResultOk);
    data.GetMeshCount(&word);
    EXPECT_EQ(word, 1u);
    data.GetWorldMatrix(&worldOut);
    EXPECT_EQ(worldOut, &world);
    data.GetMeshSlot(&meshSlot);
    EXPECT_EQ(meshSlot, &mesh);
    data.GetMeshTableEntry(&entrySlot);
    EXPECT_EQ(entrySlot, &entry);
    data.GetParticleSlot(&particles);
    EXPECT_EQ(particles, &particleSource);
    data.GetRenderRecordSlot(&recordSlot);
    EXPECT_EQ(recordSlot, &record);
    data.GetSpare(&word);
    EXPECT_EQ(word, 3u);
}

}  // namespace
