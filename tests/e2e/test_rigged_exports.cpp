// Rigged models of Debian's assimp test models exported with their animation and read back from the
// format's read side, against assimp's own reading of each file: every bone of every skin with its
// parent, every vertex's weights, and where each bone stands at the first, a middle and the last
// exported frame.
#include <gtest/gtest.h>

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "export_runs.h"
#include "scene_import.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "w3d_contents.h"
#include "w3d_rigs.h"
#include "w3d_test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

const std::string kModels = "/usr/share/assimp/models/";
constexpr int kFrameRate = 25;
constexpr float kWeightTolerance = 1e-3f;
constexpr double kPlaceTolerance = 0.01;  // of the model's size

using Point = std::array<double, 3>;

double Distance(const Point& a, const Point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

Point Moved(const aiMatrix4x4& m, const aiVector3D& v) {
    const aiVector3D p = m * v;
    return {p.x, p.y, p.z};
}

// The file as the host reads it.
class InputScene {
public:
    explicit InputScene(const std::string& file) {
        scene = importer.ReadFile(file, halvex::SceneImportSteps());
        if (!scene || !scene->mRootNode) return;
        animation = scene->mNumAnimations > 0 ? scene->mAnimations[0] : nullptr;
        ticks = animation && animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 25.0;
    }

    // The node's matrix in the world at the time, its animation's channels blended between keys.
    aiMatrix4x4 GlobalAt(const aiNode* node, double seconds) const {
        aiMatrix4x4 global;
        for (; node; node = node->mParent) global = LocalAt(*node, seconds) * global;
        return global;
    }

    // The end of the time line: the last key of any channel.
    double End() const {
        double end = 0;
        for (unsigned c = 0; animation && c < animation->mNumChannels; ++c) {
            const aiNodeAnim& channel = *animation->mChannels[c];
            for (const double last : {channel.mNumPositionKeys ? channel.mPositionKeys[channel.mNumPositionKeys - 1].mTime : 0,
                                      channel.mNumRotationKeys ? channel.mRotationKeys[channel.mNumRotationKeys - 1].mTime : 0,
                                      channel.mNumScalingKeys ? channel.mScalingKeys[channel.mNumScalingKeys - 1].mTime : 0})
                end = std::max(end, last / ticks);
        }
        return end;
    }

    // Every mesh instance with a skin, but the reader's drawings of skeletons.
    std::vector<std::pair<const aiNode*, const aiMesh*>> Skins() const {
        std::vector<std::pair<const aiNode*, const aiMesh*>> skins;
        if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) return skins;
        const std::function<void(const aiNode*)> walk = [&](const aiNode* node) {
            for (unsigned i = 0; i < node->mNumMeshes; ++i) {
                const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
                const bool standIn = mesh->mMaterialIndex < scene->mNumMaterials &&
                                     scene->mMaterials[mesh->mMaterialIndex]->GetName() == aiString("SkeletonMaterial");
                if (mesh->mNumBones > 0 && !standIn) skins.emplace_back(node, mesh);
            }
            for (unsigned i = 0; i < node->mNumChildren; ++i) walk(node->mChildren[i]);
        };
        walk(scene->mRootNode);
        return skins;
    }

    Assimp::Importer importer;
    const aiScene* scene = nullptr;
    const aiAnimation* animation = nullptr;
    double ticks = 25.0;

private:
    template <typename Key, typename Value>
    Value Blend(const Key* keys, unsigned count, double time, Value fallback) const {
        if (count == 0) return fallback;
        if (time <= keys[0].mTime) return keys[0].mValue;
        for (unsigned i = 1; i < count; ++i) {
            if (time > keys[i].mTime) continue;
            const float f = float((time - keys[i - 1].mTime) / (keys[i].mTime - keys[i - 1].mTime));
            if constexpr (std::is_same_v<Value, aiQuaternion>) {
                aiQuaternion blended;
                aiQuaternion::Interpolate(blended, keys[i - 1].mValue, keys[i].mValue, f);
                return blended.Normalize();
            } else {
                return keys[i - 1].mValue + (keys[i].mValue - keys[i - 1].mValue) * f;
            }
        }
        return keys[count - 1].mValue;
    }

    aiMatrix4x4 LocalAt(const aiNode& node, double seconds) const {
        for (unsigned c = 0; animation && c < animation->mNumChannels; ++c) {
            const aiNodeAnim& channel = *animation->mChannels[c];
            if (channel.mNodeName != node.mName) continue;
            aiVector3D scale, position;
            aiQuaternion rotation;
            node.mTransformation.Decompose(scale, rotation, position);
            const double time = seconds * ticks;
            return aiMatrix4x4(Blend(channel.mScalingKeys, channel.mNumScalingKeys, time, scale),
                               Blend(channel.mRotationKeys, channel.mNumRotationKeys, time, rotation),
                               Blend(channel.mPositionKeys, channel.mNumPositionKeys, time, position));
        }
        return node.mTransformation;
    }
};

