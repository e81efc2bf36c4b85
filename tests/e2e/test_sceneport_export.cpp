// The stand-in host loads Sceneport, makes its export filter through the registration record and
// saves a document built in code.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document.h"
#include "host.h"
#include "host_gui.h"
#include "host_values.h"
#include "plugin_loader.h"
#include "plugin_registry.h"
#include "support/scene_builder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A file path built by the host in test storage.
class HostPath {
public:
    // The storage is raw until the host's Construct has run on it, so the text is set after that.
    // The destructor passes the same storage to Destruct.
    explicit HostPath(const std::string& text) {
        Table()->Get<halvex::filepath::Construct>()(&storage_);
        halvex::SetFilePathText(&storage_, text);
    }
    ~HostPath() { Table()->Get<halvex::filepath::Destruct>()(&storage_); }
    const halvex::HostFilePath* Storage() const { return &storage_; }

private:
    static halvex::FilePathFunctions* Table() { return halvex::Host::Instance().Block7950()->FilePath(); }
    halvex::FilePathStorage storage_;
};

// The preview dialog's button that closes it and writes the file.
constexpr int32_t kPreviewWriteButton = 10042;

// Gives null when no loaded library has the name; the test asserts on that before it reads the
// entry.
const halvex::LoadedLibrary* Sceneport(const halvex::PluginLoader& loader) {
    for (const auto& library : loader.Libraries())
        if (library.name == "Sceneport") return &library;
    return nullptr;
}

TEST(SceneportExport, RegistersTheTagAndTheFilterAndSavesADocument) {
    // The host is one shared instance, so the test starts by resetting it. The live object, block
    // and fault counts at the end are read from this same instance.
    halvex::Host::Instance().Reset();
    halvex::PluginLoader loader;
    std::string error;
    ASSERT_TRUE(loader.LoadFolder(HALVEX_PLUGIN_DIR, error)) << error;
    const halvex::LoadedLibrary* library = Sceneport(loader);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->startAnswer, 1);
    // Fatal on a mismatch, because entries 0 and 1 are read below: the tag comes first, the scene
    // saver second.
    ASSERT_EQ(library->plugins.size(), 2u);
    EXPECT_EQ(halvex::DescribePlugin(*library->plugins[0]),
              "tag 1010321 \"W3D Double-Sided\", description Ts3ddoublesided, icon 32x32");
    EXPECT_EQ(halvex::DescribePlugin(*library->plugins[1]),
              "scene saver 1004152 \"W3D\", description Fsw3dexport, suffix w3d");
    EXPECT_EQ(library->plugins[0]->info, 1);
    EXPECT_EQ(library->plugins[1]->info, 0);

    testing_support::TempFolder folder;
    const std::string path = folder.File("scene.w3d");
    {
        // The braces end the lives of the scene, the saver and the path before the host's counts
        // are read. The node is a plain pointer, so it is freed by hand.
        testing_support::SceneBuilder scene;
        scene.AddCube(u"Cube");
        halvex::Element* node = halvex::NewObject(halvex::kTypeNullObject, u"saver");
        const halvex::PluginInstance saver(*library->plugins[1]);
        ASSERT_TRUE(saver.Made());
        EXPECT_TRUE(saver.Init(halvex::AsHandle(node)));
        const HostPath file(path);
        EXPECT_EQ(saver.Save(halvex::AsHandle(node), file.Storage(), scene.Handle(), 1), 0);
        halvex::FreeElement(node);
    }
    // The default options show the preview first; its write button writes the file.
    EXPECT_FALSE(fs::exists(path));
    // A reference to the interface's own list, not a copy: after the button press the same name
    // shows whether the window has gone.
    const std::vector<halvex::gui::Window*>& open = halvex::gui::TheInterface().openWindows;
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(halvex::gui::TitleOf(*open.back()), "W3D Preview - scene.w3d");
    halvex::gui::PressGadget(*open.back(), kPreviewWriteButton);
    EXPECT_TRUE(open.empty());
    EXPECT_GT(fs::file_size(path), 0u);

    // The plug-ins are ended before the counts are read, so what they still hold at this point
    // must be given back by then.
    loader.EndAll();
    EXPECT_EQ(halvex::Host::Instance().LiveObjects(), 0);
    EXPECT_EQ(halvex::Host::Instance().LiveBlocks(), 0u);
    EXPECT_EQ(halvex::Host::Instance().Faults(), 0u);
}

}  // namespace
