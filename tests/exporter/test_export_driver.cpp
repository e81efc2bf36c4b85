// The export of whole documents: the object loop over evaluated copies, the hierarchy walk that
// keeps source and copy in step, placeholders, floors and skies, failures and progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>
#include <string>
#include <thread>

#include "exporter/document_conversion_fixture.h"
#include "exporter/document_conversion.h"
#include "exporter/export_driver.h"
#include "exporter/export_scene_context.h"
#include "exporter/object_conversion.h"
#include "host_scene.h"
#include "motion_decoder.h"
#include "scx/foundation/start_thread.h"
#include "scx/w3d/block_types.h"
#include "w3d_test_support.h"
#include "hvx_string.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/model_node.h"
#include "scx/scene/view.h"
#include "support/scene_builder.h"
#include "support/temp_folder.h"

namespace {

using halvex::Element;

// What a test reads of one node of the export scene.
struct SceneNode {
    // Stays false when the name is unknown or its entry is no node; the other fields then keep
    // their defaults.
    bool found = false;
    // Empty when the node has no parent or the parent is not in the node palette.
    std::string parent;
    scx::Matrix4 local;
    std::string resource;  // the model resource's name; empty for other nodes
    // Read from model nodes only; it stays 0 for groups and views.
    uint32_t sideMode = 0;
};

// Answers an empty string when the palette refuses the index, so callers compare names without
// checking a result code first.
std::string EntryName(scx::PaletteInterface* palette, uint32_t index) {
    char name[256] = {};
    // Goes in as the capacity of the buffer, so it has to be set before the call.
    uint32_t size = sizeof name;
    if (scx::Failed(palette->GetName(index, &size, name))) return {};
    return name;
}

// Offers two routes through the exporter. Convert() fills exportScene, which Inspect then reads by
// name; ExportTo() is given only the document, a path and the options, so its tests judge the
// written file, the messages and the document instead.
class ExportDriverTest : public DocumentConversionTest {
protected:
    scx::ResultCode ExportTo(const std::string& path) {
        return ExportToFile(scene().Handle(), hvx::String(path.c_str()), options);
    }

    SceneNode Inspect(const char* name) {
        SceneNode result;
        scx::PaletteInterface* nodes = exportScene.GetNodePalette();
        uint32_t index = 0;
        scx::NodeInterface* node = nullptr;
        // The index is valid only after a successful Find, and the short circuit keeps the second
        // call from using it otherwise.
        if (scx::Failed(nodes->Find(name, &index)) ||
            scx::Failed(nodes->GetResourcePtr(index, &scx::NodeInterface::kIid, reinterpret_cast<void**>(&node))))
            return result;
        result.found = true;
        node->GetLocalMatrix(&result.local);
        scx::NodeInterface* parent = nullptr;
        uint32_t parentIndex = 0;
        if (scx::Succeeded(node->GetParent(&parent)) && parent &&
            scx::Succeeded(nodes->FindByResourcePtr(parent, &parentIndex)))
            result.parent = EntryName(nodes, parentIndex);
        scx::ModelNodeInterface* model = nullptr;
        // Asking for the model interface doubles as the test of the node's kind: groups and views
        // refuse it and keep an empty resource name.
        if (scx::Succeeded(node->QueryInterface(&scx::ModelNodeInterface::kIid, reinterpret_cast<void**>(&model)))) {
            // If no index is filled in, -1 becomes 4294967295 below, which names no entry, and the
            // resource name stays empty.
            int32_t resourceIndex = -1;
            model->GetResourceIndex(&resourceIndex);
            result.resource = EntryName(exportScene.GetModelPalette(), uint32_t(resourceIndex));
            result.sideMode = model->GetSideMode();
            // Both interfaces were handed out with a reference, so the model is released here and
            // the node after it.
            model->Release();
        }
        node->Release();
        return result;
    }

    bool HasNode(const char* name) { return Inspect(name).found; }

