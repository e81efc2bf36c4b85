#pragma once
// Result codes: 0 is plain success, negative values (top bit set) are failures, positive values
// are informative successes of particular families. Callers test failure by sign.

#include <cstdint>

namespace scx {

using ResultCode = int32_t;

constexpr ResultCode MakeResult(uint32_t bits) { return static_cast<ResultCode>(bits); }
constexpr bool Failed(ResultCode code) { return code < 0; }
constexpr bool Succeeded(ResultCode code) { return code >= 0; }

inline constexpr ResultCode ResultOk = 0;
inline constexpr ResultCode ResultNotDefined = MakeResult(0x80000000u);
inline constexpr ResultCode ResultUnsupported = MakeResult(0x80000001u);
inline constexpr ResultCode ResultOutOfMemory = MakeResult(0x80000002u);
inline constexpr ResultCode ResultInvalidFile = MakeResult(0x80000003u);
inline constexpr ResultCode ResultBadArgument = MakeResult(0x80000004u);
inline constexpr ResultCode ResultInvalidPointer = MakeResult(0x80000005u);
inline constexpr ResultCode ResultOutOfRange = MakeResult(0x80000006u);
inline constexpr ResultCode ResultAlreadyInitialized = MakeResult(0x80000007u);
inline constexpr ResultCode ResultNotInitialized = MakeResult(0x80000008u);
inline constexpr ResultCode ResultCannotChange = MakeResult(0x80000009u);
inline constexpr ResultCode ResultAborted = MakeResult(0x8000000Au);
inline constexpr ResultCode ResultWriteFailed = MakeResult(0x8000000Bu);
inline constexpr ResultCode ResultReadFailed = MakeResult(0x8000000Cu);
inline constexpr ResultCode ResultCannotFind = MakeResult(0x8000000Du);
inline constexpr ResultCode ResultClassNotRegistered = MakeResult(0x80002000u);

// Text of a result code; every code without a text of its own reads "Unknown Error.".
const char* ResultCodeText(ResultCode code);

// Hands `value` out through `out`: ResultInvalidPointer for a null out, else ResultOk.
template <typename T, typename V = T>
ResultCode CopyOut(T* out, const V& value) {
    if (!out) return ResultInvalidPointer;
    *out = value;
    return ResultOk;
}

// ResultOk for a non-null pointer, ResultInvalidPointer for null.
inline ResultCode RequireNonNull(const void* pointer) {
    return pointer ? ResultOk : ResultInvalidPointer;
}

}  // namespace scx
