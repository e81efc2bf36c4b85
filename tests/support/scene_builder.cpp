/*
 * Builds test scenes directly from the host's document elements. The builder owns one document,
 * made in its constructor and freed in its destructor, so the references it hands out are for use
 * only while it lives. SceneTest makes the builder once the host fixture is up and drops it before
 * that fixture is torn down.
 */
#include "support/scene_builder.h"

#include "scene_geometry.h"

namespace testing_support {

using namespace halvex;

SceneBuilder::SceneBuilder() : document_(NewDocument()) { SetDocumentTiming(*document_, 30, 0, 1); }

SceneBuilder::~SceneBuilder() { FreeElement(document_); }

Element& SceneBuilder::Add(int32_t type, const std::u16string& name, Element* parent, Vector3Value offset) {
    Element* object = NewObject(type, name);
    object->EditLocal().offset = offset;
    InsertObject(*document_, *object, parent);
    return *object;
}

Element& SceneBuilder::AddMesh(const std::u16string& name, std::vector<Vector3Value> points,
                               std::vector<PolygonRecord> polygons, Element* parent) {
    Element& object = Add(kTypePolygonObject, name, parent);
    SetMesh(object, std::move(points), std::move(polygons));
    return object;
}

Element& SceneBuilder::AddCube(const std::u16string& name, Element* parent) {
    std::vector<Vector3Value> points;
    for (const float x : {-1.0f, 1.0f}) {
        for (const float y : {-1.0f, 1.0f}) {
            for (const float z : {-1.0f, 1.0f}) points.push_back({x, y, z});
        }
    }
    // The loops vary x slowest and z fastest, so a point's index is 4 for positive x plus 2 for
    // positive y plus 1 for positive z: index 5 is (1, -1, 1). The quad 0, 1, 3, 2 is therefore
    // the face at x = -1. Changing the loop order would break these indices.
    return AddMesh(name, std::move(points),
                   {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}}, parent);
}

Element& SceneBuilder::AddMaterial(const std::u16string& name, Vector3Value color) {
    Element* material = NewElement(ElementKind::kMaterial, kTypeStandardMaterial, name);
    InsertMaterial(*document_, *material);
    Channel& channel = MaterialChannel(*material, kChannelColor);
    channel.enabled = true;
    WriteVector(channel.settings, kChannelColorValue, color);
    WriteReal(channel.settings, kChannelBrightness, 1);
    return *material;
}

Element& SceneBuilder::AddTextureTag(Element& object, Element& material) {
    Element* tag = NewTag(kTypeTextureTag);
    tag->link = &material;
    WriteLong(*tag, kTextureProjection, kProjectionFlat);
    AttachTag(object, *tag);
    return *tag;
}

Element& SceneBuilder::AddBone(const std::u16string& name, Element& parent, Vector3Value offset, float length) {
    Element& bone = Add(kTypeBone, name, &parent, offset);
    // The offset goes into the bone's own settings as well as the local transform that Add filled,
    // so that the two agree.
    WriteVector(bone, kBonePosition, offset);
    WriteVector(bone, kBoneScale, {1, 1, 1});
    WriteVector(bone, kBoneRotation, {0, 0, 0});
    WriteReal(bone, kBoneLength, length);
    return bone;
}

void SceneBuilder::SetWeights(Element& object, Element& bone, std::vector<float> weights) {
    AddWeightTag(object, bone, std::move(weights));
}

Element& SceneBuilder::SetGenerated(Element& generator, int32_t type, const std::u16string& name) {
    // A second call for the same generator replaces the earlier object, so a reference returned by
    // the first call must not be used afterwards.
    FreeElement(generator.generated);
    generator.generated = NewObject(type, name);
    // This object does not go through InsertObject as those of Add do, so its document is set by
    // hand.
    generator.generated->document = document_;
    return *generator.generated;
}

void SceneBuilder::AddTrack(Element& object, std::initializer_list<std::pair<float, Vector3Value>> keys) {
    // Keys are appended in the order given, without sorting, and a further call adds to those
    // already there.
    for (const auto& [time, offset] : keys) object.track.push_back({time, offset, {}, {1, 1, 1}});
}

void SceneTest::SetUp() {
    HostTest::SetUp();
    scene_.emplace();
}

void SceneTest::TearDown() {
    scene_.reset();
    HostTest::TearDown();
}

}  // namespace testing_support
