#pragma once
// The host's settings container: a handle and a not-owned flag. A container handed in by the host,
// and the host's static empty container that takes the place of one the host could not make, are
// never freed by the wrapper.

#include <cstdint>

#include "_api_v7/hvx_filepath.h"
#include "_api_v7/hvx_string.h"
#include "_api_v7/hvx_tables.h"

namespace hvx7 {

class BaseContainer {
public:
    BaseContainer();
    explicit BaseContainer(int32_t id);
    BaseContainer(const BaseContainer& other);
    BaseContainer(BaseContainer&& other) noexcept;
    // Wraps a handle: unchanged and never freed when `notOwned`, else cloned.
    BaseContainer(v7::ContainerObject* handle, bool notOwned);
    // A container the host made for the caller, owned without a copy; an empty one for null.
    static BaseContainer Adopt(v7::ContainerObject* handle);
    ~BaseContainer();
    BaseContainer& operator=(const BaseContainer& other);

    int32_t ContainerId() const;
    int32_t IdAtIndex(int32_t index) const;

    bool ReadBool(int32_t id, bool defaultValue) const;
    int32_t ReadLong(int32_t id, int32_t defaultValue) const;
    float ReadReal(int32_t id, float defaultValue) const;
    Vector ReadVector(int32_t id, const Vector& defaultValue) const;
    FilePath ReadFilePath(int32_t id, const FilePath& defaultValue) const;
    BaseContainer ReadContainer(int32_t id) const;
    // A value as wide as an address (a kind of its own); 0 when missing.
    uintptr_t ReadAddress(int32_t id) const;

    int32_t WriteBool(int32_t id, bool value);
    int32_t WriteLong(int32_t id, int32_t value);
    int32_t WriteReal(int32_t id, float value);
    int32_t WriteVector(int32_t id, const Vector& value);
    int32_t WriteString(int32_t id, const String& value);
    int32_t WriteFilePath(int32_t id, const FilePath& value);
    int32_t WriteContainer(int32_t id, const BaseContainer& value);
    int32_t WriteAddress(int32_t id, uintptr_t value);

    v7::ContainerObject* Handle() const { return handle_; }
    bool NotOwned() const { return notOwned_ != 0; }

private:
    void Destruct();
    void TakeClone(const v7::ContainerObject* other);
    bool Has(int32_t id) const;

    v7::ContainerObject* handle_;
    int32_t notOwned_;
};

}  // namespace hvx7
