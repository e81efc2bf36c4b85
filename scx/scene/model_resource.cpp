/*
 * Ties a model's geometry to the controllers that set its resolution, and passes that geometry
 * down the modifier chain. New geometry arrives in one of two ways: SetModelData builds matching
 * controllers itself, while SetModelDataAndControllers takes over ready-made ones. Controllers fit
 * just the geometry they were bound to, so replacing the model data also replaces or destroys
 * them. Resolution changes go through SetResolutionFraction, which turns a share into a whole
 * resolution and flags the model data.
 */
#include "scx/scene/model_resource.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace scx {

CSCXModelResource::~CSCXModelResource() { DestroyControllers(); }

void* CSCXModelResource::ExtraFace(const ComponentGuid& id) {
    if (ComponentGuid::Equals(id, ModifierInterface::kIid) || ComponentGuid::Equals(id, SceneResourceInterface::kIid))
        return static_cast<ModelResourceInterface*>(this);
    return nullptr;
}

void CSCXModelResource::DestroyControllers() {
    ResolutionController::Destroy(controller_);
    controller_ = nullptr;
    AdjacencyResolutionController::Destroy(adjacencyController_);
    adjacencyController_ = nullptr;
}

ResultCode CSCXModelResource::Initialize(SceneGraphInterface* sceneGraph) {
    stampBase_.Initialize(sceneGraph);
    ReleaseAndClear(modelData_);
    DestroyControllers();  // they belong to the geometry just let go
    ModelDataInterface* modelData = nullptr;
    // A local takes the new object, so modelData_ stays null if creation fails. No controllers are
    // made for the fresh model data, so GetResolutionCount answers ResultNotInitialized until
    // geometry is set.
    const ResultCode result = CreateComponent(clsid::CSCXModelData, &modelData);
    if (Failed(result)) return result;
    modelData_ = modelData;
    modelData_->SetOwner(this);
    return ResultOk;
}

void CSCXModelResource::TakeModelData(ModelDataInterface* modelData) {
    ModifierBase::SetModelData(modelData);
    if (modelData_) modelData_->SetOwner(this);
}

void CSCXModelResource::SetModelData(ModelDataInterface* modelData) {
    ModifierBase::SetModelData(modelData);
    DestroyControllers();
    if (!modelData_) return;
    if (Failed(MakeControllers())) {
        DestroyControllers();  // half-bound controllers are not kept
        return;
    }
    modelData_->SetOwner(this);
}

// Needs modelData_ set and the old controllers already destroyed, since their pointers are
// overwritten. Each controller is stored before it is initialized, so that SetModelData can free
// it through DestroyControllers after a failure.
ResultCode CSCXModelResource::MakeControllers() {
    SCXMeshGroup* group = nullptr;
    RenderUpdateSet* set = nullptr;
    modelData_->GetMeshGroup(&group);
    modelData_->GetUpdateRecords(&set);
    controller_ = ResolutionController::Create();
    if (!controller_) return ResultOutOfMemory;
    ResultCode result = controller_->InitializeAtZero(group, set);
    // Geometry without adjacency needs just the first controller, so this returns success with
    // adjacencyController_ still null.
    if (Failed(result) || !group->adjacency) return result;
    adjacencyController_ = AdjacencyResolutionController::Create();
    if (!adjacencyController_) return ResultOutOfMemory;
    return adjacencyController_->InitializeEmpty(group->adjacency, set);
}

ResultCode CSCXModelResource::SetModelDataAndControllers(ModelDataInterface* modelData,
                                                         ResolutionController* controller,
                                                         AdjacencyResolutionController* adjacencyController) {
    // Compared before TakeModelData overwrites modelData_; afterwards the two would look equal.
    const bool replaced = modelData != modelData_;
    TakeModelData(modelData);
    if (!modelData || !controller) {
        if (replaced) DestroyControllers();  // they belong to the geometry that went
        return ResultInvalidPointer;
    }
    // Handing back a controller already held must not destroy it, as the same pointer is stored
    // again below.
    if (controller != controller_) ResolutionController::Destroy(controller_);
    if (adjacencyController != adjacencyController_) AdjacencyResolutionController::Destroy(adjacencyController_);
    controller_ = controller;
    adjacencyController_ = adjacencyController;
    return modelData_->InvalidateBounds();
}

