#include "scx/scene/modifier_drawing.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/host_array.h"
#include "scx/scene/light_node.h"
#include "scx/scene/model_data.h"
#include "scx/scene/model_node.h"
#include "scx/scene/palette_item.h"
#include "scx/scene/render_layer.h"
#include "scx/scene/shader_interface.h"
#include "scx/scene/style.h"
#include "scx/scene/view_interface.h"

namespace scx {

ModifierDrawing::ModifierDrawing() { CreateComponent(clsid::CSCXShaderData, &shaderData_); }

ModifierDrawing::~ModifierDrawing() { ReleaseAndClear(shaderData_); }

// One drawing of a model: what every mesh's shader call needs, gathered once.
class ModifierDrawing::Frame {
public:
    Frame(ModifierDrawing& drawing, SceneGraphInterface& sceneGraph, ModelDataInterface& modelData,
          const ModelDrawCall& call)
        : drawing_(drawing), sceneGraph_(sceneGraph), modelData_(modelData), call_(call), layer_(*call.layer) {}
    ~Frame() {
        ReleaseAndClear(style_);
        ReleaseAndClear(shaders_);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    ResultCode Draw() {
        ResultCode result = TakeLights();
        if (Succeeded(result)) result = call_.modelNode->GetWorldMatrixPtr(&world_);
        if (Failed(result)) return result;
        ParticleSource* particles = nullptr;
        modelData_.GetParticleSource(&particles);
        return particles ? DrawParticles(particles) : DrawMeshes();
    }

private:
    // The shaders take the lights as plain nodes: a list of the usual size lives in the frame, a
    // longer one in host memory. An empty list stays a list.
    ResultCode TakeLights() {
        if (!call_.lights) return ResultOk;
        if (call_.lightCount < kInlineLights) {
            lightList_ = inlineLights_;
        } else {
            if (!lights_.Allocate(call_.lightCount + uint64_t(1))) return ResultOutOfMemory;
            lightList_ = lights_.Data();
        }
        for (uint32_t i = 0; i < call_.lightCount; ++i) lightList_[i] = call_.lights[i];
        return ResultOk;
    }

    ResultCode RenderWith(ShaderInterface& shader) {
        ResultCode result = shader.SetShaderData(drawing_.shaderData_);
        if (Succeeded(result)) result = shader.Render(&layer_, call_.lightCount, lightList_, call_.view);
        return result;
    }

    ResultCode DrawParticles(ParticleSource* particles) {
        ShaderInterface* shader = nullptr;
        ResultCode result = sceneGraph_.GetParticleShader(&ShaderInterface::kIid, reinterpret_cast<void**>(&shader));
        if (Failed(result)) return result;
        ShaderDataInterface& data = *drawing_.shaderData_;
        data.SetMeshCount(1);
        data.SetWorldMatrix(world_);
        data.SetParticleSlot(particles);
        result = RenderWith(*shader);
        shader->Release();
        return result;
    }

    ResultCode DrawMeshes() {
        int32_t styleId = -1;
        call_.modelNode->GetStyleID(&styleId);
        // A style that is not resolved is no entry of the palette.
        ResultCode result = styleId < 0 ? ResultOutOfRange : modelData_.GetStyle(uint32_t(styleId), &style_);
        if (Succeeded(result)) result = sceneGraph_.GetPalette(kShaderPalette, &shaders_);
        if (Succeeded(result)) result = modelData_.GetMeshGroup(&group_);
        if (Failed(result)) return IsMissingEntry(result) ? ResultOk : result;
        if (!group_) return ResultOk;
        modelData_.GetUVMapCaches(&caches_);
        modelData_.GetMeshTable(&table_);

        uint32_t sideMode = call_.modelNode->GetSideMode();
        const bool depthTestOff = sideMode > kSideBoth;
        if (depthTestOff) {
            layer_.Disable(kCapabilityDepthTest, 0);
            sideMode -= kSideBoth;
        }
        switch (sideMode) {
            case kSideFront:
                result = DrawPass(kWindingCounterClockwise);
                break;
            case kSideBack:
                result = DrawPass(kWindingClockwise);
                break;
            case kSideBoth:
                result = DrawPass(kWindingClockwise);
                if (Succeeded(result)) result = DrawPass(kWindingCounterClockwise);
                break;
            default:
                break;
        }
        if (depthTestOff) layer_.Enable(kCapabilityDepthTest, 0);
        return result;
    }

    // One pass with front faces of winding `winding`: opaque meshes first, then transparent ones,
    // each from the last mesh to the first. Back faces are drawn as front faces with their normals
    // turned for the pass; a mirrored node turns the winding.
    ResultCode DrawPass(uint32_t winding) {
        const bool backFaces = winding == kWindingClockwise;
        if (backFaces) group_->NegateNormals();
        uint32_t front = winding;
        if (modelData_.GetWindingCheck() && world_->Determinant3x3() < 0.0f)
            front = backFaces ? kWindingCounterClockwise : kWindingClockwise;
        ResultCode result = layer_.SetFrontWindingOrder(front);
        if (Succeeded(result)) result = TakeBlending();
        for (uint8_t blending = 0; blending < 2 && Succeeded(result); ++blending) {
            for (uint32_t i = group_->count; i > 0 && Succeeded(result); --i)
                if (blendingList_[i - 1] == blending) result = DrawMesh(i - 1);
        }
        if (front == kWindingClockwise) layer_.SetFrontWindingOrder(kWindingCounterClockwise);
        if (backFaces) group_->NegateNormals();
        return result;
    }

    // The shader of mesh i, with a reference; ResultOk and null when the palette lacks it.
    ResultCode MeshShader(uint32_t i, ShaderInterface** shader) {
        *shader = nullptr;
        uint32_t shaderId = 0;
        ResultCode result = style_->GetShaderID(i, &shaderId);
        if (Succeeded(result))
            result = shaders_->GetResourcePtr(shaderId, &ShaderInterface::kIid, reinterpret_cast<void**>(shader));
        return Failed(result) && IsMissingEntry(result) ? ResultOk : result;
    }

    // Whether each mesh's shader blends, asked once a pass: drawing a mesh may change its shader's
    // answer (its alpha layers follow the textures it bound), and each mesh is drawn once. A mesh
    // without a shader is drawn in neither run (2).
    ResultCode TakeBlending() {
        const uint32_t count = group_->count;
        if (count <= kInlineMeshes) {
            blendingList_ = inlineBlending_;
        } else {
            if (!blending_.Allocate(count)) return ResultOutOfMemory;
            blendingList_ = blending_.Data();
        }
        for (uint32_t i = 0; i < count; ++i) {
            ShaderInterface* shader = nullptr;
            const ResultCode found = MeshShader(i, &shader);
            if (Failed(found)) return found;
            blendingList_[i] = shader && group_->meshes[i] ? uint8_t(shader->NeedsBlending() ? 1 : 0) : 2;
            if (shader) shader->Release();
        }
        return ResultOk;
    }

    ResultCode DrawMesh(uint32_t i) {
        ShaderInterface* shader = nullptr;
        ResultCode result = MeshShader(i, &shader);
        if (Failed(result) || !shader) return result;
        drawing_.currentRecord_ = caches_ ? &caches_[i] : nullptr;
        drawing_.currentTableEntry_ = table_ && i < table_->entryCount ? &table_->entries[i] : nullptr;
        ShaderDataInterface& data = *drawing_.shaderData_;
        data.SetMeshCount(1);
        // The group's own entry: a mesh that a shader puts in its place stays the group's.
        data.SetMeshSlot(&group_->meshes[i]);
        data.SetRenderRecordSlot(&drawing_.currentRecord_);
        data.SetWorldMatrix(world_);
        data.SetMeshTableEntry(drawing_.currentTableEntry_ ? &drawing_.currentTableEntry_ : nullptr);
        result = RenderWith(*shader);
        shader->Release();
        return result;
    }

    ModifierDrawing& drawing_;
    SceneGraphInterface& sceneGraph_;
    ModelDataInterface& modelData_;
    const ModelDrawCall& call_;
    SCXRenderLayer& layer_;
    static constexpr uint32_t kInlineLights = 9;
    NodeInterface* inlineLights_[kInlineLights] = {};
    HostArray<NodeInterface*> lights_;
    NodeInterface** lightList_ = nullptr;
    static constexpr uint32_t kInlineMeshes = 16;
    uint8_t inlineBlending_[kInlineMeshes] = {};
    HostArray<uint8_t> blending_;
    uint8_t* blendingList_ = nullptr;
    Matrix4* world_ = nullptr;
    StyleInterface* style_ = nullptr;
    PaletteInterface* shaders_ = nullptr;
    SCXMeshGroup* group_ = nullptr;
    UVMapCache* caches_ = nullptr;
    MeshTable* table_ = nullptr;
};

ResultCode ModifierDrawing::Draw(SceneGraphInterface* sceneGraph, ModelDataInterface* modelData,
                                 const ModelDrawCall& call) {
    if (!sceneGraph || !modelData) return ResultNotInitialized;
    if (!call.layer || !call.modelNode) return ResultInvalidPointer;
    if (!shaderData_) return ResultOutOfMemory;
    const ResultCode result = Frame(*this, *sceneGraph, *modelData, call).Draw();
    modelData->SetChangeFlags(0);
    return result;
}

}  // namespace scx
