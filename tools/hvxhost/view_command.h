#pragma once
// hvxhost view: a scene file imported, built into an SCX scene by the exporter's scene builder and
// drawn through one of its views by the software render layer into a picture, as the export
// preview shows it.

#include <cstdint>
#include <string>

#include "image.h"

namespace halvex {
struct Element;
}

namespace scx {
class SCXView;
}

namespace hvxhost {

struct ViewRequest {
    std::string scene;
    std::string picture;
    std::string camera;  // the view of that name; empty: the scene's default view
    int32_t width = 640;
    int32_t height = 480;
};

struct ViewResult {
    halvex::Image picture;
    uint32_t triangles = 0;  // drawn in the frame
};

extern const char kViewUsage[];

// The arguments after "view"; false with the reason in `error` for arguments that do not fit.
bool ParseViewArguments(int argc, const char* const* argv, ViewRequest& request, std::string& error);

// The scene seen from the view, drawn as the export preview draws it: the software render layer
// and a device in a window of the size; false with the reason in `error`.
bool DrawView(scx::SCXView& view, int32_t width, int32_t height, ViewResult& result, std::string& error);

// Builds the document's SCX scene and draws it through the request's view; false with the reason
// in `error`.
bool DrawDocument(halvex::Element& document, const ViewRequest& request, ViewResult& result, std::string& error);

// The whole command: 0 when the picture was written, 1 when it failed, 2 for arguments that do not fit.
int ViewCommand(int argc, const char* const* argv);

}  // namespace hvxhost
