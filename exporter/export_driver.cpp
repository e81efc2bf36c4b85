#include "exporter/export_driver.h"

#include "exporter/document_conversion.h"
#include "exporter/export_scene_context.h"

using scx::ResultCode;

namespace {

ProgressReporter* gProgress = nullptr;

struct MeshProgress {
    bool armed = false;
    int32_t start = 0;
} gMeshProgress;

}  // namespace

ProgressReporter* ExportProgress() { return gProgress; }

void MeshProgressCallback(int32_t value) {
    if (value == -1) {
        gMeshProgress.armed = true;
    } else if (gMeshProgress.armed) {
        gMeshProgress.start = value;
        gMeshProgress.armed = false;
    } else if (gProgress && gMeshProgress.start > 0) {
        gProgress->ShowFraction(float(gMeshProgress.start - value) / float(gMeshProgress.start) * 100.0f);
    }
}

ResultCode ExportToFile(halvex::HostElement* document, const hvx::String& name, const ExportOptions& options) {
    gProgress = new ProgressReporter();
    if (!gProgress) return scx::ResultOutOfMemory;
    const ResultCode result = ExportDocument(document, name, options);
    delete gProgress;
    gProgress = nullptr;
    return result;
}

ResultCode ExportDocument(halvex::HostElement* document, const hvx::String& name, const ExportOptions& options) {
    ExportSceneContext* scene = new ExportSceneContext();
    if (!scene) return scx::ResultOutOfMemory;
    ResultCode result = scene->Initialize();
    DocumentConversion conversion;
    if (result == scx::ResultOk) {
        conversion = ConvertDocument(document, options, scene);
        result = conversion.defaultView;
        conversion.placeholders.PrintSummary(conversion.objectCount);
    }
    // A strict export writes no file with placeholders for models that could not be built.
    if (scx::Succeeded(result) && options.strict && conversion.placeholders.Count() > 0) result = scx::ResultAborted;
    // The preview and the text dump are not built yet: the file is written at once. A scene that
    // lost objects is still written, and the export answers the object's failure; so is a size
    // report that was asked for and could not be written.
    if (scx::Succeeded(result)) {
        result = scene->WriteFile(name, kAllPalettes, options.quality23, options.quality1, options.quality12);
        const ResultCode reported = (options.reportBits & kReportSizes) ? scene->WriteReport(name) : scx::ResultOk;
        if (scx::Succeeded(result)) result = conversion.objects;
        if (scx::Succeeded(result)) result = reported;
    }
    delete scene;
    return result;
}
