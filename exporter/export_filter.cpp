/*
 * Connects the host's scene-saver calls to the exporter. Options live in the node's settings
 * container: Init stores the defaults there, and Message and Save read them back over fresh
 * defaults, clamp them and store them again if anything changed. Save then builds the target path,
 * runs ExportToFile and turns its result code into the host's error number.
 */
#include "exporter/export_filter.h"

#include "exporter/export_driver.h"
#include "exporter/export_options.h"
#include "hvx_basecontainer.h"
#include "hvx_elements.h"
#include "hvx_filename.h"

namespace {

constexpr int32_t kFileErrorOutOfMemory = -7;
constexpr int32_t kFileErrorWrite = -4;
constexpr int32_t kFileErrorRead = -3;
constexpr int32_t kFileErrorOther = -105;

// Defaults, then the container's values, then the repair; true when anything was repaired.
bool ReadRepaired(const hvx::BaseContainer& settings, ExportOptions& options) {
    options.SetDefaults();
    options.ReadFrom(settings);
    return options.Clamp();
}

template <typename Plugin>
hvx::PluginObject* Allocate() {
    Plugin* plugin = new Plugin();
    return plugin ? hvx::ToHost(plugin) : nullptr;
}

}  // namespace

hvx::PluginObject* DoubleSidedTagAllocator() { return Allocate<DoubleSidedTag>(); }
hvx::PluginObject* ExportFilterAllocator() { return Allocate<ExportFilter>(); }

// Results without a number of their own share -105, for example the ResultAborted of a strict
// export that met placeholders.
int32_t FileErrorOf(scx::ResultCode result) {
    switch (result) {
        case scx::ResultOk: return 0;
        case scx::ResultOutOfMemory: return kFileErrorOutOfMemory;
        case scx::ResultWriteFailed: return kFileErrorWrite;
        case scx::ResultReadFailed: return kFileErrorRead;
        default: return kFileErrorOther;
    }
}

bool ExportFilter::Init(hvx::HostElement* node) {
    hvx::BaseContainer settings = hvx::BaseList::ReadSettings(node);
    ExportOptions options;
    options.SetDefaults();
    options.WriteTo(settings);
    hvx::BaseList::WriteSettings(node, settings, 0);
    return true;
}

bool ExportFilter::Message(hvx::HostElement* node, int32_t id, void*) {
    if (id != kMessageSettingsChanged) return true;
    hvx::BaseContainer settings = hvx::BaseList::ReadSettings(node);
    ExportOptions options;
    // Settings are written back only when Clamp changed something; valid ones are left alone.
    if (ReadRepaired(settings, options)) {
        options.WriteTo(settings);
        hvx::BaseList::WriteSettings(node, settings, 0);
    }
    return true;
}

int32_t ExportFilter::Save(hvx::HostElement* node, const halvex::HostFilePath* fileName, hvx::HostElement* document,
                           int32_t flags) {
    hvx::BaseContainer working = hvx::BaseList::ReadSettings(node);
    ExportOptions options;
    // After a repair the options are rebuilt from what the node hands back and clamped once more,
    // so the export runs with the stored values, still within range.
    if (ReadRepaired(working, options)) {
        options.WriteTo(working);
        hvx::BaseList::WriteSettings(node, working, 1);
        working = hvx::BaseList::ReadSettings(node);
        if (ReadRepaired(working, options)) options.WriteTo(working);
    }
    // The repair above comes before this test, so a call without the export flag can still correct
    // the node's settings, but it writes no file and answers 0.
    if (!(flags & kSaveExport)) return 0;

    // The whole path, joined with the platform's separator. A part the host has no memory for would
    // leave the name of another file: the export fails instead.
    const hvx::FilePath path = hvx::FilePath::CopyOf(fileName);
    hvx::FilePath directory, name;
    if (!path.DirectoryPartInto(directory) || !path.FileNamePartInto(name)) return FileErrorOf(scx::ResultOutOfMemory);
    const hvx::String target = hvx::FilePathJoin(directory, name).ToString();
    options.node = node;
    return FileErrorOf(ExportToFile(document, target, options));
}
