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
#include "host_gui.h"
#include "platform/win32/replacing_file.h"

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
struct AddressValue {
    uintptr_t address;
    bool operator==(const AddressValue&) const = default;
};
struct ContainerObject;
using ContainerValue = std::variant<BoolValue, int32_t, float, Vector3Value, std::u16string, PathValue,
                                    ContainerObject*, AddressValue>;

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

// The renderer fills a bitmap on its own thread while the interface draws it: every access to the
// picture holds the guard.
struct BitmapObject {
    static constexpr ObjectKind kKind = ObjectKind::kBitmap;
    Image image;
    int32_t depth = 0;
    uint8_t pen[3] = {0, 0, 0};
    mutable std::mutex guard;
};

// A file open for reading, or for writing beside its path until it is closed.
struct FileObject {
    static constexpr ObjectKind kKind = ObjectKind::kFile;
    ~FileObject();
    std::FILE* stream = nullptr;  // the file read, or the stream of `written`
    win32::ReplacingFile written;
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
    BitmapObject* bitmap = nullptr;       // owned: `sampled` as a bitmap, while sampling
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

using gui::Gadget;

// A dialog of the shared headless engine whose messages go to a version-7 callback.
struct DialogObject final : gui::Window {
    static constexpr ObjectKind kKind = ObjectKind::kDialog;
    GuiCallback callback = nullptr;
    void* object = nullptr;
    std::vector<ContainerObject*> results;  // result containers the dialog handed back, copies

    int32_t Deliver(gui::Area* area, int32_t kind, gui::Fields fields) override;
    // The edition's modal driver.
    void RunModal() override;
};

struct UserAreaObject final : gui::Area {
    static constexpr ObjectKind kKind = ObjectKind::kUserArea;
    // The dialog the area belongs to; null once it is gone.
    DialogObject* Dialog() const { return static_cast<DialogObject*>(window); }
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
    // Objects of the host's scene files: the preview shape they are (render::PreviewShape), -1 none.
    int32_t shape = -1;
    // Materials.
    int32_t pluginId = 0;
    ShaderInstanceData instance{};
    // Plug-in materials of a registered shader: a copy of its callbacks; the instance holds the
    // settings its slot 1 made, which its slot 2 frees with the material.
    ShaderCallbackTable shader{};
    std::map<int32_t, ChannelObject*> channels;
    std::vector<ContainerObject*> appliedSettings;  // copies of what ApplySettings handed over
    // Texture tags.
    Vector3Value position{}, scale{1.0f, 1.0f, 1.0f}, rotation{};
    ElementObject* material = nullptr;
};

}  // namespace halvex::v7
