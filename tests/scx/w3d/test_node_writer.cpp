// The node writer: the header every node block begins with, the kinds' own fields, parents named
// through the node palette, and the blocks of a model node's modifier parameters.

#include <string>
#include <vector>

#include "element_writer_fixture.h"
#include "scx/scene/group_node.h"
#include "scx/scene/light_node.h"
#include "scx/scene/light_resource.h"
#include "scx/scene/model_node.h"
#include "scx/scene/modifier_param_base.h"
#include "scx/scene/user_property_list.h"
#include "scx/scene/view_interface.h"
#include "scx/w3d/block_types.h"

namespace {

using namespace scx;
using namespace w3d_test;

// Fixture for the node writer's tests. Nodes made through Node() also get an entry in the node
// palette, because the writer finds a parent's name there and not on the node itself; a test that
// wants a node without a name uses Make() directly.
class NodeWriterTest : public ElementWriterTest {
protected:
    // The base fixture is set up before the writer is made, and each test starts with a fresh node
    // writer and an empty queue.
    void SetUp() override {
        ElementWriterTest::SetUp();
        MakeWriter(clsid::CSCXWriterNode);
    }

    // A node of the class, named in the node palette, below `parent` when one is given.
    template <typename T>
    T* Node(const ComponentGuid& classId, const char* name, NodeInterface* parent = nullptr) {
        T* node = Make<T>(classId);
        // The entry is needed before any child of this node is added to the writer: a parent
        // missing from the palette makes AddEntry answer ResultCannotFind.
        Place(kNodePalette, name, node);
        // Without a parent the node stays a root, and its block then carries an empty parent name.
        if (parent) {
            EXPECT_EQ(node->SetParent(parent), ResultOk);
        }
        // The pointer is returned plain, and the tests use it without releasing it.
        return node;
    }
};

// The header of a node block as read back: name, parent name, user properties, local matrix.
struct NodeHeader {
    std::string name, parent, properties;
    std::vector<float> matrix;
};

// Reads the fields in the order the writer lays them down, so the stream has to stand at the start
// of a block. Afterwards it stands at the first field of the node's own kind. Failures are
// reported with EXPECT, since gtest's ASSERT macros need a function returning void.
NodeHeader ReadHeader(BitStreamInterface* stream) {
    NodeHeader header;
    // Pointers to the three members let one loop read them in block order: name, parent,
    // properties.
    for (std::string* text : {&header.name, &header.parent, &header.properties}) {
        TextString read;
        EXPECT_EQ(stream->ReadString(&read), ResultOk);
        *text = read.Text() ? read.Text() : "";
    }
    // Sixteen floats with the translation in the last four: a move by (1, 2, 3) shows up as 1, 2,
    // 3, 1 at indices 12 to 15.
    header.matrix.resize(16);
    for (float& value : header.matrix) EXPECT_EQ(stream->ReadF32(&value), ResultOk);
    return header;
}

// Builds the chain root, lamp, box, one node of each kind, and compares whole blocks, so a field
// added, dropped or moved in any of them fails the test.
TEST_F(NodeWriterTest, EachKindWritesItsBlock) {
    auto* sun = Make<LightResourceInterface>(clsid::CSCXLightResource);
    // The lamp refers to the light by palette index, but its block carries the entry's name,
    // "sun", which stays meaningful outside this scene.
    const uint32_t sunIndex = Place(kLightPalette, "sun", sun);
    const uint32_t shaderIndex = Place(kShaderPalette, "chrome", sun);  // only its name is read

    auto* root = Node<NodeInterface>(clsid::CSCXGroup, "root");
    auto* lamp = Node<LightNodeInterface>(clsid::CSCXLight, "lamp", root);
    ASSERT_EQ(lamp->SetResourceIndex(sunIndex), ResultOk);
    // Only the translation is assigned; the rest of the expected matrix is the identity a new
    // Matrix4 holds.
    Matrix4 moved;
    moved.translation = Vector4{1.0f, 2.0f, 3.0f, 1.0f};
    ASSERT_EQ(lamp->SetLocalMatrix(&moved), ResultOk);
    auto* box = Node<ModelNodeInterface>(clsid::CSCXModel, "box", lamp);
    ASSERT_EQ(box->SetShaderIndex(shaderIndex), ResultOk);
    box->SetSideMode(3);
    const TextString style("boxStyle");
    ASSERT_EQ(box->SetStyleName(&style), ResultOk);
    UserPropertyListInterface* properties = nullptr;
    // The list comes with a reference for the caller, hence the Release below. The text stays with
    // the node and replaces the single space that untouched properties give.
    ASSERT_EQ(box->GetUserPropertyList(&properties), ResultOk);
    const TextString text("mass=2");
    ASSERT_EQ(properties->SetText(&text), ResultOk);
    properties->Release();

    ASSERT_EQ(Add(root, "root"), ResultOk);
    ASSERT_EQ(Add(lamp, "lamp"), ResultOk);
    ASSERT_EQ(Add(box, "box"), ResultOk);
    const std::vector<WrittenBlock> blocks = Drain();
    // Has to stop the test on a mismatch, as the loop below indexes the three expected entries by
    // the number of blocks.
    ASSERT_EQ(blocks.size(), 3u);

    const struct {
        uint32_t type;
        std::vector<uint8_t> bytes;
    } expected[] = {
        // A root has an empty parent name; untouched user properties are a single space.
        {block_type::GroupNodeBlock, Golden().Str("root").Str("").Str(" ").Identity().Bytes()},
        {block_type::LightNodeBlock,
         Golden()
             .Str("lamp")
             .Str("root")
             .Str(" ")
             .Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1})
             .Str("sun")
             .Bytes()},
        // No model resource: an empty resource name.
        {block_type::ModelNodeBlock,
         Golden().Str("box").Str("lamp").Str("mass=2").Identity().Str("").Str("boxStyle").U32(3).Str("chrome").Bytes()},
    };
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].type, expected[i].type) << i;
        EXPECT_EQ(blocks[i].priority, 0u);
        EXPECT_EQ(blocks[i].bytes, expected[i].bytes) << i;
    }
}

