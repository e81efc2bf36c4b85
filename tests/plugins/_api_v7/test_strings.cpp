/*
 * Exercises the string wrapper: copying, editing by position, number conversion and the behaviour
 * when the host refuses memory. In that last case strings share one static empty object, so the
 * tests compare handles with it and check that no operation changes its text.
 */
#include "_api_v7/hvx_string.h"
#include "support/host7_fixture.h"

namespace {

using hvx7::String;
using testing_support::Host7Test;

class StringTest : public Host7Test {
protected:
    halvex::v7::StringObject* Dummy() { return edition().EmptyString(); }
};

TEST_F(StringTest, BuildsCopiesAndConcatenates) {
    const String hello("Hello");
    String copy(hello);
    EXPECT_NE(copy.Handle(), hello.Handle());
    copy.Append(String(", w\xC3\xB6rld"));
    EXPECT_EQ(Text(copy), "Hello, w\xC3\xB6rld");
    // 5 characters plus 7 make 12. The UTF-8 text has 13 bytes, because the ö takes two, so the
    // count is of characters.
    EXPECT_EQ(copy.CharCount(), 12);
    EXPECT_EQ(Text(hello), "Hello");
    EXPECT_EQ(Text(hvx7::StringConcat(hello, String("!"))), "Hello!");
    String assigned;
    assigned = hello;
    const String& itself = assigned;
    assigned = itself;  // assigned to itself
    EXPECT_EQ(Text(assigned), "Hello");
}

TEST_F(StringTest, CharacterOperations) {
    String text("-1.5");
    // The start value -7 is no valid position, so the 2 can only come from the search. The second
    // search starts at index 1, past the only minus sign, and finds nothing.
    int32_t position = -7;
    EXPECT_TRUE(text.FindCharacter('.', &position, 0));
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(text.FindCharacter('-', &position, 1));
    // The text goes from "-1.5" to "1.5", then "1,.5" after the insertion, and "10.5" once index 1
    // is overwritten.
    text.RemoveRange(0, 1);
    text.InsertCharacter(1, ',');
    EXPECT_EQ(Text(text), "1,.5");
    text.CharAt(1).Store('0');
    EXPECT_EQ(text.CharAt(1).Load(), '0');
    EXPECT_EQ(Text(text), "10.5");
}

TEST_F(StringTest, CharAtOutOfRangeIsMinusOne) {
    String text("abc");
    // Index 3 is the first one past "abc". The reference then carries -1, loads 0 and ignores a
    // store.
    for (const int32_t index : {-1, 3, 40}) {
        const hvx7::StringCharRef ref = text.CharAt(index);
        EXPECT_EQ(ref.index, -1) << index;
        EXPECT_EQ(ref.Load(), 0) << index;
        ref.Store('x');
    }
    EXPECT_EQ(Text(text), "abc");
}

TEST_F(StringTest, LongConversions) {
    EXPECT_EQ(Text(String::FromLong(-178)), "-178");
    int32_t error = -1;
    EXPECT_EQ(String("94").ToLong(&error), 94);
    EXPECT_EQ(error, 0);
    String("9x").ToLong(&error);
    EXPECT_NE(error, 0);
}

// Every string the host cannot make becomes its static empty string: usable, never freed.
TEST_F(StringTest, RefusedAllocationsFallBackToTheStaticEmptyString) {
    const String source("kept");
    // Each armed failure is used up by the next allocation, so it is set again before every
    // construction.
    host().FailNthAllocation(1);
    String empty;
    EXPECT_EQ(empty.Handle(), Dummy());
    host().FailNthAllocation(1);
    String fromChars("text");
    EXPECT_EQ(fromChars.Handle(), Dummy());
    host().FailNthAllocation(1);
    String copy(source);
    EXPECT_EQ(copy.Handle(), Dummy());
    host().FailNthAllocation(1);
    const String number = String::FromLong(5);
    EXPECT_EQ(number.Handle(), Dummy());
    host().FailNthAllocation(1);
    int32_t position = 0;
    EXPECT_FALSE(source.FindCharacter('k', &position, 0)) << "no search string, no search";

    // Here copy is the shared static string, so appending "kept" must leave it empty.
    copy.Append(source);
    empty = source;  // frees nothing, makes a real string
    EXPECT_EQ(Text(empty), "kept");
    EXPECT_EQ(copy.CharCount(), 0) << "the static empty string stays empty";
    EXPECT_EQ(Dummy()->text.size(), 0u);
}

}  // namespace
