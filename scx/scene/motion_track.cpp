/*
 * Keeps key frames in time order, samples between them and thins them out. Insert and Interpolate
 * both start with FindNeighbours, which moves a cursor to the wanted time; one then writes a key
 * there, the other blends the two keys found. RemoveCloseKeys and Compress walk the list nodes
 * directly and free what they drop through RemoveNodeAndKey. The searches and the thinning rely on
 * ascending key times.
 */
#include "scx/scene/motion_track.h"

#include <cmath>

namespace scx {
namespace {

KeyFrame& KeyOf(const RefListNode* node) { return *static_cast<KeyFrame*>(node->data); }

// out's transform = the blend of a (f = 0) and b (f = 1).
void Blend(const KeyFrame& a, const KeyFrame& b, float f, KeyFrame& out) {
    out.position = Vector3::Lerp(f, a.position, b.position);
    out.rotation.Slerp(f, a.rotation, b.rotation);
    out.scale = Vector3::Lerp(f, a.scale, b.scale);
}

// Strict, so a tolerance of 0 rejects even equal values, and a NaN is near nothing.
bool Near(float a, float b, float tolerance) { return std::fabs(a - b) < tolerance; }

bool Near(const Vector3& a, const Vector3& b, float tolerance) {
    return Near(a.x, b.x, tolerance) && Near(a.y, b.y, tolerance) && Near(a.z, b.z, tolerance);
}

bool Near(const Quaternion& a, const Quaternion& b, float tolerance) {
    return Near(a.w, b.w, tolerance) && Near(a.x, b.x, tolerance) && Near(a.y, b.y, tolerance) &&
           Near(a.z, b.z, tolerance);
}

// The angle of the rotation that takes a to c.
float RotationBetween(const Quaternion& a, const Quaternion& c) {
    Quaternion difference;
    // For unit quaternions the conjugate of a is its inverse.
    difference.Multiply({a.w, -a.x, -a.y, -a.z}, c);
    float angle = 0.0f;
    Quaternion::ToAxisAngle(difference, &angle, nullptr);
    return angle;
}

}  // namespace

MotionTrack::MotionTrack() : RefListOf<KeyFrame>(true), name_("Track") {}

MotionTrack::Neighbours MotionTrack::FindNeighbours(float t, RefListCursor& cursor) const {
    const KeyFrame* key = Current(cursor);
    // A cursor that ran off the end resumes at the last key, so sampling on beyond the end does
    // not rescan the track.
    if (!key) key = cursor.PastEnd() ? Last(cursor) : First(cursor);
    // Back first, then forward: with keys at 0, 1 and 2, the cursor on 2 and t = 1.5, this loop
    // steps to 1 and the next one returns to 2, giving 1 and 2 as neighbours.
    while (key && key->time > t) {
        Prev(cursor);
        key = Current(cursor);
    }
    while (key && key->time < t) {
        Next(cursor);
        key = Current(cursor);
    }
    Prev(cursor);
    KeyFrame* before = Current(cursor);
    Next(cursor);
    return {before, Current(cursor)};
}

ResultCode MotionTrack::Insert(float t, const KeyFrame& key, RefListCursor* cursor) {
    RefListCursor& at = cursor ? *cursor : cursor_;
    const Neighbours around = FindNeighbours(t, at);
    KeyFrame* target = nullptr;
    if (around.before && t - around.before->time < kMergeGap) {
        target = around.before;
    } else if (around.after && around.after->time - t < kMergeGap) {
        target = around.after;
    } else {
        // The search left the cursor on the key after t, which is where the new key belongs.
        target = InsertNew(true, at);
        if (!target) return ResultOutOfMemory;
    }
    target->SetTransform(key);
    // A merged key moves to t, which keeps the order because t lies between the two neighbours.
    target->time = t;
    return ResultOk;
}

void MotionTrack::Interpolate(float t, KeyFrame& out, RefListCursor* cursor) {
    const Neighbours around = FindNeighbours(t, cursor ? *cursor : cursor_);
    if (around.before && around.after) {
        const float span = around.after->time - around.before->time;
        // Keys of equal time (only AppendNew makes them) give the later key.
        if (span > 0.0f) {
            // Keys at 1 and 3 sampled at 1.5 give a factor of 0.25.
            Blend(*around.before, *around.after, (t - around.before->time) / span, out);
        } else {
            out.SetTransform(*around.after);
        }
        return;
    }
    const KeyFrame* nearest = around.before ? around.before : around.after;
    out.SetTransform(nearest ? *nearest : KeyFrame{});
}

void MotionTrack::RemoveCloseKeys(float minGap) {
    // Gaps are measured from the last key kept: times 0, 0.4, 0.8 and 1.2 with minGap 1 leave 0
    // and 1.2.
    for (RefListNode* anchor = Head(); anchor && anchor->next;) {
        RefListNode* next = anchor->next;
        if (KeyOf(next).time - KeyOf(anchor).time < minGap) {
            RemoveNodeAndKey(next);
        } else {
            anchor = next;
        }
    }
}

void MotionTrack::Compress(float positionTolerance, float rotationTolerance, float scaleTolerance) {
    // The keys between `first` and `last` (exclusive) are those the span would replace: the one
    // tested last and the ones dropped before it, all of which must stay within the tolerances.
    const auto spanReproduces = [&](const RefListNode* first, const RefListNode* last) {
        const KeyFrame& start = KeyOf(first);
        const KeyFrame& end = KeyOf(last);
        if (RotationBetween(start.rotation, end.rotation) >= kMaxCompressedSpan) return false;
        for (const RefListNode* node = first->next; node != last; node = node->next) {
            const KeyFrame& key = KeyOf(node);
            // Keys of equal time give a NaN blend, which reproduces nothing.
            KeyFrame predicted;
            Blend(start, end, (key.time - start.time) / (end.time - start.time), predicted);
            if (!Near(key.position, predicted.position, positionTolerance) ||
                !Near(key.rotation, predicted.rotation, rotationTolerance) ||
                !Near(key.scale, predicted.scale, scaleTolerance))
                return false;
        }
        return true;
    };
    // `a` is the last key kept; the keys after it up to `b` are dropped once the next key kept is known.
    RefListNode* a = Head();
    RefListNode* b = a ? a->next : nullptr;
    // Greedy: x = 0, 1, 2, 5 at times 0 to 3 with tolerance 0.1 drops only time 1, since the span
    // 0 to 3 would predict 1.67 there.
    while (b && b->next) {
        if (spanReproduces(a, b->next)) {
            b = b->next;
            continue;
        }
        RemoveBetween(a, b);
        a = b;
        b = b->next;
    }
    // The last span has no later key to fail against, so its tested keys go here; b is null only
    // with fewer than two keys.
    if (b) RemoveBetween(a, b);
}

// `last` must come after `first` in the list, or the walk runs off its end.
void MotionTrack::RemoveBetween(RefListNode* first, RefListNode* last) {
    while (first->next != last) RemoveNodeAndKey(first->next);
}

bool MotionTrack::RemoveKey(KeyFrame* key) {
    // The key is freed only once the list has let go of it, so a foreign key is left alone.
    if (!key || !RemoveData(key)) return false;
    DestroyElement(key);
    return true;
}

bool MotionTrack::GetTimeRange(float* first, float* last) const {
    if (!Head()) return false;
    *first = KeyOf(Head()).time;
    *last = KeyOf(Tail()).time;
    return true;
}

void MotionTrack::RemoveNodeAndKey(RefListNode* node) {
    // Fetched before the node is removed, as the node must not be read afterwards.
    KeyFrame* key = &KeyOf(node);
    RemoveNode(node);
    DestroyElement(key);
}

}  // namespace scx
