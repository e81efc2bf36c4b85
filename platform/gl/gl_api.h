/*
 * Keeps the GL entry points as two name lists and turns them into a table of function pointers.
 * Api expands the lists to one member for each name, and LoadApi expands the same lists to one
 * look-up for each, so the two cannot drift apart. A caller loads a library first, hands it to
 * LoadApi and calls GL through the filled Api.
 */
#pragma once
// The OpenGL 1.x and off-screen entry points the software render layer calls, looked up by name in
// the platform's GL library.

#include <GL/gl.h>
#include <GL/osmesa.h>

#include "platform/gl/gl_library.h"

// A name added to either list must be declared in the headers above, since its type is taken from
// there, and it becomes required: LoadApi fails for a library without it.
#define HALVEX_OSMESA_FUNCTIONS(X) \
    X(OSMesaCreateContextExt)      \
    X(OSMesaDestroyContext)        \
    X(OSMesaMakeCurrent)           \
    X(OSMesaGetCurrentContext)     \
    X(OSMesaPixelStore)

#define HALVEX_GL_FUNCTIONS(X) \
    X(glActiveTexture)         \
    X(glBegin)                 \
    X(glBindTexture)           \
    X(glBlendFunc)             \
    X(glClear)                 \
    X(glClearColor)            \
    X(glClearDepth)            \
    X(glClientActiveTexture)   \
    X(glClipPlane)             \
    X(glColor4fv)              \
    X(glColorPointer)          \
    X(glCullFace)              \
    X(glDeleteTextures)        \
    X(glDepthFunc)             \
    X(glDepthMask)             \
    X(glDisable)               \
    X(glDisableClientState)    \
    X(glDrawElements)          \
    X(glEnable)                \
    X(glEnableClientState)     \
    X(glEnd)                   \
    X(glFinish)                \
    X(glFogf)                  \
    X(glFogfv)                 \
    X(glFogi)                  \
    X(glFrontFace)             \
    X(glGenTextures)           \
    X(glGetError)              \
    X(glGetIntegerv)           \
    X(glGetString)             \
    X(glHint)                  \
    X(glIsEnabled)             \
    X(glLightModelfv)          \
    X(glLightf)                \
    X(glLightfv)               \
    X(glLineWidth)             \
    X(glLoadIdentity)          \
    X(glLoadMatrixf)           \
    X(glMaterialf)             \
    X(glMaterialfv)            \
    X(glMatrixMode)            \
    X(glNormalPointer)         \
    X(glPixelStorei)           \
    X(glPolygonMode)           \
    X(glPolygonOffset)         \
    X(glPopAttrib)             \
    X(glPopMatrix)             \
    X(glPushAttrib)            \
    X(glPushMatrix)            \
    X(glScissor)               \
    X(glShadeModel)            \
    X(glTexCoord2f)            \
    X(glTexCoordPointer)       \
    X(glTexEnvfv)              \
    X(glTexEnvi)               \
    X(glTexImage2D)            \
    X(glTexParameteri)         \
    X(glVertex3f)              \
    X(glVertex3fv)             \
    X(glVertexPointer)         \
    X(glViewport)

namespace gl {

// Members are null until LoadApi has succeeded, so none may be called before.
struct Api {
// The `::` picks the global declaration, not the member of the same name. decltype does not
// evaluate it, so this use needs no link to the GL library.
#define HALVEX_GL_MEMBER(name) decltype(&::name) name = nullptr;
    HALVEX_OSMESA_FUNCTIONS(HALVEX_GL_MEMBER)
    HALVEX_GL_FUNCTIONS(HALVEX_GL_MEMBER)
#undef HALVEX_GL_MEMBER
};

// Looks every entry point up in the library; false when one is missing (LastError names it).
bool LoadApi(LibraryHandle library, Api* api);

}  // namespace gl
