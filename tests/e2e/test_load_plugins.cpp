#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "host.h"
#include "plugin_loader.h"

namespace {

TEST(LoadPlugins, SceneportLoadsStartsAndEnds) {
    halvex::Host::Instance().Reset();
    halvex::PluginLoader loader;
    std::string error;
    ASSERT_TRUE(loader.LoadFolder(HALVEX_PLUGIN_DIR, error)) << error;
    const halvex::LoadedLibrary* sceneport = nullptr;
    for (const auto& library : loader.Libraries())
        if (library.name == "Sceneport") sceneport = &library;
    ASSERT_NE(sceneport, nullptr);
    EXPECT_EQ(sceneport->initialiseAnswer, 1);
    // Only the two entries are visible from outside the library.
    EXPECT_NE(dlsym(sceneport->handle, "SCXCreateComponent"), nullptr);
    EXPECT_EQ(dlsym(sceneport->handle, "_ZN3hvx8HostMainEiPvS0_S0_"), nullptr);
    EXPECT_EQ(dlsym(sceneport->handle, "_ZN3scx8MemAllocEj"), nullptr);
    loader.EndAll();
    EXPECT_EQ(halvex::Host::Instance().Faults(), 0u);
}

TEST(LoadPlugins, MissingFolderIsAClearError) {
    halvex::PluginLoader loader;
    std::string error;
    EXPECT_FALSE(loader.LoadFolder("/nonexistent/plugins", error));
    EXPECT_NE(error.find("/nonexistent/plugins"), std::string::npos);
}

}  // namespace
