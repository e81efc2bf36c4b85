// The stand-in host's picture loaders: a file told by its first bytes (PNG, JPEG, TIFF, BMP) or,
// without a signature, by its ".tga" name, and a picture held in memory (stb_image's formats).
#include <cstdint>

#include "fuzz_scratch.h"
#include "image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzing::ScratchFile file("picture.tga");
    halvex::Image picture;
    halvex::ReadImageBytes(data, size, picture);
    if (file.Write(data, size)) halvex::LoadImageFile(file.Path(), picture);
    return 0;
}