// A child may be written before its parent: the parent's name comes from the palette, not from
// blocks already queued.
TEST_F(NodeWriterTest, ParentChainIsNamedInPaletteOrder) {
    const char* names[] = {"n0", "n1", "n2", "n3", "n4", "n5"};
    std::vector<NodeInterface*> chain;
    for (const char* name : names)
        chain.push_back(Node<NodeInterface>(clsid::CSCXGroup, name, chain.empty() ? nullptr : chain.back()));
    // Entries reach the writer in palette order; here the deepest node comes first.
    for (size_t i = chain.size(); i-- > 0;) ASSERT_EQ(Add(chain[i], names[i]), ResultOk);

    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), chain.size());
    for (size_t k = 0; k < blocks.size(); ++k) {
        // Blocks come out in the order added, so block 0 is n5 with parent n4, and block 5 is n0,
        // the root, with an empty parent name.
        const size_t node = chain.size() - 1 - k;
        Held<BitStreamInterface> reader = ReaderOf(blocks[k].bytes);
        const NodeHeader header = ReadHeader(reader.get());
        EXPECT_EQ(header.name, names[node]);
        EXPECT_EQ(header.parent, node == 0 ? "" : names[node - 1]);
    }
}

// Guards against a stale lookup: whatever the writer remembers of the palette from the first entry
// must not hide a node placed there later.
TEST_F(NodeWriterTest, ParentFoundAfterThePaletteChanged) {
    auto* first = Node<NodeInterface>(clsid::CSCXGroup, "first");
    auto* child = Node<NodeInterface>(clsid::CSCXGroup, "child", first);
    ASSERT_EQ(Add(child, "child"), ResultOk);
    // A new parent placed in the palette after the writer last looked at it.
    auto* second = Node<NodeInterface>(clsid::CSCXGroup, "second");
    ASSERT_EQ(child->SetParent(second), ResultOk);
    ASSERT_EQ(Add(child, "child"), ResultOk);

    // Both blocks are drained only now, after the parent changed, yet the first still names the
    // old one: a block's content is fixed when its entry is added.
    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), 2u);
    Held<BitStreamInterface> before = ReaderOf(blocks[0].bytes);
    Held<BitStreamInterface> after = ReaderOf(blocks[1].bytes);
    EXPECT_EQ(ReadHeader(before.get()).parent, "first");
    EXPECT_EQ(ReadHeader(after.get()).parent, "second");
}

