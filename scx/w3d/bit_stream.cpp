/*
 * Builds a bit stream in memory, mixing raw little-endian values with symbols from an arithmetic
 * coder. Public writes first reserve room, then go raw or through a histogram or uniform model;
 * Encode narrows interval_, and the bits this settles pass through PutCoded to PutBits, which
 * fills currentWord_ and stores full words in words_. Interval, histograms and position carry over
 * from one write to the next, so a reader must repeat the same sequence of calls with the same
 * contexts. GetDataBlock pads the stream and copies its whole bytes into a new block.
 */
#include "scx/w3d/bit_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "scx/foundation/w3d_result_codes.h"
#include "scx/w3d/bit_order.h"
#include "scx/w3d/frequency_histogram.h"
#include "scx/w3d/little_endian.h"

namespace scx {

namespace {

constexpr uint32_t kFirstWordCapacity = 256;
// Keeps the byte size, 4 times this, within 32 bits: 4 * 1073741823 = 4294967292.
constexpr uint32_t kLargestWordCapacity = UINT32_MAX / 4;
// The histogram table grows to the context plus this many entries.
constexpr uint32_t kHistogramTableMargin = 37;

}  // namespace

CSCXBitStream::~CSCXBitStream() {
    // Histograms are created on first use, so entries may be null, which delete accepts.
    for (uint32_t i = 0; i < histogramCount_; ++i) delete histograms_[i];
    MemFreeAndClear(&histograms_);
    MemFreeAndClear(&words_);
    ReleaseAndClear(languageTools_);
}

void* CSCXBitStream::ExtraFace(const ComponentGuid& id) {
    return id == IID_CompressedBitStream ? static_cast<BitStreamInterface*>(this) : nullptr;
}

// Makes room for `bits` more bits beyond the current word and the one after it; the array at
// least doubles when it grows, so a long block is copied a few times only.
ResultCode CSCXBitStream::Reserve(uint64_t bits) {
    // Counts the words up to the current one, a spare and the new bits rounded up. An empty stream
    // with bits = 0 needs 3 words and gets 256.
    const uint64_t needed = uint64_t(wordIndex_) + 2 + bits / 32 + 1;
    if (needed <= wordCapacity_) return ResultOk;
    // Must precede the clamp, whose lower bound may not exceed its upper one.
    if (needed > kLargestWordCapacity) return ResultOutOfMemory;
    const auto capacity =
        uint32_t(std::clamp<uint64_t>(uint64_t(wordCapacity_) * 2, std::max<uint64_t>(needed, kFirstWordCapacity),
                                      kLargestWordCapacity));
    auto* grown = static_cast<uint8_t*>(MemAlloc(4 * capacity));
    if (!grown) return ResultOutOfMemory;
    // The old array is freed after the copy, so a failed allocation leaves the stream as it was.
    if (words_) std::memcpy(grown, words_, 4 * size_t(wordCapacity_));
    std::memset(grown + 4 * size_t(wordCapacity_), 0, 4 * size_t(capacity - wordCapacity_));
    MemFreeAndClear(&words_);
    words_ = grown;
    wordCapacity_ = capacity;
    return ResultOk;
}

// Appends the low `count` (<= 32) bits of `bits`, least significant first. Room was reserved.
void CSCXBitStream::PutBits(uint32_t bits, uint32_t count) {
    // Nothing is masked here: bits of the argument at or above `count` must be 0, or they would be
    // ORed into later output. With at most 31 bits held and 32 added, the 64-bit word cannot
    // overflow.
    currentWord_ |= uint64_t(bits) << bitPosition_;
    bitPosition_ += count;
    if (bitPosition_ >= 32) {
        StoreLittleEndian32(words_ + 4 * size_t(wordIndex_), uint32_t(currentWord_));
        ++wordIndex_;
        currentWord_ >>= 32;
        bitPosition_ -= 32;
    }
}

void CSCXBitStream::PutRun(uint32_t bit, uint64_t count) {
    const uint32_t fill = bit ? 0xFFFFFFFFu : 0;
    for (; count >= 32; count -= 32) PutBits(fill, 32);
    // The test for 0 also avoids a shift by 32, which is undefined.
    if (count > 0) PutBits(fill >> (32 - count), uint32_t(count));
}

// Emits settled coder bits: the first one, then the pending underflow as copies of its opposite,
// then the rest.
void CSCXBitStream::PutCoded(uint32_t bits, uint32_t count, uint32_t pending) {
    if (pending == 0) {
        PutBits(ReverseLowBits(bits, count), count);
        return;
    }
    // Needs count >= 1. For bits 101, count 3 and pending 2, the stream receives 1, then 00, then
    // 01.
    const uint32_t first = bits >> (count - 1);
    PutBits(first, 1);
    PutRun(first ^ 1, pending);
    PutBits(ReverseLowBits(bits & ((1u << (count - 1)) - 1), count - 1), count - 1);
}

void CSCXBitStream::Encode(uint32_t below, uint32_t count, uint32_t total) {
    interval_.Narrow(below, count, total,
                     [this](uint32_t bits, uint32_t n, uint32_t pending) { PutCoded(bits, n, pending); });
}

ResultCode CSCXBitStream::EncodeUniform(uint32_t symbols, uint32_t symbol) {
    // Slot 0 is the escape, which also takes symbols the model has no slot for: with 256 symbols,
    // value 254 is symbol 255 and fits, while value 255 is symbol 256 and escapes.
    if (symbol == 0 || symbol >= symbols) {
        Encode(0, 1, symbols);
        return ResultEscape;
    }
    Encode(symbol, 1, symbols);
    return ResultOk;
}

ResultCode CSCXBitStream::EncodeAdaptive(FrequencyHistogram& histogram, uint32_t symbol) {
    const uint32_t total = histogram.Total();
    const uint32_t count = histogram.Count(symbol);
    if (count == 0) symbol = 0;  // not seen yet: escape
    if (count > 0) Encode(histogram.CumulativeCount(symbol), count, total);
    else Encode(0, histogram.Count(0), total);
    // Counting comes after coding because the decoder, too, takes total and counts from before the
    // update. An escape counts symbol 0 here; WriteCompressed adds the new symbol itself later.
    const ResultCode counted = histogram.AddSymbol(symbol);
    if (Failed(counted)) return counted;
    return symbol == 0 ? ResultEscape : ResultOk;
}

// An idle coder takes the byte as it is; a busy one codes it, bits reversed, in the uniform
// 256-symbol model, which from the idle state emits the same eight bits.
ResultCode CSCXBitStream::WriteRawByte(uint8_t value) {
    if (interval_.Idle()) {
        PutBits(value, 8);
        return ResultOk;
    }
    // Value 1 becomes symbol 128, whose bits 10000000 put the 1 first, as PutBits(1, 8) does. A
    // zero byte is symbol 0, so ResultEscape can come back although the byte is completely coded.
    return EncodeUniform(kRawByteModel, ReverseByte(value));
}

ResultCode CSCXBitStream::WriteRaw(uint32_t value, uint32_t bytes) {
    // The room covers the worst case for all bytes at once, since PutBits does no bounds check.
    const ResultCode reserved = Reserve(interval_.underflow + uint64_t(kBitsPerSymbol) * bytes);
    if (Failed(reserved)) return reserved;
    ResultCode result = ResultOk;
    // Low byte first: 0x1234 in two bytes goes out as 0x34, 0x12.
    for (uint32_t i = 0; i < bytes; ++i) result = WriteRawByte(uint8_t(value >> (8 * i)));
    return result;
}

ResultCode CSCXBitStream::AlignToNibble() {
    // Even with no padding due, this ensures that words_ has a current word, which GetDataBlock
    // stores into.
    const ResultCode reserved = Reserve(0);
    if (Failed(reserved)) return reserved;
    // Position 6 gets 2 zero bits, position 8 none.
    PutBits(0, (4 - bitPosition_ % 4) % 4);
    return ResultOk;
}

ResultCode CSCXBitStream::AlignToWord() {
    const ResultCode reserved = Reserve(0);
    if (Failed(reserved)) return reserved;
    PutBits(0, (32 - bitPosition_) % 32);
    return ResultOk;
}

ResultCode CSCXBitStream::WriteU8(uint8_t value) { return WriteRaw(value, 1); }
ResultCode CSCXBitStream::WriteU16(uint16_t value) { return WriteRaw(value, 2); }
ResultCode CSCXBitStream::WriteU32(uint32_t value) { return WriteRaw(value, 4); }
ResultCode CSCXBitStream::WriteI32(int32_t value) { return WriteRaw(uint32_t(value), 4); }
ResultCode CSCXBitStream::WriteF32(float value) { return WriteRaw(std::bit_cast<uint32_t>(value), 4); }

ResultCode CSCXBitStream::SetLanguageTools(ComponentBase* languageTools) {
    // Taking the new reference before dropping the old one keeps the object alive when the same
    // pointer is set again.
    if (languageTools) languageTools->AddRef();
    ReleaseAndClear(languageTools_);
    languageTools_ = languageTools;
    return ResultOk;
}

ResultCode CSCXBitStream::GetDataBlock(DataBlockInterface** out) {
    if (!out) return ResultInvalidPointer;
    *out = nullptr;
    const ResultCode aligned = AlignToNibble();
    if (Failed(aligned)) return aligned;
    DataBlockInterface* block = nullptr;
    ResultCode result = CreateDataBlock(&DataBlockInterface::kIid, reinterpret_cast<void**>(&block));
    if (Failed(result)) return result;
    // A trailing half byte is not part of the block; readers take missing bits as 0.
    const auto size = uint32_t(Position() / 8);
    result = block->SetSize(size);
    if (Failed(result)) {
        block->Release();
        return result;
    }
    // PutBits stores full words, so the partial one is still missing from the array. The position
    // does not move, and later writes can continue in this word and store it again.
    StoreLittleEndian32(words_ + 4 * size_t(wordIndex_), uint32_t(currentWord_));
    uint8_t* data = nullptr;
    block->GetPointer(&data);
    if (size > 0) std::memcpy(data, words_, size);
    *out = block;
    return ResultOk;
}

ResultCode CSCXBitStream::GetHistogram(uint32_t context, FrequencyHistogram** out) {
    if (context >= histogramCount_) {
        // WriteCompressed and ReadCompressed pass contexts 1 to 1024, so the table stays within
        // 1061 entries. Growing moves the pointers, not the histograms.
        const uint32_t entries = context + kHistogramTableMargin;
        auto* table = static_cast<FrequencyHistogram**>(MemAlloc(entries * sizeof(FrequencyHistogram*)));
        if (!table) return ResultOutOfMemory;
        std::fill_n(table, entries, nullptr);
        if (histograms_) std::copy_n(histograms_, histogramCount_, table);
        MemFreeAndClear(&histograms_);
        histograms_ = table;
        histogramCount_ = entries;
    }
    if (!histograms_[context]) {
        // The limit is fixed at creation; a failure leaves the entry null, so a later call tries
        // again.
        histograms_[context] = FrequencyHistogram::Create(frequencyLimit_);
        if (!histograms_[context]) return ResultOutOfMemory;
    }
    *out = histograms_[context];
    return ResultOk;
}

ResultCode CSCXBitStream::WriteCompressed(uint32_t context, uint32_t value, uint32_t bytes) {
    if (context == 0 || context >= kFirstRawContext) return WriteRaw(value, bytes);
    // One symbol for the model and one for each raw byte that may follow an escape.
    const ResultCode reserved = Reserve(interval_.underflow + uint64_t(kBitsPerSymbol) * (bytes + 1));
    if (Failed(reserved)) return reserved;

    // Value 0xFFFFFFFF wraps to symbol 0 and so takes the escape path, followed by its raw bytes.
    const uint32_t symbol = value + 1;
    FrequencyHistogram* histogram = nullptr;
    ResultCode result;
    if (context > kLastAdaptiveContext) {
        result = EncodeUniform(context - kLastAdaptiveContext, symbol);
    } else {
        result = GetHistogram(context, &histogram);
        if (Failed(result)) return result;
        result = EncodeAdaptive(*histogram, symbol);
    }
    if (result != ResultEscape) return result;

    // Escaped: the value follows raw, and an adaptive model learns it for next time.
    const ResultCode written = WriteRaw(value, bytes);
    if (Failed(written)) return written;
    // The reader adds the symbol at this same point, after the raw bytes. A first value 5 codes
    // the escape, then its bytes, then counts symbol 6; the next 5 can be coded as symbol 6
    // directly.
    if (histogram) {
        const ResultCode counted = histogram->AddSymbol(symbol);
        if (Failed(counted)) return counted;
    }
    return ResultEscape;
}

ResultCode CSCXBitStream::WriteCompressedU32(uint32_t context, uint32_t value) {
    return WriteCompressed(context, value, 4);
}
ResultCode CSCXBitStream::WriteCompressedU16(uint32_t context, uint16_t value) {
    return WriteCompressed(context, value, 2);
}
ResultCode CSCXBitStream::WriteCompressedU8(uint32_t context, uint8_t value) {
    return WriteCompressed(context, value, 1);
}

// Affects histograms created from now on, so set it before a context is first used. The reading
// stream needs the same limit, or its counts would halve at other moments and decoding would
// drift.
ResultCode CSCXBitStream::SetFrequencyLimit(uint32_t limit) {
    if (limit > kMaxFrequencyLimit) return ResultBadArgument;
    frequencyLimit_ = limit;
    return ResultOk;
}

ResultCode CreateBitStream(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXBitStream>(interfaceId, out);
}

}  // namespace scx
