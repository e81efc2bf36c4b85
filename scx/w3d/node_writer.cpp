#include "scx/w3d/node_writer.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/light_node.h"
#include "scx/scene/model_node.h"
#include "scx/scene/modifier_param_interface.h"
#include "scx/scene/user_property_list.h"
#include "scx/w3d/block_types.h"

namespace scx {
namespace {

// Views are not written yet: a node answering this id is left out.
constexpr ComponentGuid kViewNodeIid = MakeGuid("1BC64F6D-8C2D-47BC-93EC-3E53B7BF04F2");

constexpr int32_t kNoModelResource = -1;

template <typename Interface>
Interface* Ask(ComponentBase* resource) {
    Interface* face = nullptr;
    return Succeeded(resource->QueryInterface(&Interface::kIid, reinterpret_cast<void**>(&face))) ? face : nullptr;
}

bool IsView(ComponentBase* resource) {
    ComponentBase* view = nullptr;
    if (Failed(resource->QueryInterface(&kViewNodeIid, reinterpret_cast<void**>(&view)))) return false;
    view->Release();
    return true;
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
    if (auto* light = Ask<LightNodeInterface>(resource))
        return WithFace(light, [&](LightNodeInterface& node) { return WriteLightNode(node, *name); });
    if (auto* model = Ask<ModelNodeInterface>(resource))
        return WithFace(model, [&](ModelNodeInterface& node) { return WriteModelNode(node, *name); });
    if (IsView(resource)) return ResultOk;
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
    ResultCode result = node.GetParent(&parent);
    if (Failed(result)) return result;
    if (!parent) return out->Assign("");
    SceneGraphInterface* sceneGraph = nullptr;
    if (Failed(result = node.GetSceneGraph(&sceneGraph))) return result;
    PaletteInterface* palette = nullptr;
    result = sceneGraph->GetPalette(kNodePalette, &palette);
    sceneGraph->Release();
    if (Failed(result)) return result;
    uint32_t index = 0;
    result = nodeEntries_.Find(palette, parent, &index);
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
    return Failed(result) ? result : WriteParameters(node, name);
}

ResultCode CSCXWriterNode::WriteParameters(ModelNodeInterface& node, const TextString& name) {
    ModifierParamInterface* parameter = node.GetParameterChain();
    if (!parameter) return ResultOk;
    SceneWriterInterface* writer = nullptr;
    ResultCode result = CreateComponent(clsid::CSCXWriterModifierParam, &writer);
    if (Succeeded(result)) result = writer->Initialize(coreServices_);
    while (Succeeded(result) && parameter) {
        result = writer->AddEntry(parameter, &name);
        ModifierParamInterface* next = nullptr;
        if (Succeeded(result)) result = parameter->GetNextParameter(&next);
        parameter->Release();
        parameter = next;
    }
    if (Succeeded(result)) result = TakeBlocks(*writer);
    if (parameter) parameter->Release();
    if (writer) writer->Release();
    return result;
}

ResultCode CSCXWriterNode::TakeBlocks(SceneWriterInterface& writer) {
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
