/*
 * Holds what plug-ins register and runs it through their own callbacks. Register checks a
 * registration, copies its record, texts and icon into a heap entry of its own and drops the
 * borrowed pointers, so nothing kept refers to the caller's memory. Lookups hand out pointers into
 * these entries, which stay good while the lists grow but end with Remove, WithdrawHostPlugin or a
 * host reset. PluginInstance and the command functions then call through the stored records, so
 * the library behind a record has to stay loaded that long.
 */
#include "plugin_registry.h"

#include <algorithm>
#include <cstring>

#include "host.h"
#include "host_bitmap.h"
#include "host_values.h"

namespace halvex {
namespace {

// The callbacks a host needs to make, drive and destroy the objects of a kind.
bool HasCallbacks(int32_t kind, const PluginRegistrationRecord& record) {
    // Checked once at registration, so PluginInstance can later call these four without testing
    // them.
    if (!record.allocate || !record.destroy || !record.init || !record.message) return false;
    if (kind == kPluginKindSceneSaver) return record.kindPart.saver.suffix && record.kindPart.saver.save;
    return kind == kPluginKindTag;
}

// A command needs its object, the callback that destroys it and the three operations.
std::unique_ptr<RegisteredPlugin> CommandPlugin(const void* record, int32_t recordSize) {
    // The size must match exactly, as the copy below reads that many bytes from an untyped
    // pointer.
    if (recordSize != static_cast<int32_t>(sizeof(CommandRegistrationRecord))) return nullptr;
    auto plugin = std::make_unique<RegisteredPlugin>();
    CommandRegistrationRecord& command = plugin->command;
    std::memcpy(&command, record, sizeof command);
    // A refusal here drops only the copy: `destroy` is not called, and the object stays with the
    // caller.
    if (!command.object || !command.destroy || !command.execute || !command.state || !command.restoreLayout)
        return nullptr;
    plugin->info = command.info;
    if (command.help) plugin->help = StringUtf8(command.help);
    if (command.icon) plugin->icon = BitmapImage(command.icon);
    // The text and image are copied by now; the borrowed pointers go, so the kept record cannot
    // lead back to them.
    command.help = nullptr;
    command.icon = nullptr;
    return plugin;
}

const char* KindName(int32_t kind) {
    switch (kind) {
        case kPluginKindTag: return "tag";
        case kPluginKindSceneSaver: return "scene saver";
        case kPluginKindCommand: return "command";
        case v7::kShaderPluginType: return "shader";
        default: return "plug-in";
    }
}

}  // namespace

// Empty parts are left out: a tag with id 5, name Bone and a 32 by 32 icon gives `tag 5 "Bone",
// icon 32x32`.
std::string DescribePlugin(const RegisteredPlugin& plugin) {
    std::string line = std::string(KindName(plugin.handle.kind)) + " " + std::to_string(plugin.handle.id) + " \"" +
                       plugin.name + "\"";
    if (!plugin.description.empty()) line += ", description " + plugin.description;
    if (!plugin.suffix.empty()) line += ", suffix " + plugin.suffix;
    if (plugin.icon) line += ", icon " + std::to_string(plugin.icon->width) + "x" + std::to_string(plugin.icon->height);
    return line;
}

PluginRegistry& PluginRegistry::Instance() {
    static PluginRegistry registry;
    return registry;
}

PluginRegistry::PluginRegistry() {
    Clear();
    // The callback keeps `this`, which holds because the only registry is the static one in
    // Instance().
    Host::Instance().OnReset([this] { Clear(); });
}

// Leaves `libraries_` alone. Pointers handed out earlier to plug-ins or host tags dangle
// afterwards.
void PluginRegistry::Clear() {
    plugins_.clear();
    descriptions_.clear();
    hostTags_.clear();
    hostTags_.push_back(std::make_unique<HostPlugin>(HostPlugin{kPluginKindTag, kHostBoneTagId, nullptr}));
}

void PluginRegistry::WithdrawHostPlugin(int32_t id, int32_t kind) {
    std::erase_if(hostTags_, [&](const auto& tag) { return tag->id == id && tag->kind == kind; });
}

// An id is unique across kinds: once a tag has id 5, a command with id 5 is refused. Host tags and
// libraries do not count, so a plug-in may register the id of a host tag, and Find then answers
// the plug-in's.
bool PluginRegistry::Register(int32_t kind, int32_t id, const HostString* name, const void* record,
                              int32_t recordSize) {
    if (kind == kPluginKindCommand) {
        if (!name || !record || IdTaken(id)) return false;
        auto plugin = CommandPlugin(record, recordSize);
        if (!plugin) return false;
        plugin->handle = {kind, id, nullptr};
        plugin->name = StringUtf8(name);
        plugins_.push_back(std::move(plugin));
        return true;
    }
    if ((kind != kPluginKindTag && kind != kPluginKindSceneSaver) || !name || !record ||
        recordSize != static_cast<int32_t>(sizeof(PluginRegistrationRecord)) || IdTaken(id))
        return false;
    auto plugin = std::make_unique<RegisteredPlugin>();
    std::memcpy(&plugin->record, record, sizeof plugin->record);
    if (!HasCallbacks(kind, plugin->record)) return false;
    plugin->handle = {kind, id, nullptr};
    plugin->name = StringUtf8(name);
    // Looked up only at this moment, so a description has to be registered before its plug-in to
    // appear in the entry.
    const auto description = descriptions_.find(id);
    if (description != descriptions_.end()) plugin->description = description->second;
    plugin->info = plugin->record.info;
    plugin->value32 = plugin->record.value32;
    plugin->value40 = plugin->record.value40;
    plugin->recordSize = recordSize;
    // The saver part of the record is read for scene savers only; HasCallbacks has made sure the
    // suffix is there.
    if (kind == kPluginKindSceneSaver) plugin->suffix = StringUtf8(plugin->record.kindPart.saver.suffix);
    if (kind == kPluginKindTag && plugin->record.icon) plugin->icon = BitmapImage(plugin->record.icon);
    // What the caller handed over is the caller's again once the call returns.
    plugin->record.icon = nullptr;
    if (kind == kPluginKindSceneSaver) plugin->record.kindPart.saver.suffix = nullptr;
    plugins_.push_back(std::move(plugin));
    return true;
}

// The callbacks are taken as they come, null ones included, so whoever calls one has to test it
// first, as the renderer does with InitRender and FreeRender.
bool PluginRegistry::RegisterShader(int32_t id, std::string name, const v7::ShaderCallbackTable& callbacks,
                                    int32_t recordSize) {
    if (IdTaken(id)) return false;
    auto plugin = std::make_unique<RegisteredPlugin>();
    plugin->handle = {v7::kShaderPluginType, id, nullptr};
    plugin->name = std::move(name);
    plugin->shader = callbacks;
    plugin->recordSize = recordSize;
    plugins_.push_back(std::move(plugin));
    return true;
}

bool PluginRegistry::RegisterDescription(int32_t pluginId, const HostString* name, const HostResource* resource) {
    if (!name || !resource) return false;
    std::string text = StringUtf8(name);
    if (text.empty()) return false;
    // A second description for the same id replaces the first; the id need not belong to a
    // registered plug-in.
    descriptions_[pluginId] = std::move(text);
    return true;
}

void PluginRegistry::AddLibrary(int32_t id, HostLibraryTable table) {
    // Adding an id again keeps the first table, so pointers to the library stay good.
    if (!Find(id, kPluginKindLibrary)) libraries_.push_back(std::make_unique<HostPlugin>(HostPlugin{kPluginKindLibrary, id, table}));
}

HostPlugin* PluginRegistry::Find(int32_t id, int32_t kind) {
    for (auto& plugin : plugins_)
        if (plugin->handle.id == id && plugin->handle.kind == kind) return &plugin->handle;
    for (const auto* own : {&libraries_, &hostTags_})
        for (const auto& plugin : *own)
            if (plugin->id == id && plugin->kind == kind) return plugin.get();
    return nullptr;
}

// Compares addresses and never reads through `plugin`; null gives false.
bool PluginRegistry::Knows(const HostPlugin* plugin) const {
    for (const auto* own : {&libraries_, &hostTags_})
        for (const auto& known : *own)
            if (known.get() == plugin) return true;
    for (const auto& registered : plugins_)
        if (&registered->handle == plugin) return true;
    return false;
}

bool PluginRegistry::IdTaken(int32_t id) const {
    return std::any_of(plugins_.begin(), plugins_.end(), [id](const auto& plugin) { return plugin->handle.id == id; });
}

std::vector<const RegisteredPlugin*> PluginRegistry::Plugins() const {
    std::vector<const RegisteredPlugin*> plugins;
    for (const auto& plugin : plugins_) plugins.push_back(plugin.get());
    return plugins;
}

// Takes the kind first, while Find takes the id first; both are int32_t, so the compiler accepts
// swapped arguments.
const RegisteredPlugin* PluginRegistry::Registered(int32_t kind, int32_t id) const {
    for (const auto& plugin : plugins_)
        if (plugin->handle.kind == kind && plugin->handle.id == id) return plugin.get();
    return nullptr;
}

// `plugin` must be null or an entry still registered, because its kind is read before the search.
// The command's `destroy` runs first, while the entry holding the record exists and before the
// library is closed.
void PluginRegistry::Remove(const RegisteredPlugin* plugin) {
    if (plugin && plugin->handle.kind == kPluginKindCommand) plugin->command.destroy(plugin->command.object);
    std::erase_if(plugins_, [plugin](const auto& known) { return known.get() == plugin; });
}

// Only for tags and scene savers: other kinds leave `record` empty, and `allocate` would be null.
// `object_` is made from `record_`, so the members must stay declared in this order.
PluginInstance::PluginInstance(const RegisteredPlugin& plugin)
    : kind_(plugin.handle.kind), record_(plugin.record), object_(record_.allocate()) {}

PluginInstance::~PluginInstance() {
    if (object_) record_.destroy(object_);
}

bool PluginInstance::Init(HostElement* node) const { return object_ && record_.init(object_, node) != 0; }

bool PluginInstance::Message(HostElement* node, int32_t id, void* data) const {
    return object_ && record_.message(object_, node, id, data) != 0;
}

// 0 also comes back when no object was made; Made() tells that apart from the saver's own 0.
int32_t PluginInstance::Save(HostElement* node, const HostFilePath* fileName, HostElement* document,
                             int32_t flags) const {
    if (kind_ != kPluginKindSceneSaver) {
        Host::Instance().RecordFault("Save asked of a plug-in that is not a scene saver");
        return 0;
    }
    return object_ ? record_.kindPart.saver.save(object_, node, fileName, document, flags) : 0;
}

// CommandPlugin refused records without an object or operations, so the kind check is enough
// before the call.
int32_t ExecuteCommand(const RegisteredPlugin& command, Word argument) {
    if (command.handle.kind != kPluginKindCommand) return 0;
    return command.command.execute(command.command.object, argument);
}

int32_t CommandState(const RegisteredPlugin& command, Word argument) {
    if (command.handle.kind != kPluginKindCommand) return 0;
    return command.command.state(command.command.object, argument);
}

int32_t RestoreCommandLayout(const RegisteredPlugin& command, Word argument) {
    // In an entry of another kind the command record is all null, so the call must not be reached.
    if (command.handle.kind != kPluginKindCommand) return 0;
    return command.command.restoreLayout(command.command.object, argument);
}

}  // namespace halvex
