#pragma once
// CSCXBitStream: writes the data of a W3D block (raw little-endian values, strings and values coded
// through the adaptive multi-symbol arithmetic coder) and reads such data back.

#include <cstdint>

#include "scx/foundation/bit_stream_interface.h"
#include "scx/foundation/component.h"
#include "scx/foundation/text_string.h"
#include "scx/w3d/coder_interval.h"
#include "scx/w3d/data_block.h"

namespace scx {

class FrequencyHistogram;

// Coding contexts: 0 and kFirstRawContext up are written raw, 1..kLastAdaptiveContext have an
// adaptive histogram each, and context 1024 + N is the uniform model of N symbols. Symbol 0 is the
// escape in both models; value v is coded as symbol v + 1.
inline constexpr uint32_t kLastAdaptiveContext = 1024;
inline constexpr uint32_t kFirstRawContext = 17407;
constexpr uint32_t UniformContext(uint32_t symbols) { return kLastAdaptiveContext + symbols; }

// The default total at which a new histogram halves its counts; SetFrequencyLimit accepts at most
// kMaxFrequencyLimit, the largest total for which every symbol keeps a non-empty coder interval.
inline constexpr uint32_t kDefaultFrequencyLimit = 0x1FFF;
inline constexpr uint32_t kMaxFrequencyLimit = 0x4000;

// The same table is answered for this id.
inline constexpr ComponentGuid IID_CompressedBitStream = MakeGuid("EC1F0658-C158-470A-98D5-AFB196758623");

class CSCXBitStream final : public Component<CSCXBitStream, BitStreamInterface> {
public:
    CSCXBitStream() = default;
    ~CSCXBitStream();

    void* ExtraFace(const ComponentGuid& id);

    ResultCode AlignToNibble() override;
    ResultCode AlignToWord() override;
    ResultCode WriteU8(uint8_t value) override;
    ResultCode WriteU16(uint16_t value) override;
    ResultCode WriteU32(uint32_t value) override;
    ResultCode WriteI32(int32_t value) override;
    ResultCode WriteF32(float value) override;
    ResultCode WriteString(const TextString* text) override;
    ResultCode ReadU8(uint8_t* out) override;
    ResultCode ReadU16(uint16_t* out) override;
    ResultCode ReadU32(uint32_t* out) override;
    ResultCode ReadI32(int32_t* out) override;
    ResultCode ReadF32(float* out) override;
    ResultCode ReadString(TextString* out) override;
    ResultCode SetLanguageTools(ComponentBase* languageTools) override;
    ResultCode GetDataBlock(DataBlockInterface** out) override;
    ResultCode SetDataBlock(DataBlockInterface* block) override;
    ResultCode WriteCompressedU32(uint32_t context, uint32_t value) override;
    ResultCode WriteCompressedU16(uint32_t context, uint16_t value) override;
    ResultCode WriteCompressedU8(uint32_t context, uint8_t value) override;
    ResultCode ReadCompressedU32(uint32_t context, uint32_t* out) override;
    ResultCode ReadCompressedU16(uint32_t context, uint16_t* out) override;
    ResultCode ReadCompressedU8(uint32_t context, uint8_t* out) override;
    ResultCode SetFrequencyLimit(uint32_t limit) override;

private:
    // Raw bytes of a busy coder are symbols of the uniform model of this many symbols.
    static constexpr uint32_t kRawByteModel = 256;
    // Most bits one coded symbol can settle besides the underflow pending before it.
    static constexpr uint32_t kBitsPerSymbol = 32;

    // Writing.
    ResultCode Reserve(uint64_t bits);
    void PutBits(uint32_t bits, uint32_t count);
    void PutRun(uint32_t bit, uint64_t count);
    void PutCoded(uint32_t bits, uint32_t count, uint32_t pending);
    void Encode(uint32_t below, uint32_t count, uint32_t total);
    ResultCode EncodeUniform(uint32_t symbols, uint32_t symbol);
    ResultCode EncodeAdaptive(FrequencyHistogram& histogram, uint32_t symbol);
    ResultCode WriteRawByte(uint8_t value);
    ResultCode WriteRaw(uint32_t value, uint32_t bytes);
    ResultCode WriteCompressed(uint32_t context, uint32_t value, uint32_t bytes);
    ResultCode GetHistogram(uint32_t context, FrequencyHistogram** out);

    // Reading.
    uint64_t Position() const { return uint64_t(wordIndex_) * 32 + bitPosition_; }
    void SeekTo(uint64_t position);
    uint64_t PeekBits(uint64_t position) const;
    ResultCode Decode(uint32_t total, uint32_t* target);
    void Consume(uint32_t below, uint32_t count, uint32_t total);
    ResultCode DecodeUniform(uint32_t symbols, uint32_t* symbol);
    ResultCode DecodeAdaptive(FrequencyHistogram& histogram, uint32_t* symbol);
    ResultCode ReadRawByte(uint8_t* out);
    ResultCode ReadRaw(uint32_t bytes, uint32_t* out);
    ResultCode ReadCompressed(uint32_t context, uint32_t bytes, uint32_t* out);

    uint8_t* words_ = nullptr;     // the bits, 32 to a word, each word little-endian
    uint32_t wordCapacity_ = 0;    // words allocated
    uint32_t wordIndex_ = 0;       // word holding the position
    uint64_t currentWord_ = 0;     // working copy of that word; bits at and above the position are 0
    uint32_t bitPosition_ = 0;     // 0..31 within the word
    uint32_t dataBytes_ = 0;       // bytes of the block being read
    CoderInterval interval_;
    FrequencyHistogram** histograms_ = nullptr;  // by context
    uint32_t histogramCount_ = 0;
    uint32_t frequencyLimit_ = kDefaultFrequencyLimit;
    ComponentBase* languageTools_ = nullptr;
};

ResultCode CreateBitStream(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
