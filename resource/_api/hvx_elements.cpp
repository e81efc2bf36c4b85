/*
 * Host elements, tags, selections and channels are worked on through function tables the host
 * supplies: a call takes the table from HostTables(), picks a typed entry with Get and hands over
 * the raw pointers it was given. The tables must therefore be stored before anything here runs.
 * Parameter identifiers take another path, through the description library, which is looked up
 * separately and may be absent. Settings and names cross as the storage of wrapper objects, so
 * callers do not handle the host's own records for them.
 */
#include "hvx_elements.h"

#include "hvx_hostlibrary.h"
#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

template <typename Entry>
typename Entry::Function DescriptionEntry() {
    // The entry's own byte offset goes into the lookup, so a library too short to hold this entry
    // gives null just as a missing library does.
    const HostLibraryTable library = DescriptionLibrary(static_cast<int32_t>(Entry::kByteOffset));
    return library ? halvex::LibraryEntry<Entry>(library) : nullptr;
}

template <typename Entry, typename... Args>
void CallDescription(Args... args) {
    // Without the entry the call does nothing and the caller gets no sign of it.
    if (const auto entry = DescriptionEntry<Entry>()) entry(args...);
}

}  // namespace

void FreeElement(HostElement*& element) {
    // Only the variable passed in is cleared. Other copies of the pointer, and pointers to
    // elements below it, keep their old addresses and must not be used afterwards.
    HostTables()->BaseList()->Get<halvex::baselist::Free>()(element);
    element = nullptr;
}

uint8_t* BaseSelect::ToFlagArray(const HostSelection* selection, int32_t elementCount) {
    return HostTables()->Selection()->Get<halvex::selection::ToFlagArray>()(selection, elementCount);
}

HostElement* AllocateDataTag(int32_t type, int32_t count) {
    return HostTables()->Tag()->Get<halvex::tag::Allocate>()(type, 0, count);
}

HostElement* AllocateTag(int32_t type) { return AllocateDataTag(type, 0); }

void BaseSelect::Select(HostSelection* selection, int32_t index) {
    HostTables()->Selection()->Get<halvex::selection::Select>()(selection, index);
}

bool BaseSelect::ReadSegment(const HostSelection* selection, int32_t segment, int32_t* first, int32_t* last) {
    // Any nonzero answer becomes true, so a caller can raise the segment number until false. Both
    // ends count: first 4 and last 6 cover three elements.
    return HostTables()->Selection()->Get<halvex::selection::ReadSegment>()(selection, segment, first, last) != 0;
}

void* BaseTag::ElementData(HostElement* tag) { return HostTables()->Tag()->Get<halvex::tag::ElementData>()(tag); }

int32_t BaseTag::ElementCount(const HostElement* tag) {
    return HostTables()->Tag()->Get<halvex::tag::ElementCount>()(tag);
}

HostSelection* BaseTag::ReadSelection(const HostElement* tag) {
    return HostTables()->Tag()->Get<halvex::tag::ReadSelection>()(tag);
}

HostElement* TextureTag::Material(const HostElement* tag) {
    return HostTables()->TextureTag()->Get<halvex::texturetag::Material>()(tag);
}

// The host's code is returned unchanged, and success is 0, so a plain truth test on the result
// reads it backwards.
int32_t BaseChannel::BeginSampling(HostChannel* channel, const void* parameters) {
    return HostTables()->Channel()->Get<halvex::channel::BeginSampling>()(channel, parameters);
}

void BaseChannel::EndSampling(HostChannel* channel) {
    HostTables()->Channel()->Get<halvex::channel::EndSampling>()(channel);
}

void BaseChannel::ReadData(const HostChannel* channel, BaseContainer* into) {
    // The host fills a fresh container that then replaces the caller's, so entries held there
    // before do not mix with the channel's.
    BaseContainer data;
    HostTables()->Channel()->Get<halvex::channel::ReadData>()(channel, data.Storage());
    *into = data;
}

int32_t BaseChannel::IsUsable(const HostChannel* channel) {
    return HostTables()->Channel()->Get<halvex::channel::IsUsable>()(channel);
}

ParameterId::ParameterId(int32_t id) {
    // The record must be constructed before a level is added to it. Without the library both calls
    // do nothing and storage_ keeps its zero initialisation.
    CallDescription<halvex::description::ConstructId>(&storage_);
    AddLevel(id);
}

ParameterId::~ParameterId() { CallDescription<halvex::description::DestructId>(&storage_); }

void ParameterId::AddLevel(int32_t id) { CallDescription<halvex::description::AddIdLevel>(&storage_, id); }

namespace BaseList {

// Changes to the returned container reach the element only through WriteSettings.
BaseContainer ReadSettings(const HostElement* element) {
    BaseContainer settings;
    HostTables()->BaseList()->Get<halvex::baselist::ReadSettings>()(element, settings.Storage());
    return settings;
}

void WriteSettings(HostElement* element, const BaseContainer& settings, int32_t flags) {
    HostTables()->BaseList()->Get<halvex::baselist::WriteSettings>()(element, settings.Storage(), flags);
}

}  // namespace BaseList

namespace ListNode {
namespace {
const halvex::ListNodeFunctions& Nodes() { return *HostTables()->ListNode(); }
}  // namespace

// Test the answer for null, then place the copy with one of the insert calls or release it with
// FreeElement.
HostElement* Clone(const HostElement* element, int32_t flags) {
    return Nodes().Get<halvex::listnode::Clone>()(element, flags, nullptr);
}

HostElement* Next(const HostElement* element) { return Nodes().Get<halvex::listnode::Next>()(element); }

HostElement* Parent(const HostElement* element) { return Nodes().Get<halvex::listnode::Parent>()(element); }

HostElement* FirstChild(const HostElement* element) { return Nodes().Get<halvex::listnode::FirstChild>()(element); }

void InsertAfter(HostElement* element, HostElement* previous) {
    Nodes().Get<halvex::listnode::InsertAfter>()(element, previous);
}

// Repeated calls reverse the order: inserting A and then B leaves B before A, while
// InsertUnderLast leaves A before B.
void InsertUnder(HostElement* element, HostElement* parent) {
    Nodes().Get<halvex::listnode::InsertUnder>()(element, parent);
}

void InsertUnderLast(HostElement* element, HostElement* parent) {
    Nodes().Get<halvex::listnode::InsertUnderLast>()(element, parent);
}

// The caller has to insert the element again or free it. A walk over siblings should read Next
// before removing the current one.
void Remove(HostElement* element) { Nodes().Get<halvex::listnode::Remove>()(element); }

HostElement* TagOwner(const HostElement* tag) { return Nodes().Get<halvex::listnode::TagOwner>()(tag); }

String Name(const HostElement* element) { return String::FromHandle(Nodes().Get<halvex::listnode::Name>()(element)); }

void SetName(HostElement* element, const String& name) {
    Nodes().Get<halvex::listnode::SetName>()(element, name.Storage());
}

}  // namespace ListNode

// The read goes through the list-node table although the identifier was built by the description
// library, so the call is made even when that library is absent and the identifier is empty.
int32_t ReadParameter(const HostElement* element, const ParameterId& id, DataValue* value) {
    return HostTables()->ListNode()->Get<halvex::listnode::ReadParameter>()(element, id.Storage(), value->Storage(), 0);
}

}  // namespace hvx
