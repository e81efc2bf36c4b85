// Mirroring hierarchies of documents in the stand-in host: placement, names, bones with their rest
// values, weights, maps, selections, linked tags, undo and the runs that must change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document.h"
#include "hvx_basecontainer.h"
#include "hvx_elements.h"
#include "mirror_Hierarchy.h"
#include "mirror_Placement.h"
#include "mirror_RestChains.h"
#include "mirror_Settings.h"
#include "halvex/scene_ids.h"
#include "host_text.h"
#include "support/expect_near.h"
#include "support/scene_builder.h"

namespace {

using halvex::AsHandle;
using halvex::Element;
using halvex::Vector3Value;
using rigflip::MirrorSettings;

constexpr int32_t kLinkTag = 100001308;
constexpr int32_t kMapNamesTag = 5683;

constexpr testing_support::NearWithin ExpectNear{1e-5f};

Vector3Value Negated(const Vector3Value& v) { return {-v.x, -v.y, -v.z}; }

// Walks depth first, an object's children before its next sibling, and returns the first match.
// The search covers the siblings after the given element too, so callers start from the first
// object of the document. An empty list gives null.
Element* FindNamed(Element* first, const std::u16string& name) {
    for (Element* element = first; element; element = element->next) {
        if (element->name == name) return element;
        if (Element* found = FindNamed(element->firstChild, name)) return found;
    }
    return nullptr;
}

// Both type and name are compared because after a run an object can hold the source tag and its
// mirrored copy side by side, with the same type and different names.
Element* FindTagNamed(const Element& object, int32_t type, const std::u16string& name) {
    for (Element* tag : object.tags) {
        if (tag->type == type && tag->name == name) return tag;
    }
    return nullptr;
}

hvx::BaseContainer SettingsOf(Element& element) { return hvx::BaseList::ReadSettings(AsHandle(&element)); }

void Store(Element& element, const hvx::BaseContainer& settings) {
    hvx::BaseList::WriteSettings(AsHandle(&element), settings, 1);
}

void WriteLink(Element& element, int32_t id, Element* target) {
    // The change is made on the container read from the element, so it has to be stored back. A
    // null target writes an empty link.
    hvx::BaseContainer settings = SettingsOf(element);
    settings.WriteLink(id, target ? AsHandle(target) : nullptr);
    Store(element, settings);
}

Element* ReadLink(Element& element, int32_t id) {
    halvex::HostElement* linked = SettingsOf(element).ReadLink(id, nullptr, 0);
    // An empty link must be caught before the conversion to an element; the tests compare the null
    // answer to see that a link was cleared.
    return linked ? halvex::AsElement(linked) : nullptr;
}

std::string ReadText(Element& element, int32_t id) {
    return rigflip::TextOf(SettingsOf(element).ReadString(id, hvx::String()));
}

Element& AddTag(Element& object, int32_t type, const std::u16string& name = {}, int32_t count = 0) {
    // The count sizes the tag's values, such as 8 for a map on the eight-point mesh; tags without
    // per-point values leave it at 0.
    Element* tag = halvex::NewTag(type, count);
    tag->name = name;
    halvex::AttachTag(object, *tag);
    return *tag;
}

// The settings the dialog starts a document with, mirroring about the world origin.
MirrorSettings WorldSettings() {
    MirrorSettings s;
    // With the world origin as the mirror's centre, an expected position is the source position
    // with one sign changed. The axis is not set here: tests that leave it alone count on the
    // default being x.
    s.originMode = 3;
    s.keepTags = s.children = s.relink = s.maps = true;
    // The search text matches anywhere in a name, so names in these tests must be chosen with each
    // capital L in mind.
    s.naming.search = "L";
    s.naming.replace = "R";
    return s;
}

// Every object with its type, place and tags, depth first.
void Describe(const Element* first, std::string& out, int depth = 0) {
    for (const Element* object = first; object; object = object->next) {
        // Global positions make a moved parent show up in its descendants' lines as well. Tags are
        // listed by type and name only, so two equal descriptions do not prove that weights,
        // selections or links are equal.
        const Vector3Value p = halvex::GlobalMatrix(*object).offset;
        out += std::string(depth * 2, ' ') + halvex::Utf8FromUtf16(object->name) + " " + std::to_string(object->type) +
               " " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "\n";
        for (const Element* tag : object->tags)
            out += std::string(depth * 2 + 2, ' ') + "tag " + std::to_string(tag->type) + " " +
                   halvex::Utf8FromUtf16(tag->name) + "\n";
        Describe(object->firstChild, out, depth + 1);
    }
}

// Shared base of the tests that run the mirror on a document. Mirror stores the settings, opens an
// undo step and runs, so a test only builds a scene, calls it and looks at the result. The mirror
// plane belongs to the fixture and lives through several runs of one test.
class MirrorRunTest : public testing_support::SceneTest {
protected:
    Element& Document() { return scene().Document(); }
    Element* Find(const std::u16string& name) { return FindNamed(halvex::FirstObject(Document()), name); }

