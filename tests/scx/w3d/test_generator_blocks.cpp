// The generator and mesh-modifier blocks: head, body and style list of every kind, and chains that
// hold a modifier the encoder cannot write.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "element_writer_fixture.h"
#include "generator_fakes.h"
#include "scene_fixture.h"
#include "scx/foundation/w3d_result_codes.h"
#include "support/held_components.h"
#include "scx/scene/palette.h"
#include "scx/scene/plane_generator.h"
#include "scx/scene/solid_generators.h"
#include "scx/scene/style.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/modifier_encoder.h"
#include "writer_models.h"

namespace {

using namespace scx;
using namespace w3d_test;

// Every block the chain starting at `head` gives, encoded under `name`; `answer` takes the
// encoder's last answer.
std::vector<WrittenBlock> EncodeChain(ModifierInterface* head, const char* name, ResultCode* answer = nullptr) {
    Held<ModifierEncoderInterface> encoder = Create<ModifierEncoderInterface>(clsid::CSCXModifierEncoder);
    const TextString text(name);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
    // cannot be used in a function that returns a vector.
    EXPECT_EQ(encoder->SetModifierChain(head, &text), ResultOk);
    std::vector<WrittenBlock> blocks;
    // Two ways out: an answer that brings no block, and a block whose answer is not ResultOk.
    // ResultLastBlock arrives together with a block, so that block is stored first and the loop
    // ends after it.
    for (;;) {
        Held<DataBlockInterface> block;
        const ResultCode result = encoder->GetNextBlock(block.Out());
        // Stored before the block is tested, so that a failure that hands out no block still
        // reaches the caller.
        if (answer) *answer = result;
        if (!block) return blocks;
        WrittenBlock& written = blocks.emplace_back();
        block->GetBlockType(&written.type);
        written.priority = block->GetPriority();
        written.bytes = BytesOf(block.get());
        if (result != ResultOk) return blocks;
    }
}

// The first `size` bytes of a block.
std::vector<uint8_t> Prefix(const WrittenBlock& block, size_t size) {
    // The clamp keeps a block shorter than `size` from being read past its end; the shorter result
    // then compares unequal to the expected bytes and the test fails normally.
    return std::vector<uint8_t>(block.bytes.begin(), block.bytes.begin() + std::min(size, block.bytes.size()));
}

// Fixture for chains built from fake modifiers, whose known field values let a test spell out a
// block byte by byte. Fake() hands out plain pointers that stay valid until TearDown, so tests
// never release them.
class GeneratorBlocksTest : public ElementWriterTest {
protected:
    void TearDown() override {
        // The fakes go first, while the base fixture is still up; the base TearDown runs only
        // after the test has given up its references.
        fakes_.clear();
        ElementWriterTest::TearDown();
    }
    // A modifier made with new; the test's reference is dropped at teardown.
    template <typename T>
    T* Fake() {
        T* made = new T();
        made->AddRef();
        fakes_.emplace_back(made);
        return made;
    }

