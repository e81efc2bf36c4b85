#pragma once
// Small services the shader units share: the library's files, a resource loaded for one task, the
// character removal of the number checks, two messages to a shader in a channel, and a pulse.

#include <cstdint>

#include "_api_v7/hvx_filepath.h"
#include "_api_v7/hvx_resource.h"
#include "_api_v7/hvx_string.h"

namespace vaporel {

namespace v7 = halvex::v7;

// The path of a file in the "Resources" folder of the library's folder.
hvx7::FilePath ResourceFile(const char* name);

// The library's resource files loaded for one task and released with the object.
class LocalResource {
public:
    LocalResource();
    ~LocalResource();
    LocalResource(const LocalResource&) = delete;
    LocalResource& operator=(const LocalResource&) = delete;

    bool Loaded() const { return loaded_; }
    // Loaded(); when not, "ERROR: 9127" is shown first.
    bool LoadedOrShown() const;
    const hvx7::PluginResource& Resource() const { return resource_; }

private:
    hvx7::PluginResource resource_;
    bool loaded_;
};

// Deletes the first occurrence of c from the text: 1, or 0 with the text unchanged when c is not in it.
int32_t RemoveFirstChar(char c, hvx7::String& text);
int32_t RemoveMinusSign(hvx7::String& text);

// Message 1009532 to the shader a channel holds: without data, and asking for an integer (0 when the
// channel is none or holds nothing).
void NotifyChannelShader(v7::ChannelObject* channel);
int32_t QueryChannelShader(v7::ChannelObject* channel);

// smoothstep(a, b, x') - smoothstep(c, d, x'), x' being x wrapped into [0, period) (x itself for a
// period of 0): for a <= b <= c <= d a pulse that rises between a and b and falls between c and d.
float PulseWave(float a, float b, float c, float d, float period, float x);

}  // namespace vaporel
