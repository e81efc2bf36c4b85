#pragma once
// Host service families of the later edition (registration API 7950): the slots the plug-ins call.

#include <cstddef>
#include <cstdint>

#include "halvex/records.h"
#include "halvex/registration.h"
#include "halvex/slots.h"

namespace halvex {

using HostString = StringStorage;      // a string in caller storage, or a host-heap handle
using HostContainer = ContainerStorage;
using HostFilePath = FilePathStorage;

namespace general {
using Free = Slot<void(void* block), 4>;
using RegisterPlugin = Slot<int32_t(int32_t api, int32_t kind, int32_t id, const HostString* name, void* record,
                                    int32_t recordSize), 236>;
using FindPlugin = Slot<HostPlugin*(int32_t id, int32_t kind), 300>;
// Non-zero when the plug-in has a function table, which goes to the third word.
using PluginTable = Slot<int32_t(HostPlugin* plugin, void** first, void** second, void** table), 324>;
using Allocate = Slot<void*(uint32_t size, int32_t sourceLine, const char* sourceFile), 328>;
// The same lookup under the slot Rigflip calls.
using FindPluginOfKind = Slot<HostPlugin*(int32_t id, int32_t kind), 356>;
// What the host does with it is its own; Rigflip calls it with 0 at the end of a run.
using Call404 = Slot<void(int32_t value), 404>;
}  // namespace general

// A host library's function table (general slot 324): pointer-size entries, the entry at byte
// offset B of the host's layout being entry B / 4. Entry 1 holds the table's size in those bytes.
using HostLibraryTable = void* const*;

inline int32_t LibraryTableSize(HostLibraryTable table) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(table[1]));
}
template <typename S>
typename S::Function LibraryEntry(HostLibraryTable table) {
    return reinterpret_cast<typename S::Function>(table[S::kIndex]);
}

// The description library registers the settings description of a plug-in id.
inline constexpr int32_t kDescriptionLibraryId = 1000467;
namespace description {
using Register = Slot<int32_t(int32_t pluginId, const HostString* name, HostResource* resource), 8>;
}  // namespace description

namespace string {
using AssignChars = Slot<HostString*(const char* chars, int32_t length, int32_t encoding), 8>;
using FreeHandle = Slot<void(HostString* handle), 16>;
using CharCount = Slot<int32_t(const HostString* self), 24>;
using Compare = Slot<int32_t(const HostString* self, const HostString* other, int32_t ignoreCase), 32>;
using SearchForward = Slot<int32_t(const HostString* self, const HostString* pattern, int32_t* position,
                                   int32_t start), 36>;
using SearchBackward = Slot<int32_t(const HostString* self, const HostString* pattern, int32_t* position,
                                    int32_t start), 40>;
using RemoveRange = Slot<void(HostString* self, int32_t position, int32_t count), 44>;
using InsertAt = Slot<void(HostString* self, int32_t position, const HostString* other), 48>;
using Slice = Slot<HostString*(const HostString* self, int32_t start, int32_t count), 52>;
using FormatReal = Slot<HostString*(float value, int32_t digits, int32_t decimals, int32_t exponent,
                                    int32_t fill), 64>;
using FormatLong = Slot<HostString*(int32_t value), 68>;
using CharsLength = Slot<int32_t(const HostString* self, int32_t encoding), 80>;
using ToChars = Slot<int32_t(const HostString* self, char* buffer, int32_t size, int32_t encoding), 84>;
using Construct = Slot<void(HostString* self), 96>;
using SetChars = Slot<void(HostString* self, const char* chars, int32_t length, int32_t encoding), 100>;
using Destruct = Slot<void(HostString* self), 108>;
using CopyInto = Slot<void(const HostString* source, HostString* destination), 112>;
}  // namespace string

namespace container {
using Destruct = Slot<void(HostContainer* self), 16>;
using GetId = Slot<int32_t(const HostContainer* self), 20>;
using SetId = Slot<void(HostContainer* self, int32_t id), 24>;
using WriteReal = Slot<void(HostContainer* self, int32_t id, float value), 32>;
using WriteBool = Slot<void(HostContainer* self, int32_t id, int32_t value), 36>;
using WriteLong = Slot<void(HostContainer* self, int32_t id, int32_t value), 40>;
using WriteString = Slot<void(HostContainer* self, int32_t id, const HostString* text), 44>;
using WriteTime = Slot<void(HostContainer* self, int32_t id, const TimeValue* time), 52>;
// A copy of the other container goes under the id.
using WriteContainer = Slot<void(HostContainer* self, int32_t id, const HostContainer* other), 56>;
using WriteVector = Slot<void(HostContainer* self, int32_t id, const Vector3Value* vector), 60>;
using ReadReal = Slot<float(const HostContainer* self, int32_t id), 68>;
using ReadBool = Slot<int32_t(const HostContainer* self, int32_t id), 72>;
using ReadLong = Slot<int32_t(const HostContainer* self, int32_t id), 76>;
using ReadString = Slot<HostString*(const HostContainer* self, int32_t id), 80>;
using ReadFilePath = Slot<HostFilePath*(const HostContainer* self, int32_t id), 84>;
using ReadTime = Slot<void(TimeValue* result, const HostContainer* self, int32_t id), 88>;
// The container under the id, kept by the container; null when there is none.
using ReadContainer = Slot<const HostContainer*(const HostContainer* self, int32_t id), 92>;
using ReadVector = Slot<void(Vector3Value* result, const HostContainer* self, int32_t id), 96>;
using IndexOfId = Slot<int32_t(const HostContainer* self, int32_t id), 108>;
// -1 past the last value.
using IdAtIndex = Slot<int32_t(const HostContainer* self, int32_t index), 112>;
using TypeAtIndex = Slot<int32_t(const HostContainer* self, int32_t index), 124>;
// The linked element when it is live and of the type (0: any); null otherwise.
using ReadLink = Slot<HostElement*(const HostContainer* self, int32_t id, const HostElement* document,
                                   int32_t type), 140>;
using WriteLink = Slot<void(HostContainer* self, int32_t id, const HostElement* element), 144>;
using Construct = Slot<void(HostContainer* self, int32_t id), 148>;
// Every value of the other replaces or joins this container's.
using MergeFrom = Slot<void(HostContainer* self, const HostContainer* other), 156>;
using CopyInto = Slot<void(const HostContainer* source, HostContainer* destination, int32_t flags), 172>;
}  // namespace container

