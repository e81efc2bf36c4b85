// Scene-element wrappers over the stand-in's documents.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host_scene.h"
#include "host_values.h"
#include "scene_math.h"
#include "hvx_basedocument.h"
#include "hvx_baseobject.h"
#include "hvx_elements.h"
#include "hvx_general.h"
#include "scx/foundation/hvx_tables.h"
#include "scx/foundation/memory.h"
#include "scene_geometry.h"
#include "support/expect_near.h"
#include "support/host_fixture.h"
#include "support/scene_builder.h"
#include "support/temp_folder.h"

namespace {

using halvex::Element;
using halvex::HostElement;
using halvex::Vector3Value;

// A call may give its own tolerance as a third argument: 1e-5f where a float quarter turn leaves
// rounding behind, 0 where the result must be exact.
constexpr testing_support::NearWithin ExpectVector{1e-6f};

using SceneWrappers = testing_support::SceneTest;

TEST_F(SceneWrappers, DocumentSettingsReadTheirDefaultsWhenAbsent) {
    // This document is made by hand, not by the fixture, so it holds none of the settings read
    // below and the test has to free it itself.
    Element* bare = halvex::NewDocument();
    HostElement* document = halvex::AsHandle(bare);
    EXPECT_EQ(hvx::BaseDocument::FrameRate(document), 0);
    for (const hvx::BaseTime time : {hvx::BaseDocument::StartTime(document), hvx::BaseDocument::EndTime(document),
                                     hvx::BaseDocument::CurrentTime(document)}) {
        // An absent time is 0/1 and not 0/0, so it is still a fraction that can be turned into
        // seconds.
        EXPECT_EQ(time.numerator, 0.0f);
        EXPECT_EQ(time.denominator, 1.0f);
    }
    EXPECT_EQ(hvx::BaseDocument::DocumentPath(document).ToString().CharCount(), 0);
    halvex::FreeElement(bare);

    // The fixture's document does store these settings, which shows that the zeros above come from
    // the missing entries and not from the readers.
    EXPECT_EQ(hvx::BaseDocument::FrameRate(scene().Handle()), 30);
    EXPECT_EQ(hvx::BaseDocument::EndTime(scene().Handle()).ToSeconds(), 1.0f);
}

// Every settings read builds an empty container of its own and frees it before answering.
const halvex::DocumentFunctions* g_documents = nullptr;
int g_reads = 0;

// Stands in for the table's ReadSettings. The table holds plain function pointers, which cannot
// carry state, so the count and the way back to the real function are globals. An id of -1 and an
// index of -1 for the frame rate show that the container arrives empty; the call is then passed
// on, so the reader still gets its real answer.
void CountingReadSettings(const HostElement* document, int32_t kind, halvex::HostContainer* into) {
    ++g_reads;
    const auto& containers = *halvex::Host::Instance().Block7950()->Container();
    EXPECT_EQ(containers.Get<halvex::container::GetId>()(into), -1);
    EXPECT_EQ(containers.Get<halvex::container::IndexOfId>()(into, halvex::kDocumentFrameRate), -1);
    // g_documents points to the host's own table and not to the changed copy, so this call reaches
    // the real function and does not come back here.
    g_documents->Get<halvex::document::ReadSettings>()(document, kind, into);
}

// The host's tables are copied and only the copies are changed, with the counting function put in
// before the copied block is stored. Each pass makes two reads, frame rate and current time, so
// two passes give the 4 expected at the end.
TEST_F(SceneWrappers, EveryDocumentReadMakesAndFreesItsOwnContainer) {
    halvex::HostFunctionTables block = *host().Block7950();
    halvex::DocumentFunctions documents = *block.Document();
    g_documents = block.Document();
    documents.Set<halvex::document::ReadSettings>(&CountingReadSettings);
    block.SetFamily(halvex::HostFunctionTables::kDocument, &documents);
    hvx::StoreHostTables(&block);
    g_reads = 0;
    // Taken before the first read. If a read kept its container, the count would already be higher
    // at the end of the first pass.
    const int64_t objects = host().LiveObjects();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(hvx::BaseDocument::FrameRate(scene().Handle()), 30);
        hvx::BaseDocument::CurrentTime(scene().Handle());
        EXPECT_EQ(host().LiveObjects(), objects);
    }
    EXPECT_EQ(g_reads, 4);
    // The stored block and its document table are locals of this test, so the host's own block
    // must be back in place before they go out of scope, or later calls would go through dangling
    // pointers. The checks above are EXPECTs, which do not return early, so this line is reached
    // even when one fails.
    hvx::StoreHostTables(host().Block7950());
}

