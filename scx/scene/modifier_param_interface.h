#pragma once
// The operations that every modifier-parameter block of a node's chain answers: the stamp
// operations first (Initialize binds the block and passes the scene graph on along the chain),
// then these; each kind of block lists its own operations behind them.

#include "scx/foundation/scene_resource.h"

namespace scx {

class ModifierParamInterface : public SceneResourceInterface {
public:
    // Appends `block` at the end of the chain that begins with this block; null:
    // ResultInvalidPointer.
    virtual ResultCode AppendParameter(ModifierParamInterface* block) = 0;
    // The block behind this one, with a reference added; null at the end of the chain.
    virtual ResultCode GetNextParameter(ModifierParamInterface** out) = 0;

protected:
    ~ModifierParamInterface() = default;
};

}  // namespace scx