// The name the host gives the polygon object of the mesh instance.
std::string ObjectName(const aiNode& node, const aiMesh& mesh, const std::set<std::string>& joints) {
    const bool below = node.mNumMeshes > 1 || joints.contains(node.mName.C_Str());
    const std::string name = below && mesh.mName.length ? mesh.mName.C_Str() : node.mName.C_Str();
    return name.empty() ? "Polygon" : name;
}

// The nearest bone above the bone that belongs to the skin; empty when none does.
std::string SkinParent(const aiNode* node, const std::set<std::string>& skin) {
    for (node = node ? node->mParent : nullptr; node; node = node->mParent)
        if (skin.contains(node->mName.C_Str())) return node->mName.C_Str();
    return {};
}

std::string SkinParent(const w3d_test::DecodedSkeleton& skeleton, size_t bone, const std::set<std::string>& skin) {
    for (int32_t up = skeleton.bones[bone].parent; up >= 0 && size_t(up) < skeleton.bones.size();
         up = skeleton.bones[size_t(up)].parent)
        if (skin.contains(skeleton.bones[size_t(up)].name)) return skeleton.bones[size_t(up)].name;
    return {};
}

// One skin of the input and the model the file holds for it.
struct SkinCheck {
    const aiNode* node;
    const aiMesh* mesh;
    std::set<std::string> bones;
    std::vector<std::map<std::string, float>> weights;  // per vertex, made to sum to 1
};

SkinCheck SkinOf(const aiNode* node, const aiMesh* mesh) {
    SkinCheck skin{node, mesh, {}, std::vector<std::map<std::string, float>>(mesh->mNumVertices)};
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
        const aiBone& bone = *mesh->mBones[b];
        skin.bones.insert(bone.mName.C_Str());
        for (unsigned w = 0; w < bone.mNumWeights; ++w)
            if (bone.mWeights[w].mVertexId < mesh->mNumVertices)
                skin.weights[bone.mWeights[w].mVertexId][bone.mName.C_Str()] += bone.mWeights[w].mWeight;
    }
    for (std::map<std::string, float>& vertex : skin.weights) {
        float sum = 0;
        for (const auto& [name, weight] : vertex) sum += weight;
        for (auto& [name, weight] : vertex) weight = sum > 0 ? weight / sum : 0;
    }
    return skin;
}

// The vertex's weights by bone name; the weights of bones outside the skin under "".
std::map<std::string, float> FileWeights(const std::vector<std::pair<uint32_t, float>>& influences,
                                         const w3d_test::DecodedSkeleton& skeleton, const std::set<std::string>& skin) {
    std::map<std::string, float> weights;
    for (const auto& [bone, weight] : influences) {
        const std::string name = bone < skeleton.bones.size() ? skeleton.bones[bone].name : "?";
        weights[skin.contains(name) ? name : ""] += weight;
    }
    return weights;
}

bool SameWeights(const std::map<std::string, float>& file, const std::map<std::string, float>& input) {
    std::set<std::string> names;
    for (const auto& [name, weight] : file) names.insert(name);
    for (const auto& [name, weight] : input) names.insert(name);
    for (const std::string& name : names) {
        const float a = file.contains(name) ? file.at(name) : 0.0f;
        const float b = input.contains(name) ? input.at(name) : 0.0f;
        if (std::fabs(a - b) > kWeightTolerance) return false;
    }
    return true;
}

// The file's model of the skin: its skeleton's root is named after the object, and its vertices
// stand on the mesh's.
struct FileModel {
    std::string resource;
    std::string node;
};

class RiggedExport {
public:
    RiggedExport(const std::string& file, const InputScene& input) : file_(file), input_(input) {}

    // Only the bone of that name, at every frame, within `tolerance` (in the file's units).
    void CheckEveryFrameOf(const std::string& bone, double tolerance) {
        only_ = bone;
        everyFrame_ = true;
        tolerance_ = tolerance;
    }

