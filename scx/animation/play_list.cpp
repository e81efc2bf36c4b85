// The play list of a parameter block: playing, queueing and removing motions, the clocks of the
// entries with looping, ends and phase, start and end notifications, and the cross-fade set-up.

#include <cmath>
#include <limits>

#include "scx/animation/bone_track_mixer.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skeleton_param.h"
#include "scx/animation/skinning_system.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/foundation/scheduler_managers.h"
#include "scx/scene/node_interface.h"

namespace scx {
namespace {

// Local times beyond these count as the start's or the end's, and loops shorter than this pin
// their clock.
constexpr float kTimeSlack = 0.001f;
// History entries this far (seconds) from their start are dropped.
constexpr float kHistoryReach = 20.0f;

constexpr uint32_t kMotionStarted = 0x80000001u;
constexpr uint32_t kMotionEnded = 0x80000002u;
constexpr uint32_t kNotificationSize = 40;

// What a motion start or end tells the scheduler's notification tasks: the event as key, the node
// as filter, the block as object and the motion name as text.
struct MotionNotification : Notification {
    uint8_t started;
    float localTime;
};

// Truncation toward zero that stays inside int32.
int32_t Truncate(float value) {
    // The negated comparisons send NaN into this first branch, so it yields the int32 minimum
    // instead of reaching the cast, where a value outside the range would be undefined behaviour.
    if (!(value > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
    if (!(value < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

BoneTrackMixer& Clock(MixerInterface& entry) { return *entry.GetBoneTrackMixer(); }
PlayProperties& Props(MixerInterface& entry) { return *entry.Properties(); }

// Both ends are zeroed before the call, so a range query that fails without writing gives an empty
// range rather than stale numbers.
void TimeRange(MixerInterface& entry, float* first, float* last) {
    *first = *last = 0.0f;
    Clock(entry).GetTimeRange(first, last);
}

}  // namespace

// Compares mixer addresses, so it is true only for the entry whose own clock the system currently
// holds as its outgoing motion. Without a system no entry counts as outgoing.
bool CSCXSkeletonModifierParam::IsMotionB(MixerInterface& entry) const {
    BoneTrackMixer* outgoing = nullptr;
    return system_ && Succeeded(system_->GetMotion(true, &outgoing)) && outgoing == &Clock(entry);
}

// Text that RunTextCommand accepts never reaches the list. Otherwise a new entry goes to the front
// (immediate play) or to the back (queue), gets its properties, and is started and blended to if a
// modifier is there. Any failure after the push takes the entry out again from the same end.
ResultCode CSCXSkeletonModifierParam::Play(const SharedText& name, const float* offset, const float* start,
                                           const float* end, const float* rate, const int32_t* loop,
                                           const int32_t* matchPhase, bool deferBinding, bool queue) {
    ResultCode commanded = ResultOk;
    if (RunTextCommand(name, &commanded)) return commanded;
    MixerInterface* previous = queue ? nullptr : playList_.At(0);
    const PlayState previousState = previous ? Props(*previous).playState : PlayState::Running;
    MixerInterface* entry = nullptr;
    ResultCode result = playList_.PushNew(!queue, &entry);
    if (Failed(result)) return result;
    // The replaced entry stays in the list behind the new one. This state makes Advance post its
    // end notification once it is no longer the outgoing motion.
    if (previous) Props(*previous).playState = PlayState::Finished;
    if (system_) Clock(*entry).BindToCharacter(system_->Character());
    SkeletonInterface* typed = GetTypedModifier(true);
    result = !deferBinding && GetModifier() && typed ? typed->BindMotion(name, entry) : ResultOk;
    entry->SetNode(node_);
    entry->SetBlock(static_cast<SkeletonParamInterface*>(this));
    PlayProperties& properties = Props(*entry);
    properties.offsetNotGiven = offset ? 0 : 1;
    entry->SetName(name);
    // The elapsed part cancels what the next Advance adds. With reference 10, now 10.5, rate 2 and
    // offset -2, this gives -1 and a clock at 9; Advance then moves the clock by (1 - 2) * 0.5 to
    // 8.5, so the local time at 10.5 is 2, the negated offset.
    if (offset) properties.timeOffset = (Now() - referenceTime_) * (rate ? *rate : 1.0f) + *offset;
    if (start) {
        properties.startTime = *start;
        if (!offset) properties.timeOffset = *start;
    }
    if (end) properties.endTime = *end;
    if (rate) properties.rate = *rate;
    if (loop) properties.looping = *loop;
    if (matchPhase) properties.matchPhase = *matchPhase;
    if (deferBinding || Failed(result)) {
        // A binding that reports not initialised is no failure of the call: the entry stays in the
        // list instead of being popped below.
        if (result == ResultNotInitialized) result = ResultOk;
    } else if (GetModifier()) {
        StartCurrent();
        // A blend is set up only when the new entry is the head. Queueing behind other entries
        // must not disturb the fade or the root motion of the current one.
        if (!queue || playList_.Count() == 1) {
            result = ConfigureBlend(GetPlayEntry(0));
            if (Succeeded(result)) RestartRootMotion();
        }
    }
    if (Failed(result)) {
        // The current entry keeps the state it had (a start still to be announced among it).
        playList_.Pop(!queue);
        if (previous) Props(*previous).playState = previousState;
        return result;
    }
    // The entry waits for its motion to be bound when that cannot be done now.
    if (deferBinding || applyGuard_ || advanceGuard_ || !GetModifier() || !typed || typed->GetBoneCount() == 0)
        properties.bindPending = 1;
    return result;
}

// Binds a pending entry late, on access. The entry is returned whether or not that works, and the
// pending mark is cleared only after a successful bind, so a later call tries again.
MixerInterface* CSCXSkeletonModifierParam::GetPlayEntry(uint32_t index) {
    MixerInterface* entry = playList_.At(index);
    if (!entry || !Props(*entry).bindPending || applyGuard_ || advanceGuard_ || !system_) return entry;
    SkeletonInterface* typed = GetTypedModifier(true);
    if (!typed || typed->GetBoneCount() == 0) return entry;
    Clock(*entry).BindToCharacter(system_->Character());
    SharedText name;
    entry->GetName(&name);
    if (Failed(typed->BindMotion(name, entry))) return entry;
    // The real time range is known only after binding, and StartCurrent normalises just the head,
    // so an entry further back needs its own call.
    NormaliseEntry(index);
    Props(*entry).bindPending = 0;
    StartCurrent();
    if (Succeeded(ConfigureBlend(playList_.At(0)))) RestartRootMotion();
    return entry;
}

// Fits start, offset and end to the motion's time range. Repeated calls are expected, since
// StartCurrent runs it on the head at every change of the list.
void CSCXSkeletonModifierParam::NormaliseEntry(uint32_t index) {
    MixerInterface* entry = playList_.At(index);
    if (!entry) return;
    PlayProperties& p = Props(*entry);
    float first = 0.0f;
    float last = 0.0f;
    TimeRange(*entry, &first, &last);
    if (p.startTime < first) p.startTime = first;
    // Without a given offset the local time begins at the start time, which replaces whatever
    // offset was stored before.
    if (p.offsetNotGiven) p.timeOffset = -p.startTime;
    if (p.looping) {
        float low = first;
        float high = last;
        if (low > high) std::swap(low, high);
        const float length = high - low;
        // s is the local time the loop begins at, brought into the range by whole lengths. For a
        // range of 0 to 4, s = 9 gives Truncate(5 / 4 + 1) = 2 and becomes 1; s = -3 gives 1 and
        // also becomes 1.
        float s = -p.timeOffset;
        // A loop without length starts at its first key.
        if (!(length > 0.0f))
            s = low;
        else if (s > high)
            s -= length * float(Truncate((s - high) / length + 1.0f));
        else if (s < low)
            s += length * float(Truncate((low - s) / length + 1.0f));
        p.timeOffset = -s;
    }
    // A negative end means none was given. With a last key at 4 and a start at 6, the end becomes
    // 4 here and then 6, a range without length.
    if (p.endTime < 0.0f) p.endTime = last;
    if (p.endTime < p.startTime) p.endTime = p.startTime;
    if (p.endTime < first) p.endTime = first;
}

// A clock's offset is the scene time of local time zero, so local time is now minus offset. The
// started flag keeps a repeated call from rewinding a running entry, and the Starting state makes
// Advance announce it.
void CSCXSkeletonModifierParam::StartEntry(MixerInterface& entry, float phase) {
    PlayProperties& p = Props(entry);
    if (!p.started) {
        Clock(entry).SetTimeOffset(referenceTime_ + p.timeOffset);
        p.playState = PlayState::Starting;
    }
    p.started = 1;
    // Runs on every call, not just the first. With reference 10, offset 0, length 4 and phase 0.25
    // the clock is set to 9, which is local time 1 or a quarter through.
    if (p.matchPhase) {
        float first = 0.0f;
        float last = 0.0f;
        TimeRange(entry, &first, &last);
        Clock(entry).SetTimeOffset(referenceTime_ + p.timeOffset - (last - first) * phase);
    }
}

void CSCXSkeletonModifierParam::StartCurrent() {
    if (playList_.Count() == 0) return;
    NormaliseEntry(0);
    // Keeps the fraction only: 2.25 becomes 0.25 and -0.25 becomes 0.75.
    phase_ -= std::floor(phase_);
    StartEntry(*playList_.At(0), phase_);
}

// Narrows the motion's range by the entry's start and end, where a negative end leaves the last
// key in force. The swap guarantees first <= last, so lengths taken from it are not negative.
void CSCXSkeletonModifierParam::PlayedRange(MixerInterface& entry, float* first, float* last) {
    const PlayProperties& p = Props(entry);
    TimeRange(entry, first, last);
    if (*first < p.startTime) *first = p.startTime;
    if (p.endTime >= 0.0f) *last = p.endTime;
    if (*first > *last) std::swap(*first, *last);
}

ResultCode CSCXSkeletonModifierParam::ConfigureBlend(MixerInterface* entry) {
    if (!system_) return ResultNotInitialized;
    const uint32_t mask = properties_.rootMotionMask;
    const uint32_t lock = properties_.lockTranslation;
    for (int32_t axis = 0; axis < 3; ++axis) {
        // The mask holds one bit per axis: bits 0 to 2 for position, 4 to 6 for rotation, 8 to 10
        // for scale. A locked axis drops its position bit only; mask 0x21 with lock 0x1 leaves
        // just the rotation of axis 1. The three channels of each kind must be consecutive.
        system_->SetBool(bool_channel::kKeepRootPositionX + axis, (mask & (1u << axis)) && !(lock & (1u << axis)));
        system_->SetBool(bool_channel::kKeepRootRotationX + axis, (mask & (0x10u << axis)) != 0);
        system_->SetBool(bool_channel::kKeepRootScaleX + axis, (mask & (0x100u << axis)) != 0);
    }
    MotionBlendRecord record;
    record.blendStart = Now();
    record.blendDuration = properties_.blendTime;
    if (entry && !Props(*entry).looping) {
        float first = 0.0f;
        float last = 0.0f;
        PlayedRange(*entry, &first, &last);
        // A motion that plays once must not end before its fade-in does, so the blend is cut to
        // the played length.
        if (record.blendDuration > last - first) record.blendDuration = last - first;
    }
    return system_->BlendToMotion(entry ? &Clock(*entry) : nullptr, &record);
}

ResultCode CSCXSkeletonModifierParam::Remove(bool last) {
    if (playList_.Count() == 0) return ResultOutOfRange;
    MixerInterface* leaving = last ? playList_.At(playList_.Count() - 1) : playList_.At(0);
    // The history takes the entry before the list gives it up, so a failed push leaves the list
    // unchanged.
    ResultCode result = history_.PushBack(leaving);
    if (Failed(result)) return result;
    Props(*leaving).playState = PlayState::Finished;
    playList_.Pop(!last);
    StartCurrent();
    // With the list now empty, At(0) is null and the system is told to blend to no motion.
    result = ConfigureBlend(playList_.At(0));
    RestartRootMotion();
    return result;
}

ResultCode CSCXSkeletonModifierParam::GetPlayTime(uint32_t index, float* out) {
    if (!out) return ResultInvalidPointer;
    if (!GetTypedModifier(true)) return ResultNotInitialized;
    if (index >= playList_.Count()) return ResultOutOfRange;
    *out = referenceTime_ - Clock(*playList_.At(0)).TimeOffset();
    return ResultOk;
}

ResultCode CSCXSkeletonModifierParam::SetPlayTime(uint32_t index, float time) {
    if (!GetTypedModifier(true)) return ResultNotInitialized;
    if (index >= playList_.Count()) return ResultOutOfRange;
    Clock(*playList_.At(0)).SetTimeOffset(referenceTime_ - time);
    return ResultOk;
}

// The record and the name it points to live on this stack frame and end with the call. Advance
// ignores the result, so an event that finds no manager is not repeated.
ResultCode CSCXSkeletonModifierParam::Notify(bool started, MixerInterface& entry, float time) {
    SkeletonInterface* typed = GetTypedModifier(true);
    NotificationTaskManager* manager = typed ? typed->GetNotificationManager() : nullptr;
    if (!manager) return ResultNotInitialized;
    SharedText name;
    entry.GetName(&name);
    MotionNotification record{};
    record.call = {kNotificationTwoObjects, 0};
    record.key = int32_t(started ? kMotionStarted : kMotionEnded);
    record.filter = node_ ? BaseFace(node_) : nullptr;
    record.size = kNotificationSize;
    record.objects[0] = static_cast<SkeletonParamInterface*>(this);
    record.text = &name;
    record.started = started ? 1 : 0;
    record.localTime = time;
    return manager->Post(&record);
}

// Moves every clock to the present, then handles loops, ends and notifications. The guards hold
// back parts of this, but the clocks and the reference time always advance together. Returns
// whether the current entry reached its end in this call.
bool CSCXSkeletonModifierParam::Advance() {
    const float now = Now();
    const float elapsed = now - referenceTime_;
    if (properties_.playing) {
        // The scene flag is asked only while playing, so it can stop playback here but not resume
        // it.
        SceneGraphInterface* sceneGraph = stampBase_.SceneGraph();
        uint32_t flag = 1;
        if (sceneGraph && Succeeded(sceneGraph->GetSceneFlag(&flag))) properties_.playing = int32_t(flag);
    }
    const bool running = properties_.playing != 0;
    const bool guarded = applyGuard_ || advanceGuard_;
    if (!guarded) {
        // Drops from the oldest on and stops at the first entry within reach. An end event still
        // owed is posted before the pop, as the entry is gone afterwards.
        while (MixerInterface* oldest = history_.At(0)) {
            const float local = now - Clock(*oldest).TimeOffset();
            if (!(std::fabs(local) > kHistoryReach)) break;
            PlayProperties& p = Props(*oldest);
            if (p.playState == PlayState::Finished && p.endEventPending) {
                Notify(false, *oldest, local);
                p.endEventPending = 0;
            }
            history_.Pop(true);
        }
    }
    if (!running && system_) {
        float blendStart = 0.0f;
        system_->GetFloat(float_channel::kBlendStart, &blendStart);
        // While stopped, the blend start moves along with time, which freezes the fade at its
        // current progress.
        system_->SetFloat(float_channel::kBlendStart, blendStart + elapsed);
    }
    for (MixerRing* ring : {&history_, &playList_}) {
        for (uint32_t i = 0; i < ring->Count(); ++i) {
            MixerInterface& entry = *ring->At(i);
            const PlayProperties& p = Props(entry);
            // Local time gains (1 - w) * elapsed. At a combined rate of 0.5 and 0.2 seconds
            // elapsed the offset grows by 0.1 and so does the local time; w = 1 holds the local
            // time still.
            const float w = running && p.started ? 1.0f - p.rate * properties_.playRate : 1.0f;
            Clock(entry).AddTimeOffset(w * elapsed);
        }
    }
    for (uint32_t i = 1; i < playList_.Count(); ++i) {
        MixerInterface& entry = *playList_.At(i);
        PlayProperties& p = Props(entry);
        if (IsMotionB(entry) || !p.started) continue;
        // An entry behind the head that has faded out is suspended with its position relative to
        // now: clock 7 at time 10 is kept as -3, local time 3. StartEntry adds the reference time
        // back, but NormaliseEntry sends an entry without a given offset to its start time
        // instead. This needs the clocks already moved to now.
        p.timeOffset = p.matchPhase ? 0.0f : Clock(entry).TimeOffset() - now;
        p.started = 0;
    }
    bool endReached = false;
    for (uint32_t i = 0; i < 2 && i < playList_.Count(); ++i) {
        MixerInterface& entry = *playList_.At(i);
        PlayProperties& p = Props(entry);
        // Only the head can end. The entry behind it is handled just to keep a looping motion
        // wrapping while it fades out.
        if (!p.started || (i == 1 && !p.looping)) continue;
        BoneTrackMixer& clock = Clock(entry);
        const float rate = p.rate * properties_.playRate;
        float first = 0.0f;
        float last = 0.0f;
        PlayedRange(entry, &first, &last);
        const float length = last - first;
        const float local = now - clock.TimeOffset();
        if (!guarded && running && p.playState == PlayState::Starting) {
            p.playState = PlayState::Running;
            Notify(true, entry, local);
            // An end event is owed only once the start has been announced.
            p.endEventPending = 1;
        }
        phase_ = p.matchPhase && length != 0.0f ? (local - first) / length : 0.0f;
        // With another entry waiting, the end counts as reached one blend time early so that the
        // two overlap: a last key at 4 and a blend of 0.5 end at 3.5.
        float window = playList_.Count() >= 2 ? properties_.blendTime : 0.0f;
        if (window > length - kTimeSlack) window = length - kTimeSlack;
        if (!p.looping || !(local - last > kTimeSlack)) {
            if (!p.looping && rate > 0.0f && local > last - window) {
                if (!applyGuard_) {
                    endReached = true;
                    // Holds the local time exactly at the last key.
                    if (local > last) clock.SetTimeOffset(now - last);
                }
            } else if (p.looping && first - local > kTimeSlack) {
                if (!applyGuard_ && length > kTimeSlack) {
                    // Backward wrap. For a range of 0 to 4, local time -1 gives Truncate(-0.25 -
                    // 0.99999) = -1, and the clock moves by -4 to local time 3. Subtracting
                    // slightly less than 1 lets -4 land on 0 and not on 4.
                    const int32_t n = Truncate((local - first) / length - 0.99999f);
                    clock.AddTimeOffset(float(n) * length);
                    phase_ -= float(n);
                    if (n < 0 && !advanceGuard_) AddLoopDisplacement(i, last, first);
                } else if (!applyGuard_) {
                    clock.SetTimeOffset(now);
                }
            } else if (!p.looping && rate < 0.0f && local < first + window) {
                if (!applyGuard_) {
                    endReached = true;
                    if (local < first) clock.SetTimeOffset(now - first);
                }
            }
        } else if (!applyGuard_) {
            if (length > kTimeSlack) {
                // Forward wrap. For a range of 0 to 4, local time 9 gives c = 1, and a shift by
                // two lengths leaves 1.
                const int32_t c = Truncate((local - last) / length);
                clock.AddTimeOffset(float(c + 1) * length);
                phase_ -= float(c + 1);
                if (c >= 0 && !advanceGuard_) AddLoopDisplacement(i, first, last);
            } else {
                clock.SetTimeOffset(now);
            }
        }
    }
    // Removal takes two calls: the first that sees the end only sets the flag, and the next one
    // removes the head even if it sees no end itself.
    if ((endReached || endPending_) && !advanceGuard_) {
        if (endPending_) {
            endPending_ = false;
            Remove(false);
        } else {
            endPending_ = true;
        }
    }
    if (!guarded) {
        for (MixerRing* ring : {&history_, &playList_}) {
            for (uint32_t i = 0; i < ring->Count(); ++i) {
                MixerInterface& entry = *ring->At(i);
                PlayProperties& p = Props(entry);
                // The outgoing motion is still visible, so its end is announced after the fade, or
                // at once when the play list is empty. Setting Running below keeps it from being
                // announced twice.
                if ((playList_.Count() > 0 && IsMotionB(entry)) || p.playState != PlayState::Finished) continue;
                p.playState = PlayState::Running;
                if (p.endEventPending) {
                    Notify(false, entry, now - Clock(entry).TimeOffset());
                    p.endEventPending = 0;
                }
            }
        }
    }
    // Set last, because elapsed is measured from the old value and an entry started by Remove
    // above is placed against it too.
    referenceTime_ = Now();
    return endReached;
}

}  // namespace scx
