/*
 * Decodes a skeleton block by walking a copy of its bytes once, front to back. A read past the end
 * clears a flag that stays cleared, so the loops stop on it and the result reports it.
 */
#include "skeleton_block_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "scx/w3d/block_types.h"
#include "w3d_test_support.h"

namespace w3d_test {
namespace {

// Little-endian values from the block's bytes.
class ByteReader {
public:
    explicit ByteReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    template <typename T>
    T Read() {
        T value{};
        // A failed read returns zero and does not advance: with 3 bytes left, a uint32_t fails but
        // a later uint16_t would still succeed, so only ok tells.
        if (at_ + sizeof(T) > bytes_.size()) {
            ok = false;
            return value;
        }
        std::memcpy(&value, &bytes_[at_], sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    std::string String() {
        const uint16_t size = Read<uint16_t>();
        if (!ok || at_ + size > bytes_.size()) {
            ok = false;
            return {};
        }
        std::string text(bytes_.begin() + at_, bytes_.begin() + at_ + size);
        at_ += size;
        return text;
    }
    uint32_t Left() const { return uint32_t(bytes_.size() - at_); }
    bool ok = true;

private:
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
};

}  // namespace

// Bones and totals are appended, so skeleton should arrive empty. A wrong block type fails the
// test but does not stop decoding.
bool DecodeSkeleton(scx::DataBlockInterface* block, uint32_t meshCount, DecodedSkeleton* skeleton) {
    uint32_t type = 0;
    block->GetBlockType(&type);
    EXPECT_EQ(type, scx::block_type::SkeletonBlock);
    ByteReader in(BytesOf(block));
    skeleton->name = in.String();
    const uint32_t count = in.Read<uint32_t>();
    for (uint32_t i = 0; i < count && in.ok; ++i) {
        DecodedBone& bone = skeleton->bones.emplace_back();
        bone.name = in.String();
        bone.parent = in.Read<int32_t>();
        bone.length = in.Read<float>();
        for (float& value : bone.position) value = in.Read<float>();
        for (float& value : bone.rotation) value = in.Read<float>();
        bone.flags = in.Read<uint32_t>();
        const auto take = [&](int floats) {
            for (int k = 0; k < floats; ++k) bone.groups.push_back(in.Read<float>());
        };
        // Group order follows the block. Flags 0x49 give four entries: the word converted to
        // float, one float, then two for axis 0, whose bits 0 and 3 are both set.
        if (bone.flags & 0x40) {
            bone.groups.push_back(float(in.Read<uint32_t>()));
            take(1);
        }
        if (bone.flags & 0x80) take(8);
        for (uint32_t axis = 0; axis < 3; ++axis)
            if ((bone.flags >> axis & 1) && (bone.flags >> (axis + 3) & 1)) take(2);
    }
    for (uint32_t j = 0; j < meshCount && in.ok; ++j) skeleton->weightTotals.push_back(in.Read<uint32_t>());
    skeleton->bytesLeft = in.Left();
    EXPECT_TRUE(in.ok) << "the skeleton block ends early";
    return in.ok;
}

}  // namespace w3d_test
