// Strings of the bit stream: a 16-bit byte length, then the bytes.
#include "scx/w3d/bit_stream.h"

namespace scx {

ResultCode CSCXBitStream::WriteString(const TextString*) { return ResultNotDefined; }
ResultCode CSCXBitStream::ReadString(TextString*) { return ResultNotDefined; }

}  // namespace scx
