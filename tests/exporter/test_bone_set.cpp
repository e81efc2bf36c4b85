// The bones of a skinned object: the records collected beside and below it, their names, the
// author bones and the weights the falloff gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "exporter/author_mesh_building.h"
#include "exporter/bone_set.h"
#include "exporter/mesh_materials.h"
#include "host_scene.h"
#include "scx/foundation/component_registry.h"
#include "support/scene_builder.h"

namespace {

using halvex::Element;

constexpr int32_t kFalloffKind = 1000;
constexpr int32_t kRadiusLimit = 1001;
constexpr int32_t kOuterRadius = 1004;
constexpr int32_t kStrength = 1005;

std::string Name(const hvx::String& name) {
    char text[256] = {};
    name.ToChars(text, sizeof text - 1, 0);
    return text;
}

class BoneSetTest : public testing_support::SceneTest {
protected:
    void TearDown() override {
        delete bones_;
        scx::ReleaseAndClear(group_);
        ClearMeshMaterials(&uses_);
        scx::ResetComponentRegistryIndexForTests();
        SceneTest::TearDown();
    }
    // A triangle whose first point is at the origin, with two bones beside it at x = 1 and
    // x = -2 pointing along z (falloff kind 1, strength 1).
    Element& Skin() {
        Element& skin = scene().AddMesh(u"Skin", {{0, 0, 0}, {0, 5, 0}, {5, 0, 0}}, {{0, 1, 2, 2}});
        for (const auto& [name, x] : {std::pair{u"A", 1.0f}, {u"B", -2.0f}}) {
            Element& bone = scene().AddBone(name, skin, {x, 0, 0}, 1.0f);
            halvex::WriteLong(bone, kFalloffKind, 1);
            halvex::WriteReal(bone, kStrength, 1.0f);
        }
        return skin;
    }
    BoneSet* Collect(Element& object) {
        EXPECT_EQ(BoneSet::Collect(halvex::AsHandle(&object), &bones_), scx::ResultOk);
        return bones_;
    }
    // The weights of the first point, one a record (root, then the bones): the position holds the
    // records that draw it, in record order.
    std::vector<float> FirstPointWeights(Element& skin) {
        EXPECT_NE(Collect(skin), nullptr);
        EXPECT_EQ(BuildAuthorMeshGroup(halvex::AsHandle(&skin), true, &group_, &uses_), scx::ResultOk);
        EXPECT_EQ(bones_->ApplyWeights(group_, halvex::AsHandle(&skin)), scx::ResultOk);
        scx::AuthorMeshInterface* mesh = group_->GetMesh(0);
        const uint32_t count = mesh->GetVertexWeightCount(0);
        std::vector<int32_t> bones(count);
        std::vector<float> held(count);
        mesh->GetVertexWeights(0, count, bones.data(), held.data());
        mesh->Release();
        std::vector<float> weights(bones_->Count());
        for (uint32_t k = 0; k < count; ++k) {
            EXPECT_NE(held[k], 0.0f);
            EXPECT_TRUE(k == 0 || bones[k] > bones[k - 1]);
            weights.at(uint32_t(bones[k])) = held[k];
        }
        return weights;
    }