    // One press of the Mirror button on the source: one undo step around the run.
    void Mirror(Element& source, const MirrorSettings& settings) {
        // MirrorHierarchy is given no settings; they have to be in the document before it starts.
        rigflip::StoreMirrorSettings(scene().Handle(), settings);
        halvex::BeginUndo(Document());
        // The answer 1 is expected even from a run that changes nothing, such as one with an axis
        // outside 0 to 2.
        EXPECT_EQ(rigflip::MirrorHierarchy(plane_, scene().Handle(), AsHandle(&source)), 1);
        halvex::EndUndo(Document());
    }

    std::string Description() {
        std::string text;
        Describe(halvex::FirstObject(Document()), text);
        return text;
    }

    // Carries the origin from one run to the next: an unknown origin mode mirrors about what the
    // run before left here.
    rigflip::MirrorPlane plane_;
};

TEST_F(MirrorRunTest, ASingleObjectLandsAtItsReflectionRightAfterItself) {
    struct Case {
        int32_t axis;
        int32_t originMode;
        Vector3Value copyOffset;
    };
    // The object lies at (3, 1, 0.5) under a parent at (1, 0, 0).
    const Case cases[] = {
        {0, 3, {-3, 1, 0.5f}},  // the world origin
        {0, 1, {-1, 1, 0.5f}},  // the parent
        {0, 2, {-1, 1, 0.5f}},  // the top ancestor
        {0, 0, {3, 1, 0.5f}},   // the object itself
        {1, 3, {3, -1, 0.5f}},
        {2, 3, {3, 1, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << ", origin " << c.originMode);
        // The object's global x is 1 + 2 = 3. Mirrored about the world origin it lands at -3,
        // about its parent at 2 * 1 - 3 = -1, and about itself it stays at 3. The parent is also
        // the top ancestor, so modes 1 and 2 agree here.
        Element& rig = scene().Add(halvex::kTypeNullObject, u"Rig", nullptr, {1, 0, 0});
        Element& arm = scene().Add(halvex::kTypeNullObject, u"Arm_L", &rig, {2, 1, 0.5f});
        MirrorSettings settings = WorldSettings();
        settings.axis = c.axis;
        settings.originMode = c.originMode;
        Mirror(arm, settings);

        Element* copy = arm.next;
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->name, u"Arm_R");
        EXPECT_EQ(copy->parent, &rig);
        EXPECT_EQ(copy->next, nullptr) << "the holder object is gone";
        const halvex::Matrix3x4 global = halvex::GlobalMatrix(*copy);
        ExpectNear(global.offset, c.copyOffset);
        // The reflected frame turned half around z: reflected y and z, the reflected x negated.
        Vector3Value reflectedX{1, 0, 0};
        Vector3Value reflectedY{0, 1, 0};
        Vector3Value reflectedZ{0, 0, 1};
        // Each of these lines changes a sign only in the vector that lies along the mirror axis.
        // On x, reflectedX becomes (-1, 0, 0) and its negation (1, 0, 0), so the copy is not
        // rotated. On y, the copy's x and y axes both end up negated.
        rigflip::Component(reflectedX, c.axis) *= -1;
        rigflip::Component(reflectedY, c.axis) *= -1;
        rigflip::Component(reflectedZ, c.axis) *= -1;
        ExpectNear(global.xAxis, Negated(reflectedX));
        ExpectNear(global.yAxis, reflectedY);
        ExpectNear(global.zAxis, reflectedZ);
        // Each case builds its own Rig, so this one is removed before the next is added.
        halvex::FreeElement(&rig);
    }
}

TEST_F(MirrorRunTest, AnUnknownOriginModeMirrorsAboutThePreviousRunsOrigin) {
    Element& first = scene().Add(halvex::kTypeNullObject, u"First", nullptr, {3, 1, 0});
    Element& second = scene().Add(halvex::kTypeNullObject, u"Second", nullptr, {5, 0, 0});
    MirrorSettings settings = WorldSettings();
    settings.originMode = 0;
    Mirror(first, settings);
    // Mode 0 leaves the first object's position behind as the origin, the value the second run
    // depends on.
    ExpectNear(plane_.origin, {3, 1, 0});
    settings.originMode = 9;
    Mirror(second, settings);
    ASSERT_NE(second.next, nullptr);
    // About the kept origin, x becomes 2 * 3 - 5 = 1. The origin's y of 1 plays no part, because
    // the mirror axis is x.
    ExpectNear(halvex::GlobalMatrix(*second.next).offset, {1, 0, 0});
}

TEST_F(MirrorRunTest, NamesTakeTheReplacementPrefixAndSuffix) {
    Element& arm = scene().Add(halvex::kTypeNullObject, u"Arm_L_Low");
    MirrorSettings settings = WorldSettings();
    settings.naming.prefix = "m_";
    settings.naming.suffix = "_x";
    Mirror(arm, settings);
    ASSERT_NE(arm.next, nullptr);
    // Both capital L's are replaced, the one in Low too, giving Arm_R_Row before the prefix and
    // suffix go around it.
    EXPECT_EQ(arm.next->name, u"m_Arm_R_Row_x");
}

// The reader is a plain function that takes just the element, so the count lives outside it. The
// test sets it to zero before the first question.
int restReads = 0;
rigflip::Matrix3x4 CountedLocalMatrix(halvex::HostElement* element) {
    ++restReads;
    return halvex::AsElement(element)->Local();
}

// The product over an object's ancestors, asked in any order and for objects added later, is
// exactly that of a walk over them; each ancestor's matrix is read once.
TEST_F(MirrorRunTest, RestChainsMultiplyWhatAWalkOverTheAncestorsWouldReadingEachOnce) {
    std::vector<Element*> objects{&scene().Add(halvex::kTypeNullObject, u"Root", nullptr, {0.3f, 0.1f, 0})};
    for (int i = 1; i < 40; ++i) {
        // A chain, with a branch off its 12th object.
        Element* parent = i == 30 ? objects[12] : objects.back();
        Element& object = scene().Add(halvex::kTypeBone, u"Bone", parent, {0.1f * i, 1.0f / i, 0.7f});
        const float angle = 0.37f * i;
        // Uneven positions and axes that are neither unit length nor quite at right angles make
        // the rounding depend on the order of multiplication, which the exact comparison below can
        // then notice.
        object.EditLocal().xAxis = {std::cos(angle), std::sin(angle), 0.01f * i};
        object.EditLocal().yAxis = {-std::sin(angle) * 1.1f, std::cos(angle) * 1.1f, 0};
        objects.push_back(&object);
    }
    // P = A·P for each ancestor A, nearest first.
    const auto walked = [](Element* object) {
        // Each ancestor is multiplied on the left. For parent A and grandparent B this gives B *
        // (A * identity), and RestChains must group its products so that the rounding comes out
        // the same.
        rigflip::Matrix3x4 product = rigflip::kIdentityMatrix;
        for (Element* a = halvex::VisibleParent(*object); a; a = halvex::VisibleParent(*a))
            product = rigflip::MultiplyMatrices(a->Local(), product);
        return product;
    };
    const auto same = [](const rigflip::Matrix3x4& a, const rigflip::Matrix3x4& b) {
        // Compares bits, not values within a tolerance: a product grouped another way could differ
        // in the last digit and would still pass a near comparison.
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    rigflip::RestChains chains;
    restReads = 0;
    for (size_t k = 0; k < objects.size(); ++k) {
        // 17 and 40 have no common factor, so the index visits each object once in scattered
        // order: 0, 17, 34, 11, 28 and so on. Some objects are therefore asked before their
        // ancestors and some after.
        Element* object = objects[(k * 17) % objects.size()];
        EXPECT_TRUE(same(chains.AncestorsRest(AsHandle(object), CountedLocalMatrix), walked(object))) << k;
    }
    // Object 35 was already read as an ancestor of object 36, so neither this question nor the
    // repeated one about object 20 may read a matrix again.
    Element& late = scene().Add(halvex::kTypeNullObject, u"Late", objects[35], {1, 2, 3});
    EXPECT_TRUE(same(chains.AncestorsRest(AsHandle(&late), CountedLocalMatrix), walked(&late)));
    EXPECT_TRUE(same(chains.AncestorsRest(AsHandle(objects[20]), CountedLocalMatrix), walked(objects[20])));
    // Objects 29 and 39 end the two branches and are nobody's ancestor, which leaves 40 - 2 = 38
    // reads.
    EXPECT_EQ(restReads, 38);  // every object but the two leaves, once
}

// Three bones in a row under a Rig at the origin: global positions (1, 0, 0), (1, 0, 2) and (1, 0,
// 4). The step from bone to bone runs along z, so a mirror on x changes the first bone's local
// position and leaves the other two at (0, 0, 2).
class BoneChain : public MirrorRunTest {
protected:
    void SetUp() override {
        MirrorRunTest::SetUp();
        rig_ = &scene().Add(halvex::kTypeNullObject, u"Rig");
        arm_ = &scene().AddBone(u"Arm_L", *rig_, {1, 0, 0}, 2);
        fore_ = &scene().AddBone(u"Fore_L", *arm_, {0, 0, 2}, 2);
        hand_ = &scene().AddBone(u"Hand_L", *fore_, {0, 0, 2}, 1);
    }

    Element* rig_ = nullptr;
    Element* arm_ = nullptr;
    Element* fore_ = nullptr;
    Element* hand_ = nullptr;
};

TEST_F(BoneChain, WithChildrenEveryBoneIsCopiedWithReflectedRestValues) {
    Element& linkTag = AddTag(*arm_, kLinkTag);
    // A vector kept in the tag's settings, not an object position; its copy has to be reflected as
    // well, to (-1, 0, 0).
    halvex::WriteVector(linkTag, 10023, {1, 0, 0});
    Mirror(*arm_, WorldSettings());

    struct Expected {
        std::u16string name;
        Vector3Value global;
        Vector3Value restPosition;
    };
    const Expected expected[] = {
        {u"Arm_R", {-1, 0, 0}, {-1, 0, 0}},
        {u"Fore_R", {-1, 0, 2}, {0, 0, 2}},
        {u"Hand_R", {-1, 0, 4}, {0, 0, 2}},
    };
    Element* parent = rig_;
    for (const Expected& e : expected) {
        SCOPED_TRACE(halvex::Utf8FromUtf16(e.name));
        Element* copy = Find(e.name);
        ASSERT_NE(copy, nullptr);
        // The rows run from parent to child, and parent moves on after each, so every copy must
        // hang under the copy before it and not under a source bone.
        EXPECT_EQ(halvex::VisibleParent(*copy), parent);
        ExpectNear(halvex::GlobalMatrix(*copy).offset, e.global);
        // The default of (9, 9, 9) matches no expected value, so a rest value that was never
        // written fails the comparison.
        ExpectNear(halvex::ReadVector(copy->settings, halvex::kBonePosition, {9, 9, 9}), e.restPosition);
        ExpectNear(halvex::ReadVector(copy->settings, halvex::kBoneRotation, {9, 9, 9}), {0, 0, 0});
        ExpectNear(halvex::ReadVector(copy->settings, halvex::kBoneScale, {9, 9, 9}), {1, 1, 1});
        parent = copy;
    }
    Element* armCopy = Find(u"Arm_R");
    ASSERT_NE(halvex::FindTag(*armCopy, kLinkTag), nullptr);
    ExpectNear(halvex::ReadVector(halvex::FindTag(*armCopy, kLinkTag)->settings, 10023, {9, 9, 9}), {-1, 0, 0});
    // The sources keep theirs.
    ExpectNear(halvex::ReadVector(arm_->settings, halvex::kBonePosition, {9, 9, 9}), {1, 0, 0});
    ExpectNear(halvex::GlobalMatrix(*arm_).offset, {1, 0, 0});
}

TEST_F(BoneChain, WithoutChildrenOnlyTheFirstBoneIsCopied) {
    MirrorSettings settings = WorldSettings();
    settings.children = false;
    Mirror(*arm_, settings);
    Element* copy = Find(u"Arm_R");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->firstChild, nullptr);
    EXPECT_EQ(Find(u"Fore_R"), nullptr);
    // The rest values are written for a lone bone too, not just when its children are copied.
    ExpectNear(halvex::ReadVector(copy->settings, halvex::kBonePosition, {9, 9, 9}), {-1, 0, 0});
}

// A mesh symmetric about x = 0 (point 0 off by 0.02, within the matching tolerance) with bones on
// its right side:
//   points 0 (-2,0) 1 (-2,1) 2 (-1,0) 3 (-1,1) | 4 (1,0) 5 (1,1) 6 (2,0) 7 (2,1); mirror pairs
//   0-6, 1-7, 2-4, 3-5. Polygons: 0 left quad, 1 middle quad, 2 right quad, 3 left triangle,
//   4 right triangle.
class WeightedMesh : public MirrorRunTest {
protected:
    void SetUp() override {
        MirrorRunTest::SetUp();
        // A polygon whose last two corners are equal is a triangle, as in {0, 2, 1, 1}.
        body_ = &scene().AddMesh(u"Body",
                                 {{-2.02f, 0, 0}, {-2, 1, 0}, {-1, 0, 0}, {-1, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0},
                                  {2, 1, 0}},
                                 {{0, 2, 3, 1}, {2, 4, 5, 3}, {4, 6, 7, 5}, {0, 2, 1, 1}, {6, 4, 7, 7}});
        arm_ = &scene().AddBone(u"Arm_L", *body_, {1, 0, 0}, 1);
        fore_ = &scene().AddBone(u"Fore_L", *arm_, {1, 0, 0}, 1);
    }

