#pragma once
// The host objects behind the version-7 handles. Each lives in a host block (so a refused allocation
// reaches the plug-in as a null handle) and is registered with the edition while alive.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "halvex/v7/handles.h"
#include "halvex/v7/records.h"

namespace halvex::v7 {

enum class ObjectKind {
    kString,
    kContainer,
    kFilePath,
    kBitmap,
    kFile,
    kSerialFile,
    kChannel,
    kChannelInterface,
    kDialog,
    kUserArea,
    kThread,
    kElement,
    kTextureSpace,
    kResource,
};

// Pixels as 8-bit red, green, blue rows, top row first.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;

    void Resize(int32_t newWidth, int32_t newHeight);
    uint8_t* Pixel(int32_t x, int32_t y) { return rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x); }
    const uint8_t* Pixel(int32_t x, int32_t y) const {
        return rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x);
    }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Fills the rectangle between the two corners (inclusive), clipped to the image.
    void Fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t colour[3]);
};

struct StringObject {
    static constexpr ObjectKind kKind = ObjectKind::kString;
    std::u16string text;
    bool isStatic = false;  // the family's static empty string: never changed, never freed
};

struct FilePathObject {
    static constexpr ObjectKind kKind = ObjectKind::kFilePath;
    std::string path;  // POSIX separators
    bool isStatic = false;
};

struct BoolValue {
    int32_t value;
};
struct PathValue {
    std::string path;
};
struct ContainerObject;
using ContainerValue =
    std::variant<BoolValue, int32_t, float, Vector3Value, std::u16string, PathValue, ContainerObject*>;

struct ContainerObject {
    static constexpr ObjectKind kKind = ObjectKind::kContainer;
    explicit ContainerObject(int32_t ownId) : id(ownId) {}
    ~ContainerObject();  // frees the sub-containers it holds

    int32_t id;
    std::vector<std::pair<int32_t, ContainerValue>> values;  // in the order they were first written
    bool isStatic = false;

    const ContainerValue* Find(int32_t valueId) const;
    // Stores the value under the id, in place of an earlier one; false for the static empty container.
    bool Store(int32_t valueId, ContainerValue value);
};

struct BitmapObject {
    static constexpr ObjectKind kKind = ObjectKind::kBitmap;
    Image image;
    int32_t depth = 0;
    uint8_t pen[3] = {0, 0, 0};
};

struct FileObject {
    static constexpr ObjectKind kKind = ObjectKind::kFile;
    ~FileObject();
    std::FILE* stream = nullptr;
};

// A scene-file stream: each value is a kind byte followed by its little-endian payload.
struct SerialFileObject {
    static constexpr ObjectKind kKind = ObjectKind::kSerialFile;
    std::vector<uint8_t> bytes;
    std::size_t cursor = 0;
    bool writing = false;
    bool failed = false;  // a read that failed or ran short: every later read fails too
};

struct ChannelObject {
    static constexpr ObjectKind kKind = ObjectKind::kChannel;
    ~ChannelObject();
    ContainerObject* settings = nullptr;  // owned
    Image sampled;                        // the image loaded while sampling
    bool sampling = false;
    std::vector<int32_t> notified;        // message numbers handed to the channel, in order
};

struct ChannelInterfaceObject {
    static constexpr ObjectKind kKind = ObjectKind::kChannelInterface;
    ChannelObject* channel = nullptr;
    DialogObject* dialog = nullptr;
    UserAreaObject* area = nullptr;
    int32_t gadgetIds[9] = {};  // the six layout values, the gadget id and the two further values
    std::vector<int32_t> forwarded;  // ids of the messages forwarded to it
};

// The resource files of one library folder.
struct ResourceObject {
    static constexpr ObjectKind kKind = ObjectKind::kResource;
    std::string folder;                       // the library folder the files were read from
    std::map<int32_t, std::u16string> strings;
};

struct ElementObject;

// One dialog gadget's value as the dialog last put it or the test driver set it.
struct Gadget {
    int32_t longValue = 0;
    float realValue = 0.0f;
    std::u16string text;
    Vector3Value colour{};
    float brightness = 0.0f;
    int32_t format = 0;  // the value container's id ("vint", "vflt", "bTIC") or 0
    float minimum = 0.0f, maximum = 0.0f, step = 0.0f;
    bool enabled = true;
    bool hasValue = false;
};

struct DialogObject {
    static constexpr ObjectKind kKind = ObjectKind::kDialog;
    GuiCallback callback = nullptr;
    void* object = nullptr;
    std::map<int32_t, Gadget> gadgets;
    std::vector<UserAreaObject*> areas;
    std::vector<int32_t> layoutCalls;  // kinds of the layout calls, in order
    std::u16string title;
    int32_t layoutId = 0;
    bool open = false;
    bool modal = false;
    int32_t left = 0, top = 0;   // window position on the screen
    int32_t timerInterval = 0;   // 0: no timer
    int64_t nextTimer = 0;
    std::vector<ContainerObject*> results;  // result containers the dialog handed back, copies
    std::atomic<int32_t> redrawRequests{0};
};

struct UserAreaObject {
    static constexpr ObjectKind kKind = ObjectKind::kUserArea;
    DialogObject* dialog = nullptr;
    int32_t gadgetId = 0;
    void* object = nullptr;
    int32_t left = 0, top = 0;  // position in the window
    int32_t minimumWidth = 0, minimumHeight = 0;
    Image canvas;
    uint8_t pen[3] = {0, 0, 0};
    int32_t timerInterval = 0;
    int64_t nextTimer = 0;
    std::vector<std::u16string> drawnTexts;
    std::atomic<int32_t> redrawRequests{0};
};

struct ThreadObject {
    static constexpr ObjectKind kKind = ObjectKind::kThread;
    ThreadMain main = nullptr;
    ThreadTestBreak testBreak = nullptr;
    void* object = nullptr;
    std::thread worker;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> running{false};
};

enum class ElementKind { kDocument, kObject, kMaterial, kTag, kRenderSettings };

struct ElementObject {
    static constexpr ObjectKind kKind = ObjectKind::kElement;
    explicit ElementObject(ElementKind elementKind) : kind(elementKind) {}
    ~ElementObject();  // frees what the element holds: children, settings, channels

    ElementKind kind;
    int32_t type = 0;          // the element's host type (tags: 5616 texture tag, materials: 5705 plug-in)
    std::u16string name;
    ElementObject* parent = nullptr;       // the element holding this one
    std::vector<ElementObject*> children;  // document: objects, materials, render settings; object: tags
    ContainerObject* data = nullptr;       // settings of tags and render settings; document settings kind 0
    // Documents.
    ElementObject* activeObject = nullptr;
    ElementObject* activeTag = nullptr;
    ElementObject* activeMaterial = nullptr;
    ElementObject* renderSettings = nullptr;
    // Materials.
    int32_t pluginId = 0;
    ShaderInstanceData instance{};
    std::map<int32_t, ChannelObject*> channels;
    std::vector<ContainerObject*> appliedSettings;  // copies of what ApplySettings handed over
    // Texture tags.
    Vector3Value position{}, scale{1.0f, 1.0f, 1.0f}, rotation{};
    ElementObject* material = nullptr;
};

}  // namespace halvex::v7
