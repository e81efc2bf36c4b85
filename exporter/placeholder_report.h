#pragma once
// What the export tells of polygon objects written as empty placeholders because their model could
// not be built: a warning naming each with the reason as it happens, and a summary at the end.

#include <cstdint>

#include "scx/foundation/result_code.h"

class PlaceholderReport {
public:
    // Warns on standard error that the object is written as a placeholder for the failure.
    void Add(const char* name, scx::ResultCode failure);
    // "N objects exported, M as placeholders: ..." on standard error.
    void PrintSummary(int32_t objects) const;

    int32_t Count() const { return count_; }

private:
    int32_t count_ = 0;
    char names_[512] = {};  // for the summary; "..." ends a list that does not fit
};

// Why a model whose building answered the failure could not be made.
const char* PlaceholderReason(scx::ResultCode failure);
