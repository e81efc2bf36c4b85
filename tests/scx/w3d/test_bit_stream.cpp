#include <random>

#include "scx/foundation/text_string.h"
#include "scx/foundation/w3d_result_codes.h"
#include "scx/w3d/frequency_histogram.h"
#include "w3d_test_support.h"

namespace {

using namespace scx;
using namespace w3d_test;
using Bytes = std::vector<uint8_t>;

using BitStreamTest = W3dTest;

TEST_F(BitStreamTest, RawValuesLandLittleEndianAndUnchanged) {
    Held<BitStreamInterface> stream = NewStream();
    EXPECT_EQ(stream->WriteU8(0xA5), ResultOk);
    EXPECT_EQ(StreamBytes(stream.get()), Bytes({0xA5}));

    stream = NewStream();
    stream->WriteU16(0x1234);
    stream->WriteU32(0x89ABCDEF);
    stream->WriteI32(-2);
    stream->WriteF32(1.0f);
    EXPECT_EQ(StreamBytes(stream.get()), Bytes({0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF, 0x00,
                                                0x00, 0x80, 0x3F}));

    for (uint32_t context : {0u, kFirstRawContext, 0xFFFFFFFFu}) {
        stream = NewStream();
        EXPECT_EQ(stream->WriteCompressedU32(context, 7), ResultOk);
        stream->WriteCompressedU16(context, 0x0102);
        stream->WriteCompressedU8(context, 3);
        EXPECT_EQ(StreamBytes(stream.get()), Bytes({7, 0, 0, 0, 2, 1, 3})) << context;
    }
}

TEST_F(BitStreamTest, StringsAreALengthAndTheirBytes) {
    Held<BitStreamInterface> stream = NewStream();
    const TextString abc("abc"), empty, none(nullptr);
    EXPECT_EQ(stream->WriteString(&abc), ResultOk);
    EXPECT_EQ(stream->WriteString(&empty), ResultOk);
    EXPECT_EQ(stream->WriteString(&none), ResultNotInitialized);
    EXPECT_EQ(stream->WriteString(nullptr), ResultInvalidPointer);
    EXPECT_EQ(StreamBytes(stream.get()), Bytes({3, 0, 'a', 'b', 'c', 0, 0}));
}

TEST_F(BitStreamTest, StringsReadBackAlsoWhenCoded) {
    Held<BitStreamInterface> stream = NewStream();
    const TextString name("Knochen.1"), empty;
    stream->WriteString(&name);
    stream->WriteCompressedU32(3, 1);
    stream->WriteCompressedU32(3, 1);  // busy: the next string's bytes are coded
    stream->WriteString(&name);
    stream->WriteString(&empty);
    stream->WriteU32(0);
    const Bytes bytes = StreamBytes(stream.get());

    Held<BitStreamInterface> reader = ReaderOf(bytes);
    TextString read;
    uint32_t value = 0;
    ASSERT_EQ(reader->ReadString(&read), ResultOk);
    EXPECT_STREQ(read.Text(), "Knochen.1");
    reader->ReadCompressedU32(3, &value);
    reader->ReadCompressedU32(3, &value);
    ASSERT_EQ(reader->ReadString(&read), ResultOk);
    EXPECT_STREQ(read.Text(), "Knochen.1");
    ASSERT_EQ(reader->ReadString(&read), ResultOk);
    EXPECT_STREQ(read.Text(), "");
    EXPECT_EQ(reader->ReadString(nullptr), ResultInvalidPointer);

    // A string cut short leaves the destination as it was.
    reader = ReaderOf(Bytes(bytes.begin(), bytes.begin() + 6));
    read.Assign("kept");
    EXPECT_EQ(reader->ReadString(&read), ResultReadFailed);
    EXPECT_STREQ(read.Text(), "kept");
}

TEST_F(BitStreamTest, BlockSizeCountsWholeBytesAfterNibbleAlignment) {
    Held<BitStreamInterface> stream = NewStream();
    EXPECT_EQ(StreamBytes(stream.get()), Bytes());

    // 12 bits give one byte, 13 bits two (aligned up to 16).
    for (const auto& [bits, size] : {std::pair{12u, 1u}, std::pair{13u, 2u}}) {
        stream = NewStream();
        for (uint32_t i = 0; i < bits; ++i) stream->WriteCompressedU32(UniformContext(2), 0);  // one bit each
        EXPECT_EQ(StreamBytes(stream.get()).size(), size) << bits;
    }

    // Aligning skips zero bits: to a nibble is 4 bits, to a word up to 32.
    stream = NewStream();
    stream->WriteCompressedU32(UniformContext(2), 0);  // bit 1
    stream->AlignToNibble();
    stream->WriteCompressedU32(UniformContext(2), 0);
    stream->AlignToWord();
    stream->AlignToWord();
    stream->WriteU8(0xC3);
    EXPECT_EQ(StreamBytes(stream.get()), Bytes({0x11, 0, 0, 0, 0xC3}));
}

TEST_F(BitStreamTest, RawBytesOfAnIdleCoderStraddleBytes) {
    // Context 1026 (two symbols): value 0 is one coded bit, after which the coder is idle again.
    Held<BitStreamInterface> stream = NewStream();
    EXPECT_EQ(stream->WriteCompressedU32(UniformContext(2), 0), ResultOk);
    stream->WriteU8(0x81);
    stream->WriteU8(0x7F);
    EXPECT_EQ(StreamBytes(stream.get()), Bytes({0x03, 0xFF}));
}

TEST_F(BitStreamTest, EscapesOfTheUniformModels) {
    // One symbol: every value escapes at no cost and follows raw.
    Held<BitStreamInterface> stream = NewStream();
    EXPECT_EQ(stream->WriteCompressedU32(UniformContext(1), 0), ResultEscape);
    EXPECT_EQ(stream->WriteCompressedU16(UniformContext(1), 9), ResultEscape);
    EXPECT_EQ(StreamBytes(stream.get()), Bytes({0, 0, 0, 0, 9, 0}));

    // Two symbols: any value from 1 on escapes with one 0 bit, then its raw bytes.
    stream = NewStream();
    EXPECT_EQ(stream->WriteCompressedU8(UniformContext(2), 1), ResultEscape);
    stream->AlignToWord();
    EXPECT_EQ(StreamBytes(stream.get()), Bytes({0x02, 0, 0, 0}));
}

TEST_F(BitStreamTest, AdaptiveContextLearnsAnEscapedValue) {
    Held<BitStreamInterface> stream = NewStream();
    // The first 42 escapes with probability 1 (no bits) and follows raw.
    EXPECT_EQ(stream->WriteCompressedU32(5, 42), ResultEscape);
    // The second is symbol 43 with counts {escape 2, 43: 1}: the interval [2/3, 1) settles one bit.
    EXPECT_EQ(stream->WriteCompressedU32(5, 42), ResultOk);
    stream->AlignToWord();
    EXPECT_EQ(StreamBytes(stream.get()), Bytes({0x2A, 0, 0, 0, 0x01, 0, 0, 0}));

    // Values of 0xFFFF and above never join the histogram.
    stream = NewStream();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stream->WriteCompressedU32(9, 0xFFFF), ResultEscape);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stream->WriteCompressedU16(9, 0xFFFF), ResultEscape);
}

