// ZORPA's render preparation and release, the sample's preparation, and the mask shader's record.
#include "ZORPA_Render.h"

#include <atomic>
#include <cstring>

#include "_api_v7/hvx_bitmap.h"
#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_memory.h"
#include "_api_v7/hvx_shading.h"
#include "shader_Environment.h"
#include "shader_Render.h"
#include "shader_Utilities.h"

namespace vaporel::zorpa {
namespace {

// Bit of the instance block's `samplingBegun`: the mask channel is being sampled.
constexpr int32_t kMaskSampling = 2;
// The mask's texel step, a hundredth of the image, when the channel holds a shader, has no bitmap
// or reports no size.
constexpr float kNoImageStep = 0.01f;

// What the mask channel's shader answered the render's two questions.
struct MaskAnswers {
    // These zeros stand when the layers are not blended and the shader is not asked;
    // HandToMaskShader then refuses to write.
    uintptr_t blocks = 0;
    int32_t stride = 0;
    int32_t state = 0;
};

// Asks first for the address and stride of the shader's per-thread blocks, then for its state. A
// state of 0 or below is stored as 0 and clears the stride, which is enough to make
// HandToMaskShader refuse, although the address is kept.
MaskAnswers AskMaskShader(v7::ChannelObject* channel) {
    MaskAnswers answers;
    hvx7::BaseContainer answer;
    hvx7::BaseChannel::Notify(channel, kQuorinBlocksMessage, answer.Handle());
    answers.blocks = answer.ReadAddress(kQuorinBlocksId);
    answers.stride = answer.ReadLong(kQuorinStrideId, 0);
    answers.state = QueryChannelShader(channel);
    if (answers.state > 0) {
        NotifyChannelShader(channel);
    } else {
        answers.state = 0;
        answers.stride = 0;
    }
    return answers;
}

// Ends the sampling only if this block's bit says it was begun, then clears that bit and leaves
// the others. A second call therefore does nothing, so InitRender's failure path and FreeRender
// can both use it.
void EndMaskSampling(ShaderInstanceData& block, const ZorpaSettings* s) {
    if ((block.samplingBegun & kMaskSampling) && s && s->quorinChannel) hvx7::BaseChannel::EndSampling(s->quorinChannel);
    block.samplingBegun &= ~kMaskSampling;
}

// Writes the same render-wide values into every thread's record. Matrices and texel steps are
// worked out once before the loop; a missing camera counts as the identity, and a missing output
// gives a width and height of 0.
void FillThreadRecords(const ZorpaSettings& s, const v7::HostRenderContext& context, const MaskAnswers& mask,
                       ShaderThreadData* records, int32_t count) {
    const Matrix3x4* camera = hvx7::RenderCamera(&context);
    const Matrix3x4 placement = camera ? *camera : Matrix3x4Identity();
    const Matrix3x4 inverse = Matrix3x4Inverse(placement);
    const v7::HostRenderDescription* output = hvx7::RenderOutput(&context);
    const auto pixels = static_cast<float>(context.filterPixels);
    float stepU = kNoImageStep, stepV = kNoImageStep;
    // Only a channel without a shader is asked for its bitmap. An image 512 pixels wide gives a
    // stepU of 1/512.
    if (!hvx7::BaseChannel::HasContent(s.quorinChannel)) {
        if (v7::BitmapObject* image = hvx7::BaseChannel::Bitmap(s.quorinChannel)) {
            const int32_t width = hvx7::BaseBitmap::Width(image), height = hvx7::BaseBitmap::Height(image);
            if (width > 0) stepU = 1.0f / static_cast<float>(width);
            if (height > 0) stepV = 1.0f / static_cast<float>(height);
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        ShaderThreadData& r = records[i];
        r.threadCount = count;
        r.bumpFilter1 = s.layer1.bumpFilterScale * context.filterScale * pixels;
        r.bumpFilter2 = s.layer2.bumpFilterScale * context.filterScale * pixels;
        r.viewDirection = (-Triple(placement.zAxis)).ToVector();
        r.inverseCamera = inverse;
        r.renderWidth = output ? static_cast<float>(output->outputWidth) : 0.0f;
        r.renderHeight = output ? static_cast<float>(output->outputHeight) : 0.0f;
        // The band lies centred on 0.5. A width of 0.02 gives 0.49 and 0.51, a width of 0 puts
        // both limits at 0.5, and a width of 1 spans 0 to 1.
        r.maskBandLow = (1.0f - s.maskBandWidth) * 0.5f;
        r.maskBandHigh = (1.0f - s.maskBandWidth) * -0.5f + 1.0f;
        r.quorinValue12000 = mask.blocks;
        r.quorinShaderState = mask.state;
        r.quorinValue12001 = mask.stride;
        r.maskStepU = stepU;
        r.maskStepV = stepV;
    }
}

// Used on both paths of InitRender. DeriveRenderValues does not compute the bump steps itself, so
// they are added here for each layer.
void Derive(ZorpaSettings& s) {
    DeriveRenderValues(s);
    fendo::ComputeLayerBumpStep(s, 1);
    fendo::ComputeLayerBumpStep(s, 2);
}

}  // namespace

void DeriveRenderValues(ZorpaSettings& s) {
    BuildQuorinPlacement(s);
    CopyQuorinOffsets(s);
    // Tiles of 0 give 0 instead of a division by zero.
    s.quorinInvTilesU = s.quorinTilesU != 0.0f ? 1.0f / s.quorinTilesU : 0.0f;
    s.quorinInvTilesV = s.quorinTilesV != 0.0f ? 1.0f / s.quorinTilesV : 0.0f;
    for (ZorpaLayer* layer : {&s.layer1, &s.layer2}) {
        fendo::DeriveLayerValues(*layer);
        // Turns any non-zero switch value into 1.
        layer->alphaActive = layer->alphaOn ? 1 : 0;
    }
    fendo::DeriveLayerUse(s);
}

// Order matters here: the earlier render is released, mask sampling begins, the thread records are
// made and filled, and the settings' derived values come last. Each failure after sampling has
// begun must end that sampling before returning.
int32_t InitRender(ShaderInstanceData* block, const void* renderInfo) {
    if (!block) return kCannotRender;
    ZorpaSettings* settings = SettingsOf<ZorpaSettings>(block);
    if (!settings) return kCannotRender;
    ZorpaSettings& s = *settings;
    const v7::HostRenderContext* context = RenderContextOf(renderInfo);
    // Without a context no sampling begins and no records are made; the settings are derived and
    // the call succeeds.
    if (!context) {
        Derive(s);
        return 1;
    }
    // Comes before BeginSampling because FreeRender ends the mask's sampling; released later, the
    // earlier render would take the new sampling with it.
    ReleaseEarlierRender(*block, &FreeRender);
    if (!s.quorinChannel) return kCannotRender;
    MaskAnswers mask;
    if (s.layerBlend) {
        const int32_t began = hvx7::BaseChannel::BeginSampling(s.quorinChannel, renderInfo);
        // An empty channel does not stop the render, but its bit stays unset, so EndSampling is
        // not called for it later. Any other non-zero answer does stop it.
        if (began != 0 && began != kChannelHasNothing) return kCannotRender;
        if (began == 0) block->samplingBegun |= kMaskSampling;
        mask = AskMaskShader(s.quorinChannel);
    }
    bool environmentRefused = false;
    int32_t answer = 1;
    ShaderThreadData* records =
        StartRender<ShaderThreadData>(*block, settings, renderInfo, *context, environmentRefused, answer);
    if (!records) {
        EndMaskSampling(*block, settings);
        return answer;
    }
    // Only the first record gets the two mapping objects, and FreeRender releases them from there
    // alone.
    records[0].shadingObject1 = hvx7::ShadingSlot196(nullptr);
    records[0].shadingObject2 = hvx7::ShadingSlot196(nullptr);
    FillThreadRecords(s, *context, mask, records, block->threadCount);
    // Reads the size back from the first record, so FillThreadRecords must have run before.
    s.renderResolution = {records[0].renderWidth, records[0].renderHeight, 0.0f};
    Derive(s);
    // Stays behind Derive so that the cleared environment flags have the last word over the
    // derived values.
    if (environmentRefused) EnvironmentRefused(s);
    return 1;
}

// Frees what the records own while threadData and threadCount still describe them, so EndRender
// comes last. A block without records still has its mask sampling ended.
void FreeRender(ShaderInstanceData* block) {
    if (!block) return;
    if (auto* records = static_cast<ShaderThreadData*>(block->threadData)) {
        for (int32_t i = 0; i < block->threadCount; ++i) {
            // Bound by reference so that the pointer in the record itself is cleared, not a local
            // copy.
            for (Vector*& buffer : records[i].lightBuffers) hvx7::MemFreeAndClear(&buffer);
        }
        hvx7::ShadingRelease200(&records[0].shadingObject1);
        hvx7::ShadingRelease200(&records[0].shadingObject2);
    }
    EndMaskSampling(*block, SettingsOf<ZorpaSettings>(block));
    EndRender<ZorpaSettings>(block);
}

// Stores the mode and runs the shared preparation for each valid sample; only modes 0 and 1 go on
// to set the points and layer weights.
void PrepareSample(ShaderInstanceData* block, HostSample* sample, int32_t mode) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return;
    ShaderThreadData* thread = ThreadRecordOf<ShaderThreadData>(*block, sample);
    if (!thread) return;
    thread->sampleMode = mode;
    PrepareThreadRecord<ShaderThreadData>(block, sample, mode);
    if (mode != 0 && mode != 1) return;
    thread->texturePoint = sample->surfaceCoordinates;
    thread->hitPoint = sample->position;
    // Both layers start with equal weight and marked as taking part, so a later slot has usable
    // values before the mask has been evaluated.
    thread->layerMix = 0.5f;
    thread->layer1Weighted = thread->layer2Weighted = 1;
}

std::optional<SampleRecords> BeginSample(ShaderInstanceData* block, const HostSample* sample) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return std::nullopt;
    ShaderThreadData* thread = ThreadRecordOf<ShaderThreadData>(*block, sample);
    const ZorpaSettings* settings = SettingsOf<ZorpaSettings>(block);
    if (!thread || !settings) return std::nullopt;
    // The third member is the start of the record array, where the items shared by all threads are
    // kept.
    return SampleRecords{*thread, *settings, *static_cast<ShaderThreadData*>(block->threadData)};
}

