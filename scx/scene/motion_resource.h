#pragma once
// CSCXMotionResource: the scene component that holds one motion, a named set of key-frame tracks.
// Motions are registered in the scene graph's motion palette; the exporter fills them, the skeleton
// mixer samples them and the motion writer reads their keys out and puts back what it wrote.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/scene_resource.h"
#include "scx/foundation/text_string.h"
#include "scx/scene/motion.h"
#include "scx/scene/motion_track.h"

namespace scx {

// Operations that address a track answer ResultNotInitialized before a successful Initialize and
// ResultOutOfRange for an index at or beyond the track count; null out pointers answer
// ResultInvalidPointer. Track names keep the first 255 bytes of the name given (whole characters).
class MotionResourceInterface : public SceneResourceInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("3516DF54-231B-4BAB-AA67-709D68122C64");

    virtual ResultCode GetTrackCount(uint32_t* out) = 0;
    // The index of the first track of that name; none: *out = 0 and ResultBadArgument.
    virtual ResultCode FindTrack(const TextString* name, uint32_t* out) = 0;
    // Appends a track without keys (names may repeat); *out = its index.
    virtual ResultCode AddTrack(const TextString* name, uint32_t* out) = 0;
    // A copy of the track's name.
    virtual ResultCode GetTrackName(uint32_t index, TextString* out) = 0;
    // Removes and frees every key of the track.
    virtual ResultCode ClearTrack(uint32_t index) = 0;
    // RemoveCloseKeys(minGap) on every track, then Compress(positionTolerance, rotationTolerance,
    // 0.01) on every track.
    virtual ResultCode FilterAndCompress(float minGap, float positionTolerance, float rotationTolerance) = 0;
    // Inserts each key at its own time, in array order; the first key that cannot be made stops
    // the insertion with ResultOutOfMemory.
    virtual ResultCode InsertKeyFrames(uint32_t index, uint32_t count, const KeyFrame* keys) = 0;
    virtual ResultCode GetKeyFrameCount(uint32_t index, uint32_t* out) = 0;
    // Copies `count` keys from position `first` on (in time order); ResultOutOfRange when they
    // reach beyond the last key.
    virtual ResultCode GetKeyFrames(uint32_t index, uint32_t first, uint32_t count, KeyFrame* out) = 0;
    // The interpolated transform at `time`, with out's time set to it.
    virtual ResultCode InterpolateTrack(uint32_t index, float time, KeyFrame* out) = 0;
    // *out = the length of the motion's time range; a null out or a resource without motion leaves
    // out alone. The first argument is not used. Always ResultOk.
    virtual ResultCode GetDuration(uint32_t unused, float* out) = 0;
    // *out = the time between the first and the last key of track 0; 0 without tracks or keys.
    virtual ResultCode GetFirstTrackDuration(float* out) = 0;
    // The scene graph given to Initialize (no reference).
    virtual ResultCode GetSceneGraph(SceneGraphInterface** out) = 0;
    // The motion (no reference); null before Initialize.
    virtual SCXMotion* GetMotion() = 0;

protected:
    ~MotionResourceInterface() = default;
};

class CSCXMotionResource final : public Component<CSCXMotionResource, WithStampBase<MotionResourceInterface>> {
public:
    ~CSCXMotionResource();

    // Binds the scene graph, then replaces the motion by a new empty one named "motion".
    // ResultOutOfMemory leaves the resource without motion.
    ResultCode Initialize(SceneGraphInterface* sceneGraph) override;
    ResultCode GetTrackCount(uint32_t* out) override;
    ResultCode FindTrack(const TextString* name, uint32_t* out) override;
    ResultCode AddTrack(const TextString* name, uint32_t* out) override;
    ResultCode GetTrackName(uint32_t index, TextString* out) override;
    ResultCode ClearTrack(uint32_t index) override;
    ResultCode FilterAndCompress(float minGap, float positionTolerance, float rotationTolerance) override;
    ResultCode InsertKeyFrames(uint32_t index, uint32_t count, const KeyFrame* keys) override;
    ResultCode GetKeyFrameCount(uint32_t index, uint32_t* out) override;
    ResultCode GetKeyFrames(uint32_t index, uint32_t first, uint32_t count, KeyFrame* out) override;
    ResultCode InterpolateTrack(uint32_t index, float time, KeyFrame* out) override;
    ResultCode GetDuration(uint32_t unused, float* out) override;
    ResultCode GetFirstTrackDuration(float* out) override;
    ResultCode GetSceneGraph(SceneGraphInterface** out) override;
    SCXMotion* GetMotion() override { return motion_; }

    void* ExtraFace(const ComponentGuid& id);

private:
    // Answers use(track `index`), or the failure of finding it.
    template <typename Use>
    ResultCode WithTrack(uint32_t index, Use use);

    SCXMotion* motion_ = nullptr;
};

// Registry factory of CSCXMotionResource.
ResultCode CreateMotionResource(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
