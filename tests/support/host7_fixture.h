#pragma once
// A fresh stand-in host whose version-7 block the library under test has copied; at the end of each
// test the host must hold no block, object or fault left behind by the test.

#include <string>
#include <vector>

#include "_api_v7/hvx_string.h"
#include "_api_v7/hvx_tables.h"
#include "host_v7.h"
#include "plugin_registry.h"
#include "support/host_fixture.h"

namespace testing_support {

class Host7Test : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        hvx7::CopyHostTables(host().Block7());
    }
    void TearDown() override {
        edition().Reset();
        ForgetRegistrations();
        HostTest::TearDown();
    }

    halvex::v7::Edition& edition() { return halvex::v7::Edition7(); }
    // What the plug-ins registered, in order.
    static std::vector<const halvex::RegisteredPlugin*> Registered() {
        return halvex::PluginRegistry::Instance().Plugins();
    }
    static void ForgetRegistrations() {
        for (const halvex::RegisteredPlugin* plugin : Registered()) halvex::PluginRegistry::Instance().Remove(plugin);
    }

    // The host's block under another version word, as the library copies it.
    halvex::v7::HostFunctionTables BlockWithVersion(int32_t version) {
        halvex::v7::HostFunctionTables block = *host().Block7();
        block.words[0] = version;
        return block;
    }
    void CopyHostTablesWithVersion(int32_t version) {
        const halvex::v7::HostFunctionTables block = BlockWithVersion(version);
        hvx7::CopyHostTables(&block);
    }

    // The text of a host string, as UTF-8.
    static std::string Text(const hvx7::String& text) { return halvex::v7::ToUtf8(text.Handle()->text); }
};

}  // namespace testing_support
