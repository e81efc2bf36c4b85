#pragma once
// The export filter (a scene saver writing W3D files) and the double-sided tag.

#include <cstdint>

#include "hvx_plugin.h"
#include "scx/foundation/result_code.h"

inline constexpr int32_t kDoubleSidedTagId = 1010321;
inline constexpr int32_t kExportFilterId = 1004152;

// Resource strings of the plug-in names.
inline constexpr int32_t kExportFilterNameString = 10002;
inline constexpr int32_t kDoubleSidedTagNameString = 10004;

// The settings message after which stored options are repaired.
inline constexpr int32_t kMessageSettingsChanged = 20;

// Save exports only with this flag.
inline constexpr int32_t kSaveExport = 1 << 0;

class DoubleSidedTag final : public hvx::TagPluginData {};

class ExportFilter final : public hvx::SceneSaverPluginData {
public:
    // Writes the default options into the node's settings.
    bool Init(hvx::HostElement* node) override;
    // Message 20 repairs the stored options; every message answers true.
    bool Message(hvx::HostElement* node, int32_t id, void* data) override;
    int32_t Save(hvx::HostElement* node, const halvex::HostFilePath* fileName, hvx::HostElement* document,
                 int32_t flags) override;
};

hvx::PluginObject* DoubleSidedTagAllocator();
hvx::PluginObject* ExportFilterAllocator();

// The host's file-error number of an export result: 0, -7 out of memory, -4 write failed,
// -3 read failed, else -105.
int32_t FileErrorOf(scx::ResultCode result);
