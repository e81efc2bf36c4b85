/*
 * HostMain takes the host's calls: initialise stores the host tables and the path, start loads
 * resources, registers shaders and builds the noise state, and end frees the noise object.
 * Initialise and end are counted in g_entryCount, so the first initialise does the storing and the
 * last matching end does the freeing. Start reads the host version, so initialise has to come
 * before it.
 */
#include "shader_Library.h"

#include "_api_v7/hvx_general.h"
#include "_api_v7/hvx_memory.h"
#include "_api_v7/hvx_resource.h"
#include "_api_v7/hvx_shading.h"
#include "_api_v7/hvx_tables.h"
#include "halvex/entry.h"
#include "shader_NoiseTables.h"
#include "shader_Random.h"

namespace vaporel {
namespace {

namespace v7 = halvex::v7;

constexpr int32_t kMinimumHostVersion = 7300;
// Written as 7.201 in the message of PluginStart.
constexpr int32_t kMinimumStartVersion = 7201;
constexpr int32_t kRefused = -3;
constexpr int32_t kLibraryTitle = 40001;  // resource string
constexpr int32_t kVersionMessageType = 48;
constexpr int32_t kNoiseOctaves = 21;
constexpr float kNoiseLacunarity = 2.1f, kNoiseExponent = 0.5f;
constexpr int32_t kNoiseSeed = 665;

int32_t g_entryCount = 0;

int32_t Initialise(const v7::HostFunctionTables* block, const char* path) {
    // Later calls answer 1 without looking at their arguments, but each raises the count, so three
    // initialise calls need three end calls.
    if (++g_entryCount != 1) return 1;
    if (!block) return kRefused;
    if (hvx7::CopyHostTables(block) < kMinimumHostVersion || !path) return kRefused;
    // A path that does not fit is refused whole: a cut path would name another folder.
    return hvx7::StorePluginPath(path) ? 1 : kRefused;
}

}  // namespace

int32_t HostMain(int32_t action, void* first, void*, void* third) {
    switch (action) {
        case halvex::kActionInitialise:
            return Initialise(static_cast<const v7::HostFunctionTables*>(first), static_cast<const char*>(third));
        case halvex::kActionStart:
            return PluginStart();
        case halvex::kActionEnd:
            if (--g_entryCount == 0) PluginEnd();
            return 1;
        case halvex::kActionQuery:
            return 2;
        default:
            return -1;
    }
}

int32_t PluginStart(std::span<const ShaderRegistration> registrations) {
    const int32_t version = hvx7::HostVersion();
    // Loaded before the version check, because the message there takes its title from a resource
    // string.
    if (!hvx7::LibraryResource().LoadFromPluginDirectory()) return 0;
    if (version < kMinimumStartVersion) {
        hvx7::ShowMessage(hvx7::StringConcat(hvx7::LoadResourceString(kLibraryTitle),
                                             hvx7::String(" requires Halvex 7.201 or higher.")),
                          kVersionMessageType);
        return 0;
    }
    // A refusal ends the start before any noise state is prepared.
    for (const ShaderRegistration registerShader : registrations) {
        if (!registerShader()) return 0;
    }
    // The host is never handed a null object: without memory the start fails here.
    HostNoiseObject = hvx7::MemAlloc(v7::kNoiseObjectSize);
    if (!HostNoiseObject) return 0;
    hvx7::HostNoiseObjectSetup(HostNoiseObject, kNoiseOctaves, kNoiseLacunarity, kNoiseExponent);
    // Both tables and the shared generator take the same fixed seed at each start, so a restart
    // begins from the same random state.
    FillNoiseCellTable(kNoiseSeed);
    FillNoiseImpulseTable(kNoiseSeed);
    SharedRandomGenerator().Seed(kNoiseSeed);
    return 1;
}

void PluginEnd() { hvx7::MemFreeAndClear(&HostNoiseObject); }

void ResetLibraryForTests() {
    // With the count at 0 the next initialise does its full work again.
    g_entryCount = 0;
    hvx7::StorePluginPath("");
    hvx7::LibraryResource().Release();
    hvx7::LibraryResource().Clear();
    PluginEnd();
}

}  // namespace vaporel
