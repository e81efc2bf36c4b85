#pragma once
// The export of one host document into a W3D file.

#include <cstdint>

#include "exporter/export_options.h"
#include "hvx_string.h"
#include "scx/foundation/result_code.h"

// Palettes written by an export.
inline constexpr uint32_t kAllPalettes = 0xFFFF;

// Makes the export's progress reporter for the duration of ExportDocument.
scx::ResultCode ExportToFile(halvex::HostElement* document, const hvx::String& name, const ExportOptions& options);
// Converts the document and writes the file, with the size report when the options ask for it.
// A failed conversion writes nothing and answers the failure.
scx::ResultCode ExportDocument(halvex::HostElement* document, const hvx::String& name, const ExportOptions& options);
