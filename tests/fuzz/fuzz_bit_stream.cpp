// The bit stream's read side: a block of the input's bytes read back by a sequence of reads, raw
// and arithmetic-coded in every kind of context, that the input chooses as well.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "fuzz_host.h"
#include "scx/foundation/language_tools.h"
#include "w3d_test_support.h"

namespace {

using namespace scx;

// Contexts of every kind: raw, adaptive, uniform of up to 16383 symbols, raw again.
uint32_t Context(FuzzedDataProvider& input) {
    // Four choices for three cases: 2 and 3 both fall to the default, so uniform contexts come up
    // twice as often as either of the others.
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: return input.ConsumeBool() ? 0 : kFirstRawContext + input.ConsumeIntegral<uint8_t>();
        case 1: return input.ConsumeIntegralInRange<uint32_t>(1, kLastAdaptiveContext);
        // The upper bound is the number of contexts strictly between the last adaptive and the
        // first raw one. Zero is drawn too, so a uniform context of no symbols is also tried.
        default: return UniformContext(input.ConsumeIntegralInRange<uint32_t>(0, kFirstRawContext - kLastAdaptiveContext - 1));
    }
}

// Makes one call on the stream. The choice and the context come from the control input, not from
// the block being read, and the values read are dropped: only how the reads behave matters.
void Read(BitStreamInterface& stream, FuzzedDataProvider& input) {
    uint8_t u8;
    uint16_t u16;
    uint32_t u32;
    int32_t i32;
    float f32;
    TextString text;
    switch (input.ConsumeIntegralInRange(0, 11)) {
        case 0: stream.ReadU8(&u8); break;
        case 1: stream.ReadU16(&u16); break;
        case 2: stream.ReadU32(&u32); break;
        case 3: stream.ReadI32(&i32); break;
        case 4: stream.ReadF32(&f32); break;
        case 5: stream.ReadString(&text); break;
        case 6: stream.ReadCompressedU32(Context(input), &u32); break;
        case 7: stream.ReadCompressedU16(Context(input), &u16); break;
        case 8: stream.ReadCompressedU8(Context(input), &u8); break;
        case 9: stream.AlignToNibble(); break;
        case 10: stream.AlignToWord(); break;
        // The range ends one past the largest limit, so a value above it is tried as well.
        default: stream.SetFrequencyLimit(input.ConsumeIntegralInRange<uint32_t>(0, kMaxFrequencyLimit + 1)); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzing::HostCheck check;
    FuzzedDataProvider input(data, size);
    const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, size));
    w3d_test::Held<BitStreamInterface> stream = w3d_test::NewStream();
    w3d_test::Held<DataBlockInterface> block = w3d_test::BlockOf(bytes);
    if (input.ConsumeBool()) {
        w3d_test::Held<LanguageToolsInterface> tools = w3d_test::Create<LanguageToolsInterface>(clsid::CSCXHostLanguageTools);
        const TextEncoding roman{TextEncoding::kMacScript, 0, 0};
        tools->SetFileEncoding(&roman);
        stream->SetLanguageTools(tools.get());
    }
    stream->SetDataBlock(block.get());
    // Each step uses up at least one control byte for its choice, so the loop ends even without
    // the cap of 4096.
    for (int reads = 0; reads < 4096 && input.remaining_bytes() > 0; ++reads) Read(*stream.get(), input);
    return 0;
}
