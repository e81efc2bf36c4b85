#include "exporter/export_driver.h"

#include "exporter/export_scene_context.h"
#include "hvx_basedocument.h"

using scx::ResultCode;

namespace {

ProgressReporter* gProgress = nullptr;

}  // namespace

ProgressReporter* ExportProgress() { return gProgress; }

ResultCode ExportToFile(halvex::HostElement* document, const hvx::String& name, const ExportOptions& options) {
    gProgress = new ProgressReporter();
    if (!gProgress) return scx::ResultOutOfMemory;
    const ResultCode result = ExportDocument(document, name, options);
    delete gProgress;
    gProgress = nullptr;
    return result;
}

ResultCode ExportDocument(halvex::HostElement* document, const hvx::String& name, const ExportOptions& options) {
    if (gProgress) gProgress->SetTotal(CountObjects(hvx::BaseDocument::FirstObject(document)));

    ExportSceneContext* scene = new ExportSceneContext();
    if (!scene) return scx::ResultOutOfMemory;
    ResultCode result = scene->Initialize();
    if (result != scx::ResultOk) {
        delete scene;
        return result;
    }

    // Without a preview dialog the export writes at once.
    result = scene->WriteFile(name, kAllPalettes, options.quality23, options.quality1, options.quality12);
    if (options.reportBits & kReportSizes) scene->WriteReport(name);
    delete scene;
    return result;
}
