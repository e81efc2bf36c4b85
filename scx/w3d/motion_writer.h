#pragma once
// CSCXWriterMotion: the writer of the motion palette, one MotionBlock per motion. Each track's keys
// are sent as quantised differences to the key before as a reader rebuilds it (the first key and the
// last key's time exactly). Once the block is written the tracks hold those rebuilt keys, so the
// scene in memory matches the file; a block that fails leaves the motion as it was.

#include "scx/w3d/queued_block_writer.h"

namespace scx {

class MotionResourceInterface;

class CSCXWriterMotion final
    : public Component<CSCXWriterMotion, QueuedBlockWriter, PrecisionFactorInterface> {
public:
    // A second call answers ResultAlreadyInitialized and leaves the writer uninitialised.
    ResultCode Initialize(CoreServicesInterface* coreServices) override;
    ResultCode AddEntry(ComponentBase* resource, const TextString* name) override;
    // Values above 1000 are stored as 1000.
    ResultCode SetPrecisionFactor(uint32_t value) override;
    ResultCode GetPrecisionFactor(uint32_t* out) override;

private:
    uint32_t precisionFactor_ = kDefaultPrecisionFactor;
};

// Registry factory of CSCXWriterMotion.
ResultCode CreateWriterMotion(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
