// The write manager: palette walks, the language block, and the file the blocks end up in.

#include <vector>

#include "model_decoder.h"
#include "scene_test_items.h"
#include "scene_write_fixture.h"
#include "scx/scene/light_node.h"
#include "scx/scene/light_resource.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/palette.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/little_endian.h"
#include "scx/w3d/write_manager.h"
#include "writer_models.h"

namespace {

using namespace scx;
using namespace w3d_test;

// Runs the write manager on small scenes and checks the file it makes as a list of typed records.
// The fixture creates a fresh manager and an empty data block; a test fills palettes where it
// needs them, initialises the manager and calls Write, which passes the block on as the output
// buffer. RecordsOf then cuts the bytes into records, whose types, order and data are compared.
// Entries have to be stamped, and their palette chosen in the mask, to reach the file.
struct Record {
    uint32_t type;
    std::vector<uint8_t> data;
};

std::vector<Record> RecordsOf(const std::vector<uint8_t>& file) {
    std::vector<Record> records;
    // A record starts with eight bytes, its type and its data size, both little-endian. Fewer than
    // eight bytes left over end the walk.
    for (size_t at = 0; at + 8 <= file.size();) {
        const uint32_t type = LoadLittleEndian32(&file[at]), size = LoadLittleEndian32(&file[at + 4]);
        records.push_back({type, std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + size)});
        // The size counts the data alone, while the next record starts at a multiple of four: a
        // size of 3 moves on by 8 + 4 = 12 bytes, a size of 4 by 12 as well, and a size of 5 by
        // 16.
        at += 8 + (size + 3) / 4 * 4;
    }
    return records;
}

class WriteManagerTest : public SceneWriteTest {
protected:
    void SetUp() override {
        SceneWriteTest::SetUp();
        manager_ = Create<WriteManagerInterface>(clsid::CSCXWriteManager);
        file_ = Create<DataBlockInterface>(clsid::CSCXDataBlock);
    }
    void TearDown() override {
        // Both are dropped before the base class tears down, because as members they would
        // otherwise live until the fixture itself is destroyed.
        manager_.Reset();
        file_.Reset();
        SceneWriteTest::TearDown();
    }
    // The manager writes to a buffer interface, so the data block is asked for that side of
    // itself. The reference this gives is released before returning, whatever the result was.
    ResultCode Write(uint32_t mask) {
        WriteBufferInterface* buffer = nullptr;
        file_->QueryInterface(&WriteBufferInterface::kIid, reinterpret_cast<void**>(&buffer));
        const ResultCode result = manager_->Write(buffer, mask);
        buffer->Release();
        return result;
    }
    // Adds an item of this scene graph to the model palette, stamped or not.
    void AddModel(const char* name, ComponentBase* resource, bool stamped) {
        PaletteInterface* models = nullptr;
        ASSERT_EQ(scene_->GetPalette(kModelPalette, &models), ResultOk);
        uint32_t index = 0;
        ASSERT_EQ(models->Add(name, &index), ResultOk);
        ASSERT_EQ(models->SetResourcePtr(index, resource), ResultOk);
        models->Release();
        SceneResourceInterface* element = nullptr;
        ASSERT_EQ(resource->QueryInterface(&SceneResourceInterface::kIid, reinterpret_cast<void**>(&element)), ResultOk);
        // An entry left unstamped stays in the palette but is passed over by the write.
        if (stamped) element->Stamp();
        element->Release();
    }

    Held<WriteManagerInterface> manager_;
    Held<DataBlockInterface> file_;
};

TEST_F(WriteManagerTest, RefusesToWriteBeforeInitialize) {
    EXPECT_EQ(Write(0), ResultNotInitialized);
    // The refusal comes before anything is written, so not even the file header is there.
    EXPECT_TRUE(BytesOf(file_.get()).empty());
    ASSERT_EQ(manager_->Initialize(core_.get()), ResultOk);
    // A second Initialize is refused with its own code, and the manager remains usable, as the
    // next call shows.
    EXPECT_EQ(manager_->Initialize(core_.get()), ResultAlreadyInitialized);
    EXPECT_EQ(manager_->SetPrecisionFactor(500, 64), ResultOk);
}

TEST_F(WriteManagerTest, EmptyMaskWritesHeaderPriorityAndLanguage) {
    ASSERT_EQ(manager_->Initialize(core_.get()), ResultOk);
    ASSERT_EQ(Write(0), ResultOk);
    const std::vector<Record> records = RecordsOf(BytesOf(file_.get()));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].type, block_type::FileHeaderBlock);
    EXPECT_EQ(records[1].type, block_type::PriorityChangeBlock);
    EXPECT_EQ(records[2].type, block_type::LanguageBlock);
    // The size field says 3 although the record takes 4 bytes after its header, because the
    // padding is not counted.
    EXPECT_EQ(records[2].data.size(), 3u);  // U8 kind, U16 id
    EXPECT_EQ(records[2].data[0], 0);
}

