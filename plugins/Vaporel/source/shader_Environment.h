#pragma once
// The environment term of the shaders: the environment channel seen in a ray's direction, mapped by
// latitude and longitude, either along the sample's reflection ray or blurred along a fan of
// directions around it, with the record's jitter table.

#include <cstdint>

#include "halvex/v7/sample.h"
#include "shader_FieldGroups.h"
#include "shader_Jitter.h"
#include "shader_Protocol.h"
#include "shader_Triple.h"

namespace vaporel {

// The channel and the two values handed with every lookup.
struct EnvironmentChannel {
    v7::ChannelObject* channel;
    float param1, param2;
};

// The blur fan: `steps` lookups spread over `width` around the reflected direction, each moved by the
// next entry of the jitter table.
struct EnvironmentFan {
    bool blurred;
    int32_t steps;
    float width;
    const JitterTable* jitter;
};

// The record handed with every channel lookup of the sample.
v7::ChannelSampleRecord ChannelRecordOf(const v7::HostSample& sample);

// The channel's colour in the ray's direction; (0, 0, 0) without a channel.
void LookupEnvironment(Vector& out, const EnvironmentChannel& environment, const v7::HostSample& sample,
                       const v7::HostRay& ray);
// The two end directions of the blur fan around the reflected direction, turned about the axis.
void BlurFanEnds(const Vector& view, const Vector& normal, const Vector& reflected, const Vector& axis,
                 Vector& first, Vector& second, float width);

// The lookup of the sample's reflection ray, or (blurred) the sum of the fan's lookups divided by
// their count (at most the steps a render takes), times the colour; (0, 0, 0) without a reflection ray, for a count of 0, or when the
// product has no length. Each fan lookup takes the jitter entry at the cursor and advances it,
// round the table; the reflected direction is mirrored about the shading normal.
Triple EnvironmentTerm(const EnvironmentChannel& environment, const EnvironmentFan& fan, int32_t& jitterCursor,
                       const v7::HostSample& sample, const Vector& shadingNormal, const Vector& fanAxis,
                       const Triple& color);

// The term for a shader's record and thread record: blurred when the line blur and the anisotropy
// are both on.
template <typename Thread, typename S>
Triple EnvironmentTerm(Thread& thread, const S& s, const v7::HostSample& sample, const Triple& color,
                       const Vector& fanAxis) {
    constexpr const ShadingFields<S>& f = kShadingFields<S>;
    constexpr const ThreadFields<Thread>& t = kThreadFields<Thread>;
    constexpr const EnvironmentLookup<S>& l = f.lookup;
    return EnvironmentTerm({s.environmentChannel, s.*l.sampleParam1, s.*l.sampleParam2},
                           {s.*l.lineBlur != 0 && s.*f.anisotropy.enabled != 0, s.*l.fan.samples, s.*l.blur,
                            &(s.*l.fan.table)},
                           thread.*t.jitterIndex, sample, thread.*t.normal, fanAxis, color);
}

}  // namespace vaporel
