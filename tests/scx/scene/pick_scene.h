#pragma once
// A small scene to pick in: the view's World root holds two unit cubes straight below the eye,
// "far" (z from -3 to -2, collected first) and "near" (z from 2 to 3), and the view looks down -Z
// from (0.25, 0.25, 10) through a 101 x 101 window whose centre pixel is (50, 50).

#include "view_fixture.h"

namespace scene_testing {

class PickSceneTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        far = CubeAt("far", -3.0f);
        near = CubeAt("near", 2.0f);
        ASSERT_EQ(view->SetRootNode(root), scx::ResultOk);
        ASSERT_EQ(view->SetSize(101.0f, 101.0f), scx::ResultOk);
        PlaceEye(view, 0.25f, 0.25f, 10.0f);
    }
    void TearDown() override {
        view->SetRootNode(nullptr);
        ViewTest::TearDown();
    }

    scx::ModelNodeInterface* CubeAt(const char* name, float z) {
        auto* model = Node<scx::ModelNodeInterface>(scx::clsid::CSCXModel, name);
        EXPECT_EQ(model->SetParent(root), scx::ResultOk);
        scx::Matrix4 at;
        at.translation.SetPoint(0.0f, 0.0f, z);
        EXPECT_EQ(model->SetLocalMatrix(&at), scx::ResultOk);
        EXPECT_EQ(model->SetResourceIndex(PlaceModel(name, {Cube(0.0f)})), scx::ResultOk);
        return model;
    }

    static constexpr float kCentre = 50.0f;  // the pixel straight below the eye

    scx::ModelNodeInterface* far = nullptr;
    scx::ModelNodeInterface* near = nullptr;
};

}  // namespace scene_testing
