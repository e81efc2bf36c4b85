#pragma once
// General host services: message boxes, the platform, the interface colours, the active document.

#include <cstdint>

#include "_api_v7/hvx_filepath.h"
#include "_api_v7/hvx_string.h"

namespace hvx7 {

// 0 without a call when the text has no handle.
int32_t ShowMessage(const String& text, int32_t type);
int32_t PlatformKind();
// The host's millisecond timer.
int32_t HostMilliseconds();
void GuiBackgroundColor(int32_t* red, int32_t* green, int32_t* blue);
// The host's colour chooser: edits the colour in place; non-zero when the user chose one.
int32_t GeneralCall84(Vector& colour);
// Called after a preview scene was released.
void GeneralCall160();
v7::ElementObject* ActiveDocument();
// Opens the file with the system; 0 without a call when the path has no handle.
int32_t OpenFileExternally(const FilePath& path);
// Hands a plug-in to the host: the host's answer, non-zero when it took the plug-in; 0 without a call
// when the name has no handle. Hosts before 6114 are not given the record's size.
int32_t RegisterPlugin(int32_t type, int32_t id, const String& name, const void* record, int32_t size);

}  // namespace hvx7
