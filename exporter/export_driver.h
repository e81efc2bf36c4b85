#pragma once
// The export of one host document into a W3D file.

#include <atomic>

#include "exporter/export_options.h"
#include "exporter/progress_reporter.h"
#include "hvx_string.h"
#include "scx/foundation/result_code.h"

// Palettes written by an export.
inline constexpr uint32_t kAllPalettes = 0xFFFF;

// Makes the export's progress reporter for the duration of ExportDocument.
scx::ResultCode ExportToFile(halvex::HostElement* document, const hvx::String& name, const ExportOptions& options);
// Converts the document and writes the file, with the size report when the options ask for it.
// A failed conversion writes nothing and answers the failure.
scx::ResultCode ExportDocument(halvex::HostElement* document, const hvx::String& name, const ExportOptions& options);

// The reporter of the export running, or null.
ProgressReporter* ExportProgress();

// Progress of the mesh compiler: -1 announces that the next value is the count it works down from
// to 0; every later value shows the share done of the current object.
void MeshProgressCallback(int32_t value);
// Sends this thread's mesh progress into `share` (0 to 1) instead of to the host, until called
// with null.
void RouteMeshProgress(std::atomic<float>* share);
