#include <string>
#include <vector>

#include "scx/foundation/ref_list.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;

class RefListTest : public testing_support::HostTest {
protected:
    // Elements are the letters of this array.
    char letters_[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};

    void Fill(RefList& list, const char* which) {
        RefListCursor tail;
        list.Last(tail);
        for (; *which; ++which) {
            ASSERT_NE(list.Insert(false, tail, &letters_[*which - 'A']), nullptr);
            list.Last(tail);
        }
    }

    // The elements from the head on, or from the tail back.
    static std::string Walk(const RefList& list, bool forward = true) {
        std::string seen;
        RefListCursor cursor;
        forward ? list.First(cursor) : list.Last(cursor);
        while (void* element = forward ? list.Next(cursor) : list.Prev(cursor)) seen += *static_cast<char*>(element);
        return seen;
    }

    static char At(void* element) { return element ? *static_cast<char*>(element) : '-'; }

    RefListNode* NodeOf(const RefList& list, char letter) {
        for (RefListNode* node = list.Head(); node; node = node->next)
            if (node->data == &letters_[letter - 'A']) return node;
        return nullptr;
    }
};

TEST_F(RefListTest, InsertsAtTheCursor) {
    RefList list;
    RefListCursor beforeFirst;
    list.Insert(false, beforeFirst, &letters_[1]);  // empty list: B
    list.Insert(true, beforeFirst, &letters_[0]);   // before the first node: prepends A
    RefListCursor pastEnd;
    list.Last(pastEnd);
    list.Next(pastEnd);                             // past the end
    list.Insert(true, pastEnd, &letters_[3]);       // appends D
    RefListCursor onB;
    list.First(onB);
    list.Next(onB);
    list.Insert(false, onB, &letters_[2]);          // after B
    list.Insert(true, onB, &letters_[7]);           // before B
    EXPECT_EQ(Walk(list), "AHBCD");
    EXPECT_EQ(Walk(list, false), "DCBHA");
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(At(list.GetAt(0)), 'A');
    EXPECT_EQ(At(list.GetAt(4)), 'D');
    EXPECT_EQ(list.GetAt(5), nullptr);
    EXPECT_EQ(At(list.Current(onB)), 'B');
}

TEST_F(RefListTest, CursorOnARemovedNodeReachesTheNextLiveNode) {
    RefList list;
    Fill(list, "ABCDE");
    RefListCursor cursor;
    list.First(cursor);
    list.Next(cursor);  // on B
    ASSERT_EQ(At(list.Current(cursor)), 'B');

    EXPECT_TRUE(list.RemoveNode(NodeOf(list, 'B')));
    EXPECT_TRUE(list.RemoveData(&letters_[2]));  // C, B's successor, goes too
    EXPECT_EQ(At(list.Next(cursor)), 'D');
    EXPECT_EQ(At(list.Current(cursor)), 'E');

    // Removing the last node moves the cursor to the node before it.
    EXPECT_TRUE(list.RemoveNode(NodeOf(list, 'E')));
    EXPECT_EQ(At(list.Current(cursor)), 'D');
    EXPECT_EQ(Walk(list), "AD");

    // With every node gone the cursor stands before the first node.
    RefListCursor other;
    list.Last(other);
    list.RemoveAll();
    EXPECT_EQ(list.Current(cursor), nullptr);
    EXPECT_FALSE(cursor.PastEnd());
    EXPECT_EQ(cursor.Node(), nullptr);
    EXPECT_EQ(list.Current(other), nullptr);
    EXPECT_EQ(list.Count(), 0);

    EXPECT_FALSE(list.RemoveNode(nullptr));
    EXPECT_FALSE(list.RemoveData(&letters_[0]));
}

TEST_F(RefListTest, RemovedNodeCannotBeRemovedTwice) {
    RefList list;
    Fill(list, "AB");
    RefListCursor cursor;
    list.First(cursor);
    RefListNode* a = cursor.Node();
    EXPECT_TRUE(list.RemoveNode(a));
    EXPECT_FALSE(list.RemoveNode(a));  // still held by the cursor, but no longer in the list
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(RefListTest, MovingCursorsStopAtTheEnds) {
    RefList list;
    RefListCursor cursor;
    EXPECT_EQ(list.First(cursor), nullptr);
    EXPECT_EQ(list.Last(cursor), nullptr);
    EXPECT_TRUE(cursor.PastEnd());

    Fill(list, "AB");
    list.Last(cursor);
    EXPECT_EQ(At(list.Prev(cursor)), 'B');
    EXPECT_EQ(At(list.Prev(cursor)), 'A');
    EXPECT_EQ(list.Prev(cursor), nullptr);  // before the first node now
    EXPECT_FALSE(cursor.PastEnd());
    EXPECT_EQ(list.Next(cursor), nullptr);  // moves to the head
    EXPECT_EQ(At(list.Next(cursor)), 'A');
    EXPECT_EQ(At(list.Next(cursor)), 'B');
    EXPECT_TRUE(cursor.PastEnd());
    EXPECT_EQ(list.Next(cursor), nullptr);
    EXPECT_EQ(list.Prev(cursor), nullptr);  // moves to the tail
    EXPECT_EQ(At(list.Prev(cursor)), 'B');
}

TEST_F(RefListTest, LongChainsOfRemovedNodesAreReleasedWithoutRecursion) {
    std::vector<int> values(200000);
    RefList list;
    RefListCursor tail;
    for (int& value : values) {
        list.Last(tail);
        ASSERT_NE(list.Insert(false, tail, &value), nullptr);
    }
    tail.Detach();
    RefListCursor cursor;
    list.First(cursor);
    list.RemoveAll();  // every removed node is the successor of the one before
    EXPECT_EQ(list.Current(cursor), nullptr);
}

TEST_F(RefListTest, NodesOutliveTheirListWhileACursorHoldsThem) {
    RefListCursor cursor;
    {
        RefList list;
        Fill(list, "AB");
        list.First(cursor);
    }
    EXPECT_NE(cursor.Node(), nullptr);
    EXPECT_FALSE(cursor.Node()->live);
    cursor.Detach();  // frees it: the fixture finds no block left
}

TEST_F(RefListTest, NodeAllocationFailureLeavesTheListUnchanged) {
    RefList list;
    Fill(list, "A");
    RefListCursor cursor;
    host().FailNthAllocation(1);
    EXPECT_EQ(list.Insert(false, cursor, &letters_[1]), nullptr);
    EXPECT_EQ(Walk(list), "A");
}

struct Counted {
    static inline int alive = 0;
    int value = 7;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};

TEST_F(RefListTest, OwningListsDestroyTheirElements) {
    {
        RefListOf<Counted> owning(true);
        Counted* first = owning.AppendNew();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->value, 7);
        owning.AppendNew();
        EXPECT_EQ(owning.GetRef(1)->value, 7);
        EXPECT_EQ(owning.GetRef(2), nullptr);
        EXPECT_EQ(Counted::alive, 2);
        owning.RemoveAll();
        EXPECT_EQ(Counted::alive, 0);
        owning.AppendNew();
    }
    EXPECT_EQ(Counted::alive, 0);

    RefListOf<Counted> borrowing;
    Counted* element = borrowing.AppendNew();
    EXPECT_TRUE(borrowing.RemoveData(element));
    EXPECT_EQ(Counted::alive, 1);  // not owned: the caller frees it
    RefListOf<Counted>::DestroyElement(element);

    host().FailNthAllocation(2);  // the node, after the element
    EXPECT_EQ(borrowing.AppendNew(), nullptr);
    EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
