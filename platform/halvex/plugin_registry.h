#pragma once
// Plug-ins as the host knows them: those the libraries of either edition registered (general slot
// 236; version 7 also slot 92), the host's own libraries of functions and its own tags, all found
// by id and kind; the objects the host makes and destroys through a registration record; and the
// commands it runs. Used from the thread that loads and drives plug-ins.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "halvex/families.h"
#include "halvex/v7/records.h"
#include "image.h"

namespace halvex {

struct HostPlugin {
    int32_t kind = 0;
    int32_t id = 0;
    HostLibraryTable table = nullptr;  // host libraries only
};

struct RegisteredPlugin {
    HostPlugin handle;
    std::string name;
    std::string description;  // the settings description registered for the id, or ""
    int32_t info = 0;
    int32_t value32 = 0;
    int32_t value40 = 0;
    std::string suffix;        // scene savers
    std::string help;          // commands
    std::optional<Image> icon; // a copy of a tag's or a command's icon
    PluginRegistrationRecord record{};
    CommandRegistrationRecord command{};  // commands: the host owns the object in it
    v7::ShaderCallbackTable shader{};  // version-7 shaders
    int32_t recordSize = 0;            // as the plug-in gave it; 0 through version 7's slot 92
};

// What the host's listing says of a plug-in, in one line.
std::string DescribePlugin(const RegisteredPlugin& plugin);

class PluginRegistry {
public:
    static PluginRegistry& Instance();

    // Records a registration; false (nothing recorded) for an unknown kind, a record of the wrong
    // size or without the callbacks its kind needs, or an id already registered. The name, the
    // record and what it points to stay the caller's: the registry keeps copies. A command's object
    // is the host's once it is recorded.
    bool Register(int32_t kind, int32_t id, const HostString* name, const void* record, int32_t recordSize);
    // A version-7 material shader (kind v7::kShaderPluginType) with a copy of its callbacks; false
    // for an id already registered.
    bool RegisterShader(int32_t id, std::string name, const v7::ShaderCallbackTable& callbacks, int32_t recordSize);
    // The description library's entry: a non-empty name from a loaded resource.
    bool RegisterDescription(int32_t pluginId, const HostString* name, const HostResource* resource);

    // A library of functions the host offers plug-ins; the host's libraries outlive every Reset.
    void AddLibrary(int32_t id, HostLibraryTable table);

    // The host's own tag the mirror tool works with; the host has it from every reset on.
    static constexpr int32_t kHostBoneTagId = 100001308;
    // For tests and the command line: a host without its own plug-in of the id and kind (until the
    // next reset).
    void WithdrawHostPlugin(int32_t id, int32_t kind);

    // Registered plug-ins first, then the host's own; null when none has the id and kind.
    HostPlugin* Find(int32_t id, int32_t kind);
    bool Knows(const HostPlugin* plugin) const;

    // In the order of registration.
    std::vector<const RegisteredPlugin*> Plugins() const;
    const RegisteredPlugin* Registered(int32_t kind, int32_t id) const;
    // Forgets a plug-in, as the host does when its library is unloaded; a command's object is
    // destroyed through its record first.
    void Remove(const RegisteredPlugin* plugin);

private:
    PluginRegistry();
    // A reset has already taken back the memory of command objects: they are forgotten, not destroyed.
    void Clear();
    bool IdTaken(int32_t id) const;

    std::vector<std::unique_ptr<RegisteredPlugin>> plugins_;
    std::vector<std::unique_ptr<HostPlugin>> libraries_;
    std::vector<std::unique_ptr<HostPlugin>> hostTags_;
    std::map<int32_t, std::string> descriptions_;
};

// A plug-in object the host made through a registration record; destroyed through the record.
class PluginInstance {
public:
    explicit PluginInstance(const RegisteredPlugin& plugin);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // False when the plug-in's allocator answered null.
    bool Made() const { return object_ != nullptr; }
    PluginObject* Object() const { return object_; }
    const PluginRegistrationRecord& Record() const { return record_; }

    bool Init(HostElement* node) const;
    bool Message(HostElement* node, int32_t id, void* data) const;
    // Scene savers only: the saver's file-error number.
    int32_t Save(HostElement* node, const HostFilePath* fileName, HostElement* document, int32_t flags) const;

private:
    int32_t kind_;
    PluginRegistrationRecord record_;
    PluginObject* object_;
};

// What the host does with a registered command: the user runs it, the host asks its state, the
// host restores its window. Each answers the command's answer, 0 for a plug-in that is no command.
int32_t ExecuteCommand(const RegisteredPlugin& command, Word argument = 0);
int32_t CommandState(const RegisteredPlugin& command, Word argument = 0);
int32_t RestoreCommandLayout(const RegisteredPlugin& command, Word argument);

}  // namespace halvex
