/*
 * Tells on standard error why polygon objects became empty placeholders and which parts of objects
 * were left out. PlaceholderReason puts a build failure into words, reading the object's mesh
 * again to do so; Add warns with such a reason at once and also gathers the name into a fixed
 * buffer. PrintSummary prints from the counters and that buffer, so it belongs after the last Add
 * or AddLoss.
 */
#include "exporter/placeholder_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "exporter/author_mesh_building.h"
#include "exporter/export_scene_context.h"
#include "exporter/triangle_materials.h"
#include "halvex/positions.h"
#include "scx/authoring/geom_compiler.h"

namespace {

// Whether the corners of the polygons lie on fewer than three places: no face of them has an area.
bool CornersOnFewerThanThreePlaces(const PolygonMesh& mesh) {
    // Places are compared by exact coordinates, not by point index, so a quad with corners at A,
    // B, A, B counts two. The early return keeps this list at three entries or fewer, however
    // large the mesh is.
    std::vector<halvex::Vector3Value> places;
    const auto sameAs = [](const halvex::Vector3Value& p) {
        return [&p](const halvex::Vector3Value& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    };
    for (int32_t p = 0; p < mesh.polygonCount; ++p) {
        const halvex::PolygonRecord& polygon = mesh.polygons[p];
        for (const int32_t corner : {polygon.a, polygon.b, polygon.c, polygon.d}) {
            const halvex::Vector3Value& point = mesh.points[corner];
            if (std::none_of(places.begin(), places.end(), sameAs(point))) places.push_back(point);
            if (places.size() >= 3) return false;
        }
    }
    return true;
}

}  // namespace

std::string PlaceholderReason(const halvex::HostElement* object, scx::ResultCode failure) {
    PolygonMesh mesh;
    const bool read = ReadPolygonMesh(object, &mesh);
    // Tested before the corner check, which answers true for a mesh without polygons as well.
    if (read && mesh.polygonCount == 0) return "it has no polygons (points or lines alone make no model)";
    if (failure == scx::kResultNoFaceKept || (read && CornersOnFewerThanThreePlaces(mesh)))
        return "every face of it is degenerate";
    if (failure == kResultUnusablePosition) return halvex::kUnusablePositionReason;
    if (failure == scx::ResultOutOfMemory) return "memory ran out while its model was built";
    if (failure == scx::ResultUnsupported) return "its polygons do not make a mesh the compiler takes";
    return std::string("the model compiler could not build it (") + ResultText(failure) + ")";
}

void PlaceholderReport::Add(const char* name, const char* reason) {
    std::fprintf(stderr, "Sceneport: warning: \"%s\" is written as an empty placeholder: %s\n", name, reason);
    ++count_;
    const std::size_t used = std::strlen(names_);
    // The room includes the terminator, so a `written` equal to it already means a cut name. The
    // dots and their zero fill bytes 508 to 511; after that `used` is 511 and the room 1, so later
    // names leave the dots in place.
    const std::size_t room = sizeof names_ - used;
    const int written = std::snprintf(names_ + used, room, "%s\"%s\"", used ? ", " : "", name);
    if (written < 0 || std::size_t(written) >= room) std::strcpy(names_ + sizeof names_ - 4, "...");
}

void PlaceholderReport::AddLoss(const char* object, const char* what) {
    std::fprintf(stderr, "Sceneport: warning: \"%s\": %s\n", object, what);
    ++losses_;
}

void PlaceholderReport::PrintSummary(int32_t objects) const {
    if (count_ == 0) {
        std::fprintf(stderr, "Sceneport: %d objects exported, none as placeholders\n", objects);
    } else {
        std::fprintf(stderr, "Sceneport: %d objects exported, %d as placeholders: %s\n", objects, count_, names_);
    }
    if (losses_ > 0) std::fprintf(stderr, "Sceneport: %d weights, bones or motions left out\n", losses_);
}
