/*
 * Sends values through the serial-file wrapper into an in-memory host stream, then feeds the bytes
 * to a second stream opened for reading. The second argument of NewSerialFile picks the direction:
 * true writes, false reads. Values must be read in the order and of the kind they were written,
 * because the first mismatch leaves the stream failed and later calls are refused. The wrapper
 * does not own its stream, so the tests free each one themselves. Allocation failures are armed
 * just before the call meant to suffer them.
 */
#include <cmath>
#include <limits>

#include "_api_v7/hvx_basecontainer.h"
#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_serialfile.h"
#include "host_v7_serialfile.h"
#include "support/host7_fixture.h"

namespace {

using namespace halvex::v7;
using hvx7::BaseContainer;
using hvx7::SerialFile;
using hvx7::String;
using hvx7::Vector;
using testing_support::Host7Test;

// One value of every kind, in a fixed order.
struct Record {
    uint8_t character = 0;
    int32_t whole = 0;
    float real = 0;
    int32_t flag = 0;
    Vector vector{};
    // The default "unset" differs from the empty string that is written, so a read that never
    // stored its result shows up in the comparison.
    std::string text, empty = "unset";
    ChannelObject* channel = nullptr;
};

class SerialFileTest : public Host7Test {
protected:
    // The channels are released before the base class takes the host down. Tests that never call
    // Fill arrive here with both handles still null.
    void TearDown() override {
        hvx7::BaseChannel::ReleaseHandle(&written_.channel);
        hvx7::BaseChannel::ReleaseHandle(&read_.channel);
        Host7Test::TearDown();
    }

    void Fill() {
        // The values sit at edges: 200 does not fit a signed byte, -0.0f differs from zero only in
        // its sign, one component is infinite, and the text holds a two-byte UTF-8 letter. The new
        // channel belongs to written_ until TearDown.
        written_ = {200, -123456, -0.0f, 1, {1.5f, -2, std::numeric_limits<float>::infinity()}, "w\xC3\xB6rld", "",
                    hvx7::BaseChannel::Create()};
        BaseContainer settings(9);
        settings.WriteVector(1000, {0.25f, 0.5f, 1});
        // Container 3 is stored inside container 9 under id 7, so the round trip also has to carry
        // a nested container.
        BaseContainer inner(3);
        inner.WriteString(1, String("inner"));
        settings.WriteContainer(7, inner);
        hvx7::BaseChannel::WriteData(written_.channel, settings);
    }

    // The && chain stops at the first refused write. The channel comes last and answers an
    // integer, where only 1 counts as success.
    static bool Write(SerialFile& file, const Record& record) {
        return file.WriteChar(record.character) && file.WriteLong(record.whole) && file.WriteReal(record.real) &&
               file.WriteBool(record.flag) && file.WriteVector(record.vector) &&
               file.WriteString(String(record.text.c_str())) && file.WriteString(String(record.empty.c_str())) &&
               hvx7::BaseChannel::WriteToFile(file, record.channel) == 1;
    }

    // Reads in the written order, stopping at the first failure, as the shaders' read callbacks do.
    static bool Read(SerialFile& file, Record& record) {
        // Strings are read into locals because the record holds UTF-8 text. They are converted
        // even when the chain stopped early, so a string that was not reached takes the text of a
        // newly made String instead of keeping its old value.
        String text, empty;
        const bool read = file.ReadChar(&record.character) && file.ReadLong(&record.whole) &&
                          file.ReadReal(&record.real) && file.ReadBool(&record.flag) &&
                          file.ReadVector(&record.vector) && file.ReadString(text) && file.ReadString(empty) &&
                          hvx7::BaseChannel::ReadFromFile(file, &record.channel) == 1;
        record.text = ToUtf8(text.Handle()->text);
        record.empty = ToUtf8(empty.Handle()->text);
        return read;
    }

