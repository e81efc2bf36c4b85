/*
 * Fills a table with FENDO's settings, dialog, render and sampling functions and registers it with
 * the host under FENDO_SHADER_ID.
 */
#include "FENDO_Main.h"

#include "FENDO_Dialog.h"
#include "FENDO_Parameters.h"
#include "FENDO_Render.h"
#include "FENDO_Settings.h"
#include "FENDO_Stored.h"

namespace vaporel::fendo {

int32_t RegisterFendoShader() {
    // The empty braces clear the table first, so a slot not assigned below does not hold an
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
    callbacks.PerturbNormal = &PerturbNormal;
    callbacks.EvaluateSurface = &EvaluateSurface;
    // The result goes back unchanged, so the caller must check it for a refusal.
    return RegisterShader(FENDO_SHADER_ID, "FENDO", callbacks);
}

}  // namespace vaporel::fendo
