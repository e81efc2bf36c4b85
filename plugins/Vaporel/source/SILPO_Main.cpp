/*
 * Hands the host one table of SILPO's callbacks, which is how the settings, dialog and render
 * functions of the other sources get called.
 */
#include "SILPO_Main.h"

#include "SILPO_Dialog.h"
#include "SILPO_Parameters.h"
#include "SILPO_Render.h"
#include "SILPO_Settings.h"
#include "SILPO_Stored.h"

namespace vaporel::silpo {

int32_t RegisterSilpoShader() {
    // The braces clear the whole table, so a slot that is not assigned below stays null and does
    // not hold a stray pointer.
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
    callbacks.EvaluateTransparency = &EvaluateTransparency;
    return RegisterShader(SILPO_SHADER_ID, "SILPO", callbacks);
}

}  // namespace vaporel::silpo
