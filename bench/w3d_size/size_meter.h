#pragma once
// Where the bits of a model's blocks go: every value the test decoder reads is coded again through
// the reference encoder, which tells its information (log2 of its odds, 8 bits per raw byte).
// The bits are added up per field, per context and per update block; the values coded again must
// give back the block's bytes exactly, which proves that every bit was seen.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "model_decoder.h"
#include "reference_coder.h"

namespace w3d_size {

using FieldBits = std::array<double, w3d_test::kFieldCount>;

// Bits of the update blocks by field, and how much of them went to raw bytes: after an escape (a
// value the context had not seen, or no longer counts) or because the value is raw by rule (a
// vertex named raw, a uniform value among more symbols than the coder has contexts for).
struct UpdateBits {
    FieldBits all{};
    FieldBits afterEscapes{};
    FieldBits rawByRule{};
};

// One update block: the run of resolution steps it carries and what it spent on them.
struct UpdateBlockCost {
    uint32_t bytes = 0;
    uint32_t vertices = 0;   // vertices the block's updates add
    uint32_t triangles = 0;  // faces they add
    FieldBits bits{};
};

struct ContextCost {
    uint64_t values = 0;
    uint64_t escapes = 0;  // values sent raw after the escape symbol
    double bits = 0.0;
    double magnitude = 0.0;  // sum of log2(value + 1): what the values would take written plainly
};

// Contexts of the cost table: adaptive ones by number, every uniform one as kUniform, raw values
// (by rule or in a raw context) as 0.
inline constexpr uint32_t kUniform = 1025;

class SizeMeter final : public w3d_test::ValueObserver {
public:
    void BlockStarts(uint32_t type, const uint8_t* data, uint32_t size) override;
    void ValueRead(w3d_test::Field field, uint32_t context, uint32_t value, uint32_t bytes) override;
    void BlockEnds() override;

    UpdateBits updateBits;
    std::vector<UpdateBlockCost> updateBlocks;
    std::map<uint32_t, ContextCost> contexts;  // update blocks only
    uint32_t blocksDiffering = 0;              // blocks whose bytes the replay did not give back

private:
    std::unique_ptr<w3d_test::ReferenceEncoder> encoder_;
    std::vector<uint8_t> block_;
    bool updateBlock_ = false;
};

}  // namespace w3d_size
