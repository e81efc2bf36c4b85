#pragma once
// A scene for the element writers: real resources, shaders and nodes placed in the writer scene's
// palettes, a writer made by class id and initialised, its blocks collected, and the expected bytes
// of a block spelled out field by field.

#include <cstring>
#include <string>
#include <vector>

#include "scene_write_fixture.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/palette.h"
#include "scx/w3d/scene_writer.h"
#include "support/held_components.h"

namespace w3d_test {

// Block data as the writers lay it out: little-endian fields, strings as U16 length and bytes.
class Golden {
public:
    Golden& U8(uint8_t value) { return Raw(&value, 1); }
    Golden& U16(uint16_t value) { return Raw(&value, 2); }
    Golden& U32(uint32_t value) { return Raw(&value, 4); }
    Golden& F32(float value) { return Raw(&value, 4); }
    Golden& Floats(std::initializer_list<float> values) {
        for (float value : values) F32(value);
        return *this;
    }
    Golden& Str(const std::string& text) {
        U16(uint16_t(text.size()));
        return Raw(text.data(), text.size());
    }
    Golden& Identity() { return Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    Golden& Raw(const void* data, size_t size) {
        const auto* begin = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), begin, begin + size);
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

// A component made with new, held with its first reference.
template <typename T, typename... Arguments>
Held<T> New(Arguments... arguments) {
    T* made = new T(arguments...);
    if (made) made->AddRef();
    return Held<T>(made);
}

struct WrittenBlock {
    uint32_t type = 0;
    uint32_t priority = 0;
    std::vector<uint8_t> bytes;
};

class ElementWriterTest : public SceneWriteTest {
protected:
    void TearDown() override {
        writer_.Reset();
        held_.ReleaseAll();
        SceneWriteTest::TearDown();
    }

    scx::PaletteInterface& Palette(scx::PaletteId id) {
        scx::PaletteInterface* palette = nullptr;
        EXPECT_EQ(scene_->GetPalette(id, &palette), scx::ResultOk);
        palette->Release();  // the scene keeps it
        return *palette;
    }

    // Stores `item` under `name` in palette `id` and answers its index.
    uint32_t Place(scx::PaletteId id, const char* name, scx::ComponentBase* item) {
        return testing_support::PlaceInPalette(Palette(id), name, item);
    }

    // A component made by class id, initialised with the scene and kept until teardown.
    template <typename T>
    T* Make(const scx::ComponentGuid& classId) {
        return held_.Make<T>(classId, scene_.get());
    }

    // The writer of that class, initialised with the scene's core services.
    void MakeWriter(const scx::ComponentGuid& classId) {
        writer_ = Create<scx::SceneWriterInterface>(classId);
        ASSERT_EQ(writer_->Initialize(core_.get()), scx::ResultOk);
    }

    scx::ResultCode Add(scx::ComponentBase* resource, const char* name) {
        const scx::TextString text(name);
        return writer_->AddEntry(resource, &text);
    }

    // Every block the writer hands out until it is done; a failure ends the list.
    std::vector<WrittenBlock> Drain() {
        std::vector<WrittenBlock> blocks;
        for (;;) {
            Held<scx::DataBlockInterface> block;
            const scx::ResultCode result = writer_->GetNextBlock(block.Out());
            EXPECT_TRUE(scx::Succeeded(result)) << std::hex << result;
            if (!block) return blocks;
            WrittenBlock& written = blocks.emplace_back();
            block->GetBlockType(&written.type);
            written.priority = block->GetPriority();
            written.bytes = BytesOf(block.get());
            if (result != scx::ResultOk) return blocks;
        }
    }

    Held<scx::SceneWriterInterface> writer_;

private:
    testing_support::HeldComponents held_;
};

}  // namespace w3d_test
