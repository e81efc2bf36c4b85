/*
 * Exercises scene nodes through a small test node: the parent and sibling links, world matrices
 * and bounding spheres derived along the tree, and the stamps and priorities passed down it. It
 * also covers what nodes share beyond the tree, namely the registry of observer pairs, the
 * scheduler's tasks and a scratch list of models. Parents own their children by reference count,
 * while links upward, sideways and to the scene graph are uncounted, so the registry has to tell
 * nodes when their scene goes away. Registry, hooks and scratch list are global state: tests
 * compare pair counts with a starting value and put replaced hooks back.
 */
#include <cmath>
#include <cstdlib>
#include <vector>

#include "scene_fixture.h"
#include "scx/foundation/scheduler.h"

namespace {

using namespace scx;
using scene_testing::SceneTest;
using scene_testing::TestNode;

// A parameter block that appends behind itself and remembers its scene graph.
class TestParameter final : public Component<TestParameter, WithStampBase<ModifierParamInterface>> {
public:
    // Each block owns one reference to its successor, so freeing the head lets the rest of the
    // chain go one after another.
    ~TestParameter() { ReleaseAndClear(next_); }
    ResultCode AppendParameter(ModifierParamInterface* block) override {
        // Passes the call along until a block has no successor, so the new block ends up last
        // whichever block was asked.
        if (next_) return next_->AppendParameter(block);
        block->AddRef();
        next_ = block;
        return ResultOk;
    }
    ResultCode GetNextParameter(ModifierParamInterface** out) override {
        // The caller receives a reference of its own. At the end of the chain the result is null
        // and the call still succeeds.
        if (next_) next_->AddRef();
        *out = next_;
        return ResultOk;
    }
    // Adds no reference, unlike GetNextParameter, so it suits plain comparisons.
    ModifierParamInterface* Next() const { return next_; }

private:
    ModifierParamInterface* next_ = nullptr;
};

// Nodes from Node() are released at teardown and must not be released to zero by a test. A test
// that destroys a node itself takes it from TestNode::Make() instead.
class SceneNodeTest : public SceneTest {
protected:
    // A node of the test's scene, kept until teardown.
    TestNode* Node() {
        TestNode* node = TestNode::Make();
        EXPECT_EQ(node->Initialize(scene_), ResultOk);
        nodes_.push_back(node);
        return node;
    }
    void TearDown() override {
        // The nodes go first, before the base class starts taking down its own part of the
        // fixture.
        for (TestNode* node : nodes_) node->Release();
        SceneTest::TearDown();
    }