TEST_F(SceneWrappers, SetCurrentTimeWritesTheDocumentTimeAndEvaluationFollowsTracks) {
    Element& box = scene().AddCube(u"box");
    // The track runs from x = 0 at 0 s to x = 10 at 1 s, so the expected offsets can be read off
    // directly: 2.5 at 0.25 s and 5 at 0.5 s.
    scene().AddTrack(box, {{0.0f, {0, 0, 0}}, {1.0f, {10, 0, 0}}});
    // Setting the time alone moves nothing; the box follows its track once the document is
    // evaluated. 0.25 and 0.5 are exact in binary, so the times can be compared with EXPECT_EQ.
    hvx::BaseDocument::SetCurrentTime(scene().Handle(), hvx::BaseTime::FromSeconds(0.25));
    EXPECT_EQ(hvx::BaseDocument::CurrentTime(scene().Handle()).ToSeconds(), 0.25f);
    EXPECT_EQ(hvx::BaseDocument::FrameRate(scene().Handle()), 30) << "the other settings stay";

    hvx::BaseDocument::Evaluate(scene().Handle(), 0, 1, 1);
    EXPECT_FLOAT_EQ(box.Local().offset.x, 2.5f);
    // Evaluating one object at a time of its own also leaves the document at that time: the last
    // check finds 0.5 s where 0.25 s was set before.
    hvx::BaseDocument::EvaluateObjectAt(scene().Handle(), halvex::AsHandle(&box), hvx::BaseTime::FromSeconds(0.5), 0);
    EXPECT_FLOAT_EQ(box.Local().offset.x, 5.0f);
    EXPECT_EQ(hvx::BaseDocument::CurrentTime(scene().Handle()).ToSeconds(), 0.5f);
}

TEST_F(SceneWrappers, DocumentListsViewAndRenderSettings) {
    Element& first = scene().AddCube(u"first");
    scene().AddCube(u"second");
    Element& material = scene().AddMaterial(u"red", {1, 0, 0});
    Element& camera = scene().Add(halvex::kTypeCamera, u"camera");
    // The camera is put straight into the document's view record and read back through the host's
    // view table, so both must mean the same view.
    scene().Document().view->sceneCamera = &camera;
    EXPECT_EQ(hvx::BaseDocument::FirstObject(scene().Handle()), halvex::AsHandle(&first));
    EXPECT_EQ(hvx::BaseDocument::FirstMaterial(scene().Handle()), halvex::AsHandle(&material));
    EXPECT_EQ(hvx::BaseDocument::ActiveRenderSettings(scene().Handle()),
              halvex::AsHandle(scene().Document().renderSettings));
    HostElement* view = hvx::BaseDocument::ActiveView(scene().Handle());
    const auto& views = *host().Block7950()->View();
    EXPECT_EQ(views.Get<halvex::view::SceneCamera>()(view, scene().Handle()), halvex::AsHandle(&camera));
    // The editor camera is there without having been added to the scene. Only its type is checked,
    // since the test has no pointer to compare it with.
    EXPECT_EQ(halvex::AsElement(views.Get<halvex::view::EditorCamera>()(view))->type, halvex::kTypeCamera);
}

TEST_F(SceneWrappers, ObjectModesActivityAndCameraValues) {
    Element& camera = scene().Add(halvex::kTypeCamera, u"camera");
    // The values stand in the order in which they are read back below: projection 6, focal length
    // 50, aperture width 36, zoom 2, then the offset.
    camera.camera = {6, 50, 36, 2, {1, 2, 3}};
    HostElement* handle = halvex::AsHandle(&camera);
    EXPECT_EQ(hvx::BaseObject::ReadMode(handle), halvex::kModeInherit);
    EXPECT_FALSE(hvx::BaseObject::IsModeTwoSet(handle));
    hvx::BaseObject::WriteModeTwo(handle, 1);
    EXPECT_TRUE(hvx::BaseObject::IsModeTwoSet(handle));
    EXPECT_EQ(hvx::BaseObject::ReadMode(handle), halvex::kModeInherit) << "the two modes are apart";
    EXPECT_EQ(hvx::BaseObject::IsActive(handle), 0);
    // One track with a single key is enough to turn the answer from zero to nonzero, even though
    // that key moves nothing.
    scene().AddTrack(camera, {{0.0f, {}}});
    EXPECT_NE(hvx::BaseObject::IsActive(handle), 0);
    // The camera has been given no visibility, and the answer is the 0.5 passed in.
    EXPECT_EQ(hvx::BaseObject::Visibility(handle, 0.5f), 0.5f);

    EXPECT_EQ(hvx::BaseObject::CameraProjection(handle), 6);
    EXPECT_EQ(hvx::BaseObject::CameraFocalLength(handle), 50.0f);
    EXPECT_EQ(hvx::BaseObject::CameraApertureWidth(handle), 36.0f);
    EXPECT_EQ(hvx::BaseObject::CameraZoom(handle), 2.0f);
    ExpectVector(hvx::BaseObject::CameraOffset(handle), {1, 2, 3});
}

