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
        // A replacement that joins its neighbours into a new occurrence is searched again.
        {{"ab", "a", "", ""}, "aabb", "aa"},
        // A replacement that holds the search text ends after one pass.
        {{"L", "LL", "", ""}, "L_Arm_L", "LL_Arm_LL"},
        {{"a", "ba", "", "_"}, "aa", "baba_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenameMirrored(c.rule, c.name), c.renamed);
    }
}

}  // namespace
