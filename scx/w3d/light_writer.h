#pragma once
// CSCXWriterLight: the writer of the light palette, one LightResourceBlock per entry.

#include "scx/w3d/queued_block_writer.h"

namespace scx {

class CSCXWriterLight final : public Component<CSCXWriterLight, QueuedBlockWriter> {
public:
    // The name, type, attributes, colour, attenuation, spot angle and a zero.
    ResultCode AddEntry(ComponentBase* resource, const TextString* name) override;
};

// Registry factory of CSCXWriterLight.
ResultCode CreateWriterLight(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
