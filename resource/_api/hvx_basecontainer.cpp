/*
 * Forwards container operations to the host's function table, working on a record that lives
 * inside the C++ object. The constructors have the host build that record and the destructor has
 * the host take it down, so the calls in between find it constructed. The readers of plain values
 * first look the id up through Has and then make a second call for the value, while links and
 * writes go straight to the host. Nested containers are copied out on reading, so a changed one
 * must be written back under its id.
 */
#include "hvx_basecontainer.h"

#include "halvex/scene.h"
#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

namespace slot = halvex::container;

const halvex::ContainerFunctions& Containers() { return *HostTables()->Container(); }

}  // namespace

BaseContainer::BaseContainer() : BaseContainer(-1) {}

BaseContainer::BaseContainer(int32_t id) { Containers().Get<slot::Construct>()(&storage_, id); }

// Hands the record to the constructor below, which shares the work of building an empty container
// and then filling it.
BaseContainer::BaseContainer(const BaseContainer& other) : BaseContainer(other.storage_) {}

// Delegating first matters: the host must have constructed the record, here with id -1, before
// CopyInto can use it as a target.
BaseContainer::BaseContainer(const halvex::HostContainer& other) : BaseContainer() {
    Containers().Get<slot::CopyInto>()(&other, &storage_, 0);
}

BaseContainer::~BaseContainer() { Containers().Get<slot::Destruct>()(&storage_); }

BaseContainer& BaseContainer::operator=(const BaseContainer& other) {
    // CopyInto takes the source first and the target second, the reverse of MergeFrom; swapping
    // them would overwrite the other container.
    Containers().Get<slot::CopyInto>()(&other.storage_, &storage_, 0);
    return *this;
}

int32_t BaseContainer::ContainerId() const { return Containers().Get<slot::GetId>()(&storage_); }

void BaseContainer::SetContainerId(int32_t id) { Containers().Get<slot::SetId>()(&storage_, id); }

int32_t BaseContainer::IndexOfId(int32_t id) const { return Containers().Get<slot::IndexOfId>()(&storage_, id); }

bool BaseContainer::ReadBool(int32_t id, bool fallback) const {
    // The fallback answers only for an absent id: a stored false is read as false even when the
    // fallback is true.
    return Has(id) ? Containers().Get<slot::ReadBool>()(&storage_, id) != 0 : fallback;
}

int32_t BaseContainer::ReadLong(int32_t id, int32_t fallback) const {
    return Has(id) ? Containers().Get<slot::ReadLong>()(&storage_, id) : fallback;
}

float BaseContainer::ReadReal(int32_t id, float fallback) const {
    return Has(id) ? Containers().Get<slot::ReadReal>()(&storage_, id) : fallback;
}

halvex::Vector3Value BaseContainer::ReadVector(int32_t id, const halvex::Vector3Value& fallback) const {
    if (!Has(id)) return fallback;
    halvex::Vector3Value result{};
    // The host fills in the vector through the first argument, ahead of the container, instead of
    // returning it; ReadTime below works the same way.
    Containers().Get<slot::ReadVector>()(&result, &storage_, id);
    return result;
}

String BaseContainer::ReadString(int32_t id, const String& fallback) const {
    return Has(id) ? String::FromHandle(Containers().Get<slot::ReadString>()(&storage_, id)) : fallback;
}

FilePath BaseContainer::ReadFilePath(int32_t id, const FilePath& fallback) const {
    return Has(id) ? FilePath::FromHandle(Containers().Get<slot::ReadFilePath>()(&storage_, id)) : fallback;
}

BaseTime BaseContainer::ReadTime(int32_t id, const BaseTime& fallback) const {
    if (!Has(id)) return fallback;
    // Starts as 0 over 1, a valid zero time, until the host fills it in.
    halvex::TimeValue result{0.0f, 1.0f};
    Containers().Get<slot::ReadTime>()(&result, &storage_, id);
    return BaseTime{result.numerator, result.denominator};
}

void BaseContainer::WriteBool(int32_t id, bool value) { Containers().Get<slot::WriteBool>()(&storage_, id, value); }

void BaseContainer::WriteLong(int32_t id, int32_t value) { Containers().Get<slot::WriteLong>()(&storage_, id, value); }

void BaseContainer::WriteReal(int32_t id, float value) { Containers().Get<slot::WriteReal>()(&storage_, id, value); }

void BaseContainer::WriteTime(int32_t id, const BaseTime& time) {
    // The host has its own time struct, so the two fields are copied over and a pointer to this
    // local goes into the call.
    const halvex::TimeValue value{time.numerator, time.denominator};
    Containers().Get<slot::WriteTime>()(&storage_, id, &value);
}

void BaseContainer::WriteVector(int32_t id, const halvex::Vector3Value& vector) {
    Containers().Get<slot::WriteVector>()(&storage_, id, &vector);
}

void BaseContainer::WriteString(int32_t id, const String& text) {
    Containers().Get<slot::WriteString>()(&storage_, id, text.Storage());
}

void BaseContainer::WriteContainer(int32_t id, const BaseContainer& other) {
    Containers().Get<slot::WriteContainer>()(&storage_, id, &other.storage_);
}

BaseContainer BaseContainer::ReadContainer(int32_t id) const {
    // Null stands both for an absent id and for a host that answers no container; either way the
    // caller gets a new one with id -1. A stored container is copied, so changes to the result do
    // not reach this one until WriteContainer puts it back.
    const halvex::HostContainer* stored = Has(id) ? Containers().Get<slot::ReadContainer>()(&storage_, id) : nullptr;
    return stored ? BaseContainer(*stored) : BaseContainer();
}

int32_t BaseContainer::IdAtIndex(int32_t index) const { return Containers().Get<slot::IdAtIndex>()(&storage_, index); }

int32_t BaseContainer::ValueTypeOf(int32_t id) const {
    // The host gives types by index, not by id, so the id is looked up first; the -1 of an absent
    // id must not go on to TypeAtIndex.
    const int32_t index = IndexOfId(id);
    return index < 0 ? halvex::kValueNone : Containers().Get<slot::TypeAtIndex>()(&storage_, index);
}

// Unlike the value readers, this takes no fallback and makes no check with Has; callers must be
// ready for null, as the mirror run is when it repairs links.
halvex::HostElement* BaseContainer::ReadLink(int32_t id, const halvex::HostElement* document, int32_t type) const {
    return Containers().Get<slot::ReadLink>()(&storage_, id, document, type);
}

// Narrows the link to scene objects, so a link to an element of another type reads as null here
// although ReadLink with type 0 would find it.
halvex::HostElement* BaseContainer::ReadObjectLink(int32_t id, const halvex::HostElement* document) const {
    return ReadLink(id, document, halvex::kTypeSceneObject);
}

// Null is passed on too: the mirror run clears a tag's links this way when relinking is off.
void BaseContainer::WriteLink(int32_t id, const halvex::HostElement* element) {
    Containers().Get<slot::WriteLink>()(&storage_, id, element);
}

void BaseContainer::MergeFrom(const BaseContainer& other) {
    Containers().Get<slot::MergeFrom>()(&storage_, &other.storage_);
}

}  // namespace hvx
