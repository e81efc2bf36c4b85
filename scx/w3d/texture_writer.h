#pragma once
// CSCXWriterTexture: the writer of the texture palette. It encodes nothing itself: it keeps each
// texture's block source under the texture's name and hands out one block of each texture in turn.

#include <cstdint>

#include "scx/scene/palette.h"
#include "scx/w3d/scene_writer.h"

namespace scx {

class CSCXWriterTexture final : public Component<CSCXWriterTexture, SceneWriterInterface> {
public:
    ~CSCXWriterTexture();

    // Creates the palette of block sources.
    ResultCode Initialize(CoreServicesInterface* coreServices) override;
    // Prepares and keeps every block source of the texture object; other items are skipped.
    ResultCode AddEntry(ComponentBase* resource, const TextString* name) override;
    // The next block of the texture after the one served last; a source's last block drops it.
    ResultCode GetNextBlock(DataBlockInterface** out) override;

private:
    ResultCode AddSource(ComponentBase* item, const TextString* name);
    // The entry after the one served last, wrapping to the first; 0 when none is left.
    uint32_t NextEntry();

    CoreServicesInterface* coreServices_ = nullptr;
    PaletteInterface* sources_ = nullptr;
    uint32_t lastServed_ = 0;
};

// Registry factory of CSCXWriterTexture.
ResultCode CreateWriterTexture(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
