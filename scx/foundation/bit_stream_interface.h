#pragma once
// The bit stream as the toolkit sees it: it collects written values (raw little-endian values,
// strings and values coded through the adaptive arithmetic coder) into a data block, or reads them
// back from one. The W3D encoding makes them (CSCXBitStream, by class id), one per block.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/data_block_interface.h"
#include "scx/foundation/text_string.h"

namespace scx {

class BitStreamInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("F47F5DD3-6062-4CE6-BDED-D0AEAC0E9E7A");

    // Rounds the position up to a multiple of 4 (or 32) bits; skipped bits are 0.
    virtual ResultCode AlignToNibble() = 0;
    virtual ResultCode AlignToWord() = 0;
    // Raw values, least significant byte first. While the coder holds pending state each byte is
    // coded as one symbol of the uniform 256-symbol model; the answer is then ResultEscape when the
    // last byte coded was the escape symbol.
    virtual ResultCode WriteU8(uint8_t value) = 0;
    virtual ResultCode WriteU16(uint16_t value) = 0;
    virtual ResultCode WriteU32(uint32_t value) = 0;
    virtual ResultCode WriteI32(int32_t value) = 0;
    virtual ResultCode WriteF32(float value) = 0;
    // A 16-bit byte length, then the text's bytes without terminator; "" writes the length 0 alone.
    // A string without text answers ResultNotInitialized and writes nothing.
    virtual ResultCode WriteString(const TextString* text) = 0;
    // Reads back what the writes above wrote; a raw read that starts past the data answers
    // ResultReadFailed.
    virtual ResultCode ReadU8(uint8_t* out) = 0;
    virtual ResultCode ReadU16(uint16_t* out) = 0;
    virtual ResultCode ReadU32(uint32_t* out) = 0;
    virtual ResultCode ReadI32(int32_t* out) = 0;
    virtual ResultCode ReadF32(float* out) = 0;
    virtual ResultCode ReadString(TextString* out) = 0;
    // Keeps the language tools (or none) with a reference; ReadString converts through them.
    virtual ResultCode SetLanguageTools(ComponentBase* languageTools) = 0;
    // A new block holding everything written so far (after aligning to a nibble), with a reference.
    virtual ResultCode GetDataBlock(DataBlockInterface** out) = 0;
    // Makes the block's bytes the source of the following reads, from the first bit.
    virtual ResultCode SetDataBlock(DataBlockInterface* block) = 0;
    // A value in the model of `context`: a symbol, and after an escape the value's raw bytes.
    // ResultEscape tells that the value was escaped.
    virtual ResultCode WriteCompressedU32(uint32_t context, uint32_t value) = 0;
    virtual ResultCode WriteCompressedU16(uint32_t context, uint16_t value) = 0;
    virtual ResultCode WriteCompressedU8(uint32_t context, uint8_t value) = 0;
    // Reads back a compressed value; data that no writer could have produced answers
    // ResultReadFailed.
    virtual ResultCode ReadCompressedU32(uint32_t context, uint32_t* out) = 0;
    virtual ResultCode ReadCompressedU16(uint32_t context, uint16_t* out) = 0;
    virtual ResultCode ReadCompressedU8(uint32_t context, uint8_t* out) = 0;
    // Halving total of histograms created from now on; above kMaxFrequencyLimit ResultBadArgument.
    virtual ResultCode SetFrequencyLimit(uint32_t limit) = 0;

protected:
    ~BitStreamInterface() = default;
};

}  // namespace scx