    std::vector<Held<ModifierInterface>> fakes_;
};

// The system's own primitive generators, made in a scene graph of the system.
class PrimitiveBlocksTest : public scene_testing::SceneTest {
protected:
    void TearDown() override {
        // Generators are released before the scene fixture they were made in is torn down.
        held_.ReleaseAll();
        SceneTest::TearDown();
    }
    template <typename T>
    T* Make(const ComponentGuid& classId) {
        // The maker is given the fixture's scene_, so the generators of one test all belong to the
        // same scene.
        return held_.Make<T>(classId, scene_);
    }
    testing_support::HeldComponents held_;
};

TEST_F(GeneratorBlocksTest, ModifierBlocksCarryHeadAndBodyWithoutStyleList) {
    auto* inker = Fake<FakeInker>();
    auto* deform = Fake<DeformModifier>();
    auto* physics = Fake<PhysicsModifier>();
    auto* subdiv = Fake<FakeSubdiv>();
    // Everything is appended through the head, and the blocks come out in append order: inker 0,
    // deform 1, physics 2, subdiv 3. That index is the U32 after the name in each block.
    ASSERT_EQ(inker->AppendModifier(deform), ResultOk);
    ASSERT_EQ(inker->AppendModifier(physics), ResultOk);
    ASSERT_EQ(inker->AppendModifier(subdiv), ResultOk);
    const std::vector<WrittenBlock> blocks = EncodeChain(inker, "DefaultModel");
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].type, block_type::InkerModifierBlock);
    EXPECT_EQ(blocks[0].bytes, Golden().Str("DefaultModel").U32(0).F32(-0.25f).Bytes());
    EXPECT_EQ(blocks[1].type, block_type::DeformModifierBlock);
    EXPECT_EQ(blocks[1].bytes, Golden().Str("DefaultModel").U32(1).Bytes());
    // The physics block of chain index 2: 18 bytes, nothing else.
    EXPECT_EQ(blocks[2].type, block_type::PhysicsModifierBlock);
    // A string is a 16-bit little-endian length and its characters without a terminator: 2 bytes
    // for 0x0C, 12 for the name, then 4 for the chain index, 18 in all. Written out by hand, this
    // also checks the layout without relying on Golden.
    const std::vector<uint8_t> physicsBytes = {0x0C, 0, 'D', 'e', 'f', 'a', 'u', 'l', 't', 'M',
                                               'o',  'd', 'e', 'l', 2,   0,   0,   0};
    EXPECT_EQ(blocks[2].bytes, physicsBytes);
    EXPECT_EQ(blocks[3].type, block_type::SubdivModifierBlock);
    EXPECT_EQ(blocks[3].bytes, Golden().Str("DefaultModel").U32(3).U8(1).U32(3).F32(65.0f).F32(0.5f).U8(0).Bytes());
    for (const WrittenBlock& block : blocks) EXPECT_EQ(block.priority, 0u);
}

TEST_F(GeneratorBlocksTest, UVGeneratorBlockCarriesSourceModeMatrixAndLayer) {
    const std::vector<WrittenBlock> blocks = EncodeChain(Fake<FakeUVGenerator>(), "UV");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].type, block_type::UVGeneratorModifierBlock);
    Golden golden;
    // Chain index 0, then source 1 and mode 2.
    golden.Str("UV").U32(0).U32(1).U32(2);
    // Sixteen different values, so a transposed or reordered matrix cannot match.
    for (int i = 0; i < 16; ++i) golden.F32(float(i));
    EXPECT_EQ(blocks[0].bytes, golden.U32(1).Bytes());
}

TEST_F(PrimitiveBlocksTest, PlaneWritesFacingSizesDivisionsAndAnEmptyStyleList) {
    auto* plane = Make<PlaneGeneratorInterface>(clsid::CSCXPlaneGenerator);
    const std::vector<WrittenBlock> blocks = EncodeChain(plane, "Plane");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].type, block_type::PlaneGeneratorBlock);
    // Chain index 0, facing 2, two sizes, two division counts. The final 0 is the style count: an
    // empty list is still written, unlike for the modifiers without a style list, whose blocks
    // just end.
    EXPECT_EQ(blocks[0].bytes, Golden().Str("Plane").U32(0).U32(2).F32(1.0f).F32(1.0f).U32(2).U32(2).U32(0).Bytes());
}

