// The stand-in's documents as plug-ins reach them through the scene families.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "document.h"
#include "halvex/scene_ids.h"
#include "host_values.h"
#include "scene_import.h"
#include "scene_math.h"
#include "support/host_fixture.h"
#include "support/scene_builder.h"

namespace {

using halvex::AsHandle;
using halvex::Element;
using halvex::HostElement;

// Gives the tests the list node and document services from the host's function block, so that they
// make the calls a plug-in would, next to direct looks at the elements behind the handles.
class Documents : public testing_support::SceneTest {
protected:
    const halvex::ListNodeFunctions& nodes() { return *host().Block7950()->ListNode(); }
    const halvex::DocumentFunctions& documents() { return *host().Block7950()->Document(); }

    // Lists one level only, following the next links and never going below an object. Each name is
    // followed by a space, so two objects a and c read "a c " and an unnamed one still shows as a
    // space.
    std::u16string Names(const Element* first) {
        std::u16string names;
        for (const Element* e = first; e; e = e->next) names += e->name + u" ";
        return names;
    }
};

TEST_F(Documents, HierarchyThroughTheListNodeServices) {
    Element& a = scene().AddCube(u"a");
    Element& b = scene().AddCube(u"b");
    Element& c = scene().AddCube(u"c");
    EXPECT_EQ(nodes().Get<halvex::listnode::Parent>()(AsHandle(&a)), nullptr) << "top-level objects have no parent";
    EXPECT_EQ(nodes().Get<halvex::listnode::Previous>()(AsHandle(&b)), AsHandle(&a));

    // c goes into an a without children and b then goes behind it, hence "c b ". Both also leave
    // the level they came from, so a stands alone at the top.
    nodes().Get<halvex::listnode::InsertUnder>()(AsHandle(&c), AsHandle(&a));
    nodes().Get<halvex::listnode::InsertUnderLast>()(AsHandle(&b), AsHandle(&a));
    EXPECT_EQ(Names(halvex::FirstObject(scene().Document())), u"a ");
    EXPECT_EQ(Names(a.firstChild), u"c b ");
    EXPECT_EQ(nodes().Get<halvex::listnode::Parent>()(AsHandle(&b)), AsHandle(&a));

    nodes().Get<halvex::listnode::Remove>()(AsHandle(&c));
    nodes().Get<halvex::listnode::InsertAfter>()(AsHandle(&c), AsHandle(&a));
    EXPECT_EQ(Names(halvex::FirstObject(scene().Document())), u"a c ");
    EXPECT_EQ(Names(a.firstChild), u"b ");

    // b is a child of a at this point, so taking the request would close a ring that walks along
    // parents or children could not leave. It has to change nothing, which is why b's parent is
    // checked again below.
    nodes().Get<halvex::listnode::InsertUnder>()(AsHandle(&a), AsHandle(&b));
    EXPECT_EQ(halvex::VisibleParent(a), nullptr) << "an object never goes below itself";
    nodes().Get<halvex::listnode::InsertUnderLast>()(AsHandle(&c), AsHandle(&c));
    EXPECT_EQ(halvex::VisibleParent(c), nullptr) << "nor does one without children";
    EXPECT_EQ(b.parent, &a);
    EXPECT_EQ(nodes().Get<halvex::listnode::Document>()(AsHandle(&b)), scene().Handle());

    // The caller owns the string handle the service answers. It is freed before c's name is
    // compared, so SetName must have taken a copy of the text.
    halvex::HostString* name = nodes().Get<halvex::listnode::Name>()(AsHandle(&b));
    nodes().Get<halvex::listnode::SetName>()(AsHandle(&c), name);
    host().Block7950()->String()->Get<halvex::string::FreeHandle>()(name);
    EXPECT_EQ(c.name, u"b");
}

// Builds a tree apart from the document, b above child and sibling, and child above grandchild,
// then inserts only b. The document pointer has to reach every level, though the call names the
// root alone.
TEST_F(Documents, AnInsertedObjectBringsItsTagsAndEverythingBelowItIntoTheDocument) {
    Element& a = scene().AddCube(u"a");
    Element& c = scene().AddCube(u"c");
    Element* b = halvex::NewObject(halvex::kTypeNullObject, u"b");
    Element* child = halvex::NewObject(halvex::kTypeNullObject, u"child");
    Element* grandchild = halvex::NewObject(halvex::kTypeNullObject, u"grandchild");
    Element* sibling = halvex::NewObject(halvex::kTypeNullObject, u"sibling");
    halvex::InsertUnder(*child, *b, true);
    halvex::InsertUnder(*sibling, *b, true);
    halvex::InsertUnder(*grandchild, *child, true);
    Element* tags[] = {halvex::NewTag(halvex::kTypePointSelectionTag), halvex::NewTag(halvex::kTypePointSelectionTag)};
    // One tag sits on the root and one on the deepest object, so tags must be followed at both
    // ends of the tree.
    halvex::AttachTag(*b, *tags[0]);
    halvex::AttachTag(*grandchild, *tags[1]);

    // No parent and a as the predecessor: b lands between a and c.
    documents().Get<halvex::document::InsertObject>()(scene().Handle(), AsHandle(b), nullptr, AsHandle(&a), 0);
    EXPECT_EQ(Names(halvex::FirstObject(scene().Document())), u"a b c ");
    for (const Element* e : {b, child, grandchild, sibling, tags[0], tags[1], &a, &c})
        EXPECT_EQ(e->document, &scene().Document()) << testing::PrintToString(e->name);
}

TEST_F(Documents, GlobalMatricesComposeTheParents) {
    Element& parent = scene().Add(halvex::kTypeNullObject, u"parent", nullptr, {10, 0, 0});
    parent.EditLocal().xAxis = {0, 1, 0};  // turned a quarter about z
    parent.EditLocal().yAxis = {-1, 0, 0};
    Element& child = scene().Add(halvex::kTypeNullObject, u"child", &parent, {1, 0, 0});
    halvex::Matrix3x4 global{};
    // The child's offset (1, 0, 0) runs along the parent's x axis (0, 1, 0) and is added to (10,
    // 0, 0), which gives (10, 1, 0). Its own x axis turns to (0, 1, 0) the same way.
    host().Block7950()->Object()->Get<halvex::object::GlobalMatrix>()(&global, AsHandle(&child));
    EXPECT_FLOAT_EQ(global.offset.x, 10);
    EXPECT_FLOAT_EQ(global.offset.y, 1);
    EXPECT_FLOAT_EQ(global.xAxis.y, 1);
    const halvex::Matrix3x4 back = halvex::Multiply(halvex::Inverse(global), global);
    EXPECT_NEAR(back.offset.y, 0, 1e-6f);
    EXPECT_NEAR(back.xAxis.x, 1, 1e-6f);
}

// The product of the local matrices along the parents, computed afresh.
halvex::Matrix3x4 FreshGlobal(const Element& object) {
    // Recurses up to an object without a visible parent, whose local matrix is its global one. The
    // products are formed from the top down, (top * middle) * leaf; another grouping could round
    // differently and fail the bitwise comparison.
    const Element* parent = halvex::VisibleParent(object);
    return parent ? halvex::Multiply(FreshGlobal(*parent), object.Local()) : object.Local();
}

// Every object of the document answers, bit for bit, the global matrix a fresh computation gives.
void ExpectGlobalsAsComputedAfresh(const Element* first, const halvex::ObjectFunctions& objects) {
    // Goes through the siblings and, by recursion, everything below each. A parent is asked before
    // its children, so a matrix kept for the parent is in place when theirs are worked out.
    for (const Element* object = first; object; object = object->next) {
        halvex::Matrix3x4 global{};
        objects.Get<halvex::object::GlobalMatrix>()(&global, AsHandle(const_cast<Element*>(object)));
        const halvex::Matrix3x4 fresh = FreshGlobal(*object);
        // Comparing bytes allows no tolerance and even tells 0.0 from -0.0, so the host must
        // arrive at the result by equivalent rounding steps.
        EXPECT_EQ(std::memcmp(&global, &fresh, sizeof global), 0) << "object " << testing::PrintToString(object->name);
        ExpectGlobalsAsComputedAfresh(object->firstChild, objects);
    }
}

// Runs a list of changes on one scene and compares all global matrices after each. A matrix kept
// from before a change, and not renewed for everything below the changed object, shows up as a
// difference.
TEST_F(Documents, KeptGlobalMatricesFollowEveryChangeOfAMatrixOrAParent) {
    // A chain of four below a turned and scaled top, with a sibling subtree and a second top.
    Element& top = scene().Add(halvex::kTypeNullObject, u"top", nullptr, {10, 0.3f, -2});
    top.EditLocal().xAxis = {0.6f, 0.8f, 0};
    top.EditLocal().yAxis = {-0.8f, 0.6f, 0.1f};
    top.EditLocal().zAxis = {0, -0.1f, 1.3f};
    Element* parent = &top;
    std::vector<Element*> chain;
    for (int i = 0; i < 4; ++i) {
        // The new bone becomes the parent of the next, so chain[0] hangs below top and chain[3] is
        // the deepest.
        parent = &scene().Add(halvex::kTypeBone, u"bone", parent, {0.1f * i, 1.7f, 0.3f});
        parent->EditLocal().xAxis = {0.99f, 0.01f * i, 0.1f};
        chain.push_back(parent);
    }
    Element& side = scene().Add(halvex::kTypeNullObject, u"side", &top, {0, 0, 3.1f});
    scene().Add(halvex::kTypeNullObject, u"leaf", &side, {0.7f, 0, 0});
    Element& other = scene().Add(halvex::kTypeNullObject, u"other", nullptr, {-4, 1, 0.5f});
    other.EditLocal().zAxis = {0.2f, 0, 0.9f};
    scene().AddTrack(*chain[1], {{0.0f, {0, 0, 0}}, {1.0f, {0, 3, 1}}});

    const halvex::ObjectFunctions& objects = *host().Block7950()->Object();
    const halvex::Vector3Value position{0.25f, -1, 2};
    const halvex::Vector3Value angles{0.3f, -0.2f, 1.1f};
    const halvex::Vector3Value scale{1.5f, 0.5f, 2};
    const halvex::Matrix3x4 matrix{{1, 2, 3}, {0, 0.9f, 0.1f}, {1.1f, 0, 0}, {0, 0.2f, 0.7f}};
    const halvex::TimeValue time{0.4f, 1};
    // Free copies a change made, read apart from the document and freed after it.
    std::vector<Element*> apart;
    // A failed assertion here leaves only this lambda, and a null copy is not stored, so the loop
    // that compares and frees the copies never meets one.
    const auto keepApart = [&](HostElement* copy) {
        ASSERT_NE(copy, nullptr);
        apart.push_back(halvex::AsElement(copy));
    };
    // The order matters: each change starts from the hierarchy and matrices the ones before it
    // left. An entry put in, taken out or moved alters what the later ones act on.
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"position", [&] { objects.Get<halvex::object::SetPosition>()(AsHandle(chain[0]), &position); }},
        {"rotation", [&] { objects.Get<halvex::object::SetRotation>()(AsHandle(chain[1]), &angles); }},
        {"scale", [&] { objects.Get<halvex::object::SetScale>()(AsHandle(&top), &scale); }},
        {"local matrix", [&] { objects.Get<halvex::object::SetLocalMatrix>()(AsHandle(chain[2]), &matrix); }},
        {"put matrix", [&] { objects.Get<halvex::object::PutLocalMatrix>()(AsHandle(&top), &matrix, 1); }},
        {"edited", [&] { top.EditLocal().offset.y = 7; }},
        {"track", [&] {
             documents().Get<halvex::document::EvaluateObjectAt>()(scene().Handle(), AsHandle(&top), &time, 0);
         }},
        {"under", [&] { nodes().Get<halvex::listnode::InsertUnder>()(AsHandle(chain[1]), AsHandle(&other)); }},
        {"under last", [&] { nodes().Get<halvex::listnode::InsertUnderLast>()(AsHandle(&side), AsHandle(chain[3])); }},
        {"after", [&] { nodes().Get<halvex::listnode::InsertAfter>()(AsHandle(chain[2]), AsHandle(&top)); }},
        {"removed", [&] { nodes().Get<halvex::listnode::Remove>()(AsHandle(&other)); }},
        {"inserted", [&] {
             // Brings back the object that the change before took out, now below chain[0] and
             // without a predecessor. The clone made further down is placed under it.
             documents().Get<halvex::document::InsertObject>()(scene().Handle(), AsHandle(&other), AsHandle(chain[0]),
                                                               nullptr, 0);
         }},
        {"moved under a moved one", [&] {
             nodes().Get<halvex::listnode::InsertUnder>()(AsHandle(chain[2]), AsHandle(&side));
             objects.Get<halvex::object::SetPosition>()(AsHandle(&top), &position);
         }},
        {"clone placed", [&] {
             HostElement* clone = nodes().Get<halvex::listnode::Clone>()(AsHandle(&side), 0, nullptr);
             ASSERT_NE(clone, nullptr);
             nodes().Get<halvex::listnode::InsertUnder>()(clone, AsHandle(&other));
         }},
        {"clone left free", [&] { keepApart(nodes().Get<halvex::listnode::Clone>()(AsHandle(chain[0]), 0, nullptr)); }},
        {"current state", [&] {
             halvex::ModelingCommandRecord record{scene().Handle(), AsHandle(chain[0]), {}, nullptr, nullptr};
             ASSERT_EQ(host().Block7950()->General()->Get<halvex::general::RunModelingCommand>()(
                           halvex::kCommandCurrentStateToObject, &record), 1);
             keepApart(record.result);
         }},
    };
    // Opened ahead of the first change and closed after the last, so a single undo takes back the
    // whole list.
    halvex::BeginUndo(scene().Document());
    // Asks for every matrix once before anything changes; without this the first change would find
    // no kept matrix that could go stale.
    ExpectGlobalsAsComputedAfresh(halvex::FirstObject(scene().Document()), objects);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.make();
        ExpectGlobalsAsComputedAfresh(halvex::FirstObject(scene().Document()), objects);
        for (Element* copy : apart) {
            ExpectGlobalsAsComputedAfresh(copy, objects);
            halvex::FreeElement(copy);
        }
        // The copies are freed by now, and leaving their pointers in the list would have the next
        // round read and free them again.
        apart.clear();
    }
    // Undo puts copies of the objects back; a change of the restored top reaches below it.
    halvex::EndUndo(scene().Document());
    ASSERT_TRUE(halvex::Undo(scene().Document()));
    ExpectGlobalsAsComputedAfresh(halvex::FirstObject(scene().Document()), objects);
    // The first object is fetched anew because the references taken at the start belong to the
    // objects from before the undo.
    objects.Get<halvex::object::SetPosition>()(AsHandle(halvex::FirstObject(scene().Document())), &position);
    ExpectGlobalsAsComputedAfresh(halvex::FirstObject(scene().Document()), objects);
}

