#pragma once
// Reaching the proximity side of the model nodes that model groups and pairs work on.

#include <cstdint>

#include "scx/scene/model_node.h"
#include "scx/scene/proximity_parameters.h"

namespace scx {

// The model's proximity parameters, or null (also for no model).
inline ProximityParameters* ParametersOf(ModelNodeInterface* model) {
    ProximityParameters* parameters = nullptr;
    if (model) model->GetProximityParameters(&parameters);
    return parameters;
}

// Entry `index` of a group's array: only model nodes collect themselves into it.
inline ModelNodeInterface* ModelAt(NodeInterface* const* models, uint32_t index) {
    return static_cast<ModelNodeInterface*>(models[index]);
}

}  // namespace scx
