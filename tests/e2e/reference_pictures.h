#pragma once
// Pictures compared with committed references within a small tolerance.

#include <string>

#include "image.h"

namespace e2e {

// Pixels that differ from the reference tests/data/FOLDER/NAME.png by more than 3 in a channel: at
// most one in 200. A picture that does not match is kept for a person to look at.
void ExpectMatchesReference(const halvex::Image& picture, const std::string& folder, const std::string& name);

}  // namespace e2e
