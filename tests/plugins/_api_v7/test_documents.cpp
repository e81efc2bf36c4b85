/*
 * Drives the document, material, tag and render wrappers against the fixture's host. All tests but
 * the loading one call BuildScene first, which makes a small element tree under scene_. They then
 * set fields on the host's elements directly and read them through the wrappers, or write through
 * a wrapper and look at the element. TearDown frees the tree through its root before the base
 * fixture is torn down, so an element a test frees itself has to leave the tree at once.
 */
#include <fstream>

#include "_api_v7/hvx_bitmap.h"
#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_document.h"
#include "_api_v7/hvx_general.h"
#include "_api_v7/hvx_material.h"
#include "host_v7_document.h"
#include "image_files.h"
#include "support/host7_fixture.h"

namespace {

using namespace halvex::v7;
using hvx7::BaseContainer;
using hvx7::FilePath;
using hvx7::String;
namespace document = hvx7::BaseDocument;
using testing_support::Host7Test;

class DocumentTest : public Host7Test {
protected:
    void TearDown() override {
        // scene_ is still null in a test that did not call BuildScene. Only the root is handed
        // over here, so an element made outside the tree has to be freed by its own test.
        if (scene_) FreeElement(scene_);
        Host7Test::TearDown();
    }

    // A scene: an object "Object" with a texture tag and a selection tag, a material "Environment".
    void BuildScene() {
        scene_ = MakeElement(ElementKind::kDocument, 0, "scene");
        object_ = MakeElement(ElementKind::kObject, 5100, "Object");
        AttachElement(*scene_, *object_);
        // This second tag has another type than kTextureTagType, so a search for a texture tag
        // must go by type and cannot take whichever tag the object holds.
        selection_ = MakeElement(ElementKind::kTag, 5673, "");
        texture_ = MakeElement(ElementKind::kTag, kTextureTagType, "");
        AttachElement(*object_, *selection_);
        AttachElement(*object_, *texture_);
        environment_ = MakeElement(ElementKind::kMaterial, 5703, "Environment");
        AttachElement(*scene_, *environment_);
    }

