/*
 * Checks a reference-counted text handle that keeps one text in a narrow and a wide form, and the
 * strict converters between the two. Copies of a handle point at one buffer, so a form built
 * through one of them shows in the others, while Assign detaches the handle it is called on.
 * Several tests reach into the buffer to damage an array or mark a form stale, then let SyncNarrow
 * or SyncWide rebuild it from the other form. A conversion that is refused leaves the requested
 * form stale.
 */
#include <cstring>
#include <string>

#include "scx/foundation/shared_text.h"
#include "scx/foundation/text_conversion.h"
#include "scx/foundation/text_string.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using SharedTextTest = testing_support::HostTest;

TEST_F(SharedTextTest, CopiesShareUntilOneIsAssigned) {
    SharedText first("Bone");
    SharedText second = first;
    EXPECT_EQ(first.Buffer(), second.Buffer());
    EXPECT_EQ(first.Buffer()->refCount, 2);

    EXPECT_EQ(second.Assign("Hip"), ResultOk);
    EXPECT_STREQ(first.Narrow(), "Bone");
    EXPECT_STREQ(second.Narrow(), "Hip");
    EXPECT_EQ(first.Buffer()->refCount, 1);
    EXPECT_EQ(second.Buffer()->refCount, 1);
    EXPECT_TRUE(second.IsNarrowCurrent());
    EXPECT_FALSE(second.IsWideCurrent());

    // The source points into the handle's own buffer, so it has to be read before that buffer is
    // dropped or overwritten. Skipping the "H" of "Hip" leaves "ip".
    EXPECT_EQ(second.Assign(second.Narrow() + 1), ResultOk);  // a text of its own
    EXPECT_STREQ(second.Narrow(), "ip");

    second = first;
    EXPECT_EQ(first.Buffer()->refCount, 2);
    // The buffer is shared again here, so dropping both forms may touch only this handle; first
    // must still read "Bone".
    second.Assign(nullptr);
    EXPECT_FALSE(second.IsNarrowCurrent());
    EXPECT_FALSE(second.IsWideCurrent());
    EXPECT_STREQ(first.Narrow(), "Bone");

    const SharedText fromField = SharedText::FromCStringField(TextString("Spine3"));
    EXPECT_STREQ(fromField.Narrow(), "Spine3");
}

TEST_F(SharedTextTest, TextWithNeitherFormBecomesEmptyWhenAskedFor) {
    SharedText none(nullptr);
    EXPECT_EQ(none.SyncNarrow(), ResultOk);
    EXPECT_STREQ(none.Narrow(), "");

    SharedText other(nullptr);
    EXPECT_EQ(other.SyncWide(), ResultOk);
    EXPECT_EQ(WideTextLength(other.Wide()), 0u);
    // Asking for the wide form of a text that has neither form makes the narrow form current as
    // well.
    EXPECT_TRUE(other.IsNarrowCurrent());

    SharedText reset("x");
    // SetEmpty leaves the narrow form not current, so Narrow() gives null, not "", until a sync is
    // asked for.
    EXPECT_EQ(reset.SetEmpty(), ResultOk);
    EXPECT_FALSE(reset.IsNarrowCurrent());
    EXPECT_EQ(reset.Narrow(), nullptr);
}

TEST_F(SharedTextTest, MemoryShortageLeavesAnEmptyHandle) {
    // The very first allocation fails, which leaves the handle without a buffer. SyncNarrow can
    // still succeed afterwards and yields "".
    host().FailNthAllocation(1);
    SharedText unmade("Pelvis");
    EXPECT_EQ(unmade.Buffer(), nullptr);
    EXPECT_FALSE(unmade.IsNarrowCurrent());
    EXPECT_EQ(unmade.SyncNarrow(), ResultOk);
    EXPECT_STREQ(unmade.Narrow(), "");

    SharedText text("Pelvis");
    host().FailNthAllocation(2);  // the wide array
    EXPECT_EQ(text.Assign("Spine"), ResultOutOfMemory);
    // The old text "Pelvis" is not kept when the assignment runs out of memory.
    EXPECT_FALSE(text.IsNarrowCurrent());
    EXPECT_EQ(text.Narrow(), nullptr);
}

TEST_F(SharedTextTest, FormsConvertBetweenUtf8AndUtf16) {
    // "Grüße €" and a character outside the basic plane (a surrogate pair).
    const char* narrow = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\xF0\x9D\x84\x9E";
    // The last character takes two units, so this is 9 units against 15 narrow bytes. The narrow
    // literal is split before its "e" because the hex escape would otherwise take that letter as
    // another digit.
    const std::u16string wide = u"Gr\u00FC\u00DFe \u20AC\U0001D11E";

    SharedText text(narrow);
    SharedText shared = text;
    EXPECT_EQ(shared.SyncWide(), ResultOk);
    EXPECT_TRUE(text.IsWideCurrent());  // converted in place in the shared buffer
    EXPECT_EQ(std::u16string(text.Wide()), wide);
    EXPECT_EQ(WideTextLength(text.Wide()), wide.size());

    // Back from the wide form alone.
    SharedTextBuffer* buffer = text.Buffer();
    // Only the characters are overwritten and the terminator stays. With the old bytes gone, the
    // right text can come only from the wide array.
    std::memset(buffer->narrow, 'X', std::strlen(narrow));
    buffer->narrowStale = 1;
    EXPECT_EQ(text.SyncNarrow(), ResultOk);
    EXPECT_STREQ(text.Narrow(), narrow);
}

