/*
 * Registration records receive plain function pointers that lead back to C++ member functions.
 * Forward makes one static function per member pointer, which turns the host's object pointer back
 * into a PluginData and calls the member on it. Tag and scene-saver records get their shared part
 * from FillCommon and then the entries of their own kind; commands use a separate record type.
 */
#include "hvx_plugin.h"

#include <type_traits>

namespace hvx {
namespace {

// The host calls each record callback with the object the allocator made; the callback forwards
// the call, arguments unchanged, to the object's own operation and turns a truth into the host's.
template <auto Operation>
struct Forward;

// Class, answer and argument types are deduced from the member pointer, so a new operation needs
// no wrapper of its own. A const member function does not match this pattern and will not compile.
template <typename Class, typename Answer, typename... Args, Answer (Class::*Operation)(Args...)>
struct Forward<Operation> {
    using HostAnswer = std::conditional_t<std::is_same_v<Answer, bool>, int32_t, Answer>;
    static HostAnswer Call(PluginObject* self, Args... args) {
        // The downcast is unchecked: the object behind the record must really be of the class
        // whose operation was registered, or derived from it.
        return (static_cast<Class*>(FromHost(self))->*Operation)(args...);
    }
};

// The pointer's type follows the member's signature, so a record field with a different signature
// is a compile error.
template <auto Operation>
constexpr auto kForward = &Forward<Operation>::Call;

}  // namespace

// The cast does not adjust the address. A derived pointer must first become a PluginData pointer,
// as the parameter type ensures, or FromHost would give back a wrong one.
PluginObject* ToHost(PluginData* data) { return reinterpret_cast<PluginObject*>(data); }

PluginData* FromHost(PluginObject* object) { return reinterpret_cast<PluginData*>(object); }

// Objects given to the host must come from plain new, since delete ends them here.
void DeletePluginData(PluginObject* object) { delete FromHost(object); }

// Here info comes before allocate, while FillTag and FillSceneSaver take them the other way round.
// Swapping value32 and value40 would compile unnoticed.
void FillCommon(PluginRegistrationRecord& record, int32_t info, PluginAllocator allocate,
                halvex::HostBitmap* value48, int32_t value32, int32_t value40) {
    record.info = info;
    record.destroy = &DeletePluginData;
    record.value32 = value32;
    record.value40 = value40;
    record.unused44 = 0;
    record.icon = value48;
    record.allocate = allocate;
    record.init = kForward<&NodePluginData::Init>;
    record.operation2 = kForward<&NodePluginData::Operation2>;
    record.operation3 = kForward<&NodePluginData::Operation3>;
    record.operation4 = kForward<&NodePluginData::Operation4>;
    record.operation6 = kForward<&NodePluginData::Operation6>;
    record.message = kForward<&NodePluginData::Message>;
    record.operation8 = kForward<&NodePluginData::Operation8>;
    // The fields are not set in numerical order, so match names when editing: two operations with
    // the same signature could be exchanged without a compile error.
    record.operation7 = kForward<&NodePluginData::Operation7>;
    record.operation10 = kForward<&NodePluginData::Operation10>;
    record.operation11 = kForward<&NodePluginData::Operation11>;
    record.operation13 = kForward<&NodePluginData::Operation13>;
    record.operation12 = kForward<&NodePluginData::Operation12>;
    record.operation9 = kForward<&NodePluginData::Operation9>;
}

// The allocator must make TagPluginData objects, because the three entries added here cast to that
// class.
void FillTag(PluginRegistrationRecord& record, PluginAllocator allocate, int32_t info, int32_t value32,
             halvex::HostBitmap* icon, int32_t value40) {
    FillCommon(record, info, allocate, icon, value32, value40);
    record.kindPart.tag.operation14 = kForward<&TagPluginData::Operation14>;
    record.kindPart.tag.operation15 = kForward<&TagPluginData::Operation15>;
    record.kindPart.tag.operation16 = kForward<&TagPluginData::Operation16>;
}

void FillSceneSaver(PluginRegistrationRecord& record, PluginAllocator allocate, int32_t info,
                    const halvex::HostString* suffix, int32_t value40) {
    FillCommon(record, info, allocate, nullptr, 0, value40);
    // Only the pointer is stored, so the string must live as long as the record is read.
    record.kindPart.saver.suffix = suffix;
    record.kindPart.saver.save = kForward<&SceneSaverPluginData::Save>;
}

void FillCommand(CommandRegistrationRecord& record, int32_t info, CommandPluginBase* object,
                 const halvex::HostString* help, halvex::HostBitmap* icon) {
    record.info = info;
    record.destroy = &DeletePluginData;
    // A command brings a finished object instead of an allocator. The destroy callback deletes it,
    // so it must be on the heap and the caller must not delete it as well.
    record.object = ToHost(object);
    record.help = help;
    record.icon = icon;
    record.execute = kForward<&CommandPluginBase::Execute>;
    record.state = kForward<&CommandPluginBase::State>;
    record.restoreLayout = kForward<&CommandPluginBase::RestoreLayout>;
}

}  // namespace hvx
