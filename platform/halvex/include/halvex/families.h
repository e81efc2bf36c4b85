#pragma once
// Host service families of the later edition (registration API 7950): the slots the plug-ins call.

#include <cstddef>
#include <cstdint>

#include "halvex/records.h"
#include "halvex/slots.h"

namespace halvex {

using HostString = StringStorage;      // a string in caller storage, or a host-heap handle
using HostContainer = ContainerStorage;
using HostFilePath = FilePathStorage;

namespace general {
using Free = Slot<void(void* block), 4>;
using Allocate = Slot<void*(uint32_t size, int32_t sourceLine, const char* sourceFile), 328>;
}  // namespace general

namespace string {
using AssignChars = Slot<HostString*(const char* chars, int32_t length, int32_t encoding), 8>;
using FreeHandle = Slot<void(HostString* handle), 16>;
using CharCount = Slot<int32_t(const HostString* self), 24>;
using Compare = Slot<int32_t(const HostString* self, const HostString* other, int32_t ignoreCase), 32>;
using SearchBackward = Slot<int32_t(const HostString* self, const HostString* pattern, int32_t* position,
                                    int32_t start), 40>;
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
using WriteTime = Slot<void(HostContainer* self, int32_t id, const TimeValue* time), 52>;
using ReadReal = Slot<float(const HostContainer* self, int32_t id), 68>;
using ReadBool = Slot<int32_t(const HostContainer* self, int32_t id), 72>;
using ReadLong = Slot<int32_t(const HostContainer* self, int32_t id), 76>;
using ReadString = Slot<HostString*(const HostContainer* self, int32_t id), 80>;
using ReadFilePath = Slot<HostFilePath*(const HostContainer* self, int32_t id), 84>;
using ReadTime = Slot<void(TimeValue* result, const HostContainer* self, int32_t id), 88>;
using ReadVector = Slot<void(Vector3Value* result, const HostContainer* self, int32_t id), 96>;
using IndexOfId = Slot<int32_t(const HostContainer* self, int32_t id), 108>;
using Construct = Slot<void(HostContainer* self, int32_t id), 148>;
using CopyInto = Slot<void(const HostContainer* source, HostContainer* destination, int32_t flags), 172>;
}  // namespace container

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

// Entry 0 of the string family is not a function: it holds the host's own empty string.
inline constexpr std::size_t kEmptyStringEntry = 0;
inline HostString* EmptyString(const StringFunctions& table) {
    return static_cast<HostString*>(table.entries[kEmptyStringEntry]);
}

}  // namespace halvex
