// A skinned model compiled from author bones and weights, written through the modifier encoder and
// read back: the skeleton's bones, the weight totals and every vertex's weights.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model_decoder.h"
#include "prm_fixture.h"
#include "scene_fixture.h"
#include "scx/animation/skeleton_interfaces.h"
#include "scx/authoring/author_bones.h"
#include "scx/authoring/geom_compiler.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/modifier_encoder.h"
#include "skeleton_block_reader.h"
#include "w3d_test_support.h"

namespace {

using namespace scx;
using namespace w3d_test;
using authoring_test::VertexWeights;

// The weights a grid position gets: bone 0 alone on the left, bones 0 and 1 in the middle, three
// bones on the right.
VertexWeights WeightsAt(float x) {
    // The limits lie halfway between quarters, so a column at 0.25, 0.5 or 0.75 stays in its band
    // even when its decoded position is slightly off. The weights of a band add up to 1, and its
    // bones are listed in rising order, the order the readback is compared in.
    if (x < 0.375f) return {{0, 1.0f}};
    if (x < 0.625f) return {{0, 0.25f}, {1, 0.75f}};
    return {{0, 0.1f}, {1, 0.3f}, {2, 0.6f}};
}

class SkinnedRoundTrip : public scene_testing::SceneTest {};

// The path is author mesh and bones, compiler, model resource, encoder, decoders. The skeleton is
// compared with the author's values, the weight totals with the compiled modifier, and the vertex
// weights with WeightsAt.
TEST_F(SkinnedRoundTrip, BonesAndWeightsReadBackAsCompiled) {
    const authoring_test::TestMesh grid = authoring_test::Surface(scene_testing::Grid(4), {2, true, false});
    std::vector<VertexWeights> weights;
    for (const Vector3& p : grid.positions) weights.push_back(WeightsAt(p.x));
    AuthorMeshGroupInterface* group = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorMeshGroup, &group), ResultOk);
    group->Allocate(1);
    AuthorMeshInterface* mesh = authoring_test::MakeAuthorMesh(grid, {}, weights);
    group->SetMesh(0, mesh);
    // The group goes on to the compiler after this release, so it has to hold the mesh by a
    // reference of its own.
    mesh->Release();
    AuthorBonesInterface* bones = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorBones, &bones), ResultOk);
    ASSERT_EQ(bones->Allocate(3), ResultOk);
    const char* names[] = {"Hip", "Knee", "Ankle"};
    for (int32_t i = 0; i < 3; ++i) {
        AuthorBone* bone = bones->GetBone(uint32_t(i));
        bone->name.Assign(names[i]);
        bone->parent = i - 1;
        // Knee gets (0.4, 0.1, 0) and Ankle (0.4, 0.2, 0), while Hip stays at the origin.
        bone->displacement = Vector3(i == 0 ? 0.0f : 0.4f, 0.1f * float(i), 0.0f);
    }
    AuthorGeomCompilerInterface* compiler = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorGeomCompiler, &compiler), ResultOk);
    ASSERT_EQ(compiler->Initialize(scene_), ResultOk);
    ModelResourceInterface* resource = nullptr;
    ASSERT_EQ(compiler->CompileWithDefaults(group, nullptr, bones, &resource), ResultOk);

    Held<ModifierEncoderInterface> encoder = Create<ModifierEncoderInterface>(clsid::CSCXModifierEncoder);
    const TextString name("Leg");
    ASSERT_EQ(encoder->SetModifierChain(resource, &name), ResultOk);
    ASSERT_EQ(encoder->SetPrecisionFactor(1000), ResultOk);
    ModelDecoder model;
    std::vector<uint32_t> types;
    Held<DataBlockInterface> skeletonBlock;
    // The code that ends the loop comes with a block as well, so the body still handles that block
    // before the condition is tested again.
    for (ResultCode result = ResultOk; result == ResultOk;) {
        Held<DataBlockInterface> block;
        result = encoder->GetNextBlock(block.Out());
        ASSERT_TRUE(Succeeded(result)) << std::hex << result;
        uint32_t type = 0;
        block->GetBlockType(&type);
        types.push_back(type);
        // Kept beyond the loop because decoding the skeleton needs the mesh count, which is known
        // only after the model blocks have been read.
        if (type == block_type::SkeletonBlock) skeletonBlock = std::move(block);
        else ASSERT_TRUE(model.Read(block.get()));
    }
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(types.front(), block_type::ModelResourceBlock);
    EXPECT_EQ(types.back(), block_type::SkeletonBlock);
    ASSERT_TRUE(skeletonBlock);
    DecodedSkeleton skeleton;
    ASSERT_TRUE(DecodeSkeleton(skeletonBlock.get(), uint32_t(model.meshes.size()), &skeleton));
    EXPECT_EQ(skeleton.name, "Leg");
    EXPECT_EQ(skeleton.bytesLeft, 0u);
    ASSERT_EQ(skeleton.bones.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(skeleton.bones[i].name, names[i]);
        EXPECT_EQ(skeleton.bones[i].parent, i - 1);
        // Compared exactly, unlike the weights: the positions of the bones must come back as the
        // same floats.
        EXPECT_EQ(skeleton.bones[i].position, (std::array<float, 3>{i == 0 ? 0.0f : 0.4f, 0.1f * float(i), 0.0f}));
    }

    // The compiler has chained the skeleton behind the model, and it is reached here to ask for
    // its weight totals.
    ModifierInterface* next = resource->GetNextModifier();
    ASSERT_NE(next, nullptr);
    SkeletonDataInterface* data = nullptr;
    ASSERT_EQ(next->QueryInterface(&SkeletonDataInterface::kIid, reinterpret_cast<void**>(&data)), ResultOk);
    ASSERT_EQ(skeleton.weightTotals.size(), model.meshes.size());
    const float step = model.steps.weight;
    uint32_t vertices = 0;
    for (uint32_t j = 0; j < model.meshes.size(); ++j) {
        uint32_t total = 0;
        ASSERT_EQ(data->GetMeshWeightTotal(j, &total), ResultOk);
        EXPECT_EQ(skeleton.weightTotals[j], total);
        const DecodedMesh& decoded = model.meshes[j];
        ASSERT_EQ(decoded.weights.size(), decoded.positions.size());
        for (uint32_t v = 0; v < decoded.weights.size(); ++v, ++vertices) {
            const auto& read = decoded.weights[v];
            // The expected weights are worked out from the decoded position, so the test does not
            // depend on the order the compiler and encoder leave the vertices in.
            const VertexWeights expected = WeightsAt(decoded.positions[v][0]);
            ASSERT_EQ(read.size(), expected.size()) << "mesh " << j << " vertex " << v;
            double sum = 0.0;
            for (size_t k = 0; k < read.size(); ++k) {
                EXPECT_EQ(read[k].first, uint32_t(expected[k].first));
                // A single weight may be off by two quantisation steps, but the weights of a
                // vertex must still add up to 1 within 1e-6.
                EXPECT_NEAR(read[k].second, expected[k].second, 2.0f * step);
                sum += read[k].second;
            }
            EXPECT_NEAR(sum, 1.0, 1e-6);
        }
    }
    // Without this count the loops above would also pass on a model with no vertices.
    EXPECT_GE(vertices, 25u);
    data->Release();
    next->Release();
    resource->Release();
    compiler->Release();
    bones->Release();
    group->Release();
}

}  // namespace
