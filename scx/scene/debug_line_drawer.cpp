/*
 * Draws debug shapes and text in immediate mode through a table of OpenGL functions found at run
 * time. The constructor fills the table and sets status_ to ResultOk only when it is complete; the
 * drawing methods test status_ first and then use gl_ without a null check. State changed for a
 * drawing is put back by rewriting the values read before it or through the attribute stack.
 * Points and lines share DrawVertices, while triangles send normals and alpha in a loop of their
 * own.
 */
#include "scx/scene/debug_line_drawer.h"

#include <GL/gl.h>

#include <cstring>

#include "platform/gl/gl_library.h"

namespace scx {

// The 24 OpenGL entry points, in the order they are looked up.
#define HALVEX_DRAWER_ENTRY_POINTS(X)                                                                 \
    X(glBegin) X(glBlendFunc) X(glCallLists) X(glColor3fv) X(glColor4fv) X(glDepthMask) X(glDisable) \
    X(glEnable) X(glEnd) X(glGetError) X(glGetFloatv) X(glGetIntegerv) X(glHint) X(glLightModeli)      \
    X(glLineWidth) X(glListBase) X(glNormal3fv) X(glPointSize) X(glPolygonMode) X(glPopAttrib)         \
    X(glPushAttrib) X(glRasterPos3fv) X(glShadeModel) X(glVertex3fv)

// One pointer per name in the list, typed by decltype from the declaration in the GL header, so a
// further entry point needs only its name in the list.
struct DebugLineDrawer::EntryPoints : HostAllocated {
#define HALVEX_DRAWER_MEMBER(name) decltype(&::name) name = nullptr;
    HALVEX_DRAWER_ENTRY_POINTS(HALVEX_DRAWER_MEMBER)
#undef HALVEX_DRAWER_MEMBER
};

namespace {

const float* At(const Vector3* points, uint32_t i) { return &points[i].x; }

}  // namespace

DebugLineDrawer::DebugLineDrawer() {
    library_ = gl::LoadLibrary(gl::GlLibraryName(0));
    if (!library_) library_ = gl::LoadLibrary(gl::GlLibraryName(1));
    if (!library_) return;
    // The lookups fill a local table first, so a library that lacks one name leaves gl_ null and
    // status_ at ResultNotInitialized.
    EntryPoints found;
    bool complete = true;
#define HALVEX_DRAWER_LOOKUP(name)                                                          \
    found.name = reinterpret_cast<decltype(found.name)>(gl::GetProcAddress(library_, #name)); \
    complete = complete && found.name;
    HALVEX_DRAWER_ENTRY_POINTS(HALVEX_DRAWER_LOOKUP)
#undef HALVEX_DRAWER_LOOKUP
    if (!complete) return;
    gl_ = new EntryPoints(found);
    if (gl_) status_ = ResultOk;
}

DebugLineDrawer::~DebugLineDrawer() {
    // The pointers in the table lead into the library, so the library is let go last.
    delete gl_;
    gl::FreeLibrary(library_);
}

// Answers the state it found, so that RestoreLighting turns lighting on again only where it was
// on.
bool DebugLineDrawer::SwitchLightingOff() {
    GLint lighting = 0;
    gl_->glGetIntegerv(GL_LIGHTING, &lighting);
    gl_->glDisable(GL_LIGHTING);
    return lighting != 0;
}

void DebugLineDrawer::RestoreLighting(bool wasOn) {
    if (wasOn) gl_->glEnable(GL_LIGHTING);
}

void DebugLineDrawer::DrawVertices(uint32_t mode, const Vector3* points, uint32_t count, uint8_t perVertexColor,
                                   const float* colors) {
    // The flag has no effect without an array: no colour is sent then and the current one applies.
    // With both, vertex 2 reads colors[6] to colors[8].
    const bool each = perVertexColor && colors;
    gl_->glBegin(mode);
    if (colors && !each) gl_->glColor3fv(colors);
    for (uint32_t i = 0; i < count; ++i) {
        if (each) gl_->glColor3fv(colors + 3 * std::size_t(i));
        gl_->glVertex3fv(At(points, i));
    }
    gl_->glEnd();
}

void DebugLineDrawer::Color(const float* color, float alpha, bool withAlpha) {
    if (!withAlpha) return gl_->glColor3fv(color);
    const float rgba[4] = {color[0], color[1], color[2], alpha};
    gl_->glColor4fv(rgba);
}

ResultCode DebugLineDrawer::SetPointSize(float size) {
    if (Failed(status_)) return status_;
    gl_->glPointSize(size);
    return ResultOk;
}

ResultCode DebugLineDrawer::DrawPoints(const Vector3* points, uint32_t count, uint8_t perPointColor,
                                       const float* colors) {
    if (Failed(status_)) return status_;
    // A null array is accepted with a count of 0, since the vertex loop then reads nothing.
    if (!points && count) return ResultInvalidPointer;
    const bool lit = SwitchLightingOff();
    DrawVertices(GL_POINTS, points, count, perPointColor, colors);
    RestoreLighting(lit);
    return ResultOk;
}

ResultCode DebugLineDrawer::DrawLines(const Vector3* points, uint32_t count, uint8_t strip, uint8_t perVertexColor,
                                      const float* colors, float width) {
    if (Failed(status_)) return status_;
    if (!points && count) return ResultInvalidPointer;
    const bool lit = SwitchLightingOff();
    float previousWidth = 1.0f;
    gl_->glGetFloatv(GL_LINE_WIDTH, &previousWidth);
    gl_->glLineWidth(width);
    // Four points give three joined lines as a strip and two separate lines otherwise, where
    // OpenGL ignores an odd last point.
    DrawVertices(strip ? GL_LINE_STRIP : GL_LINES, points, count, perVertexColor, colors);
    RestoreLighting(lit);
    gl_->glLineWidth(previousWidth);
    return ResultOk;
}

ResultCode DebugLineDrawer::DrawTriangles(const Vector3* positions, const Vector3* normals, uint32_t count,
                                          uint8_t strip, uint8_t perVertexColor, const float* colors, float alpha) {
    if (Failed(status_)) return status_;
    if ((!positions || !normals) && count) return ResultInvalidPointer;
    // Saves the enable flags and the polygon mode, so glPopAttrib undoes the culling and blending
    // switches below. The two-sided flag, the blend function and the depth mask belong to other
    // attribute groups and are read and restored one by one.
    gl_->glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    gl_->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl_->glDisable(GL_CULL_FACE);
    GLint twoSided = 0;
    gl_->glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    gl_->glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const bool blended = alpha != 1.0f;
    GLint source = GL_ONE, destination = GL_ZERO, depthWrites = GL_TRUE;
    if (blended) {
        gl_->glGetIntegerv(GL_BLEND_SRC, &source);
        gl_->glGetIntegerv(GL_BLEND_DST, &destination);
        gl_->glGetIntegerv(GL_DEPTH_WRITEMASK, &depthWrites);
        // With depth writes off, a blended triangle does not hide geometry drawn later behind it.
        gl_->glDepthMask(GL_FALSE);
        gl_->glEnable(GL_BLEND);
        gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    const bool each = perVertexColor && colors;
    gl_->glBegin(strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES);
    if (colors && !each) Color(colors, alpha, blended);
    for (uint32_t i = 0; i < count; ++i) {
        if (each) Color(colors + 3 * std::size_t(i), alpha, blended);
        gl_->glNormal3fv(At(normals, i));
        gl_->glVertex3fv(At(positions, i));
    }
    gl_->glEnd();
    if (blended) {
        gl_->glBlendFunc(GLenum(source), GLenum(destination));
        gl_->glDepthMask(GLboolean(depthWrites));
    }
    gl_->glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSided);
    gl_->glPopAttrib();
    return ResultOk;
}

ResultCode DebugLineDrawer::DrawText(const Vector3& position, const char* text, const float* color) {
    if (Failed(status_)) return status_;
    if (!text || !color) return ResultInvalidPointer;
    if (textListBase_ < 1) return ResultOk;
    // The raster position takes on the current colour at the moment it is set, so the colour has
    // to come first.
    gl_->glColor3fv(color);
    gl_->glRasterPos3fv(&position.x);
    // Keeps the caller's list base. Each byte of the text is added to the new base to give a list
    // number: with base 1000, a byte of 65 calls list 1065.
    gl_->glPushAttrib(GL_LIST_BIT);
    gl_->glListBase(GLuint(textListBase_));
    gl_->glCallLists(GLsizei(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    gl_->glPopAttrib();
    return ResultOk;
}

}  // namespace scx
