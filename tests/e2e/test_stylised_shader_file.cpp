// Stylised shaders in the export scene's shader palette, written to a file by the export's write
// call and read back by the test reader: every block holds the values its shader answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "exporter/export_scene_context.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/w3d/block_types.h"
#include "stylised_shader_fakes.h"
#include "support/host_fixture.h"
#include "support/temp_folder.h"
#include "w3d_contents.h"
#include "w3d_test_support.h"

namespace {

using namespace scx;
using w3d_test::Held;

class StylisedShaderFile : public testing_support::HostTest {
protected:
    // The host side is set up first and the scene is initialised on top of it; a failure here is
    // fatal, so the test body does not run with a half-made scene.
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_EQ(scene_.Initialize(), ResultOk);
    }
    // Undoes the setup in reverse: the scene is released while the host still stands, then the
    // registry index is reset so that nothing of it carries over to the next test.
    void TearDown() override {
        scene_.Release();
        ResetComponentRegistryIndexForTests();
        HostTest::TearDown();
    }

    // A shader of the scene, stamped with it when the file is written.
    template <typename Shader>
    Held<Shader> MakeShader(uint32_t attributes) {
        // The shader is tied to the scene's graph by Initialize before its attributes are set.
        // Placing it in the palette or in a chain is left to the caller.
        Held<Shader> shader(new Shader());
        shader->AddRef();
        EXPECT_EQ(shader->Initialize(scene_.GetSceneGraph()), ResultOk);
        shader->SetAttributes(attributes);
        return shader;
    }
    void Place(const char* name, ComponentBase* shader) {
        // Add reports the index of the new entry, and the shader is then put at that index. A
        // failed assertion leaves just this helper, not the test that called it.
        uint32_t index = 0;
        ASSERT_EQ(scene_.GetShaderPalette()->Add(name, &index), ResultOk);
        ASSERT_EQ(scene_.GetShaderPalette()->SetResourcePtr(index, shader), ResultOk);
    }

    ExportSceneContext scene_;
};

template <typename Shader>
std::vector<float> FloatsOf(Shader& shader, std::initializer_list<uint32_t> numbers) {
    // Asks the shader itself for the values, in the order of the numbers given, so the expected
    // list has to follow the order in the file's block. The reference from emplace_back is used
    // before the next one is added, since growth of the vector would make it dangle.
    std::vector<float> values;
    for (uint32_t number : numbers) {
        float& value = values.emplace_back();
        EXPECT_EQ(shader.GetFloat(number, &value), ResultOk);
    }
    return values;
}

TEST_F(StylisedShaderFile, EveryStylisedBlockReadsBackAsItsShader) {
    // "toon": a lit-texture shader with an inker and a painter behind it; "etch" and "dots" alone.
    LitTextureShaderInterface* toon = nullptr;
    ASSERT_EQ(scene_.CreateShader("toon", &toon, nullptr, true), ResultOk);
    Held<LitTextureShaderInterface> heldToon(toon);
    // Each shader gets attributes of its own, so a block written from the wrong shader shows up in
    // the comparison.
    Held<w3d_test::FakeInkerShader> inker = MakeShader<w3d_test::FakeInkerShader>(0x101);
    Held<w3d_test::FakePainterShader> painter = MakeShader<w3d_test::FakePainterShader>(0x202);
    Held<w3d_test::FakeEngraverShader> engraver = MakeShader<w3d_test::FakeEngraverShader>(0x303);
    Held<w3d_test::FakeNewsprintShader> newsprint = MakeShader<w3d_test::FakeNewsprintShader>(0x404);
    // Index 0 stands for number 32, so the ones at indexes 1, 2 and 4 turn on 33, 34 and 36.
    const uint32_t switches[] = {0, 1, 1, 0, 1};  // 32 to 36
    std::copy(std::begin(switches), std::end(switches), inker->switches);
    // The order of linking gives the chain numbers expected below: the inker directly behind
    // "toon" is 1, the painter behind the inker is 2.
    ASSERT_EQ(toon->SetChainedShader(inker.get()), ResultOk);
    ASSERT_EQ(inker->SetChainedShader(painter.get()), ResultOk);
    Place("etch", engraver.get());
    Place("dots", newsprint.get());

    testing_support::TempFolder folder;
    const std::string path = folder.File("stylised.w3d");
    ASSERT_EQ(scene_.WriteToPath(path.c_str(), 0xFFFF, 1000, 1000, 1000), ResultOk);
    e2e::W3dContents contents;
    ASSERT_TRUE(e2e::ReadW3dFile(path, contents));

    // Both type and name must match, because the chained blocks also carry the name "toon".
    const auto lit = std::find_if(contents.blocks.begin(), contents.blocks.end(), [](const e2e::W3dBlock& block) {
        return block.type == block_type::LitTextureShaderBlock && e2e::LeadingName(block.data) == "toon";
    });
    EXPECT_NE(lit, contents.blocks.end());
    // Fatal, since entries 0 to 3 are read below: two chained blocks, then the two shaders that
    // stand alone.
    ASSERT_EQ(contents.stylisedShaders.size(), 4u);

    const e2e::W3dStylisedShader& inked = contents.stylisedShaders[0];
    EXPECT_EQ(inked.type, block_type::InkerShaderBlock);
    EXPECT_EQ(inked.name, "toon");
    EXPECT_EQ(inked.chainNumber, 1u);
    EXPECT_EQ(inked.attributes, 0x101u);
    // The whole word is compared, here 0x58, so the switches 32 and 35, which are off, must leave
    // no bit behind.
    EXPECT_EQ(inked.switches, 0x08 | 0x40 | 0x10);  // 33, 34, 36
    EXPECT_EQ(inked.floats, FloatsOf(*inker.get(), {38, 39, 40}));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(inked.colour[k], inker->colour[k]) << k;

    const e2e::W3dStylisedShader& painted = contents.stylisedShaders[1];
    EXPECT_EQ(painted.type, block_type::PainterShaderBlock);
    EXPECT_EQ(painted.name, "toon");
    EXPECT_EQ(painted.chainNumber, 2u);
    EXPECT_EQ(painted.attributes, 0x202u);
    std::vector<uint32_t> words;
    // Each round adds a zero word and lets the shader fill it in place.
    for (uint32_t number : {25, 28, 29, 30}) EXPECT_EQ(painter->GetWord(number, &words.emplace_back()), ResultOk);
    EXPECT_EQ(painted.words, words);
    EXPECT_EQ(painted.floats, FloatsOf(*painter.get(), {26, 27}));

    const struct {
        const char* name;
        uint32_t type;
        uint32_t attributes;
        std::vector<float> floats;
    } alone[] = {
        {"etch", block_type::EngraverShaderBlock, 0x303, FloatsOf(*engraver.get(), {24, 25, 26})},
        {"dots", block_type::NewsprintShaderBlock, 0x404, FloatsOf(*newsprint.get(), {24, 25})},
    };
    // The first two entries belong to the chain, so "etch" is entry 2 and "dots" entry 3. Their
    // chain number is 0, as they hang behind no other shader.
    for (size_t i = 0; i < std::size(alone); ++i) {
        const e2e::W3dStylisedShader& read = contents.stylisedShaders[2 + i];
        EXPECT_EQ(read.type, alone[i].type) << alone[i].name;
        EXPECT_EQ(read.name, alone[i].name);
        EXPECT_EQ(read.chainNumber, 0u) << alone[i].name;
        EXPECT_EQ(read.attributes, alone[i].attributes) << alone[i].name;
        EXPECT_EQ(read.floats, alone[i].floats) << alone[i].name;
    }
}

}  // namespace
