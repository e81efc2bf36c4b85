/*
 * Checks the library's value types for strings, containers, file paths and data values against the
 * simulated host that stores their contents. Each wrapper calls through the host's function
 * tables, and the tests compare its answers with what the host holds in the wrapper's Storage().
 * Along the way they make allocations fail, pass wrong handles to the host and replace table
 * entries by counting functions. Tables, fault count and allocation failures belong to the shared
 * host, so a test that disturbs them has to restore them before it ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "halvex/entry.h"
#include "host_values.h"
#include "hvx_basecontainer.h"
#include "hvx_datavalue.h"
#include "hvx_main.h"
#include "scx/foundation/hvx_tables.h"
#include "support/host_fixture.h"

namespace {

using hvx::FilePath;
using hvx::String;

class HostValues : public testing_support::HostTest {
protected:
    // Clears the host first, so faults or failures left from an earlier test do not count against
    // this one, and the base class then sets up on a fresh host.
    void SetUp() override {
        host().Reset();
        HostTest::SetUp();
    }
};

// Reads the text from the host's storage and not through ToChars, so expectations about other
// operations do not depend on that conversion.
std::string Utf8(const String& text) { return halvex::StringUtf8(text.Storage()); }
std::string Utf8(const FilePath& path) { return halvex::FilePathText(path.Storage()); }
FilePath Path(const char* text) { return FilePath(String(text)); }

// ---- strings ----

TEST_F(HostValues, NonAsciiTextRoundTrips) {
    const char* text = "Grüße, 日本 😀";
    const String string(text);
    EXPECT_EQ(string.CharCount(), 12);  // 16-bit units: the emoji takes two
    EXPECT_EQ(string.CharsLength(0), static_cast<int32_t>(std::strlen(text)));
    char buffer[64];
    EXPECT_EQ(string.ToChars(buffer, sizeof buffer, 0), static_cast<int32_t>(std::strlen(text)));
    EXPECT_STREQ(buffer, text);

    String assigned;
    EXPECT_EQ(assigned.AssignChars(text, -1, 0), 12);
    EXPECT_TRUE(assigned.Equals(string));
    // The limit counts bytes of UTF-8: G and r take one each and ü takes two, so 4 bytes give 3
    // units.
    EXPECT_EQ(assigned.AssignChars(text, 4, 0), 3);  // "Grü"
}

TEST_F(HostValues, ToCharsStopsBeforeACharacterThatDoesNotFit) {
    const String string("aü😀");  // 1 + 2 + 4 bytes
    const struct {
        int32_t size;
        const char* expected;
    } cases[] = {{1, ""}, {2, "a"}, {3, "a"}, {4, "aü"}, {7, "aü"}, {8, "aü😀"}};
    // The size includes the terminating zero. Size 3 has room for "a" and one more byte, too
    // little for ü, so only "a" is written. Size 7 lacks one byte for the emoji and its
    // terminator, and size 8 holds all of it.
    for (const auto& c : cases) {
        // Four extra bytes behind the allowed size keep their 'x' unless the conversion writes
        // past its limit.
        std::vector<char> buffer(c.size + 4, 'x');
        EXPECT_EQ(string.ToChars(buffer.data(), c.size, 0), static_cast<int32_t>(std::strlen(c.expected)));
        EXPECT_STREQ(buffer.data(), c.expected) << "size " << c.size;
        EXPECT_EQ(std::string(buffer.end() - 4, buffer.end()), "xxxx") << "size " << c.size;
    }
}

TEST_F(HostValues, MalformedTextBecomesReplacementCharacters) {
    const struct {
        const char* utf8;
        std::u16string text;
    } cases[] = {{"a\xFF" "b", u"a\uFFFDb"},
                 {"a\xC3", u"a\uFFFD"},                      // cut short at the end
                 {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},    // overlong
                 {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}};   // a surrogate
    // In the overlong and surrogate rows each of the three bytes becomes its own U+FFFD, while a
    // lead byte cut short at the end gives one.
    for (const auto& c : cases) EXPECT_EQ(halvex::StringText(String(c.utf8).Storage()), c.text) << c.utf8;

    halvex::HostString* lone = halvex::NewStringHandle(u"a\xD800");
    // The unpaired surrogate is written as U+FFFD, which takes three bytes in UTF-8, so 1 + 3
    // gives 4.
    EXPECT_EQ(String::FromHandle(lone).CharsLength(0), 4);  // "a" and U+FFFD
}

TEST_F(HostValues, AppendAndInsertCountSixteenBitUnits) {
    String string("ü😀");
    string.Append(String("x"));
    EXPECT_EQ(Utf8(string), "ü😀x");
    // Position 1 falls behind ü although that letter takes two bytes in UTF-8, since positions
    // count units.
    string.InsertAt(1, String("-"));
    EXPECT_EQ(Utf8(string), "ü-😀x");
    // The string is its own argument here, so the source must be read in full before growing the
    // target can disturb it.
    string.Append(string);
    EXPECT_EQ(Utf8(string), "ü-😀xü-😀x");
}

TEST_F(HostValues, ConcatenatesIncludingEmptyStrings) {
    const struct {
        const char *first, *second, *expected;
    } cases[] = {{"", "", ""}, {"ab", "", "ab"}, {"", "cd", "cd"}, {"ab", "cd", "abcd"}};
    for (const auto& c : cases) {
        const String joined = hvx::StringConcat(String(c.first), String(c.second));
        EXPECT_EQ(Utf8(joined), c.expected);
        EXPECT_EQ(joined.CharCount(), static_cast<int32_t>(std::strlen(c.expected)));
    }
}

// Reduces a comparison to -1, 0 or 1, so the tests fix only the sign of the answer and not its
// size.
int Sign(int32_t value) { return (value > 0) - (value < 0); }

TEST_F(HostValues, ComparesWithAndWithoutCase) {
    const struct {
        const char *a, *b;
        int exact, ignoringCase;
    } cases[] = {{"abc", "abc", 0, 0}, {"abc", "ABC", 1, 0},  {"abc", "abd", -1, -1},
                 {"ab", "abc", -1, -1}, {"Ä", "ä", -1, -1}};  // folding is ASCII only
    // The lower-case "abc" sorts after "ABC" because its letters have the higher codes, and a
    // prefix such as "ab" sorts before the longer text. Ä and ä stay different even when case is
    // ignored.
    for (const auto& c : cases) {
        const String a(c.a), b(c.b);
        EXPECT_EQ(Sign(a.CompareTo(b)), c.exact) << c.a << " " << c.b;
        EXPECT_EQ(Sign(a.CompareToIgnoringCase(b)), c.ignoringCase) << c.a << " " << c.b;
        EXPECT_EQ(a.Equals(b), c.exact == 0);
        EXPECT_EQ(a.NotEquals(b), c.exact != 0);
    }
}

TEST_F(HostValues, SearchBackwardAndSliceTakeTheLastComponent) {
    const String name("C:\\scenes\\robot.w3d");
    int32_t position = 0;
    // A start of -1 searches from the end and finds the backslash at 9. The slice then starts at
    // 10 and takes 19 - 9 - 1 = 9 units, the file name. Starting at 8 skips that separator and
    // finds the one at 2.
    ASSERT_TRUE(name.SearchBackward(String("\\"), &position, -1));
    EXPECT_EQ(position, 9);
    EXPECT_EQ(Utf8(name.Slice(position + 1, name.CharCount() - position - 1)), "robot.w3d");
    EXPECT_TRUE(name.SearchBackward(String("\\"), &position, 8));
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(name.SearchBackward(String("/"), &position, -1));
    // A failed search overwrites the position with -1, so an earlier result does not survive it.
    EXPECT_EQ(position, -1);

    // A length beyond the end is cut to what is left, and a start beyond the end gives an empty
    // string.
    EXPECT_EQ(Utf8(name.Slice(13, 100)), "ot.w3d");
    EXPECT_EQ(Utf8(name.Slice(100, 5)), "");
}

TEST_F(HostValues, FormatsNumbers) {
    EXPECT_EQ(Utf8(hvx::FormatLong(0)), "0");
    EXPECT_EQ(Utf8(hvx::FormatLong(-42)), "-42");
    // The smallest value has no positive counterpart in 32 bits, so it cannot be formatted by
    // negating it first.
    EXPECT_EQ(Utf8(hvx::FormatLong(INT32_MIN)), "-2147483648");
    const struct {
        float value;
        const char* text;
    } reals[] = {{0.5f, "0.5"}, {100.0f, "100"}, {1.0f / 3, "0.33333334"}, {-2.25f, "-2.25"}, {1e10f, "1e+10"}};
    // With -1 in both middle arguments the text has no fixed number of places: 100 shows no
    // trailing zeros, and 0.33333334 has enough digits to read back as the same float.
    for (const auto& r : reals) EXPECT_EQ(Utf8(hvx::FormatReal(r.value, -1, -1, 0, '0')), r.text);
}

TEST_F(HostValues, NoHandleFromTheHostGivesAnEmptyResult) {
    const String text("abc");
    // Armed after text exists, so the failure meets the slice. A missing handle turns into an
    // ordinary empty value that the caller can go on using.
    host().FailNthAllocation(1);
    EXPECT_EQ(text.Slice(0, 2).CharCount(), 0);
    host().FailNthAllocation(1);
    EXPECT_EQ(hvx::FormatLong(12).CharCount(), 0);
    host().FailNthAllocation(1);
    EXPECT_EQ(Utf8(Path("/a/b").DirectoryPart()), "");
}

TEST_F(HostValues, HostDetectsHandlesFreedTwiceOrNeverGivenOut) {
    auto& strings = *hvx::HostTables()->String();
    {
        halvex::HostString* handle = strings.Get<halvex::string::FormatLong>()(7);
        // Keeps the old address, because FreeStringHandle clears the variable it is given. The
        // cleared handle can be passed in again without effect, but freeing through the copy is
        // the first fault.
        halvex::HostString* stale = handle;
        hvx::FreeStringHandle(handle);
        EXPECT_EQ(handle, nullptr);
        hvx::FreeStringHandle(handle);  // cleared: nothing to free
        EXPECT_EQ(host().Faults(), 0u);

        strings.Get<halvex::string::FreeHandle>()(stale);
        EXPECT_EQ(host().Faults(), 1u);

        String local("kept");
        // Neither this string's storage nor the path's below was handed out by the host as a
        // separate object. Each attempt to free one raises the fault count by one, from 1 to 3,
        // and the host leaves the contents alone.
        strings.Get<halvex::string::FreeHandle>()(local.Storage());
        FilePath path;
        FilePath::ReleaseStorage(path.Storage());
        EXPECT_EQ(host().Faults(), 3u);
        EXPECT_EQ(Utf8(local), "kept");  // nothing was freed
    }
    // Without this the three faults would still be counted when the fixture finishes.
    host().Reset();  // the faults were the point of this test
}

TEST_F(HostValues, EmptyStringEntryIsAHostOwnedEmptyString) {
    const halvex::HostString* empty = halvex::EmptyString(*hvx::HostTables()->String());
    ASSERT_NE(empty, nullptr);
    // Viewing the host's string as a String relies on both having the same layout. Only the copy
    // belongs to the test; the original stays the host's and must not be freed here.
    const String copy(*reinterpret_cast<const String*>(empty));
    EXPECT_EQ(copy.CharCount(), 0);
}

// ---- containers ----

int g_readerCalls = 0;

// Left undefined, so that only the specialization below can be used. That one takes the signature
// out of a Slot and makes a function with the same parameters, which counts the call and answers a
// default value.
template <typename S>
struct Counting;
template <typename R, typename... A, std::size_t B>
struct Counting<halvex::Slot<R(A...), B>> {
    static R Call(A...) {
        ++g_readerCalls;
        return R();
    }
};

// Counting functions stand in the container's reader slots while the spy lives.
template <typename... Slots>
class ReaderSpy {
public:
    // The whole table is copied in the member initializer, before the body overwrites the chosen
    // slots. Saving any later would keep the counting functions as the originals.
    ReaderSpy() : saved_(std::begin(Table().entries), std::end(Table().entries)) {
        g_readerCalls = 0;
        (Table().template Set<Slots>(&Counting<Slots>::Call), ...);
    }
    // Puts every entry back, not only the replaced ones. The table is shared with the rest of the
    // tests, so the spy should live no longer than its scope.
    ~ReaderSpy() { std::copy(saved_.begin(), saved_.end(), Table().entries); }

private:
    static halvex::ContainerFunctions& Table() { return *hvx::HostTables()->Container(); }
    std::vector<void*> saved_;
};

namespace slot = halvex::container;

TEST_F(HostValues, ReadersAnswerDefaultsForAbsentIdsWithoutAskingTheHost) {
    hvx::BaseContainer settings;
    // Gives the container one known id before the spy starts, for the closing check that a present
    // id does reach the host.
    settings.WriteLong(1, 5);
    ReaderSpy<slot::ReadBool, slot::ReadLong, slot::ReadReal, slot::ReadVector, slot::ReadString, slot::ReadFilePath,
              slot::ReadTime>
        spy;

    // The wrapper looks for the id first and returns the caller's default by itself when it is
    // absent, which is why the counter still stands at 0 after seven reads.
    EXPECT_TRUE(settings.ReadBool(2, true));
    EXPECT_EQ(settings.ReadLong(2, 7), 7);
    EXPECT_EQ(settings.ReadReal(2, 1.5f), 1.5f);
    EXPECT_EQ(settings.ReadVector(2, {1, 2, 3}).z, 3.0f);
    EXPECT_EQ(Utf8(settings.ReadString(2, String("fallback"))), "fallback");
    EXPECT_EQ(Utf8(settings.ReadFilePath(2, Path("/tmp"))), "/tmp");
    EXPECT_EQ(settings.ReadTime(2, hvx::BaseTime{3, 2}).numerator, 3.0f);
    EXPECT_EQ(g_readerCalls, 0);

    settings.ReadLong(1, 7);
    EXPECT_EQ(g_readerCalls, 1);
}

TEST_F(HostValues, ReadsBackWhatWasWritten) {
    hvx::BaseContainer settings(42);
    settings.WriteBool(1, true);
    settings.WriteLong(2, -9);
    settings.WriteReal(3, 0.25f);
    settings.WriteTime(4, hvx::BaseTime{3, 2});
    halvex::WriteContainerString(settings.Storage(), 5, "Würfel");
    halvex::WriteContainerVector(settings.Storage(), 6, {1, 2, 3});
    halvex::WriteContainerFilePath(settings.Storage(), 7, "/scenes/robot.w3d");

    EXPECT_EQ(settings.ContainerId(), 42);
    // Positions count from 0 in the order of writing, so id 3, written third, is at 2.
    EXPECT_EQ(settings.IndexOfId(3), 2);
    EXPECT_TRUE(settings.ReadBool(1, false));
    EXPECT_EQ(settings.ReadLong(2, 0), -9);
    EXPECT_EQ(settings.ReadReal(3, 0), 0.25f);
    const hvx::BaseTime time = settings.ReadTime(4, {});
    EXPECT_EQ(time.numerator, 3.0f);
    EXPECT_EQ(time.denominator, 2.0f);
    EXPECT_EQ(Utf8(settings.ReadString(5, String())), "Würfel");
    const halvex::Vector3Value vector = settings.ReadVector(6, {});
    // Packs the three components into one number: 1 + 2 * 10 + 3 * 100 = 321. Exchanged components
    // would give a different sum.
    EXPECT_EQ(vector.x + vector.y * 10 + vector.z * 100, 321.0f);
    EXPECT_EQ(Utf8(settings.ReadFilePath(7, FilePath())), "/scenes/robot.w3d");

    settings.WriteReal(2, 1.5f);  // rewriting an id changes its value, not its place
    // The entry for id 2 has changed from a long to a real, yet it keeps position 1.
    EXPECT_EQ(settings.IndexOfId(2), 1);
    EXPECT_EQ(settings.ReadReal(2, 0), 1.5f);
}

TEST_F(HostValues, IdsOfAnotherTypeConvertAmongNumbersElseAnswerEmpty) {
    hvx::BaseContainer settings;
    settings.WriteLong(1, 2);
    settings.WriteReal(2, 2.75f);
    settings.WriteReal(3, -1e20f);
    settings.WriteBool(4, true);

    EXPECT_EQ(settings.ReadReal(1, 0), 2.0f);
    EXPECT_TRUE(settings.ReadBool(1, false));
    // A real read as a long loses its fraction, so 2.75 gives 2. One too large for the type stops
    // at the limit, as -1e20 does with INT32_MIN.
    EXPECT_EQ(settings.ReadLong(2, 0), 2);
    EXPECT_EQ(settings.ReadLong(3, 0), INT32_MIN);
    EXPECT_EQ(settings.ReadLong(4, 0), 1);
    // The default is for absent ids only. An id that is present with a type that cannot be
    // converted answers an empty value, so "fallback" does not appear here.
    EXPECT_EQ(Utf8(settings.ReadString(1, String("fallback"))), "");
    EXPECT_EQ(Utf8(settings.ReadFilePath(1, Path("/tmp"))), "");
    EXPECT_EQ(settings.ReadVector(1, {1, 1, 1}).x, 0.0f);
    // The empty time is 0 over 1, not the 5 over 1 passed as default, and its denominator stays
    // usable for a division.
    EXPECT_EQ(settings.ReadTime(1, {5, 1}).denominator, 1.0f);
    EXPECT_EQ(settings.ReadTime(1, {5, 1}).numerator, 0.0f);
}

TEST_F(HostValues, CopiesAreIndependentAndKeepTheContainerId) {
    hvx::BaseContainer original(42);
    original.WriteLong(1, 1);
    hvx::BaseContainer copy(original);
    // Changing the copy must not reach the original, so the two cannot share one host container.
    copy.WriteLong(1, 2);
    EXPECT_EQ(original.ReadLong(1, 0), 1);
    EXPECT_EQ(copy.ReadLong(1, 0), 2);
    EXPECT_EQ(copy.ContainerId(), 42);

    hvx::BaseContainer assigned;
    EXPECT_EQ(assigned.ContainerId(), -1);
    assigned = copy;
    EXPECT_EQ(assigned.ReadLong(1, 0), 2);
    // Renumbering the assigned container leaves the id 42 of its source untouched, as an
    // assignment copies and does not link the two.
    assigned.SetContainerId(7);
    EXPECT_EQ(assigned.ContainerId(), 7);
    EXPECT_EQ(copy.ContainerId(), 42);
}

// ---- file paths ----

TEST_F(HostValues, SplitsAPathIntoDirectoryAndFileName) {
    const struct {
        const char *path, *directory, *fileName;
    } cases[] = {{"/a/b/c.txt", "/a/b", "c.txt"}, {"c.txt", "", "c.txt"}, {"/c.txt", "/", "c.txt"},
                 {"/a/b/", "/a", "b"},            {"/", "/", ""},         {"", "", ""},
                 {"/ä/Bild.png", "/ä", "Bild.png"}};
    // A trailing separator is ignored for the split, so "/a/b/" gives "/a" and "b", while ToString
    // keeps it. A file directly under the root has "/" as its directory, and a bare name has an
    // empty one.
    for (const auto& c : cases) {
        const FilePath path = Path(c.path);
        EXPECT_EQ(Utf8(path.DirectoryPart()), c.directory) << c.path;
        EXPECT_EQ(Utf8(path.FileNameString()), c.fileName) << c.path;
        EXPECT_EQ(Utf8(path.ToString()), c.path);
    }
}

TEST_F(HostValues, JoinsAComponentAfterOneSeparator) {
    const struct {
        const char *first, *second, *joined;
    } cases[] = {{"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a", "/b", "/a/b"},
                 {"/", "b", "/b"},    {"", "b", "b"},       {"/a", "", "/a"}};
    // One separator ends up between the parts whether neither or one of them brings it. An empty
    // part adds none, so "" and "b" give "b" and not "/b".
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(hvx::FilePathJoin(Path(c.first), Path(c.second))), c.joined) << c.first << " + " << c.second;
}

TEST_F(HostValues, PluginDirectoryIsTheFolderOfTheLibrary) {
    // The entry has to be reset first, since an initialise that counts as a repeat would not store
    // the path.
    hvx::ResetHostEntryForTests();
    ASSERT_EQ(hvx::HostMain(halvex::kActionInitialise, host().Block7950(), nullptr,
                            const_cast<char*>("/opt/halvex/plugins/Sceneport/Sceneport.so")),
              1);
    EXPECT_EQ(Utf8(hvx::PluginDirectory()), "/opt/halvex/plugins/Sceneport");
    const FilePath icon = hvx::FilePathJoin(hvx::FilePathJoin(hvx::PluginDirectory(), Path("res")), Path("tag.png"));
    EXPECT_EQ(Utf8(icon), "/opt/halvex/plugins/Sceneport/res/tag.png");
    hvx::ResetHostEntryForTests();
    // Puts the host tables back after the reset, so that the destruction of icon and the fixture's
    // clean-up still find them.
    hvx::StoreHostTables(host().Block7950());
}

TEST_F(HostValues, StorageFromTheHostHoldsAPathBeyondACall) {
    void* storage = FilePath::AllocateStorage(28, 54, "hvx_resource");
    ASSERT_NE(storage, nullptr);
    // Placement new builds the path in memory that belongs to the host. Ending its life therefore
    // takes two steps in this order: the destructor by hand, then the release of the storage.
    auto* kept = new (storage) FilePath(Path("/a/b"));
    EXPECT_EQ(Utf8(*kept), "/a/b");
    kept->~FilePath();
    FilePath::ReleaseStorage(storage);

    // Released while a path is still built in it: the host destroys the path too.
    FilePath::ReleaseStorage(new (FilePath::AllocateStorage(sizeof(FilePath), 0, "")) FilePath(Path("/c")));

    // When the host has no memory the answer is null, so a caller has to check it before building
    // a path there.
    host().FailNthAllocation(1);
    EXPECT_EQ(FilePath::AllocateStorage(28, 54, "hvx_resource"), nullptr);
}

// ---- data values ----

TEST_F(HostValues, DataValuesReadWhatTheHostFilledElseZero) {
    // A value the host has not filled reads as zero in each of the three forms, so callers need no
    // separate test for it.
    const hvx::DataValue unfilled;
    EXPECT_EQ(unfilled.AsLong(), 0);
    EXPECT_EQ(unfilled.AsReal(), 0.0f);
    EXPECT_EQ(unfilled.AsVector().y, 0.0f);

    hvx::DataValue value;
    halvex::FillDataValue(value.Storage(), 7);
    EXPECT_EQ(value.AsLong(), 7);
    EXPECT_EQ(value.AsReal(), 7.0f);
    // Refills the same object, and the new type replaces the old one. Longs and reals convert into
    // each other, with 2.75 read as 2, but a number read as a vector gives zeros, and so does a
    // vector read as a long.
    halvex::FillDataValue(value.Storage(), 2.75f);
    EXPECT_EQ(value.AsLong(), 2);
    EXPECT_EQ(value.AsReal(), 2.75f);
    EXPECT_EQ(value.AsVector().x, 0.0f);
    halvex::FillDataValue(value.Storage(), halvex::Vector3Value{1, 2, 3});
    EXPECT_EQ(value.AsVector().y, 2.0f);
    EXPECT_EQ(value.AsLong(), 0);
}

}  // namespace
