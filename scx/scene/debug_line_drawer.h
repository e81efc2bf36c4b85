#pragma once
// DebugLineDrawer: draws debug geometry (points, lines, triangles and text) straight through
// OpenGL 1.x into the context current on the calling thread, with entry points looked up by name in
// the platform's GL library. A plain object, not a component. Colours are three floats (red, green,
// blue, 0 to 1). Every drawing operation leaves the OpenGL state as it found it, apart from the
// current colour and normal (and the point size for SetPointSize). While the library or an entry
// point is missing, every operation does nothing and answers ResultNotInitialized.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/vector.h"

namespace scx {

class DebugLineDrawer : public HostAllocated {
public:
    // Loads the platform's GL library under its first name, else its second, and its entry points.
    DebugLineDrawer();
    virtual ~DebugLineDrawer();
    DebugLineDrawer(const DebugLineDrawer&) = delete;
    DebugLineDrawer& operator=(const DebugLineDrawer&) = delete;

    // ResultOk once every entry point was found.
    ResultCode GetStatus() const { return status_; }
    // The first display list of a font whose lists draw the characters; DrawText draws only from 1 on.
    int32_t GetTextListBase() const { return textListBase_; }
    void SetTextListBase(int32_t base) { textListBase_ = base; }

    virtual ResultCode SetPointSize(float size);
    // Unlit points; with the per-point flag and colours each point has its colour, else the first
    // colour (when given) colours them all.
    virtual ResultCode DrawPoints(const Vector3* points, uint32_t count, uint8_t perPointColor, const float* colors);
    // Unlit lines `width` wide: a strip through the points when `strip` is set, else a line for each
    // two points. Colours as DrawPoints.
    virtual ResultCode DrawLines(const Vector3* points, uint32_t count, uint8_t strip, uint8_t perVertexColor,
                                 const float* colors, float width);
    // Filled triangles lit on both sides and never culled, a strip when `strip` is set. An alpha
    // other than 1 blends them over what lies behind without writing depth.
    virtual ResultCode DrawTriangles(const Vector3* positions, const Vector3* normals, uint32_t count, uint8_t strip,
                                     uint8_t perVertexColor, const float* colors, float alpha);
    // The text's bytes as the font's lists at the raster position of the point, in the colour.
    virtual ResultCode DrawText(const Vector3& position, const char* text, const float* color);

private:
    struct EntryPoints;

    // Lighting off for a drawing; restored afterwards.
    bool SwitchLightingOff();
    void RestoreLighting(bool wasOn);
    // The points between glBegin(mode) and glEnd, coloured as DrawPoints says.
    void DrawVertices(uint32_t mode, const Vector3* points, uint32_t count, uint8_t perVertexColor, const float* colors);
    void Color(const float* color, float alpha, bool withAlpha);

    int32_t textListBase_ = 0;
    ResultCode status_ = ResultNotInitialized;
    EntryPoints* gl_ = nullptr;  // the 24 entry points once all were found
    void* library_ = nullptr;
};

}  // namespace scx
