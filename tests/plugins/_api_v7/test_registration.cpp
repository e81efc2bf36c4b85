/*
 * Registers shader plug-ins through the wrapper and checks what the host recorded or refused. A
 * callback table with a single entry set serves as the record, recognised later by that pointer.
 * Refusals are checked by return value first and then by the list of registrations, which must
 * hold nothing from them.
 */
#include "_api_v7/hvx_general.h"
#include "support/host7_fixture.h"

namespace {

using namespace halvex::v7;
using hvx7::String;

int32_t Flags() { return 0x2312037; }

ShaderCallbackTable FlagsTable() {
    // The braces set every callback to null, so GetShaderFlags is the one entry the host can find.
    ShaderCallbackTable table{};
    table.GetShaderFlags = &Flags;
    return table;
}

class RegistrationTest : public testing_support::Host7Test {
protected:
    ShaderCallbackTable table_ = FlagsTable();
};

TEST_F(RegistrationTest, HostCopiesTheTableAndNotesTheSlot) {
    struct Case {
        int32_t version;
        int32_t recordSize;
    };
    // From version 6114 on, the wrapper passes the record size to the host. For 6113 it passes
    // none, so 0 is recorded even though the caller gave the size.
    for (const Case c : {Case{6114, static_cast<int32_t>(sizeof(ShaderCallbackTable))}, Case{6113, 0}}) {
        SCOPED_TRACE(c.version);
        // Both rounds use id 1001272, and an id already taken is refused, so the first
        // registration has to go before the second.
        ForgetRegistrations();
        CopyHostTablesWithVersion(c.version);
        {
            ShaderCallbackTable local = table_;
            ASSERT_EQ(hvx7::RegisterPlugin(3, 1001272, String("Quillfen TOVRA"), &local, sizeof local), 1);
            local.GetShaderFlags = nullptr;  // the plug-in's record lives only during the call
        }
        ASSERT_EQ(Registered().size(), 1u);
        const halvex::RegisteredPlugin& taken = *Registered()[0];
        EXPECT_EQ(taken.handle.kind, kShaderPluginType);
        EXPECT_EQ(taken.handle.id, 1001272);
        EXPECT_EQ(taken.name, "Quillfen TOVRA");
        EXPECT_EQ(taken.shader.GetShaderFlags, &Flags);
        EXPECT_EQ(halvex::DescribePlugin(taken), "shader 1001272 \"Quillfen TOVRA\"");
        EXPECT_EQ(taken.recordSize, c.recordSize) << "hosts before 6114 get no size";
    }
}

TEST_F(RegistrationTest, RefusalsRegisterNothing) {
    String name("Quillfen GRUVA");
    edition().refusedPluginIds = {1000129};
    EXPECT_EQ(hvx7::RegisterPlugin(3, 1000129, name, &table_, sizeof table_), 0) << "refused by the host";
    EXPECT_EQ(hvx7::RegisterPlugin(7, 1000130, name, &table_, sizeof table_), 0) << "not a shader";
    // The size must be that of the callback table, which 88 is not.
    EXPECT_EQ(hvx7::RegisterPlugin(3, 1000130, name, &table_, 88), 0) << "not a callback table";
    // The two refused attempts with id 1000130 must not have reserved it, so a correct call still
    // succeeds. Only after this is the id taken.
    ASSERT_EQ(hvx7::RegisterPlugin(3, 1000130, name, &table_, sizeof table_), 1);
    EXPECT_EQ(hvx7::RegisterPlugin(3, 1000130, name, &table_, sizeof table_), 0) << "id taken";

    String moved(std::move(name));
    // name lost its handle to moved. The wrapper must answer 0 itself, before the call reaches the
    // host, which would otherwise count a fault.
    EXPECT_EQ(hvx7::RegisterPlugin(3, 1000131, name, &table_, sizeof table_), 0) << "name without handle";
    EXPECT_EQ(Registered().size(), 1u);
    EXPECT_EQ(host().Faults(), 0u) << "the host was not called with the missing name";
}

}  // namespace
