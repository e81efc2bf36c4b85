// The text commands a played motion name can carry: "pragma " followed by a command name and its
// values in parentheses. They set skinning channels, declare inverse-kinematics chains and joint
// limits, and run the automatic skinning. A command that gives a count beyond its bound (link bones
// a bone, solver passes a frame) is refused whole.

#include <cstdio>
#include <cstring>

#include "scx/animation/bone_names.h"
#include "scx/animation/bone_record.h"
#include "scx/animation/bone_track_mixer.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skeleton_param.h"
#include "scx/animation/skinning_system.h"

namespace scx {
namespace {

constexpr char kPrefix[] = "pragma ";
// Leaves out the terminating zero: the array has 8 bytes, the prefix 7 characters.
constexpr size_t kPrefixLength = sizeof kPrefix - 1;

// The command's name is exactly `command`.
bool Names(const char* name, size_t length, const char* command) {
    // The length test comes first because strncmp over `length` characters alone would also accept
    // a shortened name, such as "set" for "setfloat".
    return std::strlen(command) == length && std::strncmp(name, command, length) == 0;
}

// Takes the bone index, three enable flags, three limit flags, three lower and three upper limits,
// one per axis. All 13 values must parse before the record is touched, so a bone never ends up
// with half of its limits replaced.
void SetConstraints(SkinningSystem& system, const char* values) {
    int32_t bone = 0;
    int32_t enabled[3] = {};
    int32_t limited[3] = {};
    float from[3] = {};
    float to[3] = {};
    // Incomplete texts are ignored.
    if (std::sscanf(values, "%d,%d,%d,%d,%d,%d,%d,%f,%f,%f,%f,%f,%f", &bone, &enabled[0], &enabled[1], &enabled[2],
                    &limited[0], &limited[1], &limited[2], &from[0], &from[1], &from[2], &to[0], &to[1], &to[2]) != 13)
        return;
    BoneNode* node = system.Character()->GetBone(bone);
    if (!node) return;
    BoneRecord& record = *node->record;
    for (int axis = 0; axis < 3; ++axis) {
        record.axisEnabled[axis] = enabled[axis] != 0;
        record.axisLimited[axis] = limited[axis] != 0;
        record.limitFrom[axis] = from[axis];
        record.limitTo[axis] = to[axis];
    }
}

}  // namespace

// The return value tells whether the name was a known command; `result` tells whether it was
// refused. A refused command therefore still answers true, and a name that is no command answers
// false with ResultOk.
bool CSCXSkeletonModifierParam::RunTextCommand(const SharedText& name, ResultCode* result) {
    *result = ResultOk;
    const char* text = NarrowName(name);
    if (!text || std::strncmp(text, kPrefix, kPrefixLength) != 0) return false;
    const char* command = text + kPrefixLength;
    const char* open = std::strchr(command, '(');
    if (!open) return false;
    const size_t length = size_t(open - command);
    const char* values = open + 1;
    SkinningSystem* system = system_;
    if (Names(command, length, "setfloat")) {
        // Values missing from the text keep these defaults, so "setfloat(3)" sets channel 3 to 0.
        uint32_t channel = 0;
        float value = 0.0f;
        std::sscanf(values, "%u,%f", &channel, &value);
        if (system) system->SetFloat(int32_t(channel), value);
    } else if (Names(command, length, "setbool")) {
        uint32_t channel = 0;
        uint32_t value = 0;
        std::sscanf(values, "%u,%u", &channel, &value);
        if (system) system->SetBool(int32_t(channel), value != 0);
    } else if (Names(command, length, "setinteger")) {
        uint32_t channel = 0;
        int32_t value = 0;
        std::sscanf(values, "%u,%d", &channel, &value);
        // The bound is tested before the system is looked at, so a count that does not fit is
        // refused even when there is no system to set.
        if (!integer_channel::CountFits(int32_t(channel), value))
            *result = kResultCommandRefused;
        else if (system)
            system->SetInteger(int32_t(channel), value);
    } else if (Names(command, length, "ikchain")) {
        // The widths of 120 in the format leave room for the terminator in these buffers. The
        // first name ends at the comma and the second at the parenthesis; blanks are not skipped,
        // so a space after the comma becomes part of the second name.
        char first[128] = "";
        char second[128] = "";
        if (std::sscanf(values, "%120[^,],%120[^)]", first, second) == 2 && system) {
            int32_t root = -1;
            int32_t effector = -1;
            system->FindBone(SharedText(first), &root);
            system->FindBone(SharedText(second), &effector);
            system->LinkBones(root, effector);
            // Declaring a chain also switches the apply-IK channel on, and the effector is flagged
            // as a target in the mixer of playlist entry 0 if there is one.
            system->SetBool(bool_channel::kApplyIK, true);
            if (MixerInterface* current = playList_.At(0)) current->GetBoneTrackMixer()->SetTargetFlag(effector, 1);
        }
    } else if (Names(command, length, "constraints")) {
        if (system) SetConstraints(*system, values);
    } else if (Names(command, length, "enhance")) {
        // Trailing values may be left out: "enhance(1)" regenerates the weights and keeps
        // smoothing and links on, with 4 links a bone and a gradient of 0.2.
        int32_t regenerate = 0;
        int32_t removeRogue = 0;
        int32_t smooth = 1;
        int32_t links = 1;
        int32_t linksPerBone = 4;
        float gradient = 0.2f;
        float tolerance = 0.001f;
        float scale = 100.0f;
        std::sscanf(values, "%d,%d,%d,%d,%d,%f,%f,%f", &regenerate, &removeRogue, &smooth, &links, &linksPerBone,
                    &gradient, &tolerance, &scale);
        // Checked before the modifier is asked for, so a refused command starts no skinning.
        if (!integer_channel::CountFits(integer_channel::kLinksPerBone, linksPerBone))
            *result = kResultCommandRefused;
        else if (SkeletonInterface* typed = GetTypedModifier(true))
            typed->AutoSkin(nullptr, regenerate != 0, removeRogue != 0, smooth != 0, links != 0, linksPerBone, gradient,
                            tolerance, scale);
    } else {
        return false;
    }
    return true;
}

}  // namespace scx
