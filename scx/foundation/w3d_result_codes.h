#pragma once
// Result codes of the W3D encoding family: blocks, queues, read buffers and the bit stream.

#include "scx/foundation/result_code.h"

namespace scx {

// Success: a read asked for bytes beyond the data; nothing was copied.
inline constexpr ResultCode ResultPastEnd = MakeResult(0x02040001u);
// Success: the block handed out was the queue's last one.
inline constexpr ResultCode ResultLastBlock = MakeResult(0x02080007u);
// Success: the last symbol coded was the escape.
inline constexpr ResultCode ResultEscape = MakeResult(0x0208000Eu);
// Failure: the queue had no block to hand out.
inline constexpr ResultCode ResultQueueEmpty = MakeResult(0x82080008u);

}  // namespace scx