// Each setter has to take the matrix apart and put it together again with only its own part
// changed. Scale, rotation and position are set one after the other, and the result must hold all
// three.
TEST_F(SceneWrappers, PlacementSetsOneOfPositionRotationAndScaleAndKeepsTheOthers) {
    Element& parent = scene().Add(halvex::kTypeNullObject, u"Parent", nullptr, {1, 2, 3});
    Element& child = scene().Add(halvex::kTypeNullObject, u"Child", &parent);
    HostElement* object = halvex::AsHandle(&child);
    hvx::BaseObject::SetScale(object, {2, 3, 4});
    // A quarter turn by the first angle takes x to (0, 0, 1) and z to (-1, 0, 0) and leaves y
    // alone. With the scale of 2, 3 and 4 kept, the axes become (0, 0, 2), (0, 3, 0) and (-4, 0,
    // 0).
    hvx::BaseObject::SetRotation(object, {static_cast<float>(std::numbers::pi / 2), 0, 0});
    hvx::BaseObject::SetPosition(object, {5, 6, 7});
    const hvx::Matrix3x4 local = hvx::BaseObject::LocalMatrix(object);
    ExpectVector(local.offset, {5, 6, 7});
    ExpectVector(local.xAxis, {0, 0, 2}, 1e-5f);
    ExpectVector(local.yAxis, {0, 3, 0}, 1e-5f);
    ExpectVector(local.zAxis, {-4, 0, 0}, 1e-5f);
    // The parent is only moved, not turned or scaled, so the offsets add up: (1, 2, 3) + (5, 6, 7)
    // = (6, 8, 10).
    ExpectVector(hvx::BaseObject::GlobalMatrix(object).offset, {6, 8, 10});
    ExpectVector(hvx::BaseObject::ParentFrame(object).offset, {1, 2, 3});
    // An object without a parent gets a frame at the origin, so callers need no special case for
    // the top level.
    ExpectVector(hvx::BaseObject::ParentFrame(halvex::AsHandle(&parent)).offset, {0, 0, 0});

    // A scale from zero-length axes starts from the unit axes.
    hvx::BaseObject::SetScale(object, {0, 0, 0});
    // The zero scale wiped out the axes and the rotation with them, so x comes back as (1, 0, 0)
    // and not along the turned direction (0, 0, 1).
    hvx::BaseObject::SetScale(object, {1, 1, 1});
    ExpectVector(hvx::BaseObject::LocalMatrix(object).xAxis, {1, 0, 0});
    // Writing the whole matrix does not depend on what is there now, so it brings back the
    // rotation that the setters could not.
    hvx::BaseObject::PutLocalMatrix(object, local, 1);
    ExpectVector(hvx::BaseObject::LocalMatrix(object).zAxis, {-4, 0, 0}, 1e-5f);
}

TEST_F(SceneWrappers, ClonesLeaveChildrenBehindWhenAskedAndTagsNameTheirNeighbours) {
    Element& parent = scene().Add(halvex::kTypeNullObject, u"Parent");
    scene().Add(halvex::kTypeNullObject, u"Child", &parent);
    Element* first = halvex::NewTag(halvex::kTypePointSelectionTag);
    Element* second = halvex::NewTag(halvex::kTypeWeightTag, 3);
    // The order of attaching is the order of the list: the second tag follows the first, and
    // nothing follows the second.
    halvex::AttachTag(parent, *first);
    halvex::AttachTag(parent, *second);
    EXPECT_EQ(hvx::ListNode::Next(halvex::AsHandle(first)), halvex::AsHandle(second));
    EXPECT_EQ(hvx::ListNode::Next(halvex::AsHandle(second)), nullptr);
    // The answer points into the tag's own storage and is no copy. It must not be freed, and it is
    // good only as long as the tag keeps its values where they are.
    EXPECT_EQ(hvx::BaseObject::TagData(halvex::AsHandle(&parent), halvex::kTypeWeightTag), second->values.data());
    EXPECT_EQ(hvx::BaseObject::TagDataCount(halvex::AsHandle(&parent), halvex::kTypeWeightTag), 3);

    // The flag affects the children alone: both passes must find the two tags on the copy. The
    // copy has no parent and belongs to the caller, who frees it.
    for (const bool children : {true, false}) {
        HostElement* copy = hvx::ListNode::Clone(halvex::AsHandle(&parent),
                                                 children ? 0 : halvex::listnode::kCloneWithoutChildren);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(hvx::ListNode::FirstChild(copy) != nullptr, children);
        EXPECT_EQ(halvex::AsElement(copy)->tags.size(), 2u);
        EXPECT_EQ(hvx::ListNode::Parent(copy), nullptr);
        hvx::FreeElement(copy);
    }
}

