/*
 * Imports a scene in two steps: a supervised child reads the file into bytes, and the bytes become
 * elements in this process only when that run ends as finished. ImportSceneGuarded first settles
 * the limits from the file's size and the environment, then passes them to RunSupervised with the
 * reading step. One string serves both outcomes: trial.detail holds the scene's bytes after a
 * finished run and text for the error message otherwise.
 */
#include "guarded_scene_import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "host_numbers.h"
#include "scene_import.h"

namespace halvex {
namespace {

constexpr char kSecondsVariable[] = "HALVEX_SCENE_SECONDS";
constexpr char kMegabytesVariable[] = "HALVEX_SCENE_MEGABYTES";

constexpr int64_t kLargestSeconds = 86400;
// 2^30 megabytes are 2^50 bytes, so the largest limit still fits in 64 bits when counted in bytes.
constexpr int64_t kLargestMegabytes = int64_t{1} << 30;
constexpr int64_t kMegabyte = 1024 * 1024;

// The whole number in the variable, or `value` as it was when the variable is not set; false, with
// the reason in `error`, for anything but a whole number from 1 to `largest`.
bool PositiveFromEnvironment(const char* name, const char* unit, int64_t largest, int64_t& value,
                             std::string& error) {
    const char* text = std::getenv(name);
    if (!text) return true;
    const std::optional<int64_t> parsed = PlainWholeNumber(text);
    if (!parsed || *parsed < 1 || *parsed > largest) {
        error = std::string(name) + " is \"" + text + "\": it takes a whole number of " + unit + " from 1 to " +
                std::to_string(largest);
        return false;
    }
    value = *parsed;
    return true;
}

// The floor and a second for every whole megabyte; the floor when the file cannot be looked at.
int64_t SecondsForFile(const std::string& path) {
    struct stat status {};
    const int64_t size = stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? status.st_size : 0;
    // A file of 10.5 MB gets 5 + 10 = 15 seconds; from 86395 MB on, the cap of a day holds.
    return std::min(kLargestSeconds, kSceneReaderFloorSeconds + size / kMegabyte);
}

std::string Described(const ChildOutcome& trial, const std::string& path, const ChildLimits& limits) {
    switch (trial.end) {
        case ChildEnd::kCrashed: return "the scene reader crashed on " + path + " (" + trial.detail + ")";
        case ChildEnd::kTimeLimit:
            return "the scene reader did not finish " + path + " within " + std::to_string(limits.seconds) +
                   " seconds (" + kSecondsVariable + " sets the limit)";
        case ChildEnd::kMemoryLimit:
            return "the scene reader needed more than " + std::to_string(limits.megabytes) + " MB for " + path +
                   " (" + kMegabytesVariable + " sets the limit)";
        case ChildEnd::kNotStarted: return "cannot start the scene reader for " + path + ": " + trial.detail;
        default: return trial.detail;
    }
}

}  // namespace

bool SceneReaderLimits(const std::string& path, ChildLimits& limits, std::string& error) {
    int64_t seconds = SecondsForFile(path), megabytes = kSceneReaderDefaultMegabytes;
    // Each variable overwrites its default in place. Seconds are checked first, so when both are
    // wrong the error names that one, and `limits` stays untouched.
    if (!PositiveFromEnvironment(kSecondsVariable, "seconds", kLargestSeconds, seconds, error) ||
        !PositiveFromEnvironment(kMegabytesVariable, "megabytes", kLargestMegabytes, megabytes, error))
        return false;
    // The cast loses nothing: the file's size and the variable both give at most 86400.
    limits.seconds = static_cast<int32_t>(seconds);
    limits.megabytes = megabytes;
    return true;
}

Element* ImportSceneGuarded(const std::string& path, std::string& error, std::vector<std::string>* warnings,
                            bool* readerFault) {
    // Cleared before the limits are read, so that a bad variable does not leave the caller's old
    // value standing.
    if (readerFault) *readerFault = false;
    ChildLimits limits;
    if (!SceneReaderLimits(path, limits, error)) return nullptr;
    ChildOutcome trial = RunSupervised(
        [&path](std::string& answer) {
            // This runs in the child, so what it reads reaches the host through `answer` alone.
            std::string bytes;
            if (!ReadSceneBytes(path, bytes, answer)) return false;
            answer = std::move(bytes);
            return true;
        },
        limits);
    // A child that could not start, or a reader that refused the file, is a failure but no fault
    // of the reader.
    const bool fault = trial.end == ChildEnd::kCrashed || trial.end == ChildEnd::kTimeLimit ||
                       trial.end == ChildEnd::kMemoryLimit;
    if (readerFault) *readerFault = fault;
    if (trial.end != ChildEnd::kFinished) {
        error = Described(trial, path, limits);
        return nullptr;
    }
    return ImportSceneBytes(path, std::move(trial.detail), error, warnings);
}

}  // namespace halvex
