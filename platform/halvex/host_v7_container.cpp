// Container family of the version-7 edition: typed values under 32-bit ids, kept in the order they
// were first written. The static empty container in entry 0 stays empty.
#include <algorithm>

#include "host_v7.h"
#include "host_v7_container.h"

namespace halvex::v7 {

// Keeps typed values as a vector of id and value pairs and puts the container slots into a
// FamilyTable. Reads and writes check the handle with Live, then go through Find and Store; whole
// containers go through CloneContainer and CopyValues, which call each other once per nesting
// level. A stored sub-container belongs to its holder: writing one stores a deep copy, overwriting
// destroys the old child, and this destructor destroys those that remain. SameValue and
// SameContents recurse in the same way to compare two trees.
ContainerObject::~ContainerObject() {
    for (auto& [id, value] : values) {
        if (auto* child = std::get_if<ContainerObject*>(&value)) Edition7().Destroy(*child);
    }
}

// Searches from the front. The result points into the vector, so storing a new id may move the
// entries and leave the pointer stale.
const ContainerValue* ContainerObject::Find(int32_t valueId) const {
    const auto found = std::find_if(values.begin(), values.end(), [&](const auto& entry) { return entry.first == valueId; });
    return found == values.end() ? nullptr : &found->second;
}

// When this answers true the container owns a sub-container passed in `value`; when it answers
// false nobody has taken it over. An overwrite keeps the entry's place: after writing ids 5, 7 and
// 5 again, id 5 is still at index 0.
bool ContainerObject::Store(int32_t valueId, ContainerValue value) {
    if (isStatic) return false;
    const auto found = std::find_if(values.begin(), values.end(), [&](const auto& entry) { return entry.first == valueId; });
    if (found == values.end()) {
        values.emplace_back(valueId, std::move(value));
        return true;
    }
    // The old child has to go before the assignment, which drops the container's pointer to it.
    if (auto* child = std::get_if<ContainerObject*>(&found->second)) Edition7().Destroy(*child);
    found->second = std::move(value);
    return true;
}

// The id is handed to Make because CopyValues carries over values only. A failure at any depth
// comes back up as null, each level destroying what it had copied. The caller owns the result.
ContainerObject* CloneContainer(const ContainerObject& source) {
    ContainerObject* copy = Edition7().Make<ContainerObject>(source.id);
    if (copy && !CopyValues(source, *copy)) {
        Edition7().Destroy(copy);
        return nullptr;
    }
    return copy;
}

bool CopyValues(const ContainerObject& source, ContainerObject& destination) {
    if (destination.isStatic) return false;
    // The copies are gathered here first, so the destination stays untouched until all of them
    // exist. It also lets the source be the destination itself or one of its sub-containers, since
    // the old values are freed only after the copying.
    std::vector<std::pair<int32_t, ContainerValue>> values;
    bool complete = true;
    for (const auto& [id, value] : source.values) {
        if (const auto* child = std::get_if<ContainerObject*>(&value)) {
            ContainerObject* copy = CloneContainer(**child);
            if (!copy) {
                complete = false;
                break;
            }
            values.emplace_back(id, copy);
        } else {
            values.emplace_back(id, value);
        }
    }
    if (!complete) {
        // The vector would drop only the pointers. If the third of three children fails, the first
        // two copies are destroyed here.
        for (auto& [id, value] : values) {
            if (auto* child = std::get_if<ContainerObject*>(&value)) Edition7().Destroy(*child);
        }
        return false;
    }
    // Swapping into a local container leaves the freeing of old children to its destructor, which
    // runs after the new values are in place.
    ContainerObject old(0);
    old.values.swap(destination.values);  // the old contents are freed with `old`
    destination.values = std::move(values);
    return true;
}

namespace {

ContainerObject* New(int32_t id) { return Edition7().Make<ContainerObject>(id); }
void Free(ContainerObject* self) { Edition7().Destroy(self); }
ContainerObject* Clone(const ContainerObject* self) { return Edition7().Live(self) ? CloneContainer(*self) : nullptr; }
// A dead handle and a container whose id is 0 give the same answer.
int32_t GetId(const ContainerObject* self) { return Edition7().Live(self) ? self->id : 0; }

// Common end of the Write functions: a dead handle or the static container turns into 0 here.
int32_t Write(ContainerObject* self, int32_t id, ContainerValue value) {
    return Edition7().Live(self) && self->Store(id, std::move(value)) ? 1 : 0;
}
int32_t WriteReal(ContainerObject* self, int32_t id, float value) { return Write(self, id, value); }
// Nonzero input is reduced to one flag, so writing 5 reads back as 1. BoolValue keeps the flag a
// kind of its own beside int32_t.
int32_t WriteBool(ContainerObject* self, int32_t id, int32_t value) { return Write(self, id, BoolValue{value != 0}); }
int32_t WriteLong(ContainerObject* self, int32_t id, int32_t value) { return Write(self, id, value); }
int32_t WriteVector(ContainerObject* self, int32_t id, const Vector3Value* value) { return Write(self, id, *value); }
// The text is copied, so the string object remains the caller's.
int32_t WriteString(ContainerObject* self, int32_t id, const StringObject* value) {
    return Edition7().Live(value) ? Write(self, id, value->text) : 0;
}
int32_t WriteFilePath(ContainerObject* self, int32_t id, const FilePathObject* value) {
    return Edition7().Live(value) ? Write(self, id, PathValue{value->path}) : 0;
}
int32_t WriteAddress(ContainerObject* self, int32_t id, uintptr_t value) { return Write(self, id, AddressValue{value}); }
int32_t WriteContainer(ContainerObject* self, int32_t id, const ContainerObject* value) {
    // The static container is refused before cloning, because Store would turn the copy away and
    // leave it without an owner.
    if (!Edition7().Live(self) || !Edition7().Live(value) || self->isStatic) return 0;
    // Storing a clone means a container written into itself gets a snapshot of its earlier
    // contents and no cycle arises.
    ContainerObject* copy = CloneContainer(*value);
    return copy ? Write(self, id, copy) : 0;
}

// Reads answer 0 (or zeroes) for a missing id or a value of another kind; a long and a bool read
// each other's values.
template <typename T>
const T* Value(const ContainerObject* self, int32_t id) {
    if (!Edition7().Live(self)) return nullptr;
    const ContainerValue* value = self->Find(id);
    return value ? std::get_if<T>(value) : nullptr;
}

float ReadReal(const ContainerObject* self, int32_t id) {
    const float* value = Value<float>(self, id);
    return value ? *value : 0.0f;
}
int32_t ReadLong(const ContainerObject* self, int32_t id) {
    // The long is tried first and the flag second, so a stored long 7 answers 7 here and 1 through
    // ReadBool.
    if (const int32_t* value = Value<int32_t>(self, id)) return *value;
    const BoolValue* flag = Value<BoolValue>(self, id);
    return flag ? flag->value : 0;
}
uintptr_t ReadAddress(const ContainerObject* self, int32_t id) {
    const AddressValue* value = Value<AddressValue>(self, id);
    return value ? value->address : 0;
}
int32_t ReadBool(const ContainerObject* self, int32_t id) { return ReadLong(self, id) != 0 ? 1 : 0; }
void ReadVector(Vector3Value* result, const ContainerObject* self, int32_t id) {
    const Vector3Value* value = Value<Vector3Value>(self, id);
    *result = value ? *value : Vector3Value{};
}
FilePathObject* ReadFilePath(const ContainerObject* self, int32_t id) {
    // The caller receives a new object even when the id is missing; null means only that Make
    // failed. Text stored as a string is accepted as a path after conversion to UTF-8.
    FilePathObject* path = Edition7().Make<FilePathObject>();
    if (!path) return nullptr;
    if (const PathValue* value = Value<PathValue>(self, id)) path->path = value->path;
    else if (const std::u16string* text = Value<std::u16string>(self, id)) path->path = ToUtf8(*text);
    return path;
}
// The result is still owned by `self`: overwriting this id or freeing `self` ends its life.
// ReadFilePath differs in handing out a new object.
const ContainerObject* ReadContainer(const ContainerObject* self, int32_t id) {
    ContainerObject* const* value = Value<ContainerObject*>(self, id);
    return value ? *value : nullptr;
}

int32_t IndexOfId(const ContainerObject* self, int32_t id) {
    if (!Edition7().Live(self)) return -1;
    const auto found = std::find_if(self->values.begin(), self->values.end(), [&](const auto& entry) { return entry.first == id; });
    return found == self->values.end() ? -1 : static_cast<int32_t>(found - self->values.begin());
}

// The index is a position in first-written order, the counterpart of IndexOfId. Store appends
// without moving earlier entries, but CopyValues replaces the whole list.
int32_t IdAtIndex(const ContainerObject* self, int32_t index) {
    if (!Edition7().Live(self) || index < 0 || index >= static_cast<int32_t>(self->values.size())) return -1;
    return self->values[static_cast<std::size_t>(index)].first;
}

// The contents are the values and the container's own id.
void CopyContents(const ContainerObject* source, ContainerObject* destination) {
    // The id follows only after the values were copied, so a failed copy or a static destination
    // leaves both as they were.
    if (!Edition7().Live(source) || !Edition7().Live(destination) || source == destination) return;
    if (CopyValues(*source, *destination)) destination->id = source->id;
}

}  // namespace

void InstallContainerFunctions(FamilyTable& table) {
    table.Set<container::New>(&New);
    table.Set<container::Free>(&Free);
    table.Set<container::Clone>(&Clone);
    table.Set<container::GetId>(&GetId);
    table.Set<container::WriteReal>(&WriteReal);
    table.Set<container::WriteBool>(&WriteBool);
    table.Set<container::WriteLong>(&WriteLong);
    table.Set<container::WriteString>(&WriteString);
    table.Set<container::WriteFilePath>(&WriteFilePath);
    table.Set<container::WriteContainer>(&WriteContainer);
    table.Set<container::WriteVector>(&WriteVector);
    table.Set<container::ReadReal>(&ReadReal);
    table.Set<container::ReadBool>(&ReadBool);
    table.Set<container::ReadLong>(&ReadLong);
    table.Set<container::ReadFilePath>(&ReadFilePath);
    table.Set<container::ReadContainer>(&ReadContainer);
    table.Set<container::ReadVector>(&ReadVector);
    table.Set<container::IndexOfId>(&IndexOfId);
    table.Set<container::IdAtIndex>(&IdAtIndex);
    table.Set<container::CopyContents>(&CopyContents);
    table.Set<container::WriteAddress>(&WriteAddress);
    table.Set<container::ReadAddress>(&ReadAddress);
}

}  // namespace halvex::v7

