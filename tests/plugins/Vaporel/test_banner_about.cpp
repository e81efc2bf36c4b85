#include <algorithm>

#include "dialog_fixture.h"
#include "halvex/v7/messages.h"
#include "image.h"
#include "shader_About.h"
#include "shader_Banner.h"
#include "shader_preview.h"
#include "plugin_registry.h"

namespace {

using namespace halvex::v7;
using halvex::Image;
using testing_support::ShaderDialogTest;

// The picture named here is the one the banner draws last. The first banner test writes its own
// picture under the same name, so the two names must stay equal.
constexpr vaporel::ShaderDialogKind kKind{"TOVRA", 1001272, 44000, 44004, 44130, "Quillfen TOVRA.tif",
                                           "Preview_Plane_B.hvx", 500, nullptr};

// The drawing calls of the area's last paint of one kind.
std::vector<halvex::gui::Drawing> Drawn(const UserAreaObject& area, const std::string& call) {
    // The order of the paint is kept, so an index into the result tells which call came first. The
    // banner test relies on it: spacer, then logo, then title.
    std::vector<halvex::gui::Drawing> drawn;
    for (const auto& drawing : area.drawings)
        if (drawing.call == call) drawn.push_back(drawing);
    return drawn;
}

// Adds sized pictures and key commands to the dialog fixture, for tests that build the banner or
// the about box directly instead of through a shader.
class BannerAboutTest : public ShaderDialogTest {
protected:
    // A picture of the size in the library's resources, in place of the one there.
    void Picture(const char* file, int32_t width, int32_t height) {
        // ASSERT_TRUE returns from this helper only, so after a failed save the test is marked as
        // failed but runs on.
        ASSERT_TRUE(halvex::SaveImageFile(Image::Blank(width, height, false), (Resources() / file).string()));
    }
    // Sends the command message the host would send for a key, with the keyboard as the command's
    // id and the key as its channel. The answer is the dialog's own, which lets a test tell a key
    // that closes the box from one that is ignored.
    static int32_t KeyCommand(hvx7::GuiDialog& dialog, int32_t key) {
        return SendMessage(*dialog.Handle(), nullptr, message::kCommand, [key](ContainerObject& message) {
            message.Store(field::kCommandId, input::kKeyboard);
            message.Store(field::kInputChannel, key);
        });
    }
};

TEST_F(BannerAboutTest, BannerDrawsLogoSpacerAndTitle) {
    Picture("Quillfen Logo.tif", 300, 60);
    Picture("Quillfen TOVRA.tif", 100, 40);
    Picture("Quillfen Spacer.tif", 4, 60);
    hvx7::GuiDialog dialog;
    vaporel::BannerArea banner(kKind);
    ASSERT_TRUE(dialog.BindUserArea(banner, 10000));
    dialog.OpenWindow(1, 0, -1, -1);
    UserAreaObject& area = *banner.Handle();
    // One less than the logo in both directions: 300 x 60 asks for 299 x 59.
    EXPECT_EQ(area.minimumWidth, 299);
    EXPECT_EQ(area.minimumHeight, 59);

    // The width must be set before the paint, because the spacer's length and the title's place
    // are worked out from it.
    ResizeUserArea(area, 500, 60);
    PaintUserArea(area);
    const auto bitmaps = Drawn(area, "bitmap");
    ASSERT_EQ(bitmaps.size(), 3u);
    // The values are the target's x, y, width and height, then the same four of the source. The 4
    // pixel wide spacer is stretched to 500 - 1 = 499.
    EXPECT_EQ(bitmaps[0].values, (std::vector<int32_t>{0, 0, 499, 60, 0, 0, 4, 60})) << "spacer stretched";
    EXPECT_EQ(bitmaps[1].values, (std::vector<int32_t>{0, 0, 299, 59, 0, 0, 299, 59})) << "logo";
    // Right aligned with one pixel to spare: 500 - 100 - 1 = 399.
    EXPECT_EQ(bitmaps[2].values, (std::vector<int32_t>{399, 0, 100, 40, 0, 0, 100, 40})) << "title";
    EXPECT_EQ(Drawn(area, "fill")[0].values, (std::vector<int32_t>{0, 0, 500, 60}));
    // Spacer and title both end at column 498, so column 499 still shows what the fill put there.
    EXPECT_EQ(area.canvas.Pixel(499, 50)[0], 63) << "the dark grey ground right of the spacer";
}

// Each shader's dialog, opened through its settings slot with the library's own pictures, draws its
// title picture, gold letters on the dark grey, at the banner's right.
class ShaderBannerTest : public testing_support::ShaderEditTest {};

// Runs the shaders through their registered slots, so alloc, edit and free are called in the order
// the host needs: the record must exist before the dialog opens and is freed after it has closed.
TEST_F(ShaderBannerTest, EveryShadersDialogShowsItsTitlePicture) {
    for (const char* name : {"TOVRA", "MERKA", "SILPO", "GRUVA", "FENDO", "ZORPA"}) {
        const halvex::RegisteredPlugin* plugin = halvex::FindShader(name);
        ASSERT_NE(plugin, nullptr) << name;
        const ShaderCallbackTable& shader = plugin->shader;
        ShaderInstanceData block{};
        ASSERT_EQ(shader.AllocSettings(&block), 1) << name;
        // Has to be set before EditSettings, which opens the window and hands it to this function.
        // An ASSERT in here leaves only the function, not the test.
        edition().modalDriver = [name](DialogObject& window) {
            UserAreaObject* area = UserAreaOf(window, 10000);
            ASSERT_NE(area, nullptr) << name;
            const auto bitmaps = Drawn(*area, "bitmap");
            ASSERT_EQ(bitmaps.size(), 3u) << name;
            // The picture is 110 wide and stands one pixel off the right edge, hence 111.
            const int32_t left = area->canvas.width - 111;
            EXPECT_EQ(bitmaps[2].values, (std::vector<int32_t>{left, 0, 110, 44, 0, 0, 110, 44})) << name;
            int32_t gold = 0;
            // The canvas may be lower than the picture's 44 rows, so the loop stops at whichever
            // ends first.
            for (int32_t y = 0; y < std::min(44, area->canvas.height); ++y) {
                for (int32_t x = left; x < left + 110; ++x) {
                    const uint8_t* pixel = area->canvas.Pixel(x, y);
                    gold += pixel[0] == 224 && pixel[1] == 176 && pixel[2] == 64;
                }
            }
            // Five letters have 5 x 35 = 175 dots, or 1575 pixels if all were lit. More than 500
            // pixels means at least 56 lit dots, which a blank or wrongly placed picture would not
            // give.
            EXPECT_GT(gold, 500) << name << ": five letters of 5 x 7 dots, each 3 x 3 pixels";
            // Gadget 2 cancels, and EditSettings then answers 0.
            PressGadget(window, 2);
        };
        EXPECT_EQ(shader.EditSettings(&block, document_), 0) << name << " cancelled";
        shader.FreeSettings(&block);
    }
}

// The minimum is the logo's size less one, so a missing logo counts as 0 x 0 and gives -1. The
// query still answers true, so a caller can't tell the missing picture from the answer alone.
TEST_F(BannerAboutTest, MissingLogoGivesAMinimumOfMinusOne) {
    std::filesystem::remove(Resources() / "Quillfen Logo.tif");
    hvx7::GuiDialog dialog;
    vaporel::BannerArea banner(kKind);
    dialog.BindUserArea(banner, 10000);
    int32_t width = 0, height = 0;
    // Called by hand because no window is opened here.
    banner.Setup();
    EXPECT_TRUE(banner.QueryMinSize(&width, &height));
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
}

// The title is set to another text before the inputs and read after them. This shows that the
// reset comes with inputs that open nothing as well as with the left click.
TEST_F(BannerAboutTest, ClickOpensTheAboutBoxAnyInputResetsTheTitle) {
    hvx7::GuiModalDialog dialog;
    vaporel::BannerArea banner(kKind);
    dialog.BindUserArea(banner, 10000);
    dialog.OpenWindow(1, 0, -1, -1);
    dialog.SetWindowTitle(hvx7::String("changed"));
    std::vector<std::string> opened;
    // Notes the title of the box that opens and then left-clicks the box's own area, 35000.
    edition().modalDriver = [&opened](DialogObject& about) {
        opened.push_back(TitleOf(about));
        SendInput(*UserAreaOf(about, 35000), {{field::kInputDevice, input::kMouse}, {field::kInputChannel, 1}});
    };
    SendInput(*banner.Handle(), {{field::kInputDevice, input::kMouse}, {field::kInputChannel, 2}});
    SendInput(*banner.Handle(), {{field::kInputDevice, input::kKeyboard}, {field::kInputChannel, 1}});
    EXPECT_TRUE(opened.empty()) << "a right click or a key opens nothing";
    EXPECT_EQ(TitleOf(*dialog.Handle()), "Vaporel");
    // Changed again, as the inputs above have already put the title back and the next check would
    // otherwise prove nothing.
    dialog.SetWindowTitle(hvx7::String("changed"));
    EXPECT_EQ(SendInput(*banner.Handle(), {{field::kInputDevice, input::kMouse}, {field::kInputChannel, 1}}), 1);
    EXPECT_EQ(opened, (std::vector<std::string>{"About Quillfen Vaporel"}));
    EXPECT_EQ(TitleOf(*dialog.Handle()), "Vaporel");
    dialog.CloseWindow();
}

// Follows the list of thanks through one whole scroll. The three header lines stay at fixed places
// 12 pixels apart, while the list starts at 250 and moves up.
TEST_F(BannerAboutTest, AboutLayoutAndScrolling) {
    Picture("quillfen About.tif", 300, 90);
    vaporel::AboutDialog about(hvx7::String("TOVRA"));
    about.OpenWindow(1, 0, -1, -1);
    UserAreaObject& area = *about.Area().Handle();
    EXPECT_EQ(area.minimumWidth, 299);
    EXPECT_EQ(area.minimumHeight, 250);

    PaintUserArea(area);
    const auto texts = Drawn(area, "text");
    ASSERT_GE(texts.size(), 4u);
    const int32_t x = 300 - 6 * 7 - 15;  // the stand-in's text is 6 pixels a character: "Vaporel"
    EXPECT_EQ(halvex::v7::ToUtf8(texts[0].text), "TOVRA");
    EXPECT_EQ(texts[0].values, (std::vector<int32_t>{x, 167}));
    EXPECT_EQ(halvex::v7::ToUtf8(texts[1].text), "Vaporel");
    EXPECT_EQ(texts[1].values, (std::vector<int32_t>{x, 179}));
    EXPECT_EQ(texts[2].values, (std::vector<int32_t>{x, 191}));
    EXPECT_EQ(halvex::v7::ToUtf8(texts[3].text), "Thanks to the following:");
    EXPECT_EQ(texts[3].values, (std::vector<int32_t>{25, 250}));
    // The slots are 12 pixels apart as well: slot 0 is at 250, the empty slot 1 would be at 262,
    // so the next text is at 274.
    EXPECT_EQ(texts[4].values, (std::vector<int32_t>{25, 274})) << "slot 1 stays empty";
    EXPECT_EQ(texts.size(), 3u + 50u) << "three header lines and fifty filled slots";
    EXPECT_EQ(Drawn(area, "clip")[0].values, (std::vector<int32_t>{25, 130, 150, 110}));
    EXPECT_EQ(Drawn(area, "bitmap")[0].values, (std::vector<int32_t>{0, 30, 300, 90, 0, 0, 300, 90}));

    // The list moves one pixel every 35 ms, and 780 is 65 lines of 12 pixels.
    AdvanceClock(35 * 780);
    EXPECT_EQ(about.Area().Scroll(), 780);
    EXPECT_EQ(Drawn(area, "text")[3].values[1], 250 - 780);
    AdvanceClock(35);
    EXPECT_EQ(Drawn(area, "text")[3].values[1], 250 - 781) << "the paint after 65 lines still draws";
    // The scroll goes back to 0 only after the paint at 781, so that position is seen once. The
    // next step paints at 250 - 1 = 249.
    EXPECT_EQ(about.Area().Scroll(), 0);
    AdvanceClock(35);
    EXPECT_EQ(Drawn(area, "text")[3].values[1], 249);
    about.CloseWindow();
}

TEST_F(BannerAboutTest, AboutClosesOnItsKeyAndOpensTheDocumentation) {
    vaporel::AboutDialog about(hvx7::String("TOVRA"));
    edition().modalDriver = [&about](DialogObject& window) {
        EXPECT_EQ(KeyCommand(about, 32786), 0);
        EXPECT_TRUE(window.open) << "another key leaves it open";
        // This press opens the documentation. The count of one external opening after the box has
        // closed shows that neither the keys nor the middle click opened it too.
        PressGadget(window, 35001);
        SendInput(*about.Area().Handle(), {{field::kInputDevice, input::kMouse}, {field::kInputChannel, 3}});
        EXPECT_TRUE(window.open) << "a middle click does nothing";
        EXPECT_EQ(KeyCommand(about, 32785), 0);
        EXPECT_FALSE(window.open);
    };
    EXPECT_FALSE(about.OpenModal(-1, -1));
    ASSERT_EQ(edition().OpenedExternally().size(), 1u);
    // The documentation folder is looked up two levels above the resources, not inside them.
    EXPECT_EQ(edition().OpenedExternally()[0], (Resources().parent_path().parent_path() / "Documentation/index.html").string());
}

}  // namespace
