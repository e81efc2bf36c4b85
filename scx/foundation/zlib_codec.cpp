/*
 * Packs and unpacks byte buffers with zlib's one-call functions. Both directions allocate the
 * caller's HookBuffer themselves and free it again when zlib reports an error, so the buffer holds
 * a result only after ResultOk. Unpacking needs the exact unpacked size in advance and treats any
 * other length as a failure.
 */
#include <zlib.h>

#include "scx/foundation/image_codecs.h"
#include "scx/foundation/texture_results.h"

namespace scx {

// The buffer is first made as large as compressBound says the worst case needs, then cut to what
// was really written.
ResultCode CompressZlib(const uint8_t* bytes, uint32_t size, HookBuffer* out) {
    uLongf length = compressBound(size);
    // uLongf can be wider than 32 bits, so the bound is checked before it is narrowed for
    // Allocate.
    if (length > UINT32_MAX || !out->Allocate(static_cast<uint32_t>(length))) return ResultOutOfMemory;
    // length goes in as the capacity of the buffer and comes out as the number of bytes written,
    // which the Resize below relies on.
    if (compress2(out->Data(), &length, bytes, size, Z_BEST_COMPRESSION) != Z_OK) {
        out->Free();
        return ResultWriteFailed;
    }
    out->Resize(static_cast<uint32_t>(length));
    return ResultOk;
}

namespace {

// Deflate turns one byte into at most this many: a stream claiming more is refused before the
// buffer is made.
constexpr uint64_t kLargestInflation = 1032;

}  // namespace

// `available` is the number of bytes that can really be read at `stream`, while streamSize is the
// length claimed for it; the claim must fit before zlib reads anything.
ResultCode InflateZlib(const uint8_t* stream, uint32_t streamSize, uint32_t available, uint32_t expected,
                       HookBuffer* out) {
    // The limit is computed in 64 bits because kLargestInflation is, so it cannot wrap. A stream
    // of 10 bytes may claim up to 10 * 1032 + 64 = 10384 bytes.
    if (streamSize > available || expected > kLargestInflation * streamSize + 64) return ResultTextureCodecFailed;
    if (!out->Allocate(expected)) return ResultOutOfMemory;
    uLongf length = expected;
    const int status = uncompress(out->Data(), &length, stream, streamSize);
    // A stream that unpacks to more than `expected` does not fit the buffer, so uncompress reports
    // an error and the answer is ResultWriteFailed. One that ends early gives Z_OK with a smaller
    // length, which the second test turns into ResultTextureCodecFailed.
    const ResultCode result = status != Z_OK ? ResultWriteFailed : length != expected ? ResultTextureCodecFailed : ResultOk;
    if (Failed(result)) out->Free();
    return result;
}

}  // namespace scx