    static std::vector<NodeInterface*> Children(NodeInterface* parent) {
        std::vector<NodeInterface*> children;
        NodeInterface* child = nullptr;
        // The sibling links add no reference, so nothing is released here. The call replaces the
        // very pointer it is made on, and the last child's null ends the loop.
        for (parent->GetFirstChild(&child); child; child->GetNextSibling(&child)) children.push_back(child);
        return children;
    }
    static Matrix4 World(NodeInterface* node) {
        Matrix4 world;
        EXPECT_EQ(node->GetWorldMatrix(&world), ResultOk);
        return world;
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    static void Place(NodeInterface* node, const Matrix4& local) { ASSERT_EQ(node->SetLocalMatrix(&local), ResultOk); }
    static Matrix4 Translation(float x, float y, float z) {
        // Only the translation is set; the rest relies on a default-constructed matrix being the
        // identity.
        Matrix4 m;
        m.translation.SetPoint(x, y, z);
        return m;
    }

    std::vector<TestNode*> nodes_;
};

void ExpectNear(const Vector4& actual, float x, float y, float z, float w) {
    // The tolerance is needed because a quarter turn computed in float leaves tiny remainders
    // where exact zeros are expected.
    EXPECT_NEAR(actual.x, x, 1e-5f);
    EXPECT_NEAR(actual.y, y, 1e-5f);
    EXPECT_NEAR(actual.z, z, 1e-5f);
    EXPECT_NEAR(actual.w, w, 1e-5f);
}

TEST_F(SceneNodeTest, ChildrenKeepTheOrderTheyWereAttachedIn) {
    TestNode *parent = Node(), *a = Node(), *b = Node(), *c = Node();
    for (TestNode* child : {a, b, c}) ASSERT_EQ(child->SetParent(parent), ResultOk);
    EXPECT_EQ(Children(parent), (std::vector<NodeInterface*>{a, b, c}));
    NodeInterface* link = nullptr;
    b->GetParent(&link);
    EXPECT_EQ(link, parent);

    // Taking out the middle child has to join its neighbours in both directions: a's next becomes
    // c and c's previous becomes a.
    ASSERT_EQ(b->Detach(), ResultOk);
    EXPECT_EQ(Children(parent), (std::vector<NodeInterface*>{a, c}));
    c->GetPreviousSibling(&link);
    EXPECT_EQ(link, a);
    for (auto get : {&NodeInterface::GetParent, &NodeInterface::GetNextSibling, &NodeInterface::GetPreviousSibling}) {
        // Preset to a non-null pointer, so a getter that succeeds without writing would be caught.
        link = parent;
        (b->*get)(&link);
        EXPECT_EQ(link, nullptr);
    }
    ASSERT_EQ(b->SetParent(parent), ResultOk);  // back in, at the end
    EXPECT_EQ(Children(parent), (std::vector<NodeInterface*>{a, c, b}));
    // A node that already has a parent is moved: it leaves the old list before it joins the new
    // one, so the parent's a, c, b becomes c, b.
    ASSERT_EQ(a->SetParent(c), ResultOk);
    EXPECT_EQ(Children(parent), (std::vector<NodeInterface*>{c, b}));
    EXPECT_EQ(Children(c), (std::vector<NodeInterface*>{a}));
    ASSERT_EQ(c->SetParent(nullptr), ResultOk);  // a root, with its own child
    EXPECT_EQ(Children(parent), (std::vector<NodeInterface*>{b}));
    EXPECT_EQ(Children(c), (std::vector<NodeInterface*>{a}));
}

TEST_F(SceneNodeTest, ParentsAreRefusedThatWouldBreakTheTree) {
    TestNode *node = Node(), *child = Node(), *grandchild = Node();
    child->SetParent(node);
    grandchild->SetParent(child);
    // The refusal is not visible in the return value. A caller who needs to know whether the link
    // was made has to ask GetParent afterwards.
    EXPECT_EQ(node->SetParent(grandchild), ResultOk);  // a cycle: nothing changes
    EXPECT_EQ(node->SetParent(node), ResultOk);
    NodeInterface* parent = nullptr;
    node->GetParent(&parent);
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(Children(child), (std::vector<NodeInterface*>{grandchild}));

    TestNode* unbound = TestNode::Make();
    // The two errors tell the sides apart: a node without a scene graph answers
    // ResultNotInitialized, whereas an unsuitable parent answers ResultInvalidPointer.
    EXPECT_EQ(unbound->SetParent(node), ResultNotInitialized);
    EXPECT_EQ(grandchild->SetParent(unbound), ResultInvalidPointer);  // no scene graph there
    SceneGraphInterface* other = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXSceneGraph, &other), ResultOk);
    // Now the would-be parent has a scene graph, but a different one. Parent and child must belong
    // to the same scene.
    unbound->Initialize(other);
    EXPECT_EQ(grandchild->SetParent(unbound), ResultInvalidPointer);
    EXPECT_EQ(Children(child), (std::vector<NodeInterface*>{grandchild}));
    other->Release();
    unbound->Release();
}

TEST_F(SceneNodeTest, RecursiveChildCountCountsEveryDescendantAndNoSibling) {
    TestNode *root = Node(), *a = Node(), *a1 = Node(), *a2 = Node(), *a21 = Node(), *b = Node(), *b1 = Node();
    a->SetParent(root);
    b->SetParent(root);
    a1->SetParent(a);
    a2->SetParent(a);
    a21->SetParent(a2);
    b1->SetParent(b);
    struct Case {
        // With the first argument 0 only direct children count. For a the recursive answer is 3
        // (a1, a2, a21); a walk that ran on to the sibling b would also count b and b1 and give 5.
        NodeInterface* node;
        uint32_t recursive, count;
    } cases[] = {{root, 0, 2}, {root, 1, 6}, {a, 0, 2}, {a, 1, 3}, {a21, 1, 0}, {b, 1, 1}};
    for (const Case& c : cases) {
        uint32_t count = 99;
        ASSERT_EQ(c.node->GetChildCount(c.recursive, &count), ResultOk);
        EXPECT_EQ(count, c.count);
    }
    EXPECT_EQ(root->GetChildCount(1, nullptr), ResultInvalidPointer);
}