TEST_F(SceneWrappers, BoneWeightMapsComeFromHostMemoryOnePerPoint) {
    Element& box = scene().AddCube(u"box");
    Element& bone = scene().AddBone(u"bone", box, {0, 0, 0}, 2);
    Element& unweighted = scene().AddBone(u"other", box, {0, 0, 2}, 2);
    scene().SetWeights(box, bone, {1, 1, 0.5f});  // shorter than the 8 points
    // Counted just before the call, so the one extra block afterwards is the map itself, which the
    // caller then owns and must release.
    const std::size_t blocks = host().LiveBlocks();
    float* map = hvx::BaseObject::RelatedElement(halvex::AsHandle(&box), halvex::AsHandle(&bone));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(host().LiveBlocks(), blocks + 1);
    // Index 2 is the last stored weight. The map still has an entry for each of the 8 points, and
    // the rest are filled with 0, so a caller can index it by point number without knowing how
    // many weights were stored.
    EXPECT_EQ(map[2], 0.5f);
    EXPECT_EQ(map[7], 0.0f) << "points past the stored map weigh 0";
    scx::MemFreeAndClear(&map);
    // A bone with no weights for this object gives null and not a map of zeros, so callers must
    // check before they index.
    EXPECT_EQ(hvx::BaseObject::RelatedElement(halvex::AsHandle(&box), halvex::AsHandle(&unweighted)), nullptr);
}

TEST_F(SceneWrappers, ParametersReadByIdentifierWithTheirKinds) {
    Element& light = scene().Add(halvex::kTypeLight, u"light");
    halvex::WriteVector(light, halvex::kLightColor, {1, 0.5f, 0});
    halvex::WriteReal(light, halvex::kLightBrightness, 0.75f);
    halvex::WriteLong(light, halvex::kLightKind, halvex::kLightSpot);
    HostElement* handle = halvex::AsHandle(&light);

    // Each read gets a value of its own, so what the failed read leaves in the last one cannot be
    // left over from an earlier success.
    hvx::DataValue color, brightness, kind, absent;
    EXPECT_NE(hvx::ReadParameter(handle, hvx::ParameterId(halvex::kLightColor), &color), 0);
    ExpectVector(color.AsVector(), {1, 0.5f, 0});
    EXPECT_NE(hvx::ReadParameter(handle, hvx::ParameterId(halvex::kLightBrightness), &brightness), 0);
    EXPECT_EQ(brightness.AsReal(), 0.75f);
    EXPECT_NE(hvx::ReadParameter(handle, hvx::ParameterId(halvex::kLightKind), &kind), 0);
    EXPECT_EQ(kind.AsLong(), halvex::kLightSpot);
    // The falloff was never written to this light. The read reports this with 0, and the value
    // reads as 0, so the return value is what tells an absent parameter from a stored zero.
    EXPECT_EQ(hvx::ReadParameter(handle, hvx::ParameterId(halvex::kLightFalloff), &absent), 0);
    EXPECT_EQ(absent.AsLong(), 0);
}

TEST_F(SceneWrappers, ChannelsSampleOnlyWhenEnabledAndCopyTheirSettings) {
    Element& material = scene().AddMaterial(u"red", {1, 0, 0});
    const auto& materials = *host().Block7950()->Material();
    HostElement* handle = halvex::AsHandle(&material);
    halvex::HostChannel* color = materials.Get<halvex::material::Channel>()(handle, halvex::kChannelColor);
    ASSERT_NE(color, nullptr);
    EXPECT_NE(materials.Get<halvex::material::ChannelEnabled>()(handle, halvex::kChannelColor), 0);
    // Asking for a channel the material does not have gives null, so a caller looping over channel
    // numbers has to test each answer.
    EXPECT_EQ(materials.Get<halvex::material::Channel>()(handle, 12), nullptr);

    hvx::BaseContainer data;
    hvx::BaseChannel::ReadData(color, &data);
    ExpectVector(data.ReadVector(halvex::kChannelColorValue, {}), {1, 0, 0});
    EXPECT_NE(hvx::BaseChannel::IsUsable(color), 0);
    // The two answers run opposite ways: IsUsable is nonzero for yes, while BeginSampling gives 0
    // for success. A begin that succeeded is paired with EndSampling.
    EXPECT_EQ(hvx::BaseChannel::BeginSampling(color, nullptr), 0);
    hvx::BaseChannel::EndSampling(color);

    // The emission channel is asked for but never switched on. IsUsable is then 0 and
    // BeginSampling answers nonzero; as no sampling began, there is no EndSampling to match.
    halvex::MaterialChannel(material, halvex::kChannelEmission);
    halvex::HostChannel* off = materials.Get<halvex::material::Channel>()(handle, halvex::kChannelEmission);
    EXPECT_EQ(hvx::BaseChannel::IsUsable(off), 0);
    EXPECT_NE(hvx::BaseChannel::BeginSampling(off, nullptr), 0);
}

