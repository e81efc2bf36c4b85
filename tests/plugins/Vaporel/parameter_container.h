#pragma once
// What a shader's parameter exchange leaves in the stand-in host's containers, and byte snapshots of
// settings records to tell what an exchange changed.

#include <cstring>
#include <utility>
#include <vector>

#include "_api_v7/hvx_basecontainer.h"
#include "host_v7_container.h"

namespace testing_support {

// The container's values in the order they were put.
inline const std::vector<std::pair<int32_t, halvex::v7::ContainerValue>>& ContainerValues(
    const hvx7::BaseContainer& container) {
    return container.Handle()->values;
}

// 'l' long, 'b' bool, 'r' real, 'v' vector.
inline char TypeOf(const halvex::v7::ContainerValue& value) {
    if (std::holds_alternative<int32_t>(value)) return 'l';
    if (std::holds_alternative<halvex::v7::BoolValue>(value)) return 'b';
    if (std::holds_alternative<float>(value)) return 'r';
    if (std::holds_alternative<halvex::Vector3Value>(value)) return 'v';
    return '?';
}

// Each of the defaults' ids with a value of its type that tells it apart: the id's last three digits
// (a long; a real plus 0.5; a vector's first component, then plus 0.25 and 0.5) or a bool turned over.
inline void PutDistinctValues(const hvx7::BaseContainer& defaults, hvx7::BaseContainer& distinct) {
    for (const auto& [id, value] : ContainerValues(defaults)) {
        const float n = static_cast<float>(id % 1000);
        switch (TypeOf(value)) {
            case 'l': distinct.WriteLong(id, id % 1000); break;
            case 'b': distinct.WriteBool(id, !defaults.ReadBool(id, false)); break;
            case 'r': distinct.WriteReal(id, n + 0.5f); break;
            default: distinct.WriteVector(id, {n, n + 0.25f, n + 0.5f}); break;
        }
    }
}

template <typename Settings>
bool SameBytes(const Settings& a, const Settings& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
template <typename Settings>
Settings Snapshot(const Settings& settings) {
    Settings copy;
    std::memcpy(&copy, &settings, sizeof copy);
    return copy;
}

}  // namespace testing_support
