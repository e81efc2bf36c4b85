#pragma once
// CSCXWriterNode: the writer of the node palette, one block per node: group, light, model (followed
// by the blocks of the node's modifier parameters) or view.

#include "scx/w3d/node_entry_index.h"
#include "scx/w3d/queued_block_writer.h"

namespace scx {

class LightNodeInterface;
class ModelNodeInterface;
class NodeInterface;
class SCXView;

class CSCXWriterNode final : public Component<CSCXWriterNode, QueuedBlockWriter> {
public:
    // Writes the node's block by its kind; a component that is no node answers ResultUnsupported.
    ResultCode AddEntry(ComponentBase* resource, const TextString* name) override;

private:
    // Name, parent name, user properties and local matrix.
    ResultCode WriteHeader(FieldWriter& fields, NodeInterface& node, const TextString& name);
    ResultCode GetParentName(NodeInterface& node, TextString* out);
    // Name of the node-palette entry holding `node` (of owner's scene graph); empty for no node.
    ResultCode GetNodeName(NodeInterface& owner, ComponentBase* node, TextString* out);
    ResultCode WriteLightNode(LightNodeInterface& node, const TextString& name);
    ResultCode WriteModelNode(ModelNodeInterface& node, const TextString& name);
    ResultCode WriteViewNode(SCXView& view, const TextString& name);
    ResultCode WriteClearValues(FieldWriter& fields, SCXView& view);
    // Root, next view and attached node names.
    ResultCode WriteViewReferences(FieldWriter& fields, SCXView& view);
    // Orthographic height and the fog settings.
    ResultCode WriteFog(FieldWriter& fields, SCXView& view);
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
