#include "exporter/placeholder_report.h"

#include <cstdio>
#include <cstring>

#include "exporter/author_mesh_building.h"
#include "exporter/export_scene_context.h"
#include "halvex/positions.h"
#include "scx/authoring/geom_compiler.h"

const char* PlaceholderReason(scx::ResultCode failure) {
    if (failure == scx::kResultNoFaceKept) return "every face of it is degenerate";
    if (failure == kResultUnusablePosition) return halvex::kUnusablePositionReason;
    if (failure == scx::ResultOutOfMemory) return "memory ran out while its model was built";
    if (failure == scx::ResultUnsupported) return "its polygons do not make a mesh the compiler takes";
    return ResultText(failure);
}

void PlaceholderReport::Add(const char* name, scx::ResultCode failure) {
    std::fprintf(stderr, "Sceneport: warning: \"%s\" is written as an empty placeholder: %s\n", name,
                 PlaceholderReason(failure));
    ++count_;
    const std::size_t used = std::strlen(names_);
    const std::size_t room = sizeof names_ - used;
    const int written = std::snprintf(names_ + used, room, "%s\"%s\"", used ? ", " : "", name);
    if (written < 0 || std::size_t(written) >= room) std::strcpy(names_ + sizeof names_ - 4, "...");
}

void PlaceholderReport::PrintSummary(int32_t objects) const {
    if (count_ == 0) {
        std::fprintf(stderr, "Sceneport: %d objects exported, none as placeholders\n", objects);
        return;
    }
    std::fprintf(stderr, "Sceneport: %d objects exported, %d as placeholders: %s\n", objects, count_, names_);
}
