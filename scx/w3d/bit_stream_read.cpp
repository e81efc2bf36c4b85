// The read side of the bit stream: the mirror of every write, bounded by the data of the block set.
#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "scx/foundation/w3d_result_codes.h"
#include "scx/w3d/bit_order.h"
#include "scx/w3d/bit_stream.h"
#include "scx/w3d/frequency_histogram.h"
#include "scx/w3d/little_endian.h"

namespace scx {

namespace {

// Words kept beyond the data of a block set for reading.
constexpr uint32_t kReadSlackWords = 5;
// The position never runs further than this past the data: all bits there read as 0 anyway.
constexpr uint64_t kPositionSlack = 64;

}  // namespace

ResultCode CSCXBitStream::SetDataBlock(DataBlockInterface* block) {
    if (!block) return ResultInvalidPointer;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    block->GetSize(&size);
    block->GetPointer(&data);
    if (size > 0) {
        const uint32_t capacity = (size + 3) / 4 + kReadSlackWords;
        if (capacity > UINT32_MAX / 4) return ResultOutOfMemory;
        auto* words = static_cast<uint8_t*>(MemAlloc(4 * capacity));
        if (!words) return ResultOutOfMemory;
        std::memcpy(words, data, size);
        std::memset(words + size, 0, 4 * size_t(capacity) - size);
        MemFreeAndClear(&words_);
        words_ = words;
        wordCapacity_ = capacity;
    }
    dataBytes_ = size;
    SeekTo(0);
    return ResultOk;
}

// Up to 57 bits from `position` on, least significant first; bits past the data are 0.
uint64_t CSCXBitStream::PeekBits(uint64_t position) const {
    const uint64_t byte = position / 8;
    if (byte >= dataBytes_) return 0;
    uint64_t bits;
    if (byte + 8 <= dataBytes_) {
        bits = LoadLittleEndian64(words_ + byte);
    } else {
        bits = 0;
        for (uint64_t i = byte; i < dataBytes_; ++i) bits |= uint64_t(words_[i]) << (8 * (i - byte));
    }
    return bits >> (position % 8);
}

// Moves the position; the working word keeps the bits below it, so writing could go on from there.
void CSCXBitStream::SeekTo(uint64_t position) {
    position = std::min(position, uint64_t(dataBytes_) * 8 + kPositionSlack);
    wordIndex_ = uint32_t(position / 32);
    bitPosition_ = uint32_t(position % 32);
    currentWord_ = PeekBits(uint64_t(wordIndex_) * 32) & ((uint64_t(1) << bitPosition_) - 1);
}

// The decoder's target for a model of `total`: its code window is the bit at the position and the
// 15 bits after the pending underflow bits. A window outside the interval does not belong to the
// coder's state (a block set while the coder was busy).
ResultCode CSCXBitStream::Decode(uint32_t total, uint32_t* target) {
    const uint64_t position = Position();
    const uint32_t first = uint32_t(PeekBits(position) & 1);
    const uint32_t rest = uint32_t(PeekBits(position + 1 + interval_.underflow) & 0x7FFF);
    const uint32_t code = first << 15 | ReverseLowBits(rest, 15);
    if (code < interval_.low || code > interval_.high) return ResultReadFailed;
    const uint32_t range = interval_.high - interval_.low + 1;
    *target = ((code - interval_.low + 1) * total - 1) / range;
    return ResultOk;
}

void CSCXBitStream::Consume(uint32_t below, uint32_t count, uint32_t total) {
    uint64_t advance = 0;
    interval_.Narrow(below, count, total,
                     [&advance](uint32_t, uint32_t n, uint32_t pending) { advance += uint64_t(n) + pending; });
    SeekTo(Position() + advance);
}

ResultCode CSCXBitStream::DecodeUniform(uint32_t symbols, uint32_t* symbol) {
    const ResultCode decoded = Decode(symbols, symbol);
    if (Failed(decoded)) return decoded;
    Consume(*symbol, 1, symbols);
    return ResultOk;
}

ResultCode CSCXBitStream::DecodeAdaptive(FrequencyHistogram& histogram, uint32_t* symbol) {
    const uint32_t total = histogram.Total();
    uint32_t target = 0;
    const ResultCode decoded = Decode(total, &target);
    if (Failed(decoded)) return decoded;
    *symbol = histogram.FindSymbol(target);
    const uint32_t below = histogram.CumulativeCount(*symbol);
    const uint32_t count = histogram.Count(*symbol);
    const ResultCode counted = histogram.AddSymbol(*symbol);
    if (Failed(counted)) return counted;
    Consume(below, count, total);
    return ResultOk;
}

// A raw byte takes the bits that follow the pending underflow bits: reading past the data fails.
ResultCode CSCXBitStream::ReadRawByte(uint8_t* out) {
    const uint64_t position = Position();
    if (position + interval_.underflow >= uint64_t(dataBytes_) * 8) return ResultReadFailed;
    if (interval_.Idle()) {
        *out = uint8_t(PeekBits(position));
        SeekTo(position + 8);
        return ResultOk;
    }
    uint32_t reversed = 0;
    const ResultCode decoded = DecodeUniform(kRawByteModel, &reversed);
    if (Failed(decoded)) return decoded;
    *out = ReverseByte(uint8_t(reversed));
    return ResultOk;
}

ResultCode CSCXBitStream::ReadRaw(uint32_t bytes, uint32_t* out) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < bytes; ++i) {
        uint8_t byte = 0;
        const ResultCode read = ReadRawByte(&byte);
        if (Failed(read)) return read;
        value |= uint32_t(byte) << (8 * i);
    }
    *out = value;
    return ResultOk;
}

