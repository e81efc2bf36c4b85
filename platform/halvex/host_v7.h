#pragma once
// The version-7 edition of the stand-in host: its table block, the registry of the objects it has
// handed out, and the state of its general services. Test drivers reach the edition through
// Host::Instance().Edition7().

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "halvex/v7/table_block.h"
#include "host.h"
#include "host_v7_objects.h"

namespace halvex::v7 {

// A message the host showed in a message box.
struct ShownMessage {
    std::u16string text;
    int32_t type;
};

using gui::MouseState;

// Loads a file into a document; answers whether it could be read.
using DocumentLoader = std::function<bool(ElementObject& document, const std::string& path)>;
// Renders a document into a bitmap; answers 0 when finished, non-zero when interrupted or failed.
using DocumentRenderer =
    std::function<int32_t(ElementObject& document, BitmapObject& bitmap, const ContainerObject* settings,
                          const std::function<bool()>& shouldStop)>;

class Edition {
public:
    Edition();
    Edition(const Edition&) = delete;
    Edition& operator=(const Edition&) = delete;

    HostFunctionTables* Block() { return &block_; }

    // Frees every object still handed out and resets the general services' state.
    void Reset();

    // A new host object in a host block; null when the host allocator refuses.
    template <typename T, typename... Args>
    T* Make(Args&&... args) {
        void* block = Host::Instance().Allocate(sizeof(T));
        if (!block) return nullptr;
        T* object = new (block) T(std::forward<Args>(args)...);
        Register(object, T::kKind);
        return object;
    }
    // Frees a live object; a handle that is not one (freed twice, a static object, another kind) is
    // recorded as a fault and left alone.
    template <typename T>
    void Destroy(T* object) {
        if (!Unregister(object, T::kKind)) return;
        object->~T();
        Host::Instance().Free(object);
    }
    // The live object behind a handle, or null with a recorded fault.
    template <typename T>
    T* Live(const T* handle) {
        return IsLive(handle, T::kKind) ? const_cast<T*>(handle) : nullptr;
    }
    bool IsLive(const void* handle, ObjectKind kind);
    // Every live object of a kind, in no particular order.
    template <typename T>
    std::vector<T*> LiveOf() {
        std::vector<T*> objects;
        std::lock_guard lock(mutex_);
        for (const auto& [object, kind] : live_) {
            if (kind == T::kKind) objects.push_back(static_cast<T*>(const_cast<void*>(object)));
        }
        return objects;
    }

    StringObject* EmptyString() { return &emptyString_; }
    ContainerObject* EmptyContainer() { return &emptyContainer_; }
    FilePathObject* EmptyFilePath() { return &emptyFilePath_; }

    // The interface the editions' dialogs share (host_gui.h).
    int64_t Milliseconds() const { return gui::TheInterface().clock; }
    void SetClock(int64_t milliseconds) { gui::TheInterface().clock = milliseconds; }
    int32_t (&background)[3];             // the interface's background colour, also colour id 1000
    std::deque<MouseState>& mouseStates;  // what ReadInputState reports, taken front first

    // General services' state, set by tests.
    std::vector<ShownMessage>& Messages() { return messages_; }
    std::vector<std::string>& OpenedExternally() { return openedExternally_; }
    int32_t platformKind = 1;
    std::vector<Vector3Value> chosenColours;  // answers of the colour chooser, taken front first
    int32_t sceneReleasedCalls = 0;
    ElementObject* activeDocument = nullptr;
    DocumentLoader documentLoader;
    DocumentRenderer documentRenderer;
    // The person at a modal dialog: runs while the dialog is open; the host closes it afterwards.
    std::function<void(DialogObject& dialog)> modalDriver;
    int32_t closeQueryAnswer = 1;             // the host's answer to a dialog's close query
    std::set<int32_t> refusedPluginIds;       // registrations the host refuses
    // Why documents could not be loaded or rendered; renders report from their own threads.
    void RecordDocumentError(std::string error);
    std::vector<std::string> DocumentErrors();

private:
    void Register(const void* object, ObjectKind kind);
    bool Unregister(const void* object, ObjectKind kind);

    std::mutex mutex_;
    std::unordered_map<const void*, ObjectKind> live_;
    std::vector<ShownMessage> messages_;
    std::vector<std::string> openedExternally_;
    std::vector<std::string> documentErrors_;

    StringObject emptyString_;
    ContainerObject emptyContainer_{0};
    FilePathObject emptyFilePath_;
    FamilyTable tables_[HostFunctionTables::kWords];
    HostFunctionTables block_;
};

// The edition of the process's host.
Edition& Edition7();

// Each family fills its table.
void InstallGeneralFunctions(FamilyTable& table);
void InstallShadingFunctions(FamilyTable& table);
void InstallSerialFileFunctions(FamilyTable& table);
void InstallContainerFunctions(FamilyTable& table);
void InstallStringFunctions(FamilyTable& table);
void InstallBitmapFunctions(FamilyTable& table);
void InstallChannelFunctions(FamilyTable& table);
void InstallFilePathFunctions(FamilyTable& table);
void InstallFileFunctions(FamilyTable& table);
void InstallDialogFunctions(FamilyTable& table);
void InstallUserAreaFunctions(FamilyTable& table);
void InstallBaseListFunctions(FamilyTable& table);
void InstallTagFunctions(FamilyTable& table);
void InstallObjectFunctions(FamilyTable& table);
void InstallDocumentFunctions(FamilyTable& table);
void InstallThreadFunctions(FamilyTable& table);
void InstallMaterialFunctions(FamilyTable& table);
void InstallTextureTagFunctions(FamilyTable& table);
void InstallResourceFunctions(FamilyTable& table);
// The renderer's services in the shading family.
void InstallRenderServices(FamilyTable& table);
// and in the object family.
void InstallRenderObjectServices(FamilyTable& table);

// The renderer's threads tell the shading services which render thread they are (0 until then).
void SetRenderThreadIndex(int32_t index);

// A channel with empty settings; null without memory.
ChannelObject* NewChannel();
// The path of the picture the channel shows; false when it shows none.
bool ChannelImagePath(const ChannelObject& channel, std::string& path);

// Text conversions of the host: 8-bit text is UTF-8, host strings hold 16-bit units.
std::u16string FromUtf8(const std::string& text);
std::string ToUtf8(const std::u16string& text);

}  // namespace halvex::v7