TEST_F(Documents, ImportedScenesAnswerTheProductOfTheirLocalMatrices) {
    std::string error;
    Element* imported = halvex::ImportScene(HALVEX_SOURCE_DIR "/tests/data/scenes/skinned_arm.gltf", error);
    ASSERT_NE(imported, nullptr) << error;
    const halvex::ObjectFunctions& objects = *host().Block7950()->Object();
    // The first walk reads the matrices as imported, the second after a move of the first object,
    // so both the import and a change on top of it are covered.
    ExpectGlobalsAsComputedAfresh(halvex::FirstObject(*imported), objects);
    const halvex::Vector3Value position{0.5f, 2, -1};
    objects.Get<halvex::object::SetPosition>()(AsHandle(halvex::FirstObject(*imported)), &position);
    ExpectGlobalsAsComputedAfresh(halvex::FirstObject(*imported), objects);
    // The import answers a document of its own, outside the scene of the fixture, so the test
    // frees it.
    halvex::FreeElement(imported);
}

// The runs of consecutive indices, found afresh.
std::vector<std::pair<int32_t, int32_t>> FreshRuns(const std::set<int32_t>& indices) {
    // A set runs in ascending order, so one pass is enough: {4, 5, 6, 9, 10, 12} gives (4, 6), (9,
    // 10) and (12, 12).
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (const int32_t index : indices) {
        // The sum cannot overflow: the largest int can only be the last index of the set, and no
        // index follows to be compared with it.
        if (!runs.empty() && runs.back().second + 1 == index) runs.back().second = index;
        else runs.emplace_back(index, index);
    }
    return runs;
}