TEST_F(PrimitiveBlocksTest, BoxWritesEveryFaceFlagAndSphereAnglesInDegrees) {
    auto* box = Make<BoxGeneratorInterface>(clsid::CSCXBoxGenerator);
    // All six faces are set to 0, which the body must show as six single bytes rather than one
    // packed word.
    for (uint32_t face = 0; face < 6; ++face) ASSERT_EQ(box->SetFace(face, 0), ResultOk);
    std::vector<WrittenBlock> blocks = EncodeChain(box, "Box");
    ASSERT_EQ(blocks.size(), 1u);
    Golden box_;
    box_.Str("Box").U32(0).U32(0);
    for (int face = 0; face < 6; ++face) box_.U8(0);
    box_.Floats({50.0f, 50.0f, 50.0f}).U32(2).U32(2).U32(2);
    // Only the start of the block is compared; whatever follows the divisions is left open by this
    // test.
    EXPECT_EQ(Prefix(blocks[0], box_.Bytes().size()), box_.Bytes());

    auto* sphere = Make<SphereGeneratorInterface>(clsid::CSCXSphereGenerator);
    ASSERT_EQ(sphere->SetEndAngle(180.0f), ResultOk);
    blocks = EncodeChain(sphere, "Ball");
    ASSERT_EQ(blocks.size(), 1u);
    // The end angle set as 180 must appear as 180.0f, not as pi.
    const std::vector<uint8_t> sphereBytes = Golden().Str("Ball").U32(0).U32(0).Floats({25.0f, 0.0f, 180.0f}).U32(20).Bytes();
    EXPECT_EQ(Prefix(blocks[0], sphereBytes.size()), sphereBytes);
}

// Two meshes and one style: the mesh generator's body (whose texture-coordinate count is written
// without layers), then the style with a shader name per mesh.
TEST_F(GeneratorBlocksTest, MeshGeneratorWritesItsMeshAndTheStyleOfEveryMesh) {
    Held<ModelResourceInterface> model(MakeHandModel(scene_.get(), 0x13));
    AddStyle(scene_.get(), model.get());
    auto* generator = Fake<FakeMeshGenerator>();
    ModelDataInterface* data = model->GetModelData();
    generator->SetModelData(data);
    // GetModelData gives the caller a reference, returned here; `model` stays in scope until the
    // block has been compared.
    data->Release();

    const std::vector<WrittenBlock> blocks = EncodeChain(generator, "Mesh");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].type, block_type::MeshGeneratorBlock);
    Golden golden;
    golden.Str("Mesh").U32(0);
    golden.U32(1).U32(3).U32(1).U32(0).U32(5).U8(0);  // F, P, N, C, T, L
    // Three position indices, then three normal indices that all name the single normal, then the
    // shader id.
    golden.U32(0).U32(1).U32(2).U32(0).U32(0).U32(0).U32(4);  // positions, normals, shader
    golden.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).Floats({0, 0, 1}).U8(1);
    // One style with two shader names, although the body above holds only one mesh.
    golden.U32(1).U32(2).Str("DefaultStyle").Str("Default").Str("Gloss");
    EXPECT_EQ(blocks[0].bytes, golden.Bytes());
}

// The shape points follow the point list without a count; the list mode gives their number.
TEST_F(GeneratorBlocksTest, ParticleShapePointsFollowTheListMode) {
    for (const auto& [mode, shape] : {std::pair{1u, 2u}, {2u, 4u}, {7u, 1u}}) {
        auto* particles = Fake<FakeParticles>();
        particles->listMode = mode;
        particles->points = 2;
        const std::vector<WrittenBlock> blocks = EncodeChain(particles, "P");
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(particles->shapeCount, shape);
        Golden golden;
        golden.Str("P").U32(0);
        // Component k of field `group` is group + 0.25 * k, so field 6 gives 6, 6.25 and 6.5. With
        // at most four components a field never reaches the next one's number, and a swapped or
        // missing field shows up.
        const auto floats = [&](uint32_t group, int count) {
            for (int k = 0; k < count; ++k) golden.F32(float(group) + 0.25f * float(k));
        };
        floats(1, 3), floats(2, 1), floats(3, 3), floats(4, 1), floats(5, 1), floats(6, 3), floats(7, 1), floats(8, 1);
        golden.U32(9).U32(mode);
        floats(11, 1), floats(12, 1), floats(13, 3);
        golden.U8(14);
        floats(15, 1);
        // Point count 2, then its 2 * 3 floats from 100 up. The shape floats from 200 follow
        // directly: 6 for mode 1, 12 for mode 2, 3 for mode 7.
        golden.U32(2);
        for (int i = 0; i < 6; ++i) golden.F32(100.0f + float(i));
        for (uint32_t i = 0; i < 3 * shape; ++i) golden.F32(200.0f + float(i));
        floats(18, 1), floats(19, 1), floats(20, 4), floats(21, 4);
        golden.U32(22).U32(23).U32(24).U32(25).U32(0);
        EXPECT_EQ(blocks[0].bytes, golden.Bytes()) << mode;
    }
}

