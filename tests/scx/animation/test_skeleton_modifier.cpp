/*
 * Exercises skeleton modifiers and their parameter blocks through the public interfaces, with
 * models, motions and a recording render layer as surroundings. Most tests wrap a modifier in a
 * small holder that gives it two bones and a model, then write weights, attach a block, render or
 * bind a motion, and compare result codes as well as values. Objects are reference counted by
 * hand, so each test pairs what it makes with a release or leaves that to the holder. Tests that
 * replace the global line drawer factory must put the old one back after their last modifier is
 * gone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "animation_scene.h"
#include "math_expect.h"
#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_track_mixer.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skeleton_mixer.h"
#include "scx/animation/skeleton_modifier.h"
#include "scx/animation/skinning_system.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/debug_line_drawer.h"
#include "scx/scene/model_node.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/render_update_set.h"
#include "scx/scene/resolution_controller.h"
#include "scx/scene/palette.h"
#include "support/render_recorder.h"
#include "test_node.h"

namespace {

using namespace animation_testing;
using math_expect::Near;
using scx::ResultCode;
using scx::SkeletonDataInterface;
using scx::SkeletonInterface;
using scx::SkeletonParamInterface;

using SkeletonModifierTest = AnimationSceneTest;

// Starts from a null pointer because a refused query may leave the out value untouched; a failure
// therefore gives null and not garbage. The caller owns the reference it gets back. The result
// code is copied out when a place for it is passed.
template <typename T>
T* Query(scx::ComponentBase* object, const scx::ComponentGuid& id, ResultCode* result = nullptr) {
    T* face = nullptr;
    const ResultCode answer = object->QueryInterface(&id, reinterpret_cast<void**>(&face));
    if (result) *result = answer;
    return face;
}

// Runs both orders, so that each mode is once the one asked for first and once the one refused
// afterwards. The refusal must hold for blocks as well as for modifiers, and it must not change
// the mode that IsKeyFrameMode reports.
TEST_F(SkeletonModifierTest, TheFirstModeQueryFixesTheMode) {
    for (const bool keyFrameFirst : {true, false}) {
        const scx::ComponentGuid& first = keyFrameFirst ? scx::kKeyFrameInterfaceId : SkeletonInterface::kIid;
        const scx::ComponentGuid& other = keyFrameFirst ? SkeletonDataInterface::kIid : scx::kKeyFrameInterfaceId;
        SkeletonInterface* modifier = MakeModifier(first);
        // The variable holds its own address as a marker that is neither null nor a real
        // interface, so an untouched out value can be told from one set to null.
        void* face = &face;  // a refused mode leaves the out alone
        EXPECT_EQ(modifier->QueryInterface(&other, &face), scx::ResultUnsupported);
        EXPECT_EQ(face, &face);
        // A class id is no mode at all. It gets the same result code as the refused mode, but here
        // the out value is cleared to null, which the next check tells apart from the marker.
        EXPECT_EQ(modifier->QueryInterface(&scx::clsid::CSCXSkeletonModifier, &face), scx::ResultUnsupported);
        EXPECT_EQ(face, nullptr);
        EXPECT_EQ(modifier->QueryInterface(&scx::ModifierInterface::kIid, nullptr), scx::ResultInvalidPointer);
        EXPECT_EQ(modifier->IsKeyFrameMode(), keyFrameFirst ? 1u : 0u);
        // Only a key-frame modifier without bones gets the root bone "key".
        EXPECT_EQ(modifier->GetBoneCount(), keyFrameFirst ? 1 : 0);
        modifier->Release();

        SkeletonParamInterface* block = MakeBlock(keyFrameFirst ? scx::kKeyFrameParamInterfaceId
                                                                : SkeletonParamInterface::kIid);
        face = &face;
        EXPECT_EQ(block->QueryInterface(keyFrameFirst ? &SkeletonParamInterface::kIid : &scx::kKeyFrameParamInterfaceId,
                                        &face),
                  scx::ResultUnsupported);
        EXPECT_EQ(block->IsKeyFrameMode(), keyFrameFirst ? 1u : 0u);
        block->Release();
    }
    SkeletonInterface* keyFrame = MakeModifier(scx::kKeyFrameInterfaceId);
    scx::AuthorBone key;
    SkeletonDataInterface* data = nullptr;
    // Key-frame mode shuts out the bone data interface, so the root bone checked below was not put
    // there by this test.
    EXPECT_EQ(keyFrame->QueryInterface(&SkeletonDataInterface::kIid, reinterpret_cast<void**>(&data)),
              scx::ResultUnsupported);
    scx::SharedText name;
    ASSERT_EQ(keyFrame->GetSkinningSystem()->GetBoneName(0, &name), scx::ResultOk);
    EXPECT_STREQ(name.Narrow(), "key");
    keyFrame->Release();
}

// A skeleton modifier with two bones over model data of one mesh of `vertices` vertices.
struct WeightedModifier {
    SkeletonInterface* modifier = nullptr;
    SkeletonDataInterface* data = nullptr;
    scx::ModelDataInterface* model = nullptr;

    // Takes over the caller's references to both the modifier and the model data, since the
    // destructor releases them. Callers can thus pass the results of MakeModifier and
    // MakeModelData directly, and must not release them again.
    WeightedModifier(AnimationSceneTest& test, scx::SkeletonInterface* made, scx::ModelDataInterface* modelData)
        : modifier(made), model(modelData) {
        // The query comes first because the bones are set through this interface. It also fixes
        // the modifier in skeleton mode if that had not happened yet.
        data = Query<SkeletonDataInterface>(modifier, SkeletonDataInterface::kIid);
        // The second argument is the parent's index, with -1 for a root, so Tip at index 1 hangs
        // from Root at index 0 and the parent is set before its child.
        const scx::AuthorBone bones[2] = {MakeAuthorBone("Root", -1, 1.0f), MakeAuthorBone("Tip", 0, 1.0f)};
        for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(data->SetBone(i, &bones[i]), scx::ResultOk);
        modifier->SetModelData(model);
        (void)test;
    }
    ~WeightedModifier() {
        // The data pointer is a reference of its own to the modifier, gained by the query, so it
        // is released in addition to the modifier itself.
        scx::ReleaseAndClear(data);
        scx::ReleaseAndClear(modifier);
        scx::ReleaseAndClear(model);
    }
};

// Vertex i lies at x = i, so a position read back tells which vertex it came from, and the
// distance from the origin equals the index.
std::vector<scene_testing::Position> Line(uint32_t n) {
    std::vector<scene_testing::Position> points;
    for (uint32_t i = 0; i < n; ++i) points.push_back({float(i), 0, 0});
    return points;
}

// Follows one weight stream from allocation through writing, reading and replacing. The calls
// depend on each other: vertices have to arrive in ascending order, and the later reads rely on
// vertices 3 and 7 being the ones accepted.
TEST_F(SkeletonModifierTest, WeightStreams) {
    WeightedModifier skin(*this, MakeModifier(SkeletonInterface::kIid), MakeModelData({{Line(12), {}}}));
    SkeletonDataInterface& data = *skin.data;
    uint32_t bones[3] = {1, 0, 0};
    float weights[3] = {0.25f, 0.75f, 0.0f};
    // Makes room in mesh 0 for three vertices and four influences in all.
    ASSERT_EQ(data.AllocateMeshWeights(0, 3, 4), scx::ResultOk);
    EXPECT_EQ(data.SetVertexWeights(2, 0, 0, bones, weights), scx::ResultOk);  // nothing written
    ASSERT_EQ(data.SetVertexWeights(3, 0, 2, bones, weights), scx::ResultOk);
    // Repeating the vertex written last is refused just like going back to a lower one, so all
    // influences of a vertex must be passed in a single call.
    EXPECT_EQ(data.SetVertexWeights(3, 0, 1, bones, weights), scx::ResultAlreadyInitialized);  // not ascending
    EXPECT_EQ(data.SetVertexWeights(2, 0, 1, bones, weights), scx::ResultAlreadyInitialized);
    EXPECT_EQ(data.SetVertexWeights(12, 0, 1, bones, weights), scx::ResultOutOfRange);  // beyond the mesh
    // 65536 is one more than a 16-bit index can hold, and the bone is refused, not wrapped round
    // to 0.
    const uint32_t wide[1] = {65536};
    EXPECT_EQ(data.SetVertexWeights(5, 0, 1, wide, weights), scx::ResultOutOfRange);
    // Vertex 7 is accepted although 12 was tried before it, so a refused call does not move the
    // ascending position on. The shifted pointers give it bone 0 with weight 0.75, which shows
    // that a vertex's weights need not add up to one.
    ASSERT_EQ(data.SetVertexWeights(7, 0, 1, bones + 1, weights + 1), scx::ResultOk);
    // Vertices 3 and 7 already hold 2 + 1 = 3 influences; two more would make five where four were
    // allocated.
    EXPECT_EQ(data.SetVertexWeights(9, 0, 2, bones, weights), scx::ResultWriteFailed);  // the stream is full
    EXPECT_EQ(data.SetVertexWeights(1, 1, 1, bones, weights), scx::ResultOutOfRange);  // no such mesh
    // A mesh that has a stream cannot be given another, so the weights written so far stay.
    EXPECT_EQ(data.AllocateMeshWeights(0, 3, 4), scx::ResultAlreadyInitialized);

    uint32_t total = 0;
    ASSERT_EQ(data.GetMeshWeightTotal(0, &total), scx::ResultOk);
    // The total is the allocated four, although the accepted calls wrote three weights.
    EXPECT_EQ(total, 4u);
    EXPECT_EQ(data.GetMeshWeightTotal(1, &total), scx::ResultOutOfRange);

    uint32_t count = 9;
    EXPECT_EQ(data.GetVertexWeightCount(7, 0, &count), scx::ResultOk);
    EXPECT_EQ(count, 1u);
    // A vertex without weights is no error for the count query: it succeeds and overwrites the 1
    // left from vertex 7 with 0. Reading the weights of the same vertex does fail, as the next
    // calls show.
    EXPECT_EQ(data.GetVertexWeightCount(5, 0, &count), scx::ResultOk);  // no header
    EXPECT_EQ(count, 0u);
    uint32_t readBones[2] = {};
    float readWeights[2] = {};
    // Vertex 5 lies between the stored 3 and 7, so the search passes its place and answers that it
    // cannot be found. Vertex 8 lies above the last one and runs off the end, which has a code of
    // its own.
    EXPECT_EQ(data.GetVertexWeights(5, 0, 1, readBones, readWeights), scx::ResultCannotFind);
    EXPECT_EQ(data.GetVertexWeights(8, 0, 1, readBones, readWeights), scx::ResultNotInitialized);  // past the end
    // Vertex 3 has two influences and the caller offers room for one; the call is refused and does
    // not hand back a part of them.
    EXPECT_EQ(data.GetVertexWeights(3, 0, 1, readBones, readWeights), scx::ResultAlreadyInitialized);
    ASSERT_EQ(data.GetVertexWeights(3, 0, 2, readBones, readWeights), scx::ResultOk);  // a lower vertex: seek again
    // Influences come back in the order they were written, here bone 1 with 0.25 and then bone 0
    // with 0.75. This way of filling the stream does not sort them by bone.
    EXPECT_EQ(readBones[0], 1u);
    EXPECT_EQ(readWeights[1], 0.75f);
    // Replacing with a count of 0 is an error, whereas setting with a count of 0 succeeds and does
    // nothing.
    EXPECT_EQ(skin.modifier->ReplaceVertexWeights(3, 0, 0, bones, weights), scx::ResultOutOfRange);
    const uint32_t swapped[2] = {0, 1};
    // The new influences take the place of the old ones with the same count of two. Ascending
    // order does not matter here, as vertex 3 is changed after vertex 7 was written.
    ASSERT_EQ(skin.modifier->ReplaceVertexWeights(3, 0, 2, swapped, weights), scx::ResultOk);
    ASSERT_EQ(data.GetVertexWeights(3, 0, 2, readBones, readWeights), scx::ResultOk);
    EXPECT_EQ(readBones[0], 0u);
}

TEST_F(SkeletonModifierTest, VertexIndicesAbove65535AreKeptWhole) {
    WeightedModifier skin(*this, MakeModifier(SkeletonInterface::kIid), MakeModelData({{Line(70000), {}}}));
    const uint32_t bones[1] = {1};
    const float weights[1] = {1.0f};
    ASSERT_EQ(skin.data->AllocateMeshWeights(0, 2, 2), scx::ResultOk);
    ASSERT_EQ(skin.data->SetVertexWeights(3, 0, 1, bones, weights), scx::ResultOk);
    // 65539 is 65536 + 3, so an index cut to 16 bits would turn into 3 and collide with the vertex
    // written just before.
    ASSERT_EQ(skin.data->SetVertexWeights(65539, 0, 1, bones, weights), scx::ResultOk);
    uint32_t count = 0;
    skin.data->GetVertexWeightCount(3, 0, &count);
    EXPECT_EQ(count, 1u);
    skin.data->GetVertexWeightCount(65539, 0, &count);
    EXPECT_EQ(count, 1u);
    // The rest position is the vertex's own.
    const scx::PackedMesh& packed = skin.modifier->GetSkinningSystem()->Character()->InfluenceData()->packedMeshes[0];
    // Offset 0 is the header of vertex 3 and the next offset that of the second vertex. Since x
    // equals the index on this line of points, a cut index would show up as 3 and not 65539.
    EXPECT_EQ(packed.HeaderAt(packed.NextOffset(0))->position[0], 65539.0f);
}

// Keeps two tallies: the constructor and destructor balance the number of living drawers, while
// the other counter is raised by the factory in the test below and so counts how often a drawer
// was asked for.
class CountedDrawer final : public scx::DebugLineDrawer {
public:
    CountedDrawer() { ++alive; }
    ~CountedDrawer() override { --alive; }

    static int alive;
    static int made;
};
int CountedDrawer::alive = 0;
int CountedDrawer::made = 0;

TEST_F(SkeletonModifierTest, ModifiersShareOneDrawerFreedWithTheLast) {
    // The factory is a global that outlives the test, so the installed one is kept and put back at
    // the end; otherwise later tests would get counting drawers.
    const scx::LineDrawerFactory installed = scx::MakeSharedLineDrawer;
    scx::MakeSharedLineDrawer = [] {
        ++CountedDrawer::made;
        return static_cast<scx::DebugLineDrawer*>(new CountedDrawer());
    };
    SkeletonInterface* first = MakeModifier(SkeletonInterface::kIid);
    SkeletonInterface* second = MakeModifier(scx::kKeyFrameInterfaceId);
    // Two modifiers of different modes exist by now, yet the factory ran once.
    EXPECT_EQ(CountedDrawer::made, 1);
    first->Release();
    // The second modifier still uses the drawer, so releasing the first must not free it.
    EXPECT_EQ(CountedDrawer::alive, 1);
    second->Release();
    EXPECT_EQ(CountedDrawer::alive, 0);
    scx::MakeSharedLineDrawer = installed;
}

// Counts the glyphs (12-point line runs) it is asked to draw.
class GlyphCounter final : public scx::DebugLineDrawer {
public:
    // Runs of another length are accepted without being counted, so lines drawn between the bones
    // do not disturb the tally.
    scx::ResultCode DrawLines(const scx::Vector3*, uint32_t count, uint8_t, uint8_t, const float*, float) override {
        if (count == 12) ++glyphs;
        return scx::ResultOk;
    }
    static int glyphs;
};
int GlyphCounter::glyphs = 0;

// Renders the same two bones under three combinations of layer kind and scene flag. The bones' own
// show channel is on throughout, so the differences come from those two conditions alone.
TEST_F(SkeletonModifierTest, BonesAreDrawnOnlyIntoAnOpenGLLayerWhenTheSceneAsks) {
    const scx::LineDrawerFactory installed = scx::MakeSharedLineDrawer;
    // Has to be installed before the modifier is made, because the drawer is created along with
    // the first modifier. The inner scope then ends the modifier's life before the old factory
    // returns.
    scx::MakeSharedLineDrawer = [] { return static_cast<scx::DebugLineDrawer*>(new GlyphCounter()); };
    {
        WeightedModifier skin(*this, MakeModifier(SkeletonInterface::kIid), MakeModelData({{Line(4), {}}}));
        SkeletonParamInterface* block = MakeBlock(SkeletonParamInterface::kIid);
        ASSERT_EQ(block->AttachModifier(skin.modifier), scx::ResultOk);
        scx::ModelNodeInterface* node = nullptr;
        ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXModel, &node), scx::ResultOk);
        ASSERT_EQ(node->Initialize(scene_), scx::ResultOk);
        testing_support::RecordingRenderLayer* layer = testing_support::RecordingRenderLayer::Create();
        // Nothing is read from this variable; its address serves as a non-null device context
        // handle.
        static int window;
        const scx::RenderLayerInitParams params{1, 2, scx::kTargetWindow};
        ASSERT_EQ(layer->Initialize(reinterpret_cast<win32::DeviceContextHandle>(&window), &params), scx::ResultOk);
        // A known cull mode is set once before the loop, so reading 1029 after each Render shows
        // that drawing leaves the caller's state as it was.
        layer->SetCullMode(1029);
        scx::SkinningSystem& bones = *block->GetSkinningSystem();
        bones.SetBool(scx::bool_channel::kShowBones, true);

        struct Case {
            bool openGL;
            uint32_t flags;
            int glyphs;
        };
        // Two glyphs are expected in the first case, one for Root and one for Tip. Without the
        // scene flag, or on a layer that does not answer as OpenGL, there are none.
        for (const Case& c : {Case{true, scx::kDebugSkeleton, 2}, Case{true, 0, 0}, Case{false, scx::kDebugSkeleton, 0}}) {
            SCOPED_TRACE(testing::Message() << c.openGL << " " << c.flags);
            GlyphCounter::glyphs = 0;
            // Decides whether the recording layer answers a query for the OpenGL layer's id, which
            // is how one object can play both kinds of layer.
            layer->alsoAnswers = c.openGL ? std::optional(scx::kOpenGLRenderLayerId) : std::nullopt;
            ASSERT_EQ(scene_->SetDebugFlags(c.flags), scx::ResultOk);
            // Forgets the calls of the case before; the two polygon mode calls of the first case
            // would otherwise be counted in the second, which expects none.
            layer->ClearCalls();
            skin.modifier->Render(layer, node, block, 0, nullptr, nullptr);
            EXPECT_EQ(GlyphCounter::glyphs, c.glyphs);
            // Depends on the flag and not on the layer kind: the polygon mode is switched and
            // switched back, two calls, even on the layer that ends up without glyphs.
            const bool drew = c.flags != 0;
            EXPECT_EQ(layer->CountOf("SetPolygonMode"), drew ? 2u : 0u);
            uint32_t mode = 0;
            layer->GetPolygonMode(&mode);
            EXPECT_NE(mode, 6913u);  // lines only while the bones were drawn
            layer->GetCullMode(&mode);
            EXPECT_EQ(mode, 1029u);
            if (!c.openGL) {
                EXPECT_EQ(bones.DrawDebug(), scx::ResultBadArgument);  // the drawer was taken away
            }
        }
        layer->Release();
        // The node holds its block: the block goes with it and leaves the dying node alone.
        ASSERT_EQ(node->AppendParameter(block), scx::ResultOk);
        block->Release();
        node->Release();
    }
    scx::MakeSharedLineDrawer = installed;
}

// The skin radius is measured with every mesh at its update count, never above its allocated
// vertex count: a line of 12 vertices one apart whose model rises in 3 updates is measured over its
// first 3 vertices. The meshes then have their vertex counts back.
TEST_F(SkeletonModifierTest, TheSkinRadiusIsMeasuredOverTheUpdateCountOfEveryMesh) {
    // The resource is initialised with the scene before it is given the model data, and its
    // resolution controller supplies the step count checked further down.
    scx::ModelResourceInterface* resource = nullptr;
    ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXModelResource, &resource), scx::ResultOk);
    ASSERT_EQ(resource->Initialize(scene_), scx::ResultOk);
    scx::ModelDataInterface* modelData = MakeModelData({{Line(12), {}}});
    auto* set = new scx::RenderUpdateSet();
    ASSERT_EQ(set->Allocate(1), scx::ResultOk);
    set->updateLists[0] = new scx::MeshUpdateList();
    ASSERT_EQ(set->updateLists[0]->Allocate(3, 0), scx::ResultOk);
    ASSERT_EQ(set->AllocateResolutionTable(0, 3), scx::ResultOk);
    // Three steps of four vertices make up the twelve of the line, and the table maps resolution i
    // to step i. The figure that matters for the radius is the number of steps, 3, and not the
    // vertices they add.
    for (uint32_t step = 0; step < 3; ++step) {
        set->updateLists[0]->steps[step].verticesAdded = 4;
        set->resolutionTables[0][step] = step;
    }
    set->maxResolution = 3;
    ASSERT_EQ(modelData->SetUpdateRecords(set), scx::ResultOk);
    resource->SetModelData(modelData);
    scx::ResolutionController* controller = nullptr;
    ASSERT_EQ(resource->GetResolutionController(&controller), scx::ResultOk);
    ASSERT_EQ(controller->GetMeshUpdater(0)->GetStepCount(), 3u);

    WeightedModifier skin(*this, MakeModifier(SkeletonInterface::kIid), modelData);
    ASSERT_EQ(skin.data->AllocateMeshWeights(0, 12, 12), scx::ResultOk);
    const uint32_t root[1] = {0};
    const float whole[1] = {1.0f};
    // All twelve vertices follow the unmoved Root with full weight, so they stay in place and
    // their distance from the origin is their index.
    for (uint32_t v = 0; v < 12; ++v) ASSERT_EQ(skin.data->SetVertexWeights(v, 0, 1, root, whole), scx::ResultOk);
    scx::SCXMeshGroup* group = nullptr;
    modelData->GetMeshGroup(&group);
    ASSERT_EQ(group->GetMesh(0)->GetVertexCount(), 12u);
    // 7 differs from both the allocated 12 and the measured 3. Reading 7 afterwards therefore
    // shows that the count in force before the call was restored, not the full one.
    group->GetMesh(0)->SetVertexCount(7);
    EXPECT_NEAR(skin.modifier->GetSkinRadius(), 2.0f, 1e-5f);
    EXPECT_EQ(group->GetMesh(0)->GetVertexCount(), 7u);
    resource->Release();
}

TEST_F(SkeletonModifierTest, ReferencePoseSkinUpdateRestoresTheChannels) {
    WeightedModifier skin(*this, MakeModifier(SkeletonInterface::kIid), MakeModelData({{Line(4), {}}}));
    scx::SkinningSystem& system = *skin.modifier->GetSkinningSystem();
    scx::SCXMeshGroup* group = nullptr;
    skin.model->GetMeshGroup(&group);
    ASSERT_EQ(skin.modifier->UpdateSkin(group), scx::ResultOk);
    bool value = false;
    // The first entry spells out its pair type because the list's element type is deduced from it;
    // the bare braces after it could not be deduced alone. The channel is printed on failure since
    // all four share one check.
    for (const auto& [channel, expected] : {std::pair{scx::bool_channel::kReferencePose, false},
                                           {scx::bool_channel::kActiveVerticesOnly, true},
                                           {scx::bool_channel::kExtractRootPosition, true},
                                           {scx::bool_channel::kExtractRootRotation, true}}) {
        system.GetBool(channel, &value);
        EXPECT_EQ(value, expected) << channel;
    }
}

// Making a block registers exactly one task with the host, and the block's last release has to
// take that same task away again.
TEST_F(SkeletonModifierTest, TheBlocksTaskIsRegisteredAndRemoved) {
    SkeletonParamInterface* block = MakeBlock(SkeletonParamInterface::kIid);
    ASSERT_EQ(Registrations().size(), 1u);
    const TaskRegistration& task = Registrations()[0];
    EXPECT_EQ(task.time, 1u);
    EXPECT_EQ(task.kind, 0x21);
    EXPECT_EQ(task.limit, 0u);
    EXPECT_EQ(task.interval, 1u);
    EXPECT_EQ(task.repeatMode, 0x21);
    // The task can fire before the block is attached to a modifier, so running it in that state
    // must succeed quietly.
    EXPECT_EQ(task.task->Execute(nullptr, nullptr, 0, nullptr), scx::ResultOk);  // no modifier yet
    block->Release();
    // The id comes from the registration record, which is still there after the block is gone;
    // releasing a block adds to the removals and leaves the registrations alone.
    EXPECT_EQ(Removals(), std::vector<int32_t>{task.id});
}

TEST_F(SkeletonModifierTest, BlocksOfAnotherModifierAndTheFirstDraw) {
    WeightedModifier skin(*this, MakeModifier(SkeletonInterface::kIid), MakeModelData({{Line(4), {}}}));
    SkeletonInterface* other = MakeModifier(scx::kKeyFrameInterfaceId);
    SkeletonParamInterface* foreign = MakeBlock(scx::kKeyFrameParamInterfaceId);
    ASSERT_EQ(foreign->AttachModifier(other), scx::ResultOk);
    scene_testing::TestNode* node = scene_testing::TestNode::Make();
    // The block is attached, but to a different modifier, and that is enough for the update to
    // refuse it.
    EXPECT_EQ(skin.modifier->UpdateMotion(node, foreign), scx::ResultUnsupported);

    SkeletonParamInterface* block = MakeBlock(SkeletonParamInterface::kIid);
    ASSERT_EQ(block->AttachModifier(skin.modifier), scx::ResultOk);
    // Attaching the same block again answers 4 and does not list it twice, as the parameter count
    // of 1 confirms.
    EXPECT_EQ(block->AttachModifier(skin.modifier), 4);
    EXPECT_EQ(skin.modifier->GetParameterCount(), 1);
    EXPECT_EQ(*block->GetPlaybackState(), scx::Playback::New);
    // The first Apply moves the playback state from New to Drawn and makes the block remember the
    // node it was applied to.
    ASSERT_EQ(skin.modifier->Apply(true, node, block), scx::ResultOk);
    EXPECT_EQ(*block->GetPlaybackState(), scx::Playback::Drawn);
    EXPECT_EQ(block->GetNode(), node);
    block->Release();
    // The block vanished with the test's own release, so being listed by a modifier does not keep
    // it alive; it takes itself off the list as it goes.
    EXPECT_EQ(skin.modifier->GetParameterCount(), 0);
    foreign->Release();
    other->Release();
    node->Release();
}

TEST_F(SkeletonModifierTest, MotionsAreBoundThroughTheMixerPalette) {
    // The motion has a single track, for the bone named Tip, whose one key at time 0 puts it at
    // {0, 1, 0}.
    AddMotion("Wave", {{"Tip", {{0, {0, 1, 0}, {}}}}});
    WeightedModifier skin(*this, MakeModifier(SkeletonInterface::kIid), MakeModelData({{Line(4), {}}}));
    scx::MixerInterface* mixer = nullptr;
    ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXSkeletonMixer, &mixer), scx::ResultOk);
    scx::SkinningSystem& system = *skin.modifier->GetSkinningSystem();
    // The mixer is tied to the character before a motion is bound, so that its tracks can reach
    // the bones whose pose is checked below.
    ASSERT_EQ(mixer->GetBoneTrackMixer()->BindToCharacter(system.Character()), scx::ResultOk);
    EXPECT_EQ(skin.modifier->BindMotion(scx::SharedText("Missing"), mixer), scx::ResultCannotFind);
    // The motion was added as "Wave", so the lookup does not depend on letter case.
    ASSERT_EQ(skin.modifier->BindMotion(scx::SharedText("wave"), mixer), scx::ResultOk);
    ASSERT_EQ(mixer->GetBoneTrackMixer()->Apply(0.0f, false), scx::ResultOk);
    // Bone 1 is Tip. Its pose holds the key's position after the mixer was applied at time 0,
    // which proves that the bound track reached the bone of the same name.
    EXPECT_TRUE(Near(system.Character()->GetBone(1)->poseA.position, {0, 1, 0}));

    scx::PaletteInterface* mixers = nullptr;
    ASSERT_EQ(scene_->GetPalette(scx::kMixerPalette, &mixers), scx::ResultOk);
    uint32_t index = 0;
    // Adds a name with no mixer behind it. Binding it reports an uninitialised entry, a different
    // answer from the one for a name that the palette does not have.
    ASSERT_EQ(mixers->Add("Empty", &index), scx::ResultOk);
    EXPECT_EQ(skin.modifier->BindMotion(scx::SharedText("Empty"), mixer), scx::ResultNotInitialized);
    mixers->Release();
    mixer->Release();
}

}  // namespace
