#pragma once
// Elements of host documents: freeing them, tags, selections, material channels and the parameter
// reads of the description library.

#include <cstdint>

#include "halvex/scene.h"
#include "hvx_basecontainer.h"
#include "hvx_datavalue.h"

namespace hvx {

using halvex::HostChannel;
using halvex::HostElement;
using halvex::HostSelection;

// Frees the element with everything below it; the variable becomes null.
void FreeElement(HostElement*& element);

// A new tag of the type with `count` elements of data, or null; not yet on an object.
HostElement* AllocateDataTag(int32_t type, int32_t count);
HostElement* AllocateTag(int32_t type);

namespace BaseList {
// A copy of the element's settings.
BaseContainer ReadSettings(const HostElement* element);
void WriteSettings(HostElement* element, const BaseContainer& settings, int32_t flags);
}  // namespace BaseList

namespace ListNode {
// A free copy of the element, or null; flags as the host's clone call takes them.
HostElement* Clone(const HostElement* element, int32_t flags);
// The next sibling; for a tag, the object's next tag.
HostElement* Next(const HostElement* element);
// Null at the top level.
HostElement* Parent(const HostElement* element);
HostElement* FirstChild(const HostElement* element);
// The element goes right after `previous`, under the same parent.
void InsertAfter(HostElement* element, HostElement* previous);
// The element goes under the parent, before its first child.
void InsertUnder(HostElement* element, HostElement* parent);
// The element goes under the parent, after its last child.
void InsertUnderLast(HostElement* element, HostElement* parent);
// Takes the element out of its hierarchy; it stays alive.
void Remove(HostElement* element);
// The object a tag is on.
HostElement* TagOwner(const HostElement* tag);
String Name(const HostElement* element);
void SetName(HostElement* element, const String& name);
}  // namespace ListNode

namespace BaseSelect {
void Select(HostSelection* selection, int32_t index);
// Segment n of the selected ranges, inclusive; false past the last.
bool ReadSegment(const HostSelection* selection, int32_t segment, int32_t* first, int32_t* last);
// One flag byte per element; the caller frees the array with MemFreeAndClear.
uint8_t* ToFlagArray(const HostSelection* selection, int32_t elementCount);
}  // namespace BaseSelect

namespace BaseTag {
HostSelection* ReadSelection(const HostElement* tag);
// The tag's per-element data, and how many elements it holds.
void* ElementData(HostElement* tag);
int32_t ElementCount(const HostElement* tag);
}  // namespace BaseTag

namespace TextureTag {
HostElement* Material(const HostElement* tag);
}  // namespace TextureTag

namespace BaseChannel {
// 0 means ready to be sampled.
int32_t BeginSampling(HostChannel* channel, const void* parameters);
void EndSampling(HostChannel* channel);
// The channel's settings, copied into the container.
void ReadData(const HostChannel* channel, BaseContainer* into);
int32_t IsUsable(const HostChannel* channel);
}  // namespace BaseChannel

// A parameter identifier of the description library; without the library it stays empty.
class ParameterId {
public:
    explicit ParameterId(int32_t id);
    ~ParameterId();
    ParameterId(const ParameterId&) = delete;
    ParameterId& operator=(const ParameterId&) = delete;

    void AddLevel(int32_t id);
    const halvex::ParameterIdStorage* Storage() const { return &storage_; }

private:
    halvex::ParameterIdStorage storage_{};
};

// The element's parameter into the value; the host's answer.
int32_t ReadParameter(const HostElement* element, const ParameterId& id, DataValue* value);

}  // namespace hvx