TEST_F(BitStreamTest, RawBytesOfABusyCoderAreCodedSymbols) {
    Held<BitStreamInterface> stream = NewStream();
    stream->WriteCompressedU32(5, 1);
    stream->WriteCompressedU32(5, 1);  // leaves pending state
    // A zero byte is the escape symbol of the 256-symbol model.
    EXPECT_EQ(stream->WriteU32(0), ResultEscape);
    EXPECT_EQ(stream->WriteU8(0x80), ResultOk);

    // The closing U32 0 pushes the pending state out: a reader gets everything back.
    stream->WriteU32(0);
    Held<BitStreamInterface> reader = ReaderOf(StreamBytes(stream.get()));
    uint32_t value = 0;
    uint8_t byte = 0;
    for (uint32_t expected : {1u, 1u}) {
        EXPECT_EQ(reader->ReadCompressedU32(5, &value), ResultOk);
        EXPECT_EQ(value, expected);
    }
    EXPECT_EQ(reader->ReadU32(&value), ResultOk);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(reader->ReadU8(&byte), ResultOk);
    EXPECT_EQ(byte, 0x80);
}

TEST_F(BitStreamTest, HistogramHalvesAtItsLimitAndKeepsTheEscape) {
    FrequencyHistogram* histogram = FrequencyHistogram::Create(kDefaultFrequencyLimit);
    ASSERT_NE(histogram, nullptr);
    for (int i = 0; i < 8189; ++i) histogram->AddSymbol(1);
    histogram->AddSymbol(2);  // count 1
    ASSERT_EQ(histogram->Total(), 8191u);
    EXPECT_EQ(histogram->CumulativeCount(2), 8190u);

    EXPECT_EQ(histogram->AddSymbol(3), ResultOk);
    EXPECT_EQ(histogram->Count(0), 1u);  // 1 halves to 0, then gains 1
    EXPECT_EQ(histogram->Count(1), 4094u);
    EXPECT_EQ(histogram->Count(2), 0u);  // escaped again when it recurs
    EXPECT_EQ(histogram->Count(3), 1u);
    EXPECT_EQ(histogram->Total(), 4096u);
    EXPECT_EQ(histogram->CumulativeCount(3), 4095u);
    EXPECT_EQ(histogram->FindSymbol(0), 0u);
    EXPECT_EQ(histogram->FindSymbol(1), 1u);
    EXPECT_EQ(histogram->FindSymbol(4095), 3u);

    // Symbols beyond the capacity grow it; those above 0xFFFF are not counted.
    EXPECT_EQ(histogram->AddSymbol(5000), ResultOk);
    EXPECT_EQ(histogram->Count(5000), 1u);
    EXPECT_EQ(histogram->FindSymbol(4096), 5000u);
    EXPECT_EQ(histogram->AddSymbol(0x10000), ResultOk);
    EXPECT_EQ(histogram->Total(), 4097u);
    host().FailNthAllocation(1);
    EXPECT_EQ(histogram->AddSymbol(9000), ResultOutOfMemory);
    EXPECT_EQ(histogram->Total(), 4097u);
    delete histogram;
}