    uint32_t ModelResourceCount() {
        uint32_t count = 0;
        exportScene.GetModelPalette()->GetCount(&count);
        return count;
    }
};

// Compares exactly, without a tolerance: the tests use small whole numbers, which a float holds
// without rounding.
void ExpectTranslation(const SceneNode& node, float x, float y, float z) {
    EXPECT_EQ(node.local.translation.x, x);
    EXPECT_EQ(node.local.translation.y, y);
    EXPECT_EQ(node.local.translation.z, z);
}

TEST_F(ExportDriverTest, HierarchyOfNullsAndPolygonObjectsKeepsItsTreeAndPlacement) {
    Element& rig = scene().Add(halvex::kTypeNullObject, u"Rig", nullptr, {1, 0, 0});
    // Turns the rig 90 degrees about z, so that a mix-up of local and global placement shows. Body
    // at (0, 2, 0) would be at (1, 0, 0) + 2 * (-1, 0, 0) = (-1, 0, 0) in global terms, yet its
    // node has to keep (0, 2, 0).
    rig.EditLocal().xAxis = {0, 1, 0};
    rig.EditLocal().yAxis = {-1, 0, 0};
    Element& body = scene().AddCube(u"Body", &rig);
    body.EditLocal().offset = {0, 2, 0};
    Element& arm = scene().Add(halvex::kTypeNullObject, u"Arm", &body, {0, 0, 3});
    scene().AddCube(u"Hand", &arm).EditLocal().offset = {4, 0, 0};
    scene().AddCube(u"Box");

    ASSERT_EQ(Convert(), scx::ResultOk);
    const SceneNode rigNode = Inspect("Rig");
    EXPECT_EQ(rigNode.parent, "Scene Root");
    EXPECT_TRUE(rigNode.resource.empty());  // a group
    ExpectTranslation(rigNode, 1, 0, 0);
    EXPECT_EQ(rigNode.local.xAxis.y, 1.0f);
    EXPECT_EQ(rigNode.local.yAxis.x, -1.0f);

    const SceneNode bodyNode = Inspect("Body");
    EXPECT_EQ(bodyNode.parent, "Rig");
    // A polygon object gets a model resource named after itself, whereas the null object above has
    // none.
    EXPECT_EQ(bodyNode.resource, "Body");
    EXPECT_EQ(bodyNode.sideMode, scx::kSideFront);
    ExpectTranslation(bodyNode, 0, 2, 0);
    EXPECT_EQ(Inspect("Arm").parent, "Body");
    ExpectTranslation(Inspect("Arm"), 0, 0, 3);
    EXPECT_EQ(Inspect("Hand").parent, "Arm");
    EXPECT_EQ(Inspect("Hand").resource, "Hand");
    ExpectTranslation(Inspect("Hand"), 4, 0, 0);
    EXPECT_EQ(Inspect("Box").parent, "Scene Root");
    // The conversion of the whole document adds the default view too, though no camera was placed
    // in it.
    EXPECT_TRUE(HasNode("defaultview"));
}

TEST_F(ExportDriverTest, GeneratorsWithMoreOrFewerObjectsStayInStepByName) {
    // More: the copy holds extra objects before and between two that match. Extras other than
    // polygon objects make no node; their children go below the node made last at their level.
    Element& more = scene().Add(halvex::kTypeNullObject, u"More");
    scene().AddCube(u"M1", &more);
    scene().AddCube(u"M2", &more);
    // From here the object has two child lists: its sources, M1 and M2, and the evaluated copy,
    // which is what supplies geometry. The walk has to pair them by name although their counts and
    // positions differ.
    Element& moreState = scene().SetGenerated(more, halvex::kTypeNullObject, u"More");
    Element& lead = scene().Add(halvex::kTypeNullObject, u"Lead", &moreState, {0, 0, 9});
    scene().AddCube(u"LeadChild", &lead);
    scene().AddCube(u"M1", &moreState);
    scene().AddCube(u"MX", &moreState).EditLocal().offset = {5, 0, 0};
    scene().AddCube(u"MidChild", &scene().Add(halvex::kTypeNullObject, u"Mid", &moreState));
    scene().AddCube(u"M2", &moreState);
    // Fewer: the copy lacks one object in the middle and one at the end.
    Element& fewer = scene().Add(halvex::kTypeNullObject, u"Fewer");
    // The copy made below skips F2, so at the second step F2 meets F3. Pairing by position would
    // give F2 the geometry of F3; pairing by name passes over F2 and finds F3 again.
    for (const char16_t* name : {u"F1", u"F2", u"F3", u"F4"}) scene().AddCube(name, &fewer);
    Element& fewerState = scene().SetGenerated(fewer, halvex::kTypeNullObject, u"Fewer");
    scene().AddCube(u"F1", &fewerState);
    scene().AddCube(u"F3", &fewerState);

    ASSERT_EQ(Convert(), scx::ResultOk);
    for (const char* name : {"M1", "MX", "M2"}) {
        EXPECT_EQ(Inspect(name).parent, "More") << name;
        EXPECT_EQ(Inspect(name).resource, name) << name;
    }
    ExpectTranslation(Inspect("MX"), 5, 0, 0);
    // Lead comes first in its level, so no sibling node has been made yet and its child goes below
    // More itself.
    EXPECT_EQ(Inspect("LeadChild").parent, "More");
    // LeadChild has no offset of its own; the 9 is that of Lead, carried over because Lead leaves
    // no node to hold it.
    ExpectTranslation(Inspect("LeadChild"), 0, 0, 9);
    // MX is the node made just before Mid is reached, so it takes in Mid's child.
    EXPECT_EQ(Inspect("MidChild").parent, "MX");
    EXPECT_FALSE(HasNode("Lead"));
    EXPECT_FALSE(HasNode("Mid"));
    for (const char* name : {"F1", "F2", "F3", "F4"}) EXPECT_EQ(Inspect(name).parent, "Fewer") << name;
    EXPECT_EQ(Inspect("F1").resource, "F1");
    EXPECT_EQ(Inspect("F3").resource, "F3");
    // Without a copy there is no geometry: the sources stand as plain nodes.
    EXPECT_TRUE(Inspect("F2").resource.empty());
    EXPECT_TRUE(Inspect("F4").resource.empty());
    // If the pairing slipped, an object would be made once from the copy and again from its
    // source, and the second would carry the suffix ".1".
    for (const char* name : {"M1.1", "M2.1", "F1.1", "F3.1"}) EXPECT_FALSE(HasNode(name)) << name;
}

// The exporter gives every face corner a texture coordinate of its own; corners of one point with
// the same coordinate and normal still become one render vertex.
TEST_F(ExportDriverTest, TexturedCornersOfOnePointShareARenderVertex) {
    Element& cube = scene().AddCube(u"Cube");
    // The material is needed so that the mesh gets texture coordinates at all; the tag ties the
    // two together.
    scene().AddTextureTag(cube, scene().AddMaterial(u"Paint", {1, 0, 0}));
    ASSERT_EQ(Convert(), scx::ResultOk);

    uint32_t index = 0;
    scx::ModelResourceInterface* resource = nullptr;
    scx::PaletteInterface* models = exportScene.GetModelPalette();
    ASSERT_EQ(models->Find("Cube", &index), scx::ResultOk);
    ASSERT_EQ(models->GetResourcePtr(index, &scx::ModelResourceInterface::kIid, reinterpret_cast<void**>(&resource)),
              scx::ResultOk);
    scx::ModelDataInterface* data = resource->GetModelData();
    // The data is used after this, until its own release at the end of the test, so it does not
    // depend on the resource being held.
    resource->Release();
    ASSERT_NE(data, nullptr);
    scx::SCXMeshGroup* group = nullptr;
    ASSERT_EQ(data->GetMeshGroup(&group), scx::ResultOk);
    ASSERT_EQ(group->count, 1u);
    scx::SCXMesh* mesh = group->GetMesh(0);
    ASSERT_EQ(mesh->GetAttributes() >> 4, 1u);  // one texture layer
    scx::MeshAttributeIterator positions, normals, texCoords, faces;
    mesh->GetPositionIterator(&positions);
    mesh->GetNormalIterator(&normals);
    mesh->GetTexCoordIterator(&texCoords, 0);
    mesh->GetFaceIterator(&faces);
    // A key is the whole render vertex: three floats of position, three of normal and two of
    // texture coordinate.
    std::set<std::array<float, 8>> distinct;
    for (uint32_t v = 0; v < mesh->GetMaxVertexCount(); ++v) {
        const float* p = positions.At<float>(v);
        const float* n = normals.At<float>(v);
        const float* t = texCoords.At<float>(v);
        // The insert reports false when the same eight values were there before, which would mean
        // two vertices that should have been merged.
        EXPECT_TRUE(distinct.insert({p[0], p[1], p[2], n[0], n[1], n[2], t[0], t[1]}).second) << "vertex " << v;
    }
    // At full resolution the twelve triangles use each of the eight points once.
    ASSERT_EQ(mesh->GetFaceCount(), 12u);
    // Twelve triangles have 36 corners. If these were not shared, the index set would be larger
    // than the cube's eight points.
    std::set<uint32_t> used;
    for (uint32_t f = 0; f < mesh->GetFaceCount(); ++f)
        for (const uint32_t vertex : faces.At<scx::MeshFace>(f)->vertex) used.insert(vertex);
    EXPECT_EQ(used.size(), 8u);
    data->Release();
}

TEST_F(ExportDriverTest, ModeOffObjectsAreEmptyPlaceholdersSharingOneResource) {
    // The mode passes down the tree until an object sets its own: Inherits takes "off" from Off,
    // while On below it is converted in full. Group sets no mode and ends up as a placeholder as
    // well.
    Element& off = scene().AddCube(u"Off");
    off.editorMode = halvex::kModeOff;
    Element& inherits = scene().AddCube(u"Inherits", &off);
    inherits.editorMode = halvex::kModeInherit;
    scene().AddCube(u"On", &inherits).editorMode = halvex::kModeOn;
    scene().Add(halvex::kTypeNullObject, u"Group", &off);

    ASSERT_EQ(Convert(), scx::ResultOk);
    for (const char* name : {"Off", "Inherits", "Group"}) {
        const SceneNode node = Inspect(name);
        // Placeholders keep their place in the tree and point at one shared empty mesh, so On
        // still finds its parent node.
        EXPECT_EQ(node.resource, kDummyMeshName) << name;
        EXPECT_EQ(node.sideMode, scx::kSideNone) << name;
    }
    EXPECT_EQ(Inspect("Inherits").parent, "Off");
    EXPECT_EQ(Inspect("On").resource, "On");
    EXPECT_EQ(Inspect("On").parent, "Inherits");
    // Find needs somewhere to write the index, but only its refusal counts: an entry with this
    // suffix would mean that the empty mesh was made twice.
    uint32_t unused = 0;
    EXPECT_EQ(exportScene.GetModelPalette()->Find("hvx DummyMesh.1", &unused), scx::ResultCannotFind);
}

TEST_F(ExportDriverTest, EmptyOthersOptionMakesPlaceholdersOfGroups) {
    // Without this option a null object becomes a plain group with no resource, as Rig does in the
    // hierarchy test.
    options.emptyOthers = 1;
    scene().Add(halvex::kTypeNullObject, u"Null");
    ASSERT_EQ(Convert(), scx::ResultOk);
    EXPECT_EQ(Inspect("Null").resource, kDummyMeshName);
}

TEST_F(ExportDriverTest, PolygonWrappedInANullIsMovedOut) {
    Element& holder = scene().Add(halvex::kTypeNullObject, u"Holder");
    Element& mesh = scene().AddCube(u"Mesh", &holder);
    // The source is a polygon object, but its evaluated copy is a null object with the real mesh
    // inside, under the same name. The walk has to take that inner mesh for the source's node.
    Element& wrapper = scene().SetGenerated(mesh, halvex::kTypeNullObject, u"Mesh");
    wrapper.EditLocal().offset = {0, 4, 0};
    scene().AddCube(u"Mesh", &wrapper);
    scene().AddCube(u"Inside", &wrapper);

    ASSERT_EQ(Convert(), scx::ResultOk);
    const SceneNode node = Inspect("Mesh");
    EXPECT_EQ(node.parent, "Holder");
    EXPECT_EQ(node.resource, "Mesh");
    // The inner mesh stands at zero, so the 4 comes from the wrapper: its offset must survive
    // although the wrapper gets no node.
    ExpectTranslation(node, 0, 4, 0);
    EXPECT_FALSE(HasNode("Mesh.1"));
    // Inside was a sibling of the mesh within the wrapper. With the wrapper gone, it goes below
    // the mesh's node.
    EXPECT_EQ(Inspect("Inside").parent, "Mesh");
    EXPECT_EQ(Inspect("Inside").resource, "Inside");
}

TEST_F(ExportDriverTest, FloorsAndSkiesBecomeDoubleSidedPrimitives) {
    Element& ground = scene().Add(halvex::kTypeFloor, u"Ground", nullptr, {0, -1, 0});
    Element& tag = scene().AddTextureTag(ground, scene().AddMaterial(u"Grass", {0, 1, 0}));
    scene().Add(halvex::kTypeSky, u"Heaven");

    ASSERT_EQ(Convert(), scx::ResultOk);
    const SceneNode groundNode = Inspect("Ground");
    EXPECT_EQ(groundNode.resource, "Ground");
    EXPECT_EQ(groundNode.sideMode, scx::kSideBoth);
    ExpectTranslation(groundNode, 0, -1, 0);
    EXPECT_EQ(Inspect("Heaven").resource, "Heaven");
    EXPECT_EQ(Inspect("Heaven").sideMode, scx::kSideBoth);
    // The primitive that stands in for the floor takes the floor's name; no node under a name of
    // its own may be left in the scene.
    EXPECT_FALSE(HasNode("Plane"));
    // Comparing addresses proves that the very same tag still hangs on the source object and was
    // not moved to the primitive.
    EXPECT_EQ(halvex::FindTag(ground, halvex::kTypeTextureTag), &tag) << "the primitive gets a copy";
}

TEST_F(ExportDriverTest, AnimatedActiveObjectsAreCarriedByPlaceholders) {
    options.animation = 1;
    Element& camera = scene().Add(halvex::kTypeCamera, u"Cam");
    // Two keys make the camera an animated object; Still has no track and so keeps its own
    // geometry.
    scene().AddTrack(camera, {{0, {0, 0, 0}}, {1, {3, 0, 0}}});
    scene().AddCube(u"Still");

    ASSERT_EQ(Convert(), scx::ResultOk);
    EXPECT_EQ(Inspect("Cam").resource, kDummyMeshName);
    // The placeholder takes the name Cam first, so the view below it gets the suffixed one.
    const SceneNode view = Inspect("Cam.1");
    EXPECT_EQ(view.parent, "Cam");
    EXPECT_TRUE(view.resource.empty());
    EXPECT_EQ(Inspect("Still").resource, "Still");
}

TEST_F(ExportDriverTest, AnimatedExportSetsTheDocumentTimeBack) {
    options.animation = 1;
    scene().AddTrack(scene().AddCube(u"Moving"), {{0, {0, 0, 0}}, {1, {3, 0, 0}}});
    // Half a second lies inside the track. Sampling moves the document through other times, so
    // finding exactly 0.5 again means it was set back.
    halvex::SetDocumentTime(scene().Document(), 0.5f);

    ASSERT_EQ(Convert(), scx::ResultOk);
    EXPECT_EQ(halvex::DocumentTime(scene().Document()), 0.5f);
    // Stops the test here if there are no messages, because back() on an empty list is undefined.
    ASSERT_FALSE(halvex::CoreMessages().empty());
    EXPECT_EQ(halvex::CoreMessages().back().id, 604);
}

TEST_F(ExportDriverTest, SampleFrameFillsTheFrameOfEveryNodeWithKeys) {
    Element& parent = scene().AddCube(u"Parent");
    Element& child = scene().AddCube(u"Child", &parent);
    parent.EditLocal().offset = {1, 2, 3};
    child.EditLocal().offset = {4, 5, 6};
    ExportNode root;
    // The root only anchors the tree and is built without keys; its firstChild is where the
    // sampling starts.
    root.Construct(0, 0);
    ExportNode nodes[2];
    // Room for three keys, half a second apart: frames 0, 1 and 2 at 0, 0.5 and 1 seconds.
    nodes[0].Construct(3, 0.5f);
    nodes[1].Construct(3, 0.5f);
    FillExportNode(&nodes[0], halvex::AsHandle(&parent), nullptr, 0, &root);
    // The last argument is the parent, so it has to be filled first; this makes a chain from the
    // root through the parent to the child.
    FillExportNode(&nodes[1], halvex::AsHandle(&child), nullptr, 0, &nodes[0]);
    ConversionContext context;
    context.frameStep = 0.5f;

    EXPECT_EQ(SampleFrame(context, 2, root.firstChild), scx::ResultOk);
    // Time is the frame number times the step: 2 * 0.5 = 1.
    EXPECT_EQ(nodes[0].keys[2].time, 1.0f);
    EXPECT_EQ(nodes[0].keys[2].matrix.offset.z, 3.0f);
    // Keys hold local placement: the child's x is its own 4, not 1 + 4 = 5.
    EXPECT_EQ(nodes[1].keys[2].matrix.offset.x, 4.0f);
    EXPECT_EQ(nodes[1].keys[1].matrix.offset.x, 0.0f);  // other frames stay
    for (ExportNode& node : nodes) node.Destruct();
}

TEST_F(ExportDriverTest, EveryAllocationFailingInTurnLeavesTheDocumentAsItWas) {
    options.animation = 1;
    Element& rig = scene().Add(halvex::kTypeNullObject, u"Rig");
    Element& bone = scene().AddBone(u"Bone", rig, {0, 1, 0}, 2);
    bone.modeTwo = 1;
    // The conversion works on a bone in its rest pose, so both the mode and this offset must have
    // come back however the conversion ends.
    bone.EditLocal().offset = {7, 7, 7};
    scene().AddTrack(scene().AddCube(u"Body", &rig), {{0, {0, 0, 0}}, {1, {1, 0, 0}}});
    scene().AddCube(u"Off").editorMode = halvex::kModeOff;
    scene().Add(halvex::kTypeFloor, u"Ground");
    halvex::SetDocumentTime(scene().Document(), 0.25f);

    // Runs one conversion into a fresh scene with the nth allocation from here refused; 0 refuses
    // none. The scene is released before returning, so that only leaked blocks can change the live
    // count.
    const auto convertFailing = [&](uint64_t n) {
        EXPECT_EQ(exportScene.Initialize(), scx::ResultOk);
        host().FailNthAllocation(n);
        const scx::ResultCode result = ConvertDocument(scene().Handle(), options, &exportScene).First();
        // Disarmed before the release, so that a counter still running cannot strike outside the
        // conversion.
        host().FailNthAllocation(0);
        exportScene.Release();
        return result;
    };
    // A first run lets allocations that are made once and kept happen before the baseline is
    // taken; otherwise they would look like leaks.
    ASSERT_EQ(convertFailing(0), scx::ResultOk);
    const std::size_t blocks = host().LiveBlocks();
    const uint64_t before = host().AllocationCount();
    ASSERT_EQ(convertFailing(0), scx::ResultOk);
    // The allocations of one undisturbed run set how far the loop below has to go.
    const uint64_t allocations = host().AllocationCount() - before;
    int failures = 0;
    for (uint64_t n = 1; n <= allocations; ++n) {
        // Adds n to the failure messages, which is what tells the allocation that broke the test.
        SCOPED_TRACE(n);
        if (scx::Failed(convertFailing(n))) ++failures;
        ASSERT_EQ(host().LiveBlocks(), blocks);
        ASSERT_EQ(bone.modeTwo, 1);
        ASSERT_EQ(bone.Local().offset.x, 7.0f);
        ASSERT_EQ(halvex::DocumentTime(scene().Document()), 0.25f);
    }
    // Some values of n may still end in success, so no exact count is asked for; zero would mean
    // that the refusal never took hold.
    EXPECT_GT(failures, 0);
}

class ExportDriverFileTest : public ExportDriverTest {
protected:
    // Holds the files a test writes, and gives each test of this fixture a folder object of its
    // own.
    testing_support::TempFolder folder;
};

TEST_F(ExportDriverFileTest, ProgressStepsToTheEndAndTheFileIsWritten) {
    Element& root = scene().Add(halvex::kTypeNullObject, u"Root");
    scene().AddCube(u"A", &root);
    scene().AddCube(u"B", &root);
    scene().AddCube(u"C");
    const std::string path = folder.File("scene.w3d");
    ASSERT_EQ(ExportTo(path), scx::ResultOk);
    // Reaching exactly 100 shows that the steps counted beforehand match the steps taken through a
    // tree with both nested and top-level objects.
    EXPECT_EQ(halvex::LastProgressPercent(), 100);
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

// One model compiles at the walk; several compile side by side first, where an allocation may fail
// on any thread.
class ExportAllocationFailures : public ExportDriverFileTest, public testing::WithParamInterface<int> {};

TEST_P(ExportAllocationFailures, EveryAllocationOfAnExportFailingInTurnLeavesNothingBehind) {
    // The parameter indexes this list, so it must not exceed the two names here.
    const char16_t* names[] = {u"Box", u"Crate"};
    for (int i = 0; i < GetParam(); ++i) scene().AddCube(names[i]);
    const std::string path = folder.File("scene.w3d");
    // As in the conversion test above, a first export settles one-time allocations before blocks
    // and allocations are counted.
    ASSERT_EQ(ExportTo(path), scx::ResultOk);
    const std::size_t blocks = host().LiveBlocks();
    const uint64_t before = host().AllocationCount();
    ASSERT_EQ(ExportTo(path), scx::ResultOk);
    const uint64_t allocations = host().AllocationCount() - before;
    int failures = 0;
    for (uint64_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        // Removes the file of the previous round, so that a file found afterwards was written by
        // this one.
        std::filesystem::remove(path);
        host().FailNthAllocation(n);
        const scx::ResultCode result = ExportTo(path);
        host().FailNthAllocation(0);
        // Checked before looking at the result: a failed and a successful export alike must give
        // back all they took.
        ASSERT_EQ(host().LiveBlocks(), blocks);
        if (scx::Failed(result))
            ++failures;
        else
            EXPECT_TRUE(std::filesystem::exists(path)) << "success is never answered without a file";
    }
    EXPECT_GT(failures, 0);
}

// The values choose the two ways of compiling: 1 stays on the walk, 2 goes side by side.
INSTANTIATE_TEST_SUITE_P(Models, ExportAllocationFailures, testing::Values(1, 2));

// Models compiling side by side keep cores for one another while they are prepared and hand every
// one back, so that the work after them starts its threads as before.
TEST_F(ExportDriverFileTest, ModelsCompiledSideBySideLeaveEveryCoreFree) {
    for (const char16_t* name : {u"Box", u"Crate", u"Chest"}) scene().AddCube(name);
    ASSERT_EQ(ExportTo(folder.File("scene.w3d")), scx::ResultOk);
    // hardware_concurrency() may answer 0 when the number is not known; one core is then assumed.
    const uint32_t cores = std::max(std::thread::hardware_concurrency(), 1u);
    // Counts the cores that can be taken now. The loop stops at the first refusal, so a core still
    // held by a finished export makes the count fall short of the total.
    uint32_t free = 0;
    while (free < cores && scx::CoreShare::TryTake()) ++free;
    // What was taken for counting goes back, or later tests in the same process would find no core
    // free.
    for (uint32_t i = 0; i < free; ++i) scx::CoreShare::Give();
    EXPECT_EQ(free, cores);
}

TEST_F(ExportDriverFileTest, DocumentWithoutObjectsIsStillWritten) {
    const std::string path = folder.File("empty.w3d");
    ASSERT_EQ(ExportTo(path), scx::ResultOk);
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

// A model that cannot be built stands as a placeholder and is told, with a summary of the export;
// a strict export fails instead and writes nothing.
TEST_F(ExportDriverFileTest, ModelsThatCannotBeBuiltAreToldAndFailAStrictExport) {
    scene().AddCube(u"Box");
    // All four points lie on the line x = y = z, so the one face has no area and nothing can be
    // built from it.
    scene().AddMesh(u"Flat", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {{0, 1, 2, 3}});
    const std::string path = folder.File("scene.w3d");
    testing::internal::CaptureStderr();
    ASSERT_EQ(ExportTo(path), scx::ResultOk);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Sceneport: warning: \"Flat\" is written as an empty placeholder: every face of it is "
                            "degenerate\n"),
              std::string::npos)
        << messages;
    // The summary counts both objects as exported: a placeholder is still a node of the scene.
    EXPECT_NE(messages.find("Sceneport: 2 objects exported, 1 as placeholders: \"Flat\"\n"), std::string::npos)
        << messages;
    EXPECT_TRUE(std::filesystem::exists(path));

    // Without this, the file of the first export would still be there and the last check could not
    // tell whether the strict one wrote anything.
    std::filesystem::remove(path);
    options.strict = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ExportTo(path), scx::ResultAborted);
    // The summary is given even when the export ends as aborted.
    messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("1 as placeholders"), std::string::npos) << messages;
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ExportDriverFileTest, FailedConversionFailsTheExportAndLeavesTheTargetAsItWas) {
    options.animation = 1;
    Element& rig = scene().Add(halvex::kTypeNullObject, u"Rig");
    Element& bone = scene().AddBone(u"Bone", rig, {0, 1, 0}, 2);
    // The bone comes before the camera that fails, so its pose has already been touched when the
    // conversion breaks off and has to be put back on the failure path too.
    bone.modeTwo = 1;
    bone.EditLocal().offset = {7, 7, 7};  // posed away from its rest pose
    // A camera whose field of view cannot be represented.
    scene().Add(halvex::kTypeCamera, u"Broken", &rig).camera.apertureWidth = -36;
    scene().AddCube(u"Later");
    const std::string path = folder.File("scene.w3d");
    // An older file at the target shows whether a failed export overwrites or removes it.
    folder.Write("scene.w3d", "the file exported before");

    EXPECT_EQ(ExportTo(path), scx::ResultOutOfRange);
    EXPECT_EQ(testing_support::FileText(path), "the file exported before");
    EXPECT_EQ(bone.modeTwo, 1);
    EXPECT_EQ(bone.Local().offset.x, 7.0f);
    EXPECT_EQ(bone.Local().offset.z, 7.0f);
}

}  // namespace

