#include <gtest/gtest.h>

#include "mirror_Rename.h"

namespace {

using rigflip::NamingRule;
using rigflip::RenameMirrored;

TEST(MirrorRename, ReplacesEverySearchTextThenAddsPrefixAndSuffix) {
    struct Case {
        NamingRule rule;
        std::u16string name;
        std::u16string renamed;
    };
    const Case cases[] = {
        {{u"L", u"R", u"", u""}, u"Arm_L", u"Arm_R"},
        {{u"L", u"R", u"m_", u"_x"}, u"Arm_L_Low", u"m_Arm_R_Row_x"},
        {{u"", u"R", u"p", u"s"}, u"Arm_L", u"pArm_Ls"},     // no search text
        {{u"L", u"L", u"p", u""}, u"Arm_L", u"pArm_L"},      // search equals replacement
        {{u"L", u"R", u"p", u"s"}, u"", u""},                // an empty name stays empty
        {{u"Left", u"", u"", u""}, u"LeftArmLeft", u"Arm"},  // removal
        // A replacement that joins its neighbours into a new occurrence is searched again.
        {{u"ab", u"a", u"", u""}, u"aabb", u"aa"},
        // A replacement that holds the search text ends after one pass.
        {{u"L", u"LL", u"", u""}, u"L_Arm_L", u"LL_Arm_LL"},
        {{u"a", u"ba", u"", u"_"}, u"aa", u"baba_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenameMirrored(c.rule, c.name), c.renamed);
    }
}

}  // namespace
