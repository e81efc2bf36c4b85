#include <gtest/gtest.h>

#include "mirror_Rename.h"

namespace {

using rigflip::NamingRule;
using rigflip::RenameMirrored;

TEST(MirrorRename, ReplacesEverySearchTextThenAddsPrefixAndSuffix) {
    struct Case {
        NamingRule rule;
        std::string name;
        std::string renamed;
    };
    const Case cases[] = {
        {{"L", "R", "", ""}, "Arm_L", "Arm_R"},
        {{"L", "R", "m_", "_x"}, "Arm_L_Low", "m_Arm_R_Row_x"},
        {{"", "R", "p", "s"}, "Arm_L", "pArm_Ls"},     // no search text
        {{"L", "L", "p", ""}, "Arm_L", "pArm_L"},      // search equals replacement
        {{"L", "R", "p", "s"}, "", ""},                // an empty name stays empty
        {{"Left", "", "", ""}, "LeftArmLeft", "Arm"},  // removal
        // One pass: what a replacement inserts, alone or with its neighbours, is not searched again.
        {{"ab", "a", "", ""}, "aabb", "aab"},
        {{"L", "LL", "", ""}, "L_Arm_L", "LL_Arm_LL"},
        {{"a", "ba", "", "_"}, "aa", "baba_"},
        {{"LR", "RRLL", "", ""}, "LLR", "LRRLL"},
        {{"aa", "a", "", ""}, "aaaa", "aa"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenameMirrored(c.rule, c.name), c.renamed);
    }
}

}  // namespace