TEST_F(Documents, SelectionSegmentsFollowEverySelectAndChange) {
    Element& box = scene().AddCube(u"box");
    Element* tag = halvex::NewTag(halvex::kTypePointSelectionTag);
    halvex::AttachTag(box, *tag);
    const auto& selections = *host().Block7950()->Selection();
    const auto readSelection = [&](const Element* t) {
        return host().Block7950()->Tag()->Get<halvex::tag::ReadSelection>()(AsHandle(const_cast<Element*>(t)));
    };
    const auto expectSegmentsAsFoundAfresh = [&](const Element* t) {
        std::vector<std::pair<int32_t, int32_t>> read;
        int32_t first = 0, last = 0;
        // The number of segments read so far is the number of the next one to ask for; the loop
        // ends at the first number the service answers with zero.
        while (selections.Get<halvex::selection::ReadSegment>()(readSelection(t), static_cast<int32_t>(read.size()),
                                                                 &first, &last))
            read.emplace_back(first, last);
        EXPECT_EQ(read, FreshRuns(t->selection.Indices()));
        // A negative segment number must be refused like one past the end.
        EXPECT_EQ(selections.Get<halvex::selection::ReadSegment>()(readSelection(t), -1, &first, &last), 0);
    };
    expectSegmentsAsFoundAfresh(tag);
    // A new run, runs grown at either end, a gap closed, an index held already, the ends of int.
    const std::vector<std::vector<int32_t>> selects{{5}, {6, 4}, {9, 10, 12}, {11}, {5}, {0, 2147483647}};
    for (const std::vector<int32_t>& indices : selects) {
        // The segments go from (5, 5) to (4, 6), then gain (9, 10) and (12, 12), which 11 joins
        // into (9, 12). Selecting 5 again changes nothing, and the last group adds (0, 0) and the
        // single segment at the largest int.
        for (const int32_t index : indices) selections.Get<halvex::selection::Select>()(readSelection(tag), index);
        expectSegmentsAsFoundAfresh(tag);
    }
    // Replaces the indices directly, not through the selection service. Segments worked out for
    // the old set must not survive: the answer is now (3, 4) and (8, 8), and (3, 3) and (8, 8)
    // once 4 is erased.
    tag->selection.EditIndices() = {3, 4, 8};
    expectSegmentsAsFoundAfresh(tag);
    tag->selection.EditIndices().erase(4);
    expectSegmentsAsFoundAfresh(tag);
    Element* copy = halvex::CloneElement(box);
    ASSERT_NE(copy, nullptr);
    const Element* copiedTag = halvex::FindTag(*copy, halvex::kTypePointSelectionTag);
    expectSegmentsAsFoundAfresh(copiedTag);
    // Selecting 5 in the copy gives it (3, 3), (5, 5) and (8, 8), while the source must stay at
    // (3, 3) and (8, 8). This shows that the two tags share neither indices nor segments.
    selections.Get<halvex::selection::Select>()(readSelection(copiedTag), 5);
    expectSegmentsAsFoundAfresh(copiedTag);
    expectSegmentsAsFoundAfresh(tag);
    halvex::FreeElement(copy);
}

