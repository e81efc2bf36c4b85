/*
 * Finds the fixed English text for a result code by searching a small table from the top, with one
 * general text for codes it does not list.
 */
#include "exporter/export_scene_context.h"

const char* ResultText(scx::ResultCode result) {
    // The texts are string literals that last as long as the program, so callers may keep the
    // pointer and must not free it.
    static constexpr struct {
        scx::ResultCode result;
        const char* text;
    } kTexts[] = {
        {scx::ResultNotDefined, "Component is not defined."},
        {scx::ResultUnsupported, "Unsupport component."},
        {scx::ResultOutOfMemory, "Out of memory for creat component."},
        {scx::ResultInvalidFile, "Invalid file."},
        {scx::ResultInvalidPointer, "Invalid pointer."},
        {scx::ResultOutOfRange, "Out of range."},
        {scx::ResultAlreadyInitialized, "Component already initialized."},
        {scx::ResultNotInitialized, "Component is not initialized."},
        {scx::ResultCannotChange, "Component cannot be changed."},
        {scx::ResultAborted, "Abort error."},
        {scx::ResultWriteFailed, "Write fails."},
        {scx::ResultReadFailed, "Read fails."},
        {scx::ResultCannotFind, "Cannot find component."},
    };
    for (const auto& [code, text] : kTexts)
        if (code == result) return text;
    return "Unknown Error.";
}
