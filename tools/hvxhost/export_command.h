#pragma once
// hvxhost export: a scene file written as a W3D file by the loaded export filter, driven as the
// host drives it: the filter's node gets its defaults and the options given, then Save.

#include <cstdint>
#include <string>
#include <vector>

namespace halvex {
struct Element;
}

namespace hvxhost {

// One value written over the filter's defaults in its node's settings.
struct ExportSetting {
    int32_t id = 0;
    bool real = false;
    int32_t integer = 0;
    float number = 0;
};

struct ExportRequest {
    std::string scene;
    std::string target;
    std::string plugins;
    std::vector<ExportSetting> settings;
    std::string previewPicture;  // with --preview: the preview dialog's picture, saved here
};

inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailed = 1;
// The scene reader crashed, hung or passed its memory limit on the scene file.
inline constexpr int kExitReaderFault = 3;

extern const char kExportUsage[];

// The arguments after "export"; false with the reason in `error` for arguments that do not fit.
bool ParseExportArguments(int argc, const char* const* argv, ExportRequest& request, std::string& error);

// Each warning on standard error, after "hvxhost COMMAND: warning: ".
void TellWarnings(const char* command, const std::vector<std::string>& warnings);

// Saves the document through the loaded W3D export filter with the request's settings (its scene
// is not read; the target is checked by the caller); false with the reason in `error`. A failed
// export leaves the files at the target as they were. With a preview picture asked for, the
// filter's preview dialog opens, its picture is written beside its name, the dialog is closed with
// its write button, and the picture takes its name's place once the W3D file is written.
bool SaveAsW3d(halvex::Element& document, const ExportRequest& request, std::string& error);

// Imports the scene and saves it through the W3D export filter of the plug-in folder; false with
// the reason in `error`, and `readerFault` set when the scene reader failed on the scene. A failed
// export leaves the files at the target as SaveAsW3d does.
bool RunExport(const ExportRequest& request, std::string& error, bool* readerFault = nullptr);

// The exit status of a command that failed: kExitReaderFault or kExitFailed.
int FailureStatus(bool readerFault);

// The whole command: 0 when written, kExitFailed, kExitReaderFault, or kExitUsage for arguments
// that do not fit.
int ExportCommand(int argc, const char* const* argv, const std::string& defaultPlugins);

}  // namespace hvxhost