// Only stamped entries other than the default reach the file; the model then decodes whole.
TEST_F(WriteManagerTest, WritesStampedModelsThatDecodeWhole) {
    const ModelRecipe recipe{scene_testing::Torus(8, 6), 2, true, 0.0, 3};
    // The three models come from one recipe, so only the stamp and the place in the palette can
    // decide which of them is written.
    Held<ModelResourceInterface> stamped(MakeModelResource(scene_.get(), recipe));
    Held<ModelResourceInterface> unstamped(MakeModelResource(scene_.get(), recipe));
    Held<ModelResourceInterface> standard(MakeModelResource(scene_.get(), recipe));
    AddModel("written", stamped.get(), true);
    AddModel("skipped", unstamped.get(), false);
    PaletteInterface* models = nullptr;
    ASSERT_EQ(scene_->GetPalette(kModelPalette, &models), ResultOk);
    ASSERT_EQ(models->SetDefaultResourcePtr(standard.get()), ResultOk);
    models->Release();
    // The default is stamped too, so a missing stamp cannot be what keeps it out of the file.
    ASSERT_EQ(standard->Stamp(), ResultOk);
    ASSERT_EQ(manager_->Initialize(core_.get()), ResultOk);
    ASSERT_EQ(manager_->SetPrecisionFactor(1000, write_mask::kModels | write_mask::kMotions), ResultOk);
    ASSERT_EQ(Write(write_mask::kModels), ResultOk);

    ModelDecoder decoder;
    uint32_t declarations = 0;
    for (const Record& record : RecordsOf(BytesOf(file_.get()))) {
        // Skips the header, priority and language records. This relies on the types of the model
        // blocks lying in one unbroken range from the resource block to the update block.
        if (record.type < block_type::ModelResourceBlock || record.type > block_type::ModelUpdateBlock) continue;
        declarations += record.type == block_type::ModelResourceBlock;
        Held<DataBlockInterface> block = BlockOf(record.data, record.type);
        ASSERT_TRUE(decoder.Read(block.get()));
    }
    // One declaration means one model, and the name below shows which of the three it was.
    EXPECT_EQ(declarations, 1u);
    EXPECT_EQ(decoder.name, "written");
    EXPECT_EQ(decoder.steps.texCoord, 1.0f / 16384.0f);
    // A whole model has as many resolution steps decoded as it declares, and its meshes have
    // received the number of updates they announce.
    EXPECT_EQ(decoder.stepsDecoded, decoder.resolutionCount);
    for (const DecodedMesh& mesh : decoder.meshes) EXPECT_EQ(mesh.updatesApplied, mesh.updateCount);
}

// A model entry that is no modifier chain fails the write instead of leaving its model out.
TEST_F(WriteManagerTest, FailedModelWalkFailsTheWrite) {
    scene_testing::TestItem* item = scene_testing::TestItem::Make();
    item->Initialize(scene_.get());
    // It has to be stamped: the write would pass over an unstamped entry and never meet the item
    // that is no modifier.
    AddModel("not a model", static_cast<SceneResourceInterface*>(item), true);
    item->Release();
    ASSERT_EQ(manager_->Initialize(core_.get()), ResultOk);
    // The palette accepted the item without complaint, so the error first shows when the write
    // walks the entries.
    EXPECT_EQ(Write(write_mask::kModels), ResultUnsupported);
}

// A motion reaches the file as a motion block under its palette name.
TEST_F(WriteManagerTest, AMotionIsWrittenUnderItsName) {
    Held<SceneResourceInterface> motion = Create<SceneResourceInterface>(clsid::CSCXMotionResource);
    ASSERT_EQ(motion->Initialize(scene_.get()), ResultOk);
    ASSERT_EQ(motion->Stamp(), ResultOk);
    PaletteInterface* motions = nullptr;
    ASSERT_EQ(scene_->GetPalette(kMotionPalette, &motions), ResultOk);
    uint32_t index = 0;
    ASSERT_EQ(motions->Add("walk", &index), ResultOk);
    ASSERT_EQ(motions->SetResourcePtr(index, motion.get()), ResultOk);
    motions->Release();
    ASSERT_EQ(manager_->Initialize(core_.get()), ResultOk);
    ASSERT_EQ(Write(write_mask::kMotions), ResultOk);
    const std::vector<Record> records = RecordsOf(BytesOf(file_.get()));
    ASSERT_FALSE(records.empty());
    // With only motions in the mask, nothing follows the motion, so it is the last record.
    EXPECT_EQ(records.back().type, block_type::MotionBlock);
    // A name is stored as a 16-bit length, low byte first, and then its characters without a
    // terminator: 4, 0 and the four letters make the six bytes compared below.
    const std::vector<uint8_t> name = {4, 0, 'w', 'a', 'l', 'k'};
    EXPECT_EQ(std::vector<uint8_t>(records.back().data.begin(), records.back().data.begin() + 6), name);
}

