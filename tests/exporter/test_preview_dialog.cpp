// The export preview dialog driven as a person would: its title, buttons and viewport, camera
// drags, resizing, and the write when it closes (nothing when cancelled).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "exporter/export_driver.h"
#include "exporter/export_filter.h"
#include "exporter/export_scene_context.h"
#include "exporter/document_conversion.h"
#include "exporter/preview_dialog.h"
#include "host_dialog.h"
#include "host_gui.h"
#include "math_expect.h"
#include "plugin_folder_fixture.h"
#include "scx/foundation/component_registry.h"
#include "scx/w3d/block_types.h"
#include "support/scene_builder.h"
#include "w3d_contents.h"

namespace {

namespace gui = halvex::gui;
namespace field = halvex::field;
using halvex::FourCc;
using halvex::Element;
using math_expect::Near;

// Dialogs are made with new and stay on the program's own list of preview dialogs, even after
// closing. The tests never delete one; TearDown destroys them all.
class PreviewDialogTest : public testing_support::PluginFolderTest {
protected:
    void SetUp() override {
        PluginFolderTest::SetUp();
        // The dialog takes its title text and button pictures from the plugin folder's resources,
        // so these must be loaded before a dialog is opened.
        ASSERT_TRUE(hvx::GlobalResource().LoadFromPluginDirectory());
        document.emplace();
        // The defaults come first, since they would overwrite the two choices made after them.
        options.SetDefaults();
        options.animation = 0;
        options.preview = 1;
        ClearPreviewDialogs();
    }
    // Takes things down in the reverse order of SetUp: first the dialogs, then the document, and
    // the plugin folder last.
    void TearDown() override {
        DestroyPreviewDialogs();
        document.reset();
        scx::ResetComponentRegistryIndexForTests();
        PluginFolderTest::TearDown();
    }

    // A dialog holding the converted document, opened; null when it could not be.
    PreviewDialog* Open(const std::string& name) {
        // Converts the document into a new scene, hands the scene to the dialog and opens the
        // window. The checks are EXPECTs because a fatal assertion cannot be used in a function
        // that returns a value.
        auto* dialog = new PreviewDialog();
        ExportSceneContext* scene = new ExportSceneContext();
        EXPECT_EQ(scene->Initialize(), scx::ResultOk);
        EXPECT_EQ(ConvertDocument(document->Handle(), options, scene).First(), scx::ResultOk);
        // The scene is passed by the address of its pointer, so the dialog can take ownership and
        // set the caller's pointer to null. After this call the scene is reached only through the
        // dialog.
        dialog->SetScene(&scene, &options, hvx::String(name.c_str()));
        EXPECT_EQ(scene, nullptr) << "the dialog took the scene";
        EXPECT_EQ(dialog->OpenWindow(1, kExportFilterId, -1, -1, 0, 0, 0), 1);
        return dialog;
    }
    static halvex::DialogWindow& Host(PreviewDialog& dialog) { return *halvex::WindowOf(dialog.Handle()); }
    static gui::Area& Viewport(PreviewDialog& dialog) {
        return *gui::UserAreaOf(Host(dialog), preview_id::kViewport);
    }
    // The native window the renderer draws in, with the last picture drawn. It is null as long as
    // the host window has no child.
    static win32::WindowObject* Child(PreviewDialog& dialog) {
        const auto& children = Host(dialog).nativeWindow.children;
        return children.empty() ? nullptr : children.front();
    }
    // Returned by value, so a matrix kept from before a drag does not change with the camera.
    static scx::Matrix4 Camera(PreviewDialog& dialog) { return dialog.Viewport().Renderer().ViewMatrix(); }
    // A drag of the left button from `from` through the positions, released at the last.
    static void Drag(PreviewDialog& dialog, std::pair<int, int> from, std::initializer_list<std::pair<int, int>> path) {
        // The positions must be queued before the press is sent, because the whole drag runs
        // inside SendInput: the dialog takes the mouse states one after another from this queue.
        // Each is a position with the left button down.
        for (const auto& [x, y] : path) gui::TheInterface().mouseStates.push_back({x, y, 1, 0});
        gui::SendInput(Viewport(dialog), {{field::kInputDevice, halvex::input::kMouse},
                                          {field::kInputChannel, 1},
                                          {field::kInputX, from.first},
                                          {field::kInputY, from.second}});
    }