TEST_F(NodeWriterTest, FailedEntriesQueueNothing) {
    auto* outsider = Make<NodeInterface>(clsid::CSCXGroup);  // in no palette
    // The orphan has its own palette entry; only its parent lacks one, so the failure comes from
    // the parent lookup.
    auto* orphan = Node<NodeInterface>(clsid::CSCXGroup, "orphan", outsider);
    auto* lamp = Node<LightNodeInterface>(clsid::CSCXLight, "lamp");
    // The node accepts an index without an entry behind it; the failure appears only when the node
    // is written.
    ASSERT_EQ(lamp->SetResourceIndex(7), ResultOk);  // no such light entry
    auto* sun = Make<LightResourceInterface>(clsid::CSCXLightResource);
    const TextString name("x");
    const struct {
        const char* what;
        ComponentBase* resource;
        const TextString* name;
        ResultCode expected;
    } cases[] = {
        {"null resource", nullptr, &name, ResultInvalidPointer},
        {"null name", orphan, nullptr, ResultInvalidPointer},
        {"no node", sun, &name, ResultUnsupported},
        {"parent outside the palette", orphan, &name, ResultCannotFind},
    };
    // Calls AddEntry directly so that null pointers can be passed for the resource and the name.
    for (const auto& c : cases) EXPECT_EQ(writer_->AddEntry(c.resource, c.name), c.expected) << c.what;
    // Only failure is required here, not a particular code.
    EXPECT_TRUE(Failed(Add(lamp, "lamp")));
    // Nothing was drained in between, so this one check covers all five failed entries.
    EXPECT_TRUE(Drain().empty());
}

// A modifier-parameter block of no particular kind.
class PlainParameter final : public Component<PlainParameter, ModifierParamBase<>> {};

// Unlike the failures above, this one leaves a block behind: the model node's block is queued
// before its parameters are tried, and is not taken back. A failed AddEntry therefore does not
// mean that the queue is unchanged.
TEST_F(NodeWriterTest, ModelNodeBlockStaysQueuedWhenItsParametersCannotBeWritten) {
    auto* box = Node<ModelNodeInterface>(clsid::CSCXModel, "box");
    const TextString style("s");
    ASSERT_EQ(box->SetStyleName(&style), ResultOk);
    Held<PlainParameter> parameter = New<PlainParameter>();
    ASSERT_EQ(box->AppendParameter(parameter.get()), ResultOk);
    // No writer of modifier parameters is registered.
    EXPECT_EQ(Add(box, "box"), ResultUnsupported);
    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].type, block_type::ModelNodeBlock);
}

