/*
 * Runs the ZORPA render steps on single samples and checks what they leave in the sample and in
 * the per-thread record. PrepareSample resets the record, EvaluateAlpha works out the mask, the
 * layer shares and the alpha, PerturbNormal bends the normal, and EvaluateSurface writes the
 * colours; later steps read what earlier ones stored. Most tests swap the host's channel functions
 * for ones that answer from a MaskShader, reached through g_mask. That swap has to come before the
 * instance is prepared, because preparation already questions the channel. The last test renders a
 * pixel of a lit scene instead.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <cstring>
#include <vector>

#include "FENDO_Layers.h"
#include "ZORPA_Main.h"
#include "ZORPA_Render.h"
#include "_api_v7/hvx_basecontainer.h"
#include "host_v7_objects.h"
#include "image.h"
#include "support/temp_folder.h"
#include "lit_render_fixture.h"
#include "render_fixture.h"
#include "zorpa_fixture.h"

namespace {

using namespace vaporel;
using vaporel::zorpa::ShaderThreadData;
using vaporel::zorpa::ZorpaSettings;
namespace v7 = halvex::v7;

// The shader a mask channel may hold, outside the system: per-thread blocks it answers 1001257 with,
// a query answer, a content element whose third word takes request codes, a colour per lookup, and
// a bend of the sample's normal.
struct MaskShader {
    // Room for four render threads, 248 bytes each; thread i owns the bytes from 248 * i on.
    std::array<uint8_t, 4 * 248> blocks{};
    int32_t stride = 248;
    // The answer to message 1009532. Above zero the mask counts as a shader and MaskSample bends
    // the normal; at zero the mask is treated as a plain image, whose slope gives the normal.
    int32_t query = 1;
    bool answersBlocks = true;
    int32_t content[3] = {};
    std::vector<int32_t> requests;          // the content word at each lookup
    std::vector<Vector> lookups;            // where it was looked up
    // Must hold at least one colour, since the lookup caps its index at size() - 1.
    std::vector<Vector> colours{{}};        // answered in turn; the last one repeats
    Vector bentNormal{1.0f, 0.0f, 0.0f};
};
// The host's table holds plain function pointers, which cannot carry a fixture along, so the
// functions below find their data here. Non-null also tells TearDown that there are slots to put
// back.
MaskShader* g_mask = nullptr;

// Logs the message before answering, so a test can check both which questions were asked and their
// order. The block address and stride go back in the container passed as data, the query answer
// straight into an int32_t.
int32_t MaskNotify(v7::ChannelObject* channel, int32_t message, void* data) {
    channel->notified.push_back(message);
    if (message == zorpa::kQuorinBlocksMessage && g_mask->answersBlocks) {
        hvx7::BaseContainer answer(static_cast<v7::ContainerObject*>(data), true);
        answer.WriteAddress(zorpa::kQuorinBlocksId, reinterpret_cast<uintptr_t>(g_mask->blocks.data()));
        answer.WriteLong(zorpa::kQuorinStrideId, g_mask->stride);
    } else if (message == 1009532 && data) {
        *static_cast<int32_t*>(data) = g_mask->query;
    }
    return 1;
}
int32_t MaskHasContent(const v7::ChannelObject*) { return 1; }
// Hands out the three plain words as if they were an element object. The render code writes its
// request code into the third one, which MaskSample reads back.
v7::ElementObject* MaskContent(const v7::ChannelObject*) { return reinterpret_cast<v7::ElementObject*>(g_mask->content); }
std::mutex g_maskGuard;  // render threads look the mask up at once

void MaskSample(Vector* result, v7::ChannelObject*, const v7::HostSample* sample, const Vector* uvw, const Vector*,
                const v7::ChannelSampleRecord*, float, int32_t, float, float) {
    const std::lock_guard lock(g_maskGuard);
    // The number of earlier lookups picks the colour: with three colours, lookups 1 to 4 get
    // colours 0, 1, 2 and 2. Clearing lookups starts the sequence again.
    const std::size_t k = std::min(g_mask->lookups.size(), g_mask->colours.size() - 1);
    g_mask->lookups.push_back(*uvw);
    // Render threads write this word without holding g_maskGuard, so the lock does not cover it
    // and the read has to be atomic.
    g_mask->requests.push_back(std::atomic_ref<int32_t>(g_mask->content[2]).load());
    *result = g_mask->colours[k];
    // The sample arrives as const, but a mask shader reports its bend by changing the sample's
    // normal in place, so the constness is cast away.
    if (g_mask->query > 0) const_cast<v7::HostSample*>(sample)->normal = g_mask->bentNormal;
}

// Takes the sample preparation slot and does nothing, which leaves it to each test to call
// zorpa::PrepareSample with the mode it wants.
void PrepareNothing(ShaderInstanceData*, v7::HostSample*, int32_t) {}
constexpr testing_support::RenderSlots kZorpaSlots = {&zorpa::InitRender, &zorpa::FreeRender, &PrepareNothing,
                                                      &zorpa::PerturbNormal, &zorpa::EvaluateSurface};
using ZorpaRenderBase = testing_support::ShaderRenderTest<testing_support::ZorpaTest, ShaderThreadData, kZorpaSlots>;

class ZorpaRenderTest : public ZorpaRenderBase {
protected:
    // The channel table outlives the fixture while mask_ does not, so the saved functions must go
    // back before the fixture ends. Without InstallMaskShader the saved pointers are null and must
    // not be written to the table, hence the test of g_mask.
    void TearDown() override {
        if (g_mask) {
            channels().Set<v7::channel::Notify>(notify_);
            channels().Set<v7::channel::HasContent>(hasContent_);
            channels().Set<v7::channel::ContentObject>(content_);
            channels().Set<v7::channel::Sample>(sample_slot_);
            g_mask = nullptr;
        }
        ZorpaRenderBase::TearDown();
    }
    static v7::FamilyTable& channels() { return *v7::Edition7().Block()->Table(v7::Family::kChannel); }
    // Every channel holds the mask shader from here on.
    void InstallMaskShader() {
        // Call this once per test at most: a second call would save the Mask functions as the
        // host's own, and TearDown would then leave them in the table.
        g_mask = &mask_;
        notify_ = channels().Get<v7::channel::Notify>();
        hasContent_ = channels().Get<v7::channel::HasContent>();
        content_ = channels().Get<v7::channel::ContentObject>();
        sample_slot_ = channels().Get<v7::channel::Sample>();
        channels().Set<v7::channel::Notify>(&MaskNotify);
        channels().Set<v7::channel::HasContent>(&MaskHasContent);
        channels().Set<v7::channel::ContentObject>(&MaskContent);
        channels().Set<v7::channel::Sample>(&MaskSample);
    }
    // An instance prepared for a render, with `change` made to its record first.
    template <typename Change>
    ShaderInstanceData& Ready(Change change) {
        // The change has to precede Prepare, which derives values such as the band limits and the
        // inverse tile counts from the settings. A failed preparation is reported, but the block
        // is still returned.
        ShaderInstanceData& block = NewInstance();
        change(SettingsOf(block));
        EXPECT_EQ(Prepare(block), 1);
        return block;
    }
    // Runs the two steps in the order a render needs: PrepareSample sets the mode and resets the
    // mix and the weights, and EvaluateAlpha then fills in the mask's results.
    void Alpha(ShaderInstanceData& block, int32_t mode = 0) {
        zorpa::PrepareSample(&block, &sample_, mode);
        zorpa::EvaluateAlpha(&block, &sample_);
    }

    MaskShader mask_;
    v7::channel::Notify::Function notify_ = nullptr;
    v7::channel::HasContent::Function hasContent_ = nullptr;
    v7::channel::ContentObject::Function content_ = nullptr;
    v7::channel::Sample::Function sample_slot_ = nullptr;
};

TEST_F(ZorpaRenderTest, PreparationAsksTheMaskChannelOnlyWithTheBlend) {
    InstallMaskShader();
    ShaderInstanceData& unblended = Ready([](ZorpaSettings& s) { s.layerBlend = 0; });
    const ShaderThreadData& none = Thread(unblended);
    // MaskNotify logs whatever it is sent, so an empty list shows that an unblended instance
    // leaves the mask channel alone.
    EXPECT_TRUE(SettingsOf(unblended).quorinChannel->notified.empty()) << "neither begun nor asked";
    EXPECT_EQ(none.quorinValue12000, 0u);
    EXPECT_EQ(none.quorinShaderState, 0);
    EXPECT_EQ(none.quorinValue12001, 0);

    // A width of 0.02 spreads evenly around 0.5, which gives 0.49 and 0.51. The tile count of zero
    // tests the division: its inverse is expected to be 0, not infinity.
    ShaderInstanceData& blended = Ready([](ZorpaSettings& s) { s.maskBandWidth = 0.02f; s.quorinTilesU = 0.0f; });
    const ShaderThreadData& t = Thread(blended);
    EXPECT_EQ(SettingsOf(blended).quorinChannel->notified, (std::vector<int32_t>{1001257, 1009532, 1009532}));
    EXPECT_EQ(t.quorinValue12000, reinterpret_cast<uintptr_t>(mask_.blocks.data()));
    EXPECT_EQ(t.quorinShaderState, 1);
    EXPECT_EQ(t.quorinValue12001, 248);
    EXPECT_FLOAT_EQ(t.maskBandLow, 0.49f);
    EXPECT_FLOAT_EQ(t.maskBandHigh, 0.51f);
    EXPECT_EQ(t.maskStepU, 0.01f) << "a channel with a shader has no image steps";
    EXPECT_EQ(SettingsOf(blended).quorinInvTilesU, 0.0f);
    EXPECT_EQ(SettingsOf(blended).quorinInvTilesV, 1.0f);

    // When the query is answered with zero, the state and the stride are cleared though the block
    // address stays. Code that uses the blocks must therefore go by the stride or the state and
    // not by the address alone.
    mask_.query = 0;
    const ShaderThreadData& refused = Thread(Ready([](ZorpaSettings&) {}));
    EXPECT_EQ(refused.quorinShaderState, 0);
    EXPECT_EQ(refused.quorinValue12001, 0);
    EXPECT_EQ(refused.quorinValue12000, reinterpret_cast<uintptr_t>(mask_.blocks.data())) << "kept";
}

TEST_F(ZorpaRenderTest, ImageStepsOfAMaskWithoutShader) {
    testing_support::TempFolder folder;
    const std::string image = folder.File("mask.png");
    ASSERT_TRUE(halvex::SaveImageFile(halvex::Image::Blank(256, 128, false), image));
    ShaderInstanceData& block = NewInstance();
    hvx7::BaseContainer settings;
    settings.WriteString(1002, hvx7::String(image.c_str()));
    v7::ChannelObject* channel = SettingsOf(block).quorinChannel;
    hvx7::BaseChannel::WriteData(channel, settings);
    // The stand-in's channels count an image as content; the mask holds no shader here.
    auto& table = *v7::Edition7().Block()->Table(v7::Family::kChannel);
    const auto hasContent = table.Get<v7::channel::HasContent>();
    // Replaced after the image has been set and just for the preparation, which takes the steps
    // from the image size when the channel reports no content: 1/256 across and 1/128 down.
    table.Set<v7::channel::HasContent>([](const v7::ChannelObject*) { return int32_t{0}; });
    const int32_t answer = Prepare(block);
    // Put back before the assertion, since a failing ASSERT leaves the test at once and the
    // changed slot would stay in the shared table.
    table.Set<v7::channel::HasContent>(hasContent);
    ASSERT_EQ(answer, 1);
    EXPECT_FLOAT_EQ(Thread(block).maskStepU, 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(Thread(block).maskStepV, 1.0f / 128.0f);
    EXPECT_EQ(Thread(Ready([](ZorpaSettings&) {})).maskStepU, 0.01f) << "an empty mask";
}

TEST_F(ZorpaRenderTest, SamplePreparation) {
    ShaderInstanceData& block = Ready([](ZorpaSettings&) {});
    ShaderThreadData& t = Thread(block);
    // A marker that differs from the 0.5 written by mode 0, so it shows whether mode 2 stopped
    // before the reset.
    t.layerMix = 0.25f;
    zorpa::PrepareSample(&block, &sample_, 2);
    EXPECT_EQ(t.sampleMode, 2);
    EXPECT_EQ(t.layerMix, 0.25f) << "nothing else for mode 2";

    // The two normals differ on purpose. A facing normal of z -1 can come only from the geometric
    // normal turned round, as the shading normal has z -0.8.
    sample_.normal = {0.0f, 0.6f, -0.8f};
    sample_.geometricNormal = {0.0f, 0.0f, 1.0f};
    sample_.position = {1.0f, 2.0f, 3.0f};
    zorpa::PrepareSample(&block, &sample_, 0);
    EXPECT_EQ(t.sampleMode, 0);
    EXPECT_EQ(t.facingNormal.z, -1.0f) << "turned to the viewer";
    EXPECT_EQ(t.shadingNormal.y, 0.6f) << "the sample's normal as it is";
    EXPECT_EQ(t.hitPoint.z, 3.0f);
    EXPECT_EQ(t.layerMix, 0.5f);
    EXPECT_EQ(t.layer1Weighted, 1);
    EXPECT_EQ(t.layer2Weighted, 1);
}

// Copies the bytes out instead of casting the pointer, so the offset needs no alignment and no
// aliasing rule is broken. T has to be trivially copyable, and the caller keeps offset + sizeof(T)
// inside the buffer.
template <typename T>
T At(const uint8_t* bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// The record's bytes as the mask shader reads them, written into the block of the sampling thread.
TEST_F(ZorpaRenderTest, MaskSampleRecordBytes) {
    InstallMaskShader();
    ShaderInstanceData& block = Ready([](ZorpaSettings&) {});
    ShaderThreadData& t = Thread(block);
    // Each vector gets numbers of its own, so a value found at an offset tells which field was
    // written there.
    for (int k = 0; k < 4; ++k) t.quorinPoints[k] = {float(k), float(k) + 0.25f, float(k) + 0.5f};
    t.quorinFootprint = {4.0f, 5.0f, 6.0f};
    t.quorinUvw[0] = {7.0f, 8.0f, 9.0f};
    t.quorinUvwDelta = {10.0f, 11.0f, 12.0f};
    const zorpa::QuorinSampleRecord record = zorpa::MaskSampleRecord(t, 8427);
    uint8_t bytes[248];
    std::memcpy(bytes, &record, sizeof bytes);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(At<float>(bytes, 12 * k + 4), float(k) + 0.25f);
    // Each pair gives a byte offset and the first float of the vector that starts there. The
    // coordinates and their delta appear twice, at 72 and 84 and again at 108 and 120, while the
    // vectors at 60, 96 and 132 are zero.
    const std::pair<std::size_t, float> firsts[] = {{48, 4.0f}, {60, 0.0f},  {72, 7.0f},  {84, 10.0f},
                                                    {96, 0.0f}, {108, 7.0f}, {120, 10.0f}, {132, 0.0f}};
    for (const auto& [offset, value] : firsts) EXPECT_EQ(At<float>(bytes, offset), value) << offset;
    // The third float of the second delta: 120 + 2 * 4 = 128.
    EXPECT_EQ(At<float>(bytes, 128), 12.0f);
    EXPECT_EQ(At<int32_t>(bytes, 144), 0);
    // An offset of zero followed by the three unit axes. Two of these 48-byte matrices, at 148 and
    // 196, end at 244, where the code's four bytes complete the 248.
    const float identity[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(At<float>(bytes, 148 + 4 * k), identity[k]);
        EXPECT_EQ(At<float>(bytes, 196 + 4 * k), identity[k]);
    }
    EXPECT_EQ(At<int32_t>(bytes, 244), 8427);

    // The sampling thread's block (index 0), and nothing for a stride too small or no blocks.
    EXPECT_TRUE(zorpa::HandToMaskShader(block, 0, record));
    EXPECT_EQ(std::memcmp(mask_.blocks.data(), bytes, 248), 0);
    EXPECT_FALSE(zorpa::HandToMaskShader(block, 1, record)) << "one thread in this render";
    // One byte less than the record needs, the nearest stride that must be refused: writing 248
    // bytes would run into the next thread's block.
    t.quorinValue12001 = 247;
    EXPECT_FALSE(zorpa::HandToMaskShader(block, 0, record));
    t.quorinValue12001 = 248;
    t.quorinValue12000 = 0;
    EXPECT_FALSE(zorpa::HandToMaskShader(block, 0, record));
}

// Alpha and shares (mode 0), as the mask and the layers' alpha sections give them.
TEST_F(ZorpaRenderTest, AlphaAndShares) {
    // Without the blend, the edited layer alone gives the alpha and the share. With it, layer 1's
    // share is its amount times 1 - w: 0.5 * 0.5 = 0.25 in the fifth row. A layer of no weight is
    // dropped in rows three and four, where both alpha sections are off, but the last row keeps
    // layer 2 at w = 0 because they are on. Its amount of 3 stays 3 in the share while the alpha
    // stops at 1.
    const struct {
        int32_t blend, edited;
        bool alpha1, alpha2;
        float amount1, amount2;
        float mask;  // the mask's grey
        float alpha, share1;
        int32_t weighted1, weighted2;
    } cases[] = {
        {0, 0, false, false, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1, 0},
        {0, 1, false, true, 1.0f, 0.4f, 0.0f, 0.4f, 0.0f, 0, 1},
        {1, 0, false, false, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1, 0},   // w = 0: layer 2 not needed
        {1, 0, false, false, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0, 1},   // w = 1
        {1, 0, true, true, 0.5f, 0.25f, 0.5f, 0.5f, 0.25f, 1, 1},   // w = 0.5
        {1, 0, true, true, 3.0f, 0.5f, 0.0f, 1.0f, 3.0f, 1, 1},     // clamped in the alpha alone
    };
    InstallMaskShader();
    mask_.query = 0;
    for (const auto& c : cases) {
        ShaderInstanceData& block = Ready([&](ZorpaSettings& s) {
            s.layerBlend = c.blend;
            s.editedLayer = c.edited;
            s.layer1.alphaOn = c.alpha1;
            s.layer2.alphaOn = c.alpha2;
            s.layer1.alphaAmount = c.amount1;
            s.layer2.alphaAmount = c.amount2;
            s.maskParam4 = 0.0f;
            // The band then runs from 0 to 1, so the ramp returns the mask's grey unchanged.
            s.maskBandWidth = 1.0f;  // w = q
        });
        mask_.colours = {{c.mask, c.mask, c.mask}};
        Alpha(block);
        const ShaderThreadData& t = Thread(block);
        EXPECT_FLOAT_EQ(sample_.alpha, c.alpha) << c.blend << c.edited << c.mask;
        EXPECT_FLOAT_EQ(t.layer1Share, c.share1) << c.blend << c.edited << c.mask;
        EXPECT_EQ(t.layer1Weighted, c.weighted1) << c.blend << c.edited << c.mask;
        EXPECT_EQ(t.layer2Weighted, c.weighted2) << c.blend << c.edited << c.mask;
        if (!c.blend) {
            EXPECT_EQ(t.layer2Share, c.edited ? c.amount2 : 0.0f);
        }
    }
    // Four of the six cases blend, and each makes one lookup; the two unblended ones must make
    // none.
    EXPECT_EQ(mask_.requests, (std::vector<int32_t>(4, 1))) << "request 1 before each mask lookup";

    // Mode 1 with the deciding layer opaque: alpha 1 before any mask work.
    ShaderInstanceData& block = Ready([](ZorpaSettings& s) { s.layer2.alphaOn = 0; });
    // Drops the lookups of the cases above, so the list can show whether this call adds one. The
    // alpha starts at 0 for the same reason: the 1 has to be written by the call.
    mask_.lookups.clear();
    sample_.alpha = 0.0f;
    Alpha(block, 1);
    EXPECT_EQ(sample_.alpha, 1.0f);
    EXPECT_TRUE(mask_.lookups.empty());
}

// The mask's points, coordinates, filter and value: 100 x the placement of the object-space points
// with a mapping record, the placement alone without; the band ramp between 0.49 and 0.51.
TEST_F(ZorpaRenderTest, MaskPointsAndValue) {
    InstallMaskShader();
    ShaderInstanceData& block = Ready([](ZorpaSettings& s) {
        s.quorinScale = {2.0f, 2.0f, 2.0f};
        s.maskParam4 = 0.0f;
        s.quorinChannelParamA = 0.5f;
        s.quorinChannelParamB = 0.5f;
    });
    const ZorpaSettings& s = SettingsOf(block);
    ShaderThreadData& t = Thread(block);
    sample_.position = sample_.referencePosition = {1.0f, 0.0f, 0.0f};
    sample_.auxiliaryPoints[0] = {1.5f, 0.0f, 0.0f};
    sample_.footprintDelta = {1.0f, -2.0f, 0.5f};
    mask_.colours = {{0.5f, 0.5f, 0.5f}};
    Alpha(block);
    // The sum of the footprint's absolute parts: 1 + 2 + 0.5 = 3.5.
    EXPECT_FLOAT_EQ(t.filterWidth, 3.5f);
    // The point lies on the x axis, so the other two axes of the placement add nothing.
    EXPECT_FLOAT_EQ(t.quorinPoints[0].x, s.quorinPlacement.xAxis.x * 1.0f + s.quorinPlacement.offset.x);
    EXPECT_FLOAT_EQ(t.quorinMaskValue, 0.5f);
    // Halfway up the ramp: (0.5 - 0.49) / 0.02 = 0.5.
    EXPECT_FLOAT_EQ(t.layerMix, 0.5f);
    EXPECT_FLOAT_EQ(t.quorinUvwDelta.z, 0.25f) << "no spread along w: A x B alone";
    EXPECT_FLOAT_EQ(t.quorinFootprint.y, -2.0f * 0.5f) << "the footprint times the axis length";
    ASSERT_EQ(mask_.lookups.size(), 1u);
    EXPECT_EQ(mask_.lookups[0].x, t.quorinUvw[0].x);

    // Identity transforms leave the point where it was, so the factor of 100 is the one difference
    // to expect from having a mapping record.
    const halvex::Matrix3x4 identity = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const v7::HostTextureSpace space = {identity, identity, {}, 0, 0, 0, 0, 0, {}};
    sample_.objectTransforms = &space;
    // Saved first, because the next Alpha call overwrites the points.
    const float placed = t.quorinPoints[0].x;
    Alpha(block);
    EXPECT_FLOAT_EQ(t.quorinPoints[0].x, 100.0f * placed);
    EXPECT_EQ(mask_.blocks[244], 0) << "the alpha's record carries code 0";
    EXPECT_FLOAT_EQ(At<float>(mask_.blocks.data(), 0), t.quorinPoints[0].x);
}

// The mask's weight on its normal on either side of the midpoint, and the shader's bend.
TEST_F(ZorpaRenderTest, MaskNormalAndItsWeight) {
    InstallMaskShader();
    ShaderInstanceData& block = Ready([](ZorpaSettings& s) {
        // With both layers' bumps off, the mask alone can bend the normal.
        s.layer1.bumpOn = s.layer2.bumpOn = 0;
        s.maskLayerParam1Layer1 = 0.1f;
        s.maskLayerParam3Layer1 = 0.4f;
        s.maskLayerParam4Layer1 = 0.5f;  // lo 0.25
        s.maskLayerParam1Layer2 = 0.2f;
        s.maskLayerParam3Layer2 = 0.6f;
        s.maskLayerParam4Layer2 = 0.5f;  // hi 0.75
    });
    ShaderThreadData& t = Thread(block);
    // Below 0.5 the weight rises from 0.1 at lo by up to 0.4: q = 0.375 is halfway, so 0.1 + 0.4 *
    // 0.5 = 0.3. From 0.5 on, layer 2's numbers apply and the weight falls from 0.2 + 0.6 = 0.8 to
    // 0.2 at hi: q = 0.625 gives 0.2 + 0.6 * 0.5 = 0.5. The midpoint itself belongs to the second
    // side, hence 0.8 and not 0.5.
    const struct {
        float q, weight;
    } cases[] = {{0.0f, 0.1f}, {0.25f, 0.1f}, {0.375f, 0.3f}, {0.5f, 0.8f}, {0.625f, 0.5f}, {1.0f, 0.2f}};
    for (const auto& c : cases) {
        // PerturbNormal changes the sample's normal, so each case has to start from a fresh one.
        sample_.normal = {0.0f, 0.0f, -1.0f};
        zorpa::PrepareSample(&block, &sample_, 0);
        // Written by hand after PrepareSample, in place of the value EvaluateAlpha would store.
        t.quorinMaskValue = c.q;
        t.layer1Share = 0.5f;
        zorpa::PerturbNormal(&block, &sample_);
        EXPECT_NEAR(t.quorinNormalWeight, c.weight, 1e-6) << c.q;
    }
    EXPECT_EQ(mask_.requests.back(), 6);
    // The code's two low bytes, lowest first: 235 + 32 * 256 = 8427.
    EXPECT_EQ(mask_.blocks[244] | mask_.blocks[245] << 8, 8427);
    EXPECT_EQ(t.quorinNormal.x, 1.0f) << "the shader's bend";
    // The last case, q = 1, left a weight of 0.2. A fifth of the way from (0, 0, -1) to (1, 0, 0)
    // is (0.2, 0, -0.8), which is then brought to unit length.
    const Triple expected = Normalized(Triple(0.0, 0.0, -1.0) + (Triple(1.0, 0.0, 0.0) - Triple(0.0, 0.0, -1.0)) * 0.2);
    EXPECT_NEAR(sample_.normal.x, expected.x, 1e-6) << "pulled toward the mask's normal";

    // Seen from behind: the record's normal turns, the sample's stays.
    sample_.normalSide = -1.0f;
    sample_.normal = {0.0f, 0.0f, -1.0f};
    zorpa::PrepareSample(&block, &sample_, 0);
    zorpa::PerturbNormal(&block, &sample_);
    EXPECT_NEAR(t.shadingNormal.x, -sample_.normal.x, 1e-6);
}

// Without the mask's shader its image's slope tilts the normal: four lookups a texel either way; equal
// colours leave the normal.
TEST_F(ZorpaRenderTest, ImageNormalFromFourLookups) {
    InstallMaskShader();
    mask_.query = 0;
    ShaderInstanceData& block = Ready([](ZorpaSettings& s) {
        s.layer1.bumpOn = s.layer2.bumpOn = 0;
        s.maskParam7 = 2.0f;
    });
    ShaderThreadData& t = Thread(block);
    zorpa::PrepareSample(&block, &sample_, 0);
    // Set after PrepareSample and without EvaluateAlpha, so the four lookups have a known centre.
    // They land 0.02 to either side of 0.5, twice the step of 0.01 that a mask with content gets.
    t.quorinUvw[0] = {0.5f, 0.5f, 0.0f};
    mask_.colours = {{0.3f, 0.3f, 0.3f}};
    zorpa::PerturbNormal(&block, &sample_);
    ASSERT_EQ(mask_.lookups.size(), 4u);
    EXPECT_FLOAT_EQ(mask_.lookups[0].x, 0.52f);
    EXPECT_FLOAT_EQ(mask_.lookups[1].x, 0.48f);
    EXPECT_FLOAT_EQ(mask_.lookups[2].y, 0.52f);
    EXPECT_FLOAT_EQ(mask_.lookups[3].y, 0.48f);
    EXPECT_NEAR(t.quorinNormal.z, -1.0f, 1e-6);
    EXPECT_NEAR(t.quorinNormal.x, 0.0f, 1e-6);

    // Also restarts the colour sequence, which MaskSample takes from the number of lookups.
    // Without this the next lookup would begin at the last colour.
    mask_.lookups.clear();
    // The order follows the lookups: plus u is black, minus u is 0.3, plus v is black, and minus v
    // repeats the last black. The slope therefore lies along u alone.
    mask_.colours = {{0.0f, 0.0f, 0.0f}, {0.3f, 0.3f, 0.3f}, {0.0f, 0.0f, 0.0f}};
    zorpa::PrepareSample(&block, &sample_, 0);
    zorpa::PerturbNormal(&block, &sample_);
    // The three channels of 0.3 add up to 0.9, whose third is 0.3. The slope becomes 3 * 0.3 / 3 *
    // 3.5 = 1.05, and (1.05, 0, -1) has length 1.45, so x is about 0.724.
    const double luminance = 0.9 * 0.33333333333333;
    const double gu = 3.0 * luminance * 0.33333333333333 * 3.5;
    const Triple expected = Normalized(Triple(gu, 0.0, -1.0));
    EXPECT_NEAR(t.quorinNormal.x, expected.x, 1e-6) << "brighter toward minus u";
}

TEST_F(ZorpaRenderTest, BorderDarkening) {
    const Triple white(1.0, 1.0, 1.0);
    // A negative balance darkens the first colour below m, a positive one the second above it, and
    // a balance or strength of zero does nothing. At -1 the border covers 0 to 0.5 and is checked
    // at its middle, 0.25, where the colour loses 0.4, half the strength of 0.8. At -0.5 it starts
    // at 0.25, so 0.2 is outside while 0.375 is the new middle.
    const struct {
        double p, q, value;
        double first, second;
    } cases[] = {
        {0.0, -1.0, 0.25, 1.0, 1.0}, {0.8, 0.0, 0.5, 1.0, 1.0},  {0.8, -1.0, 0.25, 0.6, 1.0},
        {0.8, -1.0, 0.0, 1.0, 1.0},  {0.8, -1.0, 0.5, 1.0, 1.0}, {0.8, 1.0, 0.75, 1.0, 0.6},
        {0.8, -0.5, 0.2, 1.0, 1.0},  {0.8, -0.5, 0.375, 0.6, 1.0},
    };
    for (const auto& c : cases) {
        // DarkenBorder changes the colours in place, so each case begins with white again.
        Triple first = white, second = white;
        fendo::layers::DarkenBorder({.m = 0.5, .inUse = {true, true}, .masked = true, .borderStrength = c.p,
                                     .borderBalance = c.q, .maskValue = c.value},
                                    first, second);
        EXPECT_NEAR(first.x, c.first, 1e-6) << c.p << " " << c.q << " " << c.value;
        EXPECT_NEAR(second.x, c.second, 1e-6) << c.p << " " << c.q << " " << c.value;
    }
}

// The alpha multiplies colour and reflection; the multipass outputs are written all the same.
TEST_F(ZorpaRenderTest, AlphaZeroLeavesTheColourBlack) {
    ShaderInstanceData& block = Ready([](ZorpaSettings& s) {
        s.layerBlend = 0;
        s.layer1.edgeColourOn = 1;
    });
    Vector ambient{}, facing{};
    v7::HostPassBuffers buffers{};
    buffers.ambientBuffer = &ambient;
    buffers.facingColorBuffer = &facing;
    sample_.passBuffers = &buffers;
    zorpa::PrepareSample(&block, &sample_, 0);
    zorpa::EvaluateAlpha(&block, &sample_);
    zorpa::PerturbNormal(&block, &sample_);
    // Overrides the result of EvaluateAlpha, so that EvaluateSurface alone has to deal with an
    // alpha of zero.
    sample_.alpha = 0.0f;
    // Written right before the call, so any other value afterwards must come from EvaluateSurface.
    ambient = {-1.0f, -1.0f, -1.0f};
    zorpa::EvaluateSurface(&block, &sample_);
    EXPECT_EQ(sample_.color.x, 0.0f);
    EXPECT_EQ(sample_.reflection.x, 0.0f);
    EXPECT_NE(ambient.x, -1.0f) << "multipass written";
    // The same sample with alpha 1 gives a colour, which shows that the black above came from the
    // alpha and not from a missing light.
    sample_.alpha = 1.0f;
    zorpa::EvaluateSurface(&block, &sample_);
    EXPECT_GT(sample_.color.z, 0.0f);
}

int32_t FourThreads(const v7::HostRenderContext*) { return 4; }

// Four render threads: the first to need the mask's mapping records fills them while the others
// wait, each takes the channel context, hands its records to its own block of the mask's shader and
// writes the shared request word.
TEST_F(ZorpaRenderTest, RenderThreadsShareTheMaskPreparation) {
    InstallMaskShader();
    auto& shading = *v7::Edition7().Block()->Table(v7::Family::kShading);
    const auto count = shading.Get<v7::shading::ThreadCount>();
    // The count is read while the instance is prepared, so the slot is needed for Ready alone and
    // is put back straight after. The block keeps its four records.
    shading.Set<v7::shading::ThreadCount>(&FourThreads);
    ShaderInstanceData& block = Ready([](ZorpaSettings& s) {
        s.maskSwitch = 1;
        s.maskParam3 = 0.5f;
        s.layer1.bumpOn = s.layer2.bumpOn = 1;
    });
    shading.Set<v7::shading::ThreadCount>(count);
    // Has to stop the test on failure: with fewer records, the threads started below would use
    // indices that have none.
    ASSERT_EQ(block.threadCount, 4);
    std::vector<std::thread> threads;
    for (int32_t i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            // The index selects the record and the mask block that the render steps use on this
            // thread, so it must be set before the first of them.
            v7::SetRenderThreadIndex(i);
            // The steps write alpha, normal and colour into the sample, so each thread works on
            // its own copy. The positions differ by 0.1 so that the threads' points can be told
            // apart.
            v7::HostSample sample = sample_;
            sample.position = {0.1f * float(i), 0.0f, 0.0f};
            for (int n = 0; n < 40; ++n) {
                zorpa::PrepareSample(&block, &sample, 0);
                zorpa::EvaluateAlpha(&block, &sample);
                zorpa::PerturbNormal(&block, &sample);
                zorpa::EvaluateSurface(&block, &sample);
            }
        });
    }
    // The records, blocks and lookups are read without a lock from here on, which needs all
    // threads to have ended.
    for (std::thread& thread : threads) thread.join();
    const auto* records = static_cast<const ShaderThreadData*>(block.threadData);
    // The first record holds the preparation state for all threads; 2 is its finished value.
    EXPECT_EQ(records[0].quorinPrepared, 2);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].quorinChannelContext, 0.5f) << i;
        // PerturbNormal hands its record over after EvaluateAlpha, so the code left in each block
        // is 8427 and not the alpha's 0.
        EXPECT_EQ(At<int32_t>(mask_.blocks.data(), 248 * i + 244), 8427) << i;
        EXPECT_FLOAT_EQ(At<float>(mask_.blocks.data(), 248 * i), records[i].quorinPoints[0].x) << i;
    }
    // Four threads with 40 samples each and two lookups a sample, one for the alpha and one for
    // the normal, make 320. A lookup lost or repeated between threads would change the count.
    EXPECT_EQ(mask_.lookups.size(), 4u * 40u * 2u);
}

using ZorpaLitRenderTest =
    testing_support::LitRenderTest<testing_support::ZorpaTest, &zorpa::RegisterZorpaShader, zorpa::ZORPA_SHADER_ID>;

// The floor seen from below and lit from above, along the sample's normal: the Oren-Nayar model of
// roughness 0 lights the sample's normal as the host gave it (factor 1), not the normal turned to
// the camera, which faces away from the light. The first layer alone, with nothing but its diffuse term.
TEST_F(ZorpaLitRenderTest, TheDiffuseModelLightsTheSamplesNormal) {
    ShaderInstanceData& block = NewInstance();
    ZorpaSettings& s = SettingsOf(block);
    // Leaves layer 1 as the only layer in the result, so the expected colour is that of its
    // diffuse term.
    s.layerBlend = 0;
    zorpa::ZorpaLayer& l = s.layer1;
    l.specular1On = l.specular2On = l.specular3On = l.reflectionOn = l.bumpOn = 0;
    l.diffuseModel = 1;
    // At roughness 0 the Oren-Nayar model becomes Lambert's, whose factor is the cosine between
    // the normal and the direction to the light.
    l.diffuseRoughness = l.diffuseBias = 0.0f;
    l.diffuseColour = {1.0f, 0.5f, 0.25f};
    l.diffuseBrightness = l.diffuseAmount = 1.0f;
    // The camera is below the floor and the light shines straight down. The upward normal meets
    // the light at cosine 1, while the one turned to the camera would give -1 and leave the floor
    // black.
    LookFrom({0.0, -3.0, 0.0});
    scene_.lights.push_back(halvex::render::MakeLight(halvex::render::LightKind::kDistant, {1.0, 1.0, 1.0}, {},
                                                      {0.0, -1.0, 0.0}));
    const v7::HostSample& seen = RenderPixel(block);
    EXPECT_LT(seen.normalSide, 0.0f) << "seen from behind";
    // A white light, cosine 1, and brightness and amount of 1 leave the diffuse colour as it was
    // set. Its three different parts would also show swapped channels.
    EXPECT_NEAR(seen.color.x, 1.0f, 1e-6);
    EXPECT_NEAR(seen.color.y, 0.5f, 1e-6);
    EXPECT_NEAR(seen.color.z, 0.25f, 1e-6);
}

}  // namespace