TEST_F(SceneNodeTest, WorldMatricesFollowTheirAncestorsLazily) {
    TestNode *first = Node(), *second = Node(), *child = Node(), *grandchild = Node();
    Place(first, Translation(10, 0, 0));
    Matrix4 turned = Translation(0, 20, 0);
    // The quarter turn sends local x to world y while the translation stays at (0, 20, 0).
    turned.RotateLocalZ(float(M_PI / 2));
    Place(second, turned);
    Place(child, Translation(1, 0, 0));
    Place(grandchild, Translation(0, 2, 0));
    child->SetParent(first);
    grandchild->SetParent(child);
    ExpectNear(World(child).translation, 11, 0, 0, 1);
    ExpectNear(World(grandchild).translation, 11, 2, 0, 1);

    ASSERT_EQ(child->SetParent(second), ResultOk);  // re-parented: the subtree follows
    // In the child's space the grandchild lies at (1, 2, 0). The quarter turn makes that (-2, 1,
    // 0), and adding (0, 20, 0) gives (-2, 21, 0).
    ExpectNear(World(grandchild).translation, -2, 21, 0, 1);
    ExpectNear(World(child).xAxis, 0, 1, 0, 0);

    Place(second, Translation(5, 5, 5));  // nothing is called on the child or grandchild
    // Setting the new matrix also removed the turn, so the offsets simply add: (5, 5, 5) + (1, 0,
    // 0) + (0, 2, 0). Reading the grandchild has to notice a change two levels above it.
    ExpectNear(World(grandchild).translation, 6, 7, 5, 1);
    float* position = grandchild->GetWorldPositionPtr();
    EXPECT_EQ(position[0], 6.0f);
    Vector3 moved{0, 0, 3};
    ASSERT_EQ(child->SetLocalPosition(&moved), ResultOk);
    // The position replaces the child's old (1, 0, 0) and is not added to it: (5, 5, 5) + (0, 0,
    // 3) + (0, 2, 0) gives x = 5, where adding would give 6.
    ExpectNear(World(grandchild).translation, 5, 7, 8, 1);
    EXPECT_EQ(child->SetLocalPosition(nullptr), ResultInvalidPointer);
    EXPECT_EQ(child->SetLocalMatrix(nullptr), ResultInvalidPointer);
}

// A child's world matrix takes its local matrix without the numerical noise (a scale within the
// tolerance of 1), a root's takes it as it is; the local matrices stay as they were set.
TEST_F(SceneNodeTest, ChildWorldMatricesTakeTheLocalMatrixNormalisedAndLeaveItAsSet) {
    TestNode *parent = Node(), *child = Node();
    Matrix4 noisy;
    noisy.xAxis.x = noisy.yAxis.y = noisy.zAxis.z = 1.00005f;
    noisy.At(3, 0) = 7.0f;  // a bottom row that SetLocalMatrix drops
    Place(parent, noisy);
    Place(child, noisy);
    child->SetParent(parent);

    Matrix4 local;
    ASSERT_EQ(child->GetLocalMatrix(&local), ResultOk);
    EXPECT_EQ(local.xAxis.w, 0.0f);
    // Had the child's own scale gone in as set, the product would be 1.00005 squared, about
    // 1.0001.
    EXPECT_EQ(World(child).xAxis.x, 1.00005f);  // the parent's scale times the child's normalised 1
    EXPECT_EQ(World(parent).xAxis.x, 1.00005f);
    Matrix4* stored = nullptr;
    child->GetLocalMatrixPtr(&stored);
    EXPECT_EQ(stored->xAxis.x, 1.00005f);
    parent->GetLocalMatrixPtr(&stored);
    EXPECT_EQ(stored->xAxis.x, 1.00005f);

    // Written behind the node's back: with no change anywhere, nothing is recomputed.
    child->GetLocalMatrixPtr(&stored);
    // Writing through the pointer leaves no mark of a change, unlike SetLocalMatrix, so the stored
    // world matrix still counts as current and keeps x at 0.
    stored->translation.x = 4.0f;
    EXPECT_EQ(World(child).translation.x, 0.0f);
    child->UpdateWorld(0);  // a change: the next reader recomputes
    // The parent's scale applies to the child's translation: 1.00005 * 4 = 4.0002.
    EXPECT_NEAR(World(child).translation.x, 4.00020f, 1e-5f);
    EXPECT_EQ(stored->xAxis.x, 1.00005f);
}

