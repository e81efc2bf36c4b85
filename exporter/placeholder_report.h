#pragma once
// What the export tells of polygon objects written as empty placeholders because their model could
// not be built: a warning naming each as the file names it, with the reason, as it happens, and a
// summary at the end.

#include <cstdint>
#include <string>

#include "halvex/scene.h"
#include "scx/foundation/result_code.h"

class PlaceholderReport {
public:
    // Warns on standard error that the node of the name is written as a placeholder, and why.
    void Add(const char* name, const char* reason);
    // "N objects exported, M as placeholders: ..." on standard error.
    void PrintSummary(int32_t objects) const;

    int32_t Count() const { return count_; }

private:
    int32_t count_ = 0;
    char names_[512] = {};  // for the summary; "..." ends a list that does not fit
};

// Why the object's model could not be made, its building having answered the failure (ResultOk
// for an object that has no polygons to build from).
std::string PlaceholderReason(const halvex::HostElement* object, scx::ResultCode failure);