namespace halvex::v7 {

namespace {

bool SameValue(const ContainerValue& a, const ContainerValue& b) {
    // Equal indexes mean both hold the same kind, so std::get below cannot throw. A flag of 1 and
    // a long of 1 count as different, although the reads treat them alike.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&b](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            const T& other = std::get<T>(b);
            // Floats are compared exactly, so a NaN differs even from itself while 0.0 equals
            // -0.0. Sub-containers are compared by contents, not by pointer.
            if constexpr (std::is_same_v<T, BoolValue>) return value.value == other.value;
            else if constexpr (std::is_same_v<T, PathValue>) return value.path == other.path;
            else if constexpr (std::is_same_v<T, Vector3Value>) return value.x == other.x && value.y == other.y && value.z == other.z;
            else if constexpr (std::is_same_v<T, ContainerObject*>) return SameContents(*value, *other);
            else return value == other;
        },
        a);
}

}  // namespace

bool SameContents(const ContainerObject& a, const ContainerObject& b) {
    // Equal sizes must be established first, since the loop uses one index for both lists. Order
    // counts: ids 1, 2 against 2, 1 differ at the first step.
    if (a.id != b.id || a.values.size() != b.values.size()) return false;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        if (a.values[i].first != b.values[i].first || !SameValue(a.values[i].second, b.values[i].second)) return false;
    }
    return true;
}

}  // namespace halvex::v7
