// The version-7 host's scene-file stream read back: typed values and nested containers, in an order
// the input chooses, from bytes it gives.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "_api_v7/hvx_serialfile.h"
#include "_api_v7/hvx_tables.h"
#include "fuzz_host.h"
#include "host_v7.h"
#include "host_v7_serialfile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Done once for the process, ahead of the first input.
    hvx7::CopyHostTables(halvex::Host::Instance().Block7());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace v7 = halvex::v7;
    // Declared first and so destroyed last: it counts the host's blocks after the container and
    // the file have been freed below.
    const fuzzing::HostCheck check;
    FuzzedDataProvider input(data, size);
    // The flag false opens the bytes for reading. Whatever is left of the input after them chooses
    // the reads.
    v7::SerialFileObject* file = v7::NewSerialFile(input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, size)), false);
    v7::ContainerObject* container = v7::Edition7().Make<v7::ContainerObject>(0);
    if (file && container) {
        hvx7::SerialFile stream(file);
        for (int reads = 0; reads < 4096 && input.remaining_bytes() > 0; ++reads) {
            uint8_t character;
            int32_t whole;
            float real;
            hvx7::Vector vector;
            hvx7::String text;
            switch (input.ConsumeIntegralInRange(0, 6)) {
                case 0: stream.ReadChar(&character); break;
                case 1: stream.ReadLong(&whole); break;
                case 2: stream.ReadReal(&real); break;
                case 3: stream.ReadBool(&whole); break;
                case 4: stream.ReadVector(&vector); break;
                case 5: stream.ReadString(text); break;
                // The same container is filled each time, so a later read meets what an earlier
                // one left in it.
                default: v7::GetContainer(*file, *container); break;
            }
        }
    }
    // Either may be null when its making failed, so each is freed on its own; the stream over the
    // file has left scope by now.
    if (container) v7::Edition7().Destroy(container);
    if (file) v7::FreeSerialFile(file);
    return 0;
}
