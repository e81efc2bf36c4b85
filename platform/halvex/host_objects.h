#pragma once
// Host objects behind a plug-in's storage record: word 0 points to the object the host built there,
// and is null before construction and after destruction. Handles are records the host allocated
// itself; a registry per family tells the handles it gave out from everything else.

#include <mutex>
#include <unordered_set>
#include <utility>

#include "host.h"

namespace halvex {

template <typename Object, typename Storage, typename... Args>
Object& EmplaceObject(Storage* storage, Args&&... args) {
    *storage = Storage{};
    auto* object = new Object(std::forward<Args>(args)...);
    storage->words[0] = object;
    Host::Instance().CountObject(1);
    return *object;
}

template <typename Storage, typename Object>
void ConstructObject(Storage* storage, Object object) {
    EmplaceObject<Object>(storage, std::move(object));
}

template <typename Object, typename Storage>
void DestructObject(Storage* storage) {
    auto* object = static_cast<Object*>(storage->words[0]);
    if (!object) {
        Host::Instance().RecordFault("host object destroyed twice or never constructed");
        return;
    }
    delete object;
    storage->words[0] = nullptr;
    Host::Instance().CountObject(-1);
}

// The object in a record; a record without one is a fault, answered with a blank scratch object.
template <typename Object, typename Storage>
Object& ObjectIn(const Storage* storage) {
    if (auto* object = static_cast<Object*>(storage->words[0])) return *object;
    Host::Instance().RecordFault("host object used before construction or after destruction");
    thread_local Object scratch;
    scratch = Object{};
    return scratch;
}

class HandleRegistry {
public:
    HandleRegistry() {
        Host::Instance().OnReset([this] {
            std::lock_guard lock(mutex_);
            given_.clear();
        });
    }

    // Host storage for one record, zeroed and recorded as given out; null when memory is short.
    template <typename Storage>
    Storage* AllocateRecord(std::size_t size) {
        void* block = Host::Instance().Allocate(size < sizeof(Storage) ? sizeof(Storage) : size);
        if (block) {
            std::lock_guard lock(mutex_);
            given_.insert(block);
        }
        return static_cast<Storage*>(block);
    }

    template <typename Storage, typename Object>
    Storage* NewHandle(Object object) {
        return EmplaceHandle<Storage, Object>(std::move(object));
    }

    // A record given out here with the object built from the arguments in it; null without memory.
    template <typename Storage, typename Object, typename... Args>
    Storage* EmplaceHandle(Args&&... args) {
        Storage* handle = AllocateRecord<Storage>(sizeof(Storage));
        if (handle) EmplaceObject<Object>(handle, std::forward<Args>(args)...);
        return handle;
    }

    // The object in a record given out here and not yet released; null, with a fault, for any
    // other handle.
    template <typename Object, typename Storage>
    Object* Live(const Storage* handle) {
        if (handle && Knows(handle)) return static_cast<Object*>(handle->words[0]);
        Host::Instance().RecordFault("call with a handle that is not a live host object of its kind");
        return nullptr;
    }

    // Destroys the object in a record given out here, if one is built, and frees the record.
    template <typename Object, typename Storage>
    void Release(Storage* handle) {
        if (!handle) return;
        if (!Forget(handle)) {
            Host::Instance().RecordFault("handle freed twice or never given out");
            return;
        }
        if (handle->words[0]) DestructObject<Object>(handle);
        Host::Instance().Free(handle);
    }

private:
    bool Knows(const void* handle) {
        std::lock_guard lock(mutex_);
        return given_.contains(handle);
    }
    bool Forget(void* handle) {
        std::lock_guard lock(mutex_);
        return given_.erase(handle) > 0;
    }

    std::mutex mutex_;
    std::unordered_set<const void*> given_;
};

}  // namespace halvex
