// A block's fields recorded on a tape and played into a stream later give the bytes the same
// writes give made directly.

#include <random>

#include "scx/w3d/stream_writer.h"
#include "scx/w3d/symbol_tape.h"
#include "w3d_test_support.h"

namespace {

using namespace scx;
using namespace w3d_test;

using SymbolTapeTest = W3dTest;

// Writes a run of fields of every kind through `out`: raw words, adaptive contexts with values
// seen before and new ones (escapes), bytes, uniform contexts and contexts written raw.
template <typename Stream>
void WriteFields(BasicStreamWriter<Stream>& out) {
    std::mt19937 random(11);
    for (int i = 0; i < 5000; ++i) {
        const uint32_t context = 1 + random() % 40;
        switch (random() % 6) {
            case 0:
                out.U32(random());
                break;
            case 1:
                out.Coded(context, random() % 8);
                break;
            case 2:
                out.Coded(context, random() % 70000);
                break;
            case 3:
                out.Coded8(context, uint8_t(random()));
                break;
            case 4:
                out.Uniform(2 + random() % 20000, random() % 2);
                break;
            case 5:
                out.Coded(i % 2 ? 0 : kFirstRawContext + random() % 5, random());
                break;
        }
    }
}

// Records the fields after what the tape holds.
void RecordFields(SymbolTape* tape) {
    BasicStreamWriter<SymbolTape> recorded(tape);
    WriteFields(recorded);
    ASSERT_TRUE(recorded.Ok());
}

// The tape played into a new stream gives the bytes written to `direct`.
void ExpectPlaysAs(const SymbolTape& tape, BitStreamInterface* direct) {
    Held<BitStreamInterface> played = NewStream();
    ASSERT_EQ(tape.Play(*played.get()), ResultOk);
    EXPECT_EQ(StreamBytes(played.get()), StreamBytes(direct));
}

TEST_F(SymbolTapeTest, PlayedIntoAStreamWritesWhatTheWritesWriteDirectly) {
    Held<BitStreamInterface> direct = NewStream();
    StreamWriter directly(direct.get());
    WriteFields(directly);
    ASSERT_TRUE(directly.Ok());

    SymbolTape tape;
    RecordFields(&tape);
    EXPECT_EQ(tape.Size(), 5000u);
    ExpectPlaysAs(tape, direct.get());

    // Cleared, the tape records afresh.
    tape.Clear();
    ASSERT_EQ(tape.WriteCompressedU8(3, 9), ResultOk);
    EXPECT_EQ(tape.Size(), 1u);
}

TEST_F(SymbolTapeTest, RoomMadeAheadKeepsWhatIsRecorded) {
    Held<BitStreamInterface> direct = NewStream();
    StreamWriter directly(direct.get());
    directly.U32(7);
    WriteFields(directly);

    SymbolTape tape;
    ASSERT_EQ(tape.WriteU32(7), ResultOk);
    host().FailNthAllocation(1);
    EXPECT_FALSE(tape.Reserve(100000));  // the room stays as it was, the field with it
    ASSERT_TRUE(tape.Reserve(3000));     // less than the fields to come: the recording grows the rest
    RecordFields(&tape);
    ASSERT_EQ(tape.Size(), 5001u);
    ExpectPlaysAs(tape, direct.get());
}

TEST_F(SymbolTapeTest, MemoryFailuresAreAnswered) {
    SymbolTape tape;
    host().FailNthAllocation(1);
    EXPECT_EQ(tape.WriteU32(1), ResultOutOfMemory);
    EXPECT_EQ(tape.Size(), 0u);
    ASSERT_EQ(tape.WriteCompressedU32(5, 1), ResultOk);

    // The stream's first allocation fails: playing stops there.
    Held<BitStreamInterface> stream = NewStream();
    host().FailNthAllocation(1);
    EXPECT_EQ(tape.Play(*stream.get()), ResultOutOfMemory);
}

}  // namespace