namespace {

// The motion blocks of a written file, decoded from the read side.
std::vector<w3d_test::DecodedMotion> MotionsInFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<w3d_test::DecodedMotion> motions;
    // Walks the blocks from the first byte on. A block is a 4-byte type, a 4-byte payload size,
    // the payload and padding; the loop needs a whole header to go on.
    for (size_t at = 0; at + 8 <= bytes.size();) {
        uint32_t type = 0, size = 0;
        // Copied rather than read through a cast pointer, since the bytes have no guaranteed
        // alignment.
        std::memcpy(&type, &bytes[at], 4);
        std::memcpy(&size, &bytes[at + 4], 4);
        // A size that reaches past the end of the file ends the walk before the payload is
        // touched.
        if (at + 8 + size > bytes.size()) break;
        if (type == scx::block_type::MotionBlock) {
            w3d_test::Held<scx::DataBlockInterface> block = w3d_test::BlockOf(
                std::vector<uint8_t>(bytes.begin() + long(at) + 8, bytes.begin() + long(at + 8 + size)), type);
            // The entry is added before decoding, so a block that cannot be decoded still counts
            // in the result and also fails the test.
            EXPECT_TRUE(w3d_test::DecodeMotion(block.get(), &motions.emplace_back()));
        }
        // Payloads are padded to a multiple of 4. A size of 13 gives 8 + 13 + 3 = 24; a size of 16
        // gives 8 + 16 + 0 = 24, the outer remainder turning 4 into 0.
        at += 8 + size + (4 - size % 4) % 4;
    }
    return motions;
}

}  // namespace

