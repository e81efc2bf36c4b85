/*
 * Locates and loads the library's resources, edits number texts, messages the shader in a channel
 * and computes a wrapped pulse. The functions share no state; LocalResource alone holds something,
 * from its constructor to its destructor.
 */
#include "shader_Utilities.h"

#include <cmath>

#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_general.h"

namespace vaporel {
namespace {

constexpr int32_t kChannelShaderMessage = 1009532;

double SmoothStep(double edge0, double edge1, double v) {
    if (v < edge0) return 0.0;
    // With equal edges an ordinary number returns at one of these two tests, so the division below
    // does not meet a zero span and the result is a hard step from 0 to 1.
    if (v >= edge1) return 1.0;
    const double s = (v - edge0) / (edge1 - edge0);
    return s * s * (3.0 - 2.0 * s);
}

}  // namespace

hvx7::FilePath ResourceFile(const char* name) {
    hvx7::FilePath path = hvx7::FilePathJoin(hvx7::PluginDirectory(), hvx7::FilePath(hvx7::String("Resources")));
    path.AppendComponent(hvx7::FilePath(hvx7::String(name)));
    return path;
}

LocalResource::LocalResource() : resource_{} {
    resource_.Clear();
    loaded_ = resource_.LoadFromPath(hvx7::PluginDirectory());
}

LocalResource::~LocalResource() { resource_.Release(); }

bool LocalResource::LoadedOrShown() const {
    if (!loaded_) hvx7::ShowMessage(hvx7::String("ERROR: 9127"), 0);
    return loaded_;
}

int32_t RemoveFirstChar(char c, hvx7::String& text) {
    int32_t position = 0;
    if (!text.FindCharacter(static_cast<uint8_t>(c), &position, 0)) return 0;
    text.RemoveRange(position, 1);
    return 1;
}

int32_t RemoveMinusSign(hvx7::String& text) { return RemoveFirstChar('-', text); }

void NotifyChannelShader(v7::ChannelObject* channel) {
    if (channel && hvx7::BaseChannel::HasContent(channel)) hvx7::BaseChannel::Notify(channel, kChannelShaderMessage, nullptr);
}

int32_t QueryChannelShader(v7::ChannelObject* channel) {
    if (!channel || !hvx7::BaseChannel::HasContent(channel)) return 0;
    int32_t value = 0;
    hvx7::BaseChannel::Notify(channel, kChannelShaderMessage, &value);
    return value;
}

float PulseWave(float a, float b, float c, float d, float period, float x) {
    double wrapped = x;
    if (period != 0.0f) {
        // trunc rounds toward zero, so the remainder keeps the sign of x and a negative one needs
        // one more period: x = -0.25 with period 1 gives -0.25, then 0.75.
        wrapped = x - double{period} * std::trunc(double{x} / period);
        if (wrapped < 0.0) wrapped += period;
    }
    return static_cast<float>(SmoothStep(a, b, wrapped) - SmoothStep(c, d, wrapped));
}

}  // namespace vaporel