// Symbols spread over many blocks of the sums, with halvings on the way: every cumulative count
// and every symbol found agree with counts kept aside.
TEST_F(BitStreamTest, HistogramSumsAgreeWithItsCountsAcrossBlocks) {
    FrequencyHistogram* histogram = FrequencyHistogram::Create(kDefaultFrequencyLimit);
    ASSERT_NE(histogram, nullptr);
    std::vector<uint32_t> counts(0x10000, 0);
    counts[0] = 1;
    std::mt19937 random(7);
    const uint32_t edges[] = {1, 3, 4, 255, 256, 257, 1023, 1024, 5000, 0xFFFF};
    for (int i = 0; i < 30000; ++i) {
        const uint32_t symbol = i % 3 == 0 ? edges[random() % std::size(edges)] : random() % 0x10000;
        if (histogram->Total() >= kDefaultFrequencyLimit) {
            for (uint32_t& count : counts) count /= 2;
            counts[0] += 1;
        }
        ASSERT_EQ(histogram->AddSymbol(symbol), ResultOk);
        ++counts[symbol];
    }
    uint32_t below = 0;
    for (uint32_t symbol = 0; symbol < 0x10000; ++symbol) {
        ASSERT_EQ(histogram->Count(symbol), counts[symbol]) << symbol;
        ASSERT_EQ(histogram->CumulativeCount(symbol), below) << symbol;
        for (uint32_t target : {below, below + counts[symbol] - 1}) {
            if (counts[symbol] > 0) {
                ASSERT_EQ(histogram->FindSymbol(target), symbol) << target;
            }
        }
        below += counts[symbol];
    }
    EXPECT_EQ(histogram->Total(), below);
    delete histogram;
}

TEST_F(BitStreamTest, FrequencyLimitAboveTheCodersRangeIsRefused) {
    Held<BitStreamInterface> stream = NewStream();
    EXPECT_EQ(stream->SetFrequencyLimit(kMaxFrequencyLimit + 1), ResultBadArgument);
    EXPECT_EQ(stream->SetFrequencyLimit(kMaxFrequencyLimit), ResultOk);
}

TEST_F(BitStreamTest, AnswersBothInterfaceIdsWithOneTable) {
    Held<BitStreamInterface> stream = NewStream();
    Held<BitStreamInterface> compressed;
    ASSERT_EQ(stream->QueryInterface(&IID_CompressedBitStream, reinterpret_cast<void**>(compressed.Out())),
              ResultOk);
    EXPECT_EQ(compressed.get(), stream.get());
}

TEST_F(BitStreamTest, NullArgumentsAreRefused) {
    Held<BitStreamInterface> stream = NewStream();
    EXPECT_EQ(stream->GetDataBlock(nullptr), ResultInvalidPointer);
    EXPECT_EQ(stream->SetDataBlock(nullptr), ResultInvalidPointer);
    EXPECT_EQ(stream->ReadU8(nullptr), ResultInvalidPointer);
    EXPECT_EQ(stream->ReadU16(nullptr), ResultInvalidPointer);
    EXPECT_EQ(stream->ReadU32(nullptr), ResultInvalidPointer);
    EXPECT_EQ(stream->ReadI32(nullptr), ResultInvalidPointer);
    EXPECT_EQ(stream->ReadF32(nullptr), ResultInvalidPointer);
    EXPECT_EQ(stream->ReadCompressedU32(5, nullptr), ResultInvalidPointer);
    EXPECT_EQ(stream->ReadCompressedU16(5, nullptr), ResultInvalidPointer);
    EXPECT_EQ(stream->ReadCompressedU8(5, nullptr), ResultInvalidPointer);
}

