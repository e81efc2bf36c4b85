#pragma once
// The component model: every interface begins with AddRef, Release and QueryInterface; objects are
// reference-counted, live in host memory and hand out their interfaces by identifier.

#include <atomic>
#include <cstdint>

#include "scx/foundation/component_guid.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"

namespace scx {

class ComponentBase {
public:
    static constexpr const ComponentGuid& kIid = IID_ComponentBase;

    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual ResultCode QueryInterface(const ComponentGuid* interfaceId, void** out) = 0;

protected:
    ~ComponentBase() = default;
};

// Implements the three common operations for `Derived`, which implements `Main` (the face answered
// for IID_ComponentBase) and `Others`. Each interface type names its id as `kIid`. A class that
// answers further ids with one of its faces defines `void* ExtraFace(const ComponentGuid&)`.
// `Derived` is the final class (or has a virtual destructor): Release deletes through it.
template <typename Derived, typename Main, typename... Others>
class Component : public HostAllocated, public Main, public Others... {
public:
    // The count is atomic: models are compiled and written on several threads, which share the
    // scene's palettes.
    uint32_t AddRef() override {
        return static_cast<uint32_t>(referenceCount_.fetch_add(1, std::memory_order_relaxed) + 1);
    }

    uint32_t Release() override {
        const int32_t count = referenceCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0) {
            delete static_cast<Derived*>(this);
            return 0;
        }
        return static_cast<uint32_t>(count);
    }

    ResultCode QueryInterface(const ComponentGuid* interfaceId, void** out) override {
        if (!out) return ResultInvalidPointer;
        if (!interfaceId) {
            *out = nullptr;
            return ResultInvalidPointer;
        }
        void* face = FaceFor(*interfaceId);
        *out = face;
        if (!face) return ResultUnsupported;
        AddRef();
        return ResultOk;
    }

    void* ExtraFace(const ComponentGuid&) { return nullptr; }

protected:
    Component() = default;
    ~Component() = default;

private:
    void* FaceFor(const ComponentGuid& id) {
        if (ComponentGuid::Equals(id, IID_ComponentBase) || ComponentGuid::Equals(id, Main::kIid))
            return static_cast<Main*>(this);
        void* face = nullptr;
        ((face = face ? face
                      : ComponentGuid::Equals(id, Others::kIid) ? static_cast<void*>(static_cast<Others*>(this))
                                                                : nullptr),
         ...);
        return face ? face : static_cast<Derived*>(this)->ExtraFace(id);
    }

    std::atomic<int32_t> referenceCount_{0};
};

// Releases *pointer when it is set and clears it.
template <typename T>
void ReleaseAndClear(T*& pointer) {
    if (pointer) pointer->Release();
    pointer = nullptr;
}

// The face `object` answers for IID_ComponentBase, which is the same for every face of one object;
// null for null or an object that does not answer it. No reference is kept.
inline ComponentBase* BaseFace(ComponentBase* object) {
    ComponentBase* face = nullptr;
    if (object && Succeeded(object->QueryInterface(&IID_ComponentBase, reinterpret_cast<void**>(&face))))
        face->Release();
    return face;
}

// Hands `object` out through `out` for `interfaceId`: the factory steps shared by every component.
// Takes a counted reference for the construction, queries, and drops the construction reference,
// which destroys the object when the query failed.
template <typename T>
ResultCode HandOutNew(T* object, const ComponentGuid* interfaceId, void** out) {
    if (!object) return ResultOutOfMemory;
    object->AddRef();
    const ResultCode result = object->QueryInterface(interfaceId, out);
    object->Release();
    return result;
}

// The factory of an ordinary component: a new default-constructed T for every request.
template <typename T>
ResultCode CreateComponentInstance(const ComponentGuid* interfaceId, void** out) {
    if (!out) return ResultInvalidPointer;
    return HandOutNew(new T(), interfaceId, out);
}

// The factory of a single-instance component: T keeps `static T* instance_`, sets it in its
// constructor and clears it in its destructor, so a later request after the last release builds a
// fresh object.
template <typename T>
ResultCode CreateSingleInstance(const ComponentGuid* interfaceId, void** out) {
    if (!out) return ResultInvalidPointer;
    if (T::instance_) return T::instance_->QueryInterface(interfaceId, out);
    return HandOutNew(new T(), interfaceId, out);
}

}  // namespace scx
