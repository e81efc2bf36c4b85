#include "host.h"

#include <cstdint>
#include <cstdlib>

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include "host_scene.h"
#include "host_v7.h"

namespace halvex {
namespace {

// Large blocks get a mapping of their own, which goes back to the system when the block is freed,
// so that memory a finished stage gave back does not stay with the process; small blocks come
// from the C heap. Either way a new block is zeroed.
constexpr std::size_t kOwnMappingBytes = std::size_t(1) << 20;
// Each fresh 4 KB page costs a fault, so blocks of a huge page or more ask for huge pages. The
// kernel backs an aligned 2 MB range of a block with one page once it is touched, where it can, so
// such a block starts on a huge page's boundary, and its last part, when half a huge page or more,
// is mapped as a whole huge page (a block holds at most half a huge page, a third of its size, more
// than it asked for); a smaller last part, and a smaller block, keep small pages.
constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;
constexpr std::size_t kPageBytes = 4096;

std::size_t RoundUp(std::size_t size, std::size_t unit) { return (size + unit - 1) & ~(unit - 1); }

// The length of the mapping of a large block of `size` bytes.
std::size_t MappedLength(std::size_t size) {
    return size >= kHugePageBytes && size % kHugePageBytes >= kHugePageBytes / 2 ? RoundUp(size, kHugePageBytes)
                                                                                  : RoundUp(size, kPageBytes);
}

void* MapOnSmallPages(std::size_t length) {
    void* map = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return map == MAP_FAILED ? nullptr : map;
}

// A mapping of `length` bytes that starts on a huge page's boundary, cut from one a huge page longer.
void* MapOnHugePage(std::size_t length) {
    const std::size_t mapped = length + kHugePageBytes - kPageBytes;
    char* const first = static_cast<char*>(MapOnSmallPages(mapped));
    if (!first) return nullptr;
    char* const end = first + mapped;
    const std::size_t misaligned = reinterpret_cast<uintptr_t>(first) % kHugePageBytes;
    char* const block = misaligned ? first + (kHugePageBytes - misaligned) : first;
    if (block > first) munmap(first, std::size_t(block - first));
    if (block + length < end) munmap(block + length, std::size_t(end - (block + length)));
    madvise(block, length, MADV_HUGEPAGE);  // advice only: the block serves either way
    return block;
}

void* NewBlock(std::size_t size) {
    if (size < kOwnMappingBytes) return std::calloc(1, size ? size : 1);
    // No system maps this much; its length rounded up would wrap around.
    if (size > SIZE_MAX / 2) return nullptr;
    const std::size_t length = MappedLength(size);
    char* block = static_cast<char*>(size >= kHugePageBytes ? MapOnHugePage(length) : MapOnSmallPages(length));
    // The mapping's room past the block is no part of it: under the address sanitizer, a reach
    // into it is reported.
    if (block) ASAN_POISON_MEMORY_REGION(block + size, length - size);
    return block;
}

void DeleteBlock(void* block, std::size_t size) {
    if (size < kOwnMappingBytes) return std::free(block);
    const std::size_t length = MappedLength(size);
    ASAN_UNPOISON_MEMORY_REGION(block, length);
    munmap(block, length);
}

}  // namespace

Host& Host::Instance() {
    static Host host;
    return host;
}

void Host::Reset() {
    v7::Edition7().Reset();
    for (BlockShard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        shard.blocks.Drain(DeleteBlock);
    }
    std::unique_lock lock(mutex_);
    allocations_ = 0;
    failAt_ = 0;
    faults_ = 0;
    lastFault_ = "";
    liveObjects_ = 0;
    const std::vector<std::function<void()>> hooks = resetHooks_;
    lock.unlock();
    for (const auto& hook : hooks) hook();
}

void Host::OnReset(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    resetHooks_.push_back(std::move(hook));
}

HostFunctionTables* Host::Block7950() {
    std::lock_guard lock(mutex_);
    if (!built7950_) BuildBlock7950();
    return &block7950_;
}

v7::HostFunctionTables* Host::Block7() { return v7::Edition7().Block(); }

void Host::BuildBlock7950() {
    InstallGeneralFunctions(general_);
    InstallDialogFunctions(dialog_, general_);
    InstallUserAreaFunctions(userArea_);
    InstallStringFunctions(string_);
    InstallContainerFunctions(container_);
    InstallFilePathFunctions(filePath_);
    InstallDataValueFunctions(dataValue_);
    InstallPluginFunctions(general_);
    InstallBitmapFunctions(bitmap_);
    InstallResourceFunctions(resource_);
    InstallObjectFunctions(object_);
    InstallDocumentFunctions(document_);
    InstallElementFunctions(baseList_, listNode_, tag_, textureTag_, selection_, view_);
    InstallMaterialFunctions(material_, channel_);
    InstallSceneGeneralFunctions(general_);
    InstallElementListFunctions(listNode_, document_);
    block7950_.words[0] = kEditionVersion7950;
    block7950_.SetFamily(HostFunctionTables::kDialog, &dialog_);
    block7950_.SetFamily(HostFunctionTables::kUserArea, &userArea_);
    block7950_.SetFamily(HostFunctionTables::kGeneral, &general_);
    block7950_.SetFamily(HostFunctionTables::kString, &string_);
    block7950_.SetFamily(HostFunctionTables::kContainer, &container_);
    block7950_.SetFamily(HostFunctionTables::kFilePath, &filePath_);
    block7950_.SetFamily(HostFunctionTables::kDataValue, &dataValue_);
    block7950_.SetFamily(HostFunctionTables::kBitmap, &bitmap_);
    block7950_.SetFamily(HostFunctionTables::kResource, &resource_);
    block7950_.SetFamily(HostFunctionTables::kObject, &object_);
    block7950_.SetFamily(HostFunctionTables::kDocument, &document_);
    block7950_.SetFamily(HostFunctionTables::kBaseList, &baseList_);
    block7950_.SetFamily(HostFunctionTables::kListNode, &listNode_);
    block7950_.SetFamily(HostFunctionTables::kTag, &tag_);
    block7950_.SetFamily(HostFunctionTables::kTextureTag, &textureTag_);
    block7950_.SetFamily(HostFunctionTables::kMaterial, &material_);
    block7950_.SetFamily(HostFunctionTables::kChannel, &channel_);
    block7950_.SetFamily(HostFunctionTables::kSelection, &selection_);
    block7950_.SetFamily(HostFunctionTables::kView, &view_);
    built7950_ = true;
}

Host::BlockShard& Host::ShardOf(const void* block) {
    const uint64_t address = reinterpret_cast<uintptr_t>(block);
    return shards_[(address >> 4) * 0x9E3779B97F4A7C15ull >> 58];
}

void* Host::Allocate(std::size_t size) {
    if (++allocations_ == failAt_.load()) return nullptr;
    void* block = NewBlock(size);
    if (!block) return nullptr;
    BlockShard& shard = ShardOf(block);
    std::unique_lock lock(shard.mutex);
    if (shard.blocks.Insert(block, size)) return block;
    lock.unlock();
    DeleteBlock(block, size);
    return nullptr;
}

void Host::Free(void* block) {
    if (!block) return;
    BlockShard& shard = ShardOf(block);
    std::unique_lock lock(shard.mutex);
    std::size_t size = 0;
    const bool given = shard.blocks.Take(block, &size);
    lock.unlock();
    if (!given) return RecordFault("free of a block the host did not give out");
    DeleteBlock(block, size);
}

void Host::FailNthAllocation(uint64_t n) { failAt_ = n ? allocations_.load() + n : 0; }

std::size_t Host::LiveBlocks() const {
    std::size_t live = 0;
    for (const BlockShard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        live += shard.blocks.Size();
    }
    return live;
}

uint64_t Host::AllocationCount() const { return allocations_.load(); }

void Host::RecordFault(const char* what) {
    std::lock_guard lock(mutex_);
    ++faults_;
    lastFault_ = what;
}

uint64_t Host::Faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

const char* Host::LastFault() const {
    std::lock_guard lock(mutex_);
    return lastFault_;
}

void Host::CountObject(int delta) {
    std::lock_guard lock(mutex_);
    liveObjects_ += delta;
}

int64_t Host::LiveObjects() const {
    std::lock_guard lock(mutex_);
    return liveObjects_;
}

}  // namespace halvex
