#include "scx/scene/plane_generator.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/core_services_interface.h"
#include "scx/scene/scene_graph_interface.h"

namespace scx {

namespace {

// Model change bits a new group raises.
constexpr uint32_t kRegeneratedChanges = 0x6B;
constexpr uint32_t kParameterChange = 1;

}  // namespace

CSCXPlaneGenerator::~CSCXPlaneGenerator() { ReleaseAndClear(generator_); }

void* CSCXPlaneGenerator::ExtraFace(const ComponentGuid& id) {
    if (ComponentGuid::Equals(id, ModifierInterface::kIid) || ComponentGuid::Equals(id, SceneResourceInterface::kIid))
        return static_cast<PlaneGeneratorInterface*>(this);
    return nullptr;
}

ResultCode CSCXPlaneGenerator::Initialize(SceneGraphInterface* sceneGraph) {
    if (!sceneGraph) return ResultInvalidPointer;
    ResultCode result = stampBase_.Initialize(sceneGraph);
    if (Failed(result)) return result;
    result = sceneGraph->GetMeshFactory(&shape_.factory);
    if (Failed(result)) return result;

    ReleaseAndClear(modelData_);
    result = CreateComponent(clsid::CSCXModelData, &modelData_);
    if (Failed(result)) return result;
    modelData_->SetOwner(this);
    ReleaseAndClear(generator_);
    result = CreateComponent(clsid::CSCXPrimitiveGenerator, &generator_);
    if (Failed(result)) return result;

    CoreServicesInterface* core = nullptr;
    result = sceneGraph->GetCoreServices(&core);
    if (Failed(result)) return result;
    int32_t orientation = 0;
    if (Succeeded(core->GetSetting(&orientation))) shape_.orientation = uint32_t(orientation);
    core->Release();
    return Regenerate();
}

ResultCode CSCXPlaneGenerator::Regenerate() {
    if (!modelData_ || !generator_) return ResultNotInitialized;
    const ResultCode generated = generator_->Generate(&shape_);
    const ResultCode handed = modelData_->SetMeshGroup(shape_.group, stampBase_.SceneGraph());
    modelData_->AddChangeFlags(kRegeneratedChanges);
    modelData_->InvalidateBounds();
    changed_ = 0;
    return Failed(generated) ? generated : handed;
}

ModelDataInterface* CSCXPlaneGenerator::GetModelData() {
    if (changed_) Regenerate();
    return ModifierBase::GetModelData();
}

ResultCode CSCXPlaneGenerator::Update(NodeInterface* modelNode, ModifierParamInterface* parameterChain) {
    const ResultCode regenerated = changed_ ? Regenerate() : ResultOk;
    if (Failed(regenerated)) return regenerated;
    if (!next_) return ModifierBase::Update(modelNode, parameterChain);
    next_->SetModelData(modelData_);
    return next_->Update(modelNode, parameterChain);
}

void CSCXPlaneGenerator::MarkChanged() {
    changed_ = 1;
    if (modelData_) modelData_->AddChangeFlags(kParameterChange);
}

ResultCode CSCXPlaneGenerator::SetSides(uint8_t sides) {
    if (sides > primitive_sides::kBoth) return ResultOutOfRange;
    MarkChanged();
    shape_.sides = sides;
    return ResultOk;
}

ResultCode CSCXPlaneGenerator::GetSides(uint32_t* out) {
    return CopyOut(out, shape_.sides);
}

ResultCode CreatePlaneGenerator(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXPlaneGenerator>(interfaceId, out);
}

}  // namespace scx