TEST_F(SceneNodeTest, SpheresMergeIntoTheSmallestEnclosingOne) {
    // A sphere is its centre in x, y, z and its radius in w, and a negative radius marks it as
    // invalid. In the first case the two spheres span x from -1 to 4, so the merged one has centre
    // 1.5 and radius 2.5. In the last they span y from -1 to 7, giving centre 3 and radius 4.
    struct Case {
        Vector4 own, other, merged;
    } cases[] = {
        {{0, 0, 0, 1}, {3, 0, 0, 1}, {1.5f, 0, 0, 2.5f}},
        {{0, 0, 0, 1}, {5, 0, 0, -1}, {0, 0, 0, 1}},    // an invalid sphere changes nothing
        {{0, 0, 0, -1}, {5, 0, 0, 2}, {5, 0, 0, 2}},    // an invalid own sphere is replaced
        {{0, 0, 0, 5}, {1, 1, 0, 1}, {0, 0, 0, 5}},     // the other lies inside
        {{1, 0, 0, 1}, {0, 0, 0, 4}, {0, 0, 0, 4}},     // this lies inside the other
        {{0, 0, 0, 2}, {0, 0, 0, 2}, {0, 0, 0, 2}},
        {{0, 0, 0, 1}, {0, 4, 0, 3}, {0, 3, 0, 4}},
    };
    for (const Case& c : cases) {
        TestNode* node = Node();
        node->Base().BoundingSphere() = c.own;
        ASSERT_EQ(node->MergeBoundingSphere(&c.other), ResultOk);
        Vector4 merged;
        ASSERT_EQ(node->GetBoundingSphere(&merged), ResultOk);
        ExpectNear(merged, c.merged.x, c.merged.y, c.merged.z, c.merged.w);
    }
    // A null sphere is accepted and treated as nothing to merge.
    EXPECT_EQ(Node()->MergeBoundingSphere(nullptr), ResultOk);
}

TEST_F(SceneNodeTest, RecomputedBoundsAreMergedUpwardFromTheLeaves) {
    TestNode *root = Node(), *group = Node(), *left = Node(), *right = Node(), *after = Node();
    group->SetParent(root);
    after->SetParent(root);
    left->SetParent(group);
    right->SetParent(group);
    // Only the two leaves supply spheres. The group must merge them into (1.5, 0, 0) with radius
    // 2.5, and the root then takes that over unchanged, because its other child has nothing to
    // add.
    left->leafSphere = Vector4{0, 0, 0, 1};
    right->leafSphere = Vector4{3, 0, 0, 1};
    root->Base().BoundingSphere() = Vector4{100, 0, 0, 1};  // stale: dropped first

    ASSERT_EQ(root->RecomputeBounds(), ResultOk);
    Vector4 sphere;
    group->GetBoundingSphere(&sphere);
    ExpectNear(sphere, 1.5f, 0, 0, 2.5f);
    root->GetBoundingSphere(&sphere);
    ExpectNear(sphere, 1.5f, 0, 0, 2.5f);
    after->GetBoundingSphere(&sphere);
    // A node without a sphere of its own or below it stays invalid, which keeps it from pulling
    // its parent's bounds towards the origin.
    EXPECT_LT(sphere.w, 0.0f);
    group->RecomputeBounds();
    // The walk keeps its position in a cursor outside the nodes. Having finished the group's
    // subtree, it must stand on the group's next sibling for the caller to carry on.
    EXPECT_EQ(TraversalCursor(), after);  // the walk goes on with the next sibling
}

TEST_F(SceneNodeTest, ObserversAreToldWhenANodeGoesAway) {
    TestNode* observed = TestNode::Make();
    observed->Initialize(scene_);
    TestNode *keeps = Node(), *forgets = Node(), *other = Node();
    // This observer drops its registration from within the notification, so the pairs change while
    // they are being searched. The one registered after it must still be told.
    forgets->forgetsWhatGoes = true;
    ASSERT_TRUE(RegisterObserver(forgets, observed));
    ASSERT_TRUE(RegisterObserver(keeps, observed));
    ASSERT_TRUE(RegisterObserver(other, keeps));
    // Taken while the node is alive. Afterwards it serves only as an address to compare and as the
    // key for unregistering, and is not dereferenced.
    ComponentBase* const gone = static_cast<NodeInterface*>(observed);
    EXPECT_EQ(observed->Release(), 0u);
    EXPECT_EQ(forgets->gone, std::vector<ComponentBase*>{gone});
    EXPECT_EQ(keeps->gone, std::vector<ComponentBase*>{gone});
    // Observing an observer is no reason to be told: this one watches a node that is still alive.
    EXPECT_TRUE(other->gone.empty());
    // This observer did not unregister itself when told, so its pair is taken out here.
    UnregisterObserver(keeps, gone);
    UnregisterObserver(other, keeps);
}