ResultCode CSCXModelResource::Update(NodeInterface* modelNode, ModifierParamInterface* parameterChain) {
    if (!next_) return ModifierBase::Update(modelNode, parameterChain);
    // The next modifier has to receive the model data before its Update runs; Render keeps the
    // same order.
    next_->SetModelData(modelData_);
    return next_->Update(modelNode, parameterChain);
}

ResultCode CSCXModelResource::GetResolutionMode(uint32_t* out) {
    return CopyOut(out, resolutionMode_);
}

ResultCode CSCXModelResource::SetResolutionMode(uint32_t mode) {
    resolutionMode_ = mode;
    return ResultOk;
}

ResultCode CSCXModelResource::GetResolutionBias(float* out) {
    return CopyOut(out, resolutionBias_);
}

// In mode 1 the bias multiplies the resolution wanted for the view: 2 doubles it, up to the
// maximum, and 0 brings the model down to resolution 0.
ResultCode CSCXModelResource::SetResolutionBias(float bias) {
    if (!(bias >= 0.0f)) return ResultOutOfRange;
    resolutionBias_ = bias;
    return ResultOk;
}

ResultCode CSCXModelResource::GetResolutionCount(uint32_t* out) {
    if (!out) return ResultInvalidPointer;
    if (!controller_) return ResultNotInitialized;
    *out = controller_->GetUpdateRecords() ? controller_->GetUpdateRecords()->maxResolution : 0;
    return ResultOk;
}

ResultCode CSCXModelResource::GetResolutionFraction(float* out) {
    return CopyOut(out, resolutionFraction_);
}

ResultCode CSCXModelResource::SetResolutionFraction(float fraction) {
    // The negated test also refuses NaN, which no resolution can be made of.
    if (!(fraction >= 0.0f && fraction <= 1.0f)) return ResultOutOfRange;
    if (!modelData_) return ResultNotInitialized;
    // Render comes through here too, so in mode 1 this holds the share last chosen for the view,
    // and a switch to another mode keeps that share.
    resolutionFraction_ = fraction;
    if (!controller_) return ResultOk;
    uint32_t count = 0;
    GetResolutionCount(&count);
    // Truncates: 10 resolutions at 0.75 give 7. The product is formed in double so that fraction 1
    // yields exactly the count, which a float could miss above 16777216.
    const uint32_t target = uint32_t(double(count) * double(fraction));
    // Render may ask for the same resolution draw after draw, and an unchanged target must not
    // flag the model data again.
    if (target != controller_->GetResolution()) {
        modelData_->AddChangeFlags(model_change::kResolution);
        controller_->SetResolution(target);
    }
    return ResultOk;
}

ResultCode CSCXModelResource::GetResolutionController(ResolutionController** out) {
    if (!out) return ResultInvalidPointer;
    if (!controller_) return ResultNotInitialized;
    *out = controller_;
    return ResultOk;
}

ResultCode CSCXModelResource::GetAdjacencyController(AdjacencyResolutionController** out) {
    if (!out) return ResultInvalidPointer;
    if (!adjacencyController_) return ResultNotInitialized;
    *out = adjacencyController_;
    return ResultOk;
}

ResultCode CSCXModelResource::GetStylePalette(PaletteInterface** out) {
    if (!out) return ResultInvalidPointer;
    if (!modelData_) return ResultNotInitialized;
    return modelData_->GetStylePalette(out);
}

ResultCode CSCXModelResource::GetStyle(uint32_t index, StyleInterface** out) {
    if (!out) return ResultInvalidPointer;
    *out = nullptr;
    if (!modelData_) return ResultNotInitialized;
    return modelData_->GetStyle(index, out);
}

ResultCode CreateModelResource(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXModelResource>(interfaceId, out);
}

}  // namespace scx
