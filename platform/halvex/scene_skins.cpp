#include "scene_skins.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "assimp_matrix.h"
#include "halvex/scene_ids.h"
#include "host_text.h"
#include "scene_math.h"

namespace halvex {
namespace {

// Every bone of a skin draws a point by its strength over its distance (the host's first falloff
// kind), with strength 1 and no radius limit, so that every bone draws every point; a point nearer
// a bone than kNear is drawn by kNearInfluence.
constexpr int32_t kFalloffKind = 0;
constexpr float kStrength = 1;
constexpr double kNear = 0.001;
constexpr double kNearInfluence = 10000000;

// A bone's current pose counts as its rest pose within this (times the larger of 1 and its offset).
constexpr float kPoseTolerance = 1e-5f;

std::string Quoted(const std::u16string& name) { return "\"" + Utf8FromUtf16(name) + "\""; }
std::string Quoted(const aiString& name) { return "\"" + std::string(name.C_Str()) + "\""; }

// The bones the exporter finds for a polygon object, in its record order: the first bone beside
// the object (the nearest before it, else the first after it), else the first below it, with the
// bones after it among its siblings and every bone below them, depth first.
struct BoneRecords {
    std::vector<Element*> bones;   // record j is bones[j - 1]; record 0 is the object
    std::vector<size_t> parents;   // the record of each bone's parent
};

Element* FirstBone(const Element& object) {
    if (VisibleParent(object)) {
        for (Element* before = object.previous; before; before = before->previous)
            if (before->type == kTypeBone) return before;
        for (Element* after = object.next; after; after = after->next)
            if (after->type == kTypeBone) return after;
    }
    for (Element* child = object.firstChild; child; child = child->next)
        if (child->type == kTypeBone) return child;
    return nullptr;
}

void CollectBones(Element* first, size_t parent, BoneRecords& records) {
    for (Element* object = first; object; object = object->next) {
        if (object->type != kTypeBone) continue;
        records.bones.push_back(object);
        records.parents.push_back(parent);
        CollectBones(object->firstChild, records.bones.size(), records);
    }
}

BoneRecords RecordsOf(const Element& object) {
    BoneRecords records;
    if (Element* first = FirstBone(object)) CollectBones(first, 0, records);
    return records;
}

size_t RecordOf(const BoneRecords& records, const Element* bone) {
    for (size_t j = 0; j < records.bones.size(); ++j)
        if (records.bones[j] == bone) return j + 1;
    return 0;
}

// The rest pose the exporter builds of a bone's settings.
Matrix3x4 RestLocal(const Element& bone) {
    Matrix3x4 rest = MatrixFromAngles(ReadVector(bone.settings, kBoneRotation, {}));
    const Vector3Value scale = ReadVector(bone.settings, kBoneScale, {1, 1, 1});
    rest.xAxis = Scale(Normalized(rest.xAxis), scale.x);
    rest.yAxis = Scale(Normalized(rest.yAxis), scale.y);
    rest.zAxis = Scale(Normalized(rest.zAxis), scale.z);
    rest.offset = ReadVector(bone.settings, kBonePosition, {});
    return rest;
}

void WriteRestLocal(Element& bone, const Matrix3x4& rest) {
    WriteVector(bone, kBonePosition, rest.offset);
    WriteVector(bone, kBoneScale, {Length(rest.xAxis), Length(rest.yAxis), Length(rest.zAxis)});
    WriteVector(bone, kBoneRotation, AnglesFromMatrix(rest));
}

bool Near(const Matrix3x4& a, const Matrix3x4& b) {
    const float tolerance = kPoseTolerance * std::max(1.0f, Length(a.offset));
    const auto near = [&](Vector3Value p, Vector3Value q) { return Length(Subtract(p, q)) <= tolerance; };
    return near(a.offset, b.offset) && near(a.xAxis, b.xAxis) && near(a.yAxis, b.yAxis) && near(a.zAxis, b.zAxis);
}

bool Finite(const Matrix3x4& m) {
    for (const Vector3Value& v : {m.offset, m.xAxis, m.yAxis, m.zAxis})
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    return true;
}

// The value as a map value; 0 for one that is no finite number.
float MapValue(double value) {
    const auto single = static_cast<float>(value);
    return std::isfinite(single) ? single : 0.0f;
}

TransformKey KeyOf(const Matrix3x4& m, float time) {
    return {time, m.offset, QuaternionFromMatrix(m), {Length(m.xAxis), Length(m.yAxis), Length(m.zAxis)}};
}

// How strongly a bone of that length draws a point given in the bone's frame, as the exporter
// computes it for a bone that runs from its origin to (0, 0, length).
double Influence(Vector3Value p, double length) {
    const double x = p.x, y = p.y, z = p.z;
    double d = 0;
    if (z <= 0) {
        d = std::sqrt(x * x + y * y + z * z);
    } else if (z >= length) {
        d = std::sqrt(x * x + y * y + (z - length) * (z - length));
    } else {
        d = std::sqrt(x * x + y * y);
    }
    return d < kNear ? kNearInfluence : kStrength / d;
}

// The object's weight maps, one a record bone: the exporter draws each point by every bone whose
// map is not 0, shares the point among them by influence (a bone's own and its child bones') and
// multiplies by the map. The file's weight divided by that share gives back the file's weight.
std::vector<std::vector<float>> WeightMaps(const Element& object, const BoneRecords& records,
                                           const std::vector<std::vector<float>>& weights,
                                           const std::unordered_map<const Element*, Matrix3x4>& restGlobals) {
    const Element* pointTag = FindTag(object, kTypePointTag);
    const std::vector<Vector3Value> none;
    const std::vector<Vector3Value>& points = pointTag ? pointTag->points : none;
    const size_t bones = records.bones.size();
    const Matrix3x4 global = GlobalMatrixAt(object, 0);
    std::vector<Matrix3x4> toBone(bones);
    std::vector<double> lengths(bones);
    for (size_t j = 0; j < bones; ++j) {
        const auto rest = restGlobals.find(records.bones[j]);
        toBone[j] = Inverse(rest != restGlobals.end() ? rest->second : GlobalMatrixAt(*records.bones[j], 0));
        lengths[j] = ReadReal(records.bones[j]->settings, kBoneLength, 0);
    }
    std::vector<std::vector<float>> maps(bones, std::vector<float>(points.size(), 0.0f));
    std::vector<double> influence(bones), share(bones);
    for (size_t k = 0; k < points.size(); ++k) {
        const Vector3Value world = TransformPoint(global, points[k]);
        double total = 0;
        for (size_t j = 0; j < bones; ++j) {
            influence[j] = Influence(TransformPoint(toBone[j], world), lengths[j]);
            share[j] = influence[j];
            if (weights[j][k] > 0) total += influence[j];
        }
        for (size_t j = 0; j < bones; ++j)
            if (records.parents[j] > 0) share[records.parents[j] - 1] += influence[j];
        for (size_t j = 0; j < bones; ++j)
            if (weights[j][k] > 0) maps[j][k] = MapValue(weights[j][k] * total / share[j]);
    }
    return maps;
}

// Puts the object first below the holder, where it stood in the world at time 0; its track, given
// in its old parent's frame, moves to the holder's.
void MoveFirstUnder(Element& object, Element& holder) {
    const Element* parent = VisibleParent(object);
    if (parent == &holder) {
        InsertUnder(object, holder, false);
        return;
    }
    const Matrix3x4 toHolder = Inverse(GlobalMatrixAt(holder, 0));
    const Matrix3x4 world = GlobalMatrixAt(object, 0);
    const Matrix3x4 change = Multiply(toHolder, parent ? GlobalMatrixAt(*parent, 0) : kIdentityMatrix);
    InsertUnder(object, holder, false);
    object.EditLocal() = Multiply(toHolder, world);
    for (TransformKey& key : object.track) key = KeyOf(Multiply(change, MatrixFromKey(key)), key.time);
}

// The bones' rest values from the bind poses (world matrices at time 0) the skins give them, else
// from their own local matrix; a bone posed away from its rest without a track gets a track that
// holds it there. `frame` is the parent's rest frame, as the exporter will see it; every bone's
// rest frame goes to `restGlobals`.
void GiveRestValues(Element* first, const Matrix3x4& frame, const std::unordered_map<const Element*, Matrix3x4>& binds,
                    std::unordered_map<const Element*, Matrix3x4>& restGlobals) {
    for (Element* object = first; object; object = object->next) {
        if (object->type != kTypeBone) {
            GiveRestValues(object->firstChild, Multiply(frame, LocalMatrixAt(*object, 0)), binds, restGlobals);
            continue;
        }
        const auto bind = binds.find(object);
        WriteRestLocal(*object, bind != binds.end() ? Multiply(Inverse(frame), bind->second) : object->Local());
        const Matrix3x4 rest = RestLocal(*object);
        if (object->track.empty() && !Near(object->Local(), rest)) object->track.push_back(KeyOf(object->Local(), 0));
        const Matrix3x4 global = Multiply(frame, rest);
        restGlobals[object] = global;
        GiveRestValues(object->firstChild, global, binds, restGlobals);
    }
}

// A bone reaches to its first child bone; a bone without one is as long as its parent bone, else 1.
// Every bone draws its points with the falloff of WeightMaps.
void GiveLengths(Element* first, float parentLength) {
    for (Element* object = first; object; object = object->next) {
        if (object->type != kTypeBone) {
            GiveLengths(object->firstChild, 0);
            continue;
        }
        float length = 0;
        for (const Element* child = object->firstChild; child && length == 0; child = child->next)
            if (child->type == kTypeBone) length = Length(ReadVector(child->settings, kBonePosition, {}));
        if (length == 0) length = parentLength > 0 ? parentLength : 1;
        WriteReal(*object, kBoneLength, length);
        WriteLong(*object, kBoneFalloff, kFalloffKind);
        WriteBool(*object, kBoneRadiusLimit, false);
        WriteBool(*object, kBoneStrengthByLength, false);
        WriteReal(*object, kBoneStrength, kStrength);
        WriteBool(*object, kBoneWeightMapsOff, false);
        GiveLengths(object->firstChild, length);
    }
}

}  // namespace

void PlaceNodesBelowTheirParents(aiScene& scene) {
    std::unordered_map<const aiNode*, aiNode*> listedBelow;
    std::vector<aiNode*> moving;
    const std::function<void(aiNode&)> walk = [&](aiNode& node) {
        for (unsigned i = 0; i < node.mNumChildren; ++i) {
            aiNode* child = node.mChildren[i];
            listedBelow[child] = &node;
            if (child->mParent && child->mParent != &node) moving.push_back(child);
            walk(*child);
        }
    };
    walk(*scene.mRootNode);
    const auto below = [&](const aiNode* node, const aiNode* ancestor) {
        for (; node; node = listedBelow.contains(node) ? listedBelow.at(node) : nullptr)
            if (node == ancestor) return true;
        return false;
    };
    for (aiNode* node : moving) {
        aiNode* parent = node->mParent;
        if (below(parent, node) || (!listedBelow.contains(parent) && parent != scene.mRootNode)) continue;
        aiNode* from = listedBelow.at(node);
        auto** children = new aiNode*[parent->mNumChildren + 1];
        std::copy_n(parent->mChildren, parent->mNumChildren, children);
        children[parent->mNumChildren] = node;
        delete[] parent->mChildren;
        parent->mChildren = children;
        ++parent->mNumChildren;
        from->mNumChildren = static_cast<unsigned>(std::remove(from->mChildren, from->mChildren + from->mNumChildren, node) -
                                                   from->mChildren);
        listedBelow[node] = parent;
    }
}

bool IsSkeletonStandIn(const aiScene& scene, const aiMesh& mesh) {
    return mesh.mMaterialIndex < scene.mNumMaterials &&
           scene.mMaterials[mesh.mMaterialIndex]->GetName() == aiString("SkeletonMaterial");
}

SceneSkins::SceneSkins(const aiScene& scene, unsigned meshes) : scene_(scene) {
    // The joints, and the nodes from each up to the top of the skeleton: the top itself only when
    // it is a joint (a mesh skinned to its own node and the nodes below). The joints of the reader's
    // drawing of a skeleton in a file of bones and motion are bones too.
    const std::function<void(const aiNode&, const aiNode*)> link = [&](const aiNode& node, const aiNode* parent) {
        parents_[&node] = parent;
        for (unsigned i = 0; i < node.mNumChildren; ++i) link(*node.mChildren[i], &node);
    };
    link(*scene.mRootNode, nullptr);
    const std::function<void(const aiNode&)> plan = [&](const aiNode& node) {
        for (unsigned i = 0; i < node.mNumChildren; ++i) plan(*node.mChildren[i]);
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            if (node.mMeshes[i] >= meshes) continue;
            const aiMesh& mesh = *scene.mMeshes[node.mMeshes[i]];
            const bool standIn = IsSkeletonStandIn(scene, mesh);
            if (mesh.mNumBones == 0) continue;
            const aiNode* top = standIn ? nullptr : SkeletonTop(node, mesh);
            bool topIsJoint = false;
            for (unsigned b = 0; b < mesh.mNumBones; ++b) {
                const aiNode* joint = scene.mRootNode->FindNode(mesh.mBones[b]->mName);
                if (!joint) continue;
                if (standIn) {
                    bones_.insert(joint);
                    continue;
                }
                topIsJoint = topIsJoint || joint == top;
                for (; joint != top; joint = parents_.at(joint)) bones_.insert(joint);
            }
            if (topIsJoint) bones_.insert(top);
        }
    };
    plan(*scene.mRootNode);
}

