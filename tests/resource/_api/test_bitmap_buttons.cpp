/*
 * Loads dialog layouts and button pictures and checks what arrives on the simulated host's side.
 * The fixture writes small one-colour pictures into its folder, and the tests rebuild the same
 * paths from the plug-in directory, as plug-in code would. Calls go in through a RecordingDialog
 * or BitmapButton, and the results are read back from the window and gadget the host keeps for
 * that dialog.
 */
#include <cstdint>
#include <string>

#include "gui_recorder.h"
#include "hvx_bitmapbutton.h"
#include "hvx_resource.h"
#include "image.h"
#include "plugin_folder_fixture.h"

namespace {

using namespace halvex;
using hvx::BaseContainer;
using hvx::BitmapButton;
using hvx::FilePath;
using hvx::String;
using testing_support::RecordingDialog;

class DialogResources : public testing_support::PluginFolderTest {
protected:
    // A picture of one colour in the library's resource folder.
    void WritePicture(const std::string& name, uint8_t red, uint8_t green) {
        // The fill corners (0, 0) and (1, 1) have to cover the whole 2 by 2 picture, because the
        // button test reads pixel (1, 1) back and expects the colour there.
        Image picture = Image::Blank(2, 2, false);
        const uint8_t colour[3] = {red, green, 0};
        picture.Fill(0, 0, 1, 1, colour);
        ASSERT_TRUE(SaveImageFile(picture, folder_.File("res/" + name)));
    }

    static FilePath ResourceFile(const char* name) {
        return hvx::FilePathJoin(hvx::FilePathJoin(hvx::PluginDirectory(), FilePath(String("res"))),
                                 FilePath(String(name)));
    }
};

TEST_F(DialogResources, LayoutComesFromTheLibrarysResourceUnlessAnotherIsGiven) {
    RecordingDialog dialog;
    // A null resource means the library's global one, so this call has to come before
    // LoadFromPluginDirectory to see the unloaded answer 0.
    EXPECT_EQ(dialog.LoadLayoutResource(10031, nullptr, 0), 0) << "the library's resource is not loaded";
    ASSERT_TRUE(hvx::GlobalResource().LoadFromPluginDirectory());
    EXPECT_EQ(dialog.LoadLayoutResource(10031, nullptr, 0), 1);
    EXPECT_EQ(dialog.Host().layoutId, 10031);
    // An explicit resource is used even when it is unloaded. The failed load also leaves the
    // earlier layout id 10031 in place.
    const hvx::PluginResource unloaded{};
    EXPECT_EQ(dialog.LoadLayoutResource(10032, &unloaded, 0), 0) << "the given resource, not the library's";
    EXPECT_EQ(dialog.Host().layoutId, 10031);
}

TEST_F(DialogResources, BitmapButtonShowsAPicturePerStateAndToggles) {
    WritePicture("move.tif", 255, 0);
    WritePicture("move_sel.tif", 0, 255);
    RecordingDialog dialog;
    BaseContainer settings;
    settings.WriteBool(field::kToggle, true);
    HostGadget* move = dialog.AddCustomGadget(10036, kBitmapButtonLibraryId, String(), 24, 0, 0, settings);
    ASSERT_NE(move, nullptr);
    BitmapButton::SetImage(move, ResourceFile("move.tif"), 0);
    BitmapButton::SetImage(move, ResourceFile("move_sel.tif"), 1);
    BitmapButton::SetToggleState(move, 1);

    // This is a reference into the host's window, so the later SetImage and PressGadget calls show
    // through it without a new lookup.
    const gui::Gadget& button = gui::GadgetOf(dialog.Host(), 10036);
    ASSERT_EQ(button.images[0].width, 2);
    EXPECT_EQ(button.images[0].Pixel(1, 1)[0], 255);
    EXPECT_EQ(button.images[1].Pixel(1, 1)[1], 255);
    EXPECT_EQ(button.toggleState, 1);

    BitmapButton::SetImage(move, ResourceFile("missing.tif"), 0);
    EXPECT_EQ(button.images[0].Pixel(0, 0)[0], 255) << "a file that cannot be read changes nothing";
    gui::PressGadget(dialog.Host(), 10036);
    EXPECT_EQ(button.toggleState, 0) << "the person pressed the button";
    EXPECT_EQ(dialog.calls, (testing_support::Calls{"command 10036"}));
}

}  // namespace
