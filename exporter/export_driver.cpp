#include "exporter/export_driver.h"

#include "exporter/document_conversion.h"
#include "exporter/export_filter.h"
#include "exporter/export_scene_context.h"
#include "exporter/preview_dialog.h"

using scx::ResultCode;

namespace {

ProgressReporter* gProgress = nullptr;

constexpr int32_t kOpenNonModal = 1;

// Follows the mesh compiler's progress values of one compilation.
struct MeshProgress {
    bool armed = false;
    int32_t start = 0;

    // The share done after the value, 0 to 1, or -1 when it tells none.
    float Share(int32_t value) {
        if (value == -1) {
            armed = true;
        } else if (armed) {
            start = value;
            armed = false;
        } else if (start > 0) {
            return float(start - value) / float(start);
        }
        return -1.0f;
    }
};

MeshProgress gMeshProgress;
// On a thread compiling aside from the host's: where its share goes, and the values so far.
thread_local std::atomic<float>* tRoutedShare = nullptr;
thread_local MeshProgress tRoutedProgress;

}  // namespace

ProgressReporter* ExportProgress() { return gProgress; }

void MeshProgressCallback(int32_t value) {
    if (tRoutedShare) {
        const float share = tRoutedProgress.Share(value);
        if (share >= 0) tRoutedShare->store(share, std::memory_order_relaxed);
        return;
    }
    const float share = gMeshProgress.Share(value);
    if (gProgress && share >= 0) gProgress->ShowFraction(share * 100.0f);
}

void RouteMeshProgress(std::atomic<float>* share) {
    tRoutedShare = share;
    tRoutedProgress = MeshProgress();
}

ResultCode ExportToFile(halvex::HostElement* document, const hvx::String& name, const ExportOptions& options) {
    gProgress = new ProgressReporter();
    if (!gProgress) return scx::ResultOutOfMemory;
    const ResultCode result = ExportDocument(document, name, options);
    delete gProgress;
    gProgress = nullptr;
    return result;
}

namespace {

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
