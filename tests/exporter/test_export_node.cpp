// The export-node tree and the host matrix operations it shares.
#include <gtest/gtest.h>

#include <vector>

#include "exporter/export_node.h"
#include "scx/foundation/memory.h"
#include "support/scene_builder.h"

namespace {

using hvx::Matrix3x4;
using hvx::Vector3;

// Takes the offset first, then the images of the three axes: a point p maps to offset + p.x * x +
// p.y * y + p.z * z. A quarter turn about z therefore has x = (0, 1, 0) and y = (-1, 0, 0).
Matrix3x4 MakeMatrix(Vector3 offset, Vector3 x, Vector3 y, Vector3 z) {
    Matrix3x4 m;
    m.offset = offset;
    m.xAxis = x;
    m.yAxis = y;
    m.zAxis = z;
    return m;
}

// Walks the matrix as twelve floats in a row beginning at offset.x, so it depends on the offset
// being the first member and on there being no gaps. A tolerance of 0 asks for equal values.
void ExpectMatrix(const Matrix3x4& actual, const Matrix3x4& expected, float tolerance = 1e-6f) {
    const float* a = &actual.offset.x;
    const float* e = &expected.offset.x;
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(a[i], e[i], tolerance) << "float " << i;
}

const Matrix3x4 kIdentity = MakeMatrix({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});

TEST(HostMatrix, MultiplyAppliesTheSecondFirst) {
    // a: rotate a quarter turn about z, then move by (10, 0, 0); b: move by (1, 2, 3), scale x by 2.
    const Matrix3x4 a = MakeMatrix({10, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    const Matrix3x4 b = MakeMatrix({1, 2, 3}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1});
    Matrix3x4 product;
    // b's offset (1, 2, 3) passes through a's axes: 1 * (0, 1, 0) + 2 * (-1, 0, 0) + 3 * (0, 0, 1)
    // = (-2, 1, 3), and a's offset makes it (8, 1, 3). With the factors swapped the offset would
    // differ.
    Matrix3x4::Multiply(&product, a, b);
    ExpectMatrix(product, MakeMatrix({8, 1, 3}, {0, 2, 0}, {-1, 0, 0}, {0, 0, 1}));
    // The result may be one of the arguments.
    Matrix3x4 inPlace = a;
    // A Multiply that wrote floats of the result while still reading the same matrix would mix old
    // and new values; the zero tolerance below shows the slightest difference.
    Matrix3x4::Multiply(&inPlace, inPlace, b);
    ExpectMatrix(inPlace, product, 0);
}

TEST(HostMatrix, InverseUndoesTheMatrixAndIsTheIdentityWhenSingular) {
    const struct {
        const char* what;
        Matrix3x4 m;
    } cases[] = {
        {"rotation and move", MakeMatrix({10, -4, 2}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1})},
        {"shear and scale", MakeMatrix({1, 2, 3}, {2, 0.5f, 0}, {0, 3, 1}, {0.25f, 0, 4})},
    };
    // The inverse is tried on both sides. The shear case has axes that are neither perpendicular
    // nor of unit length, so an inverse that merely transposed the axes would pass the first case
    // and fail this one.
    for (const auto& c : cases) {
        Matrix3x4 inverse, product;
        Matrix3x4::Inverse(&inverse, c.m);
        Matrix3x4::Multiply(&product, c.m, inverse);
        ExpectMatrix(product, kIdentity, 1e-5f);
        Matrix3x4::Multiply(&product, inverse, c.m);
        ExpectMatrix(product, kIdentity, 1e-5f);
    }
    Matrix3x4 inverse;
    // The y axis is twice the x axis, so the determinant is 0. The answer is the whole identity:
    // the offset (5, 5, 5) is dropped too, not negated.
    Matrix3x4::Inverse(&inverse, MakeMatrix({5, 5, 5}, {1, 2, 3}, {2, 4, 6}, {0, 0, 1}));
    ExpectMatrix(inverse, kIdentity, 0);
}

class ExportNodes : public testing_support::SceneTest {
protected:
    // Builds a node the way its owner must: raw memory from MemAlloc, then Construct. The
    // counterpart is Destruct followed by MemFree, in Release or by hand for a detached node.
    ExportNode* NewNode(int32_t keyCount = 0, float frameStep = 0, bool failKeys = false) {
        auto* node = static_cast<ExportNode*>(scx::MemAlloc(sizeof(ExportNode)));
        // Armed after the node's own memory is obtained, so the allocation that fails is the first
        // one inside Construct, the key array. The call with 0 further down switches the failure
        // off again.
        if (failKeys) host().FailNthAllocation(1);
        node->Construct(keyCount, frameStep);
        host().FailNthAllocation(0);
        return node;
    }
    // A node standing for a host object that the tests only compare.
    ExportNode* NodeFor(int tag, ExportNode* parent) {
        ExportNode* node = NewNode();
        node->hostObject = reinterpret_cast<halvex::HostElement*>(&objects_[tag]);
        node->AppendChild(parent);
        return node;
    }
    halvex::HostElement* Object(int tag) { return reinterpret_cast<halvex::HostElement*>(&objects_[tag]); }
    // Frees a whole tree. The first child stands for the list of children, so FreeExportSubtree
    // gets that one pointer, and the root goes by hand. A node that hangs under no root is not
    // reached and has to be freed on its own.
    void Release(ExportNode* root) {
        FreeExportSubtree(root->firstChild);
        root->Destruct();
        scx::MemFree(root);
    }

private:
    char objects_[8] = {};
};

TEST_F(ExportNodes, ConstructGivesEachSampleItsTimeAndTheIdentity) {
    ExportNode* node = NewNode(4, 1.0f / 30);
    ASSERT_EQ(node->keyCount, 4);
    for (int i = 0; i < 4; ++i) {
        // Sample i lies i frame steps after zero: with a step of 1/30, sample 3 is at 0.1.
        EXPECT_FLOAT_EQ(node->keys[i].time, float(i) * (1.0f / 30));
        ExpectMatrix(node->keys[i].matrix, kIdentity, 0);
    }
    ExpectMatrix(node->matrix, kIdentity, 0);
    ExpectMatrix(node->inverseMatrix, kIdentity, 0);
    EXPECT_EQ(node->parent, nullptr);
    EXPECT_EQ(node->firstChild, nullptr);

    ExportNode* empty = NewNode(0, 1.0f / 30);
    EXPECT_EQ(empty->keys, nullptr);
    // When the key array cannot be had, the count drops to 0 together with the null pointer, so a
    // loop over keyCount never touches missing samples.
    ExportNode* starved = NewNode(4, 1.0f / 30, true);
    EXPECT_EQ(starved->keyCount, 0);
    EXPECT_EQ(starved->keys, nullptr);

    // The three nodes are hung under a root for cleanup alone, so that one Release frees them all.
    ExportNode* root = NewNode();
    for (ExportNode* child : {node, empty, starved}) child->AppendChild(root);
    Release(root);
}

TEST_F(ExportNodes, ChildrenKeepAppendOrderAndDetachRelinks) {
    ExportNode* root = NewNode();
    ExportNode* first = NodeFor(0, root);
    ExportNode* second = NodeFor(1, root);
    ExportNode* third = NodeFor(2, root);
    EXPECT_EQ(root->firstChild, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, third);
    EXPECT_EQ(third->next, nullptr);
    EXPECT_EQ(third->previous, second);
    EXPECT_EQ(second->previous, first);
    for (ExportNode* child : {first, second, third}) EXPECT_EQ(child->parent, root);

    // The middle child goes first and the first child second, which covers both ways of relinking:
    // joining two neighbours, and moving the parent's firstChild on to the next node.
    second->Detach();
    EXPECT_EQ(first->next, third);
    EXPECT_EQ(third->previous, first);
    first->Detach();
    EXPECT_EQ(root->firstChild, third);
    EXPECT_EQ(third->previous, nullptr);
    // Detached nodes are out of the root's reach, so Release would not free them.
    for (ExportNode* detached : {first, second}) {
        detached->Destruct();
        scx::MemFree(detached);
    }
    Release(root);
}

TEST_F(ExportNodes, SearchPrefersTheOwnSubtreeThenTheWholeTree) {
    // root
    //   a (0)            b (1)
    //     a1 (2)           b1 (2)   b2 (3)
    //                      b11 (4)
    ExportNode* root = NewNode();
    ExportNode* a = NodeFor(0, root);
    ExportNode* b = NodeFor(1, root);
    // Tag 2 is used twice, below a and below b, so the node a search returns tells in which order
    // the branches were visited.
    ExportNode* a1 = NodeFor(2, a);
    ExportNode* b1 = NodeFor(2, b);
    ExportNode* b2 = NodeFor(3, b);
    ExportNode* b11 = NodeFor(4, b1);

    EXPECT_EQ(b->FindByHostObject(Object(2)), b1);   // own subtree before a's
    EXPECT_EQ(a->FindByHostObject(Object(2)), a1);   // pre-order: a's subtree before b's
    EXPECT_EQ(b2->FindByHostObject(Object(4)), b11); // outside: through the topmost ancestor
    EXPECT_EQ(b11->FindByHostObject(Object(0)), a);
    EXPECT_EQ(a1->FindByHostObject(Object(7)), nullptr);
    EXPECT_EQ(FindExportNodeFrom(Object(3), b1), b2);  // following siblings are searched
    // The free function does not climb: tag 0 sits on a, a sibling of b1's parent, and stays out
    // of reach from b1. The member function does climb, as the searches from b2 and b11 show.
    EXPECT_EQ(FindExportNodeFrom(Object(0), b1), nullptr);
    Release(root);
}

// Trees no call stack holds: a chain of 100,000 nodes is searched to its bottom and released, and
// 300,000 children are appended in order, each behind the last even after the last was taken out.
TEST_F(ExportNodes, DeepChainsAndLongSiblingListsAreSearchedAppendedAndReleased) {
    constexpr int kDepth = 100000;
    ExportNode* root = NewNode();
    ExportNode* bottom = root;
    for (int i = 0; i < kDepth; ++i) bottom = NodeFor(i % 7, bottom);
    // The loop hands out tags 0 to 6, the last node getting 99999 % 7 = 4. Giving it tag 7 makes
    // it the one match, so a search has to go all the way down.
    bottom->hostObject = Object(7);
    EXPECT_EQ(FindExportNodeFrom(Object(7), root->firstChild), bottom);
    EXPECT_EQ(root->firstChild->firstChild->FindByHostObject(Object(7)), bottom);

    constexpr int kChildren = 300000;
    ExportNode* wide = NodeFor(6, root);
    std::vector<ExportNode*> children;
    for (int i = 0; i < kChildren; ++i) children.push_back(NodeFor(i % 7, wide));
    // Takes out the node that appending would go behind. An append that still held it to be the
    // end of the list would link the new child to freed memory; the new one has to land behind
    // children[kChildren - 2].
    children.back()->Detach();
    children.back()->Destruct();
    scx::MemFree(children.back());
    children.back() = NodeFor(5, wide);
    ExportNode* child = wide->firstChild;
    // ASSERT_EQ leaves the test at the first mismatch, so a list that is too short is not followed
    // through a null pointer.
    for (int i = 0; i < kChildren; ++i, child = child->next) ASSERT_EQ(child, children[i]) << i;
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(children.back()->previous, children[kChildren - 2]);
    Release(root);
}

TEST_F(ExportNodes, FillRecordsTheSourceAndItsMatrixAndAppends) {
    halvex::Element& source = scene().Add(halvex::kTypeNullObject, u"source", nullptr, {1, 2, 3});
    source.EditLocal().xAxis = {0, 2, 0};
    source.EditLocal().yAxis = {-2, 0, 0};
    halvex::Element& converted = scene().Add(halvex::kTypeNullObject, u"converted");

    ExportNode* root = NewNode();
    ExportNode* filled = NewNode(2, 0.5f);
    FillExportNode(filled, halvex::AsHandle(&source), halvex::AsHandle(&converted), 7, root);
    EXPECT_EQ(root->firstChild, filled);
    EXPECT_EQ(filled->hostObject, halvex::AsHandle(&source));
    EXPECT_EQ(filled->nodeIndex, 7u);
    ExpectMatrix(filled->matrix, MakeMatrix({1, 2, 3}, {0, 2, 0}, {-2, 0, 0}, {0, 0, 1}), 0);
    // Checking the inverse by hand: x = (p.y - 2) / 2, y = -(p.x - 1) / 2 and z = p.z - 3, which
    // puts the origin at (-1, 0.5, -3).
    ExpectMatrix(filled->inverseMatrix, MakeMatrix({-1, 0.5f, -3}, {0, -0.5f, 0}, {0.5f, 0, 0}, {0, 0, 1}));

    ExportNode* onlyConverted = NewNode();
    // Without a source object the converted one is recorded in its place. When both are given, as
    // above, the source wins.
    FillExportNode(onlyConverted, nullptr, halvex::AsHandle(&converted), 8, filled);
    EXPECT_EQ(onlyConverted->hostObject, halvex::AsHandle(&converted));
    EXPECT_EQ(onlyConverted->parent, filled);

    ExportNode* neither = NewNode();
    // The odd offset is there to be overwritten: with neither object given, the fill has to set
    // the identity and not leave the matrix as it was.
    neither->matrix.offset = {9, 9, 9};
    FillExportNode(neither, nullptr, nullptr, 9, root);
    ExpectMatrix(neither->matrix, kIdentity, 0);
    ExpectMatrix(neither->inverseMatrix, kIdentity, 0);
    EXPECT_EQ(filled->next, neither);
    Release(root);  // the host then holds no block of the tree
}

}  // namespace
