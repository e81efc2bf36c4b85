#pragma once
// What the export tells of polygon objects written as empty placeholders because their model could
// not be built, and of the parts of objects it leaves out (a skin's weights, a bone, a motion): a
// warning naming each as the file names it, with the reason, as it happens, and a summary at the end.

#include <cstdint>
#include <string>

#include "halvex/scene.h"
#include "scx/foundation/result_code.h"

class PlaceholderReport {
public:
    // Warns on standard error that the node of the name is written as a placeholder, and why.
    void Add(const char* name, const char* reason);
    // Warns on standard error that a part of the object is left out, and why: `what` completes
    // "\"object\": ".
    void AddLoss(const char* object, const char* what);
    // "N objects exported, M as placeholders: ..." on standard error, and the parts left out.
    void PrintSummary(int32_t objects) const;

    int32_t Count() const { return count_; }
    int32_t Losses() const { return losses_; }

private:
    int32_t count_ = 0;
    int32_t losses_ = 0;
    char names_[512] = {};  // for the summary; "..." ends a list that does not fit
};

// Why the object's model could not be made, its building having answered the failure (ResultOk
// for an object that has no polygons to build from).
std::string PlaceholderReason(const halvex::HostElement* object, scx::ResultCode failure);
