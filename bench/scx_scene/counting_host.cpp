/*
 * Measures host memory by putting counting functions in front of the host's allocate and free.
 * Install hands the library copied tables that lead to them; each block then stores its size in a
 * header, so freeing can subtract what allocating added. ResetPeak and PeakBytesSinceReset bracket
 * the measured work.
 */
#include "counting_host.h"

#include <algorithm>
#include <cstddef>

#include "host.h"
#include "scx/foundation/hvx_tables.h"

namespace bench_support {
namespace {

// Each block carries its size in a header in front of what the library sees.
constexpr std::size_t kHeader = 16;

// Static, so the addresses Install passes on outlive the call.
halvex::HostFunctionTables countingBlock;
halvex::GeneralFunctions countingGeneral;
halvex::general::Allocate::Function hostAllocate = nullptr;
halvex::general::Free::Function hostFree = nullptr;
uint64_t inUse = 0;
uint64_t peak = 0;
uint64_t base = 0;

void* CountingAllocate(uint32_t size, int32_t line, const char* file) {
    auto* block = static_cast<uint8_t*>(hostAllocate(uint32_t(size + kHeader), line, file));
    if (!block) return nullptr;
    *reinterpret_cast<uint64_t*>(block) = size;
    inUse += size;
    peak = std::max(peak, inUse);
    return block + kHeader;
}

void CountingFree(void* memory) {
    // Null has no header to step back to.
    if (!memory) return hostFree(memory);
    uint8_t* block = static_cast<uint8_t*>(memory) - kHeader;
    inUse -= *reinterpret_cast<uint64_t*>(block);
    hostFree(block);
}

}  // namespace

void CountingHost::Install() {
    halvex::HostFunctionTables* host = halvex::Host::Instance().Block7950();
    // Only copies are changed, so a repeated Install still fetches the host's own functions and
    // CountingAllocate never calls itself.
    countingBlock = *host;
    countingGeneral = *host->General();
    hostAllocate = countingGeneral.Get<halvex::general::Allocate>();
    hostFree = countingGeneral.Get<halvex::general::Free>();
    countingGeneral.Set<halvex::general::Allocate>(&CountingAllocate);
    countingGeneral.Set<halvex::general::Free>(&CountingFree);
    countingBlock.SetFamily(halvex::HostFunctionTables::kGeneral, &countingGeneral);
    hvx::StoreHostTables(&countingBlock);
}

// If 500 bytes are in use here and usage later reaches 800, the reported peak is 300.
void CountingHost::ResetPeak() { peak = base = inUse; }

uint64_t CountingHost::PeakBytesSinceReset() { return peak - base; }

}  // namespace bench_support
