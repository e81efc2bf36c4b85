#pragma once
// A test base with an initialised export scene, released before the base tears down.

#include <gtest/gtest.h>

#include "exporter/export_scene_context.h"
#include "scx/foundation/component_registry.h"

template <typename Base>
class WithExportScene : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        ASSERT_EQ(exportScene.Initialize(), scx::ResultOk);
    }
    void TearDown() override {
        exportScene.Release();
        scx::ResetComponentRegistryIndexForTests();
        Base::TearDown();
    }

    ExportSceneContext exportScene;
};