    // Needs Fill first: without a channel the last write answers 0 and the expectation fails. The
    // bytes are copied out before the stream that holds them is freed.
    std::vector<uint8_t> WrittenBytes() {
        SerialFileObject* stream = NewSerialFile({}, true);
        SerialFile file(stream);
        EXPECT_TRUE(Write(file, written_));
        std::vector<uint8_t> bytes = stream->bytes;
        FreeSerialFile(stream);
        return bytes;
    }

    Record written_, read_;
};

TEST_F(SerialFileTest, EveryValueKindRoundTrips) {
    Fill();
    SerialFileObject* stream = NewSerialFile(WrittenBytes(), false);
    SerialFile file(stream);
    ASSERT_TRUE(Read(file, read_));
    EXPECT_EQ(read_.character, 200);
    EXPECT_EQ(read_.whole, -123456);
    // -0.0f compares equal to 0.0f, so only the sign bit can show that the value came back
    // unchanged.
    EXPECT_TRUE(std::signbit(read_.real));
    EXPECT_EQ(read_.flag, 1);
    EXPECT_EQ(read_.vector.z, std::numeric_limits<float>::infinity());
    EXPECT_EQ(read_.text, "w\xC3\xB6rld");
    EXPECT_EQ(read_.empty, "");
    EXPECT_EQ(hvx7::BaseChannel::IsEqual(read_.channel, written_.channel), 1);
    EXPECT_EQ(hvx7::BaseChannel::ReadData(read_.channel).ReadContainer(7).ContainerId(), 3);
    // A cursor at the end shows that the reads consumed exactly what the writes produced.
    EXPECT_EQ(stream->cursor, stream->bytes.size());
    FreeSerialFile(stream);
}

// Cut the stream anywhere: the read reports failure, and nothing after the failing value is read.
TEST_F(SerialFileTest, ShortStreamsAreReportedAndStopTheRead) {
    Fill();
    const std::vector<uint8_t> bytes = WrittenBytes();
    // The length stays below the full size, so even the longest cut lacks the last byte. At length
    // 0 the very first character already fails.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SerialFileObject* stream = NewSerialFile({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)}, false);
        SerialFile file(stream);
        Record read;
        EXPECT_FALSE(Read(file, read)) << length;
        EXPECT_TRUE(file.Failed());
        EXPECT_TRUE(stream->failed);
        // The value 77 would change if a read on a failed stream still stored something in its
        // target.
        int32_t untouched = 77;
        EXPECT_FALSE(file.ReadLong(&untouched));
        EXPECT_EQ(untouched, 77);
        // TearDown knows only the two member records, so this local one is released on each pass,
        // wherever the cut fell.
        hvx7::BaseChannel::ReleaseHandle(&read.channel);
        FreeSerialFile(stream);
    }
}

TEST_F(SerialFileTest, AValueOfAnotherKindFailsTheRead) {
    SerialFileObject* stream = NewSerialFile({}, true);
    SerialFile writer(stream);
    writer.WriteReal(1.0f);
    writer.WriteLong(5);
    // Passing null shows that the refusal comes before the target is used.
    EXPECT_FALSE(writer.ReadLong(nullptr)) << "a stream being written cannot be read";
    SerialFileObject* input = NewSerialFile(stream->bytes, false);
    SerialFile reader(input);
    int32_t whole = 0;
    // The stream begins with a real, so asking for a whole number is a mismatch. The following
    // ReadReal fails too, although a real was written first: a failed stream does not recover.
    EXPECT_FALSE(reader.ReadLong(&whole));
    float real = 0;
    EXPECT_FALSE(reader.ReadReal(&real)) << "the stream failed at the first mismatch";
    EXPECT_FALSE(reader.WriteLong(1));
    FreeSerialFile(input);
    FreeSerialFile(stream);
}

TEST_F(SerialFileTest, FailedWriteStopsTheWriter) {
    // The stream is opened for reading, so the write is refused because of its direction.
    SerialFileObject* input = NewSerialFile({}, false);
    SerialFile file(input);
    EXPECT_FALSE(file.WriteLong(1));
    EXPECT_FALSE(hvx7::BaseChannel::WriteToFile(file, nullptr));
    FreeSerialFile(input);
}

