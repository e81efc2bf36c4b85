// Polygon objects into compiled models, and the other objects by their type.
#include "exporter/object_conversion.h"

#include "exporter/builder_entries.h"
#include "exporter/cameras_and_lights.h"
#include "exporter/host_slots.h"
#include "exporter/material_conversion.h"
#include "exporter/model_compile_pass.h"
#include "exporter/placeholder_report.h"
#include "exporter/scene_matrix.h"
#include "hvx_baseobject.h"
#include "scx/foundation/class_ids.h"
#include "scx/scene/model_node.h"
#include "scx/scene/style.h"

using scx::ResultCode;

namespace {

constexpr int32_t kDoubleSidedTag = 1010321;

// The model's style with one shader id per material use, bound to the model node; then each use's
// material, stopping at the first failure.
ResultCode ApplyMaterials(ConversionContext& context, const halvex::HostElement* object,
                          scx::ModelResourceInterface* resource, scx::ModelNodeInterface* model,
                          const MeshMaterial* uses) {
    // The style has to exist before the model is bound, because the model refers to it by the
    // index CreateStyle answers, not by pointer. If it cannot be created, the model keeps no
    // binding and no material is converted. An object without material uses still gets a style,
    // with a shader count of 0.
    uint32_t styleIndex = 0;
    scx::StyleInterface* style = nullptr;
    ResultCode result = context.scene->CreateStyle(ElementName(object), resource,
                                                   uint32_t(CountMeshMaterials(uses)), &styleIndex, &style);
    if (scx::Failed(result)) return result;
    model->SetShaderIndex(0);
    model->SetStyleID(int32_t(styleIndex));
    for (const MeshMaterial* use = uses; use && scx::Succeeded(result); use = use->next)
        result = ConvertMaterial(context, style, *use);
    scx::ReleaseAndClear(style);
    return result;
}

bool DrawnOnBothSides(const ConversionContext& context, const halvex::HostElement* object) {
    return context.options.allDoubleSided != 0 || FindObjectTag(object, kDoubleSidedTag, 0) != nullptr;
}

// The cases must stay in step with ConvertedByType, which the caller asks first: a type listed
// there without a case here would answer ResultOk with no node made and `outIndex` untouched.
// Environments are the one case converted without the transform.
ResultCode ConvertCarriedObject(ConversionContext& context, int32_t type, halvex::HostElement* object,
                                const hvx::Matrix3x4& transform, scx::NodeInterface* parent, uint32_t* outIndex) {
    const LightSettings lights{context.options.lightMode, context.options.lightIntensity};
    switch (type) {
    case halvex::kTypeCamera:
        return ConvertCamera(object, transform, context.scene, parent, ElementName(object), outIndex);
    case halvex::kTypeLight: return ConvertLight(object, transform, context.scene, parent, lights, outIndex);
    case halvex::kTypeEnvironment: return ConvertEnvironment(object, context.scene, parent, outIndex);
    case halvex::kTypeFloor: return ConvertFloorObject(context, object, transform, parent, outIndex);
    case halvex::kTypeSky: return ConvertSkyObject(context, object, transform, parent, outIndex);
    default: return scx::ResultOk;
    }
}

bool ConvertedByType(int32_t type) {
    return type == halvex::kTypeCamera || type == halvex::kTypeLight || type == halvex::kTypeEnvironment ||
           type == halvex::kTypeFloor || type == halvex::kTypeSky;
}

}  // namespace

scx::NodeInterface* SceneNodeAt(ExportSceneContext* scene, uint32_t index) {
    scx::NodeInterface* node = nullptr;
    if (scx::Failed(scene->GetNodePalette()->GetResourcePtr(index, &scx::NodeInterface::kIid,
                                                            reinterpret_cast<void**>(&node))))
        return nullptr;
    return node;
}