    void Check() {
        const std::string target = folder_.File("rigged.w3d");
        const e2e::Outcome outcome =
            e2e::RunExport(e2e::Quoted(file_) + " " + target + " --animation --frame-rate " + std::to_string(kFrameRate),
                           folder_);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.messages;
        ASSERT_TRUE(e2e::ReadW3dFile(target, contents_));
        ASSERT_TRUE(e2e::ReadRigs(contents_, rigs_));
        const auto skins = input_.Skins();
        ASSERT_FALSE(skins.empty());
        std::set<std::string> joints;
        for (const auto& [node, mesh] : skins)
            for (unsigned b = 0; b < mesh->mNumBones; ++b) joints.insert(mesh->mBones[b]->mName.C_Str());
        size_ = ModelSize(skins);
        std::set<std::string> taken;
        for (const auto& [node, mesh] : skins) {
            const SkinCheck skin = SkinOf(node, mesh);
            const std::string object = ObjectName(*node, *mesh, joints);
            SCOPED_TRACE(object);
            FileModel model;
            ASSERT_TRUE(FindModel(skin, object, taken, model)) << "no model with the skin of " << object;
            taken.insert(model.resource);
            CheckBones(skin, rigs_.skeletons.at(model.resource));
            CheckPlaces(skin, model);
        }
        EXPECT_GT(placesChecked_, 0u);
    }

private:
    // The diagonal of the box around every skinned vertex in the world.
    double ModelSize(const std::vector<std::pair<const aiNode*, const aiMesh*>>& skins) const {
        Point low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
        for (const auto& [node, mesh] : skins) {
            const aiMatrix4x4 global = input_.GlobalAt(node, 0);
            for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
                const Point p = Moved(global, mesh->mVertices[v]);
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], p[k]);
                    high[k] = std::max(high[k], p[k]);
                }
            }
        }
        return Distance(low, high);
    }

    // Weights of every vertex of a candidate model against the skin's at the vertices it stands on;
    // the count of vertices that match none.
    size_t WeightMismatches(const SkinCheck& skin, const std::string& resource, std::string* first) const {
        const w3d_test::ModelDecoder& model = contents_.models.at(resource);
        const w3d_test::DecodedSkeleton& skeleton = rigs_.skeletons.at(resource);
        const double near = std::max(1e-5 * size_, 4.0 * double(model.steps.position));
        size_t mismatches = 0;
        for (const w3d_test::DecodedMesh& mesh : model.meshes) {
            for (size_t v = 0; v < mesh.positions.size(); ++v) {
                const Point decoded{mesh.positions[v][0], mesh.positions[v][1], mesh.positions[v][2]};
                const std::map<std::string, float> file =
                    FileWeights(v < mesh.weights.size() ? mesh.weights[v] : std::vector<std::pair<uint32_t, float>>{},
                                skeleton, skin.bones);
                bool stands = false, matches = false;
                for (unsigned i = 0; i < skin.mesh->mNumVertices && !matches; ++i) {
                    const aiVector3D& p = skin.mesh->mVertices[i];
                    if (Distance(decoded, {p.x, p.y, p.z}) > near) continue;
                    stands = true;
                    matches = SameWeights(file, skin.weights[i]);
                }
                if (stands && matches) continue;
                if (first && mismatches == 0) {
                    *first = "vertex " + std::to_string(v) + (stands ? " weighs" : " stands on no vertex and weighs");
                    for (const auto& [name, weight] : file) *first += " " + name + "=" + std::to_string(weight);
                }
                ++mismatches;
            }
        }
        return mismatches;
    }

    bool FindModel(const SkinCheck& skin, const std::string& object, const std::set<std::string>& taken,
                   FileModel& found) const {
        std::string best;
        size_t fewest = SIZE_MAX;
        std::string detail;
        for (const auto& [resource, skeleton] : rigs_.skeletons) {
            if (taken.contains(resource) || skeleton.bones.empty() || skeleton.bones[0].name != object + ".defaultbone")
                continue;
            std::string first;
            const size_t mismatches = WeightMismatches(skin, resource, &first);
            if (mismatches < fewest) {
                fewest = mismatches;
                best = resource;
                detail = first;
            }
        }
        if (best.empty()) return false;
        EXPECT_EQ(fewest, 0u) << "vertices whose weights are not the file's: " << detail;
        found.resource = best;
        for (const auto& [name, node] : contents_.nodes)
            if (node.resource == best) found.node = name;
        return !found.node.empty();
    }

    // Every bone of the skin, with the skin's bone above it as its parent.
    void CheckBones(const SkinCheck& skin, const w3d_test::DecodedSkeleton& skeleton) const {
        for (const std::string& bone : skin.bones) {
            const auto written = std::find_if(skeleton.bones.begin(), skeleton.bones.end(),
                                              [&](const w3d_test::DecodedBone& b) { return b.name == bone; });
            ASSERT_NE(written, skeleton.bones.end()) << "the skeleton lacks " << bone;
            const aiNode* node = input_.scene->mRootNode->FindNode(bone.c_str());
            EXPECT_EQ(SkinParent(skeleton, size_t(written - skeleton.bones.begin()), skin.bones),
                      SkinParent(node, skin.bones))
                << bone;
        }
    }

    // The skin's bones where the file puts them at the frames, within the tolerance (by default the
    // first, a middle and the last frame, within kPlaceTolerance of the model's size).
    void CheckPlaces(const SkinCheck& skin, const FileModel& model) const {
        const w3d_test::DecodedSkeleton& skeleton = rigs_.skeletons.at(model.resource);
        const auto played = rigs_.playLists.find(model.node);
        const w3d_test::DecodedMotion* motion = nullptr;
        const w3d_test::DecodedTrack* nodeTrack = nullptr;
        if (played != rigs_.playLists.end() && !played->second.entries.empty()) {
            const auto found = rigs_.motions.find(played->second.entries.back().first);
            if (found != rigs_.motions.end()) motion = &found->second;
        }
        // The node's own motion, played by a key-frame block, moves it from its first frame.
        if (motion)
            for (const w3d_test::DecodedTrack& track : motion->tracks)
                if (track.name == model.node) nodeTrack = &track;
        const int frames = int(std::ceil(input_.End() * kFrameRate)) + 1;
        const e2e::W3dMatrix world = HostWorld(model.node);
        std::vector<int> checked{0, frames / 2, frames - 1};
        if (everyFrame_) {
            checked.clear();
            for (int frame = 0; frame < frames; ++frame) checked.push_back(frame);
        }
        for (const int frame : checked) {
            const float time = float(frame) / kFrameRate;
            const std::vector<std::array<double, 3>> heads = e2e::BoneHeads(skeleton, motion, time);
            const e2e::W3dMatrix placed = nodeTrack ? world * e2e::KeyMatrix(e2e::KeyAt(*nodeTrack, time)) : world;
            for (size_t j = 0; j < skeleton.bones.size(); ++j) {
                const std::string& name = skeleton.bones[j].name;
                if (!only_.empty() && name != only_) continue;
                const aiNode* node = skin.bones.contains(name) || name == only_
                                         ? input_.scene->mRootNode->FindNode(name.c_str())
                                         : nullptr;
                if (!node) continue;
                const std::array<float, 3> head =
                    placed.Apply({float(heads[j][0]), float(heads[j][1]), float(heads[j][2])});
                const Point expected = Moved(input_.GlobalAt(node, time), aiVector3D(0, 0, 0));
                ++placesChecked_;
                EXPECT_LE(Distance({head[0], head[1], head[2]}, expected), tolerance_ > 0 ? tolerance_ : kPlaceTolerance * size_)
                    << name << " at frame " << frame << ": (" << head[0] << ", " << head[1] << ", " << head[2]
                    << ") for (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ")";
            }
        }
    }

    // The node's matrix in the host's world: the file's world below its "Scene Root", which turns
    // the host's left-handed frame into the file's.
    e2e::W3dMatrix HostWorld(const std::string& name) const {
        e2e::W3dMatrix world;
        auto found = contents_.nodes.find(name);
        for (size_t depth = 0; depth <= contents_.nodes.size() && found != contents_.nodes.end(); ++depth) {
            if (found->first == "Scene Root") break;
            world = found->second.local * world;
            found = contents_.nodes.find(found->second.parent);
        }
        return world;
    }

    const std::string file_;
    const InputScene& input_;
    TempFolder folder_;
    e2e::W3dContents contents_;
    e2e::W3dRigs rigs_;
    double size_ = 0;
    std::string only_;
    bool everyFrame_ = false;
    double tolerance_ = 0;
    mutable size_t placesChecked_ = 0;
};

