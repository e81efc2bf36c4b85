/*
 * Prices each decoded value by coding it again: the growth of the encoder's information over one
 * write is the value's cost in bits. A block must run from BlockStarts through its values in
 * reading order to BlockEnds, since the encoder adapts as it goes and is dropped at the end. Only
 * update blocks enter the tallies.
 */
#include "size_meter.h"

#include <cmath>

#include "scx/w3d/bit_stream.h"
#include "scx/w3d/block_types.h"

namespace w3d_size {

using w3d_test::Field;

void SizeMeter::BlockStarts(uint32_t type, const uint8_t* data, uint32_t size) {
    encoder_ = std::make_unique<w3d_test::ReferenceEncoder>();
    block_.assign(data, data + size);
    updateBlock_ = type == scx::block_type::ModelUpdateBlock;
    if (updateBlock_) updateBlocks.push_back({size});
}

void SizeMeter::ValueRead(Field field, uint32_t context, uint32_t value, uint32_t bytes) {
    const double before = encoder_->Information();
    const bool escaped = encoder_->WriteCompressed(context, value, int(bytes));
    const double spent = encoder_->Information() - before;
    // Other blocks are still encoded above, because BlockEnds compares their bytes too.
    if (!updateBlock_) return;

    const size_t kind = size_t(field);
    const bool raw = context == 0 || context >= scx::kFirstRawContext;
    updateBits.all[kind] += spent;
    if (escaped) updateBits.afterEscapes[kind] += 8.0 * bytes;  // a raw byte carries 8 bits
    if (raw) updateBits.rawByRule[kind] += spent;

    UpdateBlockCost& block = updateBlocks.back();
    block.bits[kind] += spent;
    if (field == Field::Counts && context == 1) block.vertices += value;
    if (field == Field::Counts && context == 2) block.triangles += value;

    // Raw is tested first, so contexts from kFirstRawContext up land in 0 and not in kUniform.
    ContextCost& cost = contexts[raw ? 0 : context > scx::kLastAdaptiveContext ? kUniform : context];
    cost.values += 1;
    cost.escapes += escaped;
    cost.bits += spent;
    cost.magnitude += std::log2(double(value) + 1.0);
}

void SizeMeter::BlockEnds() {
    encoder_->AlignToNibble();
    if (encoder_->Bytes() != block_) ++blocksDiffering;
    encoder_.reset();
}

}  // namespace w3d_size
