/*
 * Checks an owning narrow string whose Length counts the terminator and which tells an empty text
 * (Length 1) from no text at all (null, Length 0). Calls report through result codes: bad
 * arguments and texts that are too long leave the old content, while a failed allocation drops it.
 * Sources may lie inside the string's own storage. The copying calls cut at whole UTF-8 characters
 * and stay within the given size.
 */
#include <climits>
#include <cstring>
#include <string>

#include "scx/foundation/shared_text.h"
#include "scx/foundation/text_string.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using TextStringTest = testing_support::HostTest;

// Keeps a string without text apart from an empty one in comparisons, and avoids building a
// std::string from null.
std::string TextOf(const TextString& s) { return s.Text() ? std::string(s.Text()) : std::string("<none>"); }

TEST_F(TextStringTest, DefaultIsOneByteEmptyTextAndClearLeavesNone) {
    TextString s;
    uint32_t length = 99;
    EXPECT_EQ(s.Length(), 1);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetLength(&length), ResultOk);
    EXPECT_EQ(length, 0u);

    EXPECT_EQ(s.Clear(), ResultOk);
    EXPECT_EQ(s.Text(), nullptr);
    // GetLength still writes 0 when it reports that there is no text, so the caller's variable
    // does not keep an old value.
    EXPECT_EQ(s.GetLength(&length), ResultNotInitialized);
    EXPECT_EQ(length, 0u);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(TextString("a").IsEmpty());
    EXPECT_EQ(TextString(static_cast<const char*>(nullptr)).Text(), nullptr);
}

TEST_F(TextStringTest, AssignCopyAndAppend) {
    TextString s("abc");
    EXPECT_EQ(s.Append("de"), ResultOk);
    EXPECT_EQ(TextOf(s), "abcde");
    EXPECT_EQ(s.Length(), 6);

    TextString none;
    none.Clear();
    // Appending to a string without text acts like assigning: "x" and its terminator give Length
    // 2.
    EXPECT_EQ(none.Append("x"), ResultOk);
    EXPECT_EQ(TextOf(none), "x");
    EXPECT_EQ(none.Length(), 2);

    EXPECT_EQ(s.Append(nullptr), ResultInvalidPointer);
    EXPECT_EQ(s.Assign(nullptr), ResultInvalidPointer);
    EXPECT_EQ(s.AssignString(nullptr), ResultInvalidPointer);
    EXPECT_EQ(TextOf(s), "abcde");

    EXPECT_EQ(s.AppendString(s), ResultOk);  // reads its own text while it grows
    EXPECT_EQ(TextOf(s), "abcdeabcde");
    // The source is the second half of the string's own ten characters, so it must be read before
    // the old storage goes.
    EXPECT_EQ(s.Assign(s.Text() + 5), ResultOk);
    EXPECT_EQ(TextOf(s), "abcde");

    TextString copy(s);
    const TextString& itself = copy;
    copy = itself;  // assigned to itself
    EXPECT_EQ(TextOf(copy), "abcde");
    TextString empty;
    empty.Clear();
    copy = empty;
    EXPECT_EQ(copy.Text(), nullptr);
    EXPECT_EQ(copy.Length(), 0);
    // A source without text is refused like a null pointer, although a target without text is
    // accepted.
    EXPECT_EQ(s.AppendString(empty), ResultInvalidPointer);
}

TEST_F(TextStringTest, AllocationFailureLeavesNoText) {
    TextString s("keep");
    host().FailNthAllocation(1);
    EXPECT_EQ(s.Assign("other"), ResultOutOfMemory);
    // The old text is gone after the failure; a caller that needs it must keep its own copy.
    EXPECT_EQ(s.Text(), nullptr);
    EXPECT_EQ(s.Length(), 0);

    s.Assign("abc");
    host().FailNthAllocation(1);
    EXPECT_EQ(s.Append("def"), ResultOutOfMemory);
    EXPECT_EQ(s.Text(), nullptr);
}

