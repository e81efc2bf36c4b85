#pragma once
// General host services the exporter calls: progress, core messages, modelling commands and the
// search for texture files.

#include <cstdint>

#include "halvex/scene.h"
#include "hvx_filename.h"

namespace hvx {

void GeneralCall112();
void ShowProgressPercent(int32_t percent);
void BroadcastCoreMessage(int32_t id, intptr_t a, intptr_t b);
// The record holds the document and the object, and receives the result element.
bool RunModelingCommand(int32_t command, halvex::ModelingCommandRecord* record);
// True when the host found the file; its path is then in `found`.
bool LocateTextureFile(const halvex::HostElement* document, const FilePath& name, FilePath* found);

}  // namespace hvx
