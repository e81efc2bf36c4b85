#pragma once
// CSCXWriterMaterial: the writer of the material palette, one MaterialResourceBlock per entry.

#include "scx/w3d/queued_block_writer.h"

namespace scx {

class CSCXWriterMaterial final : public Component<CSCXWriterMaterial, QueuedBlockWriter> {
public:
    // The name, the attribute word, then the values whose attribute bits are set.
    ResultCode AddEntry(ComponentBase* resource, const TextString* name) override;
};

// Registry factory of CSCXWriterMaterial.
ResultCode CreateWriterMaterial(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
