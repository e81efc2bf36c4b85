#include "guarded_scene_import.h"

#include <cstdlib>
#include <utility>

#include "scene_import.h"

namespace halvex {
namespace {

constexpr char kSecondsVariable[] = "HALVEX_SCENE_SECONDS";
constexpr char kMegabytesVariable[] = "HALVEX_SCENE_MEGABYTES";

int64_t PositiveFromEnvironment(const char* name, int64_t fallback, int64_t largest) {
    const char* text = std::getenv(name);
    if (!text) return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && value > 0 && value <= largest ? value : fallback;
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

ChildLimits SceneReaderLimits() {
    ChildLimits limits;
    limits.seconds = static_cast<int32_t>(PositiveFromEnvironment(kSecondsVariable, 120, 86400));
    limits.megabytes = PositiveFromEnvironment(kMegabytesVariable, 4096, int64_t{1} << 30);
    return limits;
}

Element* ImportSceneGuarded(const std::string& path, std::string& error, std::vector<std::string>* warnings,
                            bool* readerFault) {
    const ChildLimits limits = SceneReaderLimits();
    ChildOutcome trial = RunSupervised(
        [&path](std::string& answer) {
            std::string bytes;
            if (!ReadSceneBytes(path, bytes, answer)) return false;
            answer = std::move(bytes);
            return true;
        },
        limits);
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
