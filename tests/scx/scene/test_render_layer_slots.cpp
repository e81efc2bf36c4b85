// The operations callers know by number sit at those slots of the interface's table.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "scx/scene/render_layer.h"

namespace {

using scx::SCXRenderLayer;

// A pointer to a virtual member holds 1 + the byte offset of its table entry (x86-64 C++ ABI).
template <typename Member>
std::size_t SlotOf(Member member) {
    struct {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    } raw;
    static_assert(sizeof member == sizeof raw);
    std::memcpy(&raw, &member, sizeof raw);
    return (raw.pointer - 1) / sizeof(void*);
}

TEST(RenderLayerSlotsTest, NumberedOperationsSitAtTheirSlots) {
    EXPECT_EQ(SlotOf(&SCXRenderLayer::AddRef), 0u);
    EXPECT_EQ(SlotOf(&SCXRenderLayer::QueryInterface), 2u);
    EXPECT_EQ(SlotOf(&SCXRenderLayer::Initialize), 5u);
    EXPECT_EQ(SlotOf(&SCXRenderLayer::GetCullMode), 19u);
    EXPECT_EQ(SlotOf(&SCXRenderLayer::GetPolygonMode), 47u);
    EXPECT_EQ(SlotOf(&SCXRenderLayer::SetCullMode), 74u);
    EXPECT_EQ(SlotOf(&SCXRenderLayer::SetModelMatrix), 93u);
    EXPECT_EQ(SlotOf(&SCXRenderLayer::SetPolygonMode), 97u);
    EXPECT_EQ(SlotOf(&SCXRenderLayer::SetWindowRect), 101u);
}

}  // namespace
