#pragma once
// What the W3D benchmarks share: the stand-in host's memory and components made by factory.

#include "host.h"
#include "scx/foundation/component.h"
#include "scx/foundation/hvx_tables.h"

namespace w3d_bench {

inline void UseStandInHost() { hvx::StoreHostTables(halvex::Host::Instance().Block7950()); }

template <typename T>
T* Make(scx::ResultCode (*factory)(const scx::ComponentGuid*, void**)) {
    T* object = nullptr;
    factory(&T::kIid, reinterpret_cast<void**>(&object));
    return object;
}

}  // namespace w3d_bench
