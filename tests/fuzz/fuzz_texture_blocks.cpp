// Texture blocks decoded by the toolkit's image tools: declarations and colour and alpha payloads,
// raw, JPEG and zlib, gathered from a queue of blocks the input makes. A declaration or a JPEG
// header may claim a picture of gigabytes, which the tools ask for as they should: the hooks here
// answer such a request as a host short of memory would.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_host.h"
#include "scx/foundation/core_services.h"
#include "scx/foundation/hook_buffer.h"
#include "scx/foundation/image_tools.h"
#include "scx/foundation/memory.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/data_block_queue.h"
#include "w3d_test_support.h"

namespace {

constexpr size_t kLargestBlock = size_t{256} << 20;

void* Allocate(size_t size) { return size <= kLargestBlock ? std::malloc(size) : nullptr; }
void* Reallocate(void* block, size_t size) { return size <= kLargestBlock ? std::realloc(block, size) : nullptr; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scx::AllocateHook = &Allocate;
    scx::ReallocateHook = &Reallocate;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace scx;
    const fuzzing::HostCheck check;
    FuzzedDataProvider input(data, size);
    w3d_test::Held<CoreServicesInterface> core = w3d_test::Create<CoreServicesInterface>(clsid::CSCXCoreServices);
    w3d_test::Held<ImageToolsInterface> tools = w3d_test::Create<ImageToolsInterface>(clsid::CSCXHostImageTools);
    w3d_test::Held<DataBlockQueueInterface> queue = w3d_test::Create<DataBlockQueueInterface>(clsid::CSCXDataBlockQueue);
    if (!core || !tools || !queue || Failed(tools->Initialize(core.get()))) return 0;
    while (input.remaining_bytes() > 0) {
        const uint32_t type = input.ConsumeBool() ? block_type::TextureDeclarationBlock : block_type::TextureImageBlock;
        const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegral<uint16_t>());
        w3d_test::Held<DataBlockInterface> block = w3d_test::BlockOf(bytes, type);
        queue->AppendBlock(block.get());
    }
    ImageRecord record;
    uint8_t* pixels = nullptr;
    if (Succeeded(tools->DecodeImage(queue.get(), &record, &pixels))) FreeHook(pixels);
    queue->Clear();
    return 0;
}
