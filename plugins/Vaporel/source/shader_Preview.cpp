/*
 * Draws a shader dialog's live preview by rendering a small scene into a bitmap that the area
 * paints. The area owns the bitmap and frees the scene, while the thread object holds the scene
 * and a copy of the dialog's record. A resize stops the render, rebuilds the bitmap and starts
 * again. SetScene takes no lock, so it belongs between StopRender and RestartRender.
 */
#include "shader_Preview.h"

#include "_api_v7/hvx_bitmap.h"
#include "_api_v7/hvx_document.h"
#include "_api_v7/hvx_general.h"
#include "_api_v7/hvx_material.h"
#include "shader_Utilities.h"

namespace vaporel {
namespace {

constexpr int32_t kPreviewSize = 90;
constexpr int32_t kColourChannel = 1;
constexpr int32_t kChannelImage = 1002;
constexpr int32_t kRenderWidth = 5008, kRenderHeight = 5009, kRenderQuality = 5002;
constexpr int32_t kPluginMaterial = 5705;
constexpr int32_t kTextureTag = 5616;

// The two-pixel frame, at the coordinates of a 90 x 90 picture whatever the picture's size.
constexpr int32_t kFrameLines[8][4] = {{0, 0, 89, 0}, {0, 89, 89, 89}, {0, 0, 0, 89}, {89, 0, 89, 89},
                                       {0, 1, 89, 1}, {0, 88, 89, 88}, {1, 0, 1, 89}, {88, 0, 88, 89}};

// The scene's environment shows the library's environment picture.
void ShowEnvironmentPicture(v7::ElementObject* environment) {
    v7::ChannelObject* channel = hvx7::BaseMaterial::Channel(environment, kColourChannel);
    hvx7::BaseContainer data = hvx7::BaseChannel::ReadData(channel);
    // Only the image entry changes; the channel's other values go back as they were read.
    data.WriteString(kChannelImage, ResourceFile("environment.jpg").ToString());
    hvx7::BaseChannel::WriteData(channel, data);
}

}  // namespace

PreviewRenderThread::PreviewRenderThread(PreviewArea& area, const ShaderDialogKind& kind) : area_(area), kind_(kind) {}

void PreviewRenderThread::Main() {
    v7::BitmapObject* bitmap = area_.Picture();
    if (!bitmap) return;
    const int32_t width = hvx7::BaseBitmap::Width(bitmap), height = hvx7::BaseBitmap::Height(bitmap);
    // With no scene set, the thread ends here and the framed picture stays.
    if (width == 0 || height == 0 || !scene_) return;
    v7::ElementObject* environment = hvx7::BaseDocument::FindMaterial(scene_, hvx7::String("Environment"));
    if (!environment) return;
    ShowEnvironmentPicture(environment);

    hvx7::BaseContainer settings =
        hvx7::BaseDocument::ReadRenderData(hvx7::BaseDocument::ActiveRenderSettings(scene_));
    settings.WriteLong(kRenderWidth, width);
    settings.WriteLong(kRenderHeight, height);
    {
        // The record holds pointers into the dialog's live settings, so even this single read
        // needs the guard.
        const auto guard = area_.GuardRecord();
        settings.WriteLong(kRenderQuality, *record_.previewQuality != 0 ? 2 : 0);
    }

    v7::ElementObject* material = hvx7::BaseMaterial::Allocate(kPluginMaterial, kind_.pluginId);
    if (!material) return;
    ShaderInstanceData* instance = hvx7::BaseMaterial::PluginData(material);
    if (!instance || !instance->settings) {
        // The material is not in the scene yet, so it has to be freed here.
        hvx7::FreeElement(&material);
        return;
    }
    // copySettings works between two instance blocks, so the dialog's record is wrapped in a
    // temporary one without thread records. The new material gets its own copy, and edits made
    // after the guard is dropped wait for the next render.
    ShaderInstanceData working{record_.record, nullptr, 0, 0};
    {
        const auto guard = area_.GuardRecord();
        kind_.copySettings(&working, instance);
    }
    hvx7::BaseDocument::InsertMaterial(scene_, material, 0, 1);
    const v7::ElementObject* object = hvx7::BaseDocument::FindObject(scene_, hvx7::String("Object"));
    // Without a texture tag the render still goes ahead, but this code assigns the material to
    // nothing.
    if (v7::ElementObject* tag = hvx7::BaseObject::FirstTagOfType(object, kTextureTag, 0)) {
        hvx7::TextureTag::SetMaterial(tag, material);
    }
    hvx7::BaseDocument::SetDocumentPath(scene_, hvx7::BaseDocument::DocumentPath(hvx7::ActiveDocument()));
    // The thread passes itself to the render call. Only an answer of 0 requests a redraw.
    if (hvx7::RenderDocument(scene_, 0, 0, bitmap, settings, 1, 0, this, -1, -1, -1, -1) == 0) area_.Redraw(true);
    hvx7::FreeElement(&material);
}

// thread_ is the last member declared, so it is destroyed before the record guard that it locks.
PreviewArea::PreviewArea(const ShaderDialogKind& kind) : bitmap_(hvx7::BaseBitmap::Create()), thread_(*this, kind) {}

PreviewArea::~PreviewArea() {
    hvx7::FreeElement(&thread_.scene_);
    if (bitmap_) hvx7::BaseBitmap::ReleaseHandle(&bitmap_);
}

bool PreviewArea::QueryMinSize(int32_t* width, int32_t* height) {
    *width = kPreviewSize;
    *height = kPreviewSize;
    return true;
}

void PreviewArea::OnResize(int32_t width, int32_t height) {
    if (!bitmap_) return;
    // The thread renders into this same bitmap, so it must have ended before Init changes the
    // size.
    StopRender();
    hvx7::BaseBitmap::Init(bitmap_, width, height, 24);
    int32_t red = 0, green = 0, blue = 0;
    hvx7::GuiBackgroundColor(&red, &green, &blue);
    hvx7::BaseBitmap::ClearTo(bitmap_, red, green, blue);
    RestartRender();
}

void PreviewArea::Paint(int32_t, int32_t, int32_t, int32_t) {
    if (!bitmap_) return;
    const int32_t width = hvx7::BaseBitmap::Width(bitmap_), height = hvx7::BaseBitmap::Height(bitmap_);
    DrawBitmap(bitmap_, 0, 0, width, height, 0, 0, width, height, 0);
}

void PreviewArea::StopRender() { thread_.Stop(); }

void PreviewArea::RestartRender() {
    hvx7::BaseBitmap::SetPen(bitmap_, 255, 0, 0);
    for (const auto& line : kFrameLines) hvx7::BaseBitmap::DrawLine(bitmap_, line[0], line[1], line[2], line[3]);
    Redraw(false);
    thread_.Stop();
    thread_.Start(1, 1);
}

void PreviewArea::SetScene(v7::ElementObject* scene, const WorkingRecord& record) {
    // The held scene is freed first, so the caller must not pass that same scene again.
    hvx7::FreeElement(&thread_.scene_);
    thread_.scene_ = scene;
    thread_.record_ = record;
}

}  // namespace vaporel
