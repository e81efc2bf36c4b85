#pragma once
// CSCXWriterModifierParam: writes the parameter blocks of one model node's chain, each as the block
// of its kind (multiresolution, skeleton, physics), to be handed out right behind the node's block.

#include "scx/w3d/queued_block_writer.h"

namespace scx {

class CSCXWriterModifierParam final : public Component<CSCXWriterModifierParam, QueuedBlockWriter> {
public:
    // A second call starts afresh: the blocks queued so far are dropped.
    ResultCode Initialize(CoreServicesInterface* coreServices) override;
    // The block of the parameter block's kind, written at once. Null arguments, an uninitialised
    // writer and a block of no known kind answer ResultUnsupported.
    ResultCode AddEntry(ComponentBase* resource, const TextString* name) override;
};

// Registry factory of CSCXWriterModifierParam.
ResultCode CreateWriterModifierParam(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
