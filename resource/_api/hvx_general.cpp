/*
 * General host services are reached through one function table, which General() fetches again for
 * each call. Arguments pass through unchanged except an allocation size of 0, and the integer
 * answers of the modelling command and the texture search become bools.
 */
#include "hvx_general.h"

#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

const halvex::GeneralFunctions& General() { return *HostTables()->General(); }

}  // namespace

void GeneralCall112() { General().Get<halvex::general::Call112>()(); }

void GeneralCall404(int32_t value) { General().Get<halvex::general::Call404>()(value); }

void* MemAllocDebug(uint32_t size, int32_t sourceLine, const char* sourceFile) {
    // Asking for at least 1 byte keeps a null answer from meaning merely an empty request.
    return General().Get<halvex::general::Allocate>()(size == 0 ? 1 : size, sourceLine, sourceFile);
}

halvex::HostElement* ActiveDocument() { return General().Get<halvex::general::ActiveDocument>()(); }

halvex::HostPlugin* FindPluginOfKind(int32_t id, int32_t kind) {
    return General().Get<halvex::general::FindPluginOfKind>()(id, kind);
}

void ShowProgressPercent(int32_t percent) { General().Get<halvex::general::ShowProgress>()(percent); }

void BroadcastCoreMessage(int32_t id, intptr_t a, intptr_t b) {
    General().Get<halvex::general::BroadcastCoreMessage>()(id, a, b);
}

bool RunModelingCommand(int32_t command, halvex::ModelingCommandRecord* record) {
    return General().Get<halvex::general::RunModelingCommand>()(command, record) != 0;
}

bool LocateTextureFile(const halvex::HostElement* document, const FilePath& name, FilePath* found) {
    // The host writes into the record inside `found`, so it must point to a constructed FilePath;
    // null is not accepted.
    return General().Get<halvex::general::LocateTextureFile>()(document, name.Storage(), found->Storage()) != 0;
}

}  // namespace hvx
