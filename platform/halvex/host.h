#pragma once
// The stand-in host: the table blocks it hands to plug-ins, its allocator and the bookkeeping that
// lets tests see what plug-ins left behind. One host exists per process, as with the real one.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "block_table.h"
#include "halvex/table_block.h"

namespace halvex {

namespace v7 {
struct HostFunctionTables;
}

class Host {
public:
    static Host& Instance();

    // Drops every block, counter and record of what was given out: a fresh host for the next test.
    void Reset();
    // Runs at every Reset: services that keep their own records of what they gave out register here.
    void OnReset(std::function<void()> hook);

    // The block of the later edition (registration API 7950).
    HostFunctionTables* Block7950();
    // The block of the version-7 edition (Vaporel's); its state is v7::Edition7() (host_v7.h).
    v7::HostFunctionTables* Block7();

    // Host memory. The allocation with the given 1-based number, counted from this call, fails.
    void* Allocate(std::size_t size);
    void Free(void* block);
    void FailNthAllocation(uint64_t n);
    std::size_t LiveBlocks() const;
    uint64_t AllocationCount() const;

    // Contract violations seen by the host's services (a handle freed twice, a block the host never
    // gave out); a correct plug-in leaves this at 0.
    void RecordFault(const char* what);
    uint64_t Faults() const;
    const char* LastFault() const;

    // Objects the host built for plug-ins (strings, containers, file names, values) still alive.
    void CountObject(int delta);
    int64_t LiveObjects() const;

private:
    Host() = default;
    void BuildBlock7950();

    // The blocks given out, in shards by address, so that threads allocating at once seldom wait
    // for each other.
    struct BlockShard {
        mutable std::mutex mutex;
        BlockTable blocks;
    };
    static constexpr std::size_t kBlockShards = 64;
    BlockShard& ShardOf(const void* block);

    mutable std::mutex mutex_;
    BlockShard shards_[kBlockShards];
    std::atomic<uint64_t> allocations_ = 0;
    std::atomic<uint64_t> failAt_ = 0;
    uint64_t faults_ = 0;
    const char* lastFault_ = "";
    int64_t liveObjects_ = 0;
    std::vector<std::function<void()>> resetHooks_;

    bool built7950_ = false;
    HostFunctionTables block7950_;
    DialogFunctions dialog_;
    UserAreaFunctions userArea_;
    GeneralFunctions general_;
    StringFunctions string_;
    ContainerFunctions container_;
    FilePathFunctions filePath_;
    DataValueFunctions dataValue_;
    BitmapFunctions bitmap_;
    ResourceFunctions resource_;
    ObjectFunctions object_;
    DocumentFunctions document_;
    BaseListFunctions baseList_;
    ListNodeFunctions listNode_;
    TagFunctions tag_;
    TextureTagFunctions textureTag_;
    MaterialFunctions material_;
    ChannelFunctions channel_;
    SelectionFunctions selection_;
    ViewFunctions view_;
};

// Each family fills its table with the host's services.
// The dialog family, and the general slot dialogs call.
void InstallDialogFunctions(DialogFunctions& table, GeneralFunctions& general);
void InstallUserAreaFunctions(UserAreaFunctions& table);
void InstallGeneralFunctions(GeneralFunctions& table);
void InstallStringFunctions(StringFunctions& table);
void InstallContainerFunctions(ContainerFunctions& table);
void InstallFilePathFunctions(FilePathFunctions& table);
void InstallDataValueFunctions(DataValueFunctions& table);
void InstallPluginFunctions(GeneralFunctions& table);
void InstallBitmapFunctions(BitmapFunctions& table);
void InstallResourceFunctions(ResourceFunctions& table);

}  // namespace halvex