TEST_F(Documents, TracksAreHeldAtTheirEndsAndBlendedBetweenKeys) {
    Element& box = scene().AddCube(u"box");
    scene().AddTrack(box, {{1.0f, {0, 0, 0}}, {2.0f, {4, 0, 0}}, {4.0f, {4, 8, 0}}});
    const struct {
        float time;
        halvex::Vector3Value offset;
    } cases[] = {{0, {0, 0, 0}}, {1.5f, {2, 0, 0}}, {2, {4, 0, 0}}, {3, {4, 4, 0}}, {9, {4, 8, 0}}};
    for (const auto& c : cases) {
        const halvex::TimeValue time{c.time, 1};
        documents().Get<halvex::document::EvaluateObjectAt>()(scene().Handle(), AsHandle(&box), &time, 0);
        EXPECT_FLOAT_EQ(box.Local().offset.x, c.offset.x) << c.time;
        EXPECT_FLOAT_EQ(box.Local().offset.y, c.offset.y) << c.time;
    }
}

TEST_F(Documents, AnglesOfARotationComeBackFromItsMatrix) {
    // Different angles can describe the same rotation, so this comparison holds only for angles in
    // the range that AnglesFromMatrix answers. Both cases keep y within a quarter turn, while x at
    // -2.5 goes beyond one.
    for (const halvex::Vector3Value angles : {halvex::Vector3Value{0.3f, -0.4f, 1.2f}, {-2.5f, 1.0f, 0.1f}}) {
        const halvex::Vector3Value back = halvex::AnglesFromMatrix(halvex::MatrixFromAngles(angles));
        EXPECT_NEAR(back.x, angles.x, 1e-5f);
        EXPECT_NEAR(back.y, angles.y, 1e-5f);
        EXPECT_NEAR(back.z, angles.z, 1e-5f);
    }
}

