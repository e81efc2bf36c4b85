#pragma once
// A scene test whose document is converted into an export scene, with the filter's defaults less
// the preview and the animation; the scene is released before the base tears down.

#include <gtest/gtest.h>

#include "exporter/document_conversion.h"
#include "exporter/export_scene_context.h"
#include "scx/foundation/component_registry.h"
#include "support/scene_builder.h"

class DocumentConversionTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        options.SetDefaults();
        options.animation = 0;
        options.preview = 0;
    }
    void TearDown() override {
        exportScene.Release();
        scx::ResetComponentRegistryIndexForTests();
        SceneTest::TearDown();
    }

    scx::ResultCode Convert() {
        EXPECT_EQ(exportScene.Initialize(), scx::ResultOk);
        return ConvertDocument(scene().Handle(), options, &exportScene).First();
    }

    ExportOptions options;
    ExportSceneContext exportScene;
};