ResultCode CSCXBitStream::ReadCompressed(uint32_t context, uint32_t bytes, uint32_t* out) {
    if (context == 0 || context >= kFirstRawContext) return ReadRaw(bytes, out);
    FrequencyHistogram* histogram = nullptr;
    uint32_t symbol = 0;
    ResultCode result;
    if (context > kLastAdaptiveContext) {
        result = DecodeUniform(context - kLastAdaptiveContext, &symbol);
    } else {
        result = GetHistogram(context, &histogram);
        if (Failed(result)) return result;
        result = DecodeAdaptive(*histogram, &symbol);
    }
    if (Failed(result)) return result;
    if (symbol != 0) {
        *out = symbol - 1;
        return ResultOk;
    }
    uint32_t value = 0;
    result = ReadRaw(bytes, &value);
    if (Failed(result)) return result;
    if (histogram) {
        result = histogram->AddSymbol(value + 1);
        if (Failed(result)) return result;
    }
    *out = value;
    return ResultOk;
}

// Stores a value read as 32 bits into `out`'s type; null out-pointers are refused first.
template <typename Value, typename Read>
static ResultCode ReadInto(Value* out, Read&& read) {
    if (!out) return ResultInvalidPointer;
    uint32_t value = 0;
    const ResultCode result = read(&value);
    if (Failed(result)) return result;
    if constexpr (std::is_same_v<Value, float>) *out = std::bit_cast<float>(value);
    else *out = static_cast<Value>(value);
    return result;
}

ResultCode CSCXBitStream::ReadU8(uint8_t* out) {
    return ReadInto(out, [this](uint32_t* v) { return ReadRaw(1, v); });
}
ResultCode CSCXBitStream::ReadU16(uint16_t* out) {
    return ReadInto(out, [this](uint32_t* v) { return ReadRaw(2, v); });
}
ResultCode CSCXBitStream::ReadU32(uint32_t* out) {
    return ReadInto(out, [this](uint32_t* v) { return ReadRaw(4, v); });
}
ResultCode CSCXBitStream::ReadI32(int32_t* out) {
    return ReadInto(out, [this](uint32_t* v) { return ReadRaw(4, v); });
}
ResultCode CSCXBitStream::ReadF32(float* out) {
    return ReadInto(out, [this](uint32_t* v) { return ReadRaw(4, v); });
}
ResultCode CSCXBitStream::ReadCompressedU32(uint32_t context, uint32_t* out) {
    return ReadInto(out, [&](uint32_t* v) { return ReadCompressed(context, 4, v); });
}
ResultCode CSCXBitStream::ReadCompressedU16(uint32_t context, uint16_t* out) {
    return ReadInto(out, [&](uint32_t* v) { return ReadCompressed(context, 2, v); });
}
ResultCode CSCXBitStream::ReadCompressedU8(uint32_t context, uint8_t* out) {
    return ReadInto(out, [&](uint32_t* v) { return ReadCompressed(context, 1, v); });
}

}  // namespace scx