// Among many pairs each is found wherever the removals before it moved it, a pair registered twice
// is told twice, and an object nobody observes is told nothing; the same when the registry's index
// could not be made and the pairs are walked instead.
TEST_F(SceneNodeTest, ObserversAmongManyPairsAreFoundAndToldOncePerPair) {
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed);
        // The registry also holds pairs that were there before the test, so every count below is
        // relative to this one.
        const uint32_t pairs = RegisteredPairCount();
        const AllocateHookFunction allocate = AllocateHook;
        // Only AllocateHook fails, which denies the registry its index. The pairs themselves can
        // still be stored, as the successful registrations show. A lambda without captures
        // converts to the plain function pointer the hook needs.
        if (!indexed) AllocateHook = [](size_t) -> void* { return nullptr; };
        TestNode* observed = TestNode::Make();
        observed->Initialize(scene_);
        TestNode* unobserved = TestNode::Make();
        unobserved->Initialize(scene_);
        std::vector<TestNode*> watchers;
        for (int i = 0; i < 300; ++i) {
            watchers.push_back(TestNode::Make());
            watchers.back()->Initialize(scene_);
            watchers.back()->forgetsWhatGoes = true;
            ASSERT_TRUE(RegisterObserver(watchers.back(), observed));
        }
        // The second registration is kept as a separate pair, not merged with the first.
        ASSERT_TRUE(RegisterObserver(watchers[4], observed));
        AllocateHook = allocate;
        // Removes the odd watchers from the back, 299 down to 1, which takes out 150 of the 301
        // pairs and leaves gaps throughout.
        for (int i = 299; i > 0; i -= 2) UnregisterObserver(watchers[i], observed);
        // Binding a node to a scene registers a pair too: 2 for the two targets and 300 for the
        // watchers. The 151 are the observer pairs left, 301 - 150.
        EXPECT_EQ(RegisteredPairCount(), pairs + 2 + 300 + 151);

        EXPECT_EQ(unobserved->Release(), 0u);
        for (TestNode* watcher : watchers) EXPECT_TRUE(watcher->gone.empty());
        ComponentBase* const gone = static_cast<NodeInterface*>(observed);
        EXPECT_EQ(observed->Release(), 0u);
        for (int i = 0; i < 300; ++i) {
            // Odd watchers were unregistered and hear nothing, number 4 was registered twice and
            // hears twice, and the other even ones hear once.
            const std::vector<ComponentBase*> told(i % 2 ? 0 : i == 4 ? 2 : 1, gone);
            EXPECT_EQ(watchers[i]->gone, told) << "watcher " << i;
        }
        // The two targets took their scene pairs with them and the told watchers dropped theirs,
        // so only the watchers' own 300 scene pairs remain.
        EXPECT_EQ(RegisteredPairCount(), pairs + 300);
        for (TestNode* watcher : watchers) watcher->Release();
        EXPECT_EQ(RegisteredPairCount(), pairs);
    }
}

TEST_F(SceneNodeTest, NodesForgetASceneGraphThatGoesAway) {
    SceneGraphInterface* scene = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXSceneGraph, &scene), ResultOk);
    TestNode *first = TestNode::Make(), *second = TestNode::Make();
    first->Initialize(scene);
    second->Initialize(scene);
    second->SetParent(first);
    second->Release();  // the parent holds it
    const uint32_t pairs = RegisteredPairCount();
    // Reaches zero with two nodes still bound, which shows that a node holds no counted reference
    // to its scene.
    EXPECT_EQ(scene->Release(), 0u);
    for (TestNode* node : {first, second}) {
        SceneGraphInterface* found = nullptr;
        // The nodes must have cleared their link when the scene went; otherwise this would hand
        // out a pointer to a destroyed object.
        EXPECT_EQ(node->GetSceneGraph(&found), ResultNotInitialized);
        uint32_t stamped = 0;
        EXPECT_EQ(node->IsStamped(&stamped), ResultNotInitialized);
    }
    // One pair per node disappears with the scene, so the nodes' later destruction has nothing of
    // it left to remove.
    EXPECT_EQ(RegisteredPairCount(), pairs - 2);
    first->Release();  // frees the second too
    EXPECT_EQ(TestNode::alive, 0);
}

