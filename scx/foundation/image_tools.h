#pragma once
// CSCXHostImageTools: encodes a texture image into a declaration block, a JPEG colour block and a
// zlib alpha block, and decodes such blocks back into an image.

#include "scx/foundation/image_tools_interface.h"

namespace scx {

class CSCXHostImageTools final : public Component<CSCXHostImageTools, ImageToolsInterface> {
public:
    ResultCode Initialize(CoreServicesInterface* coreServices) override;
    // Blocks appended before a failure stay in the queue. A format other than 1, 3 or 4 gives
    // ResultUnsupported after the declaration; an image whose byte count does not fit 32 bits gives
    // ResultOutOfRange.
    ResultCode EncodeImage(DataBlockQueueInterface* queue, const ImageRecord* record, const uint8_t* pixels,
                           uint32_t priority) override;
    // Names pass through the core services' language tools. A payload that does not fit the image
    // it describes gives ResultTextureCodecFailed; on any failure nothing is handed out.
    ResultCode DecodeImage(DataBlockQueueInterface* queue, ImageRecord* record, uint8_t** pixels) override;

private:
    CoreServicesInterface* coreServices_ = nullptr;  // no reference: the core services own the tools
};

// Registry factory of CSCXHostImageTools.
ResultCode CreateHostImageTools(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