TEST_F(SerialFileTest, ChannelReadKeepsTheOldChannelWhenNoneCanBeMade) {
    Fill();
    SerialFileObject* stream = NewSerialFile(WrittenBytes(), false);
    SerialFile file(stream);
    ChannelObject* kept = hvx7::BaseChannel::Create();
    ChannelObject* variable = kept;
    // Armed only after the stream and the old channel exist, so the failure hits the channel that
    // ReadFromFile makes. It makes that channel before reading, which is why the cursor stays at 0
    // and the variable keeps its old handle.
    host().FailNthAllocation(1);
    EXPECT_EQ(hvx7::BaseChannel::ReadFromFile(file, &variable), 0);
    EXPECT_EQ(variable, kept);
    EXPECT_EQ(stream->cursor, 0u) << "nothing was read";
    // The variable still holds the old channel, so this single release covers both names.
    hvx7::BaseChannel::ReleaseHandle(&variable);
    FreeSerialFile(stream);
}

TEST_F(SerialFileTest, WritingWithoutChannelAnswersZeroAndWritesNothing) {
    // The stream accepts writes, so the zero answer comes from the null channel alone.
    SerialFileObject* stream = NewSerialFile({}, true);
    SerialFile file(stream);
    EXPECT_EQ(hvx7::BaseChannel::WriteToFile(file, nullptr), 0);
    EXPECT_TRUE(stream->bytes.empty());
    FreeSerialFile(stream);
}

TEST_F(SerialFileTest, ReadingIntoTheStaticEmptyStringFails) {
    SerialFileObject* stream = NewSerialFile({}, true);
    SerialFile(stream).WriteString(String("x"));
    SerialFileObject* input = NewSerialFile(stream->bytes, false);
    SerialFile file(input);
    // The failure strikes the construction of target, which then falls back to the static empty
    // string. That object is shared, so ReadString has to refuse instead of storing "x" in it.
    host().FailNthAllocation(1);
    String target;
    EXPECT_FALSE(file.ReadString(target));
    EXPECT_EQ(edition().EmptyString()->text.size(), 0u);
    FreeSerialFile(input);
    FreeSerialFile(stream);
}


// Stored containers nested as deep as allowed read back; one level more, or a stream that claims
// nesting far deeper than that, fails the read without going deeper.
TEST_F(SerialFileTest, NestedContainersAreReadToTheirDepthLimit) {
    // Builds the bytes by hand: 'C', the level number, then 1 if another level follows or 0 if
    // not. Depth 2 gives 'C', 0, 1, 7, 'C', 1, 0, where the numbers are four-byte words with the
    // low byte first, so 7 becomes 7, 0, 0, 0.
    const auto nested = [](int depth) {
        std::vector<uint8_t> bytes;
        const auto word = [&bytes](uint32_t value) {
            for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
        };
        for (int level = 0; level < depth; ++level) {
            if (level > 0) word(7);  // the id of the value holding the next level
            bytes.push_back('C');
            word(static_cast<uint32_t>(level));
            word(level + 1 < depth ? 1 : 0);
        }
        return bytes;
    };
    for (const int depth : {kDeepestContainer, kDeepestContainer + 1, 200000}) {
        SerialFileObject* stream = NewSerialFile(nested(depth), false);
        ContainerObject read(0);
        EXPECT_EQ(GetContainer(*stream, read), depth <= kDeepestContainer) << depth;
        EXPECT_EQ(stream->failed, depth > kDeepestContainer) << depth;
        // Counting starts at 1 for the outermost container and adds one for each container that
        // holds a value. After a refused read the outermost is still empty, so the count stays 1.
        int levels = 1;
        for (const ContainerObject* level = &read; !level->values.empty(); ++levels)
            level = std::get<ContainerObject*>(level->values.front().second);
        EXPECT_EQ(levels, depth <= kDeepestContainer ? depth : 1) << depth;
        FreeSerialFile(stream);
    }
}

}  // namespace
