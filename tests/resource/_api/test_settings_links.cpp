// Nested settings, links, value types and the selected-object list.
#include <gtest/gtest.h>

#include "document.h"
#include "hvx_basecontainer.h"
#include "hvx_basedocument.h"
#include "support/scene_builder.h"

namespace {

using halvex::Element;
using halvex::HostElement;
using hvx::BaseContainer;
using hvx::String;

using SettingsLinks = testing_support::SceneTest;

constexpr int32_t kPluginId = 1010122;

TEST_F(SettingsLinks, NestedContainerIsAnOwnedCopyWrittenBackWhole) {
    Element* bare = halvex::NewDocument();
    HostElement* document = halvex::AsHandle(bare);
    BaseContainer inner;
    inner.WriteLong(1000, 2);
    inner.WriteString(1010, String("L_"));
    // ReadSettings gives a copy, so the nested container added to it reaches the document only
    // through WriteSettings further down.
    BaseContainer plugins = hvx::BaseDocument::ReadSettings(document, halvex::kPluginSettings);
    plugins.WriteContainer(kPluginId, inner);
    inner.WriteLong(1000, 1);  // the stored copy does not follow
    hvx::BaseDocument::WriteSettings(document, halvex::kPluginSettings, plugins);

    // Read from the document again and not from plugins, so the check covers the way there and
    // back. The outer container is a temporary that is gone after this statement, so the nested
    // one must own its values.
    const BaseContainer stored =
        hvx::BaseDocument::ReadSettings(document, halvex::kPluginSettings).ReadContainer(kPluginId);
    EXPECT_EQ(stored.ReadLong(1000, -1), 2);
    EXPECT_TRUE(stored.ReadString(1010, String()).Equals(String("L_")));
    EXPECT_EQ(plugins.ValueTypeOf(kPluginId), halvex::kValueContainer);
    EXPECT_EQ(plugins.ReadContainer(4).IdAtIndex(0), -1) << "absent: an empty container";
    halvex::FreeElement(bare);
}

TEST_F(SettingsLinks, ValueTypesIdsByIndexAndMergeKeepOrder) {
    BaseContainer defaults;
    defaults.WriteLong(1000, 0);
    // A bool has no type of its own here: it is stored as a long, which is why the second expected
    // type is kValueLong.
    defaults.WriteBool(1004, true);
    defaults.WriteReal(1012, 0.0f);
    defaults.WriteString(1008, String());
    defaults.WriteVector(7, {1, 2, 3});
    BaseContainer stored;
    stored.WriteLong(1000, 2);
    stored.WriteLong(99, 5);
    // An id already there keeps its place and takes the new value, so 1000 stays first and becomes
    // 2. An id not yet there goes to the end, so 99 follows 7.
    defaults.MergeFrom(stored);

    // The last entry lies one past the end: the index gives -1, which is how a loop over the ids
    // knows where to stop, and -1 in turn has no value type.
    const int32_t ids[] = {1000, 1004, 1012, 1008, 7, 99, -1};
    const int32_t types[] = {halvex::kValueLong, halvex::kValueLong, halvex::kValueReal, halvex::kValueString,
                             halvex::kValueVector, halvex::kValueLong, halvex::kValueNone};
    for (int32_t index = 0; index < 7; ++index) {
        EXPECT_EQ(defaults.IdAtIndex(index), ids[index]) << index;
        EXPECT_EQ(defaults.ValueTypeOf(ids[index]), types[index]) << index;
    }
    EXPECT_EQ(defaults.ReadLong(1000, -1), 2) << "the stored value replaces the default";
}

TEST_F(SettingsLinks, LinksAnswerOnlyLiveElementsOfTheType) {
    Element* bare = halvex::NewDocument();
    Element* object = halvex::NewObject(halvex::kTypeNullObject);
    Element* tag = halvex::NewTag(halvex::kTypeWeightTag);
    halvex::InsertObject(*bare, *object);
    halvex::AttachTag(*object, *tag);
    HostElement* document = halvex::AsHandle(bare);
    BaseContainer links;
    links.WriteLink(1, halvex::AsHandle(object));
    links.WriteLink(2, halvex::AsHandle(tag));
    EXPECT_EQ(links.ReadObjectLink(1, document), halvex::AsHandle(object));
    EXPECT_EQ(links.ReadObjectLink(2, document), nullptr) << "a tag is no scene object";
    // The same link that is refused as a scene object is found when asked for with the tag's own
    // type, so the type decides and the link itself is intact.
    EXPECT_EQ(links.ReadLink(2, document, halvex::kTypeWeightTag), halvex::AsHandle(tag));
    EXPECT_EQ(links.ReadLink(3, document, 0), nullptr);
    // The container still holds the link after this. Reading it must notice that the object is
    // gone and give null, not a pointer to freed memory.
    halvex::FreeElement(object);
    EXPECT_EQ(links.ReadObjectLink(1, document), nullptr) << "freed";
    halvex::FreeElement(bare);
}

TEST_F(SettingsLinks, ActiveObjectListFollowsSelectionOrder) {
    Element* bare = halvex::NewDocument();
    Element* first = halvex::NewObject(halvex::kTypeNullObject);
    Element* second = halvex::NewObject(halvex::kTypeBone);
    Element* third = halvex::NewObject(halvex::kTypePolygonObject);
    halvex::InsertObject(*bare, *first);
    halvex::InsertObject(*bare, *second, first);
    halvex::InsertObject(*bare, *third);
    // The objects were inserted as first, second, third but are selected as third, first, second,
    // so a list in document order would fail the checks below.
    for (Element* selected : {third, first, second}) halvex::SelectObject(*selected, true);
    HostElement* document = halvex::AsHandle(bare);
    {
        // The list lives in a block of its own, so it is destroyed before the document and its
        // objects are freed.
        hvx::ElementList list;
        EXPECT_EQ(list.Count(), 0);
        hvx::BaseDocument::CollectActiveObjects(document, list, 0);
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(list.At(0), halvex::AsHandle(third));
        EXPECT_EQ(list.At(1), halvex::AsHandle(first));
        EXPECT_EQ(list.At(2), halvex::AsHandle(second));
        // An index equal to the count gives null, so reading one past the end does no harm.
        EXPECT_EQ(list.At(3), nullptr);
        // The element at 2 is a bone; it also counts as an instance of the general scene object
        // type.
        EXPECT_TRUE(hvx::IsInstanceOf(list.At(2), halvex::kTypeSceneObject));
    }
    halvex::FreeElement(bare);
}

}  // namespace