TEST_F(Documents, CopiesKeepWeightMapsFindableByTheSourceBones) {
    Element& body = scene().AddCube(u"body");
    Element& bone = scene().AddBone(u"bone", body, {0, 0, 0}, 2);
    // One weight for each of the cube's eight points.
    scene().SetWeights(body, bone, std::vector<float>(8, 0.25f));
    HostElement* copy = nodes().Get<halvex::listnode::Clone>()(AsHandle(&body), 0, nullptr);
    ASSERT_NE(copy, nullptr);
    const Element* copied = halvex::AsElement(copy);
    // The copied bone remembers the bone it was made from, which ties the copy to handles a caller
    // still holds for the source.
    EXPECT_EQ(copied->firstChild->origin, &bone);
    EXPECT_EQ(halvex::ReadLink(halvex::FindTag(*copied, halvex::kTypeWeightTag)->settings, halvex::kWeightTagBone),
              copied->firstChild)
        << "links inside the copy point into the copy";
    const auto related = host().Block7950()->Object()->Get<halvex::object::RelatedElement>();
    // Asks the copied body with the source bone, not the copied one. The map answered belongs to
    // the caller and is freed below; index 7 is its last weight.
    float* map = related(copy, AsHandle(&bone));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map[7], 0.25f);
    host().Free(map);
    host().Block7950()->BaseList()->Get<halvex::baselist::Free>()(copy);
}

