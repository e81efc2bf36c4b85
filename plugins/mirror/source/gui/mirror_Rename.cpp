#include "mirror_Rename.h"

namespace rigflip {

std::u16string RenameMirrored(const NamingRule& rule, std::u16string name) {
    if (name.empty()) return name;
    if (!rule.search.empty() && rule.search != rule.replace) {
        // Restarting from the front finds occurrences that a replacement creates with its
        // neighbours; when the replacement holds the search text that would never end, so the
        // search then goes on after each inserted replacement.
        const bool resumeAfterReplacement = rule.replace.find(rule.search) != std::u16string::npos;
        size_t from = 0;
        for (size_t at = name.find(rule.search, from); at != std::u16string::npos; at = name.find(rule.search, from)) {
            name.replace(at, rule.search.size(), rule.replace);
            from = resumeAfterReplacement ? at + rule.replace.size() : 0;
        }
    }
    return rule.prefix + name + rule.suffix;
}

}  // namespace rigflip
