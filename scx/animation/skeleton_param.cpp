/*
 * Lets one node play motions through a skeleton modifier that other nodes may share. Initialize
 * registers a scheduler task that hands the node and this block to the modifier's UpdateMotion at
 * every tick. AttachModifier gives the block a skinning system of its own, made from the
 * modifier's, and carries the play list over from the old modifier. The bone matrix methods work
 * on that system's bones, except that a motion in play takes the matrices being set. The modifier
 * is reached through GetTypedModifier, whose interface follows the mode fixed by QueryInterface.
 */
#include "scx/animation/skeleton_param.h"

#include "scx/animation/bone_record.h"
#include "scx/animation/bone_track_mixer.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skinning_system.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/foundation/scheduler_interface.h"
#include "scx/foundation/scheduler_managers.h"
#include "scx/scene/node_interface.h"

namespace scx {

// The scheduler task that animates a parameter block's node at every simulation step.
class ParamTask final : public Component<ParamTask, SchedulerTaskInterface> {
public:
    // Registration: first due at tick 1, every tick, without end.
    static constexpr uint32_t kFirstTick = 1;
    static constexpr int32_t kTickTask = 0x21;
    static constexpr uint32_t kEveryTick = 1;
    static constexpr int32_t kRepeatForever = 0x21;

    ~ParamTask() { ReleaseAndClear(coreServices_); }

    // Registers with the timed tasks of the scene's scheduler.
    ResultCode Register(SceneGraphInterface& sceneGraph, SkeletonParamInterface* block) {
        ResultCode result = sceneGraph.GetCoreServices(&coreServices_);
        TimedTaskManager* tasks = nullptr;
        if (Succeeded(result)) result = TaskManager(&tasks);
        if (Succeeded(result))
            result = tasks->Register(kFirstTick, kTickTask, 0, kEveryTick, kRepeatForever, this, nullptr, 0, &id_);
        ReleaseAndClear(tasks);
        // Set only once the scheduler has accepted the task; while it is null, Execute returns
        // ResultOk and does nothing.
        if (Succeeded(result)) block_ = block;
        return result;
    }

    void Unregister() {
        TimedTaskManager* tasks = nullptr;
        // The id is cleared only when the removal succeeded, so a later call can try again. An id
        // of 0 means not registered and skips the scheduler altogether.
        if (id_ != 0 && Succeeded(TaskManager(&tasks)) && Succeeded(tasks->Remove(id_))) id_ = 0;
        ReleaseAndClear(tasks);
        // Cleared even when the removal failed: a call that still arrives then finds no block
        // instead of using a pointer to one that may be gone.
        block_ = nullptr;
    }

    ResultCode Execute(TaskCall*, ComponentBase*, int32_t, SchedulerInterface*) override {
        if (!block_ || !block_->GetModifier()) return ResultOk;
        ModifierInterface* modifier = block_->GetModifier();
        SkeletonInterface* skeleton = nullptr;
        ResultCode result = modifier->QueryInterface(&SkeletonInterface::kIid, reinterpret_cast<void**>(&skeleton));
        // A modifier that does not answer to the skeleton interface is asked for the key-frame
        // one; either answer is used through the same SkeletonInterface pointer.
        if (Failed(result))
            result = modifier->QueryInterface(&kKeyFrameInterfaceId, reinterpret_cast<void**>(&skeleton));
        if (Failed(result)) return result;
        // The reference gained by the query is held across this call and given back right after
        // it, whatever the result.
        result = skeleton->UpdateMotion(block_->GetNode(), block_);
        skeleton->Release();
        return result;
    }

private:
    ResultCode TaskManager(TimedTaskManager** out) {
        // The core services arrive with Register, so before that there is no scheduler to ask.
        if (!coreServices_) return ResultNotInitialized;
        SchedulerInterface* scheduler = nullptr;
        ResultCode result =
            coreServices_->GetScheduler(&SchedulerInterface::kIid, reinterpret_cast<void**>(&scheduler));
        if (Succeeded(result)) result = scheduler->GetTimedTaskManager(out);
        ReleaseAndClear(scheduler);
        return result;
    }