TEST_F(Documents, FreeingAnElementClearsWhatReferredToIt) {
    Element& box = scene().AddCube(u"box");
    Element& material = scene().AddMaterial(u"red", {1, 0, 0});
    Element& texture = scene().AddTextureTag(box, material);
    Element& camera = scene().Add(halvex::kTypeCamera, u"camera", &box);
    scene().Document().view->sceneCamera = &camera;
    halvex::SetActiveObject(scene().Document(), &camera);

    // Freed while the box and its texture tag still exist, so that the tag's link can be read
    // afterwards.
    halvex::FreeElement(&material);
    EXPECT_EQ(texture.link, nullptr);
    // Only the box is freed by name, but the camera is its child and goes with it. The active
    // object and the view's camera both pointed at that child and must be cleared; the references
    // to camera and texture are not used from here on.
    halvex::FreeElement(&box);
    EXPECT_EQ(scene().Document().activeObject, nullptr);
    EXPECT_EQ(scene().Document().view->sceneCamera, nullptr);
    EXPECT_EQ(halvex::FirstObject(scene().Document()), nullptr);
}

TEST_F(Documents, UndoPutsTheDocumentBackAsTheStepFoundIt) {
    Element& box = scene().AddCube(u"box");
    halvex::SetActiveObject(scene().Document(), &box);
    HostElement* document = scene().Handle();
    documents().Get<halvex::document::BeginUndo>()(document);
    documents().Get<halvex::document::BeginUndo>()(document);  // nested steps make one
    HostElement* added = host().Block7950()->Object()->Get<halvex::object::Allocate>()(halvex::kTypeNullObject, 0);
    documents().Get<halvex::document::InsertObject>()(document, added, nullptr, AsHandle(&box), 0);
    documents().Get<halvex::document::AddUndo>()(document, 44, added);
    // The name and the frame rate are changed with no undo record of their own. They must still
    // come back, so the step has to cover the whole document and not just the objects recorded.
    box.name = u"renamed";
    halvex::WriteLong(scene().Document().settings, halvex::kDocumentFrameRate, 24);
    documents().Get<halvex::document::EndUndo>()(document);
    documents().Get<halvex::document::EndUndo>()(document);
    ASSERT_EQ(scene().Document().undoRecords.size(), 1u);
    EXPECT_EQ(scene().Document().undoRecords.front().first, 44);
    // The second space belongs to the added object, whose name is empty.
    EXPECT_EQ(Names(halvex::FirstObject(scene().Document())), u"renamed  ");

    ASSERT_TRUE(halvex::Undo(scene().Document()));
    // The objects now in the document are copies, so the first one is looked up again and the old
    // box reference is left alone. The active object must likewise be the restored one.
    const Element* first = halvex::FirstObject(scene().Document());
    EXPECT_EQ(Names(first), u"box ");
    EXPECT_EQ(documents().Get<halvex::document::ActiveObject>()(document), AsHandle(const_cast<Element*>(first)));
    // The fallback is 0, so an answer of 30 has to come from the restored settings.
    EXPECT_EQ(halvex::ReadLong(scene().Document().settings, halvex::kDocumentFrameRate, 0), 30);
    EXPECT_EQ(halvex::PointCount(*first), 8);
    EXPECT_FALSE(halvex::Undo(scene().Document())) << "one step was recorded";

    halvex::BeginUndo(scene().Document());
    halvex::EndUndo(scene().Document());
    // Makes the next allocation fail, so this step begins without its copy of the document; zero
    // switches the failing off again. An empty but complete step was recorded just before, and the
    // second undo below finds that one.
    host().FailNthAllocation(1);
    halvex::BeginUndo(scene().Document());
    host().FailNthAllocation(0);
    halvex::EndUndo(scene().Document());
    EXPECT_FALSE(halvex::Undo(scene().Document())) << "a step without its copy undoes nothing";
    EXPECT_TRUE(halvex::Undo(scene().Document())) << "the step before it is still there";
}

