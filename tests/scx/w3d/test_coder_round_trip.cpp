// Random sequences of raw and coded values: the stream's bytes equal the literal reference
// encoder's, and a second stream reads every value back.
#include <random>

#include "reference_coder.h"
#include "scx/foundation/w3d_result_codes.h"
#include "w3d_test_support.h"

namespace {

using namespace scx;
using namespace w3d_test;

// The values are byte counts: Mask turns them into bits, and the reference encoder is given them
// as sizes.
enum class Width { U8 = 1, U16 = 2, U32 = 4 };

// The value must already fit the width, since reading compares it whole. The context has no effect
// on a raw value.
struct Operation {
    bool compressed;
    uint32_t context;
    Width width;
    uint32_t value;
};

struct Sequence {
    uint32_t frequencyLimit;
    bool aligns;  // nibble alignments between values: checked against the reference only
    std::vector<Operation> operations;
};

constexpr uint32_t kContexts[] = {0, 1, 2, 7, 1024, 1025, 1026, 1027, 1034, 1280, 17406, 17407, 0xFFFFFFFF};
// A sequence holds at most 200 values, so the low limits such as 5 and 40 can be reached even
// within one of them.
constexpr uint32_t kLimits[] = {kDefaultFrequencyLimit, kMaxFrequencyLimit, 300, 40, 5};

// U8 gives 0xFF and U16 gives 0xFFFF. U32 is answered separately because shifting a 32-bit one by
// 32 is undefined.
uint32_t Mask(Width width) { return width == Width::U32 ? 0xFFFFFFFFu : (1u << (8 * int(width))) - 1; }

// Mostly small values with a long tail, values that cannot join a histogram, and wrap-around.
uint32_t SkewedValue(std::mt19937& random) {
    const uint32_t pick = random() % 100;
    // With 0.45 nearly half of these draws are 0 and the mean is about 1.2, so a few values
    // collect most of the counts.
    if (pick < 80) return std::geometric_distribution<uint32_t>(0.45)(random);
    if (pick < 93) return random() % 300;
    if (pick < 97) return random();
    constexpr uint32_t kEdges[] = {0xFFFE, 0xFFFF, 0x10000, 0xFFFFFFFF};
    return kEdges[random() % 4];
}

Sequence RandomSequence(std::mt19937& random, size_t length) {
    Sequence sequence{kLimits[random() % std::size(kLimits)], random() % 5 == 0, {}};
    // A few contexts per sequence, so that histograms fill up.
    uint32_t contexts[3];
    // Drawn with replacement, so two of the three may be the same context.
    for (uint32_t& context : contexts) context = kContexts[random() % std::size(kContexts)];
    for (size_t i = 0; i < length; ++i) {
        const auto width = Width(1 << (random() % 3));
        const bool compressed = random() % 8 != 0;
        // The mask may change the kind of value: 0x10000 becomes 0 in a U16.
        const uint32_t value = (compressed ? SkewedValue(random) : uint32_t(random())) & Mask(width);
        sequence.operations.push_back({compressed, contexts[random() % 3], width, value});
    }
    return sequence;
}

ResultCode WriteOperation(BitStreamInterface* stream, const Operation& op) {
    if (!op.compressed) {
        switch (op.width) {
            case Width::U8: return stream->WriteU8(uint8_t(op.value));
            case Width::U16: return stream->WriteU16(uint16_t(op.value));
            case Width::U32: return stream->WriteU32(op.value);
        }
    }
    switch (op.width) {
        case Width::U8: return stream->WriteCompressedU8(op.context, uint8_t(op.value));
        case Width::U16: return stream->WriteCompressedU16(op.context, uint16_t(op.value));
        case Width::U32: return stream->WriteCompressedU32(op.context, op.value);
    }
    // Reached only for a width outside the three enumerators.
    return ResultNotDefined;
}

ResultCode ReadOperation(BitStreamInterface* stream, const Operation& op, uint32_t* value) {
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    ResultCode result;
    switch (op.width) {
        case Width::U8:
            // The narrow reads go through a variable of their own type and are widened afterwards,
            // so a failed read leaves 0 in the result if the stream wrote nothing.
            result = op.compressed ? stream->ReadCompressedU8(op.context, &u8) : stream->ReadU8(&u8);
            *value = u8;
            return result;
        case Width::U16:
            result = op.compressed ? stream->ReadCompressedU16(op.context, &u16) : stream->ReadU16(&u16);
            *value = u16;
            return result;
        case Width::U32:
            return op.compressed ? stream->ReadCompressedU32(op.context, value) : stream->ReadU32(value);
    }
    return ResultNotDefined;
}

// Writes the sequence, closed by a raw U32 0 as every writer closes its blocks, through the stream
// and the reference; answers the stream's bytes after checking them.
std::vector<uint8_t> EncodeChecked(const Sequence& sequence, uint32_t* escapes) {
    Held<BitStreamInterface> stream = NewStream();
    ReferenceEncoder reference(sequence.frequencyLimit);
    // Both encoders need the same limit from the start, or their counts and then their bytes drift
    // apart.
    EXPECT_EQ(stream->SetFrequencyLimit(sequence.frequencyLimit), ResultOk);
    for (const Operation& op : sequence.operations) {
        const ResultCode result = WriteOperation(stream.get(), op);
        // ResultEscape is a success code too, so equality with ResultOk would reject valid writes.
        EXPECT_TRUE(Succeeded(result));
        if (op.compressed && result == ResultEscape) ++*escapes;
        if (op.compressed) reference.WriteCompressed(op.context, op.value, int(op.width));
        else reference.WriteRaw(op.value, int(op.width));
        // Values divisible by 7, 0 included, are followed by an alignment on both sides. The
        // decoder does not repeat these, so such sequences are not read back.
        if (sequence.aligns && op.value % 7 == 0) {
            stream->AlignToNibble();
            reference.AlignToNibble();
        }
    }
    stream->WriteU32(0);
    reference.WriteRaw(0, 4);
    std::vector<uint8_t> bytes = StreamBytes(stream.get());
    EXPECT_EQ(bytes, reference.Bytes());
    return bytes;
}

void DecodeChecked(const Sequence& sequence, const std::vector<uint8_t>& bytes) {
    Held<BitStreamInterface> stream = NewStream();
    // The reader has to adapt as the writer did, so it gets the limit before the first value.
    stream->SetFrequencyLimit(sequence.frequencyLimit);
    Held<DataBlockInterface> block = BlockOf(bytes);
    ASSERT_EQ(stream->SetDataBlock(block.get()), ResultOk);
    for (size_t i = 0; i < sequence.operations.size(); ++i) {
        uint32_t value = 0;
        // Stops at the first mismatch, because the values after it depend on the same position and
        // counts.
        ASSERT_EQ(ReadOperation(stream.get(), sequence.operations[i], &value), ResultOk) << "value " << i;
        ASSERT_EQ(value, sequence.operations[i].value) << "value " << i;
    }
    // Starts at 1 so that the closing 0 must come from the stream.
    uint32_t end = 1;
    EXPECT_EQ(stream->ReadU32(&end), ResultOk);
    EXPECT_EQ(end, 0u);
}

using CoderRoundTripTest = W3dTest;

TEST_F(CoderRoundTripTest, RandomSequencesMatchTheReferenceAndReadBack) {
    std::mt19937 random(20240611);
    uint32_t escapes = 0, decoded = 0;
    for (int n = 0; n < 4000; ++n) {
        SCOPED_TRACE(n);
        const Sequence sequence = RandomSequence(random, 1 + random() % 200);
        const std::vector<uint8_t> bytes = EncodeChecked(sequence, &escapes);
        // Ends the whole run at the first bad sequence, which the trace names by its number,
        // rather than repeating one fault thousands of times.
        if (HasFailure()) return;
        if (sequence.aligns) continue;
        DecodeChecked(sequence, bytes);
        if (HasFailure()) return;
        ++decoded;
    }
    // About one sequence in five aligns, which leaves some 3200 of 4000 to decode. The two bounds
    // show that reading back and escapes were exercised often.
    EXPECT_GT(decoded, 3000u);
    EXPECT_GT(escapes, 10000u);
}

// Long runs in one adaptive context reach the default limit many times over.
TEST_F(CoderRoundTripTest, LongSkewedRunsHalveTheCountsAndReadBack) {
    std::mt19937 random(7);
    for (const uint32_t context : {3u, 1024u}) {
        Sequence sequence{kDefaultFrequencyLimit, false, {}};
        for (int i = 0; i < 60000; ++i) {
            // Both widths go through the same context, so values of either size act on one run of
            // counts.
            const auto width = i % 5 == 0 ? Width::U16 : Width::U32;
            sequence.operations.push_back({true, context, width, SkewedValue(random) & Mask(width)});
        }
        uint32_t escapes = 0;
        const std::vector<uint8_t> bytes = EncodeChecked(sequence, &escapes);
        DecodeChecked(sequence, bytes);
    }
}

}  // namespace
