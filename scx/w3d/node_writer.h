#pragma once
// CSCXWriterNode: the writer of the node palette, one block per node: group, light, model (followed
// by the blocks of the node's modifier parameters) or view.

#include "scx/w3d/node_entry_index.h"
#include "scx/w3d/queued_block_writer.h"

namespace scx {

class LightNodeInterface;
class ModelNodeInterface;
class NodeInterface;

class CSCXWriterNode final : public Component<CSCXWriterNode, QueuedBlockWriter> {
public:
    // Writes the node's block by its kind; a component that is no node answers ResultUnsupported.
    ResultCode AddEntry(ComponentBase* resource, const TextString* name) override;

private:
    // Name, parent name, user properties and local matrix.
    ResultCode WriteHeader(FieldWriter& fields, NodeInterface& node, const TextString& name);
    ResultCode GetParentName(NodeInterface& node, TextString* out);
    ResultCode WriteLightNode(LightNodeInterface& node, const TextString& name);
    ResultCode WriteModelNode(ModelNodeInterface& node, const TextString& name);
    ResultCode WriteGroupNode(NodeInterface& node, const TextString& name);
    // Queues the blocks of the node's modifier parameters, in chain order.
    ResultCode WriteParameters(ModelNodeInterface& node, const TextString& name);
    // Moves every block of the writer to this writer's queue.
    ResultCode TakeBlocks(SceneWriterInterface& writer);

    NodeEntryIndex nodeEntries_;
};

// Registry factory of CSCXWriterNode.
ResultCode CreateWriterNode(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
