// The builder operations of the export scene: each creates its component, initialises it with the
// scene graph, enters it under a name into its palette and attaches it to its parent.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "exporter/export_scene_context.h"
#include "exporter/scene_matrix.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

using scx::ResultCode;

ResultCode AppendNumberSuffix(scx::PaletteInterface* palette, char* destination, const char* name,
                              uint32_t capacity, uint64_t firstNumber) {
    if (!palette || !destination || !name || capacity <= kSuffixRoom) return scx::ResultInvalidPointer;
    const int kept = static_cast<int>(std::min<size_t>(std::strlen(name), capacity - kSuffixRoom));
    uint32_t found = 0;
    for (uint64_t number = firstNumber;; ++number) {
        std::snprintf(destination, capacity, "%.*s.%llu", kept, name, static_cast<unsigned long long>(number));
        const ResultCode known = palette->Find(destination, &found);
        if (known == scx::ResultCannotFind) return scx::ResultOk;
        if (scx::Failed(known)) return known;
    }
}

ResultCode MakeUniqueName(scx::PaletteInterface* palette, char* destination, const char* name, uint32_t capacity) {
    if (!palette || !destination || !name || capacity <= kSuffixRoom) return scx::ResultInvalidPointer;
    uint32_t found = 0;
    const ResultCode known = palette->Find(name, &found);
    if (scx::Succeeded(known)) return AppendNumberSuffix(palette, destination, name, capacity, 1);
    if (known != scx::ResultCannotFind) return known;
    std::snprintf(destination, capacity, "%s", name);
    return scx::ResultOk;
}

ResultCode ExportSceneContext::CreateGroup(const char* name, const scx::Vector3& translation,
                                           const scx::Vector3& xAxis, const scx::Vector3& yAxis,
                                           const scx::Vector3& zAxis, scx::NodeInterface* parent,
                                           scx::NodeInterface** outGroup, uint32_t* outIndex, bool unique) {
    char uniqueName[kBuilderNameCapacity];
    if (unique) {
        const ResultCode named = MakeUniqueName(nodePalette_, uniqueName, name, sizeof uniqueName);
        if (scx::Failed(named)) return named;
        name = uniqueName;
    }
    scx::NodeInterface* group = nullptr;
    ResultCode result = scx::CreateComponent(scx::clsid::CSCXGroup, &group);
    if (scx::Succeeded(result)) result = group->Initialize(sceneGraph_);
    if (scx::Succeeded(result) && parent) result = group->SetParent(parent);
    uint32_t index = 0;
    if (scx::Succeeded(result)) result = nodePalette_->Add(name, &index);
    if (scx::Succeeded(result)) result = nodePalette_->SetResourcePtr(index, group);
    if (scx::Succeeded(result)) {
        const scx::Matrix4 local = AffineMatrix(translation, xAxis, yAxis, zAxis);
        result = group->SetLocalMatrix(&local);
    }
    if (scx::Failed(result)) {
        scx::ReleaseAndClear(group);
        return result;
    }
    if (outIndex) *outIndex = index;
    if (outGroup)
        *outGroup = group;
    else
        group->Release();
    return result;
}

ResultCode ExportSceneContext::CreateGroup(const hvx::String& name, const scx::Vector3& translation,
                                           const scx::Vector3& xAxis, const scx::Vector3& yAxis,
                                           const scx::Vector3& zAxis, scx::NodeInterface* parent,
                                           scx::NodeInterface** outGroup, uint32_t* outIndex, bool unique) {
    char chars[kBuilderNameCapacity];
    name.ToChars(chars, sizeof chars, 0);
    return CreateGroup(chars, translation, xAxis, yAxis, zAxis, parent, outGroup, outIndex, unique);
}