void CheckRiggedExport(const std::string& file) {
    SCOPED_TRACE(file);
    const InputScene input(file);
    ASSERT_NE(input.scene, nullptr);
    RiggedExport(file, input).Check();
}

class RiggedExports : public w3d_test::W3dTest {};

// Formats with skins of every kind: a 54-bone skeleton that three meshes share (X), a glTF skin
// bound away from its nodes' pose, an FBX armature, an MD5 and a Half-Life model whose meshes
// stand apart from their bones, a Collada armature, an X cube skinned to its own node, an X skin
// naming bones its file lacks, and a slowly drifting root (X).
TEST_F(RiggedExports, BonesWeightsAndMotionsAreTheFilesInEveryFormat) {
    if (!fs::exists(kModels)) GTEST_SKIP() << "assimp-testmodels is not installed";
    for (const char* model : {"X/BCN_Epileptic.X", "glTF2/simple_skin/simple_skin.gltf", "FBX/huesitos.fbx",
                              "FBX/animation_with_skeleton.fbx", "MD5/SimpleCube.md5mesh", "MDL/MDL (HL1)/man.mdl",
                              "Collada/box_nested_animation.dae", "X/test_cube_text.x", "X/anim_test.x",
                              "X/Testwuson.X"})
        CheckRiggedExport(kModels + model);
}

