/*
 * Fills a table of GL entry points by name; a missing one does not stop the look-ups, and the
 * caller's table is written only when none is missing.
 */
#include "platform/gl/gl_api.h"

namespace gl {

bool LoadApi(LibraryHandle library, Api* api) {
    Api loaded;
    bool complete = true;
#define HALVEX_GL_LOOKUP(name)                                                                    \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(GetProcAddress(library, #name)); \
    complete = complete && loaded.name;
    HALVEX_OSMESA_FUNCTIONS(HALVEX_GL_LOOKUP)
    HALVEX_GL_FUNCTIONS(HALVEX_GL_LOOKUP)
#undef HALVEX_GL_LOOKUP
    if (complete) *api = loaded;
    return complete;
}

}  // namespace gl