    BoneSet* bones_ = nullptr;
    scx::AuthorMeshGroupInterface* group_ = nullptr;
    MeshMaterial uses_;
};

// Influence 1 / d^2 of falloff kind 1: distances 1 and 2 give 0.8 and 0.2, the root nothing.
TEST_F(BoneSetTest, NearerBonesDrawMoreOfAPoint) {
    const std::vector<float> weights = FirstPointWeights(Skin());
    ASSERT_EQ(weights.size(), 3u);
    EXPECT_NEAR(weights[0], 0.0f, 1e-6f);
    EXPECT_NEAR(weights[1], 0.8f, 1e-6f);
    EXPECT_NEAR(weights[2], 0.2f, 1e-6f);
}

// Outside every bone's outer radius, with no factor above 0 yet, the root takes the point.
TEST_F(BoneSetTest, APointOutsideEveryRadiusStaysWithTheRoot) {
    Element& skin = Skin();
    for (Element* bone = skin.firstChild; bone; bone = bone->next) {
        halvex::WriteLong(*bone, kRadiusLimit, 1);
        halvex::WriteReal(*bone, kOuterRadius, 0.5f);
    }
    const std::vector<float> weights = FirstPointWeights(skin);
    EXPECT_EQ(weights, (std::vector<float>{1.0f, 0.0f, 0.0f}));
}

// A chain of 12 bones gives the root and all 12; a name met before gets a point and the number of
// records passed when the clash was seen.
TEST_F(BoneSetTest, TheRootAndEveryBoneWithUniqueNames) {
    Element& skin = scene().AddCube(u"Body");
    Element* parent = &skin;
    for (int i = 0; i < 12; ++i) parent = &scene().AddBone(i < 2 ? u"Arm" : u"Bone", *parent, {0, 0, 1}, 1.0f);
    ASSERT_NE(Collect(skin), nullptr);
    ASSERT_EQ(bones_->Count(), 13u);
    EXPECT_EQ(Name(bones_->Record(0).name), "Body.defaultbone");
    EXPECT_EQ(Name(bones_->Record(1).name), "Arm");
    EXPECT_EQ(Name(bones_->Record(2).name), "Arm.1");
    EXPECT_EQ(bones_->Record(2).index, 2);
    EXPECT_EQ(Name(bones_->Record(3).name), "Bone");
    EXPECT_EQ(Name(bones_->Record(4).name), "Bone.1");
    EXPECT_EQ(Name(bones_->Record(5).name), "Bone.2");
    EXPECT_EQ(Name(bones_->Record(12).name), "Bone.9");
    for (uint32_t i = 1; i < 13; ++i) EXPECT_EQ(bones_->Record(i).parent, &bones_->Record(i - 1));

    // Author bones: parents by index, each bone one unit along its parent's SCX bone axis.
    scx::AuthorBonesInterface* author = nullptr;
    ASSERT_EQ(bones_->CreateAuthorBones(&author), scx::ResultOk);
    ASSERT_EQ(author->GetBoneCount(), 13u);
    EXPECT_EQ(author->GetBone(0)->parent, -1);
    for (uint32_t i = 1; i < 13; ++i) {
        const scx::AuthorBone& bone = *author->GetBone(i);
        EXPECT_EQ(bone.parent, int32_t(i) - 1);
        EXPECT_NEAR(bone.length, 1.0f, 1e-6f);
        // The first bone stands one unit up the object's z; the others start at their parent's tip.
        const float along = i == 1 ? 1.0f : 0.0f;
        EXPECT_NEAR(std::fabs(bone.displacement.x) + std::fabs(bone.displacement.y) + std::fabs(bone.displacement.z),
                    along, 1e-5f)
            << i;
    }
    author->Release();
}

// Bones that all bear one name, as the bones of a file without names do: each takes the number of
// records passed when its name was first free.
TEST_F(BoneSetTest, ManyBonesOfOneNameEachGetANameOfTheirOwn) {
    Element& skin = scene().AddCube(u"Body");
    for (int i = 0; i < 300; ++i) scene().AddBone(u"Bone", skin, {0, 0, float(i)}, 1.0f);
    ASSERT_NE(Collect(skin), nullptr);
    ASSERT_EQ(bones_->Count(), 301u);
    EXPECT_EQ(Name(bones_->Record(1).name), "Bone");
    EXPECT_EQ(Name(bones_->Record(2).name), "Bone.1");
    EXPECT_EQ(Name(bones_->Record(300).name), "Bone.299");
}

TEST_F(BoneSetTest, AnObjectWithoutBonesHasNoSet) {
    Element& cube = scene().AddCube(u"Plain");
    EXPECT_EQ(Collect(cube), nullptr);
    EXPECT_EQ(FindFirstBone(halvex::AsHandle(&cube)), nullptr);
}

}  // namespace
