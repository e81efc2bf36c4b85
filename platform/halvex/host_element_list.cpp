// Element lists: records the host gives out and fills with the document's selected objects.
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "document.h"
#include "host_scene.h"

namespace halvex {
namespace {

// Pairs the record that callers hold with the storage behind it. The record's pointer leads into
// the vector's buffer, so after a change to elements the record is stale until Publish runs.
struct ElementList {
    HostElementList record{0, nullptr};
    std::vector<HostElement*> elements;

    void Publish() {
        record.count = static_cast<int32_t>(elements.size());
        record.elements = elements.data();
    }
};

class ElementLists {
public:
    ElementLists() {
        Host::Instance().OnReset([this] {
            std::lock_guard lock(mutex_);
            lists_.clear();
        });
    }

    HostElementList* Add() {
        // The record lives in host memory so that failure injection reaches it.
        void* block = Host::Instance().Allocate(1);
        if (!block) return nullptr;
        // The one-byte block only asks the allocator whether it would fail: it goes straight back,
        // and the list comes from make_unique. A refusal gives null before anything is registered
        // or counted.
        Host::Instance().Free(block);
        auto list = std::make_unique<ElementList>();
        HostElementList* record = &list->record;
        std::lock_guard lock(mutex_);
        // The key is the address of the record inside the heap-allocated list. Moving the
        // unique_ptr or rehashing the map leaves that address unchanged.
        lists_.emplace(record, std::move(list));
        Host::Instance().CountObject(1);
        return record;
    }

    // Looks the pointer up by address without reading through it, so a stale or foreign record
    // ends in a recorded fault and null.
    ElementList* Find(const HostElementList* record) {
        std::lock_guard lock(mutex_);
        const auto found = lists_.find(record);
        if (found != lists_.end()) return found->second.get();
        Host::Instance().RecordFault("call with an element list the host did not give out");
        return nullptr;
    }

    void Remove(HostElementList* record) {
        if (!record || !Find(record)) return;
        // Locked only after Find has returned, because Find takes the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        lists_.erase(record);
        Host::Instance().CountObject(-1);
    }

private:
    std::mutex mutex_;
    std::unordered_map<const HostElementList*, std::unique_ptr<ElementList>> lists_;
};

ElementLists& Lists() {
    static ElementLists lists;
    return lists;
}

HostElementList* NewList() { return Lists().Add(); }
void FreeList(HostElementList* list) { Lists().Remove(list); }

void CollectActive(const HostElement* self, HostElementList* record, int32_t) {
    const Element* document = AsElement(self);
    // A null record skips Find and so records no fault.
    ElementList* list = record ? Lists().Find(record) : nullptr;
    if (!document || document->kind != ElementKind::kDocument || !list) return;
    list->elements.clear();
    for (Element* object : SelectedObjects(*document)) list->elements.push_back(AsHandle(object));
    // Must follow the last push_back, since growth can move the buffer.
    list->Publish();
}

}  // namespace

void InstallElementListFunctions(ListNodeFunctions& listNode, DocumentFunctions& documents) {
    listNode.Set<listnode::NewElementList>(&NewList);
    listNode.Set<listnode::FreeElementList>(&FreeList);
    documents.Set<document::CollectActiveObjects>(&CollectActive);
}

}  // namespace halvex
