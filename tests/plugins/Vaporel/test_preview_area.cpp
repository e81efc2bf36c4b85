/*
 * Drives the preview area of a shader dialog against a substitute for the host's renderer, which
 * paints nothing and only records the settings and scene it is given. A test sets a scene, gives
 * the area a size, restarts the render and then stops it, which waits for it to end, before
 * reading the recorded calls. Renders may run beside the test, so the records are guarded by a
 * mutex and the renderer's answer is atomic. The tests cover the red frame drawn at a restart, the
 * settings passed on, redraw requests and missing parts of a scene.
 */
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "frame_fixture.h"
#include "host_v7_document.h"

namespace {

using namespace halvex::v7;
using testing_support::kFixtureKind;

// What the host's renderer was handed.
struct RenderCall {
    // A quality of -1 marks a field nobody filled, since 0 is a value the tests expect.
    int32_t width = 0, height = 0, quality = -1;
    bool objectHasMaterial = false;
    std::string environmentPicture;
};

class PreviewAreaTest : public testing_support::ShaderDialogTest {
protected:
    void SetUp() override {
        testing_support::ShaderDialogTest::SetUp();
        edition().documentRenderer = [this](ElementObject& scene, BitmapObject&, const ContainerObject* settings,
                                            const std::function<bool()>&) {
            RenderCall call;
            // Entries 5008 and 5009 hold the width and height, 5002 the quality. They are read
            // without a check, so a render without them breaks the test at once.
            call.width = std::get<int32_t>(*settings->Find(5008));
            call.height = std::get<int32_t>(*settings->Find(5009));
            call.quality = std::get<int32_t>(*settings->Find(5002));
            for (ElementObject* child : scene.children) {
                // The material is looked up on the first child of "Object", not on the object
                // itself.
                if (child->name == u"Object") call.objectHasMaterial = child->children.front()->material != nullptr;
                if (child->name == u"Environment") {
                    // The picture's path is entry 1002 in the settings of the material's channel
                    // 1.
                    const ContainerValue* path = child->channels.at(1)->settings->Find(1002);
                    call.environmentPicture = ToUtf8(std::get<std::u16string>(*path));
                }
            }
            // Locked only around the shared list; the scene is read beforehand without holding up
            // the test.
            const std::lock_guard lock(mutex_);
            calls_.push_back(call);
            // 0 reports a finished render, 1 an interrupted one.
            return answer_.load();
        };
        dialog_ = std::make_unique<hvx7::GuiDialog>();
        area_ = std::make_unique<vaporel::PreviewArea>(kFixtureKind);
        dialog_->OpenWindow(1, 0, -1, -1);
        ASSERT_TRUE(dialog_->BindUserArea(*area_, 44004));
    }
    void TearDown() override {
        // A render still running would call the lambda above, which uses this fixture's members,
        // so it has to end before anything is released.
        area_->StopRender();
        area_.reset();
        dialog_.reset();
        testing_support::ShaderDialogTest::TearDown();
    }

    // Renders once and waits for the render to end.
    std::vector<RenderCall> RenderOnce() {
        area_->RestartRender();
        return Settle();
    }
    // Waits for the render in progress to end; what was rendered since the last time.
    std::vector<RenderCall> Settle() {
        // Stopping waits for the render, so its record is in the list before the list is read.
        area_->StopRender();
        const std::lock_guard lock(mutex_);
        // Handing the list over and leaving an empty one means that each check sees only the
        // renders since the last one.
        return std::exchange(calls_, {});
    }
    ElementObject* Scene(const char* file) {
        return LoadDocument(hvx7::FilePath(hvx7::String((Resources() / file).c_str())), 0);
    }
    static ElementObject* LoadDocument(const hvx7::FilePath& path, int32_t flags) { return hvx7::LoadDocument(path, flags); }

