/*
 * Fills one callback table with the functions that create, copy, store, edit and render GRUVA's
 * settings, then passes it to RegisterShader under GRUVA_SHADER_ID and returns that call's answer
 * unchanged.
 */
#include "GRUVA_Main.h"

#include "GRUVA_Dialog.h"
#include "GRUVA_Parameters.h"
#include "GRUVA_Render.h"
#include "GRUVA_Settings.h"
#include "GRUVA_Stored.h"

namespace vaporel::gruva {

int32_t RegisterGruvaShader() {
    // The empty braces value-initialise the table, so a slot that is not assigned below holds a
    // defined default instead of an indeterminate pointer.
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
    return RegisterShader(GRUVA_SHADER_ID, "GRUVA", callbacks);
}

}  // namespace vaporel::gruva
