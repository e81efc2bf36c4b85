#include "FENDO_LayerCopy.h"

#include <utility>

#include "FENDO_Stored.h"
#include "_api_v7/hvx_general.h"

namespace vaporel::fendo {
namespace {

// Every field of the layer but the environment channel, which stays where it is.
void CopyLayer(const FendoLayer& from, FendoLayer& to) {
    v7::ChannelObject* const channel = to.environmentChannel;
    to = from;
    to.environmentChannel = channel;
}

}  // namespace

bool ExchangeLayers(FendoSettings& settings) {
    void* memory = hvx7::MemAlloc(sizeof(FendoSettings));
    if (!memory) {
        hvx7::ShowMessage(hvx7::String("Could Not Complete Task"), 48);
        return false;
    }
    ShaderInstanceData temporary{&ConstructFendoSettings(memory), nullptr, 0, 0};
    ShaderInstanceData working{&settings, nullptr, 0, 0};
    if (!CopySettings(&working, &temporary)) {
        FreeSettings(&temporary);
        hvx7::ShowMessage(hvx7::String("Could Not Complete Task"), 48);
        return false;
    }
    const FendoSettings& copy = *SettingsOf<FendoSettings>(&temporary);
    CopyLayer(copy.layer2, settings.layer1);
    CopyLayer(copy.layer1, settings.layer2);
    settings.bumpStepScale1 = copy.bumpStepScale2;
    settings.bumpStepScale2 = copy.bumpStepScale1;
    settings.bumpStep1 = copy.bumpStep2;
    settings.bumpStep2 = copy.bumpStep1;
    FreeSettings(&temporary);
    return true;
}

void CopyOtherLayer(FendoSettings& settings) {
    if (settings.editedLayer == 0) {
        CopyLayer(settings.layer2, settings.layer1);
        settings.bumpStepScale1 = settings.bumpStepScale2;
        settings.bumpStep1 = settings.bumpStep2;
    } else {
        CopyLayer(settings.layer1, settings.layer2);
    }
}

}  // namespace vaporel::fendo