    // The given values replace the tag's initial ones and may be empty or shorter than the points.
    // Link 1000 ties the tag to its bone.
    Element& AddWeights(const std::u16string& name, Element& bone, std::vector<float> values) {
        Element& tag = AddTag(*body_, halvex::kTypeWeightTag, name, 8);
        tag.values = std::move(values);
        WriteLink(tag, 1000, &bone);
        return tag;
    }

    Element* body_ = nullptr;
    Element* arm_ = nullptr;
    Element* fore_ = nullptr;
};

TEST_F(WeightedMesh, WeightsMoveToTheMirrorPointsAndLinkTheCopies) {
    Element& armWeights = AddWeights(u"W_Arm_L", *arm_, {0, 0, 0, 0, 0.3f, 0.6f, 1, 0.9f});
    Element& foreWeights = AddWeights(u"W_Fore_L", *fore_, {0, 0, 0, 0, 0, 0, 0.5f, 0.25f});
    // Link 1001 leads from one weight tag to another. Both are copied, so the copy's link must
    // lead to the copied tag and not back to the source's.
    WriteLink(armWeights, 1001, &foreWeights);
    Mirror(*arm_, WorldSettings());

    Element* armCopy = Find(u"Arm_R");
    Element* foreCopy = Find(u"Fore_R");
    ASSERT_NE(armCopy, nullptr);
    ASSERT_NE(foreCopy, nullptr);
    Element* armCopyWeights = FindTagNamed(*body_, halvex::kTypeWeightTag, u"W_Arm_R");
    Element* foreCopyWeights = FindTagNamed(*body_, halvex::kTypeWeightTag, u"W_Fore_R");
    ASSERT_NE(armCopyWeights, nullptr);
    ASSERT_NE(foreCopyWeights, nullptr);
    // Point 0 takes the value of point 6, which is 1, point 1 takes 0.9 from point 7, and points 2
    // and 3 take 0.3 and 0.6 from 4 and 5. Points 4 to 7 mirror points of weight 0 and stay at 0.
    const std::vector<float> armExpected{1, 0.9f, 0.3f, 0.6f, 0, 0, 0, 0};
    const std::vector<float> foreExpected{0.5f, 0.25f, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(armCopyWeights->values.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(armCopyWeights->values[i], armExpected[i], 1e-6f) << "point " << i;
        EXPECT_NEAR(foreCopyWeights->values[i], foreExpected[i], 1e-6f) << "point " << i;
    }
    EXPECT_EQ(ReadLink(*armCopyWeights, 1000), armCopy);
    EXPECT_EQ(ReadLink(*foreCopyWeights, 1000), foreCopy);
    EXPECT_EQ(ReadLink(*armCopyWeights, 1001), foreCopyWeights);
    // The source side is untouched.
    EXPECT_EQ(ReadLink(armWeights, 1000), arm_);
    EXPECT_EQ(ReadLink(armWeights, 1001), &foreWeights);
}

TEST_F(WeightedMesh, MapsAndSelectionsNamedByTheHierarchyAreMirrored) {
    Element& points = AddTag(*body_, halvex::kTypePointSelectionTag, u"Sel_L");
    // Points 4, 5 and 7 mirror to 2, 3 and 1. Index 40 has no point behind it and is skipped.
    points.selection.EditIndices() = {4, 5, 7, 40};  // 40 lies past the points
    Element& polygons = AddTag(*body_, halvex::kTypePolygonSelectionTag, u"Poly_L");
    polygons.selection.EditIndices() = {2, 4};
    Element& map = AddTag(*body_, halvex::kTypeVertexMapTag, u"Map_L", 8);
    // Points 6 and 7 pass 0.5 and 0.25 to points 0 and 1. The 0.00005 at point 4 is too small to
    // be copied, so point 2 keeps an exact 0.
    map.values = {0, 0, 0, 0, 0.00005f, 0, 0.5f, 0.25f};
    Element& names = AddTag(*arm_, kMapNamesTag);
    // The selections and the map sit on the mesh, while this tag on the bone refers to them by
    // name. The run has to find them through these texts, and the copied tag must then hold the
    // new names.
    halvex::WriteText(names.settings, 1100, "Sel_L");
    halvex::WriteText(names.settings, 1101, "Poly_L");
    halvex::WriteText(names.settings, 1102, "Map_L");

    Mirror(*arm_, WorldSettings());

    Element* pointsCopy = FindTagNamed(*body_, halvex::kTypePointSelectionTag, u"Sel_R");
    Element* polygonsCopy = FindTagNamed(*body_, halvex::kTypePolygonSelectionTag, u"Poly_R");
    Element* mapCopy = FindTagNamed(*body_, halvex::kTypeVertexMapTag, u"Map_R");
    ASSERT_NE(pointsCopy, nullptr);
    ASSERT_NE(polygonsCopy, nullptr);
    ASSERT_NE(mapCopy, nullptr);
    EXPECT_EQ(pointsCopy->selection.Indices(), (std::set<int32_t>{1, 2, 3}));
    // The triangle finds the triangle, not the quad whose corners it shares.
    EXPECT_EQ(polygonsCopy->selection.Indices(), (std::set<int32_t>{0, 3}));
    EXPECT_EQ(mapCopy->values, (std::vector<float>{0.5f, 0.25f, 0, 0, 0, 0, 0, 0}));

    Element* armCopy = Find(u"Arm_R");
    ASSERT_NE(armCopy, nullptr);
    Element* namesCopy = halvex::FindTag(*armCopy, kMapNamesTag);
    ASSERT_NE(namesCopy, nullptr);
    EXPECT_EQ(ReadText(*namesCopy, 1100), "Sel_R");
    EXPECT_EQ(ReadText(*namesCopy, 1101), "Poly_R");
    EXPECT_EQ(ReadText(*namesCopy, 1102), "Map_R");
    // A field that named nothing stays empty.
    EXPECT_EQ(ReadText(*namesCopy, 1103), "");
}

TEST_F(WeightedMesh, WithMapsOffTheNamesAreEmptiedAndNoMapIsMade) {
    AddTag(*body_, halvex::kTypePointSelectionTag, u"Sel_L").selection.EditIndices() = {4};
    Element& names = AddTag(*arm_, kMapNamesTag);
    halvex::WriteText(names.settings, 1100, "Sel_L");
    MirrorSettings settings = WorldSettings();
    settings.maps = false;
    // Counted before the run, so a map or selection added to the mesh shows up as a changed
    // number.
    const size_t tags = body_->tags.size();

    Mirror(*arm_, settings);

    EXPECT_EQ(body_->tags.size(), tags);
    Element* namesCopy = halvex::FindTag(*Find(u"Arm_R"), kMapNamesTag);
    ASSERT_NE(namesCopy, nullptr);
    // The copied tag must not go on naming the source side's selection when no mirrored one
    // exists, so its text is emptied; the source keeps its own.
    EXPECT_EQ(ReadText(*namesCopy, 1100), "");
    EXPECT_EQ(ReadText(names, 1100), "Sel_L");
}

// An object whose tag links to two objects outside its hierarchy: 10013 to the target and 10022 to
// the pole. The links, the axis option and the flags are all set beforehand, so a test can tell a
// cleared or changed value from one that was never there.
class LinkedTag : public MirrorRunTest {
protected:
    void SetUp() override {
        MirrorRunTest::SetUp();
        arm_ = &scene().Add(halvex::kTypeNullObject, u"Arm_L");
        target_ = &scene().Add(halvex::kTypeNullObject, u"Target_L", nullptr, {2, 0, 1});
        pole_ = &scene().Add(halvex::kTypeNullObject, u"Pole_L", nullptr, {1, 0, 0});
        tag_ = &AddTag(*arm_, kLinkTag);
        WriteLink(*tag_, 10013, target_);
        WriteLink(*tag_, 10022, pole_);
        // The pole lies at x = 1 seen from the arm at the origin, so +x, option 10042, faces it.
        halvex::WriteLong(*tag_, 10040, 10042);
        for (int32_t flag = 10001; flag <= 10006; ++flag) halvex::WriteBool(*tag_, flag, true);
    }

    void ExpectFlagsCleared(Element& tag) {
        // The default is true, so a flag that is merely missing fails: the run must have stored
        // false.
        for (int32_t flag = 10001; flag <= 10006; ++flag)
            EXPECT_FALSE(SettingsOf(tag).ReadBool(flag, true)) << flag;
    }

    Element* arm_ = nullptr;
    Element* target_ = nullptr;
    Element* pole_ = nullptr;
    Element* tag_ = nullptr;
};

TEST_F(LinkedTag, OutsideTargetsAreCopiedOnceAndTheLinksPointAtTheCopies) {
    Mirror(*arm_, WorldSettings());

    // A linked object outside the mirrored hierarchy gets its copy right behind itself, just as
    // the source does.
    Element* targetCopy = target_->next;
    Element* poleCopy = pole_->next;
    ASSERT_NE(targetCopy, nullptr);
    ASSERT_NE(poleCopy, nullptr);
    EXPECT_EQ(targetCopy->name, u"Target_R");
    EXPECT_EQ(poleCopy->name, u"Pole_R");
    ExpectNear(halvex::GlobalMatrix(*targetCopy).offset, {-2, 0, 1});
    ExpectNear(halvex::GlobalMatrix(*poleCopy).offset, {-1, 0, 0});

    Element* tagCopy = halvex::FindTag(*arm_->next, kLinkTag);
    ASSERT_NE(tagCopy, nullptr);
    EXPECT_EQ(ReadLink(*tagCopy, 10013), targetCopy);
    EXPECT_EQ(ReadLink(*tagCopy, 10022), poleCopy);
    // +x pointed at the pole; after the mirror -x does.
    EXPECT_EQ(SettingsOf(*tagCopy).ReadLong(10040, 0), 10041);
    ExpectFlagsCleared(*tagCopy);
    // The run must change the copied tag and leave the source's links and axis option as they
    // were.
    EXPECT_EQ(ReadLink(*tag_, 10013), target_);
    EXPECT_EQ(SettingsOf(*tag_).ReadLong(10040, 0), 10042);
}

TEST_F(LinkedTag, ATargetNamedByBothLinksIsCopiedOnce) {
    WriteLink(*tag_, 10022, target_);
    Mirror(*arm_, WorldSettings());

    ASSERT_NE(target_->next, nullptr);
    EXPECT_EQ(target_->next->name, u"Target_R");
    // The pole follows directly after a single copy, which shows that the second link reused the
    // first one's copy. Nothing links to the pole any more, so it is not copied.
    EXPECT_EQ(target_->next->next, pole_);
    Element* tagCopy = halvex::FindTag(*arm_->next, kLinkTag);
    EXPECT_EQ(ReadLink(*tagCopy, 10013), target_->next);
    EXPECT_EQ(ReadLink(*tagCopy, 10022), target_->next);
}

TEST_F(LinkedTag, ATargetWhoseParentIsLinkedTooGoesUnderTheParentsCopy) {
    Element& hand = scene().Add(halvex::kTypeNullObject, u"Hand_L", target_, {0, 1, 0});
    WriteLink(*tag_, 10022, &hand);
    Mirror(*arm_, WorldSettings());

    Element* targetCopy = target_->next;
    ASSERT_NE(targetCopy, nullptr);
    EXPECT_EQ(targetCopy->name, u"Target_R");
    // The hand's copy belongs under the target's copy, not beside the hand. The source hand is at
    // (2, 1, 1) globally, so its copy is expected at (-2, 1, 1).
    ASSERT_NE(targetCopy->firstChild, nullptr);
    EXPECT_EQ(targetCopy->firstChild->name, u"Hand_R");
    EXPECT_EQ(targetCopy->firstChild->next, nullptr);
    ExpectNear(halvex::GlobalMatrix(*targetCopy->firstChild).offset, {-2, 1, 1});
    EXPECT_EQ(ReadLink(*halvex::FindTag(*arm_->next, kLinkTag), 10022), targetCopy->firstChild);
}

TEST_F(LinkedTag, RelinkingSwitchedOffClearsTheLinks) {
    MirrorSettings settings = WorldSettings();
    settings.relink = false;
    Mirror(*arm_, settings);

    Element* tagCopy = halvex::FindTag(*arm_->next, kLinkTag);
    ASSERT_NE(tagCopy, nullptr);
    // With relinking off the copied links are emptied; otherwise the mirrored object would still
    // follow the source side's target and pole. The flags are cleared in this case too.
    EXPECT_EQ(ReadLink(*tagCopy, 10013), nullptr);
    EXPECT_EQ(ReadLink(*tagCopy, 10022), nullptr);
    ExpectFlagsCleared(*tagCopy);
    EXPECT_EQ(ReadLink(*tag_, 10013), target_);
}

// Targets linked child first, below a top-level target A: B (under A) and C (under B). Parents come
// first before any copy is made, but a parent only reached after its child stays in place: B's copy
// goes beside B, C's under B's copy, A's beside A.
TEST_F(LinkedTag, ATargetChainIsCopiedUnderTheCopiesOfLinkedParentsThatComeFirst) {
    Element& b = scene().Add(halvex::kTypeNullObject, u"B_L", target_, {0, 1, 0});
    Element& c = scene().Add(halvex::kTypeNullObject, u"C_L", &b, {0, 0, 1});
    Element& second = AddTag(*arm_, kLinkTag);
    WriteLink(second, 10013, &b);
    WriteLink(second, 10022, &c);
    // The first tag now leads to the top target alone, and the pole drops out of the run.
    WriteLink(*tag_, 10022, nullptr);
    Mirror(*arm_, WorldSettings());

    Element* targetCopy = target_->next;
    Element* bCopy = b.next;
    ASSERT_NE(targetCopy, nullptr);
    ASSERT_NE(bCopy, nullptr);
    EXPECT_EQ(targetCopy->name, u"Target_R");
    // The middle object's copy stays beside its source, so the top target's copy has no children.
    EXPECT_EQ(targetCopy->firstChild, nullptr);
    EXPECT_EQ(bCopy->name, u"B_R");
    ASSERT_NE(bCopy->firstChild, nullptr);
    EXPECT_EQ(bCopy->firstChild->name, u"C_R");
    EXPECT_EQ(c.next, nullptr);
    // Adding up the three positions puts the source at (2, 1, 2); the mirror changes the sign of
    // x.
    ExpectNear(halvex::GlobalMatrix(*bCopy->firstChild).offset, {-2, 1, 2});
    // The index counts from zero, so 1 picks the second link tag.
    Element* secondCopy = halvex::FindTag(*arm_->next, kLinkTag, 1);
    ASSERT_NE(secondCopy, nullptr);
    EXPECT_EQ(ReadLink(*secondCopy, 10013), bCopy);
    EXPECT_EQ(ReadLink(*secondCopy, 10022), bCopy->firstChild);
}

// A map or weight tag shorter than its object's points: only the values it holds are mirrored.
// The memory after them holds ones, left by the longer contents the tags had before.
TEST_F(WeightedMesh, ShortMapsAndWeightsAreReadOnlyAsFarAsTheyReach) {
    const auto shorten = [](Element& tag) {
        tag.values.assign(8, 1.0f);
        // A vector keeps its storage when it shrinks, so the six values behind the new end are
        // still ones. A read past the end would bring a 1 into the mirrored values instead of the
        // expected 0.
        tag.values.resize(2);
        tag.values[0] = 0.5f;
        tag.values[1] = 0.25f;
    };
    shorten(AddWeights(u"W_Arm_L", *arm_, {}));
    Element& map = AddTag(*body_, halvex::kTypeVertexMapTag, u"Map_L", 8);
    shorten(map);
    halvex::WriteText(AddTag(*arm_, kMapNamesTag).settings, 1102, "Map_L");

    Mirror(*arm_, WorldSettings());

    const std::vector<float> mirrored{0, 0, 0, 0, 0, 0, 0.5f, 0.25f};  // points 0 and 1 mirror to 6 and 7
    const struct {
        int32_t type;
        std::u16string name;
    } copies[] = {{halvex::kTypeWeightTag, u"W_Arm_R"}, {halvex::kTypeVertexMapTag, u"Map_R"}};
    for (const auto& [type, name] : copies) {
        const Element* copy = FindTagNamed(*body_, type, name);
        ASSERT_NE(copy, nullptr) << halvex::Utf8FromUtf16(name);
        // The values are copied, not computed, so they can be compared exactly.
        EXPECT_EQ(copy->values, mirrored) << halvex::Utf8FromUtf16(name);
    }
}

TEST_F(WeightedMesh, UndoPutsTheDocumentBackAndEveryAdditionWasRecorded) {
    AddWeights(u"W_Arm_L", *arm_, {0, 0, 0, 0, 0.3f, 0.6f, 1, 0.9f});
    AddTag(*body_, halvex::kTypePointSelectionTag, u"Sel_L").selection.EditIndices() = {4};
    halvex::WriteText(AddTag(*arm_, kMapNamesTag).settings, 1100, "Sel_L");
    const std::string before = Description();

    Mirror(*arm_, WorldSettings());
    // Without a visible change, the undo below would pass without proving anything.
    ASSERT_NE(Description(), before);
    // Two bones, their weights and the selection.
    ASSERT_EQ(Document().undoRecords.size(), 4u);
    // The records are for Arm_R, Fore_R, W_Arm_R and Sel_R; Fore_L has no weights to copy. An
    // addition left out of the records would survive the undo.
    for (const auto& [kind, element] : Document().undoRecords) EXPECT_EQ(kind, 44);

    ASSERT_TRUE(halvex::Undo(Document()));
    EXPECT_EQ(Description(), before);
}

TEST_F(MirrorRunTest, AStoredAxisOutsideXYZChangesNothing) {
    Element& arm = scene().Add(halvex::kTypeNullObject, u"Arm_L", nullptr, {3, 1, 0});
    const std::string before = Description();
    // The same object serves all three values, because a run that changes nothing leaves it ready
    // for the next.
    for (const int32_t axis : {-1, 3, 1000}) {
        MirrorSettings settings = WorldSettings();
        settings.axis = axis;
        Mirror(arm, settings);
        EXPECT_EQ(Description(), before) << axis;
        EXPECT_TRUE(Document().undoRecords.empty());
    }
}

// Runs the mirror on a fresh scene with the Nth host allocation of the run refused (none for 0);
// answers how many allocations the run made. The scene is freed before the answer, so anything the
// run made and lost stays alive.
template <typename Build, typename Check>
uint64_t RunRefusing(halvex::Host& host, rigflip::MirrorPlane& plane, uint64_t n, Build&& build, Check&& check) {
    // The scene is local to this function and separate from the fixture's, so it is gone when the
    // caller counts the live objects.
    testing_support::SceneBuilder builder;
    Element& source = build(builder);
    rigflip::StoreMirrorSettings(builder.Handle(), WorldSettings());
    std::string before;
    Describe(halvex::FirstObject(builder.Document()), before);
    // Counting starts after the scene is built and the settings are stored, so the Nth allocation
    // falls inside the run.
    const uint64_t start = host.AllocationCount();
    host.FailNthAllocation(n);
    rigflip::MirrorHierarchy(plane, builder.Handle(), AsHandle(&source));
    // Turns refusal off again in case the run ended before its Nth allocation; a later one would
    // otherwise be refused outside the run.
    host.FailNthAllocation(0);
    std::string after;
    Describe(halvex::FirstObject(builder.Document()), after);
    // The holder is the one object at the world origin.
    EXPECT_EQ(after.find("0.000000,0.000000,0.000000"), std::string::npos) << after;
    // The counting run with n = 0 refuses nothing, so there is no failed outcome to check.
    if (n != 0) check(source, before, after);
    return host.AllocationCount() - start;
}

// Every host allocation of a run is refused once in turn: the run ends cleanly, leaves no holder
// object behind and loses nothing it made; a lone object gets its placed copy or nothing changes.
TEST_F(MirrorRunTest, AnyRefusedAllocationEndsTheRunCleanly) {
    const auto lone = [](testing_support::SceneBuilder& builder) -> Element& {
        // RunRefusing takes an object at the world origin for a leftover holder, so the scene's
        // objects and their mirrored copies must lie elsewhere.
        return builder.Add(halvex::kTypeNullObject, u"Arm_L", nullptr, {3, 1, 0});
    };
    const auto linked = [](testing_support::SceneBuilder& builder) -> Element& {
        Element& arm = builder.Add(halvex::kTypeNullObject, u"Arm_L", nullptr, {3, 1, 0});
        Element& target = builder.Add(halvex::kTypeNullObject, u"Target_L", nullptr, {2, 0, 1});
        // A linked parent and child make the run copy objects outside the hierarchy too, which
        // brings further allocations to refuse.
        Element& hand = builder.Add(halvex::kTypeNullObject, u"Hand_L", &target, {0, 1, 0});
        Element& tag = AddTag(arm, kLinkTag);
        WriteLink(tag, 10013, &target);
        WriteLink(tag, 10022, &hand);
        return arm;
    };
    const auto wholeOrNothing = [](Element& source, const std::string& before, const std::string& after) {
        // Accepts an unchanged scene or a copy already at x = -3. A copy left at its source's
        // place, x = 3, fails.
        EXPECT_TRUE(after == before || (source.next && halvex::GlobalMatrix(*source.next).offset.x == -3)) << after;
    };
    // With several copies to make, a refused allocation may leave some made and others not, so the
    // outcome itself is not judged. The holder and the live object count are still checked.
    const auto anything = [](Element&, const std::string&, const std::string&) {};

    // Taken before the first run. As each run frees its own scene, the count must come back to
    // this number; a copy that was made but never attached would keep it higher.
    const int64_t liveAtStart = host().LiveObjects();
    // A first run without refusals tells how many allocations there are, and the loop then refuses
    // the first, the second and so on up to that number.
    const uint64_t loneAllocations = RunRefusing(host(), plane_, 0, lone, wholeOrNothing);
    for (uint64_t n = 1; n <= loneAllocations; ++n) {
        SCOPED_TRACE(n);
        RunRefusing(host(), plane_, n, lone, wholeOrNothing);
    }
    const uint64_t linkedAllocations = RunRefusing(host(), plane_, 0, linked, anything);
    for (uint64_t n = 1; n <= linkedAllocations; ++n) {
        SCOPED_TRACE(n);
        RunRefusing(host(), plane_, n, linked, anything);
        EXPECT_EQ(host().LiveObjects(), liveAtStart) << "nothing the run made is lost";
    }
}

}  // namespace
