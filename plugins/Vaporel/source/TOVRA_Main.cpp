/*
 * Fills a callback table with the settings, dialog, parameter and render functions of this shader
 * and hands it to the host under the shader's id.
 */
#include "TOVRA_Main.h"

#include "TOVRA_Dialog.h"
#include "TOVRA_Parameters.h"
#include "TOVRA_Render.h"
#include "TOVRA_Settings.h"
#include "TOVRA_Stored.h"

namespace vaporel::tovra {

int32_t RegisterTovraShader() {
    // Value-initialised, so a slot that is not assigned below holds null instead of an
    // indeterminate pointer.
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
    // The host's answer is returned unchanged, so the caller has to check it.
    return RegisterShader(TOVRA_SHADER_ID, "TOVRA", callbacks);
}

}  // namespace vaporel::tovra
