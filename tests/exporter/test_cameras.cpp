/*
 * Converts cameras of a built document into views of an export scene and reads the views back to
 * check their projection, placement and parent. The tests set up elements in scene(), pass a
 * handle to ConvertCamera or ConvertDefaultView and look for the outcome in exportScene.
 * ConvertCamera takes the placement from the given matrix or from the camera itself, depending on
 * the projection. ConvertDefaultView picks a camera from the document's view and adds nothing when
 * a default view already stands, so earlier conversions into the same exportScene matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "camera_light_fixture.h"
#include "exporter/cameras_and_lights.h"

namespace {

using camera_light_testing::CamerasAndLightsTest;
using camera_light_testing::ExpectColumn;
using camera_light_testing::Identity;
using camera_light_testing::kTolerance;
using halvex::Element;

TEST_F(CamerasAndLightsTest, CamerasBecomeViewsByProjectionKind) {
    // For the orthographic rows, value times zoom is fixed within a kind: 2, 6 and 7 give 1000
    // (250 * 4, 500 * 2), while 1 and 10 give 2000 (1000 * 2). The perspective value is an angle
    // in degrees, 2 * atan(0.5) = 53.130102.
    const struct {
        int32_t projection;
        float zoom;
        bool underRoot;
        uint32_t mode;
        float value;
        scx::Vector3 xAxis, yAxis, zAxis, translation;
    } cases[] = {
        // The given matrix holds an offset (1, 2, 3) and the identity axes.
        {0, 2, false, scx::kPerspective, 53.130102f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}},
        {1, 2, false, scx::kOrthographic, 1000, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}},
        // Side views stand at the camera's own position with z negated.
        {2, 4, true, scx::kOrthographic, 250, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, {10, 20, -30}},
        {6, 2, true, scx::kOrthographic, 500, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {10, 20, -30}},
        {7, 2, true, scx::kOrthographic, 500, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {10, 20, -30}},
        {10, 2, true, scx::kOrthographic, 1000, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 20, -30}},
    };
    scx::NodeInterface* parent = nullptr;
    // A parent other than the scene root is needed to tell the two placements apart: rows with
    // underRoot set must ignore it.
    ASSERT_EQ(exportScene.CreateGroup("Rig", {}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, exportScene.GetSceneRoot(), &parent,
                                  nullptr, true),
              scx::ResultOk);
    for (const auto& c : cases) {
        // The cases share one scene, so the projection value in the name keeps their nodes apart.
        const std::string name = "Camera" + std::to_string(c.projection);
        // The camera's own position differs from the matrix offset (1, 2, 3), so the translation
        // read back shows which of the two was used.
        Element& camera = scene().Add(halvex::kTypeCamera, u"Camera", nullptr, {10, 20, 30});
        camera.camera.projection = c.projection;
        camera.camera.zoom = c.zoom;
        hvx::Matrix3x4 matrix = Identity();
        matrix.offset = {1, 2, 3};
        uint32_t index = 0;
        ASSERT_EQ(ConvertCamera(Handle(camera), matrix, &exportScene, parent, name.c_str(), &index), scx::ResultOk)
            << name;
        EXPECT_NE(index, 0u);
        scx::SCXView* view = Node<scx::SCXView>(name.c_str());
        ASSERT_NE(view, nullptr) << name;
        EXPECT_EQ(Parent(view), c.underRoot ? exportScene.GetSceneRoot() : parent) << name;
        uint32_t mode = 9;
        ASSERT_EQ(view->GetProjectionMode(&mode), scx::ResultOk);
        EXPECT_EQ(mode, c.mode) << name;
        float value = 0;
        if (c.mode == scx::kPerspective)
            ASSERT_EQ(view->GetFieldOfView(&value), scx::ResultOk);
        else
            ASSERT_EQ(view->GetOrthoHeight(&value), scx::ResultOk);
        EXPECT_NEAR(value, c.value, kTolerance) << name;
        scx::Matrix4 local;
        ASSERT_EQ(view->GetLocalMatrix(&local), scx::ResultOk);
        ExpectColumn(local.xAxis, c.xAxis, name.c_str());
        ExpectColumn(local.yAxis, c.yAxis, name.c_str());
        ExpectColumn(local.zAxis, c.zAxis, name.c_str());
        ExpectColumn(local.translation, c.translation, name.c_str());
        // The view found by name is held by reference and given back before the next case.
        view->Release();
    }
    parent->Release();
}

TEST_F(CamerasAndLightsTest, RefusedProjectionValueIsTheAnswer) {
    Element& camera = scene().Add(halvex::kTypeCamera, u"Camera");
    camera.camera.projection = 3;
    camera.camera.zoom = -1;
    // A null parent and a null index are accepted here; the result under test comes from the
    // projection and zoom alone.
    EXPECT_EQ(ConvertCamera(Handle(camera), Identity(), &exportScene, nullptr, "Camera", nullptr),
              scx::ResultOutOfRange);
}

TEST_F(CamerasAndLightsTest, DefaultViewComesFromTheViewCameraOnce) {
    Element& document = scene().Document();
    Element* editorCamera = document.view->editorCamera;
    ASSERT_NE(editorCamera, nullptr);
    editorCamera->EditLocal().offset = {0, 0, -50};
    ASSERT_EQ(ConvertDefaultView(scene().Handle(), &exportScene), scx::ResultOk);
    scx::SCXView* view = exportScene.FindDefaultView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Parent(view), exportScene.GetSceneRoot());
    scx::Matrix4 local;
    ASSERT_EQ(view->GetLocalMatrix(&local), scx::ResultOk);
    EXPECT_EQ(local.translation.z, -50.0f);

    // A second call adds nothing.
    ASSERT_EQ(ConvertDefaultView(scene().Handle(), &exportScene), scx::ResultOk);
    // A node whose name is taken gets the suffix ".1", so this name would betray a second view.
    EXPECT_FALSE(HasNode("defaultview.1"));
}

TEST_F(CamerasAndLightsTest, DefaultViewPrefersTheSceneCameraAndKeepsAnExistingOne) {
    Element& camera = scene().Add(halvex::kTypeCamera, u"Shot", nullptr, {5, 0, 0});
    // The document keeps its editor camera as well, so x = 5 can only come from the scene camera
    // having been preferred.
    scene().Document().view->sceneCamera = &camera;
    ASSERT_EQ(ConvertDefaultView(scene().Handle(), &exportScene), scx::ResultOk);
    scx::Matrix4 local;
    ASSERT_EQ(exportScene.FindDefaultView()->GetLocalMatrix(&local), scx::ResultOk);
    EXPECT_EQ(local.translation.x, 5.0f);

    // Emptying the scene lets a view of that name be placed first, which the next call must then
    // leave alone.
    exportScene.Release();
    ASSERT_EQ(exportScene.Initialize(), scx::ResultOk);
    ASSERT_EQ(ConvertCamera(Handle(camera), Identity(), &exportScene, nullptr, "DefaultView", nullptr), scx::ResultOk);
    ASSERT_EQ(ConvertDefaultView(scene().Handle(), &exportScene), scx::ResultOk);
    EXPECT_FALSE(HasNode("defaultview.1"));
}

TEST_F(CamerasAndLightsTest, DocumentWithoutViewCameraGetsNoDefaultView) {
    Element* view = scene().Document().view;
    Element* editorCamera = view->editorCamera;
    view->editorCamera = nullptr;
    // The pointer in the view is cleared first, so the document is not left holding a freed
    // camera.
    halvex::FreeElement(editorCamera);
    EXPECT_EQ(ConvertDefaultView(scene().Handle(), &exportScene), scx::ResultOk);
    EXPECT_EQ(exportScene.FindDefaultView(), nullptr);
}

}  // namespace