int SceneSkins::Depth(const aiNode* node) const {
    int depth = 0;
    for (node = parents_.at(node); node; node = parents_.at(node)) ++depth;
    return depth;
}

const aiNode* SceneSkins::CommonAncestor(const aiNode* a, const aiNode* b) const {
    int depthA = Depth(a), depthB = Depth(b);
    for (; depthA > depthB; --depthA) a = parents_.at(a);
    for (; depthB > depthA; --depthB) b = parents_.at(b);
    while (a != b) {
        a = parents_.at(a);
        b = parents_.at(b);
    }
    return a;
}

const aiNode* SceneSkins::SkeletonTop(const aiNode& node, const aiMesh& mesh) const {
    const aiNode* top = &node;
    for (unsigned b = 0; b < mesh.mNumBones; ++b)
        if (const aiNode* joint = scene_.mRootNode->FindNode(mesh.mBones[b]->mName)) top = CommonAncestor(top, joint);
    return top;
}

bool SceneSkins::Bind(Element& document, std::vector<std::string>* warnings) {
    const auto warn = [warnings](std::string text) {
        if (warnings) warnings->push_back(std::move(text));
    };
    std::unordered_map<const Element*, const aiNode*> nodeOf;
    for (const auto& [node, object] : objects_) nodeOf[object] = node;
    std::unordered_map<std::string, Element*> added;
    std::vector<PlacedSkin> placed;
    for (const Skin& skin : skins_) {
        auto found = nodeOf.find(skin.object);
        if (found == nodeOf.end()) found = nodeOf.find(VisibleParent(*skin.object));
        if (found == nodeOf.end()) continue;
        PlacedSkin& one = placed.emplace_back(PlacedSkin{skin.mesh, skin.object, {}});
        if (!Place(document, *found->second, one, added, warn)) return false;
    }
    std::unordered_map<const Element*, Matrix3x4> binds;
    for (const PlacedSkin& skin : placed) {
        const Matrix3x4 global = GlobalMatrixAt(*skin.object, 0);
        bool differs = false;
        for (unsigned b = 0; b < skin.mesh->mNumBones; ++b) {
            const Matrix3x4 bind = Multiply(global, Inverse(ToMatrix(skin.mesh->mBones[b]->mOffsetMatrix)));
            // A bind pose that is no number leaves the bone at its own pose.
            if (!skin.joints[b] || !Finite(bind)) continue;
            const auto [held, first] = binds.emplace(skin.joints[b], bind);
            differs = differs || (!first && !Near(held->second, bind));
        }
        if (differs)
            warn("the skin of " + Quoted(skin.object->name) +
                 " binds bones in other poses than a skin before it; it is bound in theirs");
    }
    std::unordered_map<const Element*, Matrix3x4> restGlobals;
    GiveRestValues(FirstObject(document), kIdentityMatrix, binds, restGlobals);
    GiveLengths(FirstObject(document), 0);
    return GiveWeightTags(FirstObject(document), placed, restGlobals, warn);
}

