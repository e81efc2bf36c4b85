/*
 * Exercises a render layer's texture calls from id allocation through upload and binding to
 * deletion. SetUp initializes the fixture's layer before each test body, and the helpers Upload
 * and Resident wrap the two calls the tests repeat. Outcomes are read back through return codes,
 * the layer's State() and the texture records, which a test releases after use. Uploads through
 * the helper ask for the layer's default format, so the format tests can see what that default
 * resolves to.
 */
#include <gtest/gtest.h>

#include "render_layer_fixture.h"
#include "scx/scene/layer_registry.h"

namespace {

using namespace scx;
using testing_support::RecordedTexture;
using testing_support::RecordingRenderLayer;
using testing_support::RenderLayerTest;

class RenderLayerTexturesTest : public RenderLayerTest {
protected:
    void SetUp() override {
        RenderLayerTest::SetUp();
        ASSERT_EQ(Initialize(), ResultOk);
    }

    ResultCode Upload(uint32_t id, uint32_t width = 2, uint32_t height = 2) {
        return layer->SetTextureData(id, 0, 0, 0, kTextureFormatLayerDefault, width, height, pixels_);
    }

    uint32_t Resident(uint32_t id) {
        // Starts at 7, neither of the two valid answers, so a call that returns ResultOk without
        // writing its output fails the comparison in the test.
        uint32_t resident = 7;
        EXPECT_EQ(layer->IsTextureResident(id, &resident), ResultOk);
        return resident;
    }

private:
    // Room for the default 2 by 2 upload at four bytes a pixel. A larger size may be passed only
    // where the layer is expected to refuse it before reading pixels.
    uint8_t pixels_[16] = {};
};

TEST_F(RenderLayerTexturesTest, NewIdsComeFromTheIdManagerAndGoBackOnDelete) {
    uint32_t first = 0, second = 0, third = 0;
    ASSERT_EQ(layer->GetNewTextureId(&first), ResultOk);
    ASSERT_EQ(layer->GetNewTextureId(&second), ResultOk);
    EXPECT_GT(first, 0u);
    EXPECT_NE(first, second);
    ASSERT_EQ(Upload(first), ResultOk);
    ASSERT_EQ(layer->DeleteTexture(first), ResultOk);
    ASSERT_EQ(layer->GetNewTextureId(&third), ResultOk);
    // The deleted id is handed out again ahead of a fresh one, while second is still taken.
    EXPECT_EQ(third, first);
    EXPECT_EQ(layer->GetNewTextureId(nullptr), ResultInvalidPointer);
}

TEST_F(RenderLayerTexturesTest, UploadedTexturesAreResidentUntilDeleted) {
    EXPECT_EQ(Resident(1), 0u);
    ASSERT_EQ(Upload(1), ResultOk);
    ASSERT_EQ(Upload(65), ResultOk);  // same bucket as 1
    EXPECT_EQ(Resident(1), 1u);
    EXPECT_EQ(Resident(65), 1u);

    ASSERT_EQ(layer->DeleteTexture(65), ResultOk);
    EXPECT_EQ(Resident(65), 0u);
    EXPECT_EQ(Resident(1), 1u);
    EXPECT_EQ(layer->DeleteTexture(65), ResultCannotFind);
    EXPECT_EQ(layer->DeleteTexture(2), ResultCannotFind);
}

// Unbinding goes by id: units 0 and 4 hold texture 3 and fall back to 0, while unit 5 keeps 9.
// Texture 9 was not uploaded, so binding does not require a resident texture.
TEST_F(RenderLayerTexturesTest, DeletingATextureUnbindsItFromEveryUnit) {
    ASSERT_EQ(Upload(3), ResultOk);
    ASSERT_EQ(layer->SetActiveTexture(0, 3), ResultOk);
    ASSERT_EQ(layer->SetActiveTexture(4, 3), ResultOk);
    ASSERT_EQ(layer->SetActiveTexture(5, 9), ResultOk);
    ASSERT_EQ(layer->DeleteTexture(3), ResultOk);
    EXPECT_EQ(layer->State().textureUnits[0].boundTexture, 0u);
    EXPECT_EQ(layer->State().textureUnits[4].boundTexture, 0u);
    EXPECT_EQ(layer->State().textureUnits[5].boundTexture, 9u);
}

// Both layers hold their own texture under the same id 8, and one call must drop both. The second
// layer is created here rather than by the fixture, so the test releases it itself.
TEST_F(RenderLayerTexturesTest, DeleteTextureInAllLayersReachesEveryLayer) {
    RecordingRenderLayer* other = RecordingRenderLayer::Create();
    const RenderLayerInitParams params{1, 2, kTargetWindow};
    ASSERT_EQ(other->Initialize(context(), &params), ResultOk);
    const uint8_t pixels[4] = {};
    ASSERT_EQ(other->SetTextureData(8, 0, 0, 0, 0, 1, 1, pixels), ResultOk);
    ASSERT_EQ(Upload(8), ResultOk);

    EXPECT_EQ(DeleteTextureInAllLayers(8), ResultOk);
    EXPECT_EQ(Resident(8), 0u);
    uint32_t resident = 1;
    ASSERT_EQ(other->IsTextureResident(8, &resident), ResultOk);
    EXPECT_EQ(resident, 0u);
    other->Release();
}

// The limit is inclusive: 1024 passes and 1025 does not, for width and height separately. A
// refused upload must leave nothing behind under its id.
TEST_F(RenderLayerTexturesTest, SizesAboveTheLayerMaximumAreRefused) {
    EXPECT_EQ(layer->IsTextureWidthTooLarge(1024), 0u);
    EXPECT_EQ(layer->IsTextureWidthTooLarge(1025), 1u);
    EXPECT_EQ(layer->IsTextureHeightTooLarge(1025), 1u);
    uint32_t limit = 0;
    ASSERT_EQ(layer->GetDeviceInfo(4, &limit), ResultOk);
    EXPECT_EQ(limit, 1024u);
    EXPECT_EQ(Upload(1, 1025, 1), ResultOutOfRange);
    EXPECT_EQ(Upload(1, 1, 1025), ResultOutOfRange);
    EXPECT_EQ(Resident(1), 0u);
}

TEST_F(RenderLayerTexturesTest, FiltersLiveInTheTextureRecord) {
    ASSERT_EQ(Upload(5), ResultOk);
    ASSERT_EQ(layer->SetTextureFilterMin(5, kFilterLinearMipmapNearest), ResultOk);
    ASSERT_EQ(layer->SetTextureFilterMag(5, kFilterLinear), ResultOk);
    TextureRecord* record = nullptr;
    ASSERT_EQ(layer->GetTextureRecord(5, &record), ResultOk);
    EXPECT_EQ(record->minificationFilter, kFilterLinearMipmapNearest);
    EXPECT_EQ(record->magnificationFilter, kFilterLinear);
    EXPECT_EQ(static_cast<RecordedTexture*>(record)->format, kTextureFormatArgb8888);  // the default format
    record->Release();
}

// Format 3 is switched off in the capabilities and the layer initialized again, after which 3 is
// refused as unsupported and 6 as past the six formats 0 to 5. Format 5 is accepted, and the next
// default-format upload records it.
TEST_F(RenderLayerTexturesTest, TheDefaultFormatMustBeSupported) {
    layer->capabilities.textureFormats[3] = 0;
    ASSERT_EQ(Initialize(), ResultOk);
    EXPECT_EQ(layer->SetDefaultTextureFormat(3), ResultOutOfRange);
    EXPECT_EQ(layer->SetDefaultTextureFormat(6), ResultOutOfRange);
    ASSERT_EQ(layer->SetDefaultTextureFormat(5), ResultOk);
    uint32_t formats[6] = {};
    ASSERT_EQ(layer->GetTextureFormats(formats), ResultOk);
    EXPECT_EQ(formats[3], 0u);
    EXPECT_EQ(formats[5], 1u);
    ASSERT_EQ(Upload(2), ResultOk);
    TextureRecord* record = nullptr;
    ASSERT_EQ(layer->GetTextureRecord(2, &record), ResultOk);
    EXPECT_EQ(static_cast<RecordedTexture*>(record)->format, kTextureFormatArgb4444);
    record->Release();
}

// The setter accepts the flag 3 and answers ResultOk; the check comes when a texture is bound to
// that unit. The refused bind leaves the unit at 0, and the same bind succeeds once the flag is 0.
TEST_F(RenderLayerTexturesTest, ABadRepeatFlagIsRefusedWhenTheTextureIsBound) {
    ASSERT_EQ(layer->SetTextureRepeat(2, 1, 3), ResultOk);
    EXPECT_EQ(layer->SetActiveTexture(2, 4), ResultOutOfRange);
    EXPECT_EQ(layer->State().textureUnits[2].boundTexture, 0u);
    ASSERT_EQ(layer->SetTextureRepeat(2, 1, 0), ResultOk);
    EXPECT_EQ(layer->SetActiveTexture(2, 4), ResultOk);
}

}  // namespace
