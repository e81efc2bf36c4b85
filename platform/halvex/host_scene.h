#pragma once
// Scene families of the later edition over the stand-in's documents (document.h), and what tests
// can see of the general services they call.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "halvex/scene.h"
#include "host.h"

namespace halvex {

void InstallObjectFunctions(ObjectFunctions& table);
void InstallDocumentFunctions(DocumentFunctions& table);
void InstallElementFunctions(BaseListFunctions& baseList, ListNodeFunctions& listNode, TagFunctions& tags,
                             TextureTagFunctions& textureTags, SelectionFunctions& selections, ViewFunctions& views);
void InstallMaterialFunctions(MaterialFunctions& materials, ChannelFunctions& channels);
void InstallSceneGeneralFunctions(GeneralFunctions& table);
void InstallElementListFunctions(ListNodeFunctions& listNode, DocumentFunctions& documents);
// The description library's entries for parameter ids.
void InstallParameterIdEntries(FunctionTable<26>& library);

struct CoreMessage {
    int32_t id;
    intptr_t a, b;
};
// What plug-ins reported through the general family since the last reset.
int32_t LastProgressPercent();
// Called with every percentage a plug-in shows, until replaced or the host is reset.
void SetProgressListener(std::function<void(int32_t percent)> listener);
const std::vector<CoreMessage>& CoreMessages();
// The values plug-ins passed to general slot 404, in order.
const std::vector<int32_t>& General404Values();

}  // namespace halvex