TEST_F(TextStringTest, TextsThatNeedSixtyFiveThousandFiveHundredAndThirtyFiveBytesAreRefused) {
    // kMaxBytes includes the terminator, so the longest text has one character fewer.
    const std::string longest(TextString::kMaxBytes - 1, 'a');
    const std::string tooLong(TextString::kMaxBytes, 'a');

    TextString fits(longest.c_str());
    EXPECT_EQ(fits.Length(), TextString::kMaxBytes);
    // Appending nothing to a full string still fits; one more character does not.
    EXPECT_EQ(fits.Append(""), ResultOk);
    EXPECT_EQ(fits.Append("b"), ResultOutOfRange);
    EXPECT_EQ(fits.Length(), TextString::kMaxBytes);

    TextString refused(tooLong.c_str());
    EXPECT_EQ(refused.Text(), nullptr);
    EXPECT_EQ(refused.Length(), 0);

    TextString s("short");
    EXPECT_EQ(s.Assign(tooLong.c_str()), ResultOutOfRange);
    // Unlike a memory shortage, a refused length leaves the old text in place.
    EXPECT_EQ(TextOf(s), "short");
    EXPECT_EQ(s.AppendString(fits), ResultOutOfRange);
    EXPECT_EQ(TextOf(s), "short");
    // 65535 bytes with the terminator: one more than the length field may say.
    EXPECT_EQ(s.Append(std::string(TextString::kMaxBytes - 5, 'x').c_str()), ResultOutOfRange);
    // Five characters, kMaxBytes - 6 more and the terminator come to exactly kMaxBytes.
    EXPECT_EQ(s.Append(std::string(TextString::kMaxBytes - 6, 'x').c_str()), ResultOk);
    EXPECT_EQ(s.Length(), TextString::kMaxBytes);
}

TEST_F(TextStringTest, FindAndSubstring) {
    const TextString hello("hello");
    const TextString lo("lo");
    const TextString nothing("");
    // The start is checked against Length, which is 6 for "hello": a start of 6 is merely not
    // found, and 7 is out of range. The position changes only on success, and an empty text is
    // found right at the start.
    struct Case {
        const TextString* sub;
        uint32_t from;
        ResultCode result;
        uint32_t at;
    } cases[] = {
        {&lo, 0, ResultOk, 3},          {&lo, 4, ResultCannotFind, 4}, {&lo, 6, ResultCannotFind, 6},
        {&lo, 7, ResultOutOfRange, 7},  {&nothing, 2, ResultOk, 2},    {&hello, 0, ResultOk, 0},
    };
    for (const Case& c : cases) {
        uint32_t position = c.from;
        EXPECT_EQ(hello.Find(c.sub, &position), c.result) << TextOf(*c.sub) << " from " << c.from;
        EXPECT_EQ(position, c.at) << TextOf(*c.sub) << " from " << c.from;
    }
    uint32_t position = 0;
    EXPECT_EQ(hello.Find(nullptr, &position), ResultInvalidPointer);
    EXPECT_EQ(TextString("lol").Find(&hello, &position), ResultCannotFind);  // longer than the rest

    TextString part;
    TextString letters("abcdef");
    EXPECT_EQ(letters.Substring(&part, 2, 3), ResultOk);
    EXPECT_EQ(TextOf(part), "cde");
    EXPECT_EQ(part.Length(), 4);
    // Four plus three passes the six characters. The range is refused rather than shortened, and
    // the target keeps its text.
    EXPECT_EQ(letters.Substring(&part, 4, 3), ResultOutOfRange);
    EXPECT_EQ(letters.Substring(&part, 7, 0), ResultOutOfRange);
    EXPECT_EQ(TextOf(part), "cde");
    // Source and target are one object, so the part has to be taken before the old text is
    // replaced.
    EXPECT_EQ(letters.Substring(&letters, 1, 2), ResultOk);  // into itself
    EXPECT_EQ(TextOf(letters), "bc");
    TextString none;
    none.Clear();
    EXPECT_EQ(none.Substring(&part, 0, 0), ResultNotInitialized);
    EXPECT_EQ(none.Find(&lo, &position), ResultNotInitialized);
}

TEST_F(TextStringTest, CopyToAlwaysTerminatesWithinTheBuffer) {
    // The maximum counts the terminator, so "hello" into 3 gives "he". With 6, five bytes remain
    // for text; the second euro sign would end at byte 6, so only the first is copied.
    struct Case {
        const char* text;
        uint32_t maximum;
        const char* expected;
    } cases[] = {
        {"hello", 3, "he"},
        {"hello", 6, "hello"},
        {"hello", 100, "hello"},
        {"hello", 1, ""},
        {"a\xC3\xA9", 3, "a"},              // never half of "é"
        {"a\xC3\xA9", 4, "a\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 6, "\xE2\x82\xAC"},  // "€€" into 5 bytes of text
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(TextString(c.text).CopyTo(buffer, c.maximum), ResultOk);
        EXPECT_STREQ(buffer, c.expected) << c.text << " into " << c.maximum;
        // Bytes past the maximum must keep their fill, even when the text is longer.
        for (uint32_t i = c.maximum; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << "byte " << i;
    }
    char buffer[4] = {'#', '#', '#', '#'};
    TextString none;
    none.Clear();
    // Copying from a string without text succeeds and writes just the terminator.
    EXPECT_EQ(none.CopyTo(buffer, 4), ResultOk);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], '#');
    // With a size of 0 not even the terminator fits, so this is an error and not an empty copy.
    EXPECT_EQ(TextString("x").CopyTo(buffer, 0), ResultOutOfRange);
    EXPECT_EQ(buffer[1], '#');
    EXPECT_EQ(TextString("x").CopyTo(nullptr, 4), ResultInvalidPointer);
}