TEST_F(SceneWrappers, SelectionsBecomeFlagArraysAndTextureTagsNameTheirMaterial) {
    Element& box = scene().AddCube(u"box");
    Element& material = scene().AddMaterial(u"red", {1, 0, 0});
    Element& texture = scene().AddTextureTag(box, material);
    EXPECT_EQ(hvx::TextureTag::Material(halvex::AsHandle(&texture)), halvex::AsHandle(&material));

    Element* selectionTag = halvex::NewTag(halvex::kTypePolygonSelectionTag);
    hvx::BaseObject::InsertTag(halvex::AsHandle(&box), halvex::AsHandle(selectionTag), nullptr);
    halvex::HostSelection* selection = hvx::BaseTag::ReadSelection(halvex::AsHandle(selectionTag));
    ASSERT_NE(selection, nullptr);
    const auto& selections = *host().Block7950()->Selection();
    // The chosen indices form three runs, 1 to 2, 4 alone and 9 alone, which the segment checks
    // below rely on.
    for (const int32_t index : {1, 2, 4, 9}) selections.Get<halvex::selection::Select>()(selection, index);
    // The array has one byte for each index from 0 to 5, so 9 has no place in it. It comes as a
    // separate block that the caller frees.
    uint8_t* flags = hvx::BaseSelect::ToFlagArray(selection, 6);
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(flags, flags + 6), (std::vector<uint8_t>{0, 1, 1, 0, 1, 0}))
        << "indices past the count are left out";
    scx::MemFreeAndClear(&flags);

    int32_t first = 0, last = 0;
    // Segments count from 0 and include both ends, so segment 1 is the second run, from 4 to 4.
    // With three runs the last valid number is 2, and asking for 3 answers 0.
    EXPECT_EQ(selections.Get<halvex::selection::ReadSegment>()(selection, 1, &first, &last), 1);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(4, 4));
    EXPECT_EQ(selections.Get<halvex::selection::ReadSegment>()(selection, 3, &first, &last), 0);
}

TEST_F(SceneWrappers, ModelingCommandAnswersAFreeEvaluatedCopyOfTheHierarchy) {
    Element& parent = scene().AddCube(u"parent");
    Element& child = scene().AddCube(u"child", &parent);
    scene().AddCube(u"sibling");
    scene().AddTrack(child, {{0.0f, {0, 0, 0}}, {1.0f, {0, 4, 0}}});
    // At 0.5 s the track puts the child at y = 2, halfway from 0 to 4. Setting the time does not
    // move the child itself, so the copy must be evaluated while the source still stands at 0.
    halvex::SetDocumentTime(scene().Document(), 0.5f);

    halvex::ModelingCommandRecord record{};
    record.document = scene().Handle();
    record.object = halvex::AsHandle(&parent);
    // The command hands its answer back in the record's result field, and the caller owns the
    // hierarchy found there.
    ASSERT_TRUE(hvx::RunModelingCommand(halvex::kCommandCurrentStateToObject, &record));
    Element* copy = halvex::AsElement(record.result);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &parent);
    EXPECT_EQ(copy->name, u"parent");
    EXPECT_EQ(copy->next, nullptr) << "siblings are not copied";
    ASSERT_NE(copy->firstChild, nullptr);
    EXPECT_FLOAT_EQ(copy->firstChild->Local().offset.y, 2.0f);
    EXPECT_FLOAT_EQ(child.Local().offset.y, 0.0f) << "the source stays as it was";
    EXPECT_EQ(halvex::PointCount(*copy), 8);

    // FreeElement also clears the pointer it is given, so the record holds no stale result when it
    // is used for the next command.
    hvx::FreeElement(record.result);
    EXPECT_EQ(record.result, nullptr);
    // A command number that is not supported is refused with false.
    EXPECT_FALSE(hvx::RunModelingCommand(244, &record));
}

TEST_F(SceneWrappers, ModelingCommandPutsWhatGeneratorsMakeInTheirPlace) {
    Element& top = scene().Add(halvex::kTypeNullObject, u"top");
    Element& generator = scene().Add(halvex::kTypeNullObject, u"generator", &top);
    scene().AddCube(u"input", &generator);
    scene().AddCube(u"after", &top);
    // What the generator makes is a null holding a and b, kept apart from the generator's real
    // child, the input. The copy of top must then hold that null with a and b, followed by after,
    // and no input.
    Element& made = scene().SetGenerated(generator, halvex::kTypeNullObject, u"generator");
    scene().AddCube(u"a", &made);
    scene().AddCube(u"b", &made);

    halvex::ModelingCommandRecord record{};
    record.document = scene().Handle();
    record.object = halvex::AsHandle(&top);
    ASSERT_TRUE(hvx::RunModelingCommand(halvex::kCommandCurrentStateToObject, &record));
    const Element* copy = halvex::AsElement(record.result);
    ASSERT_NE(copy, nullptr);
    const Element* copied = copy->firstChild;
    ASSERT_NE(copied, nullptr);
    // origin names the element a copy was taken from. Here it is the generated null and not the
    // generator, which proves the replacement even though both have the same name.
    EXPECT_EQ(copied->origin, &made);
    ASSERT_NE(copied->firstChild, nullptr);
    EXPECT_EQ(copied->firstChild->name, u"a");
    EXPECT_EQ(copied->firstChild->next->name, u"b");
    // The replacement takes the generator's place among its siblings, so the next child is still
    // the one that followed the generator.
    ASSERT_NE(copied->next, nullptr);
    EXPECT_EQ(copied->next->name, u"after");
    hvx::FreeElement(record.result);

    // A generator at the top is replaced too; while any copy cannot be made the command fails and
    // leaves nothing behind.
    record.object = halvex::AsHandle(&generator);
    // Each pass makes the n-th allocation fail, starting with the first. Once n is larger than the
    // number of allocations the command makes, none fails, the command succeeds and the loop ends.
    for (uint64_t n = 1;; ++n) {
        host().FailNthAllocation(n);
        const bool answered = hvx::RunModelingCommand(halvex::kCommandCurrentStateToObject, &record);
        // The failure is switched off right after the call, so the checks and the freeing below do
        // not run into it.
        host().FailNthAllocation(0);
        if (!answered) continue;
        // Success must not come before n = 3, so failing the first and failing the second
        // allocation must each have made the command fail.
        EXPECT_GT(n, 2u);
        EXPECT_EQ(halvex::AsElement(record.result)->origin, &made);
        hvx::FreeElement(record.result);
        break;
    }
}

