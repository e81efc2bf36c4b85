#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host.h"
#include "plugin_loader.h"
#include "plugin_registry.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const halvex::LoadedLibrary* Find(const halvex::PluginLoader& loader, const std::string& name) {
    for (const auto& library : loader.Libraries())
        if (library.name == name) return &library;
    return nullptr;
}

// A plug-in folder holding one library, under the folder name the library file has.
struct PluginFolder {
    explicit PluginFolder(const fs::path& library) : folder(plugins.Path() / library.stem()) {
        fs::create_directories(folder);
        fs::copy_file(library, folder / library.filename());
    }
    testing_support::TempFolder plugins;
    fs::path folder;
};

TEST(LoadPlugins, SceneportLoadsItsResourcesStartsAndEnds) {
    halvex::Host::Instance().Reset();
    halvex::PluginLoader loader;
    std::string error;
    ASSERT_TRUE(loader.LoadFolder(HALVEX_PLUGIN_DIR, error)) << error;
    const halvex::LoadedLibrary* sceneport = Find(loader, "Sceneport");
    ASSERT_NE(sceneport, nullptr);
    EXPECT_EQ(sceneport->initialiseAnswer, 1);
    EXPECT_EQ(sceneport->resourcesAnswer, 1);
    // Only the two entries are visible from outside the library.
    EXPECT_NE(dlsym(sceneport->handle, "SCXCreateComponent"), nullptr);
    EXPECT_EQ(dlsym(sceneport->handle, "_ZN3hvx8HostMainEiPvS0_S0_"), nullptr);
    EXPECT_EQ(dlsym(sceneport->handle, "_ZN3scx8MemAllocEj"), nullptr);
    loader.EndAll();
    // Unloading gave the resources back.
    EXPECT_EQ(halvex::Host::Instance().LiveObjects(), 0);
    EXPECT_EQ(halvex::Host::Instance().LiveBlocks(), 0u);
    EXPECT_EQ(halvex::Host::Instance().Faults(), 0u);
}

TEST(LoadPlugins, SceneportWithoutItsResourceFolderAnswersTheMessageWithFailure) {
    halvex::Host::Instance().Reset();
    const PluginFolder copy(fs::path(HALVEX_PLUGIN_DIR) / "Sceneport" / "Sceneport.so");
    halvex::PluginLoader loader;
    std::string error;
    ASSERT_TRUE(loader.LoadFolder(copy.plugins.Path().string(), error)) << error;
    ASSERT_EQ(loader.Libraries().size(), 1u);
    EXPECT_EQ(loader.Libraries()[0].initialiseAnswer, 1);
    EXPECT_EQ(loader.Libraries()[0].resourcesAnswer, -1);
    loader.EndAll();
    EXPECT_EQ(halvex::Host::Instance().LiveBlocks(), 0u);
    EXPECT_EQ(halvex::Host::Instance().Faults(), 0u);
}

TEST(LoadPlugins, RegisteredPluginsAreListedDrivenAndForgottenAtUnload) {
    halvex::Host::Instance().Reset();
    const PluginFolder sample{fs::path(SAMPLE_PLUGIN)};
    const testing_support::TempFolder& plugins = sample.plugins;
    plugins.Write("Sample/res/strings.txt", "1 Sample Tag\n2 Sample Saver\n");
    fs::copy_file(HALVEX_SOURCE_DIR "/exporter/res/TagDoubleSided.tif", sample.folder / "res" / "tag.tif");

    halvex::PluginLoader loader;
    std::string error;
    ASSERT_TRUE(loader.LoadFolder(plugins.Path().string(), error)) << error;
    ASSERT_EQ(loader.Libraries().size(), 1u);
    const halvex::LoadedLibrary& library = loader.Libraries()[0];
    EXPECT_EQ(library.resourcesAnswer, 1);
    EXPECT_EQ(library.startAnswer, 1);
    ASSERT_EQ(library.plugins.size(), 2u);
    EXPECT_EQ(halvex::DescribePlugin(*library.plugins[0]),
              "tag 990001 \"Sample Tag\", description Tsample, icon 32x32");
    EXPECT_EQ(halvex::DescribePlugin(*library.plugins[1]), "scene saver 990002 \"Sample Saver\", description Fsample, suffix smp");
    {
        const halvex::PluginInstance tag(*library.plugins[0]);
        const halvex::PluginInstance saver(*library.plugins[1]);
        ASSERT_TRUE(tag.Made());
        EXPECT_TRUE(tag.Init(nullptr));
        EXPECT_EQ(saver.Save(nullptr, nullptr, nullptr, 1), 0);
        EXPECT_EQ(saver.Save(nullptr, nullptr, nullptr, 0), -105);
    }
    loader.EndAll();
    EXPECT_TRUE(halvex::PluginRegistry::Instance().Plugins().empty());
    EXPECT_EQ(halvex::Host::Instance().LiveObjects(), 0);
    EXPECT_EQ(halvex::Host::Instance().LiveBlocks(), 0u);
    EXPECT_EQ(halvex::Host::Instance().Faults(), 0u);
}

TEST(LoadPlugins, MissingFolderIsAClearError) {
    halvex::PluginLoader loader;
    std::string error;
    EXPECT_FALSE(loader.LoadFolder("/nonexistent/plugins", error));
    EXPECT_NE(error.find("/nonexistent/plugins"), std::string::npos);
}

}  // namespace
