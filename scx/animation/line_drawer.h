#pragma once
// LineDrawer: the immediate-mode drawer that skeleton debug drawing goes through: point size,
// points, lines, shaded triangles and text, in world coordinates. The skeleton modifiers share one,
// made by the installed factory when the first modifier is made and destroyed with the last one.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/vector.h"

namespace scx {

class LineDrawer : public HostAllocated {
public:
    virtual ~LineDrawer() = default;

    virtual void SetPointSize(float size) = 0;
    // One colour for all points, or one per point with `perVertexColours`.
    virtual void DrawPoints(const Vector3* points, uint32_t count, bool perVertexColours, const Vector3* colours) = 0;
    // A strip through the points, or separate segments of two points each.
    virtual void DrawLines(const Vector3* points, uint32_t count, bool strip, bool perVertexColours,
                           const Vector3* colours, float width) = 0;
    virtual void DrawTriangles(const Vector3* points, const Vector3* normals, uint32_t count, bool strip,
                               bool perVertexColours, const Vector3* colours, float alpha) = 0;
    virtual void DrawText(const Vector3& position, const char* text, const Vector3& colour) = 0;
};

// Makes the drawer the skeleton modifiers share; none is installed by default, and a factory that
// answers null leaves the modifiers without one.
using LineDrawerFactory = LineDrawer* (*)();
extern LineDrawerFactory MakeSharedLineDrawer;

}  // namespace scx