TEST_F(SceneNodeTest, DestroyingAParentLeavesHeldChildrenAsRoots) {
    TestNode *parent = TestNode::Make(), *kept = Node(), *owned = TestNode::Make();
    parent->Initialize(scene_);
    owned->Initialize(scene_);
    kept->SetParent(parent);
    owned->SetParent(parent);
    owned->Release();  // the parent holds it now
    const int aliveBefore = TestNode::alive;
    EXPECT_EQ(parent->Release(), 0u);
    // The parent and the child that only it held are gone. The other child survives on the test's
    // reference.
    EXPECT_EQ(TestNode::alive, aliveBefore - 2);
    // Preset to the address of the destroyed parent, so a link that was left in place or not
    // written would show as non-null.
    NodeInterface* link = parent;
    kept->GetParent(&link);
    EXPECT_EQ(link, nullptr);
    // The freed child was this one's next sibling, so that link has to be cleared along with the
    // parent's.
    kept->GetNextSibling(&link);
    EXPECT_EQ(link, nullptr);
}

TEST_F(SceneNodeTest, GetParentAndOtherLinksAddNoReference) {
    TestNode *parent = Node(), *child = Node();
    child->SetParent(parent);
    NodeInterface* link = nullptr;
    child->GetParent(&link);
    child->GetPreviousSibling(&link);
    parent->GetFirstChild(&link);
    // Two means the test's reference and the one just added, so neither the child nor the three
    // getters above hold one on the parent.
    EXPECT_EQ(parent->AddRef(), 2u);
    EXPECT_EQ(parent->Release(), 1u);
    EXPECT_EQ(child->AddRef(), 3u);  // the test's and the parent's
    child->Release();
    EXPECT_EQ(child->GetParent(nullptr), ResultInvalidPointer);

    SceneGraphInterface* scene = nullptr;
    ASSERT_EQ(child->GetSceneGraph(&scene), ResultOk);  // this one does
    EXPECT_EQ(scene, scene_);
    // One reference is left even though two nodes are bound to the scene.
    EXPECT_EQ(scene->Release(), 1u);
}

TEST_F(SceneNodeTest, NodeAnswersItsInterfacesAndFixedValues) {
    TestNode* node = Node();
    for (const ComponentGuid* id : {&IID_ComponentBase, &NodeInterface::kIid, &SceneResourceInterface::kIid}) {
        void* face = nullptr;
        ASSERT_EQ(node->QueryInterface(id, &face), ResultOk);
        // All three ids must lead to the same address, the node's NodeInterface part, so that
        // pointers obtained under different ids can be compared.
        EXPECT_EQ(face, static_cast<void*>(static_cast<NodeInterface*>(node)));
        node->Release();
    }
    void* face = nullptr;
    EXPECT_EQ(node->QueryInterface(&UserPropertyListInterface::kIid, &face), ResultUnsupported);

    // Filled with a non-zero translation first, to prove that the call overwrites it.
    Matrix4 fixed = Translation(1, 2, 3);
    ASSERT_EQ(node->GetFixedMatrix(&fixed), ResultOk);
    EXPECT_EQ(fixed.translation.x, 0.0f);
    EXPECT_EQ(node->Reserved(1, 2), ResultNotDefined);
    EXPECT_EQ(node->GetNodeValue(), 0u);
    node->SetNodeValue(42);
    EXPECT_EQ(node->GetNodeValue(), 42u);
    Vector4 sphere;
    node->GetBoundingSphere(&sphere);
    // A new node starts with the invalid sphere, so the first merge replaces it instead of
    // enclosing the origin.
    ExpectNear(sphere, 0, 0, 0, -1);
}

TEST_F(SceneNodeTest, PropertyListIsMadeOnceWithABlank) {
    TestNode* node = Node();
    UserPropertyListInterface *first = nullptr, *second = nullptr;
    ASSERT_EQ(node->GetUserPropertyList(&first), ResultOk);
    ASSERT_EQ(node->GetUserPropertyList(&second), ResultOk);
    EXPECT_EQ(first, second);
    TextString text;
    first->GetText(&text);
    // A new list holds a single blank, not an empty string.
    EXPECT_STREQ(text.Text(), " ");
    first->Release();
    EXPECT_EQ(second->Release(), 1u);  // the node's
    // Setting null drops the list that the node created on the first request.
    ASSERT_EQ(node->SetUserPropertyList(nullptr), ResultOk);
    EXPECT_EQ(node->GetUserPropertyList(nullptr), ResultInvalidPointer);
}

