/*
 * Holds one counted reference to the core services, taken by Initialize and given back by the
 * destructor, while entries are accepted unread and no block comes out.
 */
#include "scx/w3d/misc_writer.h"

namespace scx {

CSCXWriterMisc::~CSCXWriterMisc() { ReleaseAndClear(coreServices_); }

ResultCode CSCXWriterMisc::Initialize(CoreServicesInterface* coreServices) {
    if (!coreServices) return ResultInvalidPointer;
    // A second call fails before AddRef, so the reference already held is kept and not counted
    // twice.
    if (coreServices_) return ResultAlreadyInitialized;
    coreServices->AddRef();
    coreServices_ = coreServices;
    return ResultOk;
}

ResultCode CSCXWriterMisc::AddEntry(ComponentBase*, const TextString*) { return ResultOk; }

ResultCode CSCXWriterMisc::GetNextBlock(DataBlockInterface** out) {
    if (!out) return ResultInvalidPointer;
    *out = nullptr;
    return ResultOk;
}

ResultCode CreateWriterMisc(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXWriterMisc>(interfaceId, out);
}

}  // namespace scx
