#include "SILPO_Main.h"

#include "SILPO_Parameters.h"
#include "SILPO_Settings.h"
#include "SILPO_Stored.h"

namespace vaporel::silpo {

int32_t RegisterSilpoShader() {
    ShaderCallbackTable callbacks{};
    callbacks.AllocSettings = &AllocSettings;
    callbacks.FreeSettings = &FreeSettings;
    callbacks.CopySettings = &CopySettings;
    callbacks.CompareSettings = &CompareSettings;
    callbacks.ReadSettings = &ReadSettings;
    callbacks.WriteSettings = &WriteSettings;
    callbacks.GetShaderFlags = &GetShaderFlags;
    callbacks.HandleSettingsMessage = &HandleSettingsMessage;
    callbacks.GetEditorColor = &GetEditorColor;
    return RegisterShader(SILPO_SHADER_ID, "SILPO", callbacks);
}

}  // namespace vaporel::silpo
