#pragma once
// CSCXWriterMisc: the writer of everything without a writer of its own; it takes every entry and
// never has a block.

#include "scx/w3d/scene_writer.h"

namespace scx {

class CSCXWriterMisc final : public Component<CSCXWriterMisc, SceneWriterInterface> {
public:
    ~CSCXWriterMisc();

    ResultCode Initialize(CoreServicesInterface* coreServices) override;
    ResultCode AddEntry(ComponentBase* resource, const TextString* name) override;
    // Out null and ResultOk.
    ResultCode GetNextBlock(DataBlockInterface** out) override;

private:
    CoreServicesInterface* coreServices_ = nullptr;
};

// Registry factory of CSCXWriterMisc.
ResultCode CreateWriterMisc(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
