/*
 * Turns a scene file into a W3D file through the export filter of a loaded plug-in. The arguments
 * become a request with a list of settings; the paths are checked, the plug-ins loaded, the scene
 * read into a document and the filter asked to save it. A step that fails leaves its reason in the
 * error string and ends the run. When a preview picture is asked for, the filter opens a dialog
 * first, and pressing its write button produces the file. SaveAsW3d serves callers that already
 * hold a document and loaded plug-ins.
 */
#include "export_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <strings.h>

#include "command_line.h"
#include "document.h"
#include "host.h"
#include "host_dialog.h"
#include "host_numbers.h"
#include "host_gui.h"
#include "host_scene.h"
#include "host_values.h"
#include "plugin_loader.h"
#include "plugin_registry.h"
#include "progress_bar.h"
#include "guarded_scene_import.h"
#include "target_checks.h"
#include "window_picture.h"

namespace hvxhost {

const char kExportUsage[] =
    "       hvxhost export <scene file> <out.w3d> [--geometry-quality N] [--texture-quality N]\n"
    "              [--texture-size N] [--light-mode plain|unattenuated|attenuated] [--light-intensity X]\n"
    "              [--animation [--frame-rate X] [--animation-quality N]] [--report] [--dump] [--strict]\n"
    "              [--preview <picture.png>] [--plugins <folder>]\n";

namespace {

namespace fs = std::filesystem;

// The export filter's settings ids.
constexpr int32_t kSettingTextureQuality = 1;
constexpr int32_t kSettingDump = 2;
constexpr int32_t kSettingReport = 3;
constexpr int32_t kSettingLightMode = 4;
constexpr int32_t kSettingAnimation = 10;
constexpr int32_t kSettingFrameRate = 11;
constexpr int32_t kSettingAnimationQuality = 12;
constexpr int32_t kSettingLightIntensity = 16;
constexpr int32_t kSettingTextureSize = 22;
constexpr int32_t kSettingGeometryQuality = 23;
constexpr int32_t kSettingPreview = 24;
// Beside the filter's stored options: a model that cannot be built fails the export.
constexpr int32_t kSettingStrict = 25;

// The preview dialog's viewport, the button that closes it without writing and the one that
// closes it and writes the file.
constexpr int32_t kPreviewViewport = 10033;
constexpr int32_t kPreviewCancel = 10041;
constexpr int32_t kPreviewWrite = 10042;
constexpr int32_t kPreviewWidth = 640;
constexpr int32_t kPreviewHeight = 480;

// The settings message after which the filter repairs its stored options.
constexpr int32_t kMessageSettingsChanged = 20;
// Save exports only with this flag.
constexpr int32_t kSaveExport = 1;

// How an option's value is read and stored: Quality is a whole number kept as a real of
// thousandths, Whole an integer, Real a number as given, and Switch takes no value and is stored
// as 1.
enum class Kind { Quality, Whole, Real, Switch };

// A row of the option table. The bounds are inclusive and in the units typed on the command line,
// before any scaling; a switch leaves them at 0.
struct NumericOption {
    const char* name;
    int32_t id;
    Kind kind;
    double low, high;
};

// Qualities are given as the filter's record holds them (1 to 1000) and stored as thousandths.
constexpr NumericOption kOptions[] = {
    {"--geometry-quality", kSettingGeometryQuality, Kind::Quality, 1, 1000},
    {"--texture-quality", kSettingTextureQuality, Kind::Quality, 1, 1000},
    {"--animation-quality", kSettingAnimationQuality, Kind::Quality, 1, 1000},
    {"--texture-size", kSettingTextureSize, Kind::Whole, 128, 512},
    {"--light-intensity", kSettingLightIntensity, Kind::Real, 0.1, 2.0},
    {"--frame-rate", kSettingFrameRate, Kind::Real, 1.0, 100.0},
    {"--animation", kSettingAnimation, Kind::Switch, 0, 0},
    {"--report", kSettingReport, Kind::Switch, 0, 0},
    {"--dump", kSettingDump, Kind::Switch, 0, 0},
    {"--strict", kSettingStrict, Kind::Switch, 0, 0},
};

// Options that act only with --animation: refused without it, never silently ignored.
constexpr int32_t kAnimationOnly[] = {kSettingFrameRate, kSettingAnimationQuality};

// The light modes in the order of their stored values 1002, 1003, 1004.
constexpr const char* kLightModes[] = {"plain", "unattenuated", "attenuated"};
constexpr int32_t kStoredFirstLightMode = 1002;

// These two fill the entry so that the field not in use is 0. SwitchedOn depends on this, as it
// looks at the integer alone.
ExportSetting Whole(int32_t id, int32_t value) { return {id, false, value, 0}; }
ExportSetting Real(int32_t id, float value) { return {id, true, 0, value}; }

// Checks one value against its row and makes the setting from it; the setting is untouched on
// failure. "--geometry-quality 850" becomes the real 0.85, while "--texture-size 200.5" is refused
// for its fraction though it lies in range. Switches never get here, because ParseExportArguments
// deals with them first.
bool ParseOptionValue(const NumericOption& option, const char* text, ExportSetting& setting, std::string& error) {
    const std::optional<double> value = halvex::PlainRealNumber(text);
    const bool whole = option.kind != Kind::Real;
    if (!value || *value < option.low || *value > option.high || (whole && *value != std::floor(*value))) {
        char range[96];
        std::snprintf(range, sizeof range, "%s from %g to %g", whole ? "a whole number" : "a number", option.low,
                      option.high);
        error = std::string(option.name) + " takes " + range + ", not \"" + text + "\"";
        return false;
    }
    switch (option.kind) {
        case Kind::Quality: setting = Real(option.id, static_cast<float>(*value * 0.001)); break;
        case Kind::Whole: setting = Whole(option.id, static_cast<int32_t>(*value)); break;
        default: setting = Real(option.id, static_cast<float>(*value)); break;
    }
    return true;
}

bool ParseLightMode(const char* text, ExportSetting& setting, std::string& error) {
    for (int32_t mode = 0; mode < static_cast<int32_t>(std::size(kLightModes)); ++mode) {
        if (std::strcmp(text, kLightModes[mode]) != 0) continue;
        // The position in the table gives the stored value: "attenuated" is at index 2, so it is
        // stored as 1002 + 2 = 1004. Reordering the names would change what is written.
        setting = Whole(kSettingLightMode, kStoredFirstLightMode + mode);
        return true;
    }
    error = std::string("--light-mode takes plain, unattenuated or attenuated, not \"") + text + "\"";
    return false;
}

// What an existing file was before the preview closed, to know afterwards whether it was written.
struct FileStamp {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileStamp Of(const std::string& path) {
        FileStamp stamp;
        struct stat status {};
        // A file that is not there gives the blank stamp, so two stamps of a missing file are the
        // same and count as not written.
        if (stat(path.c_str(), &status) != 0) return stamp;
        stamp.exists = true;
        stamp.inode = status.st_ino;
        stamp.size = status.st_size;
        stamp.modified = status.st_mtim;
        return stamp;
    }
    // The inode shows a file replaced by another one of equal size, and the time down to the
    // nanosecond shows one rewritten in place.
    bool SameAs(const FileStamp& other) const {
        return exists == other.exists && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

// Reads errno, so it belongs directly after the call that failed, before another one can change
// it.
std::string Reason() { return std::strerror(errno); }

bool CheckScene(const std::string& path, std::string& error) {
    std::error_code failure;
    // With the error_code forms, a path that cannot be looked at counts as missing instead of
    // throwing.
    if (!fs::exists(path, failure)) {
        error = "no scene file " + path;
        return false;
    }
    if (fs::is_directory(path, failure)) {
        error = path + " is a folder, not a scene file";
        return false;
    }
    if (access(path.c_str(), R_OK) != 0) {
        error = "cannot read the scene file " + path + ": " + Reason();
        return false;
    }
    return true;
}

// Answers the first registered scene saver whose suffix is "w3d" in upper or lower case, or null.
// RunExport asks before it reads the scene, and SaveAsW3d asks again for the filter it uses.
const halvex::RegisteredPlugin* FindW3dSaver() {
    for (const halvex::RegisteredPlugin* plugin : halvex::PluginRegistry::Instance().Plugins())
        if (plugin->handle.kind == halvex::kPluginKindSceneSaver && strcasecmp(plugin->suffix.c_str(), "w3d") == 0)
            return plugin;
    return nullptr;
}

// One nonzero entry for the id is enough. Settings made by Real hold 0 as their integer, so this
// is only of use for settings stored as whole numbers.
bool SwitchedOn(const ExportRequest& request, int32_t id) {
    return std::any_of(request.settings.begin(), request.settings.end(),
                       [id](const ExportSetting& setting) { return setting.id == id && setting.integer != 0; });
}

// The host's file error for a failure that is neither memory, writing nor reading.
constexpr int32_t kFileErrorOther = -105;

// The files the export writes: the target, and its dump and size report when they are asked for.
std::vector<std::string> WrittenFiles(const ExportRequest& request) {
    // RunExport checks every path listed here before it loads a plug-in, and the message for a
    // failed write names them, so both follow from this one list.
    std::vector<std::string> files = {request.target};
    if (SwitchedOn(request, kSettingDump)) files.push_back(request.target + ".txt");
    if (SwitchedOn(request, kSettingReport)) files.push_back(request.target + ".Stats.txt");
    return files;
}

// "A", "A or its dump B", "A, its dump B or its size report C".
std::string WrittenFilesNamed(const ExportRequest& request) {
    const std::vector<std::string> files = WrittenFiles(request);
    std::string named = files[0];
    for (std::size_t i = 1; i < files.size(); ++i) {
        // The suffix decides between the two names, because the report may stand in the list
        // without the dump and so its position tells nothing.
        const bool report = files[i].ends_with(".Stats.txt");
        named += (i + 1 == files.size() ? " or its " : ", its ") + std::string(report ? "size report " : "dump ") + files[i];
    }
    return named;
}

std::string DescribeFileError(int32_t answer, const ExportRequest& request) {
    const std::string& target = request.target;
    switch (answer) {
        case -7: return "out of memory while exporting " + target;
        case -4: return "writing " + WrittenFilesNamed(request) + " failed";
        case -3: return "reading failed while exporting " + target;
        default: return "the export of " + target + " failed (file error " + std::to_string(answer) + ")";
    }
}

// The filter's node: its defaults, the settings given, the preview only when its picture is asked
// for (the command closes the dialog then).
void ApplySettings(halvex::Element& node, const ExportRequest& request) {
    // The dump and the preview get a definite value first, whatever the node's defaults are. The
    // given settings follow in their order, so "--dump" turns the 0 into 1, and of an option given
    // twice the later value stays.
    halvex::WriteLong(node, kSettingDump, 0);
    halvex::WriteLong(node, kSettingPreview, request.previewPicture.empty() ? 0 : 1);
    for (const ExportSetting& setting : request.settings) {
        if (setting.real)
            halvex::WriteReal(node, setting.id, setting.number);
        else
            halvex::WriteLong(node, setting.id, setting.integer);
    }
}

// The preview dialog the export opened, as a person would use it: its viewport shown at 640 x 480,
// its picture written beside the picture's name, the dialog closed with its write button, which
// writes the file; the picture takes its name's place once the file is written. A picture that
// cannot be written closes the dialog with its cancel button: nothing is written then.
bool ClosePreview(const ExportRequest& request, std::string& error) {
    const std::vector<halvex::gui::Window*>& open = halvex::gui::TheInterface().openWindows;
    // The window opened last is taken for the preview. One of another type makes the cast null and
    // is reported just like no window at all.
    auto* dialog = open.empty() ? nullptr : dynamic_cast<halvex::DialogWindow*>(open.back());
    if (!dialog) {
        error = "the export opened no preview";
        return false;
    }
    // This has to be taken while the dialog is still open, since the file is written during the
    // button press below.
    const FileStamp before = FileStamp::Of(request.target);
    halvex::gui::Area* viewport = halvex::gui::UserAreaOf(*dialog, kPreviewViewport);
    if (viewport) {
        // The area gets its size before it is painted, so that the picture taken next shows it at
        // that size. A missing viewport is no error in itself; whether there is a picture decides
        // below.
        halvex::gui::ResizeUserArea(*viewport, kPreviewWidth, kPreviewHeight);
        halvex::gui::PaintUserArea(*viewport);
    }
    const std::vector<win32::WindowObject*>& children = dialog->nativeWindow.children;
    // The picture comes from the dialog's first native child window. Without a child the image is
    // empty, which leads to the cancel button.
    const halvex::Image picture = children.empty() ? halvex::Image() : PictureOf(*children.front());
    win32::ReplacingFile pictureFile;
    bool shown = !picture.rgb.empty();
    if (!shown) error = "the preview showed no picture (the software render layer could not draw)";
    // The picture is written only if there is one, which also keeps the earlier error from being
    // replaced.
    shown = shown && halvex::WriteImageFile(picture, request.previewPicture, pictureFile, error);
    // The dialog is closed in both cases before the function leaves, so a failed picture does not
    // leave it open.
    halvex::gui::PressGadget(*dialog, shown ? kPreviewWrite : kPreviewCancel);
    if (!shown) return false;
    if (dialog->open) {
        error = "the preview did not close";
        return false;
    }
    // A closed dialog does not prove that anything was written, so the target is compared with its
    // earlier stamp.
    if (FileStamp::Of(request.target).SameAs(before)) {
        error = "the preview closed without writing " + request.target;
        return false;
    }
    // This comes last, so that a picture takes its final name only when the model it shows has
    // been written.
    if (!pictureFile.Commit()) {
        error = "cannot write " + request.previewPicture + ": " + std::strerror(pictureFile.Failure());
        return false;
    }
    return true;
}

// Runs the filter on the document. The node carries the settings and the handle the absolute
// target path; both are made here and released here whether or not the save worked. The document
// stays with the caller.
bool Save(const halvex::RegisteredPlugin& filter, const ExportRequest& request, halvex::Element& document,
          std::string& error) {
    halvex::Element* node = halvex::NewObject(halvex::kTypeNullObject, u"W3D");
    halvex::HostFilePath* file = halvex::NewFilePathHandle(fs::absolute(request.target).string());
    // This is the host's answer for being out of memory. It stands if the node, the path handle or
    // the filter instance could not be made, so those cases are reported that way too.
    int32_t answer = -7;
    if (node && file) {
        // The instance lives only in this block, so it is gone before the node it was set up on is
        // freed.
        const halvex::PluginInstance saver(filter);
        if (saver.Made() && saver.Init(halvex::AsHandle(node))) {
            ApplySettings(*node, request);
            // The message goes out after the settings are in the node and before the save, so the
            // filter exports with the values it has repaired.
            saver.Message(halvex::AsHandle(node), kMessageSettingsChanged, nullptr);
            ProgressBar bar(stderr, "exporting");
            // The listener refers to the local bar, so it is taken off again before the bar goes
            // out of scope.
            halvex::SetProgressListener([&bar](int32_t percent) { bar.Show(percent); });
            answer = saver.Save(halvex::AsHandle(node), file, halvex::AsHandle(&document), kSaveExport);
            halvex::SetProgressListener(nullptr);
        }
    }
    if (file) halvex::Host::Instance().Block7950()->FilePath()->Get<halvex::filepath::ReleaseStorage>()(file);
    if (node) halvex::FreeElement(node);
    // With a preview, an answer of 0 does not yet mean a written file: the dialog is still
    // waiting, and its outcome becomes the outcome of the save.
    if (answer == 0 && !request.previewPicture.empty()) return ClosePreview(request, error);
    if (answer != 0) error = DescribeFileError(answer, request);
    // This code names no particular cause, so the hint about --strict is added only when that
    // switch was given.
    if (answer == kFileErrorOther && SwitchedOn(request, kSettingStrict))
        error += "; with --strict an object written as a placeholder, or weights, bones or a motion left out, fail "
                 "the export";
    return answer == 0;
}

}  // namespace

// Warnings go to standard error, which leaves standard output to the command's own result.
void TellWarnings(const char* command, const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) std::fprintf(stderr, "hvxhost %s: warning: %s\n", command, warning.c_str());
}

// Fills the request from the arguments after the command's name. Settings are kept in the order
// given, with repeats; their values are checked one by one, and rules between options only after
// the loop. On false the request may be partly filled.
bool ParseExportArguments(int argc, const char* const* argv, ExportRequest& request, std::string& error) {
    std::vector<std::string> files;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        // Only two leading dashes make an option, so "-x" counts as a file name.
        if (argument.rfind("--", 0) != 0) {
            files.push_back(argument);
            continue;
        }
        const NumericOption* option = nullptr;
        for (const NumericOption& known : kOptions)
            if (argument == known.name) option = &known;
        // A switch takes no value, so it is finished before the code below uses up the next
        // argument.
        if (option && option->kind == Kind::Switch) {
            request.settings.push_back(Whole(option->id, 1));
            continue;
        }
        if (!option && argument != "--light-mode" && argument != "--plugins" && argument != "--preview") {
            error = "unknown option " + argument;
            return false;
        }
        if (i + 1 >= argc) {
            error = argument + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        // An empty picture path in the request means that no preview is wanted, so an empty value
        // has to be refused here or the option would be silently dropped.
        if (*value == '\0' && (argument == "--plugins" || argument == "--preview")) {
            error = argument + (argument == "--plugins" ? " takes a folder" : " takes a picture file") + ", not \"\"";
            return false;
        }
        if (argument == "--plugins") {
            request.plugins = value;
        } else if (argument == "--preview") {
            request.previewPicture = value;
        } else if (!(option ? ParseOptionValue(*option, value, request.settings.emplace_back(), error)
                            : ParseLightMode(value, request.settings.emplace_back(), error))) {
            // The parser was handed an entry already appended to the settings, so a failure leaves
            // an unfilled one behind.
            return false;
        }
    }
    if (files.size() != 2) {
        error = "export takes a scene file and a target file";
        return false;
    }
    // This waits until all arguments are read, so that "--frame-rate 25 --animation" is as good as
    // the other way round.
    for (const NumericOption& option : kOptions) {
        const bool given = std::any_of(request.settings.begin(), request.settings.end(),
                                       [&](const ExportSetting& setting) { return setting.id == option.id; });
        const bool animationOnly = std::find(std::begin(kAnimationOnly), std::end(kAnimationOnly), option.id) !=
                                   std::end(kAnimationOnly);
        if (given && animationOnly && !SwitchedOn(request, kSettingAnimation)) {
            error = std::string(option.name) + " has no effect without --animation";
            return false;
        }
    }
    request.scene = files[0];
    request.target = files[1];
    return true;
}

// Looks among the plug-ins registered at the time of the call, so they must be loaded beforehand
// and stay loaded until it returns. The document is not freed here.
bool SaveAsW3d(halvex::Element& document, const ExportRequest& request, std::string& error) {
    const halvex::RegisteredPlugin* filter = FindW3dSaver();
    if (!filter) {
        error = "no W3D export filter among the loaded plug-ins";
        return false;
    }
    return Save(*filter, request, document, error);
}

int FailureStatus(bool readerFault) { return readerFault ? kExitReaderFault : kExitFailed; }

// The checks of the scene and of every file to be written come first, so a bad path is told before
// plug-ins are loaded or a long import starts.
bool RunExport(const ExportRequest& request, std::string& error, bool* readerFault) {
    if (!CheckScene(request.scene, error)) return false;
    for (const std::string& file : WrittenFiles(request)) {
        // Each file is also compared with the scene, so that an export cannot overwrite its own
        // source.
        if (!CheckTarget(file, error) || !CheckNotTheScene(file, request.scene, error)) return false;
    }
    if (!request.previewPicture.empty() &&
        (!CheckPictureTarget(request.previewPicture, kPreviewWidth, kPreviewHeight, error) ||
         !CheckNotTheScene(request.previewPicture, request.scene, error)))
        return false;

    halvex::PluginLoader loader;
    if (!loader.LoadFolder(request.plugins, error)) return false;
    TellWarnings("export", loader.Problems());
    bool saved = false;
    std::vector<std::string> warnings;
    // The filter is looked for before the scene is read, because without it the import would be
    // wasted.
    if (!FindW3dSaver()) {
        error = "no W3D export filter among the plug-ins of " + request.plugins;
    } else if (halvex::Element* document = halvex::ImportSceneGuarded(request.scene, error, &warnings, readerFault)) {
        // The warnings are printed before they are judged, since the --strict message refers to
        // "the warnings above".
        TellWarnings("export", warnings);
        // What the reader had to leave out (a picture that is not there) is lost from the file.
        if (!warnings.empty() && SwitchedOn(request, kSettingStrict))
            error = "with --strict the warnings above fail the export";
        else
            saved = SaveAsW3d(*document, request, error);
        // The document is freed whether it was saved or not, and while the plug-ins are still
        // loaded. EndAll then follows on each path after a successful LoadFolder.
        halvex::FreeElement(document);
    }
    loader.EndAll();
    return saved;
}

int ExportCommand(int argc, const char* const* argv, const std::string& defaultPlugins) {
    // Help is recognised only as the first argument. With no arguments at all this is skipped, and
    // the parser reports the missing files as bad usage.
    if (argc >= 1 && AsksForHelp(argv[0])) {
        std::printf("usage:\n%s", kExportUsage);
        return 0;
    }
    ExportRequest request;
    // The default folder is set before parsing, so that --plugins can replace it.
    request.plugins = defaultPlugins;
    std::string error;
    if (!ParseExportArguments(argc, argv, request, error)) {
        std::fprintf(stderr, "hvxhost export: %s\nusage:\n%s", error.c_str(), kExportUsage);
        return kExitUsage;
    }
    // Only the guarded import is handed this flag, so it has to start as false for the failures
    // that happen earlier.
    bool readerFault = false;
    if (!RunExport(request, error, &readerFault)) {
        std::fprintf(stderr, "hvxhost export: %s\n", error.c_str());
        return FailureStatus(readerFault);
    }
    std::printf("%s: %s written\n", request.scene.c_str(), request.target.c_str());
    return 0;
}

}  // namespace hvxhost
