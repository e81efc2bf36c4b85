/*
 * Fills a callback table with ZORPA's functions for the settings' life cycle, storage, editing,
 * flags and editor colour, registers it under ZORPA_SHADER_ID and passes the registration's answer
 * back unchanged.
 */
#include "ZORPA_Main.h"

#include "ZORPA_Dialog.h"
#include "ZORPA_Settings.h"
#include "ZORPA_Stored.h"

namespace vaporel::zorpa {

int32_t RegisterZorpaShader() {
    ShaderCallbackTable callbacks{};
    callbacks.AllocSettings = &AllocSettings;
    callbacks.FreeSettings = &FreeSettings;
    callbacks.CopySettings = &CopySettings;
    callbacks.CompareSettings = &CompareSettings;
    callbacks.ReadSettings = &ReadSettings;
    callbacks.WriteSettings = &WriteSettings;
    callbacks.EditSettings = &EditSettings;
    callbacks.GetShaderFlags = &GetShaderFlags;
    callbacks.GetEditorColor = &GetEditorColor;
    return RegisterShader(ZORPA_SHADER_ID, "ZORPA", callbacks);
}

}  // namespace vaporel::zorpa
