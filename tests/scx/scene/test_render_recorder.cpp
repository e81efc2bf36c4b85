/*
 * Makes a fixed series of layer calls and compares the recording layer's log with the expected
 * texts and results, entry by entry in call order.
 */
#include <gtest/gtest.h>

#include "render_layer_fixture.h"

namespace {

using namespace scx;
using testing_support::RenderLayerTest;

using RenderRecorderTest = RenderLayerTest;

TEST_F(RenderRecorderTest, LogsOutsideCallsWithArgumentsAndAnswers) {
    ASSERT_EQ(Initialize(), ResultOk);
    const float color[4] = {0.5f, 1, 0, 1};
    layer->SetMaterial(kColorDiffuse, color);
    layer->SetCullMode(7);
    Matrix4 model;
    model.AddTranslation(1, 2, 3);
    layer->SetModelMatrix(model);
    const uint8_t pixels[4] = {};
    layer->SetTextureData(3, 0, 0, 0, 7, 1, 1, pixels);
    layer->SetTextureFilterMin(3, kFilterLinear);  // reads the record itself: not logged

    const std::vector<std::string> texts = layer->CallTexts();
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "Initialize(" + layer->Text(context()) + ", {1, 2, 0})");
    EXPECT_EQ(texts[1], "SetMaterial(4609, (0.5, 1, 0, 1))");
    EXPECT_EQ(texts[2], "SetCullMode(7)");
    // Matrices are logged column by column, so the translation stands in the last four values.
    // Enum arguments appear as plain numbers.
    EXPECT_EQ(texts[3], "SetModelMatrix((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1))");
    EXPECT_EQ(texts[5], "SetTextureFilterMin(3, 9729)");
    // A refused call is logged as well, together with its error.
    EXPECT_EQ(layer->Calls()[2].result, ResultNotDefined);
    EXPECT_EQ(layer->Calls()[5].result, ResultOk);
    EXPECT_EQ(layer->CountOf("GetTextureRecord"), 0u);
}

}  // namespace
