/*
 * Poses a model for each node that draws it and deforms the mesh group those nodes share, before
 * the rest of the modifier chain draws. Initialize makes the modifier's own skinning system, which
 * holds the skeleton and the skin, while each parameter block supplies the animated system that
 * Apply deforms with. Render takes the block at the head of the chain, calls Apply, then hands the
 * remaining blocks to the next modifier or draws. UpdateMotion calls Apply without drawing, and
 * Update only walks the chain. QueryInterface fixes the mode, which Initialize and the parameter
 * lookup depend on.
 */
#include "scx/animation/skeleton_modifier.h"

#include <algorithm>

#include "scx/animation/bone_influence_data.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skinning_system.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/foundation/scheduler_interface.h"
#include "scx/scene/debug_line_drawer.h"
#include "scx/scene/model_node.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/node_interface.h"
#include "scx/scene/render_layer.h"
#include "scx/scene/render_values.h"

namespace scx {

// The pointer is read only when the modifier count rises from 0 to 1, so a replacement has to be
// set before the first modifier is made. While any modifier is alive, a new factory has no effect.
LineDrawerFactory MakeSharedLineDrawer = [] { return new DebugLineDrawer(); };

namespace {

// The drawer every skeleton modifier shares, and the modifiers alive.
uint32_t modifierCount = 0;
DebugLineDrawer* sharedDrawer = nullptr;

constexpr uint32_t kPolygonModeLines = 6913;
// The change flags and hierarchy mark a deformation leaves on the model data.
constexpr uint32_t kDeformedChanges = 3;

void NoProgress(const char*) {}

}  // namespace

CSCXSkeletonModifier::CSCXSkeletonModifier() {
    flag_ = 1;
    if (modifierCount++ == 0 && MakeSharedLineDrawer) sharedDrawer = MakeSharedLineDrawer();
}

CSCXSkeletonModifier::~CSCXSkeletonModifier() {
    ReleaseAndClear(scheduler_);
    SkinningSystem::Destroy(system_);
    if (--modifierCount == 0) {
        delete sharedDrawer;
        sharedDrawer = nullptr;
    }
}

ResultCode CSCXSkeletonModifier::QueryInterface(const ComponentGuid* interfaceId, void** out) {
    if (!out) return ResultInvalidPointer;
    if (!interfaceId) {
        *out = nullptr;
        return ResultInvalidPointer;
    }
    const ComponentGuid& id = *interfaceId;
    const bool skeletonId = ComponentGuid::Equals(id, SkeletonInterface::kIid);
    const bool dataId = ComponentGuid::Equals(id, SkeletonDataInterface::kIid);
    const bool keyFrameId = ComponentGuid::Equals(id, kKeyFrameInterfaceId);
    void* face = nullptr;
    if (skeletonId || dataId) {
        if (mode_ == Mode::KeyFrame) return ResultUnsupported;
        mode_ = Mode::Skeleton;
        // The two faces are different base subobjects, so the pointer must be cast to the right
        // base before it becomes void*. Otherwise the caller would call through the wrong function
        // table.
        face = dataId ? static_cast<void*>(static_cast<SkeletonDataInterface*>(this))
                      : static_cast<void*>(static_cast<SkeletonInterface*>(this));
    } else if (keyFrameId) {
        if (mode_ == Mode::Skeleton) return ResultUnsupported;
        mode_ = Mode::KeyFrame;
        face = static_cast<SkeletonInterface*>(this);
    } else if (ComponentGuid::Equals(id, IID_ComponentBase) || ComponentGuid::Equals(id, ModifierInterface::kIid) ||
               ComponentGuid::Equals(id, SceneResourceInterface::kIid)) {
        // These ids serve both modes and leave mode_ alone, so asking for them first does not
        // decide between skeleton and key frame.
        face = static_cast<SkeletonInterface*>(this);
    }
    *out = face;
    if (!face) return ResultUnsupported;
    AddRef();
    return ResultOk;
}

ResultCode CSCXSkeletonModifier::Initialize(SceneGraphInterface* sceneGraph) {
    bonesPrepared_ = false;
    ResultCode result = stampBase_.Initialize(sceneGraph);
    if (Failed(result)) return result;
    ReleaseAndClear(scheduler_);
    CoreServicesInterface* coreServices = nullptr;
    result = sceneGraph ? sceneGraph->GetCoreServices(&coreServices) : ResultInvalidPointer;
    if (Succeeded(result)) {
        result = coreServices->GetScheduler(&SchedulerInterface::kIid, reinterpret_cast<void**>(&scheduler_));
        coreServices->Release();
    }
    if (Succeeded(result)) {
        PaletteInterface* palette = nullptr;
        result = sceneGraph->GetPalette(kMotionPalette, &palette);
        motions_.SetPalette(palette);
        ReleaseAndClear(palette);
    }
    // Reached even when the scheduler or the palette could not be had. The modifier still gets a
    // new system, and the earlier failure is returned at the end unless a step below fails first.
    SkinningSystem::Destroy(system_);
    system_ = SkinningSystem::Create(nullptr);
    if (!system_) return ResultOutOfMemory;
    system_->ResetMotionState();
    // In key-frame mode a single root bone carries the node, so bone 0 is made here if the new
    // system has none. The mode must already be fixed by QueryInterface, because with it unset no
    // bone is added.
    if (mode_ == Mode::KeyFrame && GetBoneCount() < 1) {
        AuthorBone key;
        const ResultCode named = key.name.Assign("key");
        const ResultCode added = Failed(named) ? named : system_->Character()->SetBone(0, key);
        if (Failed(added)) return added;
    }
    return result;
}

void CSCXSkeletonModifier::SetModelData(ModelDataInterface* modelData) {
    // The modifier ahead calls this on each Update and Render, so the flag limits the capture to
    // the first call after Initialize with a system present. Bones must be set before that call to
    // be part of this capture.
    if (!bonesPrepared_ && system_) {
        system_->Character()->CaptureReferencePose();
        bonesPrepared_ = true;
    }
    ModifierBase::SetModelData(modelData);
    SCXMeshGroup* group = MeshGroup();
    if (group && system_) system_->SetInputMesh(group, nullptr);
}

SCXMeshGroup* CSCXSkeletonModifier::MeshGroup() const {
    SCXMeshGroup* group = nullptr;
    if (modelData_) modelData_->GetMeshGroup(&group);
    return group;
}

const ComponentGuid& CSCXSkeletonModifier::ParameterId() const {
    return mode_ == Mode::KeyFrame ? kKeyFrameParamInterfaceId : SkeletonParamInterface::kIid;
}

ResultCode CSCXSkeletonModifier::HeadParameter(ModifierParamInterface* chain, SkeletonParamInterface** parameter,
                                               ModifierParamInterface** next) {
    *parameter = nullptr;
    *next = nullptr;
    const ResultCode result = chain->QueryInterface(&ParameterId(), reinterpret_cast<void**>(parameter));
    if (Failed(result)) return result;
    chain->GetNextParameter(next);
    return result;
}

ResultCode CSCXSkeletonModifier::Update(NodeInterface* node, ModifierParamInterface* parameterChain) {
    ModifierParamInterface* rest = nullptr;
    if (parameterChain) {
        SkeletonParamInterface* parameter = nullptr;
        const ResultCode found = HeadParameter(parameterChain, &parameter, &rest);
        // The block is fetched only to check that it suits this modifier's mode. A mismatch ends
        // the walk before later modifiers are reached.
        if (Failed(found)) return found;
        parameter->Release();
    }
    ResultCode result = ResultOk;
    if (next_) {
        next_->SetModelData(modelData_);
        result = next_->Update(node, rest);
    } else if (modelData_) {
        modelData_->SetChangeFlags(0);
    }
    ReleaseAndClear(rest);
    return result;
}

ResultCode CSCXSkeletonModifier::UpdateMotion(NodeInterface* node, ModifierParamInterface* parameterChain) {
    SkeletonParamInterface* parameter = nullptr;
    ModifierParamInterface* rest = nullptr;
    const ResultCode found =
        parameterChain ? HeadParameter(parameterChain, &parameter, &rest) : ResultInvalidPointer;
    ReleaseAndClear(rest);
    // Runs even when no block was found: with a null parameter, Apply at most puts a deformed mesh
    // back into the reference pose. The caller gets the result of the lookup, not of Apply.
    if (modelData_) Apply(false, node, parameter);
    ReleaseAndClear(parameter);
    return found;
}

ResultCode CSCXSkeletonModifier::Render(SCXRenderLayer* layer, ModelNodeInterface* modelNode,
                                        ModifierParamInterface* parameterChain, uint32_t lightCount,
                                        LightNodeInterface* const* lights, SCXView* view) {
    SkeletonParamInterface* parameter = nullptr;
    ModifierParamInterface* rest = nullptr;
    bool drewBones = false;
    uint32_t polygonMode = 0;
    uint32_t cullMode = 0;
    if (modelNode) {
        const ResultCode found = parameterChain ? HeadParameter(parameterChain, &parameter, &rest) : ResultOk;
        // A missing chain or a head block of another kind still goes to Apply, with a null
        // parameter, so the shared mesh is not drawn in the pose left by another node. Other
        // failures skip the animation but not the drawing.
        if (Succeeded(found) || found == ResultUnsupported) {
            Apply(true, modelNode, parameter);
            SceneGraphInterface* sceneGraph = stampBase_.SceneGraph();
            uint32_t flags = 0;
            if (parameter && layer && sceneGraph && Succeeded(sceneGraph->GetDebugFlags(&flags)) &&
                (flags & kDebugSkeleton)) {
                drewBones = true;
                // The modes are saved because the bones are drawn as lines with culling off. They
                // are put back only after the rest of the chain has run, so line mode is still set
                // when the model itself is drawn.
                layer->GetPolygonMode(&polygonMode);
                layer->GetCullMode(&cullMode);
                layer->SetPolygonMode(kPolygonModeLines);
                layer->Disable(kCapabilityFaceCulling, 0);
                Matrix4 local;
                modelNode->GetLocalMatrix(&local);
                layer->SetModelMatrix(local);
                void* openGL = nullptr;
                SkinningSystem* bones = parameter->GetSkinningSystem();
                if (Succeeded(layer->QueryInterface(&kOpenGLRenderLayerId, &openGL))) {
                    // The query only tests for an OpenGL layer, so its reference is given back at
                    // once.
                    static_cast<ComponentBase*>(openGL)->Release();
                    if (bones) {
                        bones->SetLineDrawer(sharedDrawer);
                        bones->DrawDebug();
                    }
                } else if (bones) {
                    bones->SetLineDrawer(nullptr);
                }
            }
        }
    }
    ResultCode result = ResultOk;
    if (next_) {
        next_->SetModelData(modelData_);
        result = next_->Render(layer, modelNode, rest, lightCount, lights, view);
    } else {
        result = DrawWithShaders({layer, modelNode, lightCount, lights, view});
    }
    if (drewBones) {
        layer->SetPolygonMode(polygonMode);
        layer->SetCullMode(cullMode);
        layer->Enable(kCapabilityFaceCulling, 0);
    }
    ReleaseAndClear(rest);
    ReleaseAndClear(parameter);
    return result;
}

float CSCXSkeletonModifier::SimulationSeconds() const {
    uint32_t milliseconds = 0;
    if (scheduler_) scheduler_->GetSimulationTime(&milliseconds);
    // The scheduler counts milliseconds, so 1500 becomes 1.5 seconds. Without a scheduler the
    // result is 0.
    return float(milliseconds) * 0.001f;
}

ResultCode CSCXSkeletonModifier::Apply(bool draw, NodeInterface* node, SkeletonParamInterface* parameter) {
    if (!system_) return ResultNotInitialized;
    if (parameter) {
        if (!parameter->GetModifier()) parameter->AttachModifier(static_cast<SkeletonInterface*>(this));
        if (draw) {
            Playback& state = *parameter->GetPlaybackState();
            // With a fresh modifier and one new block, the first draw finds New and leaves Drawn.
            // The second draw turns Drawn into Playing and clears deformed_, and the third finds
            // Playing and changes nothing. The global transforms are therefore stored below on the
            // first two draws but not on the third.
            if (state == Playback::Drawn) {
                state = Playback::Playing;
                deformed_ = false;
            }
            if (state == Playback::New) {
                state = Playback::FirstUpdate;
                // With draw false the nested call cannot enter this branch again. It sets the node
                // and the time and transfers root motion before the first deformation.
                Apply(false, node, parameter);
                state = Playback::Drawn;
            }
        }
    }
    if (mode_ != Mode::KeyFrame && GetBoneCount() == 0) return ResultOk;
    SCXMeshGroup* group = MeshGroup();
    // There is nothing to animate without a block, but an earlier draw may have left the shared
    // mesh deformed, so the reference pose is restored and the change is flagged. deformed_ stays
    // set, so each later call without a block repeats this.
    if (!parameter) {
        if (deformed_ && group) {
            UpdateSkin(group);
            modelData_->AddChangeFlags(kDeformedChanges);
            modelData_->SetHierarchyDirty(1);
        }
        return ResultOk;
    }
    parameter->SetNode(node);
    SkinningSystem* posed = parameter->GetSkinningSystem();
    if (!posed) return ResultNotInitialized;
    posed->Character()->ClaimInfluenceData();
    const float now = SimulationSeconds();
    // The time is read once and given to both systems, so the modifier's skeleton and the block's
    // animated copy agree on it.
    system_->SetFloat(float_channel::kTime, now);
    posed->SetFloat(float_channel::kTime, now);
    if (!draw) return parameter->TransferRootMotion(group);
    // The mesh is shared by every node that shows the model: it is deformed for each draw.
    if (!deformed_) posed->Character()->StoreGlobalTransforms();
    if (group) {
        posed->Deform(group, &group);
        modelData_->AddChangeFlags(kDeformedChanges);
        modelData_->SetHierarchyDirty(1);
    }
    deformed_ = true;
    return ResultOk;
}

ResultCode CSCXSkeletonModifier::UpdateSkin(SCXMeshGroup* group) {
    if (!system_) return ResultNotInitialized;
    system_->Character()->ClaimInfluenceData();
    // Switches the system to the reference pose for all vertices, with no root motion extracted,
    // for this one update. Afterwards the four channels get the fixed values used for animation,
    // not values saved beforehand, so a caller's different setting does not survive this call.
    system_->SetBool(bool_channel::kReferencePose, true);
    system_->SetBool(bool_channel::kActiveVerticesOnly, false);
    system_->SetBool(bool_channel::kExtractRootRotation, false);
    system_->SetBool(bool_channel::kExtractRootPosition, false);
    SCXMeshGroup* result = nullptr;
    system_->Update(group, &result);
    system_->SetBool(bool_channel::kReferencePose, false);
    system_->SetBool(bool_channel::kActiveVerticesOnly, true);
    system_->SetBool(bool_channel::kExtractRootPosition, true);
    return system_->SetBool(bool_channel::kExtractRootRotation, true);
}

ResultCode CSCXSkeletonModifier::AutoSkin(VertexIndexMap* vertexMap, bool regenerate, bool removeRogue, bool smooth,
                                          bool links, int32_t linksPerBone, float gradient, float tolerance,
                                          float scale) {
    if (!system_) return ResultNotInitialized;
    // Checked before the first channel is set, so a refused link count leaves the system's
    // settings as they were.
    if (!integer_channel::CountFits(integer_channel::kLinksPerBone, linksPerBone)) return ResultOutOfRange;
    system_->SetBool(bool_channel::kRegenerateWeights, regenerate);
    system_->SetBool(bool_channel::kRemoveRogueWeights, removeRogue);
    system_->SetBool(bool_channel::kSmoothWeights, smooth);
    system_->SetBool(bool_channel::kCreateBoneLinks, links);
    system_->SetInteger(integer_channel::kLinksPerBone, linksPerBone);
    system_->SetFloat(float_channel::kAutoSkinD, gradient);
    system_->SetFloat(float_channel::kAutoSkinE, tolerance);
    system_->SetFloat(float_channel::kAutoSkinF, scale);
    system_->SetProgressCallback(&NoProgress);
    SCXMeshGroup* group = MeshGroup();
    // The mesh may still hold the pose of the last draw. It goes back to the reference pose before
    // it becomes the input, so the weights are worked out from the undeformed shape.
    if (group) UpdateSkin(group);
    ResultCode result = system_->SetInputMesh(group, vertexMap);
    if (Failed(result)) return result;
    UpdateSkin(group);
    result = system_->Character()->InfluenceData()->UnpackWeights();
    return Failed(result) ? result : system_->AutoSkin();
}

int32_t CSCXSkeletonModifier::GetBoneCount() {
    int32_t count = 0;
    if (system_) system_->GetInteger(integer_channel::kBoneCount, &count);
    return count;
}

ResultCode CSCXSkeletonModifier::FindBone(const SharedText& name, int32_t* index) {
    return system_ ? system_->FindBone(name, index) : ResultNotInitialized;
}

// The skin's radius, read with every mesh at its update count (never above its allocated vertex
// count); the meshes then get their vertex counts back.
float CSCXSkeletonModifier::GetSkinRadius() {
    if (!system_) return 0.0f;
    SCXMeshGroup* group = MeshGroup();
    ModifierInterface* owner = nullptr;
    ModelResourceInterface* resource = nullptr;
    ResolutionController* controller = nullptr;
    // The controller is reached through the modifier that owns the model data. If a step fails it
    // stays null, and the radius is measured at the current vertex counts.
    if (modelData_ && Succeeded(modelData_->GetOwner(&owner)) && owner &&
        Succeeded(owner->QueryInterface(&ModelResourceInterface::kIid, reinterpret_cast<void**>(&resource))))
        resource->GetResolutionController(&controller);
    HostVector<uint32_t> saved;
    const bool counted = group && controller && Succeeded(saved.Resize(group->count));
    if (counted) {
        for (uint32_t i = 0; i < group->count; ++i) {
            SCXMesh* mesh = group->GetMesh(i);
            if (!mesh) continue;
            saved[i] = mesh->GetVertexCount();
            const MeshUpdater* updater = controller->GetMeshUpdater(i);
            const uint32_t updates = updater ? updater->GetStepCount() : 0;
            // An updater with 500 steps on a mesh allocated for 300 vertices gives 300, and a mesh
            // without an updater gets 0. The restoring loop skips null meshes as this one does, so
            // their unfilled entries in saved are not used.
            mesh->SetVertexCount(std::min(updates, mesh->GetMaxVertexCount()));
        }
    }
    float radius = 0.0f;
    system_->GetFloat(float_channel::kSkinRadius, &radius);
    if (counted) {
        for (uint32_t i = 0; i < group->count; ++i)
            if (SCXMesh* mesh = group->GetMesh(i)) mesh->SetVertexCount(saved[i]);
    }
    // Comes after the counts are restored, so the update covers the full meshes and not just the
    // vertices counted for the radius.
    if (group) UpdateSkin(group);
    ReleaseAndClear(resource);
    return radius;
}

float CSCXSkeletonModifier::UpdateTime(SkinningSystem* other) {
    if (!system_) return 0.0f;
    const float now = SimulationSeconds();
    system_->SetFloat(float_channel::kTime, now);
    if (other) other->SetFloat(float_channel::kTime, now);
    float time = 0.0f;
    system_->GetFloat(float_channel::kTime, &time);
    return time;
}

// The returned pointer is borrowed: its reference is dropped here, so the caller must not release
// it or use it after the scheduler has let go of it.
NotificationTaskManager* CSCXSkeletonModifier::GetNotificationManager() {
    NotificationTaskManager* manager = nullptr;
    if (scheduler_ && Succeeded(scheduler_->GetNotificationManager(&manager))) manager->Release();  // the scheduler keeps it
    return manager;
}

ResultCode CreateSkeletonModifier(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXSkeletonModifier>(interfaceId, out);
}

}  // namespace scx