TEST_F(TextStringTest, CopyBytesToFillsExactlyCountBytes) {
    // The count is a field width: short texts are padded with zeros, and a text that fills it gets
    // no terminator. A cut inside a character drops it whole, so "a" and a two-byte letter into 2
    // bytes give "a" and a zero.
    struct Case {
        const char* text;
        uint32_t count;
        const char* expected;  // `count` bytes
    } cases[] = {
        {"hello", 8, "hello\0\0\0"},
        {"hello", 3, "hel"},
        {"hello", 5, "hello"},
        {"a\xC3\xA9z", 2, "a\0"},
    };
    for (const Case& c : cases) {
        char buffer[12];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(TextString(c.text).CopyBytesTo(buffer, c.count), ResultOk);
        EXPECT_EQ(std::memcmp(buffer, c.expected, c.count), 0) << c.text << " into " << c.count;
        EXPECT_EQ(buffer[c.count], '#') << c.text << " into " << c.count;
    }
}

TEST_F(TextStringTest, LowerCasingMakesNamesCompareWithoutRegardToCase) {
    TextString mixed("DefaultLight \xC3\x84rger");
    TextString lower("defaultlight \xC3\x84rger");
    // Equals answers through its result code, 1 for equal and 0 for different, so a caller has to
    // tell these from the error codes.
    EXPECT_EQ(mixed.Equals(&lower), 0);
    EXPECT_EQ(mixed.ToLower(), ResultOk);
    EXPECT_EQ(TextOf(mixed), "defaultlight \xC3\x84rger");  // only ASCII letters fold
    EXPECT_EQ(mixed.Equals(&lower), 1);

    TextString none;
    none.Clear();
    EXPECT_EQ(none.ToLower(), ResultOk);
    EXPECT_EQ(mixed.Equals(nullptr), ResultInvalidPointer);
    EXPECT_EQ(none.Equals(&mixed), ResultNotInitialized);
    // An argument without text simply compares as different, whereas calling Equals on a string
    // without text is an error.
    EXPECT_EQ(mixed.Equals(&none), 0);
    TextString prefix("defaultlight");
    EXPECT_EQ(mixed.Equals(&prefix), 0);
}

TEST_F(TextStringTest, AssignIntegerWritesDigitsInTheRadix) {
    // A minus sign appears only in radix 10; elsewhere the value is written as its 32-bit unsigned
    // pattern, so -1 in radix 16 is "ffffffff". INT_MIN is included because its positive
    // counterpart does not fit in int32_t.
    struct Case {
        int32_t value;
        int32_t radix;
        const char* expected;
    } cases[] = {
        {255, 16, "ff"},           {-12, 10, "-12"},        {0, 2, "0"},
        {-1, 16, "ffffffff"},      {INT_MIN, 10, "-2147483648"},
        {INT_MIN, 2, "10000000000000000000000000000000"},   {35, 36, "z"},
    };
    for (const Case& c : cases) {
        TextString s("old");
        EXPECT_EQ(s.AssignInteger(c.value, c.radix), ResultOk);
        EXPECT_EQ(TextOf(s), c.expected);
        EXPECT_EQ(s.Length(), std::strlen(c.expected) + 1);
    }
    TextString s("old");
    // The cases above use radixes from 2 to 36; 37 and 1 lie just outside, and a refusal leaves
    // the text alone.
    EXPECT_EQ(s.AssignInteger(5, 37), ResultBadArgument);
    EXPECT_EQ(s.AssignInteger(5, 1), ResultBadArgument);
    EXPECT_EQ(TextOf(s), "old");
}

TEST_F(TextStringTest, ConstructionFromSharedTextTakesTheNarrowForm) {
    SharedText bone("Bone");
    {
        TextString name(bone);
        EXPECT_EQ(TextOf(name), "Bone");
    }
    EXPECT_EQ(bone.Buffer()->refCount, 1);  // the argument's share is dropped again
    // A shared text with neither form becomes an empty text here, whereas a null const char*
    // leaves the string without text.
    EXPECT_EQ(TextOf(TextString(SharedText(nullptr))), "");
}

}  // namespace
