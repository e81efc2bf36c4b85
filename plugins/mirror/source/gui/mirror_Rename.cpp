#include "mirror_Rename.h"

namespace rigflip {

std::string RenameMirrored(const NamingRule& rule, std::string name) {
    if (name.empty()) return name;
    if (!rule.search.empty() && rule.search != rule.replace) {
        // One pass from left to right: each search starts after the text inserted last, so that a
        // replacement never takes part in a later match and the rename always ends.
        for (size_t at = name.find(rule.search); at != std::string::npos;
             at = name.find(rule.search, at + rule.replace.size())) {
            name.replace(at, rule.search.size(), rule.replace);
        }
    }
    return rule.prefix + name + rule.suffix;
}

}  // namespace rigflip
