// Model nodes and the model resources they place.

#include <strings.h>

#include "exporter/builder_entries.h"
#include "scx/foundation/class_ids.h"
#include "scx/scene/model_node.h"
#include "scx/scene/model_resource.h"

using scx::ResultCode;

// Places models in the scene as two linked entries: a model resource in the model palette and a
// model node in the node palette that holds the resource's index. AddModelResource enters a
// resource the caller already has, CreateModel makes the node, and CreateModelWithResource runs
// them in that order because the node needs the index. Names are prepared separately for each
// palette.
ResultCode ExportSceneContext::AddModelResource(const char* name, scx::ModelResourceInterface* resource,
                                                uint32_t* outIndex, bool unique) {
    if (!resource || !outIndex) return scx::ResultInvalidPointer;
    EntryName entryName;
    ResultCode result = entryName.Prepare(modelPalette_, name, unique, &suffixNumbers_);
    if (scx::Failed(result)) return result;
    return EnterIntoPalette(modelPalette_, entryName.Chars(), resource, outIndex, nullptr);
}

// The name swap comes before Prepare, so "_text" itself is subject to the unique handling. The
// comparison ignores case, so "Text" and "TEXT" are swapped too, and a null name is passed on
// unchanged.
ResultCode ExportSceneContext::CreateModel(const char* name, uint32_t modelIndex, scx::NodeInterface* parent,
                                           scx::ModelNodeInterface** outModel, uint32_t* outIndex, bool unique) {
    // The name "text" is kept free: such a model is entered as "_text".
    if (name && strcasecmp(name, "text") == 0) name = "_text";
    EntryName entryName;
    ResultCode result = entryName.Prepare(nodePalette_, name, unique, &suffixNumbers_);
    if (scx::Failed(result)) return result;
    scx::ModelNodeInterface* model = nullptr;
    uint32_t index = 0;
    result = CreateEntry(scx::clsid::CSCXModel, sceneGraph_, nodePalette_, entryName.Chars(), &model, &index);
    // The node stores a signed index, and AttachMotion reads a negative one as having no resource.
    if (scx::Succeeded(result)) result = model->SetResourceIndex(static_cast<int32_t>(modelIndex));
    if (scx::Succeeded(result) && parent) result = model->SetParent(parent);
    if (scx::Failed(result)) {
        // Shared exit for a failed creation, resource index or parent; the out parameters stay
        // unwritten.
        scx::ReleaseAndClear(model);
        return result;
    }
    if (outIndex) *outIndex = index;
    HandOut(model, outModel);
    return result;
}

// outIndex receives the node's index; the resource's index stays local. The swap of "text" happens
// in CreateModel, so it affects the node's name and not the name given to the resource.
ResultCode ExportSceneContext::CreateModelWithResource(const char* name, scx::ModelResourceInterface* resource,
                                                       scx::NodeInterface* parent,
                                                       scx::ModelNodeInterface** outModel, uint32_t* outIndex,
                                                       bool unique) {
    uint32_t modelIndex = 0;
    const ResultCode result = AddModelResource(name, resource, &modelIndex, unique);
    if (scx::Failed(result)) return result;
    return CreateModel(name, modelIndex, parent, outModel, outIndex, unique);
}

ResultCode ExportSceneContext::CreateModelWithResource(const hvx::String& name,
                                                       scx::ModelResourceInterface* resource,
                                                       scx::NodeInterface* parent,
                                                       scx::ModelNodeInterface** outModel, uint32_t* outIndex,
                                                       bool unique) {
    return CreateModelWithResource(HostNameChars(name).Chars(), resource, parent, outModel, outIndex, unique);
}
