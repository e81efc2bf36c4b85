/*
 * Opens a GL library under one of two names and finds functions in it, keeping the reason of the
 * last failure as text for each thread. LoadGlLibrary asks GlLibraryName for the two names in
 * turn, LoadLibrary opens one, and GetProcAddress looks names up in the handle. The names are
 * shared by the whole process without a lock, so they are to be set before other threads load.
 */
#include "platform/gl/gl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace gl {

namespace {

// Mesa's off-screen library exports the whole OpenGL API beside its own entry points.
constexpr const char* kPlatformNames[2] = {"libOSMesa.so.8", "libOSMesa.so.6"};

struct Names {
    bool replaced = false;
    std::string replacement[2];
    // Tells a null name from an empty one, as a std::string cannot hold null.
    bool present[2] = {false, false};
};

Names& CurrentNames() {
    static Names names;
    return names;
}

thread_local char lastError[512] = "";

void NoteError(const char* what, const char* name) {
    // dlerror also clears the reason it returns, so it is read once.
    const char* reason = dlerror();
    std::snprintf(lastError, sizeof lastError, "%s %s: %s", what, name, reason ? reason : "unknown reason");
}

}  // namespace

const char* GlLibraryName(uint32_t choice) {
    if (choice > 1) return nullptr;
    const Names& names = CurrentNames();
    if (!names.replaced) return kPlatformNames[choice];
    return names.present[choice] ? names.replacement[choice].c_str() : nullptr;
}

void SetGlLibraryNames(const char* first, const char* second) {
    Names& names = CurrentNames();
    names.replaced = true;
    const char* given[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        names.present[i] = given[i] != nullptr;
        names.replacement[i] = given[i] ? given[i] : "";
    }
}

void RestoreGlLibraryNames() { CurrentNames() = Names{}; }

LibraryHandle LoadLibrary(const char* name) {
    if (!name) {
        std::snprintf(lastError, sizeof lastError, "no GL library name");
        return nullptr;
    }
    // Never unloaded: the library's compiler back end does not survive being unloaded and loaded again.
    LibraryHandle library = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) NoteError("cannot load", name);
    return library;
}

LibraryHandle LoadGlLibrary() {
    LibraryHandle library = LoadLibrary(GlLibraryName(0));
    if (library) return library;
    // The second try overwrites lastError, so the first reason is copied; the joined text is built
    // outside the buffer it is then written to.
    const std::string firstReason = lastError;
    library = LoadLibrary(GlLibraryName(1));
    if (!library) {
        const std::string reasons = "no OpenGL library: " + firstReason + "; " + lastError;
        std::snprintf(lastError, sizeof lastError, "%s", reasons.c_str());
    }
    return library;
}

void* GetProcAddress(LibraryHandle library, const char* name) {
    if (!library || !name) return nullptr;
    // Clears an older error, so that NoteError reports this look-up.
    dlerror();
    void* entry = dlsym(library, name);
    if (!entry) NoteError("no entry point", name);
    return entry;
}

void FreeLibrary(LibraryHandle library) {
    if (library) dlclose(library);
}

const char* LastError() { return lastError; }

}  // namespace gl