    // A box seen by the editor camera from 7 units in front.
    void AddBox() {
        document->AddCube(u"Box");
        // The position comes first, then the x, y and z axes. With unturned axes the camera looks
        // along z, straight at the box at the origin.
        document->Document().view->editorCamera->EditLocal() = {{0, 0, -7}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    }

    std::optional<testing_support::SceneBuilder> document;
    ExportOptions options;
    std::string target = folder_.File("robot.w3d");
};

TEST_F(PreviewDialogTest, TitleIsTheResourceTextAndTheFileName) {
    // Both kinds of slash end the folder part, whatever the platform, and a bare file name is used
    // whole.
    const struct {
        const char* name;
        const char* title;
    } cases[] = {
        {"C:\\out\\scene.w3d", "W3D Preview - scene.w3d"},
        {"/tmp/out/robot.w3d", "W3D Preview - robot.w3d"},
        {"robot.w3d", "W3D Preview - robot.w3d"},
    };
    for (const auto& c : cases) {
        auto* dialog = new PreviewDialog();
        // Neither the title nor the layout needs a scene, so none is converted. Without one there
        // is also nothing to write when the window closes.
        dialog->SetScene(nullptr, &options, hvx::String(c.name));
        ASSERT_EQ(dialog->OpenWindow(1, kExportFilterId, -1, -1, 0, 0, 0), 1);
        EXPECT_EQ(gui::TitleOf(Host(*dialog)), c.title);
        EXPECT_EQ(Host(*dialog).layoutId, preview_id::kLayout);
        EXPECT_EQ(dialog->CloseWindow(), 1) << "without a scene the window closes at once";
    }
}

TEST_F(PreviewDialogTest, ButtonsChooseTheToolAndAxis) {
    PreviewDialog* dialog = Open(target);
    halvex::DialogWindow& host = Host(*dialog);
    const auto toggles = [&](std::initializer_list<int32_t> ids) {
        std::vector<int32_t> states;
        for (int32_t id : ids) states.push_back(gui::GadgetOf(host, id).toggleState);
        return states;
    };
    using namespace preview_id;
    // The dialog starts with the rotate tool and the y axis.
    EXPECT_EQ(toggles({kMove, kScale, kRotate, kYAxis, kZAxis}), (std::vector<int32_t>{0, 0, 1, 1, 0}));
    EXPECT_FALSE(gui::GadgetOf(host, kMove).images[0].rgb.empty()) << "the pictures come from the res folder";
    EXPECT_FALSE(gui::GadgetOf(host, kMove).images[1].rgb.empty());
    EXPECT_EQ(dialog->Viewport().Tool(), PreviewTool::Rotate);

    // The presses follow one another on the same dialog, so each row builds on the one before.
    // Tool and axis are separate groups: choosing the z axis keeps Scale, and choosing Rotate
    // afterwards keeps z.
    const struct {
        int32_t press;
        PreviewTool tool;
        PreviewAxis axis;
        std::vector<int32_t> states;
    } cases[] = {
        {kMove, PreviewTool::Move, PreviewAxis::Y, {1, 0, 0, 1, 0}},
        {kScale, PreviewTool::Scale, PreviewAxis::Y, {0, 1, 0, 1, 0}},
        {kZAxis, PreviewTool::Scale, PreviewAxis::Z, {0, 1, 0, 0, 1}},
        {kRotate, PreviewTool::Rotate, PreviewAxis::Z, {0, 0, 1, 0, 1}},
        {kYAxis, PreviewTool::Rotate, PreviewAxis::Y, {0, 0, 1, 1, 0}},
        {kRotate, PreviewTool::Rotate, PreviewAxis::Y, {0, 0, 1, 1, 0}},  // pressed again, it stays on
        {12345, PreviewTool::Rotate, PreviewAxis::Y, {0, 0, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        // Every press is answered with 1, even the one of a button the dialog does not have, which
        // changes nothing.
        EXPECT_EQ(gui::PressGadget(host, c.press), 1);
        EXPECT_EQ(dialog->Viewport().Tool(), c.tool);
        EXPECT_EQ(dialog->Viewport().Axis(), c.axis);
        EXPECT_EQ(toggles({kMove, kScale, kRotate, kYAxis, kZAxis}), c.states);
    }
}

TEST_F(PreviewDialogTest, ViewportShowsTheSceneAndAnswersTheHost) {
    AddBox();
    PreviewDialog* dialog = Open(target);
    gui::Area& viewport = Viewport(*dialog);
    EXPECT_EQ(viewport.minimumWidth, 256);
    EXPECT_EQ(viewport.minimumHeight, 192);
    ASSERT_TRUE(dialog->Viewport().Opened()) << "the first paint opens the renderer";
    ASSERT_NE(Child(*dialog), nullptr);
    // The first picture has exactly the viewport's minimum size.
    EXPECT_EQ(Child(*dialog)->pictureWidth, 256);
    EXPECT_EQ(Child(*dialog)->pictureHeight, 192);

    EXPECT_EQ(gui::Send(Host(*dialog), &viewport, FourCc("cinf")), 1);
    ASSERT_FALSE(Host(*dialog).results.empty());
    hvx::BaseContainer answer(*Host(*dialog).results.back());
    EXPECT_EQ(answer.ContainerId(), 1);
    // The default of 0 is returned when the entry is absent, so an empty answer would fail here.
    EXPECT_EQ(answer.ReadLong(1, 0), 20);

    // Another device, or another channel, moves nothing.
    const scx::Matrix4 before = Camera(*dialog);
    // A position is waiting in the queue, so a drag started by mistake would have somewhere to go
    // and would show in the camera.
    gui::TheInterface().mouseStates.push_back({50, 50, 1, 0});
    EXPECT_EQ(gui::SendInput(viewport, {{field::kInputDevice, halvex::input::kKeyboard}, {field::kInputChannel, 1}}), 1);
    EXPECT_EQ(gui::SendInput(viewport, {{field::kInputDevice, halvex::input::kMouse}, {field::kInputChannel, 2}}), 1);
    EXPECT_TRUE(Near(Camera(*dialog), before));
    // Neither input used the queued position. It is dropped so that no later drag picks it up.
    gui::TheInterface().mouseStates.clear();
}

TEST_F(PreviewDialogTest, DragsMoveTheCameraAndAResizeResetsIt) {
    AddBox();
    PreviewDialog* dialog = Open(target);
    const scx::Matrix4 exported = Camera(*dialog);
    // A copy of the picture, to be compared byte for byte after the camera has come back.
    const std::vector<uint8_t> first = Child(*dialog)->picture;

    // A move drag that ends where it began brings the camera back; every position was drawn.
    gui::PressGadget(Host(*dialog), preview_id::kMove);
    Drag(*dialog, {100, 100}, {{140, 100}});
    EXPECT_NE(Child(*dialog)->picture, first) << "drawn after the move";
    // Starts where the previous drag ended, so the two together move from (100, 100) back to (100,
    // 100). The small tolerance covers the rounding of several added steps, which is too little to
    // alter the picture.
    Drag(*dialog, {140, 100}, {{140, 130}, {100, 130}, {100, 100}});
    EXPECT_TRUE(Near(Camera(*dialog), exported, 1e-3f));
    EXPECT_EQ(Child(*dialog)->picture, first);

    gui::PressGadget(Host(*dialog), preview_id::kRotate);
    Drag(*dialog, {100, 100}, {{130, 90}});
    EXPECT_FALSE(Near(Camera(*dialog), exported, 1e-3f));
    gui::ResizeUserArea(Viewport(*dialog), 320, 240);
    // The camera is checked after a paint at the new size.
    gui::PaintUserArea(Viewport(*dialog));
    EXPECT_TRUE(Near(Camera(*dialog), exported)) << "a new size starts again from the exported view";
    EXPECT_EQ(Child(*dialog)->pictureWidth, 320);
}

TEST_F(PreviewDialogTest, ClosingWritesTheViewAsLeftAndCancelWritesNothing) {
    AddBox();
    // Both reports are switched on, so the test can see that they are written with the file and,
    // further down, left out together with it on cancel.
    options.reportBits = kReportDump | kReportSizes;
    PreviewDialog* dialog = Open(target);
    EXPECT_FALSE(std::filesystem::exists(target)) << "nothing is written while the preview is open";
    Drag(*dialog, {100, 100}, {{120, 80}});
    // The view must be read before the dialog closes, because the scene is given up then.
    const scx::Matrix4 chosen = Camera(*dialog);

    gui::PressGadget(Host(*dialog), preview_id::kWrite);
    EXPECT_FALSE(Host(*dialog).open);
    EXPECT_EQ(dialog->Scene(), nullptr) << "the scene went with the close";
    EXPECT_TRUE(std::filesystem::exists(target + ".txt"));
    EXPECT_TRUE(std::filesystem::exists(target + ".Stats.txt"));
    e2e::W3dContents contents;
    ASSERT_TRUE(e2e::ReadW3dFile(target, contents));
    ASSERT_EQ(contents.nodes.count("defaultview"), 1u);
    const e2e::W3dMatrix& written = contents.nodes.at("defaultview").local;
    // Compares the three axes and the position. The fourth row of the matrix is left out.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(written.Column(column)[row], chosen.Column(column)[row], 1e-5f) << column << ", " << row;

    // A second close question after the write answers 0 and writes nothing again.
    std::filesystem::remove(target);
    // The file was removed just before, so a second write would show by its return.
    EXPECT_EQ(gui::Send(Host(*dialog), nullptr, halvex::message::kCloseQuery), 0);
    EXPECT_FALSE(std::filesystem::exists(target));

    const std::string cancelled = folder_.File("cancelled.w3d");
    PreviewDialog* second = Open(cancelled);
    EXPECT_EQ(PreviewDialogs(), second) << "newest first";
    // The first dialog is closed but still on the list, behind the new one.
    EXPECT_EQ(second->Next(), dialog);
    gui::PressGadget(Host(*second), preview_id::kCancel);
    EXPECT_FALSE(Host(*second).open);
    EXPECT_EQ(second->Scene(), nullptr);
    // The options are unchanged since the first dialog, so the reports would be here too if
    // cancelling had not stopped them.
    for (const char* suffix : {"", ".txt", ".Stats.txt"}) EXPECT_FALSE(std::filesystem::exists(cancelled + suffix));
}

// The file written when the preview closes is the one the export writes at once, but for the
// default view's viewport size (the preview gives the view its window's size): showing the scene
// changes nothing of it. Turned, scaled and nested objects are where world updates could leave a
// trace in the local matrices.
TEST_F(PreviewDialogTest, TheWriteOnCloseIsTheDirectExportButForTheViewportSize) {
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    Element& holder = document->Add(halvex::kTypeNullObject, u"Holder", nullptr, {0.3f, -1.1f, 0.7f});
    // A turn of 0.7 radians about y, with x scaled by 1.3 and z by 0.9. The unequal scales pass
    // down to the children, so a local matrix worked back from a world matrix would easily differ
    // in its last bits.
    holder.EditLocal().xAxis = {1.3f * c, 0, -1.3f * s};
    holder.EditLocal().zAxis = {0.9f * s, 0, 0.9f * c};
    Element& box = document->AddCube(u"Box", &holder);
    box.EditLocal() = {{1, 2, 3}, {c, s, 0}, {-s, c, 0}, {0, 0, 1.7f}};
    Element& lamp = document->Add(halvex::kTypeLight, u"Lamp", &box, {0.5f, 4, -2});
    lamp.EditLocal().yAxis = {0, c, s};
    lamp.EditLocal().zAxis = {0, -s, c};
    document->Document().view->editorCamera->EditLocal() = {{0, 0, -9}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    // The direct export runs first with the preview off. The option is then put back, so that the
    // two runs differ in nothing but the preview.
    options.preview = 0;
    const std::string direct = folder_.File("direct.w3d");
    ASSERT_EQ(ExportToFile(document->Handle(), hvx::String(direct.c_str()), options), scx::ResultOk);
    options.preview = 1;
    PreviewDialog* dialog = Open(target);
    ASSERT_TRUE(dialog->Viewport().Opened());
    // One more paint, so the scene has been drawn repeatedly before it is written.
    gui::PaintUserArea(Viewport(*dialog));
    gui::PressGadget(Host(*dialog), preview_id::kWrite);

    e2e::W3dContents at, later;
    ASSERT_TRUE(e2e::ReadW3dFile(direct, at));
    ASSERT_TRUE(e2e::ReadW3dFile(target, later));
    ASSERT_EQ(at.blocks.size(), later.blocks.size());
    for (size_t b = 0; b < at.blocks.size(); ++b) {
        const e2e::W3dBlock& first = at.blocks[b];
        const e2e::W3dBlock& second = later.blocks[b];
        const std::string name = e2e::LeadingName(first.data);
        // Blocks are compared in order. Type and length must agree before the bytes are, since the
        // second block is read with the first one's offsets.
        ASSERT_EQ(first.type, second.type) << name;
        ASSERT_EQ(first.data.size(), second.data.size()) << name;
        // In the default view's block the viewport size follows the name, parent and property
        // strings, the local matrix, the view flags, both clips, the field of view and the offset.
        size_t sizeAt = first.data.size();
        // In every other block the offset stays at the end of the data, so the loop below leaves
        // out no byte there.
        if (first.type == scx::block_type::ViewNodeBlock && name == "defaultview") {
            size_t at = 0;
            // Each string is a 16-bit length, low byte first, followed by that many bytes, so a
            // length of 11 moves the offset on by 13.
            for (int k = 0; k < 3; ++k) at += 2 + size_t(first.data[at] | first.data[at + 1] << 8);
            // From the end of the strings to the size are 64 + 4 + 12 + 8 = 88 bytes.
            sizeAt = at + 16 * 4 + 4 + 3 * 4 + 2 * 4;
            float size[2][2];
            // Copied rather than read in place, because strings of varying length can leave the
            // floats unaligned.
            std::memcpy(size[0], &first.data[sizeAt], 8);
            std::memcpy(size[1], &second.data[sizeAt], 8);
            EXPECT_EQ(size[0][0], 1.0f);
            EXPECT_EQ(size[0][1], 1.0f);
            EXPECT_EQ(size[1][0], 256.0f) << "the viewport's width";
            EXPECT_EQ(size[1][1], 192.0f);
        }
        for (size_t i = 0; i < first.data.size(); ++i) {
            // Leaves out just the eight bytes of the width and height. Everything else must match
            // exactly, with no tolerance even for the matrices.
            if (i >= sizeAt && i < sizeAt + 8) continue;
            ASSERT_EQ(first.data[i], second.data[i]) << name << " byte " << i;
        }
    }
}

// Nobody waits for the write on close: a file that cannot be written is told on standard output.
TEST_F(PreviewDialogTest, AWriteThatFailsOnCloseIsTold) {
    // The folder named here is never created, so the file cannot be opened. The preview itself
    // still opens, because nothing is written before it closes.
    const std::string unreachable = folder_.File("missing/robot.w3d");
    PreviewDialog* dialog = Open(unreachable);
    // Capturing begins after the dialog is open, so only what the close prints is examined.
    testing::internal::CaptureStdout();
    gui::PressGadget(Host(*dialog), preview_id::kWrite);
    const std::string told = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(Host(*dialog).open) << "the dialog closes all the same";
    EXPECT_EQ(dialog->Scene(), nullptr);
    // The message is checked in two parts around the line number, which changes whenever the
    // source above it does.
    EXPECT_NE(told.find("Failed ExportSceneContext::WriteFiles : Line "), std::string::npos) << told;
    EXPECT_NE(told.find(" : Error : Invalid file. \n"), std::string::npos) << told;
}

// Here the export makes the dialog itself, since SetUp switched the preview on. The test finds it
// as the newest on the list instead of opening one.
TEST_F(PreviewDialogTest, TheExportHandsItsSceneToTheDialog) {
    AddBox();
    // Success means that the scene was converted and handed over, not that a file has been
    // written.
    ASSERT_EQ(ExportToFile(document->Handle(), hvx::String(target.c_str()), options), scx::ResultOk);
    EXPECT_FALSE(std::filesystem::exists(target)) << "the export answers before the file exists";
    PreviewDialog* dialog = PreviewDialogs();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Host(*dialog).open);
    EXPECT_NE(dialog->Scene(), nullptr);
    gui::PressGadget(Host(*dialog), preview_id::kWrite);
    EXPECT_TRUE(std::filesystem::exists(target));
}

}  // namespace
