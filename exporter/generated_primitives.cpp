// Floors and skies: the host generates a plane or a sphere in their place, which is converted as a
// polygon object drawn on both sides.
#include "exporter/host_slots.h"
#include "exporter/object_conversion.h"
#include "exporter/texture_projection.h"
#include "hvx_baseobject.h"
#include "hvx_elements.h"
#include "scx/scene/model_node.h"

using scx::ResultCode;

namespace {

// Settings of the generated primitives.
constexpr int32_t kPlaneWidth = 1230;
constexpr int32_t kPlaneDepth = 1231;
constexpr int32_t kPlaneWidthSegments = 1232;
constexpr int32_t kPlaneDepthSegments = 1233;
constexpr int32_t kSphereRadius = 1110;
constexpr int32_t kSphereSegments = 1111;

// Generates the primitive, converts it and frees it again whether or not the conversion succeeded,
// so nothing may keep a pointer to it afterwards. A primitive that cannot be generated is answered
// as ResultOutOfMemory.
ResultCode ConvertPrimitive(ConversionContext& context, int32_t type, const hvx::BaseContainer& settings,
                            halvex::HostElement* object, const hvx::Matrix3x4& transform,
                            scx::NodeInterface* parent, uint32_t* outIndex) {
    // The generator works on a copy, which leaves the caller's settings untouched.
    hvx::BaseContainer values(settings);
    halvex::HostElement* primitive = hvx::GeneratePrimitive(nullptr, type, values.Storage(), 1.0f, 0, 0);
    if (!primitive) return scx::ResultOutOfMemory;
    const ResultCode result = ConvertGeneratedPrimitive(context, object, primitive, transform, parent, outIndex);
    hvx::FreeElement(primitive);
    return result;
}

// The last texture tag of the object or of its nearest ancestor that has one, or null.
halvex::HostElement* LastTextureTag(halvex::HostElement* object) {
    halvex::HostElement* owner = FindTextureTagOwner(object);
    halvex::HostElement* last = nullptr;
    // Counts up until an index has no tag: with two tags, index 2 finds none and the tag at index
    // 1 is answered. Without an owner the loop does not run.
    for (int32_t i = 0; owner; ++i) {
        halvex::HostElement* tag = FindObjectTag(owner, halvex::kTypeTextureTag, i);
        if (!tag) break;
        last = tag;
    }
    return last;
}

}  // namespace

ResultCode ConvertFloorObject(ConversionContext& context, halvex::HostElement* object,
                              const hvx::Matrix3x4& transform, scx::NodeInterface* parent, uint32_t* outIndex) {
    hvx::BaseContainer settings;
    // A square of 20000 units a side in a single segment stands in for the floor.
    settings.WriteReal(kPlaneWidth, 20000.0f);
    settings.WriteReal(kPlaneDepth, 20000.0f);
    settings.WriteLong(kPlaneWidthSegments, 1);
    settings.WriteLong(kPlaneDepthSegments, 1);
    return ConvertPrimitive(context, halvex::kTypePlanePrimitive, settings, object, transform, parent, outIndex);
}

ResultCode ConvertSkyObject(ConversionContext& context, halvex::HostElement* object,
                            const hvx::Matrix3x4& transform, scx::NodeInterface* parent, uint32_t* outIndex) {
    hvx::BaseContainer settings;
    // The diameter of 20000 equals the side of the generated floor.
    settings.WriteReal(kSphereRadius, 10000.0f);
    settings.WriteLong(kSphereSegments, 24);
    return ConvertPrimitive(context, halvex::kTypeSpherePrimitive, settings, object, transform, parent, outIndex);
}

// Gives the primitive the placement, name and texture of the object it replaces, then sends it
// through the ordinary polygon conversion.
ResultCode ConvertGeneratedPrimitive(ConversionContext& context, halvex::HostElement* object,
                                     halvex::HostElement* primitive, const hvx::Matrix3x4& transform,
                                     scx::NodeInterface* parent, uint32_t* outIndex) {
    SetLocalMatrix(primitive, transform);
    hvx::ListNode::SetName(primitive, ElementName(object));
    // Searched from the original object, because the tag may sit on one of its ancestors. The
    // primitive gets a clone, so the original stays with its owner; if cloning fails, the
    // conversion goes on without that tag.
    if (halvex::HostElement* tag = LastTextureTag(object)) {
        if (halvex::HostElement* copy = hvx::ListNode::Clone(tag)) hvx::BaseObject::InsertTag(primitive, copy, nullptr);
    }
    // A local index, because the node must be looked up below even when the caller passes no
    // outIndex.
    uint32_t index = 0;
    const ResultCode result = ConvertPolygonObject(context, primitive, transform, parent, &index, true);
    if (scx::Failed(result)) return result;
    // The lookup hands out a reference, released below. A missing node, or one that is not a
    // model, is no error: the side mode is then left as it was.
    if (scx::NodeInterface* node = SceneNodeAt(context.scene, index)) {
        scx::ModelNodeInterface* model = nullptr;
        if (scx::Succeeded(node->QueryInterface(&scx::ModelNodeInterface::kIid, reinterpret_cast<void**>(&model)))) {
            model->SetSideMode(scx::kSideBoth);
            model->Release();
        }
        node->Release();
    }
    // Reached only after a successful conversion, so on failure the caller's index is not written.
    if (outIndex) *outIndex = index;
    return result;
}
