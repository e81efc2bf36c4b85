/*
 * Sets up a zeroed registration record on the stack, has the matching Fill function complete it,
 * and passes it with kind, id and name to the host through RegisterPlugin. Tags and scene savers
 * register a non-empty description first and stop when that fails; commands take none. The
 * variants that take an icon file name load the bitmap and forward its handle to the variants that
 * take one. Descriptions registered on the way use the global resource, so load that resource
 * before them.
 */
#include "hvx_register.h"

#include "hvx_basebitmap.h"
#include "hvx_filename.h"
#include "hvx_hostlibrary.h"
#include "hvx_resource.h"
#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

constexpr int32_t kIconFrame = -1;
constexpr int32_t kIconFlags = 0;

// A description with at least one character must be registered before its plug-in.
bool DescriptionAccepted(int32_t id, const String& description) {
    // An empty description counts as accepted without a call to the host.
    return description.CharCount() == 0 || RegisterDescription(id, description, nullptr);
}

// The icon file from the library's "res" folder; a bitmap without handle when it cannot be loaded.
BaseBitmap LoadIcon(const String& fileName) {
    BaseBitmap icon = BaseBitmap::Create();
    if (!icon.Handle()) return icon;
    const FilePath path = FilePathJoin(FilePathJoin(PluginDirectory(), FilePath(String("res"))), FilePath(fileName));
    // A failed load drops the created bitmap and answers one without a handle, so callers need to
    // test only Handle().
    if (icon.LoadFile(path, kIconFrame, kIconFlags) != halvex::kBitmapLoaded) return BaseBitmap();
    return icon;
}

}  // namespace

// The record is untyped because commands use another record type than tags and scene savers;
// recordSize must be the size of the type really passed.
bool RegisterPlugin(int32_t kind, int32_t id, const String& name, void* record, int32_t recordSize) {
    const auto registerPlugin = HostTables()->General()->Get<halvex::general::RegisterPlugin>();
    return registerPlugin(halvex::kRegistrationApi, kind, id, name.Storage(), record, recordSize) != 0;
}

// The icon is loaded before the description is registered, so an icon that cannot be loaded ends
// the call with nothing registered. The bitmap lives until this function returns, which covers the
// whole host call.
bool RegisterTagPlugin(int32_t id, const String& name, int32_t info, PluginAllocator allocate,
                       const String& description, const String& iconFileName, int32_t value32) {
    const BaseBitmap icon = LoadIcon(iconFileName);
    if (!icon.Handle()) return false;
    return RegisterTagWithIcon(id, name, info, allocate, description, icon.Handle(), value32, 0);
}

bool RegisterTagWithIcon(int32_t id, const String& name, int32_t info, PluginAllocator allocate,
                         const String& description, halvex::HostBitmap* icon, int32_t value32, int32_t value40) {
    if (!DescriptionAccepted(id, description)) return false;
    PluginRegistrationRecord record{};
    FillTag(record, allocate, info, value32, icon, value40);
    return RegisterPlugin(halvex::kPluginKindTag, id, name, &record, sizeof record);
}

bool RegisterSceneSaverPlugin(int32_t id, const String& name, int32_t info, PluginAllocator allocate,
                              const String& description, const String& suffix, int32_t value40) {
    if (!DescriptionAccepted(id, description)) return false;
    PluginRegistrationRecord record{};
    FillSceneSaver(record, allocate, info, suffix.Storage(), value40);
    return RegisterPlugin(halvex::kPluginKindSceneSaver, id, name, &record, sizeof record);
}

bool RegisterCommandPlugin(int32_t id, const String& name, int32_t info, const String& iconFileName,
                           const String& help, CommandPluginBase* object) {
    if (!object) return false;
    const BaseBitmap icon = LoadIcon(iconFileName);
    if (!icon.Handle()) {
        // RegisterCommandWithIcon, which destroys a refused object itself, is not reached on this
        // path.
        delete object;
        return false;
    }
    return RegisterCommandWithIcon(id, name, info, icon.Handle(), help, object);
}

bool RegisterCommandWithIcon(int32_t id, const String& name, int32_t info, halvex::HostBitmap* icon,
                             const String& help, CommandPluginBase* object) {
    if (!object) return false;
    CommandRegistrationRecord record{};
    FillCommand(record, info, object, help.Storage(), icon);
    // Success returns before the delete, because the host then destroys the object through the
    // record's callback. Whatever the answer, the caller must not delete the object afterwards.
    if (RegisterPlugin(halvex::kPluginKindCommand, id, name, &record, sizeof record)) return true;
    delete object;
    return false;
}

bool RegisterDescription(int32_t id, const String& description, halvex::HostResource* resource) {
    // While the global resource is not loaded its handle is null, and that null is passed on.
    return CallDescriptionRegister(id, description, resource ? resource : GlobalResource().Handle());
}

bool CallDescriptionRegister(int32_t id, const String& description, halvex::HostResource* resource) {
    HostLibraryTable library = DescriptionLibrary(halvex::description::Register::kByteOffset);
    if (!library) return false;
    const auto registerDescription = halvex::LibraryEntry<halvex::description::Register>(library);
    return registerDescription && registerDescription(id, description.Storage(), resource) != 0;
}

}  // namespace hvx
