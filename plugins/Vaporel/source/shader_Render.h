#pragma once
// The render protocol every shader follows around its sampling slots: the render start's environment
// channel and thread records, the thread record's filling before each sample, and the release.
// Templates over the shader's settings record and per-thread record; fields of one name mean the
// same in every shader.

#include <cstdint>
#include <optional>

#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_tables.h"
#include "halvex/v7/sample.h"
#include "shader_FieldGroups.h"
#include "shader_Protocol.h"
#include "shader_Shading.h"

namespace vaporel {

inline constexpr int32_t kCannotRender = -100;
inline constexpr int32_t kChannelHasNothing = -101;
// Bit of the instance block's `samplingBegun`: the environment channel is being sampled.
inline constexpr int32_t kEnvironmentSampling = 1;

// The host's render context in the render information; null when no render runs.
inline const v7::HostRenderContext* RenderContextOf(const void* renderInfo) {
    const auto* info = static_cast<const v7::HostRenderInfo*>(renderInfo);
    return info ? info->context : nullptr;
}

// Whether the render samples the record's environment, and the environment switched off for a
// channel with nothing to sample; a record that keeps them elsewhere overloads these beside itself.
template <typename S>
    requires requires(S& s) { s.environmentEnabled; }
bool EnvironmentWanted(const S& settings) {
    return settings.environmentEnabled != 0;
}
template <typename S>
    requires requires(S& s) { s.environmentActive; }
void EnvironmentRefused(S& settings) {
    settings.environmentActive = 0;
}

// Slot 10's shared part when a render runs: the environment channel begun when the environment is
// on, and one zeroed record per host render thread in the block. Answers the records; null with
// `answer` -100 (no record or channel, or the channel refuses) or 0 (no memory: a begun channel is
// ended again). `environmentRefused` is set when the channel has nothing to sample: the render then
// goes on without the environment term.
template <typename Thread, typename S>
Thread* StartRender(ShaderInstanceData& block, S* settings, const void* renderInfo,
                    const v7::HostRenderContext& context, bool& environmentRefused, int32_t& answer) {
    answer = kCannotRender;
    if (!settings || !EnvironmentChannelOf(*settings)) return nullptr;
    v7::ChannelObject* channel = EnvironmentChannelOf(*settings);
    bool began = false;
    if (EnvironmentWanted(*settings)) {
        const int32_t channelAnswer = hvx7::BaseChannel::BeginSampling(channel, renderInfo);
        if (channelAnswer == kChannelHasNothing) environmentRefused = true;
        else if (channelAnswer != 0) return nullptr;
        else began = true;
    }
    const int32_t threads = hvx7::HostSlot<v7::shading::ThreadCount>()(&context);
    Thread* records = AllocateThreadRecords<Thread>(block, threads);
    if (!records) {
        if (began) hvx7::BaseChannel::EndSampling(channel);
        answer = 0;
        return nullptr;
    }
    if (began) block.samplingBegun |= kEnvironmentSampling;
    answer = 1;
    return records;
}

// What a surface slot starts from: the calling thread's record, with the record being rendered set
// for the lighting models (also on the thread's first sample), the settings, the direction toward
// the viewer and the edge value: 1 - the cosine of that direction and the thread's shading normal,
// 1 from behind.
template <typename Thread, typename S>
struct SurfaceSample {
    Thread& thread;
    const S& settings;
    Triple view;
    double edge;
};

// Null for a sample without view ray, render records or a record of its thread.
template <typename Thread, typename S>
std::optional<SurfaceSample<Thread, S>> BeginSurface(ShaderInstanceData* block, v7::HostSample* sample) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return std::nullopt;
    Thread* thread = ThreadRecordOf<Thread>(*block, sample);
    const S* settings = SettingsOf<S>(block);
    if (!thread || !settings) return std::nullopt;
    thread->settings = settings;
    const Triple view = TowardViewer(*sample->viewRay);
    const double c = Dot(view, thread->*kThreadFields<Thread>.normal);
    return SurfaceSample<Thread, S>{*thread, *settings, view, c < 0.0 ? 1.0 : 1.0 - c};
}

// What the transparency slot starts from: the calling thread's record, the settings and the edge
// value: 1 - the cosine of the view ray's reversed direction and the sample's normal turned to the
// geometric normal's side of the orientation, 1 from behind.
template <typename Thread, typename S>
struct TransparencySample {
    const Thread& thread;
    const S& settings;
    double edge;
};

