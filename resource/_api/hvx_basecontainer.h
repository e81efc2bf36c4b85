#pragma once
// Host settings containers: typed values by id, built by the host in the record the container holds.
// Every reader answers its default, without asking the host for the value, when the id is absent.

#include <cstdint>

#include "halvex/families.h"
#include "hvx_basetime.h"
#include "hvx_filename.h"
#include "hvx_string.h"

namespace hvx {

class BaseContainer {
public:
    // Container id -1.
    BaseContainer();
    explicit BaseContainer(int32_t id);
    BaseContainer(const BaseContainer& other);
    // A copy of a container the host holds.
    explicit BaseContainer(const halvex::HostContainer& other);
    ~BaseContainer();
    BaseContainer& operator=(const BaseContainer& other);

    int32_t ContainerId() const;
    void SetContainerId(int32_t id);
    // -1 when absent.
    int32_t IndexOfId(int32_t id) const;

    bool ReadBool(int32_t id, bool fallback) const;
    int32_t ReadLong(int32_t id, int32_t fallback) const;
    float ReadReal(int32_t id, float fallback) const;
    halvex::Vector3Value ReadVector(int32_t id, const halvex::Vector3Value& fallback) const;
    String ReadString(int32_t id, const String& fallback) const;
    FilePath ReadFilePath(int32_t id, const FilePath& fallback) const;
    BaseTime ReadTime(int32_t id, const BaseTime& fallback) const;

    void WriteBool(int32_t id, bool value);
    void WriteLong(int32_t id, int32_t value);
    void WriteReal(int32_t id, float value);
    void WriteTime(int32_t id, const BaseTime& time);
    void WriteVector(int32_t id, const halvex::Vector3Value& vector);
    void WriteString(int32_t id, const String& text);
    // A copy of the other container goes under the id.
    void WriteContainer(int32_t id, const BaseContainer& other);
    // A copy of the container under the id; an empty one when there is none.
    BaseContainer ReadContainer(int32_t id) const;

    // -1 past the last value.
    int32_t IdAtIndex(int32_t index) const;
    // halvex::ContainerValueType; 0 for an absent id.
    int32_t ValueTypeOf(int32_t id) const;

    // The linked element when it still lives and is of the type (0: any); null otherwise.
    halvex::HostElement* ReadLink(int32_t id, const halvex::HostElement* document, int32_t type) const;
    halvex::HostElement* ReadObjectLink(int32_t id, const halvex::HostElement* document) const;
    void WriteLink(int32_t id, const halvex::HostElement* element);

    // Every value of the other replaces or joins this container's.
    void MergeFrom(const BaseContainer& other);

    halvex::HostContainer* Storage() { return &storage_; }
    const halvex::HostContainer* Storage() const { return &storage_; }

private:
    bool Has(int32_t id) const { return IndexOfId(id) >= 0; }

    halvex::ContainerStorage storage_;
};

}  // namespace hvx