TEST_F(SharedTextTest, TextThatIsNotValidStaysStale) {
    SharedText latin1("caf\xE9");
    // 0xE9 opens a three-byte UTF-8 sequence, but the terminator follows it. The narrow bytes
    // survive the refusal unchanged.
    EXPECT_EQ(latin1.SyncWide(), ResultCannotChange);
    EXPECT_FALSE(latin1.IsWideCurrent());
    EXPECT_STREQ(latin1.Narrow(), "caf\xE9");

    SharedText text("ab");
    ASSERT_EQ(text.SyncWide(), ResultOk);
    text.Buffer()->wide[0] = 0xD800;  // an unpaired surrogate
    text.Buffer()->narrowStale = 1;
    EXPECT_EQ(text.SyncNarrow(), ResultCannotChange);
    EXPECT_FALSE(text.IsNarrowCurrent());
}

TEST_F(SharedTextTest, NarrowArrayHoldsThreeBytesForEveryWideUnit) {
    // Three ASCII letters made a buffer of 4 units; the widest text of 3 units still fits.
    SharedText text("abc");
    ASSERT_EQ(text.SyncWide(), ResultOk);
    SharedTextBuffer* buffer = text.Buffer();
    // Three text units of at most 3 bytes each, plus one terminator, make 10. A surrogate pair
    // needs 4 bytes for two units, so it stays below that bound.
    EXPECT_EQ(buffer->NarrowCapacity(), 10u);
    for (int i = 0; i < 3; ++i) buffer->wide[i] = u'\u20AC';
    buffer->narrowStale = 1;
    EXPECT_EQ(text.SyncNarrow(), ResultOk);
    EXPECT_STREQ(text.Narrow(), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
}

TEST(TextConversion, ConversionsAreStrictAndBoundedByTheDestination) {
    // The accepted cases reach up to U+FFFF and U+10FFFF. The refused ones are overlong forms, an
    // encoded surrogate, a value past U+10FFFF, a cut-off sequence, a lone continuation byte and a
    // five-byte form.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"plain", true},          {"\xC3\xA9", true},        {"\xEF\xBF\xBF", true},
        {"\xF4\x8F\xBF\xBF", true}, {"\xC0\x80", false},     {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false},  {"\xF4\x90\x80\x80", false}, {"\xE2\x82", false},
        {"\x80", false},          {"\xF8\x88\x80\x80\x80", false},
    };
    for (const Case& c : cases) {
        char16_t wide[8];
        EXPECT_EQ(NarrowToWide(c.text, wide, 8) == ResultOk, c.valid) << c.text;
        if (!c.valid) continue;
        char narrow[8];
        EXPECT_EQ(WideToNarrow(wide, narrow, 8), ResultOk);
        EXPECT_STREQ(narrow, c.text);
    }

    char16_t wide[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(NarrowToWide("abc", wide, 3), ResultCannotChange);  // no room for the terminator
    // A refused conversion still leaves an empty text at the destination, and the element past the
    // stated size of 3 is not touched.
    EXPECT_EQ(wide[0], 0);
    EXPECT_EQ(wide[3], u'#');
    EXPECT_EQ(NarrowToWide("\xF0\x9D\x84\x9E", wide, 2), ResultCannotChange);  // pair and terminator

    char narrow[6] = {'#', '#', '#', '#', '#', '#'};
    // Two euro signs need 6 bytes and a terminator, so a size of 5 has room for the first only,
    // and the whole conversion is refused.
    EXPECT_EQ(WideToNarrow(u"\u20AC\u20AC", narrow, 5), ResultCannotChange);
    EXPECT_EQ(narrow[0], 0);
    EXPECT_EQ(narrow[5], '#');
    EXPECT_EQ(WideToNarrow(u"\xDC00", narrow, 6), ResultCannotChange);
    EXPECT_EQ(WideTextLength(nullptr), 0u);
}

TEST(TextConversion, WholeCharacterPrefixNeverEndsInsideASequence) {
    const char* text = "a\xE2\x82\xAC" "b";  // a € b
    // The euro sign fills bytes 1 to 3, so limits 2 and 3 fall back to 1, while 4 lies just behind
    // it. A limit of 9 is cut to the length, 5.
    struct Case {
        uint32_t limit;
        uint32_t prefix;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 5}, {9, 5}};
    for (const Case& c : cases) EXPECT_EQ(WholeCharacterPrefix(text, 5, c.limit), c.prefix) << c.limit;
    // Stray continuation bytes are not characters to protect.
    EXPECT_EQ(WholeCharacterPrefix("\xC3\xA9\xA9\xA9\xA9\xA9", 6, 5), 5u);
    // The byte after the cut is a continuation byte, yet the two bytes before it already form a
    // whole character, so the cut stays at 2.
    EXPECT_EQ(WholeCharacterPrefix("\xC3\xA9\xA9", 3, 2), 2u);
}

}  // namespace
