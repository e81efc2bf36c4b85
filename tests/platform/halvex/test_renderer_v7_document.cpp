/*
 * Checks the text format that describes a small scene and the rendering of the document read from
 * it. The fixture writes the text to a temporary file, and ReadSceneFile fills a new document from
 * it; the tests then inspect the document's children or pass it to RenderDocument7 with a bitmap
 * and a settings container. The render answers 0 when it finishes, 1 when its callback stops it
 * and -1 with a message when it fails.
 */
#include <atomic>

#include "halvex/scene.h"
#include "host_v7_document.h"
#include "image.h"
#include "renderer_v7_document.h"
#include "support/host7_fixture.h"
#include "support/temp_folder.h"

namespace {

using namespace halvex::v7;
using halvex::render::RenderDocument7;

// Holds one document at a time. Reading again frees the previous one, so pointers got from Child
// last only until the next Read.
class SceneFileTest : public testing_support::Host7Test {
protected:
    void TearDown() override {
        // The document is freed before the base fixture takes down its own part.
        if (document_) FreeElement(document_);
        Host7Test::TearDown();
    }
    // The file's scene in a new document; false with the reason.
    bool Read(const std::string& text) {
        if (document_) FreeElement(document_);
        document_ = MakeElement(ElementKind::kDocument, 0, "");
        folder_.Write("scene.hvx", text);
        // Clearing the message keeps an earlier refusal from passing as the reason for this one.
        error_.clear();
        return ReadSceneFile(*document_, folder_.File("scene.hvx"), error_);
    }
    // Looks at direct children only and gives the first with the name, or null. Objects, materials
    // and the sky are found alike, since they all stand directly below the document.
    ElementObject* Child(const std::u16string& name) {
        for (ElementObject* child : document_->children)
            if (child->name == name) return child;
        return nullptr;
    }

    ElementObject* document_ = nullptr;
    std::string error_;
    testing_support::TempFolder folder_;
};

TEST_F(SceneFileTest, ObjectsMaterialsAndTheSky) {
    // The comment and the blank line are skipped. The material is named before the sky that uses
    // it.
    ASSERT_TRUE(Read("halvex scene\n# the preview\n\nobject Object torus\nmaterial Environment\nsky Environment\n"))
        << error_;
    const ElementObject* object = Child(u"Object");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->type, halvex::kTypePolygonObject);
    // The word torus is stored as shape 4.
    EXPECT_EQ(object->shape, 4);
    ASSERT_EQ(object->children.size(), 1u);
    EXPECT_EQ(object->children[0]->type, kTextureTagType);
    // An object line names no material, so its texture tag stays unlinked, while the sky's tag
    // points at the material named on its line.
    EXPECT_EQ(object->children[0]->material, nullptr);
    const ElementObject* sky = Child(u"Sky");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->type, halvex::kTypeSky);
    EXPECT_EQ(sky->children[0]->material, Child(u"Environment"));
}

TEST_F(SceneFileTest, AnyOtherLineRefusesTheFile) {
    // In turn: no heading line, an unknown shape, no shape, a sky whose material was not given, a
    // material without a name, one word too many, and an unknown kind of line.
    for (const char* text : {"object Object sphere\n", "halvex scene\nobject Object hexagon\n",
                             "halvex scene\nobject Object\n", "halvex scene\nsky Missing\n",
                             "halvex scene\nmaterial\n", "halvex scene\nmaterial A B\n", "halvex scene\nlight sun\n"}) {
        EXPECT_FALSE(Read(text)) << text;
        EXPECT_FALSE(error_.empty()) << text;
    }
}

TEST_F(SceneFileTest, RendersTheShapesUnderTheSkysPicture) {
    halvex::Image green = halvex::Image::Blank(8, 4, false);
    const uint8_t colour[3] = {0, 255, 0};
    // The last column and row of the 8 by 4 picture are 7 and 3, so all of it turns green.
    green.Fill(0, 0, 7, 3, colour);
    ASSERT_TRUE(halvex::SaveImageFile(green, folder_.File("sky.png")));
    ASSERT_TRUE(Read("halvex scene\nobject Object sphere\nmaterial Environment\nsky Environment\n"));
    ElementObject* environment = Child(u"Environment");
    ChannelObject* channel = NewChannel();
    // The file format has no line for a picture, so its path is stored by hand in a channel of the
    // sky's material.
    channel->settings->Store(1002, FromUtf8(folder_.File("sky.png")));
    environment->channels.emplace(1, channel);

    BitmapObject* bitmap = edition().Make<BitmapObject>();
    ContainerObject* settings = edition().Make<ContainerObject>(0);
    // 5008 holds the width and 5009 the height of the picture to render.
    settings->Store(5008, 40);
    settings->Store(5009, 30);
    std::string error;
    EXPECT_EQ(RenderDocument7(*document_, *bitmap, *settings, {}, error), 0) << error;
    ASSERT_EQ(bitmap->image.width, 40);
    ASSERT_EQ(bitmap->image.height, 30);
    EXPECT_EQ(bitmap->image.Pixel(0, 0)[1], 255) << "the sky's picture behind the sphere";
    EXPECT_EQ(bitmap->image.Pixel(0, 0)[0], 0);
    // The sky's green has no red in it, so red in the middle can only come from the sphere.
    EXPECT_NE(bitmap->image.Pixel(20, 15)[0], 0) << "the plain sphere in the middle";

    // The new width would show if the stopped render had replaced the picture, which is still 40
    // wide.
    settings->Store(5008, 10);
    EXPECT_EQ(RenderDocument7(*document_, *bitmap, *settings, [] { return true; }, error), 1);
    EXPECT_EQ(bitmap->image.width, 40) << "a stopped render leaves the picture";

    // A material alone is no object to draw. This read also frees the document that held the
    // environment and its channel.
    ASSERT_TRUE(Read("halvex scene\nmaterial Environment\n"));
    EXPECT_EQ(RenderDocument7(*document_, *bitmap, *settings, {}, error), -1);
    EXPECT_EQ(error, "the document has nothing to draw");
    edition().Destroy(settings);
    edition().Destroy(bitmap);
}

}  // namespace