// Nodes come first after the language block, then lights, materials and shaders, each under the
// name of its palette entry.
TEST_F(WriteManagerTest, WritesNodesLightsMaterialsAndShadersInThatOrder) {
    std::vector<Held<SceneResourceInterface>> items;
    // Makes an item, stamps it and enters it in the palette. It uses EXPECT because ASSERT returns
    // without a value, which a lambda returning a pointer does not allow. The returned pointer is
    // borrowed; the reference stays in items until the test ends.
    const auto place = [&](PaletteId id, const char* name, const ComponentGuid& classId) {
        Held<SceneResourceInterface> item = Create<SceneResourceInterface>(classId);
        EXPECT_EQ(item->Initialize(scene_.get()), ResultOk);
        EXPECT_EQ(item->Stamp(), ResultOk);
        PaletteInterface* palette = nullptr;
        EXPECT_EQ(scene_->GetPalette(id, &palette), ResultOk);
        uint32_t index = 0;
        EXPECT_EQ(palette->Add(name, &index), ResultOk);
        EXPECT_EQ(palette->SetResourcePtr(index, item.get()), ResultOk);
        palette->Release();
        SceneResourceInterface* raw = item.get();
        items.push_back(std::move(item));
        return raw;
    };
    // Placed in the reverse of the expected file order, shader first and nodes last, so the order
    // of the records cannot come from the order of adding.
    auto* shader = place(kShaderPalette, "chrome", clsid::CSCXShaderLitTexture);
    place(kMaterialPalette, "gold", clsid::CSCXMaterialResource);
    place(kLightPalette, "sun", clsid::CSCXLightResource);
    auto* root = place(kNodePalette, "root", clsid::CSCXGroup);
    auto* lamp = place(kNodePalette, "lamp", clsid::CSCXLight);
    Held<NodeInterface> parent;
    Held<LightNodeInterface> light;
    Held<LitTextureShaderInterface> litTexture;
    ASSERT_EQ(root->QueryInterface(&NodeInterface::kIid, reinterpret_cast<void**>(parent.Out())), ResultOk);
    ASSERT_EQ(lamp->QueryInterface(&LightNodeInterface::kIid, reinterpret_cast<void**>(light.Out())), ResultOk);
    ASSERT_EQ(shader->QueryInterface(&LitTextureShaderInterface::kIid, reinterpret_cast<void**>(litTexture.Out())),
              ResultOk);
    // The parent's name becomes part of the lamp's block, which is why root needs a palette entry
    // of its own.
    ASSERT_EQ(light->SetParent(parent.get()), ResultOk);
    // Index 1 is the entry "sun" in the light palette, and the lamp's block ends with that name.
    ASSERT_EQ(light->SetResourceIndex(1), ResultOk);
    ASSERT_EQ(litTexture->SetChannels(0), ResultOk);

    ASSERT_EQ(manager_->Initialize(core_.get()), ResultOk);
    ASSERT_EQ(Write(write_mask::kNodes | write_mask::kLights | write_mask::kMaterials | write_mask::kShaders), ResultOk);
    const std::vector<Record> records = RecordsOf(BytesOf(file_.get()));
    const uint32_t expected[] = {block_type::FileHeaderBlock,     block_type::PriorityChangeBlock,
                                 block_type::LanguageBlock,       block_type::GroupNodeBlock,
                                 block_type::LightNodeBlock,      block_type::LightResourceBlock,
                                 block_type::MaterialResourceBlock, block_type::LitTextureShaderBlock};
    // An ASSERT, because the loop below indexes expected by the number of records.
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].type, expected[i]) << i;
    // Each name takes two bytes of length plus its characters, so the sum is 6 + 6 + 3 + 64 + 5 =
    // 84 bytes.
    EXPECT_EQ(records[4].data.size(), 2 + 4u + 2 + 4 + 2 + 1 + 64 + 2 + 3);  // lamp, root, " ", matrix, sun
}

}  // namespace
