#pragma once
// Key-framed animation of one node or bone: a named, time-ordered list of key frames, with a cursor
// that remembers where the last search ended so that sampling in ascending time costs one step.

#include <cstdint>

#include "scx/foundation/quaternion.h"
#include "scx/foundation/ref_list.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/shared_text.h"
#include "scx/foundation/vector.h"

namespace scx {

// The transform of a node or bone at one moment.
struct KeyFrame {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    float time = 0.0f;

    // Copies position, rotation and scale; the time stays.
    void SetTransform(const KeyFrame& from) {
        position = from.position;
        rotation = from.rotation;
        scale = from.scale;
    }
};

static_assert(sizeof(KeyFrame) == 11 * sizeof(float));

// The list owns its keys. Insert keeps them in ascending time, at least kMergeGap apart; keys
// appended with AppendNew are placed at the end unchecked. Operations that take a cursor use the
// track's own one when given none; users that sample several tracks in turn pass one per track.
class MotionTrack : public RefListOf<KeyFrame> {
public:
    // Insert merges a key into a neighbour closer than this.
    static constexpr float kMergeGap = 0.01f;
    // Compress keeps a key whose neighbours are rotated this far (170 degrees) apart or more.
    static constexpr float kMaxCompressedSpan = 2.967059585783217f;

    // No keys, named "Track".
    MotionTrack();

    // Stores `key`'s transform at time t: into the neighbour before t when it lies closer than
    // kMergeGap, else into the one after t when that does, else into a new key placed in time
    // order. The key written takes time t. ResultOutOfMemory when a new key cannot be made (the
    // track unchanged).
    ResultCode Insert(float t, const KeyFrame& key, RefListCursor* cursor = nullptr);
    // The transform at t: blended between the keys around t (positions and scales linearly,
    // rotations by slerp), the nearest key outside the keyed span, the identity transform on an
    // empty track. out's time is not written.
    void Interpolate(float t, KeyFrame& out, RefListCursor* cursor = nullptr);
    // Removes every key closer than minGap to the last key kept before it; the first key stays.
    void RemoveCloseKeys(float minGap);
    // Removes keys while the blend of the keys kept around them reproduces every removed key
    // within the tolerances (each component strictly below), as long as the kept keys stay less
    // than kMaxCompressedSpan apart in rotation. The first and the last key stay.
    void Compress(float positionTolerance, float rotationTolerance, float scaleTolerance);
    // Removes and frees `key`; false when the track does not hold it.
    bool RemoveKey(KeyFrame* key);

    // The times of the first and the last key; false (nothing written) on an empty track.
    bool GetTimeRange(float* first, float* last) const;

    uint32_t KeyCount() const { return static_cast<uint32_t>(Count()); }
    const SharedText& Name() const { return name_; }
    void SetName(const SharedText& name) { name_ = name; }

private:
    // The last key before t and the first key at or after t (either may be null). The search
    // starts where the cursor stands and leaves it on the key after t.
    struct Neighbours {
        KeyFrame* before;
        KeyFrame* after;
    };
    Neighbours FindNeighbours(float t, RefListCursor& cursor) const;
    void RemoveNodeAndKey(RefListNode* node);
    // Removes the keys strictly between the two nodes.
    void RemoveBetween(RefListNode* first, RefListNode* last);

    SharedText name_;
    RefListCursor cursor_;
};

}  // namespace scx
