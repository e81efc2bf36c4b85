#include "mirror_Rename.h"

namespace rigflip {

std::string RenameMirrored(const NamingRule& rule, std::string name) {
    if (name.empty()) return name;
    if (!rule.search.empty() && rule.search != rule.replace) {
        // Restarting from the front finds occurrences that a replacement creates with its
        // neighbours; when the replacement holds the search text that would never end, so the
        // search then goes on after each inserted replacement.
        const bool resumeAfterReplacement = rule.replace.find(rule.search) != std::string::npos;
        size_t from = 0;
        for (size_t at = name.find(rule.search, from); at != std::string::npos; at = name.find(rule.search, from)) {
            name.replace(at, rule.search.size(), rule.replace);
            from = resumeAfterReplacement ? at + rule.replace.size() : 0;
        }
    }
    return rule.prefix + name + rule.suffix;
}

}  // namespace rigflip
