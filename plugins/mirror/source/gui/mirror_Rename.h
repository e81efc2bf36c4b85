#pragma once
// The names mirrored objects, maps and tags get.

#include <string>

namespace rigflip {

struct NamingRule {
    std::u16string search;
    std::u16string replace;
    std::u16string prefix;
    std::u16string suffix;
};

// Every occurrence of the search text replaced, then prefix + name + suffix; an empty name stays
// empty. A replacement that contains the search text is not searched again.
std::u16string RenameMirrored(const NamingRule& rule, std::u16string name);

}  // namespace rigflip