    ElementObject *scene_ = nullptr, *object_ = nullptr, *selection_ = nullptr, *texture_ = nullptr,
                  *environment_ = nullptr;
    testing_support::TemporaryDirectory folder_;
};

TEST_F(DocumentTest, LoadingKeepsTheDocumentOnlyWhenTheFileLoads) {
    // Nothing has been written to the fresh temporary folder yet, so the missing file alone must
    // give null.
    EXPECT_EQ(hvx7::LoadDocument(FilePath(String((folder_.Path() / "Preview_Cube.hvx").c_str())), 0), nullptr);
    const std::string path = (folder_.Path() / "Preview_Sphere.hvx").string();
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded. Its text does not matter, because the loader below ignores its path and builds
    // the content itself.
    std::ofstream(path) << "scene";
    edition().documentLoader = [](ElementObject& loaded, const std::string&) {
        AttachElement(loaded, *MakeElement(ElementKind::kObject, 5100, "Object"));
        return true;
    };
    ElementObject* loaded = hvx7::LoadDocument(FilePath(String(path.c_str())), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(document::FindObject(loaded, String("Object")), nullptr);
    EXPECT_EQ(document::FindObject(loaded, String("Other")), nullptr);
    // This overload takes the address of the pointer and sets it to null. The loaded document is
    // not scene_, so TearDown would not free it.
    hvx7::FreeElement(&loaded);
    EXPECT_EQ(loaded, nullptr);
    // The file still exists, so a null result now can come only from the loader's refusal.
    edition().documentLoader = [](ElementObject&, const std::string&) { return false; };
    EXPECT_EQ(hvx7::LoadDocument(FilePath(String(path.c_str())), 0), nullptr);
}

TEST_F(DocumentTest, DocumentPathRoundTrips) {
    BuildScene();
    // A document without a path gives an empty text, and so does a null document further down.
    // Callers need no separate check before they convert the result.
    EXPECT_EQ(Text(document::DocumentPath(scene_).ToString()), "");
    document::SetDocumentPath(scene_, FilePath(String("/scenes/a.hvx")));
    EXPECT_EQ(Text(document::DocumentPath(scene_).ToString()), "/scenes/a.hvx");
    EXPECT_EQ(Text(document::DocumentPath(nullptr).ToString()), "");
}

TEST_F(DocumentTest, ActiveTextureTag) {
    BuildScene();
    EXPECT_EQ(document::ActiveTextureTag(scene_), nullptr) << "no active tag, no active object";
    // The active tag has the wrong type here, so the lookup must go on from it to the tags of the
    // active object.
    scene_->activeTag = selection_;
    scene_->activeObject = object_;
    EXPECT_EQ(document::ActiveTextureTag(scene_), texture_) << "the active object's first texture tag";
    scene_->activeTag = texture_;
    EXPECT_EQ(document::ActiveTextureTag(scene_), texture_);
    // The active tag is moved off texture_ before that tag is freed, or the scene would keep a
    // pointer to a dead element. Freeing must also take the tag off object_, since both the next
    // lookup and TearDown still walk from the scene.
    scene_->activeTag = selection_;
    FreeElement(texture_);
    EXPECT_EQ(document::ActiveTextureTag(scene_), nullptr) << "another type, and no texture tag on the object";
}

TEST_F(DocumentTest, MaterialsInsertFindAndRelease) {
    BuildScene();
    ElementObject* material = hvx7::BaseMaterial::Allocate(kPluginMaterialType, 1001272);
    // A plug-in material carries instance data from its allocation on, with settings still null. A
    // material of another type, such as environment_, has none and gives null.
    ShaderInstanceData* instance = hvx7::BaseMaterial::PluginData(material);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->settings, nullptr);
    EXPECT_EQ(hvx7::BaseMaterial::PluginData(environment_), nullptr) << "not a plug-in material";
    material->name = u"Quillfen";
    EXPECT_EQ(document::InsertMaterial(scene_, material, 0, 1), 1);
    EXPECT_EQ(document::FindMaterial(scene_, String("Quillfen")), material);
    hvx7::TextureTag::SetMaterial(texture_, material);
    EXPECT_EQ(texture_->material, material);
    // Freeing an inserted material has to undo both links to it: the scene's list, searched by
    // name, and the pointer in the texture tag. Otherwise TearDown would meet the material a
    // second time.
    hvx7::FreeElement(&material);
    EXPECT_EQ(document::FindMaterial(scene_, String("Quillfen")), nullptr);
    EXPECT_EQ(texture_->material, nullptr) << "the tag forgets a released material";

    scene_->activeMaterial = environment_;
    // Called with the scene alone, this answers with the active material that was set just above.
    EXPECT_EQ(document::SetActiveElement(scene_), environment_);
    BaseContainer values;
    values.WriteBool(1100, true);
    // The host notes each container applied to a material. One call with one value must therefore
    // leave one entry that holds one value.
    hvx7::BaseMaterial::ChannelOf(environment_, values);
    ASSERT_EQ(environment_->appliedSettings.size(), 1u);
    EXPECT_EQ(environment_->appliedSettings[0]->values.size(), 1u);
}

TEST_F(DocumentTest, RenderSettingsAndTagDataAreCopies) {
    BuildScene();
    ElementObject* renderSettings = document::ActiveRenderSettings(scene_);
    ASSERT_NE(renderSettings, nullptr);
    renderSettings->data->Store(5008, 640);
    BaseContainer copy = document::ReadRenderData(renderSettings);
    EXPECT_EQ(copy.ReadLong(5008, 0), 640);
    // Writing 90 into the copy must not reach the host: a fresh read still gives the 640 stored
    // before.
    copy.WriteLong(5008, 90);
    EXPECT_EQ(document::ReadRenderData(renderSettings).ReadLong(5008, 0), 640);
    texture_->data->Store(1, 5);
    EXPECT_EQ(hvx7::BaseTag::ReadData(texture_).ReadLong(1, 0), 5);
    texture_->scale = {2, 3, 4};
    EXPECT_EQ(hvx7::TextureTag::Scale(texture_).y, 3.0f);
    // A null tag gives a zero vector instead of being followed.
    EXPECT_EQ(hvx7::TextureTag::Position(nullptr).x, 0.0f);
}

TEST_F(DocumentTest, RenderDrawsTheShapesGivenSettings) {
    BuildScene();
    BitmapObject* picture = hvx7::BaseBitmap::Create();
    hvx7::BaseBitmap::Init(picture, 8, 8, 24);
    BaseContainer settings = document::ReadRenderData(document::ActiveRenderSettings(scene_));
    // The move leaves settings without a handle while moved carries the real values. The two
    // containers then serve as the missing and the valid settings for the same scene.
    BaseContainer moved(std::move(settings));
    // The return value tells the outcomes apart: 1 for settings without a handle, -1 for a scene
    // with nothing to draw, 0 for a finished picture. The pixel check shows that the refused call
    // left the picture black.
    EXPECT_EQ(hvx7::RenderDocument(scene_, 0, 0, picture, settings, 1, 0, nullptr, -1, -1, -1, -1), 1);
    EXPECT_EQ(picture->image.Pixel(3, 3)[0], 0) << "no settings, no render";
    EXPECT_EQ(hvx7::RenderDocument(scene_, 0, 0, picture, moved, 1, 0, nullptr, -1, -1, -1, -1), -1)
        << "nothing to draw";
    // The list holds this one text, so the earlier call without settings added no document error.
    EXPECT_EQ(edition().DocumentErrors(), std::vector<std::string>{"the document has nothing to draw"});
    // Shape 0 is a real shape, the sphere, and not a mark for none. Setting it makes the same
    // scene drawable. Pixel (3, 3) lies next to the centre of the 8 by 8 picture, where the sphere
    // covers it.
    object_->shape = 0;
    EXPECT_EQ(hvx7::RenderDocument(scene_, 0, 0, picture, moved, 1, 0, nullptr, -1, -1, -1, -1), 0);
    EXPECT_NE(picture->image.Pixel(3, 3)[0], 0) << "the sphere in the middle";
    hvx7::BaseBitmap::ReleaseHandle(&picture);
}

TEST_F(DocumentTest, MaterialChannelsComeIntoBeingOnFirstUse) {
    BuildScene();
    ChannelObject* channel = hvx7::HostSlot<material::Channel>()(environment_, 1);
    ASSERT_NE(channel, nullptr);
    // A second request for the same channel must return the object made by the first, so a pointer
    // kept by a caller stays the right one.
    EXPECT_EQ(hvx7::HostSlot<material::Channel>()(environment_, 1), channel);
    BaseContainer settings = hvx7::BaseChannel::ReadData(channel);
    settings.WriteString(1002, String("/res/environment.jpg"));
    // The changed container goes back to the channel as a whole. HasContent then answers 1 for the
    // file name alone, since this test puts no image at that path.
    hvx7::BaseChannel::WriteData(channel, settings);
    EXPECT_EQ(hvx7::BaseChannel::HasContent(channel), 1);
}

}  // namespace