// Null when the slot has nothing more to do: a sample without view ray, or a block without render
// records, turns green; a sample without its thread's record or a block without record stays as it
// is; a switched-off transparency lets 1 - the amount pass.
template <typename Thread, typename S>
std::optional<TransparencySample<Thread, S>> BeginTransparency(ShaderInstanceData* block, v7::HostSample* sample) {
    if (!sample) return std::nullopt;
    if (!block || !block->threadData || !sample->viewRay) {
        sample->color = {0.0f, 1.0f, 0.0f};
        return std::nullopt;
    }
    const Thread* thread = ThreadRecordOf<Thread>(*block, sample);
    const S* settings = SettingsOf<S>(block);
    if (!thread || !settings) return std::nullopt;
    if (!settings->transparencyEnabled) {
        const auto passed = static_cast<float>(1.0 - settings->transparencyAmount);
        sample->transparency = {passed, passed, passed};
        return std::nullopt;
    }
    Triple normal = sample->normal;
    if (Dot(sample->orientation, sample->geometricNormal) < 0.0) normal = -normal;
    const double c = Dot(TowardViewer(*sample->viewRay), normal);
    return TransparencySample<Thread, S>{*thread, *settings, c < 0.0 ? 1.0 : 1.0 - c};
}

// The last argument of a render's noise calls: the render's filter pixels (as a real) times the
// shader's pixel scale times the render's filter scale.
inline float NoisePixelFactor(const v7::HostRenderContext& context, float pixelScale) {
    return static_cast<float>(static_cast<float>(context.filterPixels) * double{pixelScale} * context.filterScale);
}

// A render prepared again before the earlier one was released: that one is released first, by the
// shader's slot 11.
inline void ReleaseEarlierRender(ShaderInstanceData& block, void (*freeRender)(ShaderInstanceData*)) {
    if (block.threadData) freeRender(&block);
}

// Slot 10: with a render context, an earlier render still prepared released by `freeRender`, then
// StartRender, then `fill` (settings, context, records, count) gives the shader's records their
// start values; without one, nothing but the derived fields, and `withoutRecord` for a block without
// record. Then `precompute` derives the record's fields, and a channel with nothing to sample keeps
// the environment off. 1 ready, 0 out of memory, -100 cannot render.
template <typename Thread, typename S, typename Fill, typename Precompute>
int32_t InitRenderSlot(ShaderInstanceData* block, const void* renderInfo, Fill fill, Precompute precompute,
                       int32_t withoutRecord, void (*freeRender)(ShaderInstanceData*)) {
    if (!block) return kCannotRender;
    S* settings = SettingsOf<S>(block);
    const v7::HostRenderContext* context = RenderContextOf(renderInfo);
    bool environmentRefused = false;
    if (context) {
        ReleaseEarlierRender(*block, freeRender);
        int32_t answer = 1;
        Thread* records = StartRender<Thread>(*block, settings, renderInfo, *context, environmentRefused, answer);
        if (!records) return answer;
        fill(*settings, *context, records, block->threadCount);
    } else if (!settings) {
        return withoutRecord;
    }
    precompute(*settings);
    if (environmentRefused) EnvironmentRefused(*settings);
    return 1;
}

// Slot 11: frees the thread records and ends the environment channel's sampling if the render
// start began it.
template <typename S>
void EndRender(ShaderInstanceData* block) {
    if (!block) return;
    FreeThreadRecords(*block);
    const S* settings = SettingsOf<S>(block);
    if ((block->samplingBegun & kEnvironmentSampling) && settings && EnvironmentChannelOf(*settings)) {
        hvx7::BaseChannel::EndSampling(EnvironmentChannelOf(*settings));
    }
    block->samplingBegun &= ~kEnvironmentSampling;
}

// Slot 14: the sampling thread's record takes the sample's normal as shading normal, the direction
// toward the viewer, a pattern value of 0 and the geometric normal turned to the viewer. Nothing
// for a sample without view ray or record, or a mode other than 0 and 1.
template <typename Thread>
void PrepareThreadRecord(ShaderInstanceData* block, v7::HostSample* sample, int32_t mode) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return;
    constexpr const ThreadFields<Thread>& t = kThreadFields<Thread>;
    Thread* thread = ThreadRecordOf<Thread>(*block, sample);
    if (!thread || (mode != 0 && mode != 1)) return;
    thread->*t.normal = sample->normal;
    const Triple toViewer = TowardViewer(*sample->viewRay);
    thread->*t.view = toViewer.ToVector();
    thread->*t.noiseValue = 0.0f;
    const Triple geometric = sample->geometricNormal;
    thread->*t.facingNormal = Dot(geometric, toViewer) >= 0.0 ? sample->geometricNormal : (-geometric).ToVector();
}

}  // namespace vaporel
