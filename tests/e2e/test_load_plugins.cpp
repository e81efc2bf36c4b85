/*
 * Loads the built plug-in libraries through halvex::PluginLoader and checks what the loader
 * recorded for them: the edition, the answers given while starting, the registered plug-ins and
 * the symbols visible from outside. The tests share one pattern: reset the host, load a folder,
 * pick out one library, then end the loader and read the host's counts of live objects, blocks and
 * faults. Some tests copy a single library into a temporary folder, so that it starts without the
 * files that normally lie beside it. The host, the plug-in registry and the interface are reached
 * through global accessors, so one test's leftovers can show up in the next.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document.h"
#include "host.h"
#include "host_gui.h"
#include "host_v7.h"
#include "plugin_loader.h"
#include "plugin_registry.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Returns the address of the loader's own entry, so the result may be used only while the loader
// still holds that library. An unknown name gives null, which is why callers assert on the pointer
// before they read from it.
const halvex::LoadedLibrary* Find(const halvex::PluginLoader& loader, const std::string& name) {
    for (const auto& library : loader.Libraries())
        if (library.name == name) return &library;
    return nullptr;
}

// A plug-in folder holding one library, under the folder name the library file has.
struct PluginFolder {
    // For a library path ending in Sceneport/Sceneport.so the stem is "Sceneport", and the copy
    // becomes Sceneport/Sceneport.so below the temporary folder. Nothing but the library file is
    // copied; the tests of a missing resource folder depend on that.
    explicit PluginFolder(const fs::path& library) : folder(plugins.Path() / library.stem()) {
        fs::create_directories(folder);
        fs::copy_file(library, folder / library.filename());
    }
    // Must stay declared before folder: members are initialised in declaration order, and the
    // initialiser of folder already calls plugins.Path().
    testing_support::TempFolder plugins;
    fs::path folder;
};

TEST(LoadPlugins, SceneportLoadsItsResourcesStartsAndEnds) {
    halvex::Host::Instance().Reset();
    halvex::PluginLoader loader;
    std::string error;
    ASSERT_TRUE(loader.LoadFolder(HALVEX_PLUGIN_DIR, error)) << error;
    // The folder holds several libraries, so the one under test is found by name and not by its
    // place in the list.
    const halvex::LoadedLibrary* sceneport = Find(loader, "Sceneport");
    ASSERT_NE(sceneport, nullptr);
    EXPECT_EQ(sceneport->edition, halvex::HostEdition::kApi7950);
    EXPECT_EQ(sceneport->initialiseAnswer, 1);
    EXPECT_EQ(sceneport->resourcesAnswer, 1);
    // Only the two entries are visible from outside the library.
    EXPECT_NE(dlsym(sceneport->handle, "SCXCreateComponent"), nullptr);
    // These are the mangled names of hvx::HostMain(int, void*, void*, void*) and
    // scx::MemAlloc(unsigned int). If a signature changes, its string must change with it, or the
    // check passes without testing anything.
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
    // Loading still succeeds here: the library's failure is recorded in its own entry as
    // resourcesAnswer -1, and is not reported as an error of the folder.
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
    // Has to run before the copy below, because fs::copy_file creates no directories and needs
    // Sample/res to exist. The literal "Sample" must equal the stem of SAMPLE_PLUGIN, which names
    // sample.folder.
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
    // The quoted titles here and below are the two strings written to strings.txt above.
    EXPECT_EQ(halvex::DescribePlugin(*library.plugins[0]),
              "tag 990001 \"Sample Tag\", description Tsample, icon 32x32");
    EXPECT_EQ(halvex::DescribePlugin(*library.plugins[1]), "scene saver 990002 \"Sample Saver\", description Fsample, suffix smp");
    {
        // The enclosing block destroys both instances before EndAll, since their code lies in the
        // library that EndAll unloads.
        const halvex::PluginInstance tag(*library.plugins[0]);
        const halvex::PluginInstance saver(*library.plugins[1]);
        ASSERT_TRUE(tag.Made());
        EXPECT_TRUE(tag.Init(nullptr));
        // The two calls differ only in the last argument, so 0 against -105 shows that this
        // argument reaches the saver and that its answer comes back.
        EXPECT_EQ(saver.Save(nullptr, nullptr, nullptr, 1), 0);
        EXPECT_EQ(saver.Save(nullptr, nullptr, nullptr, 0), -105);
    }
    loader.EndAll();
    // The whole registry has to be empty, so this also fails if an earlier test left a plug-in
    // registered.
    EXPECT_TRUE(halvex::PluginRegistry::Instance().Plugins().empty());
    EXPECT_EQ(halvex::Host::Instance().LiveObjects(), 0);
    EXPECT_EQ(halvex::Host::Instance().LiveBlocks(), 0u);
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
    // The iterator only moves forward through order, so shaders that are not built are skipped
    // while a step backwards fails. For example, 1000129 followed by 1001261 passes, but a 1001222
    // after that is searched for from 1001261 onwards and gives end().
    auto next = order.begin();
    for (const halvex::RegisteredPlugin* plugin : vaporel->plugins) {
        EXPECT_EQ(plugin->handle.kind, halvex::v7::kShaderPluginType);
        // rfind with position 0 can match only at the start of the name, so this is a prefix test.
        EXPECT_EQ(plugin->name.rfind("Quillfen ", 0), 0u) << plugin->name;
        next = std::find(next, order.end(), plugin->handle.id);
        EXPECT_NE(next, order.end()) << plugin->handle.id << " out of order";
    }
    // Has to be counted before EndAll, which releases the resources.
    EXPECT_EQ(halvex::v7::Edition7().LiveOf<halvex::v7::ResourceObject>().size(), 1u) << "resources loaded";
    EXPECT_NE(dlsym(vaporel->handle, "hvx_main"), nullptr);
    EXPECT_EQ(dlsym(vaporel->handle, "_ZN7vaporel9PluginEndEv"), nullptr);
    EXPECT_EQ(dlsym(vaporel->handle, "_ZN4hvx78MemAllocEj"), nullptr);

    loader.EndAll();
    EXPECT_TRUE(halvex::PluginRegistry::Instance().Plugins().empty());
    EXPECT_EQ(host.LiveBlocks(), 0u) << "noise object, resources and paths released";
    EXPECT_EQ(host.LiveObjects(), 0);
    EXPECT_EQ(host.Faults(), 0u) << host.LastFault();
}

TEST(LoadPlugins, VaporelWithoutResourceFolderRegistersNothingAndSaysWhy) {
    halvex::Host::Instance().Reset();
    const PluginFolder copy(fs::path(HALVEX_PLUGIN_DIR) / "Vaporel" / "Vaporel.so");
    {
        // There is no EndAll in this test: the loader is destroyed at the end of the block, and
        // the counts read afterwards check that this gives everything back as well.
        halvex::PluginLoader loader;
        std::string error;
        ASSERT_TRUE(loader.LoadFolder(copy.plugins.Path().string(), error)) << error;
        ASSERT_EQ(loader.Libraries().size(), 1u);
        const halvex::LoadedLibrary& vaporel = loader.Libraries()[0];
        EXPECT_EQ(vaporel.initialiseAnswer, 1);
        EXPECT_EQ(vaporel.startAnswer, 0);
        EXPECT_TRUE(vaporel.plugins.empty());
        ASSERT_EQ(vaporel.startErrors.size(), 1u);
        // The expected path lies in the temporary copy, so the message must name the folder next
        // to the loaded library and not the one in the build's plug-in folder.
        EXPECT_EQ(vaporel.startErrors[0], (copy.folder / "Resources").string() + ": no resource folder");
    }
    EXPECT_EQ(halvex::Host::Instance().LiveBlocks(), 0u);
    EXPECT_EQ(halvex::Host::Instance().Faults(), 0u) << halvex::Host::Instance().LastFault();
}

TEST(LoadPlugins, RigflipsCommandOpensItsDialogWhoseMirrorCopiesTheSelectionInOneUndoStep) {
    halvex::Host& host = halvex::Host::Instance();
    host.Reset();
    {
        halvex::PluginLoader loader;
        std::string error;
        ASSERT_TRUE(loader.LoadFolder(HALVEX_PLUGIN_DIR, error)) << error;
        const halvex::LoadedLibrary* rigflip = Find(loader, "Rigflip");
        ASSERT_NE(rigflip, nullptr);
        EXPECT_EQ(rigflip->edition, halvex::HostEdition::kApi7950);
        EXPECT_EQ(rigflip->initialiseAnswer, 1);
        EXPECT_EQ(rigflip->resourcesAnswer, 1);
        EXPECT_EQ(rigflip->startAnswer, 1);
        ASSERT_EQ(rigflip->plugins.size(), 1u);
        EXPECT_EQ(halvex::DescribePlugin(*rigflip->plugins[0]), "command 1010122 \"Mirror Hierarchy...\", icon 32x32");
        EXPECT_EQ(dlsym(rigflip->handle, "_ZN7rigflip17MirrorPluginStartEv"), nullptr);

        // Three selected objects, none active: one Mirror press copies each, in one undo step.
        halvex::Element* document = halvex::NewDocument();
        // ExecuteCommand below is given only the plug-in, so the document has to be made active
        // beforehand.
        halvex::SetActiveDocument(document);
        std::vector<halvex::Element*> objects;
        for (const char16_t* name : {u"Left", u"Middle", u"Right"}) {
            objects.push_back(halvex::NewObject(halvex::kTypeNullObject, name));
            halvex::InsertObject(*document, *objects.back());
        }
        // Selects Right, Left, Middle, an order unlike that of the document, so the result below
        // cannot owe its order to the selection.
        for (const int index : {2, 0, 1}) halvex::SelectObject(*objects[index], true);
        // Walks the top-level objects afresh at each call, so the same lambda serves before and
        // after the undo.
        const auto names = [document] {
            std::vector<std::u16string> names;
            for (const halvex::Element* object = halvex::FirstObject(*document); object; object = object->next)
                names.push_back(object->name);
            return names;
        };

        EXPECT_EQ(halvex::ExecuteCommand(*rigflip->plugins[0]), 1);
        ASSERT_EQ(halvex::gui::TheInterface().openWindows.size(), 1u);
        halvex::gui::Window& dialog = *halvex::gui::TheInterface().openWindows[0];
        EXPECT_EQ(halvex::gui::TitleOf(dialog), "Mirror Hierarchy");
        halvex::gui::PressGadget(dialog, 1003);
        // Each copy stands directly behind its original, under the same name with ".mirror" added.
        EXPECT_EQ(names(), (std::vector<std::u16string>{u"Left", u"Left.mirror", u"Middle", u"Middle.mirror", u"Right",
                                                        u"Right.mirror"}));
        EXPECT_EQ(document->undoSteps.size(), 1u);
        ASSERT_TRUE(halvex::Undo(*document));
        EXPECT_EQ(names(), (std::vector<std::u16string>{u"Left", u"Middle", u"Right"}));
        // The active document is cleared first so that the host is not left pointing at a freed
        // element.
        halvex::SetActiveDocument(nullptr);
        halvex::FreeElement(document);
    }
    // The test never closes the dialog itself; the window has to be gone once the loader is
    // destroyed.
    EXPECT_TRUE(halvex::gui::TheInterface().openWindows.empty());
    EXPECT_EQ(host.LiveObjects(), 0);
    EXPECT_EQ(host.LiveBlocks(), 0u) << "command, dialog and resources given back";
    EXPECT_EQ(host.Faults(), 0u) << host.LastFault();
}

TEST(LoadPlugins, RigflipWithoutTheHostsBoneTagLoadsAndRegistersNothing) {
    halvex::Host::Instance().Reset();
    // Has to come before LoadFolder, because the library gives its start answer during loading.
    halvex::PluginRegistry::Instance().WithdrawHostPlugin(100001308, halvex::kPluginKindTag);
    halvex::PluginLoader loader;
    std::string error;
    ASSERT_TRUE(loader.LoadFolder(HALVEX_PLUGIN_DIR, error)) << error;
    const halvex::LoadedLibrary* rigflip = Find(loader, "Rigflip");
    ASSERT_NE(rigflip, nullptr);
    // A start answer of 0 leaves the library in the loader's list, only without plug-ins, so Find
    // still succeeds.
    EXPECT_EQ(rigflip->startAnswer, 0);
    EXPECT_TRUE(rigflip->plugins.empty());
    loader.EndAll();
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
