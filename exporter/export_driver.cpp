#include "exporter/export_driver.h"

#include "exporter/document_conversion.h"
#include "exporter/export_filter.h"
#include "exporter/export_scene_context.h"
#include "exporter/preview_dialog.h"
#include "exporter/progress_reporter.h"

using scx::ResultCode;

ResultCode ExportToFile(halvex::HostElement* document, const hvx::String& name, const ExportOptions& options) {
    ProgressReporter* progress = new ProgressReporter();
    if (!progress) return scx::ResultOutOfMemory;
    SetExportProgress(progress);
    const ResultCode result = ExportDocument(document, name, options);
    SetExportProgress(nullptr);
    delete progress;
    return result;
}

namespace {

constexpr int32_t kOpenNonModal = 1;

// Hands the scene to a new preview dialog, which writes the file when it closes; *scene is null
// afterwards unless no dialog could be made. A dialog that does not open has released the scene
// with it: ResultNotDefined.
ResultCode ShowPreview(ExportSceneContext** scene, const ExportOptions& options, const hvx::String& name) {
    PreviewDialog* dialog = new PreviewDialog();
    if (!dialog) return scx::ResultOk;
    dialog->SetScene(scene, &options, name);
    if (dialog->OpenWindow(kOpenNonModal, kExportFilterId, -1, -1, 0, 0, 0)) return scx::ResultOk;
    dialog->SetScene(nullptr, nullptr, hvx::String());
    return scx::ResultNotDefined;
}

}  // namespace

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
    // A strict export writes no file with placeholders for models that could not be built, nor
    // one that leaves out parts of objects.
    if (scx::Succeeded(result) && options.strict &&
        (conversion.placeholders.Count() > 0 || conversion.placeholders.Losses() > 0))
        result = scx::ResultAborted;
    // A scene that lost objects is not written: the export answers the object's failure, and the
    // files at the target stay as they were. A dump or size report that was asked for and could not
    // be written fails the export and leaves the W3D file as it was; one that cannot even be named
    // fails it before the preview opens. With the preview, the dialog writes the files when it
    // closes.
    if (scx::Succeeded(result)) result = conversion.objects;
    if (scx::Succeeded(result) && !scene->CompanionNamesFit(name, options.reportBits)) result = scx::ResultWriteFailed;
    if (scx::Succeeded(result) && options.preview) {
        const ResultCode shown = ShowPreview(&scene, options, name);
        if (!scene) return shown;
    }
    if (scx::Succeeded(result))
        result = scene->WriteFiles(name, options.reportBits, options.quality23, options.quality1, options.quality12);
    delete scene;
    return result;
}
