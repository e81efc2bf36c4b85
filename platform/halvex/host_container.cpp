// Container family: typed values by id, in the order they were first written, and the container's
// own id. Readers of an id of another type answer a plain conversion among numbers, else empty or 0.
// Containers nest: a container under an id is a copy the container owns. Links name an element and
// answer it only while it lives.
#include <algorithm>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "document.h"
#include "host_numbers.h"
#include "host_objects.h"
#include "host_text.h"
#include "host_values.h"

namespace halvex {
namespace {

// Container and Nested need each other: a container's values may be Nested. Nested therefore keeps
// its container behind a pointer, and its members are defined once Container is complete.
struct Container;

// A container held under an id: a deep copy with a host object of its own.
class Nested {
public:
    explicit Nested(const Container& container);
    Nested(const Nested& other);
    // Being noexcept matters: a growing vector then moves its entries instead of copying them, and
    // the storage ReadNested handed out keeps its address. The source is left without storage.
    Nested(Nested&& other) noexcept = default;
    Nested& operator=(const Nested& other);
    Nested& operator=(Nested&& other) noexcept;
    ~Nested();

    const HostContainer* Storage() const { return storage_.get(); }
    HostContainer* Storage() { return storage_.get(); }

private:
    // The pointer frees the storage but knows nothing of the Container built inside it; ~Nested
    // has to destroy that first.
    std::unique_ptr<ContainerStorage> storage_;
};

// A plain address that owns nothing. The element may be freed while the link stays, so ReadLink
// checks the address before it looks behind it.
struct Link {
    const HostElement* element;
};

// std::u16string is a string value, std::string a file path.
using Value = std::variant<bool, int32_t, float, Vector3Value, std::u16string, std::string, TimeValue, Nested, Link>;

using Values = std::vector<std::pair<int32_t, Value>>;

struct Container {
    int32_t id = -1;
    // In the order of first writing, with at most one entry for an id, since Put looks for the id
    // before it adds one. Lookups walk the whole list.
    Values values;
};

Nested::Nested(const Container& container) : storage_(std::make_unique<ContainerStorage>()) {
    // Copying the container copies its values, and each Nested among them copies itself in turn,
    // so the copy shares no storage with the source at any depth.
    ConstructObject(storage_.get(), container);
}
Nested::Nested(const Nested& other) : Nested(ObjectIn<Container>(other.storage_.get())) {}
Nested& Nested::operator=(const Nested& other) {
    // The copy is complete before the old storage goes, so `other` may even lie somewhere inside
    // this container.
    if (this != &other) *this = Nested(other);
    return *this;
}
Nested& Nested::operator=(Nested&& other) noexcept {
    // The old storage passes to `other` and goes when that is destroyed.
    std::swap(storage_, other.storage_);
    return *this;
}
Nested::~Nested() {
    // Storage is null after a move, and then there is no object to destroy.
    if (storage_) DestructObject<Container>(storage_.get());
}

// Stands for a time that is missing, of another type or passed as null.
constexpr TimeValue kZeroTime{0, 1};

Container& ContainerOf(const HostContainer* container) { return ObjectIn<Container>(container); }

Values::iterator Entry(Values& values, int32_t id) {
    return std::find_if(values.begin(), values.end(), [id](const auto& entry) { return entry.first == id; });
}

// The pointer holds until an entry is added to the container, which may move the values. Null when
// the id is absent; std::get_if takes that null and answers null, so callers can pass the result
// straight on.
const Value* Find(const HostContainer* self, int32_t id) {
    Values& values = ContainerOf(self).values;
    const auto entry = Entry(values, id);
    return entry == values.end() ? nullptr : &entry->second;
}

template <typename T>
void Put(HostContainer* self, int32_t id, T value) {
    Values& values = ContainerOf(self).values;
    auto entry = Entry(values, id);
    // A known id keeps its place even when its type changes: writing 7, 3 and 7 again leaves the
    // order 7, 3. A new id starts with a placeholder that the next line replaces.
    if (entry == values.end()) entry = values.emplace(values.end(), id, Value());
    entry->second.template emplace<T>(std::move(value));
}

// A missing id and a value that is no number, such as a string or a time, both give zero.
template <typename T>
T Number(const HostContainer* self, int32_t id) {
    const Value* value = Find(self, id);
    if (!value) return T{};
    if (const auto* real = std::get_if<float>(value)) {
        // A plain cast of a real beyond the range of int32_t is undefined in C++, so integers go
        // through LongFromReal. For bool the cast is sound: 0.5 reads as true.
        if constexpr (std::is_same_v<T, int32_t>)
            return LongFromReal(*real);
        else
            return static_cast<T>(*real);
    }
    if (const auto* number = std::get_if<int32_t>(value)) return static_cast<T>(*number);
    if (const auto* flag = std::get_if<bool>(value)) return static_cast<T>(*flag);
    return T{};
}

// Unlike Number, this converts nothing: the stored type must be exactly T.
template <typename T>
T ValueOr(const HostContainer* self, int32_t id, T fallback) {
    const auto* value = std::get_if<T>(Find(self, id));
    return value ? *value : fallback;
}

// The type codes plug-ins see; flags are integers to them.
struct TypeCode {
    int32_t operator()(bool) const { return kValueLong; }
    int32_t operator()(int32_t) const { return kValueLong; }
    int32_t operator()(float) const { return kValueReal; }
    int32_t operator()(const Vector3Value&) const { return kValueVector; }
    int32_t operator()(const std::u16string&) const { return kValueString; }
    int32_t operator()(const std::string&) const { return kValueFilePath; }
    int32_t operator()(const TimeValue&) const { return kValueTime; }
    int32_t operator()(const Nested&) const { return kValueContainer; }
    int32_t operator()(const Link&) const { return kValueLink; }
};

void Destruct(HostContainer* self) { DestructObject<Container>(self); }
int32_t GetId(const HostContainer* self) { return ContainerOf(self).id; }
void SetId(HostContainer* self, int32_t id) { ContainerOf(self).id = id; }
void WriteReal(HostContainer* self, int32_t id, float value) { Put(self, id, value); }
// The comparison makes this a bool, so that Put stores a flag; the bare int32_t would be stored as
// an integer.
void WriteBool(HostContainer* self, int32_t id, int32_t value) { Put(self, id, value != 0); }
void WriteLong(HostContainer* self, int32_t id, int32_t value) { Put(self, id, value); }
void WriteTime(HostContainer* self, int32_t id, const TimeValue* time) { Put(self, id, time ? *time : kZeroTime); }
float ReadReal(const HostContainer* self, int32_t id) { return Number<float>(self, id); }
int32_t ReadBool(const HostContainer* self, int32_t id) { return Number<bool>(self, id); }
int32_t ReadLong(const HostContainer* self, int32_t id) { return Number<int32_t>(self, id); }

HostString* ReadString(const HostContainer* self, int32_t id) {
    const auto* text = std::get_if<std::u16string>(Find(self, id));
    // Each call makes a new handle. A stored empty string still gets one, which tells it from an
    // id that is missing or of another type.
    return text ? NewStringHandle(*text) : nullptr;
}

HostFilePath* ReadFilePath(const HostContainer* self, int32_t id) {
    const auto* path = std::get_if<std::string>(Find(self, id));
    return path ? NewFilePathHandle(*path) : nullptr;
}

void ReadTime(TimeValue* result, const HostContainer* self, int32_t id) { *result = ValueOr(self, id, kZeroTime); }
void ReadVector(Vector3Value* result, const HostContainer* self, int32_t id) {
    *result = ValueOr(self, id, Vector3Value{});
}

int32_t IndexOfId(const HostContainer* self, int32_t id) {
    Values& values = ContainerOf(self).values;
    const auto entry = Entry(values, id);
    return entry == values.end() ? -1 : static_cast<int32_t>(entry - values.begin());
}

void Construct(HostContainer* self, int32_t id) { ConstructObject(self, Container{id, {}}); }

void WriteString(HostContainer* self, int32_t id, const HostString* text) {
    // Null is stored as an empty string, so the id exists afterwards; WriteNested by contrast
    // leaves the container unchanged on null.
    Put(self, id, text ? StringText(text) : std::u16string());
}

void WriteNested(HostContainer* self, int32_t id, const HostContainer* other) {
    // The copy is made before Put touches the list, so a container can be written into itself: it
    // then holds its former state, not a cycle.
    if (other) Put(self, id, Nested(ContainerOf(other)));
}

void WriteVectorValue(HostContainer* self, int32_t id, const Vector3Value* vector) {
    Put(self, id, vector ? *vector : Vector3Value{});
}

// Lends the container held under the id rather than a copy. The pointer ends when that id is
// written again or the outer container is destroyed.
const HostContainer* ReadNested(const HostContainer* self, int32_t id) {
    const auto* nested = std::get_if<Nested>(Find(self, id));
    return nested ? nested->Storage() : nullptr;
}

int32_t IdAtIndex(const HostContainer* self, int32_t index) {
    const Values& values = ContainerOf(self).values;
    return index >= 0 && static_cast<std::size_t>(index) < values.size() ? values[index].first : -1;
}

// Goes with IdAtIndex for walking a container from index 0; overwriting a value during the walk
// does not shift the indexes.
int32_t TypeAtIndex(const HostContainer* self, int32_t index) {
    const Values& values = ContainerOf(self).values;
    if (index < 0 || static_cast<std::size_t>(index) >= values.size()) return kValueNone;
    return std::visit(TypeCode{}, values[index].second);
}

// A link answers only a live element of the type; a freed element is no fault, just gone.
HostElement* ReadLink(const HostContainer* self, int32_t id, const HostElement*, int32_t type) {
    const auto* link = std::get_if<Link>(Find(self, id));
    if (!link) return nullptr;
    const auto* element = reinterpret_cast<const Element*>(link->element);
    // The order counts: IsInstanceOf reads the element, so the address must first prove to be a
    // known one. Type 0 accepts every type.
    if (!IsKnownElement(element) || (type != 0 && !IsInstanceOf(*element, type))) return nullptr;
    return const_cast<HostElement*>(link->element);
}

void WriteLink(HostContainer* self, int32_t id, const HostElement* element) { Put(self, id, Link{element}); }

void MergeFrom(HostContainer* self, const HostContainer* other) {
    if (other) MergeContainer(other, self);
}

// The copy takes the source's id and values; no flags are defined.
void CopyInto(const HostContainer* source, HostContainer* destination, int32_t) {
    // Nested containers are copied in depth, while links go on naming the source's elements until
    // RelinkContainer changes them.
    ContainerOf(destination) = ContainerOf(source);
}

}  // namespace

void WriteContainerString(HostContainer* container, int32_t id, std::string_view utf8) {
    Put(container, id, Utf16FromUtf8(utf8));
}

void WriteContainerVector(HostContainer* container, int32_t id, Vector3Value vector) { Put(container, id, vector); }

void WriteContainerFilePath(HostContainer* container, int32_t id, std::string path) {
    // A std::string is stored as a file path; text has to come through WriteContainerString to be
    // stored as a string.
    Put(container, id, std::move(path));
}

const ContainerFunctions& HostContainers() { return *Host::Instance().Block7950()->Container(); }

void MergeContainer(const HostContainer* source, HostContainer* destination) {
    // Works from a copy, because Put may grow or overwrite the very list being walked when source
    // and destination are the same or one holds the other.
    const Values values = ContainerOf(source).values;
    // Merging {2: c, 3: d} into {1: a, 2: b} gives {1: a, 2: c, 3: d}. A nested container replaces
    // the one under its id as a whole; their values are not merged.
    for (const auto& [id, value] : values) std::visit([&, id = id](const auto& typed) { Put(destination, id, typed); }, value);
}

void RelinkContainer(HostContainer* container, const std::function<const HostElement*(const HostElement*)>& relinked) {
    for (auto& [id, value] : ContainerOf(container).values) {
        if (auto* link = std::get_if<Link>(&value)) {
            if (!link->element) continue;
            // A null answer means there is no replacement, and the link keeps its element.
            if (const HostElement* element = relinked(link->element)) link->element = element;
        } else if (auto* nested = std::get_if<Nested>(&value)) {
            // Nested containers hold links of their own, which the walk over this list would miss.
            RelinkContainer(nested->Storage(), relinked);
        }
    }
}

bool FillDataValueFromContainer(const HostContainer* container, int32_t id, DataValueStorage* value) {
    const Value* stored = Find(container, id);
    if (const auto* vector = std::get_if<Vector3Value>(stored)) {
        FillDataValue(value, *vector);
    } else if (const auto* real = std::get_if<float>(stored)) {
        // Reals are taken before the integer branch so that they keep their fraction.
        FillDataValue(value, *real);
    } else if (stored && (std::holds_alternative<int32_t>(*stored) || std::holds_alternative<bool>(*stored))) {
        // Number turns a flag into 1 or 0, matching the integer type code plug-ins see for flags.
        FillDataValue(value, Number<int32_t>(container, id));
    } else {
        // A missing id and the other types, such as strings, times and links, end here with
        // `value` untouched.
        return false;
    }
    return true;
}

void InstallContainerFunctions(ContainerFunctions& table) {
    table.Set<container::Destruct>(&Destruct);
    table.Set<container::GetId>(&GetId);
    table.Set<container::SetId>(&SetId);
    table.Set<container::WriteReal>(&WriteReal);
    table.Set<container::WriteBool>(&WriteBool);
    table.Set<container::WriteLong>(&WriteLong);
    table.Set<container::WriteTime>(&WriteTime);
    table.Set<container::ReadReal>(&ReadReal);
    table.Set<container::ReadBool>(&ReadBool);
    table.Set<container::ReadLong>(&ReadLong);
    table.Set<container::ReadString>(&ReadString);
    table.Set<container::ReadFilePath>(&ReadFilePath);
    table.Set<container::ReadTime>(&ReadTime);
    table.Set<container::ReadVector>(&ReadVector);
    table.Set<container::IndexOfId>(&IndexOfId);
    table.Set<container::Construct>(&Construct);
    table.Set<container::CopyInto>(&CopyInto);
    table.Set<container::WriteString>(&WriteString);
    table.Set<container::WriteContainer>(&WriteNested);
    table.Set<container::WriteVector>(&WriteVectorValue);
    table.Set<container::ReadContainer>(&ReadNested);
    table.Set<container::IdAtIndex>(&IdAtIndex);
    table.Set<container::TypeAtIndex>(&TypeAtIndex);
    table.Set<container::ReadLink>(&ReadLink);
    table.Set<container::WriteLink>(&WriteLink);
    table.Set<container::MergeFrom>(&MergeFrom);
}

}  // namespace halvex