// Hierarchies of any breadth or depth are copied whole and in order: a null of 130,000 children,
// and a chain of 100,000 nulls, each a step along x above its parent, whose bottom moves on a track
// and holds a generator.
TEST_F(SceneWrappers, ModelingCommandCopiesWideAndDeepHierarchies) {
    constexpr int kChildren = 130000;
    Element& wide = scene().Add(halvex::kTypeNullObject, u"wide");
    // The names run from a to z and start over, so the child at index 26 is called a again. A
    // swapped or dropped child then shows up as a wrong name and not just as a wrong count.
    for (int i = 0; i < kChildren; ++i) scene().Add(halvex::kTypeNullObject, std::u16string(1, u'a' + i % 26), &wide);
    halvex::ModelingCommandRecord record{};
    record.document = scene().Handle();
    record.object = halvex::AsHandle(&wide);
    ASSERT_TRUE(hvx::RunModelingCommand(halvex::kCommandCurrentStateToObject, &record));
    int copied = 0;
    for (const Element* child = halvex::AsElement(record.result)->firstChild; child; child = child->next, ++copied)
        ASSERT_EQ(child->name, std::u16string(1, u'a' + copied % 26));
    EXPECT_EQ(copied, kChildren);
    hvx::FreeElement(record.result);

    constexpr int kDepth = 100000;
    Element* bottom = nullptr;
    // Each new null is added under the one before it. The first has a null parent and so stands at
    // the top level, and bottom ends up as the deepest link.
    for (int i = 0; i < kDepth; ++i) bottom = &scene().Add(halvex::kTypeNullObject, u"link", bottom, {1, 0, 0});
    // Both keys keep x at 1, so the track changes only y and the bottom still counts as one step
    // in the sum of x offsets.
    scene().AddTrack(*bottom, {{0.0f, {1, 0, 0}}, {1.0f, {1, 4, 0}}});
    Element& generator = scene().Add(halvex::kTypeNullObject, u"generator", bottom);
    scene().AddCube(u"made", &scene().SetGenerated(generator, halvex::kTypeNullObject, u"generator"));
    halvex::SetDocumentTime(scene().Document(), 0.5f);
    // The wide null was added first, so the top of the chain is the next object after it at the
    // top level.
    record.object = halvex::AsHandle(halvex::FirstObject(scene().Document())->next);
    ASSERT_TRUE(hvx::RunModelingCommand(halvex::kCommandCurrentStateToObject, &record));
    Element* copy = halvex::AsElement(record.result);
    // The count starts at 1 because copy already stands on the top link. The walk stops at the
    // first child not called link, which leaves copy on the bottom one.
    int depth = 1;
    for (; copy->firstChild && copy->firstChild->name == u"link"; copy = copy->firstChild) ++depth;
    EXPECT_EQ(depth, kDepth);
    EXPECT_FLOAT_EQ(copy->Local().offset.y, 2.0f) << "the bottom at the document's time";
    ASSERT_NE(copy->firstChild, nullptr);
    EXPECT_EQ(copy->firstChild->origin, generator.generated) << "the generator replaced by what it makes";
    ASSERT_NE(copy->firstChild->firstChild, nullptr);
    EXPECT_EQ(copy->firstChild->firstChild->name, u"made");
    // The sum of 100,000 steps of 1 is a whole number well below 2^24, so a float holds it without
    // rounding and a lost link would show.
    const hvx::Matrix3x4 global = hvx::BaseObject::GlobalMatrix(halvex::AsHandle(copy));
    EXPECT_FLOAT_EQ(global.offset.x, float(kDepth)) << "the steps of the whole chain";
    // copy has walked down to the bottom by now, but the record still holds the top, so the whole
    // chain is freed.
    hvx::FreeElement(record.result);
}