// A moving cube without bones: one motion named after it, keys at the frames from time 0, its
// positions relative to its first frame at every key of its track, played by its model node.
TEST_F(ExportDriverFileTest, AnAnimatedNodeGetsAKeyFramedMotionOfItsMovement) {
    options.animation = 1;
    // Ten frames a second put the track's keys on whole frames: 0.5 is frame 5 and 1.5 is frame
    // 15.
    options.frameRate = 10.0f;
    options.quality12 = 1000;
    // The path changes direction at 0.5 and at 1.0, so dropping either key would change the
    // movement. Positions start away from zero to show that the motion is relative.
    const std::pair<float, halvex::Vector3Value> track[] = {
        {0.0f, {1, 2, 3}}, {0.5f, {2, 2, 3}}, {1.0f, {2, 4, 1}}, {1.5f, {-1, 4, 1}}};
    scene().AddTrack(scene().AddCube(u"Moving"), {track[0], track[1], track[2], track[3]});
    scene().AddCube(u"Still");
    halvex::SetDocumentTiming(scene().Document(), 30, 0.0f, 1.5f);
    const std::string path = folder.File("moving.w3d");
    ASSERT_EQ(ExportTo(path), scx::ResultOk);

    const std::vector<w3d_test::DecodedMotion> motions = MotionsInFile(path);
    ASSERT_EQ(motions.size(), 1u);
    EXPECT_EQ(motions[0].name, "Moving");
    // Still does not move, so it gets neither a motion nor a track in this one.
    ASSERT_EQ(motions[0].tracks.size(), 1u);
    EXPECT_EQ(motions[0].tracks[0].name, "Moving");
    const std::vector<scx::KeyFrame>& keys = motions[0].tracks[0].keys;
    ASSERT_GE(keys.size(), 4u);  // the corners of the path stay
    EXPECT_EQ(keys.front().time, 0.0f);
    EXPECT_EQ(keys.back().time, 1.5f);
    for (const scx::KeyFrame& key : keys) {
        // Times are stored in steps, so they may miss a frame slightly: 0.02 of a frame at 10
        // frames a second is 0.002 seconds, the same slack as in the search below.
        EXPECT_NEAR(key.time * 10.0f, std::round(key.time * 10.0f), 0.02f);
        // The cube only moves: a rotation with w = 1 is none, and the scale stays 1.
        EXPECT_NEAR(key.rotation.w, 1.0f, 1e-4f);
        EXPECT_NEAR(key.scale.y, 1.0f, 1e-4f);
    }
    // Every key of the track stands as a key of the motion (its time within a time step).
    const float step = motions[0].tracks[0].positionStep;
    for (const auto& [time, offset] : track) {
        const auto key = std::find_if(keys.begin(), keys.end(),
                                      [&](const scx::KeyFrame& k) { return std::fabs(k.time - time) < 0.002f; });
        // Has to stop here when no key matches, because the iterator is dereferenced next.
        ASSERT_NE(key, keys.end()) << time;
        const scx::Vector3& position = key->position;
        // The first frame, (1, 2, 3), is subtracted: the track's last key (-1, 4, 1) is expected
        // as (-2, 2, -2).
        EXPECT_NEAR(position.x, offset.x - 1.0f, 2 * step) << time;
        EXPECT_NEAR(position.y, offset.y - 2.0f, 2 * step) << time;
        EXPECT_NEAR(position.z, offset.z - 3.0f, 2 * step) << time;
    }
}

