// A library's resource folder: its string table, read from the folder.
#include <cstdint>
#include <string>

#include "fuzz_scratch.h"
#include "resource_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzing::ScratchFile table("strings.txt");
    std::string error;
    if (table.Write(data, size)) halvex::ResourceFolder::Load(table.Folder().string(), error);
    return 0;
}