TEST_F(SceneWrappers, PrimitivesFromTheirSettings) {
    // Settings are given as pairs of id and value. extent is the largest absolute x or y among the
    // points.
    struct Case {
        int32_t type;
        std::vector<std::pair<int32_t, float>> reals;
        std::vector<std::pair<int32_t, int32_t>> longs;
        int32_t points, polygons;
        float extent;
    };
    // A plane of 4 by 2 segments has 5 * 3 = 15 points and 4 * 2 = 8 polygons, and its size of 4
    // reaches 2 to each side. A sphere of 24 segments has two poles and 11 rings of 24 points, 266
    // in all, and 12 bands of 24 polygons, 288 in all.
    const Case cases[] = {
        {halvex::kTypePlanePrimitive, {{1230, 20000}, {1231, 20000}}, {{1232, 1}, {1233, 1}}, 4, 1, 10000},
        {halvex::kTypePlanePrimitive, {{1230, 4}, {1231, 2}}, {{1232, 4}, {1233, 2}}, 15, 8, 2},
        {halvex::kTypeSpherePrimitive, {{1110, 10000}}, {{1111, 24}}, 2 + 11 * 24, 12 * 24, 10000},
    };
    for (const Case& c : cases) {
        hvx::BaseContainer settings;
        for (const auto& [id, value] : c.reals) settings.WriteReal(id, value);
        for (const auto& [id, value] : c.longs) settings.WriteLong(id, value);
        HostElement* primitive = hvx::GeneratePrimitive(nullptr, c.type, settings.Storage(), 1.0f, 0, 0);
        Element* object = halvex::AsElement(primitive);
        ASSERT_NE(object, nullptr) << c.type;
        EXPECT_EQ(object->type, halvex::kTypePolygonObject);
        const Element& points = *halvex::FindTag(*object, halvex::kTypePointTag);
        const Element& polygons = *halvex::FindTag(*object, halvex::kTypePolygonTag);
        EXPECT_EQ(points.points.size(), static_cast<std::size_t>(c.points)) << c.type;
        EXPECT_EQ(polygons.polygons.size(), static_cast<std::size_t>(c.polygons)) << c.type;
        float extent = 0;
        for (const Vector3Value& p : points.points) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
        EXPECT_FLOAT_EQ(extent, c.extent) << c.type;
        // Faces point away from the centre (planes: up).
        for (const halvex::PolygonRecord& f : polygons.polygons) {
            // A triangle is stored with c equal to d, and its normal comes from two edges. For a
            // quad the two diagonals are crossed instead, which takes all four corners into
            // account.
            const auto& p = points.points;
            const Vector3Value normal = f.c == f.d ? halvex::Cross(halvex::Subtract(p[f.b], p[f.a]),
                                                                   halvex::Subtract(p[f.c], p[f.a]))
                                                   : halvex::Cross(halvex::Subtract(p[f.b], p[f.d]),
                                                                   halvex::Subtract(p[f.c], p[f.a]));
            // On a sphere around the origin the corner itself points outward. On a flat plane
            // through the origin it would lie at right angles to the normal and give 0, so up is
            // used there.
            const Vector3Value out = c.type == halvex::kTypePlanePrimitive ? Vector3Value{0, 1, 0} : p[f.a];
            EXPECT_GT(halvex::Dot(normal, out), 0) << c.type;
        }
        hvx::FreeElement(primitive);
    }
    // Settings that give no surface, here a sphere with 0 segments, answer null and not an empty
    // mesh, as does a type that is no primitive.
    hvx::BaseContainer noSegments;
    noSegments.WriteLong(1111, 0);
    EXPECT_EQ(hvx::GeneratePrimitive(nullptr, halvex::kTypeSpherePrimitive, noSegments.Storage(), 1, 0, 0), nullptr);
    EXPECT_EQ(hvx::GeneratePrimitive(nullptr, halvex::kTypeCamera, noSegments.Storage(), 1, 0, 0), nullptr);
}

