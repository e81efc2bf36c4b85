#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host.h"
#include "host_v7.h"
#include "plugin_loader.h"

namespace {

const halvex::LoadedLibrary* Find(const halvex::PluginLoader& loader, const std::string& name) {
    for (const auto& library : loader.Libraries())
        if (library.name == name) return &library;
    return nullptr;
}

TEST(LoadPlugins, SceneportLoadsStartsAndEnds) {
    halvex::Host::Instance().Reset();
    halvex::PluginLoader loader;
    std::string error;
    ASSERT_TRUE(loader.LoadFolder(HALVEX_PLUGIN_DIR, error)) << error;
    const halvex::LoadedLibrary* sceneport = Find(loader, "Sceneport");
    ASSERT_NE(sceneport, nullptr);
    EXPECT_EQ(sceneport->edition, halvex::HostEdition::kApi7950);
    EXPECT_EQ(sceneport->initialiseAnswer, 1);
    // Only the two entries are visible from outside the library.
    EXPECT_NE(dlsym(sceneport->handle, "SCXCreateComponent"), nullptr);
    EXPECT_EQ(dlsym(sceneport->handle, "_ZN3hvx8HostMainEiPvS0_S0_"), nullptr);
    EXPECT_EQ(dlsym(sceneport->handle, "_ZN3scx8MemAllocEj"), nullptr);
    loader.EndAll();
    EXPECT_EQ(halvex::Host::Instance().Faults(), 0u);
}

TEST(LoadPlugins, VaporelGetsTheVersion7BlockStartsAndLeavesNothingBehind) {
    halvex::Host& host = halvex::Host::Instance();
    host.Reset();
    halvex::PluginLoader loader;
    std::string error;
    ASSERT_TRUE(loader.LoadFolder(HALVEX_PLUGIN_DIR, error)) << error;
    const halvex::LoadedLibrary* vaporel = Find(loader, "Vaporel");
    ASSERT_NE(vaporel, nullptr);
    EXPECT_EQ(vaporel->edition, halvex::HostEdition::kVersion7);
    EXPECT_EQ(vaporel->initialiseAnswer, 1);
    EXPECT_EQ(vaporel->startAnswer, 1);
    EXPECT_TRUE(vaporel->startErrors.empty());
    // Whatever shaders are built register as shaders, in the fixed order of the set.
    const std::vector<int32_t> order = {1000129, 1001222, 1001261, 1001272, 1001273, 1001274};
    auto next = order.begin();
    for (const halvex::RegisteredPlugin& plugin : vaporel->registered) {
        EXPECT_EQ(plugin.type, 3);
        EXPECT_EQ(plugin.name.rfind("Quillfen ", 0), 0u) << plugin.name;
        next = std::find(next, order.end(), plugin.id);
        EXPECT_NE(next, order.end()) << plugin.id << " out of order";
    }
    EXPECT_EQ(halvex::v7::Edition7().LiveOf<halvex::v7::ResourceObject>().size(), 1u) << "resources loaded";
    EXPECT_NE(dlsym(vaporel->handle, "hvx_main"), nullptr);
    EXPECT_EQ(dlsym(vaporel->handle, "_ZN7vaporel9PluginEndEv"), nullptr);
    EXPECT_EQ(dlsym(vaporel->handle, "_ZN4hvx78MemAllocEj"), nullptr);

    loader.EndAll();
    EXPECT_TRUE(halvex::v7::Edition7().registrations.empty());
    EXPECT_EQ(host.LiveBlocks(), 0u) << "noise object, resources and paths released";
    EXPECT_EQ(host.LiveObjects(), 0);
    EXPECT_EQ(host.Faults(), 0u) << host.LastFault();
}

TEST(LoadPlugins, VaporelWithoutResourceFolderRegistersNothingAndSaysWhy) {
    namespace fs = std::filesystem;
    halvex::Host::Instance().Reset();
    const fs::path plugins = fs::temp_directory_path() / "halvex-e2e-no-resources";
    fs::remove_all(plugins);
    fs::create_directories(plugins / "Vaporel");
    fs::copy_file(fs::path(HALVEX_PLUGIN_DIR) / "Vaporel" / "Vaporel.so", plugins / "Vaporel" / "Vaporel.so");
    {
        halvex::PluginLoader loader;
        std::string error;
        ASSERT_TRUE(loader.LoadFolder(plugins.string(), error)) << error;
        ASSERT_EQ(loader.Libraries().size(), 1u);
        const halvex::LoadedLibrary& vaporel = loader.Libraries()[0];
        EXPECT_EQ(vaporel.initialiseAnswer, 1);
        EXPECT_EQ(vaporel.startAnswer, 0);
        EXPECT_TRUE(vaporel.registered.empty());
        ASSERT_EQ(vaporel.startErrors.size(), 1u);
        EXPECT_EQ(vaporel.startErrors[0], (plugins / "Vaporel" / "Resources").string() + ": no resource folder");
    }
    EXPECT_EQ(halvex::Host::Instance().LiveBlocks(), 0u);
    EXPECT_EQ(halvex::Host::Instance().Faults(), 0u) << halvex::Host::Instance().LastFault();
    fs::remove_all(plugins);
}

TEST(LoadPlugins, MissingFolderIsAClearError) {
    halvex::PluginLoader loader;
    std::string error;
    EXPECT_FALSE(loader.LoadFolder("/nonexistent/plugins", error));
    EXPECT_NE(error.find("/nonexistent/plugins"), std::string::npos);
}

}  // namespace
