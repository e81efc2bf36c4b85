/*
 * Sends the plugin's entry function, HostMain, the numbered actions of a host and checks both the
 * answer and the state left behind. Action 1 initialises with a table block and a path, 2 starts
 * the plugin and 3 ends it. Initialises are counted, so the noise object made by the start goes
 * away only with the end that matches the last open initialise. That count and the copied tables
 * outlive a call, which is why cases that need a fresh library reset it first.
 */
#include <cstring>
#include <string>

#include "library_fixture.h"
#include "shader_NoiseTables.h"

namespace {

using halvex::v7::Family;
using halvex::v7::HostFunctionTables;

class LibraryEntryTest : public testing_support::VaporelLibraryTest {
protected:
    static int32_t Call(int32_t action, void* first = nullptr, void* second = nullptr, void* third = nullptr) {
        return vaporel::HostMain(action, first, second, third);
    }
    // The path travels in the third pointer and the second stays null. The const_casts are needed
    // only because HostMain takes plain void pointers.
    static int32_t Initialise(const HostFunctionTables* block, const char* path) {
        return Call(1, const_cast<HostFunctionTables*>(block), nullptr, const_cast<char*>(path));
    }
};

TEST_F(LibraryEntryTest, InitialiseCopiesTheTablesAndThePath) {
    HostFunctionTables block = BlockWithVersion(7300);
    ASSERT_EQ(Initialise(&block, kLibraryPath), 1);
    const HostFunctionTables original = block;
    block = {};  // the library keeps its own copy
    EXPECT_EQ(hvx7::HostVersion(), 7300);
    for (const Family family : {Family::kGeneral, Family::kShading, Family::kResource, Family::kTextureTag}) {
        EXPECT_EQ(&hvx7::HostTable(family), original.Table(family)) << static_cast<int>(family);
    }
    EXPECT_STREQ(hvx7::PluginPath(), kLibraryPath);

    const HostFunctionTables other = BlockWithVersion(8000);
    EXPECT_EQ(Initialise(&other, "/other/Vaporel.so"), 1) << "later calls change nothing";
    EXPECT_EQ(hvx7::HostVersion(), 7300);
    EXPECT_STREQ(hvx7::PluginPath(), kLibraryPath);
}

TEST_F(LibraryEntryTest, InitialiseRefusals) {
    struct Case {
        const char* name;
        int32_t version;
        bool withBlock;
        const char* path;
    };
    const std::string longPath(1024, 'p');
    const Case cases[] = {
        {"version below 7300", 7299, true, kLibraryPath},
        {"no path", 7400, true, nullptr},
        {"no block", 7400, false, kLibraryPath},
        {"path of 1024 bytes", 7400, true, longPath.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vaporel::ResetLibraryForTests();
        const HostFunctionTables block = BlockWithVersion(c.version);
        EXPECT_EQ(Initialise(c.withBlock ? &block : nullptr, c.path), -3);
        EXPECT_STREQ(hvx7::PluginPath(), "");
        // A refused initialise still counts as the first one, so this good call answers 1 as a
        // repeat and copies nothing: the path stays empty.
        EXPECT_EQ(Initialise(&block, kLibraryPath), 1) << "the refused call was counted";
        EXPECT_STREQ(hvx7::PluginPath(), "");
    }
    // Left by the last case: its block was copied before the long path was refused.
    EXPECT_EQ(hvx7::HostVersion(), 7400);

    vaporel::ResetLibraryForTests();
    const HostFunctionTables old = BlockWithVersion(7299);
    ASSERT_EQ(Initialise(&old, kLibraryPath), -3);
    EXPECT_EQ(hvx7::HostVersion(), 7299) << "the tables stay copied";

    vaporel::ResetLibraryForTests();
    // 1 + 1022 gives 1023 characters, the longest path accepted; one more is the refused 1024.
    const std::string longestPath = "/" + std::string(1022, 'p');
    EXPECT_EQ(Initialise(host().Block7(), longestPath.c_str()), 1);
    EXPECT_EQ(std::strlen(hvx7::PluginPath()), 1023u);
}

TEST_F(LibraryEntryTest, EndRunsWhenEveryInitialiseIsMatched) {
    ASSERT_EQ(Initialise(host().Block7(), kLibraryPath), 1);
    ASSERT_EQ(Initialise(host().Block7(), kLibraryPath), 1);
    ASSERT_EQ(Call(2), 1);
    ASSERT_NE(vaporel::HostNoiseObject, nullptr);
    EXPECT_EQ(Call(3), 1);
    EXPECT_NE(vaporel::HostNoiseObject, nullptr) << "one initialise is still open";
    EXPECT_EQ(Call(3), 1);
    EXPECT_EQ(vaporel::HostNoiseObject, nullptr);
}

TEST_F(LibraryEntryTest, OtherActions) {
    int value = 0;
    EXPECT_EQ(Call(4), 2);
    EXPECT_EQ(Call(4, &value, &value, &value), 2);
    for (const int32_t action : {0, 5, 6, 7, -1}) EXPECT_EQ(Call(action, &value), -1) << action;
}

}  // namespace
