#pragma once
// Loading the platform's GL library by name at run time, in place of the Windows library calls. The
// platform's GL library is the one behind the contexts of the software render layer (Mesa's
// off-screen library); it is found through the system's library search, never in the working
// folder, and stays in memory once loaded.

#include <cstdint>

namespace gl {

using LibraryHandle = void*;

// The two names the platform's GL library is tried under, in order (0, then 1).
const char* GlLibraryName(uint32_t choice);
// Puts other names in place of the two (null: no library under that choice), as on a machine with
// other libraries; SetGlLibraryNames(nullptr, nullptr) brings back the platform's own names.
void SetGlLibraryNames(const char* first, const char* second);
void RestoreGlLibraryNames();

// The library of that name, or null (LastError says why).
LibraryHandle LoadLibrary(const char* name);
// The first of the two names that loads, or null.
LibraryHandle LoadGlLibrary();
// The entry point of that name, or null (LastError says why).
void* GetProcAddress(LibraryHandle library, const char* name);
// Gives up a handle of LoadLibrary; null is ignored.
void FreeLibrary(LibraryHandle library);

// Why the last load or look-up of this thread failed.
const char* LastError();

}  // namespace gl