    std::unique_ptr<hvx7::GuiDialog> dialog_;
    std::unique_ptr<vaporel::PreviewArea> area_;
    std::mutex mutex_;
    std::vector<RenderCall> calls_;
    std::atomic<int32_t> answer_{0};
};

TEST_F(PreviewAreaTest, RestartFramesTheOldPictureInRedAtFixedCoordinates) {
    TovraSettings& settings = NewSettings();
    area_->SetScene(Scene("Preview_Sphere.hvx"), vaporel::WorkingRecordOf(settings));
    ResizeUserArea(*area_->Handle(), 120, 100);
    // The resize may have started a render that draws as well; it must be over before the picture
    // is painted white.
    area_->StopRender();
    BitmapObject& bitmap = *area_->Picture();
    const uint8_t white[3] = {255, 255, 255};
    bitmap.image.Fill(0, 0, 119, 99, white);
    // The substitute renderer leaves the bitmap alone, so the frame is still there after the
    // render.
    RenderOnce();
    const auto red = [&bitmap](int32_t x, int32_t y) {
        const uint8_t* pixel = bitmap.image.Pixel(x, y);
        return pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0;
    };
    // The frame is two pixels thick and runs from 0 to 89 on both axes, although the bitmap is 120
    // x 100: columns 88 and 89 are red, column 90 is not.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {89, 0}, {45, 1}, {1, 45}, {88, 45}, {45, 89}, {45, 88}})
        EXPECT_TRUE(red(x, y)) << x << "," << y;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {45, 45}, {90, 0}, {100, 50}, {45, 90}, {119, 99}})
        EXPECT_FALSE(red(x, y)) << x << "," << y;
}

TEST_F(PreviewAreaTest, RenderSettingsCarryTheBitmapSizeAndTheQuality) {
    TovraSettings& settings = NewSettings();
    area_->SetScene(Scene("Preview_Sphere.hvx"), vaporel::WorkingRecordOf(settings));
    ResizeUserArea(*area_->Handle(), 90, 70);
    // Drops whatever the resize rendered, and the next line resets the counter, so the numbers
    // below belong to one render.
    Settle();
    area_->Handle()->redrawRequests = 0;
    auto calls = RenderOnce();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].width, 90);
    EXPECT_EQ(calls[0].height, 70);
    EXPECT_EQ(calls[0].quality, 0);
    EXPECT_TRUE(calls[0].objectHasMaterial);
    EXPECT_EQ(calls[0].environmentPicture, (Resources() / "environment.jpg").string());
    EXPECT_EQ(area_->Handle()->redrawRequests, 1) << "a finished render asks for a redraw";

    // Changed after the scene was set, with no second SetScene: the next render must read the
    // current settings. The setting 1 reaches the renderer as quality 2.
    settings.previewQuality = 1;
    answer_ = 1;
    calls = RenderOnce();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].quality, 2);
    // The counter was not reset, so it still shows the one request of the finished render.
    EXPECT_EQ(area_->Handle()->redrawRequests, 1) << "an interrupted render does not";
}

TEST_F(PreviewAreaTest, WhatIsMissingEndsTheRenderQuietly) {
    TovraSettings& settings = NewSettings();
    area_->SetScene(Scene("Preview_Sphere.hvx"), vaporel::WorkingRecordOf(settings));
    // The scene is there, but without a size there is nothing to render into, so the renderer is
    // never called.
    EXPECT_TRUE(RenderOnce().empty()) << "an empty bitmap: the first resize has not come";

    ResizeUserArea(*area_->Handle(), 90, 90);
    Settle();  // the scene changes only while no render runs
    area_->SetScene(nullptr, vaporel::WorkingRecordOf(settings));
    EXPECT_TRUE(RenderOnce().empty()) << "no scene";

    testing_support::TempFolder scenes;
    // Each scene lacks one part: the first has the "Environment" material but an object of another
    // name, the second has "Object" but no material. The missing material prevents the render, the
    // missing object does not.
    scenes.Write("no_object.hvx", "halvex scene\nobject Thing cube\nmaterial Environment\nsky Environment\n");
    scenes.Write("no_environment.hvx", "halvex scene\nobject Object cube\n");
    area_->SetScene(LoadDocument(hvx7::FilePath(hvx7::String(scenes.File("no_environment.hvx").c_str())), 0),
                   vaporel::WorkingRecordOf(settings));
    EXPECT_TRUE(RenderOnce().empty()) << "no \"Environment\" material";
    area_->SetScene(LoadDocument(hvx7::FilePath(hvx7::String(scenes.File("no_object.hvx").c_str())), 0),
                   vaporel::WorkingRecordOf(settings));
    const auto calls = RenderOnce();
    ASSERT_EQ(calls.size(), 1u) << "a scene without \"Object\" renders without the material";
    EXPECT_FALSE(calls[0].objectHasMaterial);
}

}  // namespace