// Testwuson's root drifts 0.0159 away and back: the compressed motion keeps it within the motion's
// position tolerance (0.01) at every frame.
TEST_F(RiggedExports, ASlowlyDriftingRootKeepsItsMovement) {
    const std::string file = kModels + "X/Testwuson.X";
    if (!fs::exists(file)) GTEST_SKIP() << "assimp-testmodels is not installed";
    const InputScene input(file);
    ASSERT_NE(input.scene, nullptr);
    RiggedExport run(file, input);
    run.CheckEveryFrameOf("Root", 0.01 + 1e-3);
    run.Check();
}

// An imported skin's weights follow its bones through the mirror: the arm of a strip symmetric
// about x = 0, mirrored on x, weighs the right side as the arm weighs the left.
TEST_F(RiggedExports, AnImportedSkinsWeightsAreMirroredWithItsBones) {
    TempFolder folder;
    const std::string target = folder.File("mirrored.w3d");
    const testing_support::CommandOutcome outcome = testing_support::RunCommand(
        std::string(HVXHOST) + " mirror " + HALVEX_SOURCE_DIR + "/tests/data/scenes/skinned_arm.gltf " + target +
        " --object Arm_L --axis x --origin world --search L --replace R --suffix '' --plugins " + HALVEX_PLUGIN_DIR);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    e2e::W3dContents contents;
    e2e::W3dRigs rigs;
    ASSERT_TRUE(e2e::ReadW3dFile(target, contents));
    ASSERT_TRUE(e2e::ReadRigs(contents, rigs));
    const auto skeleton = std::find_if(rigs.skeletons.begin(), rigs.skeletons.end(), [](const auto& entry) {
        return !entry.second.bones.empty() && entry.second.bones[0].name == "Body.defaultbone";
    });
    ASSERT_NE(skeleton, rigs.skeletons.end());
    const std::set<std::string> bones{"Arm_L", "Hand_L", "Arm_R", "Hand_R"};
    // The file's weights by point: (x, y) of the strip.
    const std::map<std::pair<int, int>, std::map<std::string, float>> expected{
        {{1, 0}, {{"Arm_L", 1.0f}}},  {{1, 1}, {{"Arm_L", 0.8f}, {"Hand_L", 0.2f}}},
        {{2, 0}, {{"Arm_L", 0.3f}, {"Hand_L", 0.7f}}}, {{2, 1}, {{"Hand_L", 1.0f}}},
        {{-1, 0}, {{"Arm_R", 1.0f}}}, {{-1, 1}, {{"Arm_R", 0.8f}, {"Hand_R", 0.2f}}},
        {{-2, 0}, {{"Arm_R", 0.3f}, {"Hand_R", 0.7f}}}, {{-2, 1}, {{"Hand_R", 1.0f}}}};
    size_t checked = 0;
    for (const w3d_test::DecodedMesh& mesh : contents.models.at(skeleton->first).meshes) {
        for (size_t v = 0; v < mesh.positions.size(); ++v) {
            const std::pair<int, int> point{int(std::lround(mesh.positions[v][0])), int(std::lround(mesh.positions[v][1]))};
            ASSERT_TRUE(expected.contains(point)) << mesh.positions[v][0] << ", " << mesh.positions[v][1];
            const std::map<std::string, float> file = FileWeights(mesh.weights.at(v), skeleton->second, bones);
            EXPECT_TRUE(SameWeights(file, expected.at(point))) << "at " << point.first << ", " << point.second;
            ++checked;
        }
    }
    EXPECT_GE(checked, 8u);
}

// Every skinned model of the package: a long run, started by its own test (tests/e2e/README.md).
TEST_F(RiggedExports, DISABLED_EverySkinnedPackageModel) {
    if (!fs::exists(kModels)) GTEST_SKIP() << "assimp-testmodels is not installed";
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kModels))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    size_t checked = 0;
    for (const std::string& file : files) {
        const InputScene input(file);
        if (input.Skins().empty()) continue;
        std::printf("exporting %s\n", file.c_str());
        CheckRiggedExport(file);
        ++checked;
    }
    std::printf("%zu skinned models exported\n", checked);
    EXPECT_GT(checked, 20u);
}

}  // namespace
