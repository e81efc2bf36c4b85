#pragma once
// CSCXWriterModel: the writer of the model palette. It makes one modifier encoder per model
// resource and hands their blocks out in round robin, so that the models grow in resolution
// together through the file. The models that stand alone (a model resource with no further
// modifier) are encoded side by side, on threads of their own, when the first block is asked for.

#include <cstdint>

#include "scx/scene/host_array.h"
#include "scx/w3d/modifier_encoder.h"
#include "scx/w3d/scene_writer.h"

namespace scx {

class CSCXWriterModel final : public Component<CSCXWriterModel, SceneWriterInterface, PrecisionFactorInterface> {
public:
    ~CSCXWriterModel();

    ResultCode Initialize(CoreServicesInterface* coreServices) override;
    // Makes and keeps an encoder for the resource's modifier chain; nothing is encoded yet.
    ResultCode AddEntry(ComponentBase* resource, const TextString* name) override;
    // The next block of the next unfinished encoder; ResultLastBlock with an encoder's last one. An
    // encoder's failure is answered when its turn comes, as if it had encoded then.
    ResultCode GetNextBlock(DataBlockInterface** out) override;
    // Stored as given; the encoders made from then on get it (capped at 1000).
    ResultCode SetPrecisionFactor(uint32_t value) override;
    ResultCode GetPrecisionFactor(uint32_t* out) override;

private:
    static constexpr uint32_t kGrowth = 100;

    ResultCode MakeEncoder(ModifierInterface* chain, const TextString* name, ModifierEncoderInterface** out) const;
    ResultCode Append(ModifierEncoderInterface* encoder);
    // Drops the finished encoders; answers the first failure of IsFinished, keeping the encoders
    // from that one on.
    ResultCode Sweep();
    // Whether the chain is a model resource alone, which shares nothing another model writes.
    static bool StandsAlone(ModifierInterface* chain);
    // Encodes the standing-alone models added since the last call, side by side.
    void EncodeSideBySide();

    CoreServicesInterface* coreServices_ = nullptr;
    HostArray<ModifierEncoderInterface*> encoders_;  // each holds one reference
    uint32_t count_ = 0;
    HostArray<ModifierEncoderInterface*> alone_;  // encoders of encoders_ not encoded yet, standing alone
    uint32_t aloneCount_ = 0;
    uint32_t cursor_ = 0;
    uint32_t precisionFactor_ = 0;
    bool precisionFactorSet_ = false;
};

// Registry factory of CSCXWriterModel.
ResultCode CreateWriterModel(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