// A bone beside an object turned 90 degrees about x moves along its parent's +y: in the object's
// frame, which the bone track's keys use, that is -z (0, 1, 0 of the parent is 0, 0, -1 of the object).
TEST_F(ExportDriverFileTest, BoneKeysMoveABoneWhereItsParentMovesIt) {
    options.animation = 1;
    options.frameRate = 10.0f;
    options.quality12 = 1000;
    Element& stage = scene().Add(halvex::kTypeNullObject, u"Stage");
    Element& body = scene().AddCube(u"Body", &stage);
    // The object's axes written in its parent's frame. A parent direction is brought into the
    // object's frame by dot products with them: (0, 1, 0) gives 0 with y = (0, 0, 1) and -1 with z
    // = (0, -1, 0).
    body.EditLocal().yAxis = {0, 0, 1};
    body.EditLocal().zAxis = {0, -1, 0};
    Element& bone = scene().AddBone(u"Bone", stage, {0, 0, 0}, 1.0f);
    // Only the bone has a track; the object it stands beside does not move.
    scene().AddTrack(bone, {{0.0f, {0, 0, 0}}, {1.0f, {0, 1, 0}}});
    halvex::SetDocumentTiming(scene().Document(), 30, 0.0f, 1.0f);
    const std::string path = folder.File("turned.w3d");
    ASSERT_EQ(ExportTo(path), scx::ResultOk);

    const std::vector<w3d_test::DecodedMotion> motions = MotionsInFile(path);
    ASSERT_EQ(motions.size(), 1u);
    // Searched by name, so the test does not depend on which other tracks the motion holds or on
    // their order.
    const auto track = std::find_if(motions[0].tracks.begin(), motions[0].tracks.end(),
                                    [](const w3d_test::DecodedTrack& t) { return t.name == "Bone"; });
    ASSERT_NE(track, motions[0].tracks.end());
    ASSERT_GE(track->keys.size(), 2u);
    const scx::KeyFrame& first = track->keys.front();
    const scx::KeyFrame& last = track->keys.back();
    EXPECT_EQ(last.time, 1.0f);
    // Differences between the two ends are compared, so wherever the bone starts drops out and
    // only the movement is left.
    EXPECT_NEAR(last.position.x - first.position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(last.position.y - first.position.y, 0.0f, 1e-3f);
    EXPECT_NEAR(last.position.z - first.position.z, -1.0f, 1e-3f);
}

// Weights an object holds for a bone that stands neither beside nor below it are told, and a strict
// export fails on them; the weights of a bone beside it are kept without a word.
TEST_F(ExportDriverFileTest, WeightsForABoneOutOfReachAreToldAndFailAStrictExport) {
    Element& stage = scene().Add(halvex::kTypeNullObject, u"Stage");
    Element& body = scene().AddCube(u"Body", &stage);
    Element& near = scene().AddBone(u"Near", stage, {0, 0, 0}, 1.0f);
    // This extra level puts Far out of reach: it is the child of the object's sibling, neither
    // beside Body nor below it.
    Element& other = scene().Add(halvex::kTypeNullObject, u"Other", &stage);
    Element& far = scene().AddBone(u"Far", other, {0, 0, 0}, 1.0f);
    // One weight for each of the cube's eight points. Both bones get the same weights, so only
    // their place in the tree can explain a different outcome.
    scene().SetWeights(body, near, std::vector<float>(8, 1.0f));
    scene().SetWeights(body, far, std::vector<float>(8, 1.0f));
    const std::string path = folder.File("weights.w3d");
    testing::internal::CaptureStderr();
    ASSERT_EQ(ExportTo(path), scx::ResultOk);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Sceneport: warning: \"Body\": its weights for the bone \"Far\" are left out: the bone "
                            "does not stand beside or below it\n"),
              std::string::npos)
        << messages;
    // Naming the kept bone anywhere in the output would be a false alarm.
    EXPECT_EQ(messages.find("\"Near\""), std::string::npos) << messages;
    EXPECT_NE(messages.find("Sceneport: 1 weights, bones or motions left out\n"), std::string::npos) << messages;

    std::filesystem::remove(path);
    options.strict = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ExportTo(path), scx::ResultAborted);
    // Fetching the text also ends the capture, which is needed before another one can begin.
    messages = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// An object's name is played as its motion's name: a skinning command in it that asks for two
