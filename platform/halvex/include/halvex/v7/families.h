#pragma once
// Service families of the version-7 edition: every slot the shader set calls, by its byte offset in
// the host's 32-bit table layout. Entry 0 of the string, container and path families is no function:
// it holds the host's static empty object of that family.

#include <cstddef>
#include <cstdint>

#include "halvex/records.h"
#include "halvex/slots.h"
#include "halvex/v7/handles.h"
#include "halvex/v7/records.h"
#include "halvex/v7/sample.h"

namespace halvex::v7 {

// The families by their word in the table block (byte offset 4k of the 32-bit block is word k).
enum class Family : std::size_t {
    kGeneral = 4 / 4,
    kShading = 8 / 4,
    kSerialFile = 12 / 4,
    kContainer = 16 / 4,
    kString = 20 / 4,
    kBitmap = 24 / 4,
    kChannel = 32 / 4,
    kFilePath = 36 / 4,
    kFile = 40 / 4,
    kDialog = 48 / 4,
    kUserArea = 52 / 4,
    kResource = 60 / 4,
    kBaseList = 64 / 4,
    kTag = 68 / 4,
    kObject = 72 / 4,
    kDocument = 76 / 4,
    kThread = 80 / 4,
    kMaterial = 84 / 4,
    kTextureTag = 88 / 4,
};

// A slot that knows its family, so a caller names the slot alone.
template <Family F, typename Signature, std::size_t ByteOffset>
struct FamilySlot : Slot<Signature, ByteOffset> {
    static constexpr Family kFamily = F;
};

struct HostSample;  // the renderer's per-sample record

namespace general {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kGeneral, Signature, ByteOffset>;
using Allocate = S<void*(uint32_t size), 0>;
using Free = S<void(void* block), 4>;
using FileExists = S<int32_t(const FilePathObject* path, int32_t value), 12>;
using OpenFileExternally = S<int32_t(const FilePathObject* path), 36>;
using Milliseconds = S<int32_t(), 56>;
using ShowMessage = S<int32_t(const StringObject* text, int32_t type), 68>;
using PlatformKind = S<int32_t(), 72>;
using GuiBackgroundColor = S<void(int32_t* red, int32_t* green, int32_t* blue), 80>;
using ChooseColor = S<int32_t(Vector3Value* colour), 84>;
// Registration of hosts older than 6114: the record without its size.
using RegisterPluginWithoutSize =
    S<int32_t(int32_t api, int32_t type, int32_t id, const StringObject* name, const void* record), 92>;
using SceneReleased = S<void(), 160>;
using ActiveDocument = S<ElementObject*(), 204>;
using LoadIntoDocument = S<int32_t(ElementObject* document, const FilePathObject* path, int32_t flags), 220>;
using RenderDocument = S<int32_t(ElementObject* document, int32_t a, int32_t b, BitmapObject* bitmap,
                                    const ContainerObject* settings, int32_t c, int32_t d, ThreadObject* thread,
                                    int32_t e, int32_t f, int32_t g, int32_t h), 228>;
// The record's layout follows the plug-in type (3: ShaderCallbackTable); the host copies what it
// needs of it during the call. Non-zero when the host took the plug-in.
using RegisterPlugin = S<int32_t(int32_t api, int32_t type, int32_t id, const StringObject* name, const void* record,
                                 int32_t size), 236>;
}  // namespace general

namespace shading {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kShading, Signature, ByteOffset>;
// Noise services. The object of slots 36 to 48 is the plug-in's block of kNoiseObjectSize bytes that
// slot 36 prepares.
using BasicNoise = S<float(float x, float y, float z), 0>;
using SignedNoise = S<float(float x, float y, float z, float time), 4>;
using PointNoise = S<float(float x, float y, float z), 8>;
using Noise = S<float(float x, float y, float z, float time), 12>;
using Fractal3D = S<float(float x, float y, float z, float octaves, int32_t mode), 24>;
using Fractal = S<float(float x, float y, float z, float time, float octaves, int32_t mode), 28>;
using FractalGain = S<float(float x, float y, float z, float time, float octaves, float gain), 32>;
using NoiseObjectSetup = S<void(void* object, int32_t kind, float lacunarity, float exponent), 36>;
using ObjectFractal2D = S<float(const void* object, float x, float y, float time, float octaves), 40>;
using ObjectFractal = S<float(const void* object, float x, float y, float z, float time, float octaves), 44>;
using ObjectFractalEx = S<float(const void* object, float x, float y, float z, float octaves, float offset,
                                   float gain), 48>;
// The curve through `count` values spaced evenly over positions 0 to 1, at the position.
using CurveSpline = S<float(float position, const float* values, int32_t count), 52>;
using Illuminate = S<void(void* reserved, HostLight* light, float* scratch, float exponent,
                             const float* direction, float facing, const float* point, const float* normal,
                             float* first, float* second), 76>;
// The host's Lambert light at the sample, shadowed, times the factor.
using DefaultIllumination = S<void(const HostSample* sample, Vector3Value* result, Vector3Value* scratch,
                                   float factor), 60>;
// The host's colour at a point: mode 0 the scene's ambient light, mode 1 the environment seen along the normal.
using ColorAtPoint = S<void(Vector3Value* result, const HostSample* sample, const Vector3Value* point,
                            int32_t mode), 68>;
// The index of the render thread that is sampling.
using ThreadIndex = S<int32_t(const HostSample* sample), 80>;
using ThreadCount = S<int32_t(const HostRenderContext* context), 84>;
// The render's description of a kind: kRenderOutput a HostRenderDescription, kRenderCamera the
// camera's Matrix3x4; null for other kinds and outside a render.
using RenderDescription = S<const void*(const HostRenderContext* context, int32_t kind), 88>;
// The colour seen along a ray started from a sample; 1 when it hit an object. The hit point and normal
// are written when it did.
using Trace = S<int32_t(Vector3Value* result, const HostSample* sample, const HostRay* ray, float maxDistance,
                        int32_t traceOption, Vector3Value* hitPoint, Vector3Value* hitNormal, int32_t* hitWord),
                92>;
using NewTextureSpace = S<HostTextureSpace*(void* object), 196>;
using FreeTextureSpace = S<void(HostTextureSpace* space), 200>;
using PrepareTextureSpace = S<void(HostTextureSpace* space), 204>;
// The point carried through the mapping record's placement and projection into u, v, w; the word and
// the record are the sample's, handed on unchanged.
using ProjectPoint = S<void(const HostSample* sample, const HostTextureSpace* space, int32_t word,
                            const Vector3Value* point, void* record, Vector3Value* result), 164>;
// The lights reaching the sample go to the callback once; the host answers the shadowed sums of the
// entries' diffuse results in `diffuse` and of their specular results in `specular`.
using IlluminateWithModel = S<void(HostSample* sample, Vector3Value* diffuse, Vector3Value* specular,
                                   LightModelCallback callback, void* userData), 304>;
}  // namespace shading

namespace serialfile {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kSerialFile, Signature, ByteOffset>;
using WriteChar = S<int32_t(SerialFileObject* file, int32_t value), 0>;
using WriteLong = S<int32_t(SerialFileObject* file, int32_t value), 16>;
using WriteReal = S<int32_t(SerialFileObject* file, float value), 24>;
using WriteBool = S<int32_t(SerialFileObject* file, int32_t value), 32>;
using WriteVector = S<int32_t(SerialFileObject* file, const Vector3Value* value), 40>;
using WriteString = S<int32_t(SerialFileObject* file, const StringObject* value), 48>;
using ReadChar = S<int32_t(SerialFileObject* file, uint8_t* value), 76>;
using ReadLong = S<int32_t(SerialFileObject* file, int32_t* value), 92>;
using ReadReal = S<int32_t(SerialFileObject* file, float* value), 100>;
using ReadBool = S<int32_t(SerialFileObject* file, int32_t* value), 108>;
using ReadVector = S<int32_t(SerialFileObject* file, Vector3Value* value), 116>;
using ReadString = S<int32_t(SerialFileObject* file, StringObject* value), 124>;
// The matrices ZORPA stores: their own slots after the strings', which keep 48 and 124.
using WriteMatrix = S<int32_t(SerialFileObject* file, const Matrix3x4* value), 52>;
using ReadMatrix = S<int32_t(SerialFileObject* file, Matrix3x4* value), 128>;
}  // namespace serialfile

namespace container {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kContainer, Signature, ByteOffset>;
using New = S<ContainerObject*(int32_t id), 4>;
using Free = S<void(ContainerObject* self), 8>;
using Clone = S<ContainerObject*(const ContainerObject* self), 12>;
using GetId = S<int32_t(const ContainerObject* self), 20>;
using WriteReal = S<int32_t(ContainerObject* self, int32_t id, float value), 32>;
using WriteBool = S<int32_t(ContainerObject* self, int32_t id, int32_t value), 36>;
using WriteLong = S<int32_t(ContainerObject* self, int32_t id, int32_t value), 40>;
using WriteString = S<int32_t(ContainerObject* self, int32_t id, const StringObject* value), 44>;
using WriteFilePath = S<int32_t(ContainerObject* self, int32_t id, const FilePathObject* value), 48>;
using WriteContainer = S<int32_t(ContainerObject* self, int32_t id, const ContainerObject* value), 56>;
using WriteVector = S<int32_t(ContainerObject* self, int32_t id, const Vector3Value* value), 60>;
using ReadReal = S<float(const ContainerObject* self, int32_t id), 68>;
using ReadBool = S<int32_t(const ContainerObject* self, int32_t id), 72>;
using ReadLong = S<int32_t(const ContainerObject* self, int32_t id), 76>;
using ReadFilePath = S<FilePathObject*(const ContainerObject* self, int32_t id), 84>;
using ReadContainer = S<const ContainerObject*(const ContainerObject* self, int32_t id), 92>;
using ReadVector = S<void(Vector3Value* result, const ContainerObject* self, int32_t id), 96>;
using IndexOfId = S<int32_t(const ContainerObject* self, int32_t id), 108>;
using IdAtIndex = S<int32_t(const ContainerObject* self, int32_t index), 112>;
using CopyContents = S<void(const ContainerObject* source, ContainerObject* destination), 120>;
// A value as wide as an address, which a 32-bit long cannot hold on this platform; 0 when missing.
using WriteAddress = S<int32_t(ContainerObject* self, int32_t id, uintptr_t value), 124>;
using ReadAddress = S<uintptr_t(const ContainerObject* self, int32_t id), 128>;
}  // namespace container

namespace string {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kString, Signature, ByteOffset>;
using New = S<StringObject*(), 4>;
using FromChars = S<StringObject*(const char* chars, int32_t length, int32_t encoding), 8>;
using FromCharacter = S<StringObject*(int32_t count, uint16_t character), 12>;
using Free = S<void(StringObject* self), 16>;
using Clone = S<StringObject*(const StringObject* self), 20>;
using CharCount = S<int32_t(const StringObject* self), 24>;
using Find = S<int32_t(const StringObject* self, const StringObject* pattern, int32_t* position, int32_t start),
                  36>;
using Remove = S<void(StringObject* self, int32_t position, int32_t count), 44>;
using Insert = S<void(StringObject* self, int32_t position, const StringObject* other), 48>;
using ToLong = S<int32_t(const StringObject* self, int32_t* error), 60>;
using FromLong = S<StringObject*(int32_t value), 68>;
using GetChar = S<uint16_t(const StringObject* self, int32_t index), 88>;
using SetChar = S<void(StringObject* self, int32_t index, uint16_t character), 92>;
}  // namespace string

namespace bitmap {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kBitmap, Signature, ByteOffset>;
using New = S<BitmapObject*(), 0>;
using Free = S<int32_t(BitmapObject* self), 4>;
using Width = S<int32_t(const BitmapObject* self), 12>;
using Height = S<int32_t(const BitmapObject* self), 16>;
using Init = S<int32_t(BitmapObject* self, int32_t width, int32_t height, int32_t depth), 28>;
using LoadFile = S<int32_t(BitmapObject* self, const FilePathObject* path, int32_t frame, int32_t flags), 32>;
using SetPen = S<void(BitmapObject* self, int32_t red, int32_t green, int32_t blue), 68>;
using FillRect = S<void(BitmapObject* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t red,
                           int32_t green, int32_t blue), 72>;
using DrawLine = S<void(BitmapObject* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2), 76>;
using SetPixel = S<void(BitmapObject* self, int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue), 80>;
}  // namespace bitmap

namespace channel {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kChannel, Signature, ByteOffset>;
using New = S<ChannelObject*(), 0>;
using Clone = S<ChannelObject*(const ChannelObject* self), 4>;
using Free = S<void(ChannelObject* self), 8>;
using IsEqual = S<int32_t(const ChannelObject* self, const ChannelObject* other), 12>;
using BeginSampling = S<int32_t(ChannelObject* self, const void* renderInfo), 16>;
using EndSampling = S<void(ChannelObject* self), 20>;
using Sample = S<void(Vector3Value* result, ChannelObject* self, const HostSample* sample,
                         const Vector3Value* uvw, const Vector3Value* footprint,
                         const ChannelSampleRecord* record, float context,
                         int32_t wrap, float paramA, float paramB), 24>;
// The image a sampled channel shows; null for a channel without one or outside sampling.
using Bitmap = S<BitmapObject*(const ChannelObject* self), 28>;
using ReadData = S<ContainerObject*(const ChannelObject* self), 32>;
using WriteData = S<void(ChannelObject* self, const ContainerObject* settings), 36>;
using ReadFromFile = S<int32_t(ChannelObject* self, SerialFileObject* file), 40>;
using WriteToFile = S<int32_t(const ChannelObject* self, SerialFileObject* file), 44>;
using NewInterface = S<ChannelInterfaceObject*(ChannelObject* self, DialogObject* dialog, UserAreaObject* area,
                                                  int32_t layout1, int32_t layout2, int32_t layout3,
                                                  int32_t layout4, int32_t layout5, int32_t layout6,
                                                  int32_t gadgetId, int32_t further1, int32_t further2), 48>;
using FreeInterface = S<void(ChannelInterfaceObject* interface), 52>;
using ForwardMessage = S<int32_t(ChannelInterfaceObject* interface, const ContainerObject* message, int32_t flag),
                            56>;
using Notify = S<int32_t(ChannelObject* self, int32_t message, void* data), 60>;
using ContentObject = S<ElementObject*(const ChannelObject* self), 64>;
using HasContent = S<int32_t(const ChannelObject* self), 68>;
}  // namespace channel

namespace filepath {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kFilePath, Signature, ByteOffset>;
using New = S<FilePathObject*(), 4>;
using Clone = S<FilePathObject*(const FilePathObject* self), 8>;
using Free = S<void(FilePathObject* self), 12>;
using ToString = S<StringObject*(const FilePathObject* self), 24>;
using SetFromString = S<void(FilePathObject* self, const StringObject* text), 28>;
using DirectoryPart = S<FilePathObject*(const FilePathObject* self), 32>;
using AppendComponent = S<void(FilePathObject* self, const FilePathObject* component), 64>;
}  // namespace filepath

namespace file {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kFile, Signature, ByteOffset>;
using New = S<FileObject*(), 0>;
using Free = S<void(FileObject* self), 4>;
using Open = S<int32_t(FileObject* self, const FilePathObject* path, int32_t mode, int32_t a, int32_t b,
                          int32_t type, int32_t creator), 8>;
using Close = S<int32_t(FileObject* self), 12>;
using WriteByte = S<int32_t(FileObject* self, int32_t value), 48>;
using ReadByte = S<int32_t(FileObject* self, uint8_t* value), 80>;
}  // namespace file

namespace dialog {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kDialog, Signature, ByteOffset>;
using New = S<DialogObject*(GuiCallback callback, void* object), 0>;
using Free = S<void(DialogObject* self), 4>;
using UserObject = S<void*(const DialogObject* self), 8>;
using BindUserArea = S<UserAreaObject*(DialogObject* self, int32_t gadgetId, void* areaObject), 12>;
using Open = S<int32_t(DialogObject* self, int32_t kind, int32_t reserved, int32_t x, int32_t y), 16>;
using Close = S<int32_t(DialogObject* self), 20>;
using SetValue = S<int32_t(DialogObject* self, int32_t gadgetId, const ContainerObject* value), 24>;
using Enable = S<int32_t(DialogObject* self, int32_t gadgetId, int32_t on), 28>;
using StartTimer = S<int32_t(DialogObject* self, int32_t milliseconds), 32>;
using PutColor = S<int32_t(DialogObject* self, int32_t gadgetId, const Vector3Value* colour, float brightness,
                              float maximum, int32_t flags), 52>;
using FetchLong = S<int32_t(const DialogObject* self, int32_t gadgetId, int32_t* value), 56>;
using FetchReal = S<int32_t(const DialogObject* self, int32_t gadgetId, float* value), 60>;
using FetchString = S<int32_t(const DialogObject* self, int32_t gadgetId, StringObject** value), 68>;
using FetchColor = S<int32_t(const DialogObject* self, int32_t gadgetId, Vector3Value* colour,
                                float* brightness), 72>;
using Layout = S<int32_t(DialogObject* self, int32_t kind, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                            intptr_t e, intptr_t f), 76>;
using LoadLayout = S<int32_t(DialogObject* self, int32_t layoutId, ResourceObject* resource, int32_t flags), 80>;
using BeginGroup = S<int32_t(DialogObject* self, int32_t id, int32_t layoutFlags, int32_t columns, int32_t rows,
                                const StringObject* title, int32_t groupFlags), 88>;
using EndGroup = S<int32_t(DialogObject* self), 104>;
using ScreenToLocal = S<int32_t(const DialogObject* self, int32_t* x, int32_t* y), 112>;
using Redraw = S<int32_t(DialogObject* self, int32_t gadgetId), 128>;
using PassResult = S<int32_t(DialogObject* self, const ContainerObject* result), 140>;
}  // namespace dialog

namespace userarea {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kUserArea, Signature, ByteOffset>;
using Free = S<void(UserAreaObject* self), 0>;
using UserObject = S<void*(const UserAreaObject* self), 4>;
using Width = S<int32_t(const UserAreaObject* self), 8>;
using Height = S<int32_t(const UserAreaObject* self), 12>;
using GadgetId = S<int32_t(const UserAreaObject* self), 16>;
using SetMinimumSize = S<void(UserAreaObject* self, int32_t width, int32_t height), 20>;
using FillRect = S<void(UserAreaObject* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2), 28>;
using SetPenColor = S<void(UserAreaObject* self, const Vector3Value* colour), 32>;
using SetPenColorId = S<void(UserAreaObject* self, int32_t colourId), 36>;
using StartTimer = S<void(UserAreaObject* self, int32_t milliseconds), 40>;
using ReadInputState = S<int32_t(UserAreaObject* self, int32_t device, int32_t channel, ContainerObject* state),
                            44>;
using SelectFont = S<void(UserAreaObject* self, int32_t font), 56>;
using TextWidth = S<int32_t(const UserAreaObject* self, const StringObject* text), 60>;
using TextHeight = S<int32_t(const UserAreaObject* self), 64>;
using SetTextColors = S<void(UserAreaObject* self, const Vector3Value* colour, int32_t backgroundId), 72>;
using DrawText = S<void(UserAreaObject* self, const StringObject* text, int32_t x, int32_t y), 84>;
using DrawBitmap = S<void(UserAreaObject* self, const BitmapObject* bitmap, int32_t x, int32_t y, int32_t width,
                             int32_t height, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                             int32_t sourceHeight, int32_t mode), 88>;
using SetClipRect = S<void(UserAreaObject* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2), 92>;
using BeginOffscreen = S<int32_t(UserAreaObject* self), 104>;
using WindowOffset = S<int32_t(const UserAreaObject* self, int32_t* x, int32_t* y), 108>;
using SendToDialog = S<int32_t(UserAreaObject* self, ContainerObject* message), 112>;
}  // namespace userarea

namespace resource {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kResource, Signature, ByteOffset>;
// Loads the resource files of the library folder; null when they cannot be read.
using Load = S<ResourceObject*(const FilePathObject* libraryFolder), 0>;
using Free = S<void(ResourceObject* self), 4>;
// A new string with the resource string's text; empty for an id the resources do not hold.
using LoadString = S<StringObject*(const ResourceObject* self, int32_t id), 8>;
}  // namespace resource

namespace baselist {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kBaseList, Signature, ByteOffset>;
using GetType = S<int32_t(const ElementObject* self), 0>;
using Free = S<void(ElementObject* self), 72>;
}  // namespace baselist

namespace tag {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kTag, Signature, ByteOffset>;
using ReadData = S<ContainerObject*(const ElementObject* tag), 36>;
}  // namespace tag

namespace object {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kObject, Signature, ByteOffset>;
// The placement of the object a sample lies on (HostShadedObject::hitObject).
using ObjectMatrix = S<void(Matrix3x4* result, const void* object), 72>;
using FirstTagOfType = S<ElementObject*(const ElementObject* object, int32_t type, int32_t index), 120>;
}  // namespace object

namespace document {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kDocument, Signature, ByteOffset>;
using ReadRenderData = S<ContainerObject*(const ElementObject* renderSettings), 4>;
using New = S<ElementObject*(), 12>;
using ReadSettings = S<int32_t(const ElementObject* document, int32_t kind, ContainerObject* into), 24>;
using WriteSettings = S<int32_t(ElementObject* document, int32_t kind, const ContainerObject* settings), 28>;
using InsertMaterial = S<int32_t(ElementObject* document, ElementObject* material, int32_t a, int32_t b), 48>;
using ActiveRenderSettings = S<ElementObject*(const ElementObject* document), 56>;
using ActiveObject = S<ElementObject*(const ElementObject* document), 60>;
using SetActiveElement = S<ElementObject*(ElementObject* element), 64>;
using ActiveTag = S<ElementObject*(const ElementObject* document), 68>;
using FindMaterial = S<ElementObject*(const ElementObject* document, const StringObject* name), 92>;
using FindObject = S<ElementObject*(const ElementObject* document, const StringObject* name), 96>;
}  // namespace document

namespace thread {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kThread, Signature, ByteOffset>;
using New = S<ThreadObject*(ThreadMain main, ThreadTestBreak testBreak, void* object), 0>;
using Free = S<void(ThreadObject* self), 4>;
using TestBreak = S<int32_t(ThreadObject* self), 12>;
using Start = S<int32_t(ThreadObject* self, int32_t mode, int32_t priority), 20>;
using Stop = S<int32_t(ThreadObject* self), 24>;
}  // namespace thread

namespace material {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kMaterial, Signature, ByteOffset>;
using New = S<ElementObject*(int32_t type, int32_t pluginId), 0>;
using PluginData = S<ShaderInstanceData*(ElementObject* material), 8>;
using ApplySettings = S<void(ElementObject* material, const ContainerObject* settings), 36>;
using Channel = S<ChannelObject*(ElementObject* material, int32_t index), 44>;
}  // namespace material

namespace texturetag {
template <typename Signature, std::size_t ByteOffset>
using S = FamilySlot<Family::kTextureTag, Signature, ByteOffset>;
using Position = S<void(Vector3Value* result, const ElementObject* tag), 0>;
using Scale = S<void(Vector3Value* result, const ElementObject* tag), 4>;
using Rotation = S<void(Vector3Value* result, const ElementObject* tag), 8>;
using SetMaterial = S<void(ElementObject* tag, ElementObject* material), 40>;
}  // namespace texturetag

// Every family's table: entry k is the slot at byte offset 4k.
using FamilyTable = FunctionTable<80>;

// Entry 0 of the string, container and path families: the host's static empty object.
inline constexpr std::size_t kStaticEmptyEntry = 0;

}  // namespace halvex::v7
