// Binding the scene's motions to a skeleton modifier's mixers: by name through the mixer palette,
// whole motions or the entries of a mixer construct under the bones they name.

#include "scx/animation/bone_names.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skeleton_mixer.h"
#include "scx/animation/skeleton_modifier.h"
#include "scx/animation/skinning_system.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/scene/mixer_construct.h"
#include "scx/scene/motion_resource.h"

namespace scx {

void PaletteMotionSource::SetPalette(PaletteInterface* palette) {
    // The new palette is referenced before the old one is released, so setting the same palette
    // again cannot destroy it.
    if (palette) palette->AddRef();
    ReleaseAndClear(palette_);
    palette_ = palette;
}

ResultCode PaletteMotionSource::GetMotion(int32_t index, SCXMotion** out, SharedText* kind) {
    if (kind) *kind = SharedText("Palette");
    if (!palette_) return ResultNotInitialized;
    MotionResourceInterface* resource = nullptr;
    // Negative indices are refused before the cast, which would turn them into huge unsigned ones.
    const ResultCode result = index < 0 ? ResultOutOfRange
                                        : palette_->GetResourcePtr(uint32_t(index), &MotionResourceInterface::kIid,
                                                                   reinterpret_cast<void**>(&resource));
    if (out) *out = resource ? resource->GetMotion() : nullptr;
    ReleaseAndClear(resource);  // the palette keeps the motion alive
    return result;
}

// Null stands for no system, an empty name, an unknown one or a node that is not a bone;
// WalkConstruct treats these alike.
SkeletonNode* CSCXSkeletonModifier::BoneNamed(const SharedText& name) {
    const char* text = NarrowName(name);
    if (!system_ || !text || !*text) return nullptr;
    SkeletonNode* node = system_->Character()->FindNode(name);
    return node && node->IsBone() ? node : nullptr;
}

// Looks the name up in the scene's mixer palette and walks the construct found there. An entry
// that does not offer the construct interface is bound as a whole motion instead. A name missing
// from the mixer palette fails without trying the motion palette.
ResultCode CSCXSkeletonModifier::BindMotion(const SharedText& name, MixerInterface* mixer) {
    if (!mixer || !system_) return ResultInvalidPointer;
    // The mapping calls hand the mixer plain motion indices, so it needs the source that resolves
    // them first.
    if (Failed(mixer->GetBoneTrackMixer()->SetMotionSource(&motions_))) return ResultCannotFind;
    SceneGraphInterface* sceneGraph = stampBase_.SceneGraph();
    PaletteInterface* mixers = nullptr;
    const char* text = NarrowName(name);
    uint32_t index = 0;
    if (!sceneGraph || !text || Failed(sceneGraph->GetPalette(kMixerPalette, &mixers))) return ResultCannotFind;
    ResultCode result = mixers->Find(text, &index);
    MixerConstructInterface* construct = nullptr;
    if (Succeeded(result)) {
        result = mixers->GetResourcePtr(index, &MixerConstructInterface::kIid, reinterpret_cast<void**>(&construct));
        if (result == ResultEmptyEntry) result = ResultNotInitialized;
    } else {
        result = ResultCannotFind;
    }
    mixers->Release();
    const SharedText noBone("");
    if (construct) {
        result = WalkConstruct(mixer, construct, noBone);
        construct->Release();
    } else if (result == ResultUnsupported) {
        // The same name is looked up again because an index into the mixer palette means nothing
        // in the motion palette. Any failure on this path comes back as ResultNotInitialized.
        PaletteInterface* motions = motions_.Palette();
        uint32_t motion = 0;
        result = motions && Succeeded(motions->Find(text, &motion)) && Succeeded(BindOneMotion(mixer, motion, noBone))
                     ? ResultOk
                     : ResultNotInitialized;
    }
    return result;
}

ResultCode CSCXSkeletonModifier::BindOneMotion(MixerInterface* mixer, uint32_t motionIndex, const SharedText& boneName) {
    const int32_t motion = int32_t(motionIndex);
    // Key-frame mode maps a track by bone name, without requiring the bone to be found.
    if (mode_ == Mode::KeyFrame) return mixer->MapTrack(motion, boneName, 0);
    int32_t bone = -1;
    // A known bone limits the motion to its subtree. Otherwise an empty name maps the whole
    // motion, while a name that matches no bone is an error.
    if (Succeeded(FindBone(boneName, &bone))) return mixer->MapMotionToSubtree(motion, bone);
    const char* text = NarrowName(boneName);
    return !text || !*text ? mixer->MapMotion(motion) : ResultCannotFind;
}

// A construct with a motion (or with no entries) binds it under `boneName`; then each entry's
// construct is walked under the bone name that keeps it inside the subtree of the one above.
ResultCode CSCXSkeletonModifier::WalkConstruct(MixerInterface* mixer, MixerConstructInterface* construct,
                                               const SharedText& boneName) {
    // GetMotion hands over a reference, released below once the motion has been bound.
    MotionResourceInterface* motion = construct->GetMotion();
    MixerEntryList* entries = construct->GetEntryList();
    ResultCode result = ResultOk;
    // A construct with both a motion and entries goes through both halves; one with neither ends
    // as ResultNotInitialized.
    if (motion || !entries || entries->Count() == 0) {
        PaletteInterface* motions = motions_.Palette();
        uint32_t index = 0;
        TextString name;
        result = motions && motion ? motions->FindByResourcePtr(motion, &index) : ResultNotInitialized;
        if (Succeeded(result)) result = motions->GetName(index, &name);
        // The index is looked up again by name, so the entry that the name finds is the one bound.
        if (Succeeded(result)) result = motions->Find(&name, &index);
        if (Succeeded(result)) result = BindOneMotion(mixer, index, boneName);
    }
    ReleaseAndClear(motion);
    const SkeletonNode* outer = BoneNamed(boneName);
    RefListCursor cursor;
    if (entries) entries->First(cursor);
    // The first failure ends the walk, leaving earlier bindings in place.
    while (MixerEntry* entry = entries && Succeeded(result) ? entries->Next(cursor) : nullptr) {
        if (!entry->mixer) continue;
        const SharedText entryName = SharedText::FromCStringField(entry->name);
        const SkeletonNode* inner = BoneNamed(entryName);
        // Under a bone Arm, an entry for Hand below it narrows the binding to Hand, one for Spine
        // above it stays with Arm, and one for a leg in another branch is skipped. With no outer
        // bone the entry's own name is used.
        if (!outer)
            result = WalkConstruct(mixer, entry->mixer, entryName);
        else if (!inner || outer->IsDescendantOf(inner))
            result = WalkConstruct(mixer, entry->mixer, boneName);
        else if (inner->IsDescendantOf(outer))
            result = WalkConstruct(mixer, entry->mixer, entryName);
    }
    return result;
}

}  // namespace scx
