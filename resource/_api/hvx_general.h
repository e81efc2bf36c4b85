#pragma once
// General host services: progress, core messages, modelling commands, the search for texture files,
// the active document, plug-in lookup and allocation with the allocating source line.

#include <cstdint>

#include "halvex/scene.h"
#include "hvx_filename.h"

namespace hvx {

void GeneralCall112();
// Rigflip calls it with 0 at the end of a run; what it does is the host's.
void GeneralCall404(int32_t value);
// A block from the host allocator, or null; a size of 0 asks for 1 byte.
void* MemAllocDebug(uint32_t size, int32_t sourceLine, const char* sourceFile);
// The document the user works on, or null.
halvex::HostElement* ActiveDocument();
// The plug-in of the id and kind the host has, or null.
halvex::HostPlugin* FindPluginOfKind(int32_t id, int32_t kind);
void ShowProgressPercent(int32_t percent);
void BroadcastCoreMessage(int32_t id, intptr_t a, intptr_t b);
// The record holds the document and the object, and receives the result element.
bool RunModelingCommand(int32_t command, halvex::ModelingCommandRecord* record);
// True when the host found the file; its path is then in `found`.
bool LocateTextureFile(const halvex::HostElement* document, const FilePath& name, FilePath* found);

}  // namespace hvx
