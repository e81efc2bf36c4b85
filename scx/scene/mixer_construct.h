#pragma once
// CSCXMixerConstruct: the scene component that names a playable motion. It wraps one motion
// resource and, optionally, a list of further mixer constructs, each under a bone name, and keeps
// the longest duration and a kind derived from the number of tracks. Mixer constructs live in the
// scene graph's mixer palette.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/ref_list.h"
#include "scx/foundation/scene_resource.h"
#include "scx/foundation/text_string.h"
#include "scx/scene/motion_resource.h"

namespace scx {

struct MixerEntry;
using MixerEntryList = RefListOf<MixerEntry>;

// What a mixer construct plays, by the tracks of its motion or of the constructs it lists.
enum MixerKind : uint32_t {
    kMixerNoTrack = 0,
    kMixerOneTrack = 1,
    kMixerManyTracks = 2,
};

class MixerConstructInterface : public SceneResourceInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("4BBF8ADB-C374-49FA-BE23-3FCFD0DAA577");

    // The scene graph given to Initialize (no reference).
    virtual ResultCode GetSceneGraph(SceneGraphInterface** out) = 0;
    // Holds `motion` (may be null) in place of the one held. With a motion the duration becomes
    // its first track's duration and the kind follows its track count; with null the duration
    // becomes 0 and the kind stays.
    virtual void SetMotion(MotionResourceInterface* motion) = 0;
    // The motion held, with a reference added; null when none.
    virtual MotionResourceInterface* GetMotion() = 0;
    // Appends an entry holding `mixer` (referenced; null gives an entry without mixer) under a copy
    // of `name`. An empty or null name first empties the list and derives duration and kind from
    // the motion again. The duration grows to the mixer's; a mixer of many tracks, or of one while
    // this one has none, sets the kind. Answers the mixer's kind. An entry that cannot be made is
    // not added and changes nothing else.
    virtual uint32_t AddEntry(MixerConstructInterface* mixer, const TextString* name) = 0;
    // The entry list itself (no reference); walk it with a cursor.
    virtual MixerEntryList* GetEntryList() = 0;
    virtual float GetDuration() = 0;
    virtual uint32_t GetKind() = 0;

protected:
    ~MixerConstructInterface() = default;
};

// One entry of a mixer construct's list: a further construct (or none) and the bone name it plays
// under. The list owns its entries; removing one releases its mixer.
struct MixerEntry {
    MixerEntry() = default;
    MixerEntry(const MixerEntry&) = delete;
    MixerEntry& operator=(const MixerEntry&) = delete;
    ~MixerEntry() { ReleaseAndClear(mixer); }

    MixerConstructInterface* mixer = nullptr;
    TextString name;
};

class CSCXMixerConstruct final : public Component<CSCXMixerConstruct, WithStampBase<MixerConstructInterface>> {
public:
    ~CSCXMixerConstruct();

    ResultCode GetSceneGraph(SceneGraphInterface** out) override;
    void SetMotion(MotionResourceInterface* motion) override;
    MotionResourceInterface* GetMotion() override;
    uint32_t AddEntry(MixerConstructInterface* mixer, const TextString* name) override;
    MixerEntryList* GetEntryList() override { return &entries_; }
    float GetDuration() override { return duration_; }
    uint32_t GetKind() override { return kind_; }

    void* ExtraFace(const ComponentGuid& id);

private:
    // Appends an entry for `mixer` named like `name` (or ""); false when it cannot be made.
    bool AppendEntry(MixerConstructInterface* mixer, const TextString* name);

    MotionResourceInterface* motion_ = nullptr;
    MixerEntryList entries_{true};
    float duration_ = 0.0f;
    uint32_t kind_ = kMixerNoTrack;
};

// Registry factory of CSCXMixerConstruct.
ResultCode CreateMixerConstruct(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