// Value types a container reports (container slot 124). Flags are stored as integers.
enum ContainerValueType : int32_t {
    kValueNone = 0,
    kValueContainer = 1,
    kValueLong = 15,
    kValueReal = 19,
    kValueTime = 22,
    kValueVector = 23,
    kValueString = 130,
    kValueFilePath = 131,
    kValueLink = 133,
};

namespace filepath {
using AllocateStorage = Slot<HostFilePath*(uint32_t size, int32_t sourceLine, const char* sourceFile), 4>;
using ReleaseStorage = Slot<void(HostFilePath* storage), 12>;
using ToString = Slot<HostString*(const HostFilePath* self), 24>;
using SetFromString = Slot<void(HostFilePath* self, const HostString* text), 28>;
using DirectoryPart = Slot<HostFilePath*(const HostFilePath* self), 32>;
using FileNamePart = Slot<HostFilePath*(const HostFilePath* self), 36>;
using AppendComponent = Slot<void(HostFilePath* self, const HostFilePath* component), 64>;
using Construct = Slot<void(HostFilePath* self), 68>;
using Destruct = Slot<void(HostFilePath* self), 72>;
using CopyInto = Slot<void(const HostFilePath* source, HostFilePath* destination), 76>;
}  // namespace filepath

namespace bitmap {
using Create = Slot<HostBitmap*(), 0>;
using Release = Slot<int32_t(HostBitmap* self), 4>;
using Width = Slot<int32_t(const HostBitmap* self), 12>;
using Height = Slot<int32_t(const HostBitmap* self), 16>;
// Bytes of one line of the bitmap's colour.
using LineBytes = Slot<int32_t(const HostBitmap* self), 24>;
// Answers kBitmapLoaded when the file was read into the bitmap.
using LoadFile = Slot<int32_t(HostBitmap* self, const HostFilePath* path, int32_t frame, int32_t flags), 32>;
// One line as 3 bytes (red, green, blue) per pixel; non-zero when the line exists.
using ReadLine = Slot<int32_t(const HostBitmap* self, int32_t line, uint8_t* buffer), 44>;
// One line of alpha channel `channel` (1 is the first), a byte per pixel; non-zero when it exists.
using ReadAlphaLine = Slot<int32_t(const HostBitmap* self, int32_t line, uint8_t* buffer, int32_t channel), 52>;
using AlphaChannelCount = Slot<int32_t(const HostBitmap* self), 112>;
}  // namespace bitmap

enum BitmapLoadAnswer : int32_t {
    kBitmapLoaded = 1,
    kBitmapFileMissing = -1,
    kBitmapUnreadable = 2,  // not a picture the host reads, or damaged
};

namespace resource {
// The resource folder of the library whose folder is given; null when it has none.
using Load = Slot<HostResource*(const HostFilePath* libraryFolder), 0>;
using Free = Slot<void(HostResource* self), 4>;
// A string the resource owns; the host's empty string when the id has none.
using LoadString = Slot<const HostString*(const HostResource* self, int32_t id), 16>;
}  // namespace resource

namespace datavalue {
using Destruct = Slot<void(DataValueStorage* self), 0>;
using AsLong = Slot<int32_t(const DataValueStorage* self), 56>;
using AsReal = Slot<float(const DataValueStorage* self), 60>;
using AsVector = Slot<const Vector3Value*(const DataValueStorage* self), 64>;
}  // namespace datavalue

using GeneralFunctions = FunctionTable<128>;
using StringFunctions = FunctionTable<40>;
using ContainerFunctions = FunctionTable<64>;
using FilePathFunctions = FunctionTable<32>;
using DataValueFunctions = FunctionTable<24>;
using BitmapFunctions = FunctionTable<32>;
using ResourceFunctions = FunctionTable<8>;

// Entry 0 of the string family is not a function: it holds the host's own empty string.
inline constexpr std::size_t kEmptyStringEntry = 0;
inline HostString* EmptyString(const StringFunctions& table) {
    return static_cast<HostString*>(table.entries[kEmptyStringEntry]);
}

}  // namespace halvex