QuorinSampleRecord& QuorinSampleRecord::Reset() {
    std::fill(std::begin(vectors), std::end(vectors), Vector{});
    first = second = Matrix3x4Identity();
    return *this;
}

// Vectors 5, 8 and 11 stay zero from Reset, and the coordinate and filter size pair is stored
// twice, in 6 and 7 and again in 9 and 10. Reset leaves word144 and requestCode alone, so both are
// set here.
QuorinSampleRecord MaskSampleRecord(const ShaderThreadData& t, int32_t code) {
    QuorinSampleRecord record;
    record.Reset();
    std::copy(std::begin(t.quorinPoints), std::end(t.quorinPoints), record.vectors);
    record.vectors[4] = t.quorinFootprint;
    record.vectors[6] = t.quorinUvw[0];
    record.vectors[7] = t.quorinUvwDelta;
    record.vectors[9] = t.quorinUvw[0];
    record.vectors[10] = t.quorinUvwDelta;
    record.word144 = 0;
    record.requestCode = code;
    return record;
}

bool HandToMaskShader(const ShaderInstanceData& block, int32_t threadIndex, const QuorinSampleRecord& record) {
    const auto& first = *static_cast<const ShaderThreadData*>(block.threadData);
    if (first.quorinValue12000 == 0 || first.quorinValue12001 < static_cast<int32_t>(sizeof(record)) ||
        threadIndex < 0 || threadIndex >= block.threadCount) {
        return false;
    }
    // Each thread has its own block, so threads do not write over each other. Thread 2 with a
    // stride of 256 writes 512 bytes past the start; the product is formed in uintptr_t, not in 32
    // bits.
    auto* target = reinterpret_cast<void*>(first.quorinValue12000 +
                                           static_cast<uintptr_t>(threadIndex) * static_cast<uintptr_t>(first.quorinValue12001));
    std::memcpy(target, &record, sizeof(record));
    return true;
}

// Expects a mask channel, which InitRender demands before it starts a render. The wrap mode is
// narrowed to a signed byte and widened again, which leaves 0, 1 and 3 unchanged.
Vector SampleMask(const ZorpaSettings& s, const ShaderThreadData& t, const HostSample& sample, const Vector& uvw) {
    Vector colour{};
    const v7::ChannelSampleRecord record = ChannelRecordOf(sample);
    hvx7::HostSlot<v7::channel::Sample>()(&colour, s.quorinChannel, &sample, &uvw, &t.quorinUvwDelta,
                                          &record, t.quorinChannelContext,
                                          static_cast<int32_t>(static_cast<int8_t>(s.quorinWrapMode)),
                                          s.quorinChannelParamA, s.quorinChannelParamB);
    return colour;
}

}  // namespace vaporel::zorpa