TEST_F(SceneNodeTest, ParameterBlocksChainBehindTheFirst) {
    TestNode* node = Node();
    EXPECT_EQ(node->GetParameterChain(), nullptr);
    EXPECT_EQ(node->AppendParameter(nullptr), ResultInvalidPointer);
    auto* first = new TestParameter();
    auto* second = new TestParameter();
    // A new component starts without references, so this makes the test an owner; the last line
    // depends on that when it expects 0.
    first->AddRef();
    second->AddRef();
    ASSERT_EQ(node->AppendParameter(first), ResultOk);
    ASSERT_EQ(node->AppendParameter(second), ResultOk);
    EXPECT_EQ(first->Next(), second);
    ModifierParamInterface* chain = node->GetParameterChain();
    EXPECT_EQ(chain, first);
    // GetParameterChain adds a reference for its caller, unlike the parent and sibling getters.
    chain->Release();

    // Initializing with null also succeeds and unbinds: the first block loses its scene graph and
    // cannot be stamped until the node is bound again.
    ASSERT_EQ(node->Initialize(nullptr), ResultOk);  // passed on to the chain's head
    EXPECT_EQ(first->Stamp(), ResultNotInitialized);
    ASSERT_EQ(node->Initialize(scene_), ResultOk);
    EXPECT_EQ(first->Stamp(), ResultOk);
    // From here the second block lives only through the first. Once the node lets go of the chain,
    // the test holds the last reference to the first block, and its release frees both.
    second->Release();
    ASSERT_EQ(node->SetParameterChain(nullptr), ResultOk);
    EXPECT_EQ(first->Release(), 0u);
}

TEST_F(SceneNodeTest, StampAndPriorityReachTheChildren) {
    TestNode *parent = Node(), *child = Node(), *grandchild = Node();
    child->SetParent(parent);
    grandchild->SetParent(child);
    ASSERT_EQ(parent->Stamp(), ResultOk);
    for (TestNode* node : {parent, child, grandchild}) {
        uint32_t stamped = 0;
        ASSERT_EQ(node->IsStamped(&stamped), ResultOk);
        EXPECT_EQ(stamped, 1u);
    }
    // The flags are those of the scene's priority: pass on, then lower only. 100 with 0, 0 stays
    // on the parent, 50 with 1, 1 brings the grandchild from 256 to 50, and 300 with 1, 1 cannot
    // raise it again.
    parent->SetPriority(100, 0, 0);
    EXPECT_EQ(child->GetPriority(), 256u);
    parent->SetPriority(50, 1, 1);
    EXPECT_EQ(grandchild->GetPriority(), 50u);
    child->SetPriority(300, 1, 1);
    EXPECT_EQ(grandchild->GetPriority(), 50u);
}

// Tasks that do nothing, for the scheduler to hold.
class IdleTask final : public Component<IdleTask, SchedulerTaskInterface> {
public:
    ResultCode Execute(TaskCall*, ComponentBase*, int32_t, SchedulerInterface*) override { return ResultOk; }
};

TEST_F(SceneNodeTest, TasksAreRemovedFromTheSchedulerByKey) {
    TimedTaskManager* timed = nullptr;
    ASSERT_EQ(scheduler_->GetTimedTaskManager(&timed), ResultOk);
    auto* task = new IdleTask();
    task->AddRef();
    int32_t ids[3] = {};
    for (int32_t& id : ids)
        ASSERT_EQ(timed->Register(1000, kRelativeTime, 0, 0, kRepeatInTime, task, nullptr, 0, &id), ResultOk);
    timed->Release();

    TestNode* node = Node();
    // The node files task ids under a key chosen by the caller, and several ids may share one. Key
    // 1 covers the first and third task here, key 2 the second.
    ASSERT_EQ(node->AddTask(uint32_t(ids[0]), 1), ResultOk);
    ASSERT_EQ(node->AddTask(uint32_t(ids[1]), 2), ResultOk);
    ASSERT_EQ(node->AddTask(uint32_t(ids[2]), 1), ResultOk);
    ASSERT_EQ(node->RemoveTasks(1), ResultOk);
    EXPECT_EQ(scheduler_->RemoveTask(ids[0]), ResultTaskNotFound);  // already gone
    EXPECT_EQ(scheduler_->RemoveTask(ids[2]), ResultTaskNotFound);
    // Having no entry under a key is not an error.
    EXPECT_EQ(node->RemoveTasks(1), ResultOk);

    ASSERT_EQ(node->AddTask(999, 3), ResultOk);  // unknown to the scheduler: the removal stops there
    // The second task is now filed under keys 2 and 3 at once.
    ASSERT_EQ(node->AddTask(uint32_t(ids[1]), 3), ResultOk);
    EXPECT_EQ(node->RemoveTasks(3), ResultTaskNotFound);
    ASSERT_EQ(node->RemoveAllTasks(), ResultTaskNotFound);  // every entry goes all the same
    // The second task really left the scheduler, so the failure over the unknown id 999 did not
    // keep RemoveAllTasks from handling the other entries.
    EXPECT_EQ(scheduler_->RemoveTask(ids[1]), ResultTaskNotFound);
    EXPECT_EQ(node->RemoveAllTasks(), ResultOk);
    task->Release();
}

