#pragma once
// CSCXPendingWriter: stands in the registry rows of the scene writers that are not built yet. It
// keeps the writer contract and refuses every entry with ResultUnsupported, so that a write of a
// scene holding such entries fails instead of leaving them out; a precision factor is kept.

#include "scx/w3d/scene_writer.h"

namespace scx {

class CSCXPendingWriter final
    : public Component<CSCXPendingWriter, SceneWriterInterface, PrecisionFactorInterface> {
public:
    ~CSCXPendingWriter();

    ResultCode Initialize(CoreServicesInterface* coreServices) override;
    ResultCode AddEntry(ComponentBase* resource, const TextString* name) override;
    ResultCode GetNextBlock(DataBlockInterface** out) override;
    ResultCode SetPrecisionFactor(uint32_t value) override;
    ResultCode GetPrecisionFactor(uint32_t* out) override;

private:
    CoreServicesInterface* coreServices_ = nullptr;
    uint32_t precisionFactor_ = kDefaultPrecisionFactor;
};

// Registry factory of the writers not built yet.
ResultCode CreatePendingWriter(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