// million link bones a bone is not run but told, and a strict export fails on it.
TEST_F(ExportDriverFileTest, ANameThatAsksTheSkinningForTooMuchIsNotRun) {
    options.animation = 1;
    const char16_t name[] = u"pragma enhance(1,1,1,1,2000000)";
    // The command is the object's own name, because that is where the motion takes its name from.
    Element& body = scene().AddCube(name);
    // A bone below the object, together with the track on it, makes a motion that plays under this
    // name.
    Element& arm = scene().AddBone(u"Arm L 1", body, {0, 0, 0}, 2.0f);
    scene().AddTrack(arm, {{0.0f, {0, 0, 0}}, {1.0f, {0, 1, 0}}});
    const std::string path = folder.File("command.w3d");
    testing::internal::CaptureStderr();
    // The command is only skipped: the export itself still succeeds while it is not strict.
    ASSERT_EQ(ExportTo(path), scx::ResultOk);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Sceneport: warning: \"pragma enhance(1,1,1,1,2000000)\": its name is a skinning command "
                            "that asks for more than 64 link bones a bone or 100 solver passes a frame: it is not run\n"),
              std::string::npos)
        << messages;
    options.strict = 1;
    testing::internal::CaptureStderr();
    // A file name not used before makes the check for its absence meaningful without removing the
    // first export.
    EXPECT_EQ(ExportTo(folder.File("strict.w3d")), scx::ResultAborted);
    messages = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(folder.File("strict.w3d")));
}
