/*
 * Gives each listed failure code a fixed English sentence, held in a string literal that the
 * caller must not free.
 */
#include "scx/foundation/result_code.h"

namespace scx {

// The cast compares the signed code by its bits, so -2147483647 matches 0x80000001. ResultOk,
// ResultBadArgument and ResultClassNotRegistered have no case and get the default text.
const char* ResultCodeText(ResultCode code) {
    switch (static_cast<uint32_t>(code)) {
        case 0x80000000u: return "Component is not defined.";
        case 0x80000001u: return "Unsupport component.";
        case 0x80000002u: return "Out of memory for creat component.";
        case 0x80000003u: return "Invalid file.";
        case 0x80000005u: return "Invalid pointer.";
        case 0x80000006u: return "Out of range.";
        case 0x80000007u: return "Component already initialized.";
        case 0x80000008u: return "Component is not initialized.";
        case 0x80000009u: return "Component cannot be changed.";
        case 0x8000000Au: return "Abort error.";
        case 0x8000000Bu: return "Write fails.";
        case 0x8000000Cu: return "Read fails.";
        case 0x8000000Du: return "Cannot find component.";
        default: return "Unknown Error.";
    }
}

}  // namespace scx
