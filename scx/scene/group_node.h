#pragma once
// CSCXGroup: a pure transform node; the scene's root "World" is one.

#include "scx/scene/node_walks.h"

namespace scx {

class CSCXGroup final : public Component<CSCXGroup, WalkingNode<NodeInterface>> {
public:
    void* ExtraFace(const ComponentGuid& id) { return NodeFace(id); }
};

// Registry factory of CSCXGroup.
ResultCode CreateGroup(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
