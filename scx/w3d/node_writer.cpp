/*
 * Encodes a node as a block on the writer's own queue. AddEntry finds the kind by asking for
 * interfaces, and the method for that kind writes the common header and then its own fields. Other
 * nodes and palette entries are referred to by name, resolved through GetNodeName or GetEntryName
 * while the block is being filled. A model is followed by the blocks of its parameter chain, which
 * a second writer produces and TakeBlocks moves over. The order of the chained field calls is the
 * layout of the block, so moving a call changes the output.
 */
#include "scx/w3d/node_writer.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/light_node.h"
#include "scx/scene/model_node.h"
#include "scx/scene/modifier_param_interface.h"
#include "scx/scene/user_property_list.h"
#include "scx/scene/view_interface.h"
#include "scx/w3d/block_types.h"

namespace scx {
namespace {

constexpr int32_t kNoModelResource = -1;

// Gives the resource's `Interface` face with the reference QueryInterface added, or null when it
// has none. The caller must release it, which AddEntry leaves to WithFace.
template <typename Interface>
Interface* Ask(ComponentBase* resource) {
    Interface* face = nullptr;
    return Succeeded(resource->QueryInterface(&Interface::kIid, reinterpret_cast<void**>(&face))) ? face : nullptr;
}

// Runs `write` on the face and releases it.
template <typename Interface, typename Write>
ResultCode WithFace(Interface* face, Write write) {
    const ResultCode result = write(*face);
    face->Release();
    return result;
}

ResultCode GetUserProperties(NodeInterface& node, TextString* out) {
    UserPropertyListInterface* list = nullptr;
    ResultCode result = node.GetUserPropertyList(&list);
    if (Failed(result)) return result;
    result = list->GetText(out);
    list->Release();
    return result;
}

}  // namespace

ResultCode CSCXWriterNode::AddEntry(ComponentBase* resource, const TextString* name) {
    const ResultCode checked = CheckEntry(resource, name);
    if (Failed(checked)) return checked;
    // The light, model and view faces are nodes themselves, as WriteHeader takes each of them as a
    // NodeInterface. The plain node face is therefore asked last; asked earlier, it could claim
    // them and write them as groups without their own fields.
    if (auto* light = Ask<LightNodeInterface>(resource))
        return WithFace(light, [&](LightNodeInterface& node) { return WriteLightNode(node, *name); });
    if (auto* model = Ask<ModelNodeInterface>(resource))
        return WithFace(model, [&](ModelNodeInterface& node) { return WriteModelNode(node, *name); });
    if (auto* view = Ask<SCXView>(resource))
        return WithFace(view, [&](SCXView& node) { return WriteViewNode(node, *name); });
    if (auto* group = Ask<NodeInterface>(resource))
        return WithFace(group, [&](NodeInterface& node) { return WriteGroupNode(node, *name); });
    return ResultUnsupported;
}

ResultCode CSCXWriterNode::WriteHeader(FieldWriter& fields, NodeInterface& node, const TextString& name) {
    TextString parentName;
    TextString properties;
    Matrix4 local;  // identity until the node fills it
    return fields.String(name)
        .Step([&] { return GetParentName(node, &parentName); })
        .String(parentName)
        .Step([&] { return GetUserProperties(node, &properties); })
        .String(properties)
        .Step([&] { return node.GetLocalMatrix(&local); })
        .Matrix(local)
        .Result();
}

ResultCode CSCXWriterNode::GetParentName(NodeInterface& node, TextString* out) {
    NodeInterface* parent = nullptr;
    const ResultCode result = node.GetParent(&parent);
    return Failed(result) ? result : GetNodeName(node, parent, out);
}

ResultCode CSCXWriterNode::GetNodeName(NodeInterface& owner, ComponentBase* node, TextString* out) {
    // A node without a parent, or a view without a next view or attached node, ends here and gets
    // an empty name, with no palette lookup.
    if (!node) return out->Assign("");
    ResultCode result = ResultOk;
    SceneGraphInterface* sceneGraph = nullptr;
    if (Failed(result = owner.GetSceneGraph(&sceneGraph))) return result;
    PaletteInterface* palette = nullptr;
    result = sceneGraph->GetPalette(kNodePalette, &palette);
    sceneGraph->Release();
    if (Failed(result)) return result;
    uint32_t index = 0;
    // nodeEntries_ lives as long as the writer, so further lookups in the same palette reuse its
    // sorted entries. The palette comes from the owner's scene graph, whereas GetEntryName reads
    // the one of the core services.
    result = nodeEntries_.Find(palette, node, &index);
    if (Succeeded(result)) result = palette->GetName(index, out);
    palette->Release();
    return result;
}

ResultCode CSCXWriterNode::WriteGroupNode(NodeInterface& node, const TextString& name) {
    return EncodeBlock(block_type::GroupNodeBlock, [&](FieldWriter& fields) { return WriteHeader(fields, node, name); });
}

ResultCode CSCXWriterNode::WriteLightNode(LightNodeInterface& node, const TextString& name) {
    return EncodeBlock(block_type::LightNodeBlock, [&](FieldWriter& fields) {
        uint32_t index = 0;
        TextString lightName;
        return fields.Step([&] { return WriteHeader(fields, node, name); })
            .Step([&] { return node.GetResourceIndex(&index); })
            .Step([&] { return GetEntryName(kLightPalette, index, &lightName); })
            .String(lightName)
            .Result();
    });
}

ResultCode CSCXWriterNode::WriteModelNode(ModelNodeInterface& node, const TextString& name) {
    const ResultCode result = EncodeBlock(block_type::ModelNodeBlock, [&](FieldWriter& fields) {
        // Signed, unlike the light's index, because -1 stands for a node without a model. The
        // palette lookup is then skipped and modelName is written as the empty string it starts
        // with.
        int32_t modelIndex = kNoModelResource;
        uint32_t shaderIndex = 0;
        TextString modelName("");
        TextString styleName;
        TextString shaderName;
        return fields.Step([&] { return WriteHeader(fields, node, name); })
            .Step([&] { return node.GetResourceIndex(&modelIndex); })
            .Step([&] {
                return modelIndex == kNoModelResource ? ResultOk
                                                      : GetEntryName(kModelPalette, uint32_t(modelIndex), &modelName);
            })
            .String(modelName)
            .Step([&] { return node.GetStyleName(&styleName); })
            .String(styleName)
            .U32(node.GetSideMode())
            .Step([&] { return node.GetShaderIndex(&shaderIndex); })
            .Step([&] { return GetEntryName(kShaderPalette, shaderIndex, &shaderName); })
            .String(shaderName)
            .Result();
    });
    // EncodeBlock has queued the model's block by now, so the parameter blocks land behind it. If
    // WriteParameters fails, the model's block stays in the queue although AddEntry answers the
    // failure.
    return Failed(result) ? result : WriteParameters(node, name);
}

ResultCode CSCXWriterNode::WriteViewNode(SCXView& view, const TextString& name) {
    return EncodeBlock(block_type::ViewNodeBlock, [&](FieldWriter& fields) {
        // Three settings share one word: projection in bits 0 and 1, fog enabled in bit 2, fog
        // mode in bits 3 and 4. Projection 1 with fog on and fog mode 2 gives 1 | 4 | 16 = 21. The
        // masks keep a larger value from spilling into its neighbour's bits.
        uint32_t projection = 0, fogEnabled = 0, fogMode = 0;
        float fieldOfView = 0, offsetX = 0, offsetY = 0, width = 0, height = 0;
        // The chain up to a call is evaluated before that call's arguments, a C++17 rule, so U32
        // and F32 receive what the Step before them stored. Under the older rules the arguments
        // could be read while still 0.
        fields.Step([&] { return WriteHeader(fields, view, name); })
            .Step([&] { return view.GetProjectionMode(&projection); })
            .Step([&] { return view.GetFogEnabled(&fogEnabled); })
            .Step([&] { return view.GetFogMode(&fogMode); })
            .U32((projection & 3u) | (fogEnabled > 0 ? 4u : 0u) | (fogMode & 3u) << 3)
            .F32(view.GetNearClip())
            .F32(view.GetFarClip())
            .Step([&] { return view.GetFieldOfView(&fieldOfView); })
            .F32(fieldOfView)
            .Step([&] { return view.GetOffset(&offsetX, &offsetY); })
            .F32(offsetX)
            .F32(offsetY)
            .Step([&] { return view.GetSize(&width, &height); })
            .F32(width)
            .F32(height);
        return fields.Step([&] { return WriteClearValues(fields, view); })
            .Step([&] { return WriteViewReferences(fields, view); })
            .Step([&] { return WriteFog(fields, view); })
            .Result();
    });
}

ResultCode CSCXWriterNode::WriteClearValues(FieldWriter& fields, SCXView& view) {
    uint32_t clearFlags = 0;
    // Each buffer constant serves both as the selector for the getter and as its bit in
    // clearFlags. `cleared` is declared inside the loop so that one buffer's answer cannot carry
    // over to the next.
    for (const uint32_t buffer : {kBufferColor, kBufferAccumulation, kBufferDepth, kBufferStencil}) {
        uint32_t cleared = 0;
        fields.Step([&] { return view.GetClearEnabled(buffer, &cleared); });
        if (cleared) clearFlags |= buffer;
    }
    // GetClearValue is given a destination that differs by buffer: four floats for colour and
    // accumulation, one float for depth, a signed integer for stencil. Each variable must keep the
    // type that belongs to its buffer.
    Vector4 colour{0, 0, 0, 1};
    Vector4 accumulation{0, 0, 0, 1};
    float depth = 0;
    int32_t stencil = 0;
    return fields.U32(clearFlags)
        .Step([&] { return view.GetClearValue(kBufferColor, &colour); })
        .Colour(colour)
        .Step([&] { return view.GetClearValue(kBufferAccumulation, &accumulation); })
        .Colour(accumulation)
        .Step([&] { return view.GetClearValue(kBufferDepth, &depth); })
        .F32(depth)
        .Step([&] { return view.GetClearValue(kBufferStencil, &stencil); })
        .I32(stencil)
        .Result();
}

ResultCode CSCXWriterNode::WriteViewReferences(FieldWriter& fields, SCXView& view) {
    // All three start null, so a getter that finds nothing leads GetNodeName to an empty name, and
    // the releases after the chain can tell what was handed out.
    NodeInterface* root = nullptr;
    SCXView* next = nullptr;
    NodeInterface* attached = nullptr;
    TextString rootName, nextName, attachedName;
    fields.Step([&] { return view.GetRootNode(&root); })
        .Step([&] { return GetNodeName(view, root, &rootName); })
        .String(rootName)
        .Step([&] { return view.GetNextView(&next); })
        .Step([&] {
            // A view outside the node palette is written without its name.
            const ResultCode found = GetNodeName(view, next, &nextName);
            // Only this code is forgiven, and only for the next view. The same answer for the root
            // or the attached node fails the whole block.
            return found == ResultCannotFind ? nextName.Assign("") : found;
        })
        .String(nextName)
        .Step([&] { return view.GetAttachedNode(&attached); })
        .Step([&] { return GetNodeName(view, attached, &attachedName); })
        .String(attachedName);
    // Reached after a failure too, since the chain has no early return. The root is not released
    // here: it is treated as borrowed, as the parent is in GetParentName.
    if (next) next->Release();
    if (attached) attached->Release();
    return fields.Result();
}

ResultCode CSCXWriterNode::WriteFog(FieldWriter& fields, SCXView& view) {
    float height = 0, start = 0, end = 0;
    // The getter receives the address of x and fills the floats that follow it, so the vector's
    // members must lie side by side in memory.
    Vector4 colour{0, 0, 0, 1};
    return fields.Step([&] { return view.GetOrthoHeight(&height); })
        .F32(height)
        .Step([&] { return view.GetFogColor(&colour.x); })
        .Colour(colour)
        .Step([&] { return view.GetFogStart(&start); })
        .F32(start)
        .Step([&] { return view.GetFogEnd(&end); })
        .F32(end)
        .Result();
}

ResultCode CSCXWriterNode::WriteParameters(ModelNodeInterface& node, const TextString& name) {
    ModifierParamInterface* parameter = node.GetParameterChain();
    if (!parameter) return ResultOk;
    SceneWriterInterface* writer = nullptr;
    ResultCode result = CreateComponent(clsid::CSCXWriterModifierParam, &writer);
    if (Succeeded(result)) result = writer->Initialize(coreServices_);
    // `parameter` holds one reference at a time. The next one is fetched before the current one is
    // released, because the current one may be all that keeps the rest of the chain alive. When
    // AddEntry fails, `next` is still null, so the loop ends with nothing left to release.
    while (Succeeded(result) && parameter) {
        result = writer->AddEntry(parameter, &name);
        ModifierParamInterface* next = nullptr;
        if (Succeeded(result)) result = parameter->GetNextParameter(&next);
        parameter->Release();
        parameter = next;
    }
    // Blocks move only after the whole chain was accepted, so a failing parameter leaves none of
    // its siblings' blocks in this queue.
    if (Succeeded(result)) result = TakeBlocks(*writer);
    // Still set when the parameter writer could not be created or initialised, as the loop then
    // never ran.
    if (parameter) parameter->Release();
    if (writer) writer->Release();
    return result;
}

ResultCode CSCXWriterNode::TakeBlocks(SceneWriterInterface& writer) {
    // A writer can finish in two ways: ResultWriterDone together with its last block, or with no
    // block at all. Two blocks may thus arrive as ResultOk and ResultWriterDone, and the second
    // must be queued before the loop stops.
    for (;;) {
        DataBlockInterface* block = nullptr;
        const ResultCode next = writer.GetNextBlock(&block);
        if (Failed(next) || !block) return Failed(next) ? next : ResultOk;
        const ResultCode queued = QueueBlock(block);
        block->Release();
        if (Failed(queued) || next == ResultWriterDone) return queued;
    }
}

ResultCode CreateWriterNode(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXWriterNode>(interfaceId, out);
}

}  // namespace scx
