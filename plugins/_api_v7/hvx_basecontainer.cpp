/*
 * Wraps the host's settings container, a store of values keyed by id, in an object that clones,
 * shares or frees it according to notOwned_. The constructors and the assignment settle who owns
 * handle_, and Destruct frees only a handle the wrapper owns. Reads that take a default look the
 * id up through Has first, while writes go to the host and pass its answer on. A moved-from object
 * has a null handle_, which is why the accessors test it before calling the host.
 */
#include "_api_v7/hvx_basecontainer.h"

#include <utility>

namespace hvx7 {
namespace {

namespace slot = v7::container;

// Callers set notOwned_ to 1 together with this handle, or Destruct would hand the static
// container to the host's Free.
v7::ContainerObject* EmptyDummy() { return StaticEmpty<v7::ContainerObject>(v7::Family::kContainer); }

}  // namespace

BaseContainer::BaseContainer() : BaseContainer(0) {}

BaseContainer::BaseContainer(int32_t id) : handle_(HostSlot<slot::New>()(id)), notOwned_(0) {
    if (!handle_) {
        handle_ = EmptyDummy();
        notOwned_ = 1;
    }
}

// A copy of a not-owned wrapper shares its handle and so depends on the same host container; a
// copy of an owned one gets its own clone.
BaseContainer::BaseContainer(const BaseContainer& other) : handle_(nullptr), notOwned_(0) {
    if (other.NotOwned()) {
        handle_ = other.handle_;
        notOwned_ = 1;
    } else {
        TakeClone(other.handle_);
    }
}

// The source keeps a null handle and flag 0, so its destructor frees nothing. There is no move
// assignment: assigning a temporary runs the copy assignment below.
BaseContainer::BaseContainer(BaseContainer&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), notOwned_(std::exchange(other.notOwned_, 0)) {}

BaseContainer::BaseContainer(v7::ContainerObject* handle, bool notOwned) : handle_(nullptr), notOwned_(0) {
    if (!handle) {
        handle_ = EmptyDummy();
        notOwned_ = 1;
    } else if (notOwned) {
        handle_ = handle;
        notOwned_ = 1;
    } else {
        TakeClone(handle);
    }
}

BaseContainer BaseContainer::Adopt(v7::ContainerObject* handle) {
    if (!handle) return BaseContainer();
    // Passing true takes the handle as it is, where false would clone it and leave the original
    // unfreed. Clearing the flag afterwards hands the duty to free it to the result.
    BaseContainer adopted(handle, true);
    adopted.notOwned_ = 0;
    return adopted;
}

BaseContainer::~BaseContainer() { Destruct(); }

void BaseContainer::Destruct() {
    if (handle_ && !notOwned_) HostSlot<slot::Free>()(handle_);
    handle_ = nullptr;
}

// Overwrites handle_ without freeing it, so it may run only while the wrapper owns nothing. A null
// source or a failed clone ends in the static empty container.
void BaseContainer::TakeClone(const v7::ContainerObject* other) {
    handle_ = other ? HostSlot<slot::Clone>()(other) : nullptr;
    notOwned_ = 0;
    if (!handle_) {
        handle_ = EmptyDummy();
        notOwned_ = 1;
    }
}

BaseContainer& BaseContainer::operator=(const BaseContainer& other) {
    // Without this test a not-owned wrapper assigned to itself would lose its handle, as Destruct
    // clears it before it is read back.
    if (this == &other) return *this;
    if (other.NotOwned()) {
        Destruct();
        handle_ = other.handle_;
        notOwned_ = 1;
    } else if (NotOwned() || !handle_) {
        // The target must not write into a container it doesn't own, so it takes a clone in place
        // of the borrowed handle.
        TakeClone(other.handle_);
    } else {
        // An owned target keeps its handle and has only the contents replaced, so pointers
        // obtained from Handle() stay valid.
        HostSlot<slot::CopyContents>()(other.handle_, handle_);
    }
    return *this;
}

int32_t BaseContainer::ContainerId() const { return handle_ ? HostSlot<slot::GetId>()(handle_) : 0; }

int32_t BaseContainer::IdAtIndex(int32_t index) const {
    return handle_ ? HostSlot<slot::IdAtIndex>()(handle_, index) : -1;
}

// The host answers -1 for an id it doesn't find. This lets the readers tell a stored 0 from a
// missing value.
bool BaseContainer::Has(int32_t id) const { return handle_ && HostSlot<slot::IndexOfId>()(handle_, id) != -1; }

bool BaseContainer::ReadBool(int32_t id, bool defaultValue) const {
    return Has(id) ? HostSlot<slot::ReadBool>()(handle_, id) != 0 : defaultValue;
}

int32_t BaseContainer::ReadLong(int32_t id, int32_t defaultValue) const {
    return Has(id) ? HostSlot<slot::ReadLong>()(handle_, id) : defaultValue;
}

float BaseContainer::ReadReal(int32_t id, float defaultValue) const {
    return Has(id) ? HostSlot<slot::ReadReal>()(handle_, id) : defaultValue;
}

Vector BaseContainer::ReadVector(int32_t id, const Vector& defaultValue) const {
    if (!Has(id)) return defaultValue;
    Vector result{};
    HostSlot<slot::ReadVector>()(&result, handle_, id);
    return result;
}

FilePath BaseContainer::ReadFilePath(int32_t id, const FilePath& defaultValue) const {
    if (!Has(id)) return defaultValue;
    return FilePath(HostSlot<slot::ReadFilePath>()(handle_, id), true);
}

BaseContainer BaseContainer::ReadContainer(int32_t id) const {
    const v7::ContainerObject* stored = Has(id) ? HostSlot<slot::ReadContainer>()(handle_, id) : nullptr;
    // The stored container is cloned, so changes to the result don't reach this one. The cast only
    // satisfies the constructor's parameter type; a missing id gives an empty container with id 0.
    return stored ? BaseContainer(const_cast<v7::ContainerObject*>(stored), false) : BaseContainer();
}

int32_t BaseContainer::WriteBool(int32_t id, bool value) {
    return handle_ ? HostSlot<slot::WriteBool>()(handle_, id, value ? 1 : 0) : 0;
}

uintptr_t BaseContainer::ReadAddress(int32_t id) const {
    return handle_ ? HostSlot<slot::ReadAddress>()(handle_, id) : 0;
}

int32_t BaseContainer::WriteAddress(int32_t id, uintptr_t value) {
    return handle_ ? HostSlot<slot::WriteAddress>()(handle_, id, value) : 0;
}

int32_t BaseContainer::WriteLong(int32_t id, int32_t value) {
    return handle_ ? HostSlot<slot::WriteLong>()(handle_, id, value) : 0;
}

int32_t BaseContainer::WriteReal(int32_t id, float value) {
    return handle_ ? HostSlot<slot::WriteReal>()(handle_, id, value) : 0;
}

int32_t BaseContainer::WriteVector(int32_t id, const Vector& value) {
    return handle_ ? HostSlot<slot::WriteVector>()(handle_, id, &value) : 0;
}

int32_t BaseContainer::WriteString(int32_t id, const String& value) {
    return handle_ && value.Handle() ? HostSlot<slot::WriteString>()(handle_, id, value.Handle()) : 0;
}

int32_t BaseContainer::WriteFilePath(int32_t id, const FilePath& value) {
    return handle_ && value.Handle() ? HostSlot<slot::WriteFilePath>()(handle_, id, value.Handle()) : 0;
}

int32_t BaseContainer::WriteContainer(int32_t id, const BaseContainer& value) {
    return handle_ && value.Handle() ? HostSlot<slot::WriteContainer>()(handle_, id, value.Handle()) : 0;
}

}  // namespace hvx7
