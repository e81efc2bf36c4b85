/*
 * Fills the callback table with MERKA's settings, dialog, parameter and render functions and
 * registers it under the shader's id and name.
 */
#include "MERKA_Main.h"

#include "MERKA_Dialog.h"
#include "MERKA_Parameters.h"
#include "MERKA_Render.h"
#include "MERKA_Settings.h"
#include "MERKA_Stored.h"

namespace vaporel::merka {

int32_t RegisterMerkaShader() {
    // The braces value-initialise the table, so an entry that is not assigned below does not hold
    // an indeterminate value.
    ShaderCallbackTable callbacks{};
    callbacks.AllocSettings = &AllocSettings;
    callbacks.FreeSettings = &FreeSettings;
    callbacks.CopySettings = &CopySettings;
    callbacks.CompareSettings = &CompareSettings;
    callbacks.ReadSettings = &ReadSettings;
    callbacks.WriteSettings = &WriteSettings;
    callbacks.EditSettings = &EditSettings;
    callbacks.GetShaderFlags = &GetShaderFlags;
    callbacks.HandleSettingsMessage = &HandleSettingsMessage;
    callbacks.InitRender = &InitRender;
    callbacks.FreeRender = &FreeRender;
    callbacks.GetEditorColor = &GetEditorColor;
    callbacks.PrepareSample = &PrepareSample;
    callbacks.PerturbNormal = &PerturbNormal;
    callbacks.EvaluateSurface = &EvaluateSurface;
    return RegisterShader(MERKA_SHADER_ID, "MERKA", callbacks);
}

}  // namespace vaporel::merka
