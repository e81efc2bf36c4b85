#include "hvx_general.h"

#include "hvx_tables.h"

namespace hvx {
namespace {

const halvex::GeneralFunctions& General() { return *HostTables()->General(); }

}  // namespace

void GeneralCall112() { General().Get<halvex::general::Call112>()(); }

void ShowProgressPercent(int32_t percent) { General().Get<halvex::general::ShowProgress>()(percent); }

void BroadcastCoreMessage(int32_t id, intptr_t a, intptr_t b) {
    General().Get<halvex::general::BroadcastCoreMessage>()(id, a, b);
}

bool RunModelingCommand(int32_t command, halvex::ModelingCommandRecord* record) {
    return General().Get<halvex::general::RunModelingCommand>()(command, record) != 0;
}

bool LocateTextureFile(const halvex::HostElement* document, const FilePath& name, FilePath* found) {
    return General().Get<halvex::general::LocateTextureFile>()(document, name.Storage(), found->Storage()) != 0;
}

}  // namespace hvx