bool SceneSkins::Place(Element& document, const aiNode& node, PlacedSkin& skin,
                       std::unordered_map<std::string, Element*>& added, const Warn& warn) const {
    const aiMesh& mesh = *skin.mesh;
    const aiNode* top = SkeletonTop(node, mesh);
    bool topIsJoint = false;
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
        const aiNode* joint = scene_.mRootNode->FindNode(mesh.mBones[b]->mName);
        const auto made = joint ? objects_.find(joint) : objects_.end();
        skin.joints.push_back(made != objects_.end() ? made->second : nullptr);
        topIsJoint = topIsJoint || joint == top;
    }
    // The holder of the object and of the bones added: the node of the skeleton's top, or the one
    // above it when the top is a joint; the object stays below its own node when that holds the top.
    const aiNode* holderNode = topIsJoint ? parents_.at(top) : top;
    const auto holderObject = holderNode ? objects_.find(holderNode) : objects_.end();
    if (holderObject == objects_.end()) {
        warn("the skin of " + Quoted(skin.object->name) + " is bound to the top of the scene: its bones cannot stand "
             "beside it, and the export leaves them out");
        return true;
    }
    Element* holder = holderObject->second;
    if (holder != skin.object) MoveFirstUnder(*skin.object, *holder);
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
        if (skin.joints[b]) continue;
        const aiBone& bone = *mesh.mBones[b];
        const auto [held, first] = added.emplace(bone.mName.C_Str(), nullptr);
        if (first) {
            Element* made = NewObject(kTypeBone, Utf16FromUtf8(bone.mName.C_Str()));
            if (!made) return false;
            made->EditLocal() = Multiply(Inverse(GlobalMatrixAt(*holder, 0)),
                                   Multiply(GlobalMatrixAt(*skin.object, 0), Inverse(ToMatrix(bone.mOffsetMatrix))));
            InsertObject(document, *made, holder);
            held->second = made;
            warn("the skin of " + Quoted(skin.object->name) + " names the bone " + Quoted(bone.mName) +
                 ", which the scene's hierarchy does not hold: it is added at its bind pose, without motion");
        }
        skin.joints[b] = held->second;
    }
    return true;
}

