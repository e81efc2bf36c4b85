// Bones beside and below the objects of a sibling list, looked up once per list: the same answers as
// the bone search of each object.
#include <gtest/gtest.h>

#include <iterator>

#include "exporter/bone_set.h"
#include "exporter/sibling_bones.h"
#include "host_scene.h"
#include "support/scene_builder.h"

namespace {

using halvex::Element;
using halvex::HostElement;

class SiblingBonesTest : public testing_support::SceneTest {};

TEST_F(SiblingBonesTest, FindTheBonesTheSearchOfEachObjectFinds) {
    // Top level: bones beside a top-level object do not count, bones below it do.
    Element& top = scene().AddCube(u"Top");
    scene().Add(halvex::kTypeBone, u"TopBone");
    Element& topWithBone = scene().AddCube(u"TopWithBone");
    Element& below = scene().AddBone(u"Below", topWithBone, {1, 0, 0}, 1.0f);
    // A list with a bone between its objects, and one without, where a bone is below an object.
    Element& rig = scene().Add(halvex::kTypeNullObject, u"Rig");
    Element& before = scene().AddCube(u"Before", &rig);
    Element& rigBone = scene().AddBone(u"RigBone", rig, {0, 0, 0}, 1.0f);
    Element& after = scene().AddCube(u"After", &rig);
    Element& plain = scene().Add(halvex::kTypeNullObject, u"Plain");
    Element& first = scene().AddCube(u"First", &plain);
    Element& holder = scene().AddCube(u"Holder", &plain);
    Element& inner = scene().AddBone(u"Inner", holder, {0, 0, 0}, 1.0f);
    Element& last = scene().AddCube(u"Last", &plain);

    const struct {
        Element* object;
        Element* bone;
    } cases[] = {{&top, nullptr},        {&topWithBone, &below}, {&before, &rigBone}, {&after, &rigBone},
                 {&first, nullptr},      {&holder, &inner},      {&last, nullptr}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        HostElement* object = halvex::AsHandle(cases[i].object);
        const SiblingBones list(object);
        EXPECT_EQ(list.FirstBone(object), halvex::AsHandle(cases[i].bone));
        EXPECT_EQ(list.FirstBone(object), FindFirstBone(object));
    }
    EXPECT_EQ(SiblingBones(nullptr).FirstBone(halvex::AsHandle(&holder)), halvex::AsHandle(&inner));
}

}  // namespace
