// Texture blocks decoded by the toolkit's image tools: declarations and colour and alpha payloads,
// raw, JPEG and zlib, gathered from a queue of blocks the input makes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "fuzz_host.h"
#include "scx/foundation/core_services.h"
#include "scx/foundation/hook_buffer.h"
#include "scx/foundation/image_tools.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/data_block_queue.h"
#include "w3d_test_support.h"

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