bool SceneSkins::GiveWeightTags(Element* first, const std::vector<PlacedSkin>& skins,
                                const std::unordered_map<const Element*, Matrix3x4>& restGlobals, const Warn& warn) {
    for (Element* object = first; object; object = object->next) {
        if (object->type == kTypePolygonObject && !GiveObjectWeightTags(*object, skins, restGlobals, warn)) return false;
        if (!GiveWeightTags(object->firstChild, skins, restGlobals, warn)) return false;
    }
    return true;
}

// The file's weights of the object's skin, one a point and record bone, each point's made to sum to
// 1; an object without a skin (or a bone its skin does not name) weighs 0, so that it stays rigid.
bool SceneSkins::GiveObjectWeightTags(Element& object, const std::vector<PlacedSkin>& skins,
                                      const std::unordered_map<const Element*, Matrix3x4>& restGlobals,
                                      const Warn& warn) {
    const BoneRecords records = RecordsOf(object);
    if (records.bones.empty()) return true;
    const size_t points = static_cast<size_t>(PointCount(object));
    std::vector<std::vector<float>> weights(records.bones.size(), std::vector<float>(points, 0.0f));
    for (const PlacedSkin& skin : skins) {
        if (skin.object != &object) continue;
        for (unsigned b = 0; b < skin.mesh->mNumBones; ++b) {
            const aiBone& bone = *skin.mesh->mBones[b];
            const size_t j = RecordOf(records, skin.joints[b]);
            if (j == 0) {
                warn("the skin of " + Quoted(object.name) + " cannot reach its bone " + Quoted(bone.mName) +
                     " where the export looks for bones: its weights are left out");
                continue;
            }
            for (unsigned w = 0; w < bone.mNumWeights; ++w)
                if (bone.mWeights[w].mVertexId < points) weights[j - 1][bone.mWeights[w].mVertexId] += bone.mWeights[w].mWeight;
        }
    }
    for (size_t k = 0; k < points; ++k) {
        double sum = 0;
        for (const std::vector<float>& bone : weights) sum += bone[k];
        if (sum > 0)
            for (std::vector<float>& bone : weights) bone[k] = static_cast<float>(bone[k] / sum);
    }
    std::vector<std::vector<float>> maps = WeightMaps(object, records, weights, restGlobals);
    for (size_t j = 0; j < records.bones.size(); ++j)
        if (!AddWeightTag(object, *records.bones[j], std::move(maps[j]))) return false;
    return true;
}

}  // namespace halvex
