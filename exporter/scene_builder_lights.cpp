// Light nodes and the light resources they place.

#include "exporter/builder_entries.h"
#include "scx/foundation/class_ids.h"
#include "scx/scene/light_node.h"
#include "scx/scene/light_resource.h"

using scx::ResultCode;

// Builds a light as two palette entries: a resource in the light palette and a node in the node
// palette that refers to it by index. CreateLight runs both steps under one given name, resource
// first, because the node needs the resource's index. The name is prepared separately against the
// palette each entry goes into. A failure comes back as a result code, and a reference obtained
// before the failing step is released.
ResultCode ExportSceneContext::CreateLightResource(const char* name, scx::LightResourceInterface** outResource,
                                                   uint32_t* outIndex, bool unique) {
    EntryName entryName;
    ResultCode result = entryName.Prepare(lightPalette_, name, unique, &suffixNumbers_);
    if (scx::Failed(result)) return result;
    scx::LightResourceInterface* resource = nullptr;
    uint32_t index = 0;
    result = CreateEntry(scx::clsid::CSCXLightResource, sceneGraph_, lightPalette_, entryName.Chars(), &resource,
                         &index);
    if (scx::Failed(result)) return result;
    if (outIndex) *outIndex = index;
    HandOut(resource, outResource);
    return result;
}

ResultCode ExportSceneContext::CreateLightNode(const char* name, uint32_t lightIndex, scx::NodeInterface* parent,
                                               scx::LightNodeInterface** outLight, uint32_t* outIndex,
                                               bool unique) {
    EntryName entryName;
    ResultCode result = entryName.Prepare(nodePalette_, name, unique, &suffixNumbers_);
    if (scx::Failed(result)) return result;
    scx::LightNodeInterface* light = nullptr;
    uint32_t index = 0;
    result = CreateEntry(scx::clsid::CSCXLight, sceneGraph_, nodePalette_, entryName.Chars(), &light, &index);
    // The later steps run only while the result is still a success. A null parent skips SetParent
    // and is no error.
    if (scx::Succeeded(result)) result = light->SetResourceIndex(lightIndex);
    if (scx::Succeeded(result) && parent) result = light->SetParent(parent);
    if (scx::Failed(result)) {
        // Every failure after the name was prepared ends here, so the light's reference is dropped
        // in one place and neither out parameter is written.
        scx::ReleaseAndClear(light);
        return result;
    }
    if (outIndex) *outIndex = index;
    HandOut(light, outLight);
    return result;
}

// Both out pointers must be valid, since they are cleared before anything else. After a failure
// *outResource stays null.
ResultCode ExportSceneContext::CreateLight(const char* name, scx::NodeInterface* parent,
                                           scx::LightNodeInterface** outLight,
                                           scx::LightResourceInterface** outResource, bool unique) {
    *outLight = nullptr;
    *outResource = nullptr;
    scx::LightResourceInterface* resource = nullptr;
    uint32_t lightIndex = 0;
    ResultCode result = CreateLightResource(name, &resource, &lightIndex, unique);
    if (scx::Failed(result)) return result;
    // The node's index is not reported: nullptr goes in for outIndex, and callers reach the node
    // by pointer.
    result = CreateLightNode(name, lightIndex, parent, outLight, nullptr, unique);
    if (scx::Failed(result)) {
        // This function holds the resource reference until it is stored in *outResource, so a
        // failed node has to give it back here.
        resource->Release();
        return result;
    }
    *outResource = resource;
    return result;
}

ResultCode ExportSceneContext::CreateLight(const hvx::String& name, scx::NodeInterface* parent,
                                           scx::LightNodeInterface** outLight,
                                           scx::LightResourceInterface** outResource, bool unique) {
    return CreateLight(HostNameChars(name).Chars(), parent, outLight, outResource, unique);
}
