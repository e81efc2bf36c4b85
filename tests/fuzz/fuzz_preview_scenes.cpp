// The version-7 host's own scene files (the material preview scenes), read into a document.
#include <cstdint>
#include <string>

#include "fuzz_host.h"
#include "fuzz_scratch.h"
#include "host_v7_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace v7 = halvex::v7;
    static const fuzzing::ScratchFile file("scene.hvx");
    if (!file.Write(data, size)) return 0;
    const fuzzing::HostCheck check;
    v7::ElementObject* document = v7::MakeElement(v7::ElementKind::kDocument, 0, "");
    std::string error;
    if (document) v7::ReadSceneFile(*document, file.Path(), error);
    if (document) v7::FreeElement(document);
    return 0;
}
