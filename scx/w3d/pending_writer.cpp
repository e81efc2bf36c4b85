/*
 * Checks state and arguments as a working writer does but takes no entry, so GetNextBlock has
 * nothing to give. The core services are held only as the sign that Initialize has run.
 */
#include "scx/w3d/pending_writer.h"

namespace scx {

CSCXPendingWriter::~CSCXPendingWriter() { ReleaseAndClear(coreServices_); }

ResultCode CSCXPendingWriter::Initialize(CoreServicesInterface* coreServices) {
    if (!coreServices) return ResultInvalidPointer;
    if (coreServices_) return ResultAlreadyInitialized;
    coreServices->AddRef();
    coreServices_ = coreServices;
    return ResultOk;
}

ResultCode CSCXPendingWriter::AddEntry(ComponentBase* resource, const TextString* name) {
    if (!coreServices_) return ResultNotInitialized;
    // Tested before the refusal, so a caller's null argument is reported as such and not as an
    // unsupported entry.
    if (!resource || !name) return ResultInvalidPointer;
    return ResultUnsupported;
}

ResultCode CSCXPendingWriter::GetNextBlock(DataBlockInterface** out) {
    if (!out) return ResultInvalidPointer;
    *out = nullptr;
    if (!coreServices_) return ResultNotInitialized;
    // This is a success code with a null block, so a draining loop like the node writer's
    // TakeBlocks ends here without an error.
    return ResultWriterDone;
}

ResultCode CSCXPendingWriter::SetPrecisionFactor(uint32_t value) {
    precisionFactor_ = value;
    return ResultOk;
}

ResultCode CSCXPendingWriter::GetPrecisionFactor(uint32_t* out) { return CopyOut(out, precisionFactor_); }

ResultCode CreatePendingWriter(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXPendingWriter>(interfaceId, out);
}

}  // namespace scx