// Tries the real model first and falls back to a placeholder, so a model that cannot be built does
// not fail the conversion. The answer is then the placeholder's own result, and the build failure
// survives only as the reason given to the report.
ResultCode ConvertPolygonObject(ConversionContext& context, halvex::HostElement* object,
                                const hvx::Matrix3x4& transform, scx::NodeInterface* parent, uint32_t* outIndex,
                                bool convert, BoneSet* bones) {
    ResultCode failure = scx::ResultOk;
    if (convert && ObjectTagCount(object, halvex::kTypePolygonTag) > 0) {
        failure = BuildPolygonModel(context, object, transform, parent, outIndex, bones);
        if (scx::Succeeded(failure)) return failure;
    }
    uint32_t index = 0;
    const ResultCode made = MakeDummyModelNode(context, object, transform, parent, &index);
    if (scx::Failed(made)) return made;
    if (outIndex) *outIndex = index;
    // A placeholder is told by the name its node has in the file.
    char name[kBuilderNameCapacity] = "";
    uint32_t size = sizeof name;
    // With `convert` unset the placeholder is intended, so it is not reported. An object without a
    // polygon tag arrives here with `failure` still ResultOk.
    if (convert && context.placeholders && scx::Succeeded(context.scene->GetNodePalette()->GetName(index, &size, name)))
        context.placeholders->Add(name, PlaceholderReason(object, failure).c_str());
    return made;
}

ResultCode BuildPolygonModel(ConversionContext& context, halvex::HostElement* object,
                             const hvx::Matrix3x4& transform, scx::NodeInterface* parent, uint32_t* outIndex,
                             BoneSet* bones) {
    // This function owns the compilation. Take hands out the resource and the material uses, which
    // outlive it, so it can be deleted before the node is made, and also when Take fails.
    ModelCompilation* compilation = CompiledModel(context, object, bones);
    if (!compilation) return scx::ResultOutOfMemory;
    // This is only the head of the list: the first real use is `uses.next`, and null there means
    // the object has no materials. Every path below reaches the release calls and
    // ClearMeshMaterials at the end.
    MeshMaterial uses;
    scx::ModelResourceInterface* resource = nullptr;
    ResultCode result = compilation->Take(&resource, &uses);
    delete compilation;

    scx::ModelNodeInterface* model = nullptr;
    if (scx::Succeeded(result))
        result = context.scene->CreateModelWithResource(ElementName(object), resource, parent, &model, outIndex, true);
    if (scx::Succeeded(result)) {
        const scx::Matrix4 local = AffineMatrix(transform);
        model->SetLocalMatrix(&local);
        if (DrawnOnBothSides(context, object)) model->SetSideMode(scx::kSideBoth);
        // The model stands whatever its materials give.
        ApplyMaterials(context, object, resource, model, uses.next);
        result = scx::ResultOk;
    }
    scx::ReleaseAndClear(model);
    scx::ReleaseAndClear(resource);
    ClearMeshMaterials(&uses);
    return result;
}

ResultCode ConvertObjectByType(ConversionContext& context, halvex::HostElement* source,
                               halvex::HostElement* converted, const hvx::Matrix3x4& transform,
                               scx::NodeInterface* parent, uint32_t* outIndex) {
    // The converted object supplies the data but the source decides the type, so a camera source
    // goes to ConvertCamera whatever type its converted object has. Either one stands in for the
    // other when that is null.
    halvex::HostElement* object = converted ? converted : source;
    const int32_t type = ElementType(source ? source : converted);
    if (source && context.Animated() && hvx::BaseObject::IsActive(source)) {
        uint32_t index = 0;
        ResultCode result = MakeDummyModelNode(context, source, transform, parent, &index);
        if (scx::Failed(result)) return result;
        // The caller gets the index of the carrier, not of the object below it, because the
        // carrier is the node that holds the transform.
        if (outIndex) *outIndex = index;
        if (type == halvex::kTypeNullObject || !ConvertedByType(type)) return result;
        scx::NodeInterface* carrier = SceneNodeAt(context.scene, index);
        if (!carrier) return scx::ResultCannotFind;
        // The carrier already holds the transform, so the object below gets the identity. Passing
        // `transform` again would apply it twice: an object moved by 10 would end up at 20.
        result = ConvertCarriedObject(context, type, object, IdentityMatrix(), carrier, nullptr);
        // SceneNodeAt answered with a reference for its caller; it is given back whether or not
        // the conversion succeeded.
        carrier->Release();
        return result;
    }
    if (ConvertedByType(type)) return ConvertCarriedObject(context, type, object, transform, parent, outIndex);
    if (context.options.emptyOthers) return MakeDummyModelNode(context, object, transform, parent, outIndex);
    return context.scene->CreateGroup(ElementName(object), transform, parent, nullptr, outIndex, true);
}
