#pragma once
// The names mirrored objects, maps and tags get, as 8-bit (UTF-8) text.

#include <string>

namespace rigflip {

struct NamingRule {
    std::string search;
    std::string replace;
    std::string prefix;
    std::string suffix;
};

// Every occurrence of the search text replaced in one pass from left to right (text a replacement
// inserted is never searched again), then prefix + name + suffix; an empty name stays empty.
std::string RenameMirrored(const NamingRule& rule, std::string name);

}  // namespace rigflip
