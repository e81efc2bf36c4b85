/*
 * Turns a scene file into a picture in one pass: arguments are parsed, the target is checked, the
 * file is imported as a document, and the document is converted into an SCX scene. A view found in
 * that scene is rendered into an in-memory window, whose pixels become the image that is saved.
 * Each stage reports failure through a shared error string, and the command turns that into a
 * message and an exit code. The document stays alive until drawing has ended, and views, device
 * and layer are reference counted and released by hand.
 */
#include "view_command.h"

#include <cstdio>
#include <strings.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "document.h"
#include "export_command.h"
#include "exporter/document_conversion.h"
#include "exporter/export_scene_context.h"
#include "host.h"
#include "platform/win32/window.h"
#include "guarded_scene_import.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/hvx_tables.h"
#include "scx/foundation/text_string.h"
#include "scx/scene/device.h"
#include "scx/scene/render_layer_sw.h"
#include "scx/scene/view_interface.h"
#include "target_checks.h"
#include "window_picture.h"

namespace hvxhost {

const char kViewUsage[] = "       hvxhost view <scene file> <out.png> [--size WIDTHxHEIGHT] [--camera NAME]\n";

namespace {

// Joins the text with the result's name and its eight hexadecimal digits, as in "what (name,
// 8000FFFF)".
std::string Described(const char* what, scx::ResultCode result) {
    char code[16];
    std::snprintf(code, sizeof code, "%08X", uint32_t(result));
    return std::string(what) + " (" + scx::ResultCodeText(result) + ", " + code + ")";
}

// The view of that name in the node palette, with a reference.
scx::ResultCode FindView(ExportSceneContext& scene, const std::string& name, scx::SCXView** view) {
    // The default view is handed over without a reference of its own, so one is added here. Both
    // branches then leave the caller with one reference to release.
    if (name.empty()) {
        *view = scene.FindDefaultView();
        if (!*view) return scx::ResultCannotFind;
        (*view)->AddRef();
        return scx::ResultOk;
    }
    uint32_t index = 0;
    const scx::ResultCode found = scene.GetNodePalette()->Find(name.c_str(), &index);
    if (scx::Failed(found)) return found;
    // Asking for the view interface also filters by type: a node that has the name but does not
    // offer that interface gives a failure.
    return scene.GetNodePalette()->GetResourcePtr(index, &scx::SCXView::kIid, reinterpret_cast<void**>(view));
}

// The names of the scene's views, for a request that names none of them.
std::string ViewNames(ExportSceneContext& scene) {
    // Walks the whole node palette and keeps the nodes that answer to the view interface, joined
    // as "A, B". Nodes without a name are left out, and an empty list reads "none".
    scx::PaletteInterface* nodes = scene.GetNodePalette();
    std::string names;
    uint32_t index = 0;
    for (scx::ResultCode walked = nodes->First(&index); scx::Succeeded(walked); walked = nodes->Next(&index)) {
        scx::SCXView* view = nullptr;
        scx::TextString name;
        if (scx::Failed(nodes->GetResourcePtr(index, &scx::SCXView::kIid, reinterpret_cast<void**>(&view)))) continue;
        // The pointer only served to show that the node is a view, so its reference goes back at
        // once.
        view->Release();
        if (scx::Succeeded(nodes->GetName(index, &name)) && name.Text()) names += (names.empty() ? "" : ", ") + std::string(name.Text());
    }
    return names.empty() ? "none" : names;
}

}  // namespace

// Each step runs only if the ones before it succeeded, with the first failure kept in `drawn`, so
// control always reaches the cleanup below. The window and its context live on the stack and are
// declared first, so they outlast the layer that draws into them.
bool DrawView(scx::SCXView& view, int32_t width, int32_t height, ViewResult& result, std::string& error) {
    win32::WindowObject window;
    window.width = width;
    window.height = height;
    win32::DeviceContextObject context{&window};
    scx::SCXRenderLayer* layer = nullptr;
    scx::SCXDevice* device = nullptr;
    scx::ResultCode drawn = scx::CreateComponent(scx::clsid::CSCXRenderLayerSW, &layer);
    const scx::RenderLayerInitParams params{1, 2, scx::kTargetWindow};
    if (scx::Succeeded(drawn)) {
        drawn = layer->Initialize(&context, &params);
        if (scx::Failed(drawn)) {
            // The cast relies on the class id given to CreateComponent above. The layer's own
            // reason is copied before the layer is released, and the general message further down
            // then leaves it in place.
            const char* reason = static_cast<scx::CSCXRenderLayerSW*>(layer)->InitializeError();
            error = *reason ? reason : Described("the software render layer cannot start", drawn);
        }
    }
    if (scx::Succeeded(drawn)) drawn = scx::CreateComponent(scx::clsid::CSCXDevice, &device);
    if (scx::Succeeded(drawn)) drawn = device->SetRenderLayer(layer);
    if (scx::Succeeded(drawn)) drawn = device->SetView(&view);
    if (scx::Succeeded(drawn)) drawn = layer->SetWindowRect(0, 0, width, height, 0);
    if (scx::Succeeded(drawn)) drawn = view.SetRenderSize(float(width), float(height));
    if (scx::Succeeded(drawn)) drawn = view.SetSize(float(width), float(height));
    if (scx::Succeeded(drawn)) drawn = device->Render();
    // The count belongs to the layer, so it is read before the layer is released.
    if (scx::Succeeded(drawn)) result.triangles = static_cast<scx::CSCXRenderLayerSW*>(layer)->TrianglesInLastFrame();
    // The device is parted from the view before its release; the view belongs to the caller and is
    // not released here.
    if (device) device->SetView(nullptr);
    scx::ReleaseAndClear(device);
    scx::ReleaseAndClear(layer);
    if (scx::Failed(drawn)) {
        if (error.empty()) error = Described("drawing the view failed", drawn);
        return false;
    }
    // The pixels are in the window, not in the layer, so they can still be read here.
    result.picture = PictureOf(window);
    return true;
}

bool ParseViewArguments(int argc, const char* const* argv, ViewRequest& request, std::string& error) {
    if (argc < 2) {
        error = "view needs a scene file and a picture to write";
        return false;
    }
    request.scene = argv[0];
    request.picture = argv[1];
    // Options come in pairs of name and value, hence the step of two. A repeated option overrides
    // the earlier one, and a last word without a partner is reported as lacking a value even if
    // the option is unknown.
    for (int i = 2; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            error = option + " needs a value";
            return false;
        }
        const std::string value = argv[i + 1];
        // An empty name would mean the default view further on, so it is refused here rather than
        // silently drawing another view than the one asked for.
        if (option == "--camera" && value.empty()) {
            error = "--camera takes the name of a camera, not \"\"";
            return false;
        }
        if (option == "--camera") {
            request.camera = value;
        } else if (option == "--size") {
            if (!ParsePictureSize(value, request.width, request.height, error)) return false;
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    return true;
}

bool DrawDocument(halvex::Element& document, const ViewRequest& request, ViewResult& result, std::string& error) {
    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
    ExportSceneContext scene;
    ExportOptions options;
    options.SetDefaults();
    scx::ResultCode built = scene.Initialize();
    // First() reduces the conversion's outcome to a single result code, which is tested together
    // with that of Initialize.
    if (scx::Succeeded(built)) built = ConvertDocument(halvex::AsHandle(&document), options, &scene).First();
    if (scx::Failed(built)) {
        error = Described("the scene could not be built", built);
        return false;
    }
    scx::SCXView* view = nullptr;
    // A failed search lists the views that do exist, so that a mistyped camera name can be
    // corrected from the message.
    if (scx::Failed(FindView(scene, request.camera, &view))) {
        error = (request.camera.empty() ? "the scene has no default view" : "the scene has no view " + request.camera) +
                "; its views: " + ViewNames(scene);
        return false;
    }
    const bool drawn = DrawView(*view, request.width, request.height, result, error);
    // Gives back the reference from FindView while the scene, a local of this function, still
    // exists.
    view->Release();
    return drawn;
}

int ViewCommand(int argc, const char* const* argv) {
    if (argc >= 1 && AsksForHelp(argv[0])) {
        std::printf("usage:\n%s", kViewUsage);
        return 0;
    }
    ViewRequest request;
    std::string error;
    if (!ParseViewArguments(argc, argv, request, error)) {
        std::fprintf(stderr, "hvxhost: %s\n", error.c_str());
        return kExitUsage;
    }
    // Both checks come before the import, so a bad target costs no loading time and the scene file
    // cannot be overwritten by its own picture.
    if (!CheckPictureTarget(request.picture, request.width, request.height, error) ||
        !CheckNotTheScene(request.picture, request.scene, error)) {
        std::fprintf(stderr, "hvxhost: %s\n", error.c_str());
        return kExitFailed;
    }
    bool readerFault = false;
    std::vector<std::string> warnings;
    halvex::Element* document = halvex::ImportSceneGuarded(request.scene, error, &warnings, &readerFault);
    if (!document) {
        std::fprintf(stderr, "hvxhost: %s\n", error.c_str());
        // The reader's fault flag, set during the import, selects the exit code here; the later
        // failures use kExitFailed.
        return FailureStatus(readerFault);
    }
    TellWarnings("view", warnings);
    ViewResult result;
    bool done = DrawDocument(*document, request, result, error);
    // The scene built from the document ended with DrawDocument, and the result holds its own
    // image, so the document can be freed before saving, whether or not drawing worked.
    halvex::FreeElement(document);
    // The short circuit keeps a failed drawing from writing a file and preserves its error text.
    done = done && halvex::SaveImageFile(result.picture, request.picture, error);
    if (!done) {
        std::fprintf(stderr, "hvxhost: %s\n", error.c_str());
        return kExitFailed;
    }
    std::printf("%s: %s through %s, %dx%d, %u triangles\n", request.picture.c_str(), request.scene.c_str(),
                request.camera.empty() ? "the default view" : request.camera.c_str(), request.width, request.height,
                result.triangles);
    return 0;
}

}  // namespace hvxhost
