#pragma once
// The contract between the write manager and its writers: one writer per kind of scene element
// takes the palette entries of its kind and hands their blocks out one at a time.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/text_string.h"
#include "scx/w3d/data_block.h"

namespace scx {

// Success: the writer has no further block.
inline constexpr ResultCode ResultWriterDone = MakeResult(0x020A0007u);

class SceneWriterInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("7BA0B4D4-309B-4544-A7F5-39ACAABEE77B");

    // A second call answers ResultAlreadyInitialized.
    virtual ResultCode Initialize(CoreServicesInterface* coreServices) = 0;
    // Takes one palette entry: its component and its name.
    virtual ResultCode AddEntry(ComponentBase* resource, const TextString* name) = 0;
    // The next block with a reference for the caller: ResultOk while more may follow,
    // ResultWriterDone (out null) when nothing is left.
    virtual ResultCode GetNextBlock(DataBlockInterface** out) = 0;

protected:
    ~SceneWriterInterface() = default;
};

// Precision factor 0..1000 of the geometry and motion writers: larger is finer.
inline constexpr uint32_t kDefaultPrecisionFactor = 100;
inline constexpr uint32_t kMaxPrecisionFactor = 1000;

class PrecisionFactorInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("6C99A1A6-56D2-45FC-B52C-1448A755788C");

    virtual ResultCode SetPrecisionFactor(uint32_t value) = 0;
    virtual ResultCode GetPrecisionFactor(uint32_t* out) = 0;

protected:
    ~PrecisionFactorInterface() = default;
};

}  // namespace scx