TEST_F(GeneratorBlocksTest, GlyphCommandsAreWrittenByTypeAndCountedEvenWhenEmpty) {
    auto* glyph = Fake<FakeGlyph>();
    // -1 stands for a null entry in the command list.
    for (int type : {0, 3, -1, 4, 5, 9, 7}) {
        FakeGlyphCommand* command = type < 0 ? nullptr : new FakeGlyphCommand(uint32_t(type));
        if (command) command->AddRef();
        glyph->commands.push_back(static_cast<GlyphCommandInterface*>(command));
    }
    Golden head;
    head.Str("G").U32(0).U32(0x09).F32(4.5f).U32(105).F32(7.5f).U32(109).U32(112).U32(114).U32(115);
    Golden golden = head;
    // The leading 7 counts all list entries, the null one and type 9 included; no 9 appears in the
    // output.
    golden.U32(7).U32(0).U32(3).F32(1.5f).F32(2.5f).U32(7).U32(4).F32(0.5f).F32(-0.5f).U32(5);
    golden.Floats({0, 1, 2, 3, 4, 5}).U32(7).F32(0.5f).F32(-0.5f).U32(0);
    std::vector<WrittenBlock> blocks = EncodeChain(glyph, "G");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].type, block_type::GlyphModifierBlock);
    EXPECT_EQ(blocks[0].bytes, golden.Bytes());

    // Without a command list the style list follows g15.
    glyph->withList = false;
    blocks = EncodeChain(glyph, "G");
    ASSERT_EQ(blocks.size(), 1u);
    // A single 0 follows the head, the style count. A missing command list leaves out its count
    // too, instead of writing a zero for it.
    EXPECT_EQ(blocks[0].bytes, head.U32(0).Bytes());
}

// A plane generator behind another modifier reads the chain's first modifier, which is no plane:
// its block cannot be written, and the chain fails instead of losing it.
TEST_F(PrimitiveBlocksTest, APlaneBehindAnotherModifierFailsTheChain) {
    auto* box = Make<BoxGeneratorInterface>(clsid::CSCXBoxGenerator);
    auto* plane = Make<PlaneGeneratorInterface>(clsid::CSCXPlaneGenerator);
    ASSERT_EQ(box->AppendModifier(plane), ResultOk);
    ResultCode answer = ResultOk;
    // Empty although the box comes first: the failure is answered before any block, and
    // EncodeChain stops there without asking again.
    EXPECT_TRUE(EncodeChain(box, "Chain", &answer).empty());
    EXPECT_EQ(answer, ResultUnsupported);
}

// So does a modifier of no known kind; the blocks before it stay queued.
TEST_F(GeneratorBlocksTest, AModifierOfNoKnownKindFailsTheChain) {
    auto* deform = Fake<DeformModifier>();
    ASSERT_EQ(deform->AppendModifier(Fake<PlainModifier>()), ResultOk);
    // The encoder is driven by hand because EncodeChain would stop at the first answer and never
    // fetch the queued block.
    Held<ModifierEncoderInterface> encoder = Create<ModifierEncoderInterface>(clsid::CSCXModifierEncoder);
    const TextString name("Chain");
    ASSERT_EQ(encoder->SetModifierChain(deform, &name), ResultOk);
    Held<DataBlockInterface> block;
    EXPECT_EQ(encoder->GetNextBlock(block.Out()), ResultUnsupported);
    // The failure is answered once; the next call hands out the deform block, marked as the last
    // because nothing after the unknown modifier is encoded.
    EXPECT_EQ(encoder->GetNextBlock(block.Out()), ResultLastBlock);
    uint32_t type = 0;
    block->GetBlockType(&type);
    EXPECT_EQ(type, block_type::DeformModifierBlock);
}

}  // namespace
