#pragma once
// Building and reading the host's value objects from host code and tests: strings hold UTF-16,
// file paths POSIX bytes (UTF-8); containers and data values hold typed values.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "halvex/families.h"

namespace halvex {

const std::u16string& StringText(const HostString* string);
// The host's own empty string (entry 0 of the string family).
const HostString* HostEmptyString();
std::string StringUtf8(const HostString* string);
// A string handle the receiver frees with string slot 16; null when the host is out of memory.
HostString* NewStringHandle(std::u16string text);

const std::string& FilePathText(const HostFilePath* path);
// A path handle the receiver frees with file-path slot 12; null when the host is out of memory.
HostFilePath* NewFilePathHandle(std::string path);

// The container family, for host code that keeps containers of its own.
const ContainerFunctions& HostContainers();

// The container values plug-ins read but have no slot to write.
void WriteContainerString(HostContainer* container, int32_t id, std::string_view utf8);
void WriteContainerVector(HostContainer* container, int32_t id, Vector3Value vector);
void WriteContainerFilePath(HostContainer* container, int32_t id, std::string path);
// Every value of the source replaces or joins the destination's.
void MergeContainer(const HostContainer* source, HostContainer* destination);
// Every link of the container, nested ones included, that names an element `relinked` answers
// for names that answer instead; a null answer keeps the link.
void RelinkContainer(HostContainer* container, const std::function<const HostElement*(const HostElement*)>& relinked);
// The number or vector stored under the id, put into the value; false when there is none.
bool FillDataValueFromContainer(const HostContainer* container, int32_t id, DataValueStorage* value);
// Replaces the path a constructed file path holds.
void SetFilePathText(HostFilePath* path, std::string text);

// What a parameter read puts into a plug-in's value, replacing what it held.
void FillDataValue(DataValueStorage* value, int32_t number);
void FillDataValue(DataValueStorage* value, float number);
void FillDataValue(DataValueStorage* value, Vector3Value vector);

}  // namespace halvex