// Sets the view's fields to distinct values where it can, so that two swapped fields show up in
// the byte comparison.
TEST_F(NodeWriterTest, ViewBlockCarriesProjectionClearFogAndNodeNames) {
    auto* root = Node<NodeInterface>(clsid::CSCXGroup, "root");
    auto* camera = Node<SCXView>(clsid::CSCXView, "camera", root);
    auto* outsider = Make<SCXView>(clsid::CSCXView);  // in no palette: written without a name
    ASSERT_EQ(camera->SetRootNode(root), ResultOk);
    // A next view outside the palette is written as an empty name and the entry succeeds, whereas
    // a parent outside it fails the entry.
    ASSERT_EQ(camera->SetNextView(outsider), ResultOk);
    ASSERT_EQ(camera->SetAttachedNode(root), ResultOk);
    // Projection mode, fog switch and fog mode share one flag word in the block, expected below as
    // 1 + 4 + 16 = 21.
    ASSERT_EQ(camera->SetProjectionMode(kOrthographic), ResultOk);
    ASSERT_EQ(camera->SetFogEnabled(1), ResultOk);
    ASSERT_EQ(camera->SetFogMode(2), ResultOk);
    ASSERT_EQ(camera->SetNearClip(2.0f), ResultOk);
    ASSERT_EQ(camera->SetFarClip(500.0f), ResultOk);
    ASSERT_EQ(camera->SetFieldOfView(60.0f), ResultOk);
    ASSERT_EQ(camera->SetOffset(5.0f, 6.0f), ResultOk);
    ASSERT_EQ(camera->SetSize(320.0f, 240.0f), ResultOk);
    ASSERT_EQ(camera->SetClearEnabled(kBufferColor, 1), ResultOk);
    // With depth off, the mask of cleared buffers is kBufferColor alone, but the depth value 0.5
    // set below is still written.
    ASSERT_EQ(camera->SetClearEnabled(kBufferDepth, 0), ResultOk);
    const float sky[4] = {0.25f, 0.5f, 0.75f, 1.0f};  // four floats, of which three are kept
    ASSERT_EQ(camera->SetClearValue(kBufferColor, sky), ResultOk);
    const float depth = 0.5f;
    ASSERT_EQ(camera->SetClearValue(kBufferDepth, &depth), ResultOk);
    ASSERT_EQ(camera->SetOrthoHeight(7.0f), ResultOk);
    ASSERT_EQ(camera->SetFogColor(0.1f, 0.2f, 0.3f, 0.4f), ResultOk);
    ASSERT_EQ(camera->SetFogStart(10.0f), ResultOk);
    ASSERT_EQ(camera->SetFogEnd(90.0f), ResultOk);
    // The accumulation and stencil values are never set here. They are read back from the view, so
    // the expected bytes follow its defaults instead of repeating them.
    float accumulation[3] = {};
    ASSERT_EQ(camera->GetClearValue(kBufferAccumulation, accumulation), ResultOk);
    int32_t stencil = 0;
    ASSERT_EQ(camera->GetClearValue(kBufferStencil, &stencil), ResultOk);

    ASSERT_EQ(Add(camera, "camera"), ResultOk);
    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].type, block_type::ViewNodeBlock);
    // The three names near the end are the root node, the next view and the attached node; the
    // empty one in the middle is the view without a palette entry.
    const std::vector<uint8_t> expected = Golden()
                                              .Str("camera")
                                              .Str("root")
                                              .Str(" ")
                                              .Identity()
                                              .U32(1u | 4u | 2u << 3)
                                              .Floats({2.0f, 500.0f, 60.0f, 5.0f, 6.0f, 320.0f, 240.0f})
                                              .U32(kBufferColor)
                                              .Floats({0.25f, 0.5f, 0.75f, 1.0f})
                                              .Floats({accumulation[0], accumulation[1], accumulation[2], 1.0f})
                                              .F32(0.5f)
                                              .U32(uint32_t(stencil))
                                              .Str("root")
                                              .Str("")
                                              .Str("root")
                                              .F32(7.0f)
                                              .Floats({0.1f, 0.2f, 0.3f, 0.4f, 10.0f, 90.0f})
                                              .Bytes();
    EXPECT_EQ(blocks[0].bytes, expected);
    // The view holds references on both; let them go before the scene is torn down.
}

}  // namespace