TEST_F(BitStreamTest, MemoryFailuresAreAnswered) {
    for (uint64_t failing : {1, 2, 3}) {
        SCOPED_TRACE(failing);
        Held<BitStreamInterface> stream = NewStream();
        // The word array, the histogram table, the histogram.
        host().FailNthAllocation(failing);
        EXPECT_EQ(stream->WriteCompressedU32(5, 1), ResultOutOfMemory);
    }
    Held<BitStreamInterface> stream = NewStream();
    stream->WriteU8(1);
    host().FailNthAllocation(1);
    DataBlockInterface* block = reinterpret_cast<DataBlockInterface*>(&stream);
    EXPECT_EQ(stream->GetDataBlock(&block), ResultOutOfMemory);
    EXPECT_EQ(block, nullptr);
}

TEST_F(BitStreamTest, LanguageToolsAreHeldWithAReference) {
    Held<BitStreamInterface> stream = NewStream();
    Held<DataBlockInterface> stand_in = BlockOf({});  // any component
    EXPECT_EQ(stream->SetLanguageTools(stand_in.get()), ResultOk);
    EXPECT_EQ(References(stand_in.get()), 2u);
    EXPECT_EQ(stream->SetLanguageTools(nullptr), ResultOk);
    EXPECT_EQ(References(stand_in.get()), 1u);
    stream->SetLanguageTools(stand_in.get());
    stream.Reset();
    EXPECT_EQ(References(stand_in.get()), 1u);
}

// Blocks closed the way writers close them: coded values, escapes with raw bytes, a raw U32 0.
Bytes WrittenBlock(std::vector<uint32_t>* values) {
    Held<BitStreamInterface> stream = NewStream();
    std::mt19937 random(99);
    for (int i = 0; i < 300; ++i) {
        values->push_back(random() % 3 == 0 ? random() : random() % 6);
        stream->WriteCompressedU32(11, values->back());
    }
    stream->WriteU32(0);
    return StreamBytes(stream.get());
}

TEST_F(BitStreamTest, ReadsRefuseDataThatIsNotThere) {
    // Raw reads of an empty block fail; so do reads of a stream that was never given a block.
    Held<BitStreamInterface> reader = ReaderOf({});
    uint8_t byte = 0;
    uint32_t value = 0;
    EXPECT_EQ(reader->ReadU8(&byte), ResultReadFailed);
    EXPECT_EQ(NewStream()->ReadU32(&value), ResultReadFailed);

    // A value whose second byte is missing.
    reader = ReaderOf({1});
    uint16_t half = 7;
    EXPECT_EQ(reader->ReadU16(&half), ResultReadFailed);
    EXPECT_EQ(half, 7);

    // A block read with a coder state that is not its own: the window lies outside the interval.
    Held<BitStreamInterface> stream = NewStream();
    stream->WriteCompressedU32(UniformContext(3), 1);  // the interval is now [0x5554, 0xFFFF]
    Held<DataBlockInterface> zeros = BlockOf(Bytes(8, 0));
    ASSERT_EQ(stream->SetDataBlock(zeros.get()), ResultOk);
    EXPECT_EQ(stream->ReadCompressedU32(UniformContext(3), &value), ResultReadFailed);
}

// Missing bits read as 0: a cut block either still holds everything (its lost tail was zeros) or
// ends in a failed read; the cut removes most of the data in most cases.
TEST_F(BitStreamTest, TruncatedBlocksEndInAFailedRead) {
    std::vector<uint32_t> values;
    const Bytes whole = WrittenBlock(&values);
    size_t refused = 0;
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        Held<BitStreamInterface> reader = ReaderOf(Bytes(whole.begin(), whole.begin() + size));
        ResultCode result = ResultOk;
        bool exact = true;
        uint32_t value = 0;
        for (size_t i = 0; i < values.size() && Succeeded(result); ++i) {
            result = reader->ReadCompressedU32(11, &value);
            exact = exact && value == values[i];
        }
        if (Succeeded(result)) result = reader->ReadU32(&value);
        if (Succeeded(result)) EXPECT_TRUE(exact && value == 0);
        else EXPECT_EQ(result, ResultReadFailed);
        refused += Failed(result);
    }
    EXPECT_GE(refused, whole.size() - 4);
}

TEST_F(BitStreamTest, DamagedBlocksDecodeSafely) {
    std::vector<uint32_t> values;
    const Bytes whole = WrittenBlock(&values);
    std::mt19937 random(5);
    for (int trial = 0; trial < 300; ++trial) {
        Bytes damaged = whole;
        damaged[random() % damaged.size()] ^= uint8_t(1 + random() % 255);
        if (trial % 2) damaged.resize(random() % damaged.size());
        Held<BitStreamInterface> reader = ReaderOf(damaged);
        uint32_t value = 0;
        for (size_t i = 0; i < values.size() + 10; ++i) {
            const ResultCode result = reader->ReadCompressedU32(11 + trial % 3, &value);
            ASSERT_TRUE(result == ResultOk || result == ResultReadFailed) << result;
            if (Failed(result)) break;
        }
    }
}

}  // namespace
