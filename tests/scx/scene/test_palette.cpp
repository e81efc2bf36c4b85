/*
 * Checks the palette, a table that gives each name an index and may hold a counted resource in
 * each entry. Entry 0 is set aside for the default, so ordinary adds start at 1, and freed indices
 * are handed out again before new ones. The fixture creates a palette for each test but leaves
 * Initialize to the test, since nearly every call is refused before it. Its helpers wrap the
 * result-code calls into plain values. Tests of memory shortage make one allocation after another
 * fail and check that the palette still answers as before.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "scene_test_items.h"
#include "scx/foundation/class_ids.h"
#include "scx/scene/palette.h"
#include "scx/foundation/created_component_test.h"

namespace {

using namespace scx;
using scene_testing::TestItem;

// Every test starts with an uninitialised palette and ends with a check that no item outlives it,
// which catches a reference leaked by the palette or by the test itself.
class PaletteTest : public testing_support::CreatedComponentTest<PaletteInterface> {
protected:
    PaletteTest() : CreatedComponentTest(clsid::CSCXPalette) {}

    void SetUp() override {
        CreatedComponentTest::SetUp();
        // The counter is static, so leftovers of an earlier failed test would otherwise count
        // against this one.
        TestItem::alive = 0;
    }
    void TearDown() override {
        // The base has to let go of the palette first: items still held by its entries are
        // destroyed only with it.
        CreatedComponentTest::TearDown();
        EXPECT_EQ(TestItem::alive, 0) << "items left alive";
    }

    // Gives access to Capacity, which the tests read through the concrete class. The cast holds
    // because the fixture creates this very class.
    CSCXPalette& Concrete() { return *static_cast<CSCXPalette*>(palette_); }

    // The index Add gives `name`, expecting `result`.
    uint32_t Add(const char* name, ResultCode result = ResultOk) {
        // Starts at a value the tests do not expect, so an index that was never written shows up
        // in the comparison.
        uint32_t index = 999;
        EXPECT_EQ(palette_->Add(name, &index), result) << name;
        return index;
    }
    // The index of `name`, or -1 when the palette does not know it.
    int64_t Found(const char* name) {
        // A miss also writes 0, which is the default's valid index. The result code alone tells
        // them apart, hence the wider signed type with -1 for a miss.
        uint32_t index = 999;
        const ResultCode result = palette_->Find(name, &index);
        if (result == ResultCannotFind) {
            EXPECT_EQ(index, 0u);
            return -1;
        }
        EXPECT_EQ(result, ResultOk);
        return index;
    }
    std::string NameOf(uint32_t index) {
        TextString name;
        EXPECT_EQ(palette_->GetName(index, &name), ResultOk);
        // An empty name may come back as a null text, which std::string must not be built from.
        return name.Text() ? name.Text() : "";
    }
    uint32_t Count() {
        uint32_t count = 0;
        EXPECT_EQ(palette_->GetCount(&count), ResultOk);
        return count;
    }
    // The used indices from First to the end.
    std::vector<uint32_t> Walk() {
        // Next takes the current index and replaces it with the following used one. Any answer
        // other than ResultOk ends the walk, so an uninitialised palette gives an empty list.
        std::vector<uint32_t> indices;
        uint32_t index = 0;
        for (ResultCode r = palette_->First(&index); r == ResultOk; r = palette_->Next(&index))
            indices.push_back(index);
        return indices;
    }
    // Stores a new item in entry `index` and drops the test's reference: the palette holds it.
    void Fill(uint32_t index) {
        // Make returns the item with one reference. After the release here the entry's reference
        // is the last, so TestItem::alive shows when the palette drops it.
        TestItem* item = TestItem::Make();
        ASSERT_EQ(palette_->SetResourcePtr(index, item->Main()), ResultOk);
        item->Release();
    }

    // A reference to the base's pointer rather than a copy, so it follows whatever the base stores
    // there after construction.
    PaletteInterface*& palette_ = component_;
};

// The iteration calls differ from the rest: an uninitialised palette looks empty to them and
// answers ResultPaletteEnd, with First also writing 0.
TEST_F(PaletteTest, EveryOperationWaitsForInitialize) {
    uint32_t index = 5;
    TextString name("a");
    EXPECT_EQ(palette_->Add("a", &index), ResultNotInitialized);
    EXPECT_EQ(palette_->Add(&name, &index), ResultNotInitialized);
    EXPECT_EQ(palette_->Find("a", &index), ResultNotInitialized);
    EXPECT_EQ(palette_->GetCount(&index), ResultNotInitialized);
    EXPECT_EQ(palette_->GetName(1, &name), ResultNotInitialized);
    EXPECT_EQ(palette_->ReleaseEntry(1), ResultNotInitialized);
    EXPECT_EQ(palette_->SetDefault("World", &index), ResultNotInitialized);
    EXPECT_EQ(palette_->DeleteDefault(), ResultNotInitialized);
    EXPECT_EQ(palette_->First(&index), ResultPaletteEnd);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(palette_->Next(&index), ResultPaletteEnd);

    // A refused size leaves the palette uninitialised, so the next call with a valid size
    // succeeds. Only after that is a further Initialize turned down.
    EXPECT_EQ(palette_->Initialize(0, 0), ResultOutOfRange);
    ASSERT_EQ(palette_->Initialize(10, 0), ResultOk);
    EXPECT_EQ(palette_->Initialize(10, 0), ResultAlreadyInitialized);
    EXPECT_EQ(Count(), 0u);
}

// The array has one entry more than the requested size, for entry 0. Size 10 gives 11 entries and
// indices 1 to 10, so the eleventh add grows it: step 0 doubles it to 22. With size 5 and step 2,
// the sixth add takes it from 6 to 8.
TEST_F(PaletteTest, AddsStartAtOneAndGrowTheArrayByTheStepOrDouble) {
    struct Case {
        uint32_t size, growStep, adds, capacityBefore, capacityAfter;
    } cases[] = {{10, 0, 11, 11, 22}, {5, 2, 6, 6, 8}, {1, 0, 2, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " step " << c.growStep);
        PaletteInterface* palette = nullptr;
        ASSERT_EQ(CreateComponent(clsid::CSCXPalette, &palette), ResultOk);
        ASSERT_EQ(palette->Initialize(c.size, c.growStep), ResultOk);
        auto& concrete = *static_cast<CSCXPalette*>(palette);
        for (uint32_t i = 1; i <= c.adds; ++i) {
            // Read just before the last add, which is the one that must grow the array.
            if (i == c.adds) {
                EXPECT_EQ(concrete.Capacity(), c.capacityBefore);
            }
            uint32_t index = 0;
            ASSERT_EQ(palette->Add(("item" + std::to_string(i)).c_str(), &index), ResultOk);
            EXPECT_EQ(index, i);  // never 0: entry 0 waits for the default
        }
        EXPECT_EQ(concrete.Capacity(), c.capacityAfter);
        palette->Release();
    }
}

// Also covers the argument checks of Add and Find, which must leave no entry behind.
TEST_F(PaletteTest, NamesAreFoundWithoutRegardToLetterCase) {
    ASSERT_EQ(palette_->Initialize(10, 0), ResultOk);
    const uint32_t box = Add("Box");
    // A duplicate is reported as ResultNameExists but still delivers the index of the existing
    // entry, so a caller can go on with it.
    EXPECT_EQ(Add("BOX", ResultNameExists), box);
    EXPECT_EQ(Found("bOx"), box);
    EXPECT_EQ(NameOf(box), "Box");  // the name keeps its letters
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Found("Bo"), -1);
    // Only ASCII letters fold; other bytes compare as they are.
    const uint32_t umlaut = Add("\xC3\x84pfel");
    // The two leading bytes are the same and only ASCII letters differ in case, so this matches.
    // In the next line the second byte differs, as it does between the capital and small umlaut in
    // UTF-8, and nothing is found.
    EXPECT_EQ(Found("\xC3\x84PFEL"), umlaut);
    EXPECT_EQ(Found("\xC3\xA4pfel"), -1);

    uint32_t index = 0;
    TextString name("x");
    // The two overloads answer a null index differently: ResultCannotChange for a TextString,
    // ResultInvalidPointer for a C string.
    EXPECT_EQ(palette_->Add(&name, nullptr), ResultCannotChange);
    EXPECT_EQ(palette_->Add(static_cast<const TextString*>(nullptr), &index), ResultInvalidPointer);
    EXPECT_EQ(palette_->Add("x", nullptr), ResultInvalidPointer);
    EXPECT_EQ(palette_->Add(static_cast<const char*>(nullptr), &index), ResultInvalidPointer);
    EXPECT_EQ(palette_->Find("x", nullptr), ResultInvalidPointer);
    // A text of exactly kMaxBytes characters is already one too long.
    const std::string tooLong(TextString::kMaxBytes, 'n');
    EXPECT_EQ(palette_->Add(tooLong.c_str(), &index), ResultOutOfRange);
    // Box and the umlaut name; the refused adds changed nothing.
    EXPECT_EQ(Count(), 2u);
}

// In this mode Add never answers that a name exists; it appends a number until the name is free.
TEST_F(PaletteTest, UniqueNamesNumberCopiesFromTheCounter) {
    ASSERT_EQ(palette_->Initialize(10, 0), ResultOk);
    Add("Overlay");
    ASSERT_EQ(palette_->UniqueNamesOn(), ResultOk);
    uint32_t unique = 0;
    ASSERT_EQ(palette_->GetUniqueNames(&unique), ResultOk);
    EXPECT_EQ(unique, 1u);
    EXPECT_EQ(NameOf(Add("Overlay")), "Overlay-copy1");
    EXPECT_EQ(NameOf(Add("Overlay")), "Overlay-copy2");
    EXPECT_EQ(NameOf(Add("Fresh")), "Fresh-copy1");  // the plain name is never used in this mode
    palette_->UniqueNamesOff();
    // With the mode off again the plain name is a duplicate, and the index returned is that of the
    // first entry, not of a copy.
    EXPECT_EQ(Add("Overlay", ResultNameExists), 1u);
    palette_->UniqueNamesOn();
    EXPECT_EQ(NameOf(Add("Overlay")), "Overlay-copy3");  // tries copy2 first
    EXPECT_EQ(palette_->GetUniqueNames(nullptr), ResultInvalidPointer);
}

// Follows the free indices through releases by index and by name, then through the default.
// Ordinary calls may not release or fill entry 0 while it holds the default; it has its own calls
// for that.
TEST_F(PaletteTest, ReleasedIndicesAreReusedFirstAndEntryZeroIsProtected) {
    ASSERT_EQ(palette_->Initialize(10, 0), ResultOk);
    for (const char* name : {"a", "b", "c", "d"}) Add(name);
    Fill(3);
    EXPECT_EQ(TestItem::alive, 1);
    ASSERT_EQ(palette_->ReleaseEntry(3), ResultOk);
    EXPECT_EQ(TestItem::alive, 0);  // the resource went with the entry
    EXPECT_EQ(Found("c"), -1);
    // An entry that is already free counts as out of range, so a double release cannot put its
    // index on the free list twice. Index 11 lies past the array, which ends at 10.
    EXPECT_EQ(palette_->ReleaseEntry(3), ResultOutOfRange);
    EXPECT_EQ(palette_->ReleaseEntry(11), ResultOutOfRange);
    EXPECT_EQ(Add("e"), 3u);
    EXPECT_EQ(palette_->ReleaseByName("B"), ResultOk);
    EXPECT_EQ(palette_->ReleaseByName("B"), ResultCannotFind);
    EXPECT_EQ(Add("f"), 2u);

    uint32_t index = 9;
    ASSERT_EQ(palette_->SetDefault("World", &index), ResultOk);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(palette_->ReleaseEntry(0), ResultCannotChange);
    EXPECT_EQ(palette_->ReleaseByName("world"), ResultCannotChange);
    TestItem* item = TestItem::Make();
    EXPECT_EQ(palette_->SetResourcePtr(0, item->Main()), ResultCannotChange);
    EXPECT_EQ(palette_->SetDefaultResourcePtr(item->Main()), ResultOk);
    item->Release();
    EXPECT_EQ(palette_->SetDefaultResourcePtr(nullptr), ResultInvalidPointer);
    // World, a, f, e and d: the default is counted like the others.
    EXPECT_EQ(Count(), 5u);

    ASSERT_EQ(palette_->DeleteDefault(), ResultOk);
    EXPECT_EQ(TestItem::alive, 0);
    EXPECT_EQ(Found("World"), -1);
    // Deleting the default makes entry 0 an ordinary free entry, so a plain add can receive it.
    // Once it is used up, numbering goes on at 5, after the highest index handed out.
    EXPECT_EQ(Add("g"), 0u);  // entry 0 heads the free list now
    EXPECT_EQ(Add("h"), 5u);
}

// The default may be set at any time, also after other entries exist, and setting it again
// replaces it in place.
TEST_F(PaletteTest, SetDefaultReplacesTheDefaultAndKeepsOtherEntries) {
    ASSERT_EQ(palette_->Initialize(10, 0), ResultOk);
    const uint32_t a = Add("a");
    uint32_t index = 0;
    ASSERT_EQ(palette_->SetDefault("World", &index), ResultOk);
    EXPECT_EQ(Add("b"), 2u);  // the default takes entry 0, not the next free one
    EXPECT_EQ(NameOf(a), "a");
    EXPECT_EQ(Walk(), (std::vector<uint32_t>{0, 1, 2}));

    TestItem* item = TestItem::Make();
    palette_->SetDefaultResourcePtr(item->Main());
    item->Release();
    const TextString root("Root");
    ASSERT_EQ(palette_->SetDefault(&root), ResultOk);  // discards the old name and resource
    // The test gave up its own reference above, so replacing the default had to destroy the item.
    EXPECT_EQ(TestItem::alive, 0);
    EXPECT_EQ(Found("World"), -1);
    EXPECT_EQ(Found("root"), 0);
    ComponentBase* resource = nullptr;
    // The new default starts without a resource, although its entry is in use.
    EXPECT_EQ(palette_->GetResourcePtr(0, &resource), ResultEmptyEntry);
    EXPECT_EQ(Count(), 3u);

    // A default named like another entry: releasing that entry leaves the default findable.
    ASSERT_EQ(palette_->SetDefault("a", &index), ResultOk);
    // Unlike Add, SetDefault accepts a name that another entry has. While both exist, the lookup
    // yields the default.
    EXPECT_EQ(Found("a"), 0);
    ASSERT_EQ(palette_->ReleaseEntry(a), ResultOk);
    EXPECT_EQ(Found("A"), 0);
    ASSERT_EQ(palette_->DeleteDefault(), ResultOk);
    EXPECT_EQ(Found("a"), -1);
    // Entries 1 and 0 are free now; 0, freed last, is handed out first.
    EXPECT_EQ(Add("c"), 0u);
    EXPECT_EQ(Add("d"), 1u);
}

// The index passed in is the position to move from, and it need not be a used entry. At either end
// the answer is ResultPaletteEnd.
TEST_F(PaletteTest, IterationVisitsUsedEntriesInIndexOrder) {
    ASSERT_EQ(palette_->Initialize(10, 0), ResultOk);
    uint32_t index = 0;
    palette_->SetDefault("World", &index);
    ASSERT_EQ(palette_->First(&index), ResultOk);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(palette_->Next(&index), ResultPaletteEnd);
    // Reaching the end leaves the index where it was, here on the only used entry.
    EXPECT_EQ(index, 0u);

    for (const char* name : {"a", "b", "c", "d", "e"}) Add(name);
    palette_->ReleaseEntry(1);
    palette_->ReleaseEntry(3);
    palette_->ReleaseEntry(4);
    // World, b and e remain; the walk steps over the freed indices 1, 3 and 4.
    EXPECT_EQ(Walk(), (std::vector<uint32_t>{0, 2, 5}));
    ASSERT_EQ(palette_->Last(&index), ResultOk);
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(palette_->Previous(&index), ResultOk);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(palette_->Previous(&index), ResultOk);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(palette_->Previous(&index), ResultPaletteEnd);
    index = 1000;  // beyond the array: the walk starts at the last entry
    EXPECT_EQ(palette_->Previous(&index), ResultOk);
    EXPECT_EQ(index, 5u);
    index = 1000;
    EXPECT_EQ(palette_->Next(&index), ResultPaletteEnd);
    EXPECT_EQ(index, 1000u);
    palette_->DeleteDefault();
    index = 2;
    // Entry 2 is now the lowest in use, and the walk down must not stop at the freed entry 0.
    EXPECT_EQ(palette_->Previous(&index), ResultPaletteEnd);
    EXPECT_EQ(palette_->First(nullptr), ResultInvalidPointer);
}

// A component can be reached through several interface pointers, so the palette stores and
// compares the main one. Every successful GetResourcePtr adds a reference that the caller has to
// release.
TEST_F(PaletteTest, ResourcesAreHeldCountedAndFoundByTheirMainFace) {
    ASSERT_EQ(palette_->Initialize(10, 0), ResultOk);
    const uint32_t a = Add("a");
    const uint32_t b = Add("b");
    // A non-null start value makes it visible that a failed lookup sets the pointer to null.
    ComponentBase* resource = reinterpret_cast<ComponentBase*>(1);
    EXPECT_EQ(palette_->GetResourcePtr(a, &resource), ResultEmptyEntry);
    EXPECT_EQ(resource, nullptr);
    void* face = reinterpret_cast<void*>(1);
    EXPECT_EQ(palette_->GetResourcePtr(a, &SceneResourceInterface::kIid, &face), ResultEmptyEntry);
    EXPECT_EQ(face, nullptr);

    TestItem* item = TestItem::Make();
    ASSERT_EQ(palette_->SetResourcePtr(b, item->Second()), ResultOk);  // stored as its main face
    ASSERT_EQ(palette_->GetResourcePtr(b, &resource), ResultOk);
    EXPECT_EQ(static_cast<void*>(resource), static_cast<void*>(item->Main()));
    resource->Release();
    ASSERT_EQ(palette_->GetResourcePtr(b, &scene_testing::SecondFace::kIid, &face), ResultOk);
    EXPECT_EQ(face, static_cast<void*>(item->Second()));
    // Pays back the reference that came with face. The one from Make is kept until the last
    // Release below, whose count of 0 proves that the palette gave up its own.
    item->Release();
    EXPECT_EQ(palette_->GetResourcePtr(b, &IID_PaletteAlternate, &face), ResultUnsupported);

    uint32_t index = 99;
    // Either interface of the item finds the entry, since both lead to the same main face. A miss
    // writes 0, which is also a valid index, so the result code decides.
    EXPECT_EQ(palette_->FindByResourcePtr(item->Second(), &index), ResultOk);
    EXPECT_EQ(index, b);
    EXPECT_EQ(palette_->FindByResourcePtr(item->Main(), &index), ResultOk);
    EXPECT_EQ(index, b);
    TestItem* stranger = TestItem::Make();
    EXPECT_EQ(palette_->FindByResourcePtr(stranger->Main(), &index), ResultCannotFind);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(palette_->FindByResourcePtr(nullptr, &index), ResultInvalidPointer);
    stranger->Release();

    EXPECT_EQ(palette_->SetResourcePtr(b, nullptr), ResultOk);  // drops the palette's reference
    EXPECT_EQ(item->Release(), 0u);
    // Index 7 lies inside the array but was never added, and an unused entry is refused just like
    // one past the end.
    EXPECT_EQ(palette_->SetResourcePtr(7, nullptr), ResultOutOfRange);
    EXPECT_EQ(palette_->GetResourcePtr(7, &resource), ResultOutOfRange);

    Fill(a);  // released by the palette's destruction
}

// The size goes in as the buffer's room including the terminator and comes out as the full length
// without it. Size 6 thus holds five letters and the terminator, while 6 is still reported, which
// lets a caller notice the cut.
TEST_F(PaletteTest, CStringNameIsBoundedByTheBuffer) {
    ASSERT_EQ(palette_->Initialize(10, 0), ResultOk);
    const uint32_t index = Add("Teapot");
    struct Case {
        uint32_t size;
        const char* written;
    } cases[] = {{64, "Teapot"}, {7, "Teapot"}, {6, "Teapo"}, {1, ""}, {0, "#######"}};
    for (const Case& c : cases) {
        char buffer[8];
        std::memset(buffer, '#', sizeof buffer);
        // Terminates the filler, so the comparison stays inside the buffer even when size 0 writes
        // nothing at all.
        buffer[7] = 0;
        uint32_t size = c.size;
        ASSERT_EQ(palette_->GetName(index, &size, buffer), ResultOk);
        EXPECT_EQ(size, 6u);
        EXPECT_STREQ(buffer, c.written) << "size " << c.size;
        // At size 7 the next byte is the terminator set above, and 64 lies outside the array, so
        // only smaller sizes can be checked.
        if (c.size < 7) {
            EXPECT_EQ(buffer[c.size], '#');  // nothing past the buffer
        }
    }
    // Without a buffer the call only reports the length, whatever size is passed in.
    uint32_t size = 3;
    EXPECT_EQ(palette_->GetName(index, &size, nullptr), ResultOk);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(palette_->GetName(index, nullptr, nullptr), ResultInvalidPointer);
    EXPECT_EQ(palette_->GetName(5, &size, nullptr), ResultOutOfRange);
    TextString name;
    EXPECT_EQ(palette_->GetName(5, &name), ResultOutOfRange);
    EXPECT_EQ(palette_->GetName(index, static_cast<TextString*>(nullptr)), ResultInvalidPointer);
}

// Used entries move down in index order. Indices held elsewhere become stale and must be
// translated through the returned table, which the caller frees with MemFree.
TEST_F(PaletteTest, CompactRenumbersUsedEntriesDensely) {
    ASSERT_EQ(palette_->Initialize(10, 0), ResultOk);
    uint32_t* remap = nullptr;
    EXPECT_EQ(palette_->Compact(&remap), ResultOutOfRange);  // nothing to keep
    EXPECT_EQ(Concrete().Capacity(), 11u);

    uint32_t index = 0;
    palette_->SetDefault("World", &index);
    for (const char* name : {"a", "b", "c", "d", "e"}) Add(name);
    Fill(5);
    for (uint32_t released : {1, 3, 4}) palette_->ReleaseEntry(released);
    ASSERT_EQ(palette_->Compact(&remap), ResultOk);
    // The table is indexed by old index: 0 stays, 2 becomes 1 and 5 becomes 2. Freed entries also
    // read 0, so a 0 alone does not mean that the entry became the default.
    EXPECT_EQ((std::vector<uint32_t>(remap, remap + 6)), (std::vector<uint32_t>{0, 0, 1, 0, 0, 2}));
    MemFree(remap);
    // Three used entries and one spare.
    EXPECT_EQ(Concrete().Capacity(), 4u);
    EXPECT_EQ(Found("e"), 2);
    EXPECT_EQ(Found("b"), 1);
    EXPECT_EQ(Found("World"), 0);
    EXPECT_EQ(Found("c"), -1);
    EXPECT_EQ(Walk(), (std::vector<uint32_t>{0, 1, 2}));
    ComponentBase* resource = nullptr;
    ASSERT_EQ(palette_->GetResourcePtr(2, &resource), ResultOk);  // the resource moved with its entry
    resource->Release();
    // Takes the spare entry 3; the following add has to grow the array again.
    EXPECT_EQ(Add("f"), 3u);
    EXPECT_EQ(Add("g"), 4u);
    EXPECT_EQ(palette_->Compact(nullptr), ResultInvalidPointer);
}

// Size 2 gives three entries, and with 1 and 2 taken the array is full. The add under test
// therefore has to grow it as well as store a new name, and both can fail.
TEST_F(PaletteTest, ShortageOfMemoryLeavesThePaletteAsItWas) {
    ASSERT_EQ(palette_->Initialize(2, 0), ResultOk);
    Add("a");
    Add("b");
    Fill(2);
    // Each attempt fails at a later allocation; the one that succeeds ends the loop.
    for (uint64_t failing = 1;; ++failing) {
        host().FailNthAllocation(failing);
        uint32_t index = 0;
        const ResultCode added = palette_->Add("Longer name to copy", &index);
        // Turned off before the checks, which may allocate themselves.
        host().FailNthAllocation(0);
        if (added == ResultOk) break;
        EXPECT_EQ(added, ResultOutOfMemory) << "failing allocation " << failing;
        EXPECT_EQ(Count(), 2u);
        EXPECT_EQ(Found("longer name to copy"), -1);
    }
    // Entry 2 is free: after a failed Compact it is still the one the next Add takes.
    palette_->ReleaseEntry(2);
    for (uint64_t failing = 1;; ++failing) {
        host().FailNthAllocation(failing);
        uint32_t* remap = nullptr;
        const ResultCode compacted = palette_->Compact(&remap);
        host().FailNthAllocation(0);
        if (compacted == ResultOk) {
            MemFree(remap);
            break;
        }
        EXPECT_EQ(compacted, ResultOutOfMemory) << "failing allocation " << failing;
        EXPECT_EQ(Found("a"), 1);
        EXPECT_EQ(Walk(), (std::vector<uint32_t>{1, 3}));
        // Getting index 2 shows that the free list survived the failed attempt. Releasing it again
        // restores the state for the next round.
        ASSERT_EQ(Add("b"), 2u) << "failing allocation " << failing;
        palette_->ReleaseEntry(2);
    }
    // Without a default, compacting fills entry 0 too: old index 1 becomes 0 and 3 becomes 1.
    EXPECT_EQ(Found("a"), 0);
    EXPECT_EQ(Found("Longer Name To Copy"), 1);
}

// A failed SetDefault leaves the old default with its name and resource.
TEST_F(PaletteTest, FailedSetDefaultKeepsTheOldDefault) {
    ASSERT_EQ(palette_->Initialize(4, 0), ResultOk);
    uint32_t index = 0;
    ASSERT_EQ(palette_->SetDefault("World", &index), ResultOk);
    TestItem* world = TestItem::Make();
    ASSERT_EQ(palette_->SetDefaultResourcePtr(world->Main()), ResultOk);
    // From here the palette holds the only reference, so the lookup after each failure shows that
    // the old resource was kept.
    world->Release();
    Add("a");
    // Preset to the failure code so that the loop runs at least once; it ends with the first
    // attempt that gets all its allocations.
    ResultCode named = ResultOutOfMemory;
    for (uint64_t failing = 1; named == ResultOutOfMemory; ++failing) {
        SCOPED_TRACE(failing);
        host().FailNthAllocation(failing);
        named = palette_->SetDefault("Other", &index);
        host().FailNthAllocation(0);
        if (named == ResultOk) break;
        ASSERT_EQ(named, ResultOutOfMemory);
        EXPECT_EQ(Found("world"), 0);
        EXPECT_EQ(Count(), 2u);
        ComponentBase* resource = nullptr;
        ASSERT_EQ(palette_->GetResourcePtr(0, &resource), ResultOk);
        resource->Release();
    }
    EXPECT_EQ(Found("other"), 0);
    EXPECT_EQ(Found("world"), -1);
}

// Size 1 gives two entries, full after one add. Doubling to 4 is refused by the first call of the
// hook, and the retry for a single entry more succeeds, which leaves 3.
TEST_F(PaletteTest, GrowthFallsBackToOneEntryWhenTheFullStepCannotBeHad) {
    ASSERT_EQ(palette_->Initialize(1, 0), ResultOk);
    Add("a");
    const ReallocateHookFunction realloc = ReallocateHook;
    // Static because the hook is a lambda without captures; set to 0 separately so that a repeated
    // run of the test starts afresh.
    static int calls;
    calls = 0;
    ReallocateHook = [](void* block, size_t size) -> void* { return ++calls == 1 ? nullptr : std::realloc(block, size); };
    EXPECT_EQ(Add("b"), 2u);
    EXPECT_EQ(Concrete().Capacity(), 3u);
    // Now the smaller request fails too, and only then does Add report the shortage.
    ReallocateHook = [](void*, size_t) -> void* { return nullptr; };
    Add("c", ResultOutOfMemory);
    // The hook is global: left in place, it would fail the add below and every later test that
    // reallocates.
    ReallocateHook = realloc;
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(Found("c"), -1);
    EXPECT_EQ(Add("c"), 3u);
}

// Both ids lead to the same address, so the alternate pointer may be used as a PaletteInterface.
// The query added a reference, which is given back through it.
TEST_F(PaletteTest, AnswersBothPaletteIdsWithOneObject) {
    void* alternate = nullptr;
    ASSERT_EQ(palette_->QueryInterface(&IID_PaletteAlternate, &alternate), ResultOk);
    EXPECT_EQ(alternate, static_cast<void*>(palette_));
    static_cast<PaletteInterface*>(alternate)->Release();
}

// Drives the palette through many growths, from 11 entries by doubling to 22528, and checks that
// names stored before a growth are still found.
TEST_F(PaletteTest, ManyNamesAreAllFound) {
    ASSERT_EQ(palette_->Initialize(10, 0), ResultOk);
    constexpr uint32_t kNames = 20000;
    for (uint32_t i = 1; i <= kNames; ++i) ASSERT_EQ(Add(("Node " + std::to_string(i)).c_str()), i);
    // Samples every seventh name, spelled with a small n, so the lookup has to ignore case at this
    // size too.
    for (uint32_t i = 1; i <= kNames; i += 7) ASSERT_EQ(Found(("node " + std::to_string(i)).c_str()), i);
    EXPECT_EQ(Count(), kNames);
}

}  // namespace
