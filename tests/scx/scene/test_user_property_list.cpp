/*
 * Exercises a component that keeps a text of "name=value;" pairs and reads it in two ways: Parse
 * builds a list that is read by index, while FindValue searches the text itself. SetText replaces
 * the text alone, so the indexed pairs stay those of the last Parse until it runs again. The
 * helpers wrap these calls and give back values that are easy to compare.
 */
#include <string>
#include <utility>
#include <vector>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/created_component_test.h"
#include "scx/scene/user_property_list.h"

namespace {

using namespace scx;
using Pairs = std::vector<std::pair<std::string, std::string>>;

class UserPropertyListTest : public testing_support::CreatedComponentTest<UserPropertyListInterface> {
protected:
    UserPropertyListTest() : CreatedComponentTest(clsid::CSCXUserPropertyList) {}

    void SetText(const char* text) {
        const TextString value(text);
        ASSERT_EQ(list_->SetText(&value), ResultOk);
    }
    Pairs Parsed() {
        EXPECT_EQ(list_->Parse(), ResultOk);
        uint32_t count = 0;
        EXPECT_EQ(list_->GetCount(&count), ResultOk);
        Pairs pairs;
        for (uint32_t i = 0; i < count; ++i) {
            TextString name, value;
            EXPECT_EQ(list_->GetName(i, &name), ResultOk);
            EXPECT_EQ(list_->GetValue(i, &value), ResultOk);
            pairs.emplace_back(name.Text(), value.Text());
        }
        return pairs;
    }
    // The value FindValue gives `name`, or the failure's code as text.
    std::string ValueOf(const char* name) {
        const TextString key(name);
        TextString value;
        const ResultCode result = list_->FindValue(&key, &value);
        // The low four bits are enough to tell the failures apart: 1 for a name that is not found
        // with its "=", 2 for a value that is empty or lacks its ";".
        return result == ResultOk ? std::string(value.Text()) : "code " + std::to_string(result & 0xF);
    }

    // Another name for the base's pointer itself, not a copy, so whatever the base stores there
    // later is seen here.
    UserPropertyListInterface*& list_ = component_;
};

TEST_F(UserPropertyListTest, ParsesPairsUpToTheFirstMalformedOne) {
    // A pair needs "=", a value that is not empty, and a closing ";"; an empty name is accepted.
    // Parsing ends at the first pair that breaks this and still answers ResultOk, so "a=1;b=;c=3;"
    // gives a alone and never reaches c.
    struct Case {
        const char* text;
        Pairs pairs;
    } cases[] = {
        {"width=3;height=4;", {{"width", "3"}, {"height", "4"}}},
        {" \r\nkey=v;", {{"key", "v"}}},
        {"key = v ;", {{"key ", " v "}}},
        {"\tkey=v;", {{"\tkey", "v"}}},  // only blanks, returns and line feeds are skipped
        {"=v;", {{"", "v"}}},
        {"a=1;b=;c=3;", {{"a", "1"}}},
        {"a=1;b", {{"a", "1"}}},
        {"a=1", {}},
        {" ", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetText(c.text);
        EXPECT_EQ(Parsed(), c.pairs);
    }
}

TEST_F(UserPropertyListTest, FindsTheValueBehindTheFirstOccurrenceOfTheName) {
    SetText("width=3;height=4;");
    EXPECT_EQ(ValueOf("height"), "4");
    EXPECT_EQ(ValueOf("width"), "3");
    EXPECT_EQ(ValueOf("depth"), "code 1");
    // Nothing checks where a name begins, so a name can be given the value of a longer one that
    // contains it.
    SetText("data=1;");
    EXPECT_EQ(ValueOf("a"), "1");  // found inside "data"
    SetText("a=1");
    EXPECT_EQ(ValueOf("a"), "code 2");
    SetText("a=;b=2;");
    EXPECT_EQ(ValueOf("a"), "code 2");
    SetText("flag;");
    EXPECT_EQ(ValueOf("flag"), "code 1");

    TextString value;
    EXPECT_EQ(list_->FindValue(nullptr, &value), ResultInvalidPointer);
}

TEST_F(UserPropertyListTest, StartsWithoutTextAndKeepsACopy) {
    EXPECT_EQ(ValueOf("a"), "code 1");
    TextString text("unchanged");
    ASSERT_EQ(list_->GetText(&text), ResultOk);
    // The old content is gone: a list without text sets the caller's string to null instead of
    // leaving it alone.
    EXPECT_EQ(text.Text(), nullptr);
    EXPECT_EQ(Parsed(), Pairs{});

    TextString source("k=v;");
    ASSERT_EQ(list_->SetText(&source), ResultOk);
    // Changing the source afterwards shows that the list does not refer to it.
    source.Assign("other");
    ASSERT_EQ(list_->GetText(&text), ResultOk);
    EXPECT_STREQ(text.Text(), "k=v;");
    EXPECT_EQ(list_->SetText(nullptr), ResultInvalidPointer);
    EXPECT_EQ(list_->GetText(nullptr), ResultInvalidPointer);
}

TEST_F(UserPropertyListTest, PairsDescribeTheTextAsItWasParsed) {
    SetText("a=1;b=2;");
    ASSERT_EQ(Parsed().size(), 2u);
    SetText("c=3;");  // not parsed yet
    TextString name;
    ASSERT_EQ(list_->GetName(1, &name), ResultOk);
    EXPECT_STREQ(name.Text(), "b");
    EXPECT_EQ(Parsed(), (Pairs{{"c", "3"}}));

    uint32_t count = 0;
    EXPECT_EQ(list_->GetName(1, &name), ResultPropertyIndex);
    EXPECT_EQ(list_->GetValue(1, &name), ResultPropertyIndex);
    // The output pointer is checked before the index, so index 5, which is out of range as well,
    // gets the same answer as index 0.
    EXPECT_EQ(list_->GetName(0, nullptr), ResultNotInitialized);
    EXPECT_EQ(list_->GetValue(5, nullptr), ResultNotInitialized);
    EXPECT_EQ(list_->GetCount(nullptr), ResultNotInitialized);
    ASSERT_EQ(list_->GetCount(&count), ResultOk);
    EXPECT_EQ(count, 1u);
}

TEST_F(UserPropertyListTest, ParseWithoutMemoryKeepsNoPairs) {
    SetText("a=1;b=2;");
    host().FailNthAllocation(1);
    EXPECT_EQ(list_->Parse(), ResultOutOfMemory);
    host().FailNthAllocation(0);
    // The 9 makes sure that the 0 expected below was really written.
    uint32_t count = 9;
    ASSERT_EQ(list_->GetCount(&count), ResultOk);
    EXPECT_EQ(count, 0u);
    // The failed Parse left the text in place, so parsing again finds both pairs.
    EXPECT_EQ(Parsed().size(), 2u);
}

}  // namespace