TEST_F(Documents, ElementsThatCannotBeMadeLeaveNothingBehind) {
    // Fails each of the first six allocations in turn. The bound depends on NewDocument: were it
    // to need fewer, the last rounds would get a document and the test would fail.
    for (uint64_t n = 1; n <= 6; ++n) {
        host().FailNthAllocation(n);
        Element* document = halvex::NewDocument();
        host().FailNthAllocation(0);
        EXPECT_EQ(document, nullptr) << n;
    }
    Element& parent = scene().AddCube(u"parent");
    scene().AddCube(u"child", &parent);
    // The source has a child, and a failure partway through must give no copy at all instead of an
    // incomplete one.
    host().FailNthAllocation(3);
    EXPECT_EQ(halvex::CloneElement(parent), nullptr);
    host().FailNthAllocation(0);
}

// Works on the process-wide host without the fixture. Expecting exactly one fault relies on none
// being left from earlier tests, and the reset keeps this one from counting against later tests.
TEST(DocumentHandles, HandlesTheHostNeverGaveOutAreFaults) {
    halvex::Host& host = halvex::Host::Instance();
    Element stray;
    EXPECT_EQ(host.Block7950()->ListNode()->Get<halvex::listnode::Type>()(AsHandle(&stray)), 0);
    EXPECT_EQ(host.Faults(), 1u);
    host.Reset();  // the fault was the point
}

}  // namespace

namespace {

// Host memory, small blocks and those large enough for a mapping of their own alike: zeroed,
// counted until freed, written to their last byte; those of a mapping of their own start on a
// huge page's boundary.
TEST_F(Documents, HostBlocksOfEverySizeComeZeroedAndGoBack) {
    // The scene may hold blocks already, so the counts are taken relative to this number.
    const std::size_t blocks = host().LiveBlocks();
    for (const std::size_t size : {std::size_t(0), std::size_t(100), (std::size_t(128) << 10) + 3, std::size_t(1) << 20,
                                   std::size_t(2) << 20, (std::size_t(3) << 20) + 5}) {
        // A size of zero also has to give a real block, one that is counted and must be freed.
        auto* block = static_cast<uint8_t*>(host().Allocate(size));
        ASSERT_NE(block, nullptr) << size;
        // Blocks that can hold a huge page start on one.
        if (size >= (std::size_t(2) << 20)) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (std::size_t(2) << 20), 0u) << size;
        }
        EXPECT_EQ(host().LiveBlocks(), blocks + 1) << size;
        // The step is a little under 4096, so every 4 KiB page of a large block is touched, at a
        // shifting offset. It can miss the last byte, which is therefore checked by itself.
        for (std::size_t i = 0; i < size; i += 4093) ASSERT_EQ(block[i], 0) << size << " " << i;
        if (size) {
            EXPECT_EQ(block[size - 1], 0) << size;
            // Leaves the memory dirty, so a later block that reuses it is zero only if the host
            // clears it again.
            std::memset(block, 7, size);
        }
        host().Free(block);
        EXPECT_EQ(host().LiveBlocks(), blocks) << size;
    }
    // No block can be this large, and adding anything to the size would wrap around to a small
    // number. The refusal must be a plain null, with no block counted and no fault.
    EXPECT_EQ(host().Allocate(SIZE_MAX), nullptr);
    EXPECT_EQ(host().LiveBlocks(), blocks);
    EXPECT_EQ(host().Faults(), 0u);
}

}  // namespace
