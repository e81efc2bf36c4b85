/*
 * Builds small skeletons from author bones and checks what becomes of them: the node tree, the
 * index table over it, the records and cores behind the nodes, and the link slots. An author bone
 * goes in through `MakeCharacter` or `SetBone`, turns into a node with a record, and is read back
 * through `GetBone`. Some tests take `host().LiveBlocks()` before an operation and compare it
 * afterwards, so a failed call or a released character that keeps memory shows up as a changed
 * count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "character_fixture.h"
#include "math_expect.h"
#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_names.h"
#include "scx/animation/bone_record.h"

namespace {

using namespace animation_testing;
using math_expect::Near;
using scx::AuthorBone;
using scx::BoneNode;
using scx::Quaternion;
using scx::SharedText;
using scx::SkeletonBone;
using scx::Vector3;

using BoneNodeTest = SkinTest;

// Gives bone `owner` `slots` empty link entries, of which the first `linkCount` may be taken, and
// answers an author bone that links to it.
AuthorBone LinkTo(SkeletonBone& character, int32_t owner, int32_t linkCount, uint32_t slots) {
    // The owner must already be in the table, since its node is dereferenced here without a check.
    scx::BoneRecord& record = *character.GetBone(owner)->record;
    record.linkCount = linkCount;
    EXPECT_EQ(record.links.Resize(slots, nullptr), scx::ResultOk);
    AuthorBone link = MakeAuthorBone("Link", 0, 0.5f);
    // This flag makes the bone a link bone, and `partnerIndex` then names the bone that owns it.
    link.optionFlags = 0x100;
    link.partnerIndex = owner;
    return link;
}

TEST_F(BoneNodeTest, AuthorBoneRoundTrip) {
    AuthorBone arm = MakeAuthorBone("Arm", 0, 7.5f, {1, 2, 3}, math_expect::UnitQuaternion(0.9f, 0.1f, 0.2f, 0.3f));
    // 0xC5 is 1100 0101 in binary. The low three bits, 101, come out below as `axisEnabled` 1, 0,
    // 1, and the clear bit after them as `axisLimited[0]` 0.
    arm.optionFlags = 0xC5;
    const float ranges[3][2] = {{0.5f, -0.5f}, {1.0f, -1.5f}, {0.25f, -0.75f}};
    std::memcpy(arm.ranges, ranges, sizeof ranges);
    // The values 1 to 8 all differ, so each checked field shows which parameters it was filled
    // from: 1 and 2 reach the base joint centre, 7 and 8 the tip joint radii, and the third
    // component of both stays 0.
    for (int k = 0; k < 8; ++k) arm.parameters[k] = float(k + 1);
    arm.partnerIndex = 0;
    Character character = MakeCharacter({MakeAuthorBone("Root", -1, 2.0f), arm});
    ASSERT_TRUE(character);

    const scx::BoneRecord& record = *character->GetBone(1)->record;
    // The first float of each pair is the second limit.
    EXPECT_EQ(record.limitTo[0], 0.5f);
    EXPECT_EQ(record.limitFrom[0], -0.5f);
    EXPECT_EQ(record.axisEnabled[0], 1);
    EXPECT_EQ(record.axisEnabled[1], 0);
    EXPECT_EQ(record.axisEnabled[2], 1);
    EXPECT_EQ(record.axisLimited[0], 0);
    EXPECT_EQ(record.linksEnabled, 0);
    EXPECT_EQ(record.calcJoints, 0);
    EXPECT_TRUE(Near(record.baseJointCentre, {1, 2, 0}, 0.0f));
    EXPECT_TRUE(Near(record.tipJointRadii, {7, 8, 0}, 0.0f));

    AuthorBone back;
    ASSERT_EQ(character->GetBone(1, &back), scx::ResultOk);
    char name[16];
    back.name.CopyTo(name, sizeof name);
    EXPECT_STREQ(name, "Arm");
    EXPECT_EQ(back.parent, 0);
    EXPECT_EQ(back.length, 7.5f);
    EXPECT_TRUE(Near(back.displacement, {1, 2, 3}, 0.0f));
    EXPECT_TRUE(Near(back.rotation, arm.rotation, 0.0f));
    EXPECT_EQ(back.optionFlags, 0xC5u);
    // Compared byte for byte, so the pairs must come back in the order they were given, although
    // the record keeps them split into `limitFrom` and `limitTo`.
    EXPECT_EQ(std::memcmp(back.ranges, ranges, sizeof ranges), 0);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(back.parameters[k], float(k + 1));
    EXPECT_EQ(back.partnerIndex, 0);

    ASSERT_EQ(character->GetBone(0, &back), scx::ResultOk);
    EXPECT_EQ(back.parent, -1);
    // Index 2 is one past the last of the two bones.
    EXPECT_EQ(character->GetBone(2, &back), scx::ResultOutOfRange);
}

TEST_F(BoneNodeTest, LongNamesAreCutTo255Bytes) {
    const std::string longName(300, 'b');
    Character character = MakeCharacter({MakeAuthorBone(longName.c_str(), -1, 1.0f)});
    ASSERT_TRUE(character);
    EXPECT_EQ(std::string(scx::NarrowName(character->GetBone(0)->Name())), longName.substr(0, 255));
}

TEST_F(BoneNodeTest, ParentIndicesThatNameNoBoneChangeNothing) {
    Character character = MakeCharacter(Chain(2, 1.0f));
    ASSERT_TRUE(character);
    // Taken once the character stands, so that a node left behind by one of the refused calls
    // below would raise the count.
    const size_t blocks = host().LiveBlocks();

    // Parent 5 names no bone, and parent 2 is the very bone being made, which is not in the table
    // yet. Both abort, while a negative index for the bone itself is a bad argument.
    EXPECT_EQ(character->SetBone(2, MakeAuthorBone("Lost", 5, 1.0f)), scx::ResultAborted);
    EXPECT_EQ(character->SetBone(2, MakeAuthorBone("Self", 2, 1.0f)), scx::ResultAborted);
    EXPECT_EQ(character->SetBone(-1, MakeAuthorBone("Negative", -1, 1.0f)), scx::ResultBadArgument);
    EXPECT_EQ(character->BoneCount(), 2u);
    EXPECT_EQ(host().LiveBlocks(), blocks);

    // An existing bone keeps its place whatever parent index it is given.
    EXPECT_EQ(character->SetBone(1, MakeAuthorBone("Moved", 5, 3.0f)), scx::ResultOk);
    BoneNode* bone = character->GetBone(1);
    // The unknown parent 5 was ignored without an error: the bone still hangs under bone 0, yet
    // its length went from 1 to 3.
    EXPECT_EQ(bone->parent, character->GetBone(0));
    EXPECT_EQ(bone->record->length, 3.0f);
    EXPECT_EQ(character->GetBone(0)->children.Count(), 1u);
}

TEST_F(BoneNodeTest, LinkBonesTakeTheFirstFreeSlotOfTheirOwner) {
    Character character = MakeCharacter(Chain(1, 1.0f));
    ASSERT_TRUE(character);
    // Three slots exist but two may be taken, so the third link bone finds no place although a
    // null entry is left.
    AuthorBone link = LinkTo(*character, 0, 2, 3);
    const scx::BoneRecord& owner = *character->GetBone(0)->record;
    ASSERT_EQ(character->SetBone(1, link), scx::ResultOk);
    ASSERT_EQ(character->SetBone(2, link), scx::ResultOk);
    ASSERT_EQ(character->SetBone(3, link), scx::ResultOk);
    EXPECT_EQ(owner.links[0], character->GetBone(1));
    EXPECT_EQ(owner.links[1], character->GetBone(2));
    EXPECT_EQ(owner.links[2], nullptr);  // beyond the owner's link count
    // Finding no free slot is not an error. Bone 3 is still made, marked as a link bone, and knows
    // its owner, but the owner does not point back at it.
    EXPECT_EQ(character->GetBone(3)->record->isLinkBone, 1);
    EXPECT_EQ(character->GetBone(3)->record->ownerIndex, 0);

    // An owner that does not exist does fail, and the table stays at four entries.
    link.partnerIndex = 9;
    EXPECT_EQ(character->SetBone(4, link), scx::ResultAborted);
    EXPECT_EQ(character->BoneCount(), 4u);
}

TEST_F(BoneNodeTest, NamesAreFoundIgnoringCaseFirstInPreOrder) {
    // The second "Spine" is bone 3, below Leg. Pre-order comes to bone 1 before it, so the search
    // for "spine" must answer bone 1.
    Character character = MakeCharacter({MakeAuthorBone("Hips", -1, 1.0f), MakeAuthorBone("Spine", 0, 1.0f),
                                         MakeAuthorBone("Leg", 0, 1.0f), MakeAuthorBone("Spine", 2, 1.0f),
                                         MakeAuthorBone("", 0, 1.0f)});
    ASSERT_TRUE(character);
    EXPECT_EQ(character->FindNode(SharedText("spine")), character->GetBone(1));
    EXPECT_EQ(character->FindNode(SharedText("LEG")), character->GetBone(2));
    EXPECT_EQ(character->FindNode(SharedText("")), character->GetBone(4));
    EXPECT_EQ(character->FindNode(SharedText("none")), character.get());  // the character's own name
    EXPECT_EQ(character->FindNode(SharedText("Arm")), nullptr);
}

TEST_F(BoneNodeTest, TreeLinks) {
    Character character = MakeCharacter(Chain(3, 1.0f));
    ASSERT_TRUE(character);
    BoneNode* a = character->GetBone(0);
    BoneNode* b = character->GetBone(1);
    BoneNode* c = character->GetBone(2);
    EXPECT_TRUE(c->IsDescendantOf(a));
    EXPECT_FALSE(a->IsDescendantOf(c));
    // A node does not count as its own descendant, but the character itself counts as an ancestor
    // of its bones.
    EXPECT_FALSE(a->IsDescendantOf(a));
    EXPECT_TRUE(a->IsDescendantOf(character.get()));

    // The chain stops before `stop`; a stop off the path reaches the top.
    ASSERT_EQ(c->AddToChainLists(a), scx::ResultOk);
    EXPECT_TRUE(c->effectors.Contains(c));
    EXPECT_TRUE(b->effectors.Contains(c));
    EXPECT_FALSE(a->effectors.Contains(c));
    // `c` lies below `b`, so the upward walk never meets it and carries on through `a` to the
    // character.
    ASSERT_EQ(b->AddToChainLists(c), scx::ResultOk);
    EXPECT_TRUE(a->effectors.Contains(b));
    EXPECT_TRUE(character->effectors.Contains(b));

    ASSERT_TRUE(a->RemoveChild(b));
    EXPECT_EQ(b->parent, nullptr);
    // The first removal cleared the parent, so `a` has no such child any more and the second call
    // answers false.
    EXPECT_FALSE(a->RemoveChild(b));
    // `b` takes `c` along. The character now has `a` and `b` as direct children, and `a` is no
    // longer above `c`.
    ASSERT_EQ(character->AddChild(b), scx::ResultOk);
    EXPECT_FALSE(c->IsDescendantOf(a));
    EXPECT_EQ(character->children.Count(), 2u);
}

TEST_F(BoneNodeTest, CopiesShareCoresAndRecordsButNotPoses) {
    const size_t start = host().LiveBlocks();
    Character original = MakeCharacter(Chain(3, 2.0f));
    ASSERT_TRUE(original);
    Character copy(SkeletonBone::Create(original.get()));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->BoneCount(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_NE(copy->GetBone(i), original->GetBone(i));
        // The copy has nodes of its own, but each points at the same core and record as its
        // counterpart, so a change to those is seen from both characters.
        EXPECT_EQ(copy->GetBone(i)->core, original->GetBone(i)->core);
        EXPECT_EQ(copy->GetBone(i)->record, original->GetBone(i)->record);
        EXPECT_EQ(copy->GetBone(i)->Index(), i);
    }
    EXPECT_EQ(copy->GetBone(2)->parent, copy->GetBone(1));
    EXPECT_EQ(copy->InfluenceData(), original->InfluenceData());

    copy->GetBone(1)->poseA.position = {0, 5, 0};
    EXPECT_TRUE(Near(original->GetBone(1)->poseA.position, {0, 0, 0}, 0.0f));
    // Poses belong to the node, the reference pose to the shared core. Capturing through the copy
    // therefore writes 0, 5, 0 where the original reads it too, although the original's own pose
    // stayed at 0.
    ASSERT_EQ(copy->CaptureReferencePose(), scx::ResultOk);
    EXPECT_TRUE(Near(original->GetBone(1)->core->referencePosition, {0, 5, 0}, 0.0f));

    // The copy keeps the shared parts alive; the last holder frees them, once.
    original.reset();
    EXPECT_GT(host().LiveBlocks(), start);
    // The shared influence data names one character. Once the original is gone it must name the
    // copy, or it would point at freed memory.
    EXPECT_EQ(copy->InfluenceData()->character, copy.get());
    copy.reset();
    EXPECT_EQ(host().LiveBlocks(), start);
}

TEST_F(BoneNodeTest, TheLinkPoolLivesWhileAListDoes) {
    const size_t start = host().LiveBlocks();
    {
        scx::NodeList first;
        // An empty list takes no memory; the pool comes with the first use.
        EXPECT_EQ(host().LiveBlocks(), start);
        Character character = MakeCharacter(Chain(1, 1.0f));
        ASSERT_TRUE(character);
        ASSERT_EQ(first.Append(character.get()), scx::ResultOk);
        character.reset();
        EXPECT_GT(host().LiveBlocks(), start);  // the pool stays for `first`
        first.Clear();
    }
    EXPECT_EQ(host().LiveBlocks(), start);
}

TEST_F(BoneNodeTest, TheBoneTableGrowsWithGapsAndIsRebuiltWithoutLinkBones) {
    Character character = MakeCharacter(Chain(2, 1.0f));
    ASSERT_TRUE(character);
    BoneNode* second = character->GetBone(1);
    // Writing entry 5 of a two-entry table grows it to six. Entries 2 to 4 are null, and `second`
    // now stands at both 1 and 5.
    ASSERT_EQ(character->SetBoneTableEntry(5, second), scx::ResultOk);
    EXPECT_EQ(character->BoneCount(), 6u);
    EXPECT_EQ(character->GetBone(3), nullptr);
    EXPECT_EQ(character->GetBone(-1), nullptr);
    EXPECT_EQ(character->SetBoneTableEntry(-2, second), scx::ResultBadArgument);

    const AuthorBone link = LinkTo(*character, 1, 1, 1);
    const scx::BoneRecord& owner = *character->GetBone(1)->record;
    ASSERT_EQ(character->SetBone(6, link), scx::ResultOk);
    ASSERT_EQ(owner.links[0], character->GetBone(6));

    // Before this the table has seven entries. The rebuild drops the gaps, the repeated entry 5
    // and the link bone at 6, which leaves two.
    ASSERT_EQ(character->RebuildBoneTable(), scx::ResultOk);
    EXPECT_EQ(character->BoneCount(), 2u);
    EXPECT_EQ(character->GetBone(1), second);
    // The owner's slot must be cleared with the link bone, or it would point at a node that has
    // left the skeleton.
    EXPECT_EQ(owner.links[0], nullptr);
    EXPECT_EQ(character->GetBone(0)->children.Count(), 1u);
}

}  // namespace
