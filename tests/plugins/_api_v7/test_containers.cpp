/*
 * Checks the values a container wrapper stores and, above all, who owns the host handle behind it.
 * A wrapper owns its handle or, when constructed with true as second argument, borrows it, and
 * copying and assigning differ between the two. The tests compare handles to tell a clone from a
 * share, and count the host's live objects to see a handle freed. When the host refuses an
 * allocation, the wrapper falls back to a static empty container that it does not own.
 */
#include "_api_v7/hvx_basecontainer.h"
#include "support/host7_fixture.h"

namespace {

using hvx7::BaseContainer;
using hvx7::FilePath;
using hvx7::String;
using hvx7::Vector;
using testing_support::Host7Test;

class ContainerTest : public Host7Test {};

TEST_F(ContainerTest, ValuesRoundTripAndDefaultsStandInForMissingIds) {
    BaseContainer settings(1001272);
    EXPECT_EQ(settings.ContainerId(), 1001272);
    EXPECT_EQ(settings.WriteBool(1, true), 1);
    EXPECT_EQ(settings.WriteLong(2, -42), 1);
    EXPECT_EQ(settings.WriteReal(3, 0.25f), 1);
    EXPECT_EQ(settings.WriteVector(4, {1, 2, 3}), 1);
    EXPECT_EQ(settings.WriteString(5, String("text")), 1);
    EXPECT_EQ(settings.WriteFilePath(6, FilePath(String("/a/b"))), 1);
    BaseContainer inner(77);
    inner.WriteLong(1, 9);
    EXPECT_EQ(settings.WriteContainer(7, inner), 1);

    EXPECT_TRUE(settings.ReadBool(1, false));
    EXPECT_EQ(settings.ReadLong(2, 0), -42);
    EXPECT_EQ(settings.ReadReal(3, 0), 0.25f);
    const Vector v = settings.ReadVector(4, {});
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(Text(settings.ReadFilePath(6, FilePath()).ToString()), "/a/b");
    const BaseContainer readInner = settings.ReadContainer(7);
    EXPECT_EQ(readInner.ContainerId(), 77);
    EXPECT_EQ(readInner.ReadLong(1, 0), 9);
    EXPECT_FALSE(readInner.NotOwned()) << "a clone the reader owns";
    // Indexes count from 0 in the order of writing: index 4 is the fifth entry, and index 7 lies
    // past the last of the seven.
    EXPECT_EQ(settings.IdAtIndex(4), 5);
    EXPECT_EQ(settings.IdAtIndex(7), -1);

    EXPECT_FALSE(settings.ReadBool(90, false));
    EXPECT_EQ(settings.ReadLong(90, 7), 7);
    EXPECT_EQ(settings.ReadReal(90, 1.5f), 1.5f);
    EXPECT_EQ(settings.ReadVector(90, {4, 5, 6}).z, 6.0f);
    EXPECT_EQ(Text(settings.ReadFilePath(90, FilePath(String("/x"))).ToString()), "/x");
    EXPECT_EQ(settings.ReadContainer(90).ContainerId(), 0) << "a new empty container";
}

TEST_F(ContainerTest, AssigningANotOwnedContainerFreesTheOwnedOneAndShares) {
    // Outlives the block below, so its handle can still be read after both wrappers are gone.
    BaseContainer hosts(5);
    {
        BaseContainer borrowed(hosts.Handle(), true);
        BaseContainer owned(1);
        // Counted once both wrappers exist. Sharing allocates nothing, so the drop of one can only
        // be the handle that `owned` held.
        const int64_t before = host().LiveObjects();
        owned = borrowed;
        EXPECT_EQ(host().LiveObjects(), before - 1) << "the owned handle was freed first";
        EXPECT_EQ(owned.Handle(), hosts.Handle());
        EXPECT_TRUE(owned.NotOwned());
    }
    EXPECT_EQ(hosts.ContainerId(), 5) << "neither wrapper freed the borrowed container";
}

TEST_F(ContainerTest, AssignmentBetweenOwnedContainersCopiesContentsInPlace) {
    BaseContainer source(3), target(4);
    source.WriteLong(10, 1);
    auto* const handle = target.Handle();
    target = source;
    EXPECT_EQ(target.Handle(), handle);
    EXPECT_EQ(target.ReadLong(10, 0), 1);
    BaseContainer copy(source);
    EXPECT_NE(copy.Handle(), source.Handle());
    BaseContainer notOwned(source.Handle(), true);
    BaseContainer sharedCopy(notOwned);
    EXPECT_EQ(sharedCopy.Handle(), source.Handle());
    // From here the target shares the source's handle, and the one saved in `handle` must no
    // longer be used.
    target = sharedCopy;
    EXPECT_EQ(target.Handle(), source.Handle());
    BaseContainer fromShared(1);
    fromShared = target;  // not owned into not owned: shares again
    BaseContainer ownedAgain(source.Handle(), true);
    // The temporary dies at the end of this statement, so sharing its handle would leave
    // `ownedAgain` with a freed one.
    ownedAgain = BaseContainer(8);  // owned into not owned: a clone
    EXPECT_FALSE(ownedAgain.NotOwned());
    EXPECT_EQ(ownedAgain.ContainerId(), 8);
}

TEST_F(ContainerTest, RefusedAllocationsFallBackToTheStaticEmptyContainer) {
    BaseContainer source(2);
    source.WriteLong(1, 1);
    // Set after `source` is filled, because the count starts here and the very next allocation has
    // to be the one refused.
    host().FailNthAllocation(1);
    BaseContainer empty;
    EXPECT_EQ(empty.Handle(), edition().EmptyContainer());
    EXPECT_TRUE(empty.NotOwned());
    EXPECT_EQ(empty.WriteLong(1, 5), 0) << "the host keeps its static container empty";
    EXPECT_EQ(empty.ReadLong(1, -1), -1);
    host().FailNthAllocation(1);
    BaseContainer copy(source);
    EXPECT_EQ(copy.Handle(), edition().EmptyContainer());
    host().FailNthAllocation(1);
    // A missing id normally yields a new empty container, and that is the allocation refused here.
    EXPECT_EQ(source.ReadContainer(9).Handle(), edition().EmptyContainer());
    copy = source;  // a not-owned target gets a clone
    EXPECT_EQ(copy.ReadLong(1, 0), 1);
    EXPECT_FALSE(copy.NotOwned());
}

TEST_F(ContainerTest, WritingWithoutValueHandleCallsNothing) {
    BaseContainer settings(1);
    String moved("x");
    // The move leaves `moved` without a host string, so the write below answers 0 and adds no
    // entry.
    String taken(std::move(moved));
    EXPECT_EQ(settings.WriteString(1, moved), 0);
    EXPECT_EQ(settings.IdAtIndex(0), -1);
}

}  // namespace