    CoreServicesInterface* coreServices_ = nullptr;
    SkeletonParamInterface* block_ = nullptr;  // not counted: the block owns the task
    int32_t id_ = 0;
};

CSCXSkeletonModifierParam::CSCXSkeletonModifierParam() {
    rootReference_.Reset();
    rootStart_.Reset();
}

CSCXSkeletonModifierParam::~CSCXSkeletonModifierParam() {
    // Detaching shows the emptied state through the modifier, which queries this block: the count
    // must not reach 0 again. The node is not touched: it holds this block and is going away, or
    // has let the block go.
    AddRef();
    node_ = nullptr;
    AttachModifier(nullptr);
    // The scheduler may still hold a reference to the task after this block is gone, so Unregister
    // has to cut the task's pointer to the block before the block's own reference is dropped.
    if (task_) {
        task_->Unregister();
        task_->Release();
    }
}

ResultCode CSCXSkeletonModifierParam::QueryInterface(const ComponentGuid* interfaceId, void** out) {
    if (!out) return ResultInvalidPointer;
    if (!interfaceId) {
        *out = nullptr;
        return ResultInvalidPointer;
    }
    const ComponentGuid& id = *interfaceId;
    // The first request for either parameter interface fixes the mode for good. After a request
    // for SkeletonParamInterface, for example, one for the key-frame id gets ResultUnsupported,
    // while repeating the first succeeds. The two general interfaces below are answered in any
    // mode and leave it as it is.
    const bool keyFrame = ComponentGuid::Equals(id, kKeyFrameParamInterfaceId);
    if (keyFrame || ComponentGuid::Equals(id, SkeletonParamInterface::kIid)) {
        const Mode wanted = keyFrame ? Mode::KeyFrame : Mode::Skeleton;
        if (mode_ != Mode::Unset && mode_ != wanted) return ResultUnsupported;
        mode_ = wanted;
    } else if (!ComponentGuid::Equals(id, IID_ComponentBase) && !ComponentGuid::Equals(id, SceneResourceInterface::kIid)) {
        *out = nullptr;
        return ResultUnsupported;
    }
    *out = static_cast<SkeletonParamInterface*>(this);
    AddRef();
    return ResultOk;
}

ResultCode CSCXSkeletonModifierParam::Initialize(SceneGraphInterface* sceneGraph) {
    const ResultCode bound = ModifierParamBase::Initialize(sceneGraph);
    if (Failed(bound) || !sceneGraph) return Failed(bound) ? bound : ResultInvalidPointer;
    // The task is made once and kept for the life of the block; the AddRef is the block's own
    // reference, released in the destructor.
    if (!task_) {
        task_ = new ParamTask();
        if (!task_) return ResultOutOfMemory;
        task_->AddRef();
    }
    // Dropping the earlier registration first keeps a repeated Initialize from having the node
    // animated twice per tick.
    task_->Unregister();
    return task_->Register(*sceneGraph, this);
}

SkeletonInterface* CSCXSkeletonModifierParam::GetTypedModifier(bool borrow) {
    ModifierInterface* modifier = GetModifier();
    SkeletonInterface* typed = nullptr;
    // A block whose mode is still unset asks for the skeleton interface.
    const ComponentGuid& id = mode_ == Mode::KeyFrame ? kKeyFrameInterfaceId : SkeletonInterface::kIid;
    if (!modifier || Failed(modifier->QueryInterface(&id, reinterpret_cast<void**>(&typed)))) return nullptr;
    // A borrowed pointer must not be released by the caller and holds only while the modifier
    // stays linked; with `borrow` false the caller owns a reference.
    if (borrow) typed->Release();  // the linked modifier keeps it alive
    return typed;
}

// The modifier computes the time from this block's own system; without a modifier or a system the
// time reads 0.
float CSCXSkeletonModifierParam::Now() {
    SkeletonInterface* typed = GetTypedModifier(true);
    return typed && system_ ? typed->UpdateTime(system_) : 0.0f;
}

// Empties the play list (saving it when asked), shows the emptied state once through the old
// modifier and leaves it.
void CSCXSkeletonModifierParam::DetachFromModifier(bool keepPlayList, HostVector<SavedEntry>* saved) {
    // Found through the current link, so this has to run before the base class is given the new
    // modifier. Without a usable old modifier nothing is changed.
    SkeletonInterface* old = GetTypedModifier(true);
    if (!old) return;
    if (keepPlayList) {
        for (uint32_t i = 0; i < playList_.Count(); ++i) {
            MixerInterface& entry = *playList_.At(i);
            const PlayProperties& p = *entry.Properties();
            // Only the name, rate, looping and phase matching are kept. Offset, start and end are
            // not, and AttachModifier passes null for them when it plays the entry again.
            SavedEntry kept{SharedText(), p.rate, p.looping, p.matchPhase};
            entry.GetName(&kept.name);
            if (Failed(saved->PushBack(kept))) {
                saved->Clear();
                return;
            }
        }
    }
    // The lists must be empty before UpdateMotion and Apply run, since both receive this block and
    // can read its entries.
    playList_.Clear();
    history_.Clear();
    rootStart_.Reset();
    old->UpdateMotion(node_, this);
    old->Apply(true, node_, this);
    old->CountParameter(false);
    // Destroyed only now because the two calls above can still ask this block for its system.
    SkinningSystem::Destroy(system_);
    system_ = nullptr;
    attached_ = false;
}

ResultCode CSCXSkeletonModifierParam::AttachModifier(ModifierInterface* modifier) {
    constexpr ResultCode kAlreadyAttached = 4;
    // Null while no modifier is linked also ends here, so detaching twice does no work the second
    // time.
    if (modifier == GetModifier()) return kAlreadyAttached;
    HostVector<SavedEntry> saved;
    // The play list is saved only for a move to another modifier; on a plain detach `saved` stays
    // empty and the loop at the end does nothing.
    DetachFromModifier(modifier != nullptr, &saved);
    ModifierParamBase::SetModifier(modifier);
    ResultCode result = ResultOk;
    if (modifier && !attached_) {
        SkeletonInterface* typed = GetTypedModifier(true);
        system_ = typed ? SkinningSystem::Create(typed->GetSkinningSystem()) : nullptr;
        if (!typed) return ResultUnsupported;
        if (!system_) return ResultOutOfMemory;
        attached_ = true;
        system_->SetBool(bool_channel::kShowGrid, false);
        system_->SetBool(bool_channel::kShowBones, true);
        system_->SetBool(bool_channel::kShowWeightColors, true);
        system_->SetBool(bool_channel::kShowAxes, false);
        system_->SetBool(bool_channel::kShowBoneAxes, false);
        system_->SetBool(bool_channel::kExtractRootPosition, true);
        rootReference_.Reset();
        state_ = Playback::New;
        referenceTime_ = typed->UpdateTime(system_);
        // Matched by CountParameter(false) in DetachFromModifier, which keeps the modifier's count
        // in step with the blocks attached to it.
        typed->CountParameter(true);
    }
    // Replayed in the saved order, each entry queued behind the ones before it. The first failure
    // ends the loop and becomes the result; the entries after it are dropped with `saved`.
    for (const SavedEntry& entry : saved) {
        result = Play(entry.name, nullptr, nullptr, nullptr, &entry.rate, &entry.looping, &entry.matchPhase, false,
                      true);
        if (Failed(result)) break;
    }
    return result;
}

ResultCode CSCXSkeletonModifierParam::Pause() {
    // Only the flag changes: the task stays registered and Execute still calls UpdateMotion, which
    // can read the flag through Properties.
    properties_.playing = 0;
    return ResultOk;
}

ResultCode CSCXSkeletonModifierParam::Resume() {
    properties_.playing = 1;
    return ResultOk;
}

// Null before a system exists, which the callers report as ResultBadArgument just like an unknown
// bone.
BoneNode* CSCXSkeletonModifierParam::BoneOf(int32_t bone) const {
    return system_ ? system_->Character()->GetBone(bone) : nullptr;
}

ResultCode CSCXSkeletonModifierParam::GetBoneLocalMatrix(int32_t bone, Matrix4* out) {
    if (!out) return ResultInvalidPointer;
    const BoneNode* node = BoneOf(bone);
    if (!node) return ResultBadArgument;
    const Pose& pose = node->poseA;
    *out = kIdentityMatrix;
    out->SetRotation(pose.rotation);
    out->ScaleAxes(pose.scale.x, pose.scale.y, pose.scale.z);
    out->translation = {pose.position.x, pose.position.y, pose.position.z, 1.0f};
    return ResultOk;
}

ResultCode CSCXSkeletonModifierParam::SetBoneLocalMatrix(int32_t bone, const Matrix4* in) {
    if (!in) return ResultInvalidPointer;
    // With a motion in play, the matrix goes to entry 0 and the bone itself is left alone here.
    if (MixerInterface* current = playList_.At(0)) return current->SetBoneLocalMatrix(bone, in);
    Pose pose;
    in->Decompose(&pose.position, &pose.rotation, &pose.scale);
    BoneNode* node = BoneOf(bone);
    if (!node) return ResultBadArgument;
    // A bone with a target takes only the position, as its new target; the rotation and scale are
    // ignored and poseA stays as it was.
    if (node->hasTarget)
        node->targetPosition = pose.position;
    else
        node->poseA = pose;
    return ResultOk;
}

ResultCode CSCXSkeletonModifierParam::GetBoneWorldMatrix(int32_t bone, Matrix4* out) {
    if (!out) return ResultInvalidPointer;
    Matrix4 local;
    if (node_) node_->GetLocalMatrix(&local);
    BoneNode* node = BoneOf(bone);
    if (!node) return ResultBadArgument;
    // Brings the matrix up to date with the bone's transform before it is read below.
    node->global.UpdateMatrix();
    // The bone's global matrix applies first and the node's local matrix second. No matrix of a
    // parent node is included, so the result is relative to the node's parent.
    out->Multiply(local, node->global.matrix);
    return ResultOk;
}

ResultCode CreateSkeletonModifierParam(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXSkeletonModifierParam>(interfaceId, out);
}

}  // namespace scx