TEST_F(SceneNodeTest, TasksOfANodeWithoutSceneGraphAreOnlyForgotten) {
    TestNode* node = TestNode::Make();
    ASSERT_EQ(node->AddTask(5, 1), ResultOk);
    // Without a scene graph there is no way to the scheduler, so the entry is just dropped and the
    // unknown id 5 causes no failure.
    EXPECT_EQ(node->RemoveTasks(1), ResultOk);
    EXPECT_EQ(node->RemoveAllTasks(), ResultOk);
    ASSERT_EQ(node->AddTask(6, 1), ResultOk);
    node->Release();  // frees the entry left
}

TEST_F(SceneNodeTest, RegistryThatCannotGrowKeepsItsPairs) {
    std::vector<TestNode*> registered;
    while (RegisteredPairCount() % 10 != 0) registered.push_back(Node());
    // The loop above stops at a count divisible by ten, where this test expects the next
    // registration to need a larger block.
    const uint32_t pairs = RegisteredPairCount();
    TestNode* node = TestNode::Make();
    const ReallocateHookFunction realloc = ReallocateHook;
    ReallocateHook = [](void*, size_t) -> void* { return nullptr; };
    // Binding needs a registry pair to hear of the scene's end. If the pair cannot be stored, the
    // node must stay unbound, which the next checks confirm.
    EXPECT_EQ(node->Initialize(scene_), ResultOutOfMemory);
    ReallocateHook = realloc;
    SceneGraphInterface* found = nullptr;
    EXPECT_EQ(node->GetSceneGraph(&found), ResultNotInitialized);
    EXPECT_EQ(RegisteredPairCount(), pairs);
    // The failed attempt leaves the node fit for another, and the retry adds exactly one pair.
    ASSERT_EQ(node->Initialize(scene_), ResultOk);
    EXPECT_EQ(RegisteredPairCount(), pairs + 1);
    node->Release();
    EXPECT_EQ(RegisteredPairCount(), pairs);
}

// Registering the nodes of a large scene resizes the registry a few times only: it doubles.
TEST_F(SceneNodeTest, TheRegistryDoublesAsItGrows) {
    std::vector<TestNode*> nodes;
    // All nodes are made before the hook is replaced, so only the resizes caused by binding them
    // are counted.
    for (int i = 0; i < 20000; ++i) nodes.push_back(TestNode::Make());
    // Static because a lambda that converts to a plain function pointer cannot capture a local. It
    // is set apart from its declaration so that a repeated run starts at 0 again.
    static int resizes;
    resizes = 0;
    const ReallocateHookFunction realloc = ReallocateHook;
    ReallocateHook = [](void* block, size_t size) -> void* {
        ++resizes;
        return std::realloc(block, size);
    };
    for (TestNode* node : nodes) ASSERT_EQ(node->Initialize(scene_), ResultOk);
    ReallocateHook = realloc;
    // Doubling from 10 reaches 20480 in eleven steps, so 20000 nodes fit the limit. Growing by ten
    // pairs at a time would take about 2000 resizes.
    EXPECT_LE(resizes, 12);
    for (TestNode* node : nodes) node->Release();
}

TEST_F(SceneNodeTest, ScratchListGrowsAndResets) {
    TestNode* node = Node();
    // The same node may be listed repeatedly; each call adds an entry.
    for (uint32_t i = 0; i < 100; ++i) ASSERT_TRUE(AppendScratchModel(node));
    EXPECT_EQ(ScratchModelCount(), 100u);
    EXPECT_EQ(ScratchModel(99), node);
    // The index just past the end answers null, so a reader may probe without checking the count
    // first.
    EXPECT_EQ(ScratchModel(100), nullptr);
    EmptyScratchModels();
    EXPECT_EQ(ScratchModelCount(), 0u);
    // The list must accept entries again after being emptied.
    EXPECT_TRUE(AppendScratchModel(node));
    // The list outlives the test, so it is freed here and the next user starts from a count of 0.
    FreeScratchModels();
    EXPECT_EQ(ScratchModelCount(), 0u);
}

}  // namespace
