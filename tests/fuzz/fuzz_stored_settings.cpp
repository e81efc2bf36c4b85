// Every shader's settings as a scene file stores them, read into a record that holds its defaults:
// the input's first byte picks the shader among those the library registers, the rest is the
// stream. Settings that were read are written again and must read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "_api_v7/hvx_tables.h"
#include "fuzz_host.h"
#include "host_v7.h"
#include "host_v7_serialfile.h"
#include "plugin_registry.h"
#include "shader_Register.h"

namespace {

namespace v7 = halvex::v7;

std::vector<v7::ShaderCallbackTable> RegisteredShaders() {
    std::vector<v7::ShaderCallbackTable> shaders;
    for (const halvex::RegisteredPlugin* plugin : halvex::PluginRegistry::Instance().Plugins())
        if (plugin->handle.kind == v7::kShaderPluginType) shaders.push_back(plugin->shader);
    return shaders;
}

// Reads the stream into a new record; true when the read took.
bool ReadRecord(const v7::ShaderCallbackTable& shader, std::vector<uint8_t> bytes, v7::ShaderInstanceData& block) {
    v7::SerialFileObject* file = v7::NewSerialFile(std::move(bytes), false);
    const bool read = file && shader.AllocSettings(&block) && shader.ReadSettings(&block, file);
    if (file) v7::FreeSerialFile(file);
    return read;
}

std::vector<uint8_t> WrittenRecord(const v7::ShaderCallbackTable& shader, v7::ShaderInstanceData& block) {
    v7::SerialFileObject* file = v7::NewSerialFile({}, true);
    std::vector<uint8_t> bytes;
    if (file && shader.WriteSettings(&block, file)) bytes = file->bytes;
    if (file) v7::FreeSerialFile(file);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hvx7::CopyHostTables(halvex::Host::Instance().Block7());
    for (const vaporel::ShaderRegistration registration : vaporel::ShaderRegistrations()) registration();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<v7::ShaderCallbackTable> shaders = RegisteredShaders();
    if (size == 0 || shaders.empty()) return 0;
    const fuzzing::HostCheck check;
    const v7::ShaderCallbackTable& shader = shaders[data[0] % shaders.size()];
    v7::ShaderInstanceData read{};
    if (ReadRecord(shader, std::vector<uint8_t>(data + 1, data + size), read)) {
        v7::ShaderInstanceData again{};
        if (!ReadRecord(shader, WrittenRecord(shader, read), again)) {
            std::fprintf(stderr, "settings that were read do not read back once written\n");
            std::abort();
        }
        shader.FreeSettings(&again);
    }
    shader.FreeSettings(&read);
    return 0;
}
