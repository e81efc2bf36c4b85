/*
 * Starts, keeps and hands out the services of one core-services object. Initialize first wires a
 * proxy that forwards to this object, then creates the services in a fixed order, giving the
 * scheduler and the scene graph the proxy's face reference_ instead of this object. The service
 * getters go through HandOut, which refuses while initialized_ is 0. A failed start and the
 * destructor both cut the proxy off, so components still holding it get an error code rather than
 * a call into an object that is gone.
 */
#include "scx/foundation/core_services.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/core_services_ref.h"
#include "scx/foundation/data_block_queue_interface.h"
#include "scx/foundation/image_tools_interface.h"
#include "scx/foundation/language_tools_interface.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/foundation/scheduler_interface.h"
#include "scx/foundation/texture_id_manager.h"

namespace scx {

namespace {

// The interface through which the core services keep the texture manager, which they never call.
constexpr ComponentGuid kTextureManagerIid = MakeGuid("07BA56F8-5960-4BE6-8F9B-3BC5392C35E8");

}  // namespace

// The first six services go while the proxy still forwards, so a call they make through it during
// their release reaches this object. The texture id manager goes after the cut-off.
CSCXCoreServices::~CSCXCoreServices() {
    ReleaseAndClear(scheduler_);
    ReleaseAndClear(sceneGraph_);
    ReleaseAndClear(textureManager_);
    ReleaseAndClear(dataBlockQueue_);
    ReleaseAndClear(imageTools_);
    ReleaseAndClear(languageTools_);
    CutOffReference();
    ReleaseAndClear(textureIdManager_);
}

ResultCode CSCXCoreServices::Initialize() {
    if (initialized_) return ResultAlreadyInitialized;
    ResultCode result = WireReference();
    if (Failed(result)) return result;
    result = CreateServices();
    if (Failed(result)) {
        // Lets a later Initialize start over instead of answering ResultAlreadyInitialized.
        initialized_ = 0;
        CutOffReference();
    }
    return result;
}

ResultCode CSCXCoreServices::WireReference() {
    CoreServicesRefInterface* proxy = nullptr;
    ResultCode result = CreateComponent(clsid::CSCXCoreServicesRef, &proxy);
    if (Failed(result)) return result;
    CoreServicesInterface* forwarding = nullptr;
    result = proxy->QueryInterface(&CoreServicesInterface::kIid, reinterpret_cast<void**>(&forwarding));
    if (Succeeded(result)) result = proxy->SetTarget(this);
    if (Succeeded(result)) {
        ReleaseAndClear(reference_);
        reference_ = forwarding;
        // The reference has moved to reference_; clearing the local keeps the release below from
        // dropping it.
        forwarding = nullptr;
        // Set before the services exist, because the getters would otherwise refuse a call that
        // comes back through the proxy while a service initialises.
        initialized_ = 1;
    }
    ReleaseAndClear(forwarding);
    // Drops the reference from the creation. After success reference_ keeps the proxy alive; after
    // a failure nothing here holds it.
    proxy->Release();
    return result;
}

ResultCode CSCXCoreServices::CreateServices() {
    // What an earlier, failed initialisation kept goes first.
    ReleaseServices();
    ReleaseAndClear(textureIdManager_);

    // Any failure to create the scheduler is answered as ResultNotDefined, while the later steps
    // pass their own code on.
    if (Failed(CreateComponent(clsid::CSCXScheduler, &scheduler_))) return ResultNotDefined;
    ResultCode result = scheduler_->Initialize(reference_);
    if (Succeeded(result)) result = CreateComponent(clsid::CSCXSceneGraph, &sceneGraph_);
    if (Succeeded(result)) result = sceneGraph_->Initialize(reference_);
    if (Succeeded(result))
        result = CreateComponentFromRegistry(&clsid::CSCXTextureManager, &kTextureManagerIid,
                                             reinterpret_cast<void**>(&textureManager_));
    if (Succeeded(result)) result = CreateComponent(clsid::CSCXDataBlockQueue, &dataBlockQueue_);
    if (Succeeded(result)) result = CreateComponent(clsid::CSCXHostImageTools, &imageTools_);
    if (Succeeded(result)) result = CreateComponent(clsid::CSCXHostLanguageTools, &languageTools_);
    // The first failure skips the remaining steps. If the scene graph fails to initialise, the
    // texture manager is not created, and this releases the scene graph and the scheduler; members
    // still null are passed over.
    if (Failed(result)) {
        ReleaseServices();
        return result;
    }
    // A failure here leaves the other six services in their members, where the next CreateServices
    // or the destructor releases them.
    return CreateComponent(clsid::CSCXTextureIdManager, &textureIdManager_);
}

void CSCXCoreServices::ReleaseServices() {
    ReleaseAndClear(languageTools_);
    ReleaseAndClear(imageTools_);
    ReleaseAndClear(dataBlockQueue_);
    ReleaseAndClear(textureManager_);
    ReleaseAndClear(sceneGraph_);
    ReleaseAndClear(scheduler_);
}

void CSCXCoreServices::CutOffReference() {
    if (!reference_) return;
    CoreServicesRefInterface* proxy = nullptr;
    // SetTarget belongs to the proxy's other face, so that face is queried first. The target must
    // be cleared as well as the reference released, since other holders can keep the proxy alive.
    if (Succeeded(reference_->QueryInterface(&CoreServicesRefInterface::kIid, reinterpret_cast<void**>(&proxy)))) {
        proxy->SetTarget(nullptr);
        proxy->Release();
    }
    ReleaseAndClear(reference_);
}

ResultCode CSCXCoreServices::HandOut(ComponentBase* service, const ComponentGuid* interfaceId, void** out) const {
    // Both early returns leave *out untouched.
    if (!initialized_ || !service) return ResultNotInitialized;
    if (!out || !interfaceId) return ResultInvalidPointer;
    return service->QueryInterface(interfaceId, out);
}

ResultCode CSCXCoreServices::GetScheduler(const ComponentGuid* interfaceId, void** out) {
    return HandOut(scheduler_, interfaceId, out);
}

ResultCode CSCXCoreServices::GetSceneGraph(const ComponentGuid* interfaceId, void** out) {
    return HandOut(sceneGraph_, interfaceId, out);
}

ResultCode CSCXCoreServices::GetDataBlockQueue(const ComponentGuid* interfaceId, void** out) {
    return HandOut(dataBlockQueue_, interfaceId, out);
}

ResultCode CSCXCoreServices::GetImageTools(const ComponentGuid* interfaceId, void** out) {
    return HandOut(imageTools_, interfaceId, out);
}

ResultCode CSCXCoreServices::GetLanguageTools(const ComponentGuid* interfaceId, void** out) {
    return HandOut(languageTools_, interfaceId, out);
}

ResultCode CSCXCoreServices::GetReference(CoreServicesInterface** out) {
    if (!out) return ResultInvalidPointer;
    if (!initialized_) return ResultNotInitialized;
    // The caller gets a reference of its own to release. reference_ needs no null check, as
    // WireReference sets it together with initialized_.
    reference_->AddRef();
    *out = reference_;
    return ResultOk;
}

ResultCode CSCXCoreServices::GetSetting(int32_t* out) {
    if (!initialized_) return ResultNotInitialized;
    return CopyOut(out, setting_);
}

ResultCode CSCXCoreServices::SetSetting(int32_t value) {
    if (!initialized_) return ResultNotInitialized;
    setting_ = value;
    return ResultOk;
}

// The object comes out uninitialised; its services are there only after Initialize.
ResultCode CreateCoreServices(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXCoreServices>(interfaceId, out);
}

}  // namespace scx
