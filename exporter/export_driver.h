#pragma once
// The export of one host document into a W3D file.

#include "exporter/export_options.h"
#include "exporter/progress_reporter.h"
#include "hvx_string.h"
#include "scx/foundation/result_code.h"

// Palettes written by an export.
inline constexpr uint32_t kAllPalettes = 0xFFFF;

// Makes the export's progress reporter for the duration of ExportDocument.
scx::ResultCode ExportToFile(halvex::HostElement* document, const hvx::String& name, const ExportOptions& options);
scx::ResultCode ExportDocument(halvex::HostElement* document, const hvx::String& name, const ExportOptions& options);

// The reporter of the export running, or null.
ProgressReporter* ExportProgress();
