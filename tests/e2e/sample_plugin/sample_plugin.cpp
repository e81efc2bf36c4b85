// A plug-in library for the loader's tests: on start it registers a tag and a scene saver through
// the host layer, with names from its resources, the way Sceneport does.
#include <cstdint>

#include "halvex/entry.h"
#include "hvx_main.h"
#include "hvx_register.h"
#include "hvx_resource.h"

extern "C" __attribute__((visibility("default"))) int32_t hvx_main(int32_t action, void* first, void* second,
                                                                   void* third) {
    return hvx::HostMain(action, first, second, third);
}

namespace {

class SampleTag final : public hvx::TagPluginData {};

// Answers 0 when asked to write (bit 0 of the flags), else -105.
class SampleSaver final : public hvx::SceneSaverPluginData {
public:
    int32_t Save(hvx::HostElement*, const halvex::HostFilePath*, hvx::HostElement*, int32_t flags) override {
        return flags & 1 ? 0 : -105;
    }
};

halvex::PluginObject* AllocateTag() { return hvx::ToHost(new SampleTag); }
halvex::PluginObject* AllocateSaver() { return hvx::ToHost(new SampleSaver); }

}  // namespace

bool PluginStart() {
    hvx::RegisterTagPlugin(990001, hvx::LoadResourceString(1), 1, &AllocateTag, hvx::String("Tsample"),
                           hvx::String("tag.tif"), 0);
    return hvx::RegisterSceneSaverPlugin(990002, hvx::LoadResourceString(2), 0, &AllocateSaver,
                                         hvx::String("Fsample"), hvx::String("smp"), 0);
}

bool PluginMessage(int32_t id, void*) {
    return id == halvex::kMessageLoadResources && hvx::GlobalResource().LoadFromPluginDirectory();
}

void PluginEnd() {}
