#pragma once
// Creation of components by class id through the library's fixed registry.

#include <cstddef>
#include <cstdint>

#include "scx/foundation/component_guid.h"
#include "scx/foundation/result_code.h"

namespace scx {

using ComponentFactory = ResultCode (*)(const ComponentGuid* interfaceId, void** out);

struct ComponentRegistryEntry {
    const char* name;
    const ComponentGuid* classId;
    uint32_t reserved;
    ComponentFactory factory;
};

// The constant table of every registered class.
extern const ComponentRegistryEntry kComponentRegistry[];
extern const std::size_t kComponentRegistrySize;

// The factory of rows whose component is not part of this library; leaves `out` untouched.
ResultCode UnsupportedComponentFactory(const ComponentGuid* interfaceId, void** out);

// Builds the index on first use, then finds the class and calls its factory.
ResultCode CreateComponentFromRegistry(const ComponentGuid* classId, const ComponentGuid* interfaceId,
                                       void** out);

// Typed form of the creation entry.
template <typename Interface>
ResultCode CreateComponent(const ComponentGuid& classId, Interface** out) {
    return CreateComponentFromRegistry(&classId, &Interface::kIid, reinterpret_cast<void**>(out));
}

// For tests: how the index is laid out, and dropping it so the next creation builds it anew.
struct ComponentRegistryIndexStats {
    bool built;
    uint32_t usedBuckets;
    uint32_t longestChain;
    uint32_t indexedRows;
};
ComponentRegistryIndexStats InspectComponentRegistryIndex();
// Gives the index's host memory back (a library does so at its end); the next creation builds it anew.
void ReleaseComponentRegistryIndex();
void ResetComponentRegistryIndexForTests();

}  // namespace scx
