/*
 * Turns a document's direct children into one scene and traces it into a bitmap. RenderDocument7
 * gathers the shaped objects and the sky's picture, indexes the objects, reads the size and
 * renders into a picture of its own. The bitmap's guard is held only while the size is read and
 * while the finished picture is moved in, so the bitmap is not locked during the trace.
 */
#include "renderer_v7_document.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "halvex/scene.h"
#include "host_v7.h"
#include "host_v7_document.h"
#include "renderer.h"

namespace halvex::render {
namespace {

constexpr int32_t kRenderWidth = 5008;
constexpr int32_t kRenderHeight = 5009;
constexpr int32_t kColourChannel = 1;

// A value that is absent and one that holds another type than int32_t both give the fallback.
int32_t ReadLong(const v7::ContainerObject& settings, int32_t id, int32_t fallback) {
    const v7::ContainerValue* value = settings.Find(id);
    const int32_t* number = value ? std::get_if<int32_t>(value) : nullptr;
    return number ? *number : fallback;
}

const v7::ElementObject* TextureTagOf(const v7::ElementObject& object) {
    for (const v7::ElementObject* child : object.children) {
        // The first texture tag in child order wins; later ones are not looked at.
        if (child->kind == v7::ElementKind::kTag && child->type == v7::kTextureTagType) return child;
    }
    return nullptr;
}

// The object as the preview poses its shape, carrying its material: a registered shader's material
// runs the shader, any other is the plain colour.
SceneObject ShapeObject(const v7::ElementObject& object) {
    const auto shape = static_cast<PreviewShape>(object.shape);
    const v7::ElementObject* tag = TextureTagOf(object);
    v7::ElementObject* material = tag ? tag->material : nullptr;
    // A material without an allocator or without instance settings falls back to the plain colour,
    // so the shader is not run without its data.
    const bool shaded = material && material->shader.AllocSettings && material->instance.settings;
    // The object is returned by value, so it outlives the temporary scene it is taken from.
    return PreviewScene(shape, shaded ? &material->shader : nullptr, shaded ? &material->instance : nullptr)
        .objects.front();
}

// The picture of the sky material's colour channel; false when the sky shows none that loads.
bool SkyMaterialPicture(const v7::ElementObject& sky, Image& picture) {
    const v7::ElementObject* tag = TextureTagOf(sky);
    const v7::ElementObject* material = tag ? tag->material : nullptr;
    if (!material) return false;
    const auto channel = material->channels.find(kColourChannel);
    std::string path;
    // The order matters: the channel is dereferenced only once it is known to exist, and the path
    // is used only once it has been filled.
    return channel != material->channels.end() && v7::ChannelImagePath(*channel->second, path) &&
           LoadImageFile(path, picture) == ImageFileStatus::kLoaded;
}

}  // namespace

int32_t RenderDocument7(const v7::ElementObject& document, v7::BitmapObject& bitmap,
                        const v7::ContainerObject& settings, const std::function<bool()>& shouldStop,
                        std::string& error) {
    RenderScene scene = PreviewScene(PreviewShape::kSphere, nullptr, nullptr);
    // The preview scene is built for its surroundings; its own sphere must go, or it would be
    // drawn among the document's objects.
    scene.objects.clear();
    for (const v7::ElementObject* child : document.children) {
        if (child->kind != v7::ElementKind::kObject) continue;
        if (child->shape >= 0) scene.objects.push_back(ShapeObject(*child));
        Image sky;
        // With several skies the last one whose picture loads wins; one that fails leaves the
        // earlier environment in place.
        if (child->type == kTypeSky && SkyMaterialPicture(*child, sky)) scene.environment = std::move(sky);
    }
    if (scene.objects.empty()) {
        error = "the document has nothing to draw";
        return -1;
    }
    // Indexing comes after the last object is added, so that it covers the whole list.
    scene.IndexObjects();

    RenderOptions options;
    {
        const std::lock_guard lock(bitmap.guard);
        // Each side falls back by itself: with a width of 320 set, no height set and a 640 by 480
        // bitmap, the render is 320 by 480.
        options.width = ReadLong(settings, kRenderWidth, bitmap.image.width);
        options.height = ReadLong(settings, kRenderHeight, bitmap.image.height);
    }
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one thread.
    options.threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    Image picture;
    const RenderOutcome outcome = Render(scene, options, picture, shouldStop);
    if (outcome.status == RenderStatus::kFailed) {
        error = outcome.error;
        return -1;
    }
    // A stopped render leaves both the bitmap and `error` as they were.
    if (outcome.status == RenderStatus::kStopped) return 1;
    const std::lock_guard lock(bitmap.guard);
    bitmap.image = std::move(picture);
    return 0;
}

}  // namespace halvex::render
