// The view's render pass: viewport and clearing, backdrops, camera, fog and clipping, culling,
// the split into opaque and transparent models, lights per model, drawing and overlays.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "scx/scene/debug_overlay.h"
#include "scx/scene/host_array.h"
#include "scx/scene/light_node.h"
#include "scx/scene/light_resource.h"
#include "scx/scene/model_node.h"
#include "scx/scene/modifier_base.h"
#include "scx/scene/palette_item.h"
#include "scx/scene/render_layer.h"
#include "scx/scene/scx_mesh.h"
#include "scx/scene/shader_interface.h"
#include "scx/scene/style.h"
#include "scx/scene/view.h"
#include "scx/scene/view_render_lists.h"

namespace scx {
namespace {

constexpr ComponentGuid kParticleModifierInterfaceId = MakeGuid("24652B2B-7EC3-4E1C-B92D-BD4C8815CF84");
// Clip distances the pass starts with. They remain in force when nothing is visible or a debug
// flag is set; otherwise ClipToScene replaces them.
constexpr float kPassClipNear = 1.0f;
constexpr float kPassClipFar = 100000.0f;
constexpr float kPixelCornerShift = -0.1f;
// Marks the far end of the light order; its negative marks the near end.
constexpr double kNoLightKey = 3.4028234663852886e38;
constexpr uint32_t kMaxLightsLimit = 1;

// The root, then the subtree of its next sibling, then that of its first child: every light node
// goes into the scene light list. The nodes still to visit wait on a list of their own, so that no
// depth or length of the tree nests calls; a node that cannot wait is left out with its subtree.
void CollectLights(NodeInterface* root, PassList<SceneLight, 32>& lights) {
    HostList<NodeInterface*> waiting;
    if (!root || !waiting.Push(root)) return;
    while (waiting.Size() > 0) {
        NodeInterface* node = waiting.Back();
        waiting.Pop();
        LightNodeInterface* light = nullptr;
        if (Succeeded(node->QueryInterface(&LightNodeInterface::kIid, reinterpret_cast<void**>(&light)))) {
            // The key is a placeholder until ChooseLights computes it for a model. The reference
            // from the query is dropped at once, so the list does not keep the light alive.
            lights.Append({light, 0.0});
            light->Release();
        }
        NodeInterface* child = nullptr;
        node->GetFirstChild(&child);
        if (child) waiting.Push(child);
        NodeInterface* next = nullptr;
        // Pushed after the child and therefore popped before it, since the list is used as a
        // stack. A root R with child C and sibling S is visited as R, S, C.
        node->GetNextSibling(&next);
        if (next) waiting.Push(next);
    }
}

Vector4 ModelSphereOf(ModelNodeInterface& node) {
    Vector4 sphere{0.0f, 0.0f, 0.0f, 1.0f};
    // The sphere is reset because a failed call may have written part of it. The model then counts
    // as a unit sphere at the origin for both the light order and the transparent order.
    if (Failed(node.GetModelSphere(&sphere))) sphere = {0.0f, 0.0f, 0.0f, 1.0f};
    return sphere;
}

// The light's distance past the model's sphere and its own range; lights that reach everything
// first, lights without resource last.
double LightKey(LightNodeInterface& light, const Vector4& sphere) {
    LightResourceInterface* resource = nullptr;
    if (Failed(light.GetLightResource(&resource)) || !resource) return kNoLightKey;
    const uint32_t type = resource->GetType();
    // Ambient and directional lights keep this key, as distance means nothing to them.
    double key = -kNoLightKey;
    if (type != kLightAmbient && type != kLightTypeDirectional) {
        const float* position = light.GetWorldPositionPtr();
        const double dx = double(position[0]) - sphere.x;
        const double dy = double(position[1]) - sphere.y;
        const double dz = double(position[2]) - sphere.z;
        // Negative when the light's range reaches into the sphere. At distance 10 from a sphere of
        // radius 2, a range of 5 gives 3 and a range of 20 gives -12, so the second light sorts
        // first.
        key = std::sqrt(dx * dx + dy * dy + dz * dz) - sphere.w - resource->GetRange();
    }
    resource->Release();
    return key;
}

// Whether the model draws blended: a particle modifier always does.
bool DrawsTransparently(ModifierInterface& resource) {
    void* particles = nullptr;
    // Only ResultUnsupported counts as a no; any other answer, even a different failure, makes the
    // model transparent. The interface itself is not needed and is released right away.
    const ResultCode answered = resource.QueryInterface(&kParticleModifierInterfaceId, &particles);
    if (particles) static_cast<ComponentBase*>(particles)->Release();
    return answered != ResultUnsupported;
}

}  // namespace

ResultCode CSCXView::ClearTarget(SCXRenderLayer& layer) {
    ResultCode result = layer.SetClearValue(kBufferColor, clearColor_);
    // The clear values have to be in place before Clear runs; the depth value is set only if the
    // depth buffer is among those cleared.
    if (Succeeded(result) && (clearFlags_ & kBufferDepth)) result = layer.SetClearValue(kBufferDepth, &clearDepth_);
    if (Succeeded(result)) result = layer.Clear(clearFlags_);
    if (Failed(result) || stateMask_ == 0) return result;
    const auto apply = [&](bool on) {
        const auto set = [&](uint32_t capability, uint32_t index) {
            on ? layer.Enable(capability, index) : layer.Disable(capability, index);
        };
        if (stateMask_ & 0x4) set(kCapabilityDepthTest, 0);
        if (stateMask_ & 0x8) set(kCapabilityFaceCulling, 0);
        if (stateMask_ & 0x40) set(kCapabilityLighting, 0);
        if (stateMask_ & 0x80) set(kCapabilityFog, 0);
        // The two lowest bits form a number rather than two switches: 1 to 3 is passed on as the
        // index, 0 leaves the texture units alone.
        if (stateMask_ & 3) set(kCapabilityTextureUnit, stateMask_ & 3);
    };
    apply(true);
    // The selected states were enabled just before in either case; with stateOff_ set they end up
    // disabled.
    if (stateOff_) apply(false);
    return result;
}

ResultCode CSCXView::SetCamera(SCXRenderLayer& layer) {
    // Inverting world_ maps world space into the view's space. As world_ carries no scale,
    // distances keep their size under it.
    Matrix4 viewMatrix = world_.InvertAffine();
    ResultCode result;
    if (projectionMode_ == kOrthographic) {
        result = layer.SetOrthoHeight(orthoHeight_);
        if (Succeeded(result)) result = layer.SetProjectionMode(kOrthographic);
        // Applies only when the orthographic height equals the view's height exactly, for example
        // 600 and 600, where one unit of the scene covers one unit of that height. Any other ratio
        // leaves the matrix unshifted.
        if (orthoHeight_ == height_) viewMatrix.AddTranslation(kPixelCornerShift, kPixelCornerShift, 0.0f);
    } else {
        // The member holds half the angle, so 30 degrees is passed on as 60.
        result = layer.SetProjection(2.0f * halfFovDegrees_);
        if (Succeeded(result)) result = layer.SetProjectionMode(kPerspective);
    }
    return Succeeded(result) ? layer.SetViewMatrix(viewMatrix) : result;
}

ResultCode CSCXView::SetFogAndClip(SCXRenderLayer& layer) {
    // Switched off first so that fog left on by an earlier pass does not reach a view without fog.
    // It is enabled again only after its attributes and mode are set.
    ResultCode result = layer.Disable(kCapabilityFog, 0);
    if (fogEnabled_ && Succeeded(result)) {
        result = layer.SetFogAttributes(fogColor_, fogStart_, fogEnd_, fogDensity_, 0);
        // 0 is linear and 2 exponential squared; every other value falls back to plain
        // exponential.
        const uint32_t mode = fogMode_ == 0 ? kFogLinear : fogMode_ == 2 ? kFogExponentialSquared : kFogExponential;
        if (Succeeded(result)) result = layer.SetFogMode(mode);
        if (Succeeded(result)) result = layer.Enable(kCapabilityFog, 0);
    }
    if (Succeeded(result)) result = layer.SetClipNear(kPassClipNear);
    return Succeeded(result) ? layer.SetClipFar(kPassClipFar) : result;
}

void CSCXView::ClipToScene(SCXRenderLayer& layer) {
    // Nothing visible leaves the depth range empty: the pass's clip distances stay.
    if (SharedRenderLists().drawList.Count() == 0) return;
    // The margins grow with the depth of the visible scene. Depths from 100 to 200 give a near
    // distance of 90 and a far distance of 250, unless worldNear_ is larger or worldFar_ smaller,
    // in which case that limit wins.
    const float range = depthMaximum_ - depthMinimum_;
    const float nearDistance = std::max(depthMinimum_ - 0.1f * range, worldNear_);
    const float farDistance = std::min(depthMaximum_ + 0.5f * range, worldFar_);
    layer.SetClipNear(nearDistance);
    layer.SetClipFar(farDistance);
}

// One blending shader among the model's meshes is enough to move the whole model to the
// transparent chain.
bool CSCXView::ShadersBlend(ModelNodeInterface& node) {
    if (node.GetSideMode() > kSideBoth) return false;
    ModelDataInterface* modelData = nullptr;
    StyleInterface* style = nullptr;
    bool blends = false;
    if (Succeeded(ModelStyle(node, &modelData, &style))) {
        SCXMeshGroup* meshes = nullptr;
        const uint32_t meshCount = Succeeded(modelData->GetMeshGroup(&meshes)) && meshes ? meshes->count : 0;
        for (uint32_t mesh = 0; mesh < meshCount && !blends; ++mesh) {
            uint32_t shaderIndex = 0;
            ShaderInterface* shader = nullptr;
            // A mesh whose shader cannot be found is skipped without failing the pass, and the
            // remaining meshes can still decide.
            if (Failed(style->GetShaderID(mesh, &shaderIndex)) ||
                Failed(GetPaletteItem(node_.SceneGraph(), kShaderPalette, shaderIndex, &shader)))
                continue;
            blends = shader->NeedsBlending() != 0;
            shader->Release();
        }
    }
    // Done outside the success branch, so that a pointer filled by a ModelStyle call that failed
    // is released as well.
    if (style) style->Release();
    if (modelData) modelData->Release();
    return blends;
}

ResultCode CSCXView::SplitDrawList() {
    RenderLists& lists = SharedRenderLists();
    const Vector3 eye = world_.translation.XYZ();
    for (const DrawEntry& entry : lists.drawList) {
        ModelNodeInterface& node = *entry.node;
        int32_t resourceIndex = -1;
        node.GetResourceIndex(&resourceIndex);
        ModifierInterface* resource = nullptr;
        const ResultCode found = GetPaletteItem(node_.SceneGraph(), kModelPalette, uint32_t(resourceIndex), &resource);
        if (Failed(found)) {
            // A model whose palette entry is missing is left out of the pass; any other lookup
            // failure ends the pass.
            if (IsMissingEntry(found)) continue;
            return found;
        }
        const bool transparent = ShadersBlend(node) || DrawsTransparently(*resource);
        resource->Release();
        bool stored;
        if (transparent) {
            const Vector4 sphere = ModelSphereOf(node);
            const float dx = sphere.x - eye.x, dy = sphere.y - eye.y, dz = sphere.z - eye.z;
            // The negated squared distance puts the farthest model first: distances 10 and 2 give
            // keys -100 and -4. Squares sort like the distances themselves, so no root is taken.
            stored = lists.transparent.Insert(&node, -(dx * dx + dy * dy + dz * dz));
        } else {
            stored = lists.opaque.Append(&node);
        }
        if (!stored) return ResultOutOfMemory;
    }
    return ResultOk;
}

// Runs before each model, because the light keys depend on that model's sphere. It reorders the
// shared scene lights, hands the nearest ones to the layer and fills drawLights for the draw call
// that follows.
void CSCXView::ChooseLights(SCXRenderLayer& layer, ModelNodeInterface& node) {
    RenderLists& lists = SharedRenderLists();
    uint32_t maxLights = 0;
    layer.GetLimit(kMaxLightsLimit, &maxLights);
    // Clears every slot the previous model may have used; otherwise its lights would stay on when
    // this model needs fewer.
    for (uint32_t i = 0; i < maxLights; ++i) layer.Disable(kCapabilityLight, i);
    node.GetWorldPositionPtr();
    const Vector4 sphere = ModelSphereOf(node);
    for (SceneLight& light : lists.sceneLights) light.key = LightKey(*light.node, sphere);
    std::sort(lists.sceneLights.begin(), lists.sceneLights.end(),
              [](const SceneLight& a, const SceneLight& b) { return a.key < b.key; });
    static constexpr float kNoAmbient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Starts each model from zero, so that the ambient light set for the previous one does not
    // carry over.
    layer.SetGlobalAmbient(kNoAmbient);
    lists.drawLights.Empty();
    uint32_t applied = 0;
    for (const SceneLight& light : lists.sceneLights) {
        LightResourceInterface* resource = nullptr;
        if (Succeeded(light.node->GetLightResource(&resource)) && resource) {
            const bool ambient = resource->GetType() == kLightAmbient;
            resource->Release();
            // Ambient lights take no numbered slot. Of ten other lights with a limit of 8, the
            // first eight in key order get slots 0 to 7 and the last two are not rendered, though
            // they still enter drawLights below.
            if (ambient) light.node->RenderLight(&layer, 0);
            else if (applied < maxLights) light.node->RenderLight(&layer, applied++);
        }
        lists.drawLights.Append(light.node);
    }
}

ResultCode CSCXView::DrawModel(SCXRenderLayer& layer, ModelNodeInterface& node) {
    // Has to come first, as it fills the drawLights passed to the model below.
    ChooseLights(layer, node);
    RenderLists& lists = SharedRenderLists();
    return node.DrawDebug(&layer, lists.drawLights.Count(), lists.drawLights.begin(), this);
}

ResultCode CSCXView::DrawScene(SCXRenderLayer& layer) {
    RenderLists& lists = SharedRenderLists();
    // Opaque models go first so that the transparent ones, chained from farthest to nearest, blend
    // over what lies behind them. The first model that fails ends the drawing.
    for (ModelNodeInterface* node : lists.opaque) {
        const ResultCode drawn = DrawModel(layer, *node);
        if (Failed(drawn)) return drawn;
    }
    for (uint32_t at = lists.transparent.Head(); at != kNoRecord; at = lists.transparent.Record(at).next) {
        const ResultCode drawn = DrawModel(layer, *lists.transparent.Record(at).node);
        if (Failed(drawn)) return drawn;
    }
    return ResultOk;
}

ResultCode CSCXView::Render(SCXRenderLayer* layer, int32_t x, int32_t y) {
    UpdateWorld(1);
    ++frameCounter_;
    SceneGraphInterface* sceneGraph = node_.SceneGraph();
    if (!root_ || !layer || !sceneGraph) return ResultInvalidPointer;
    RenderLists& lists = SharedRenderLists();
    ResultCode result = ResultOk;
    // Bounds and lights are prepared only when the root differs from the one prepared last, by
    // whichever view. A light added under the same root stays out of the list until another root
    // is rendered or ForgetPreparedRoot is called; views with different roots taking turns prepare
    // on every pass.
    if (root_ != lists.preparedRoot) {
        lists.preparedRoot = root_;
        result = root_->RecomputeBounds();
        lists.sceneLights.Empty();
        CollectLights(root_, lists.sceneLights);
    }
    if (Succeeded(result)) {
        // The conversion drops the fraction: x 10 with offset 5 and scale 1.5 gives 22.5 and
        // becomes 22.
        result = layer->SetViewport(int32_t((x + offsetX_) * scaleX_), int32_t((y + offsetY_) * scaleY_),
                                    int32_t(width_ * scaleX_), int32_t(height_ * scaleY_));
    }
    if (Failed(result)) return result;
    if (clearFlags_) {
        result = ClearTarget(*layer);
        if (Failed(result)) return result;
    }
    // Backdrops are drawn before this pass enables the depth test and sets its camera, and the
    // models then cover them.
    result = DrawLayerList(kBackdrops, *layer);
    if (Succeeded(result)) result = layer->Enable(kCapabilityDepthTest, 0);
    if (Succeeded(result)) result = SetCamera(*layer);
    if (Succeeded(result)) result = SetFogAndClip(*layer);
    ComputeFrustum(layer);
    lists.drawList.Empty();
    // An inverted range, so that the first depth compared with it replaces both ends.
    depthMinimum_ = FLT_MAX;
    depthMaximum_ = -FLT_MAX;
    root_->CollectVisible(layer, 0, 0, this, nullptr);
    // With a debug flag set the wide clip distances stay, as debug lines can reach beyond the
    // depth range of the models.
    if (Succeeded(result) && DebugFlags(sceneGraph) == 0) ClipToScene(*layer);
    if (Succeeded(result)) result = SplitDrawList();
    if (Succeeded(result)) result = DrawScene(*layer);
    // Reached after a failed step too: the lists are shared and hold plain pointers, so leftovers
    // would be drawn by the next view's pass.
    lists.opaque.Empty();
    lists.transparent.Empty();
    return Succeeded(result) ? DrawLayerList(kOverlays, *layer) : result;
}

}  // namespace scx