TEST_F(SceneWrappers, ProjectedCoordinatesCoverTheObjectOnceAndAreFreedByTheCaller) {
    // The corners go lower left, upper left, upper right, lower right. With u = (x + 2) / 4 and v
    // = (1 - y) / 2, the first at (-2, -1) gives (0, 1) and the third at (2, 1) gives (1, 0), so v
    // runs downward.
    Element& quad = scene().AddMesh(u"quad", {{-2, -1, 0}, {-2, 1, 0}, {2, 1, 0}, {2, -1, 0}}, {{0, 1, 2, 3}});
    Element& material = scene().AddMaterial(u"m", {1, 1, 1});
    Element& texture = scene().AddTextureTag(quad, material);
    const hvx::Matrix3x4 identity{halvex::Matrix3x4{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    HostElement* uvw = hvx::ProjectTextureCoordinates(halvex::AsHandle(&texture), &identity, halvex::AsHandle(&quad),
                                                      &identity, 0);
    ASSERT_NE(uvw, nullptr);
    halvex::UvwPolygon corners{};
    host().Block7950()->Tag()->Get<halvex::tag::ReadPolygonUvw>()(&corners, uvw, 0);
    ExpectVector(corners.a, {0, 1, 0});
    ExpectVector(corners.b, {0, 0, 0});
    ExpectVector(corners.c, {1, 0, 0});
    ExpectVector(corners.d, {1, 1, 0});
    hvx::FreeElement(uvw);
}

TEST_F(SceneWrappers, TextureFilesAreFoundBesideTheDocument) {
    testing_support::TempFolder folder;
    folder.Write("wood.png", "x");
    folder.Write("tex/stone.png", "x");
    // Only the folder of this path matters to the search; no scene.w3d is ever written there.
    halvex::WriteContainerFilePath(&scene().Document().settings, halvex::kDocumentPath, folder.File("scene.w3d"));
    hvx::FilePath found;
    // The given folder does not hold the file, so the search goes by the name alone: first beside
    // the document, and for stone.png in its tex folder. A name found in neither place answers
    // false.
    EXPECT_TRUE(hvx::LocateTextureFile(scene().Handle(), hvx::FilePath(hvx::String("/elsewhere/wood.png")), &found));
    EXPECT_EQ(halvex::FilePathText(found.Storage()), folder.File("wood.png"));
    EXPECT_TRUE(hvx::LocateTextureFile(scene().Handle(), hvx::FilePath(hvx::String("stone.png")), &found));
    EXPECT_EQ(halvex::FilePathText(found.Storage()), folder.File("tex/stone.png"));
    EXPECT_FALSE(hvx::LocateTextureFile(scene().Handle(), hvx::FilePath(hvx::String("marble.png")), &found));
}

TEST_F(SceneWrappers, ProgressAndCoreMessagesReachTheHost) {
    hvx::ShowProgressPercent(42);
    hvx::BroadcastCoreMessage(604, 0, 0);
    EXPECT_EQ(halvex::LastProgressPercent(), 42);
    // An ASSERT, because back() on an empty list would be undefined.
    ASSERT_FALSE(halvex::CoreMessages().empty());
    EXPECT_EQ(halvex::CoreMessages().back().id, 604);
}

TEST(SceneMath, AnglesOfZeroGiveTheIdentity) {
    // The matrix starts with all zeros, so the ones on its axes can only have come from
    // FromAngles.
    hvx::Matrix3x4 m{};
    hvx::Matrix3x4::FromAngles(&m, 0, 0, 0);
    ExpectVector(m.offset, {0, 0, 0}, 0);
    ExpectVector(m.xAxis, {1, 0, 0}, 0);
    ExpectVector(m.yAxis, {0, 1, 0}, 0);
    ExpectVector(m.zAxis, {0, 0, 1}, 0);
}

TEST(SceneMath, EachAngleTurnsAboutItsOwnAxis) {
    const float quarter = std::numbers::pi_v<float> / 2;
    struct Case {
        float a, b, c;
        Vector3Value x, y, z;
    };
    // Each row turns by one angle only, and one axis stays put: y for the first angle, x for the
    // second, z for the third. The signs of the other two fix the direction of the turn.
    const Case cases[] = {
        {quarter, 0, 0, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {0, quarter, 0, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {0, 0, quarter, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        hvx::Matrix3x4 m{};
        hvx::Matrix3x4::FromAngles(&m, c.a, c.b, c.c);
        ExpectVector(m.xAxis, c.x);
        ExpectVector(m.yAxis, c.y);
        ExpectVector(m.zAxis, c.z);
    }
}

TEST(SceneMath, OffsetFromLine) {
    struct Case {
        Vector3Value base, direction, point, offset;
    };
    // The offset is what is left of point - base after its part along the direction is taken away.
    // The direction need not have unit length: for (1, 2, 7) and (0, 0, 3) the part is 21 / 9 * 3
    // = 7 along z, which leaves (1, 2, 0). The second row lies behind the base and still gives 0,
    // so the line runs both ways.
    const Case cases[] = {
        {{1, 1, 1}, {2, 0, 0}, {5, 1, 1}, {0, 0, 0}},
        {{1, 1, 1}, {2, 0, 0}, {-3, 1, 1}, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 3}, {1, 2, 7}, {1, 2, 0}},
        {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0.5f, -0.5f, 0}},
    };
    for (const Case& c : cases) {
        // Starts at 9 so that an expected 0 has to be written by the function and cannot just be
        // left over.
        Vector3Value offset{9, 9, 9};
        hvx::OffsetFromLine(&offset, c.base, c.direction, c.point);
        ExpectVector(offset, c.offset);
    }
}

}  // namespace
