#pragma once
// CSCXWriteManager: turns a scene graph into a W3D file. It walks the stamped palettes, hands every
// entry to the writer of its kind, gathers all blocks in a priority queue in a fixed order and
// drains the queue through a block writer into the write buffer.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/w3d/block_writer.h"
#include "scx/w3d/data_block_queue.h"
#include "scx/w3d/scene_writer.h"

namespace scx {

// Bits of Write's palette mask, and of SetPrecisionFactor's writer mask (motion and model only).
namespace write_mask {
inline constexpr uint32_t kMotions = 0x01;
inline constexpr uint32_t kModels = 0x02;
inline constexpr uint32_t kLights = 0x04;
inline constexpr uint32_t kMaterials = 0x08;
inline constexpr uint32_t kNodes = 0x10;
inline constexpr uint32_t kShaders = 0x20;
inline constexpr uint32_t kTextures = 0x40;
}  // namespace write_mask

class WriteManagerInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("B20BCF57-E805-4BF8-946F-A191ED84FEA2");

    // Creates and initialises the eight writers; a second call answers ResultAlreadyInitialized.
    virtual ResultCode Initialize(CoreServicesInterface* coreServices) = 0;
    // Writes the file: header, the palettes chosen by the mask, the language block and every block
    // the writers hold. Answers the first failure.
    virtual ResultCode Write(WriteBufferInterface* buffer, uint32_t paletteMask) = 0;
    virtual ResultCode SetPrecisionFactor(uint32_t value, uint32_t writerMask) = 0;

protected:
    ~WriteManagerInterface() = default;
};

class CSCXWriteManager final : public Component<CSCXWriteManager, WriteManagerInterface> {
public:
    ~CSCXWriteManager();

    ResultCode Initialize(CoreServicesInterface* coreServices) override;
    ResultCode Write(WriteBufferInterface* buffer, uint32_t paletteMask) override;
    ResultCode SetPrecisionFactor(uint32_t value, uint32_t writerMask) override;

private:
    // The writers in field order.
    enum Writer : uint32_t { kMotion, kModel, kLight, kMaterial, kMisc, kNode, kShader, kTexture, kWriterCount };

    ResultCode WriteScene(WriteBufferInterface* buffer, uint32_t paletteMask);
    ResultCode WalkPalette(PaletteId palette, Writer writer);
    ResultCode AppendLanguageBlock();
    ResultCode Drain(Writer writer);
    ResultCode RoundRobin();
    ResultCode MoveQueueToFile();
    ResultCode SetWriterPrecision(Writer writer, uint32_t value);

    SceneWriterInterface* writers_[kWriterCount] = {};
    SceneGraphInterface* sceneGraph_ = nullptr;
    BlockWriterInterface* blockWriter_ = nullptr;
    CoreServicesInterface* coreServices_ = nullptr;
    DataBlockQueueInterface* priorityQueue_ = nullptr;
};

// Registry factory of CSCXWriteManager.
ResultCode CreateWriteManager(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
