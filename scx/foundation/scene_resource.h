#pragma once
// The stamp interface that every scene component answers, and the stamp base behind it: the tie to
// the scene graph (a plain pointer, no reference), the stamp of the scene graph's pass in which the
// component was last visited, the write priority and a free user value.

#include <cstdint>

#include "scx/foundation/component.h"

namespace scx {

class SceneGraphInterface;

class SceneResourceInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("51B3B609-948E-4940-8CA3-820EC7F133E8");

    virtual ResultCode Initialize(SceneGraphInterface* sceneGraph) = 0;
    virtual ResultCode Stamp() = 0;
    virtual ResultCode IsStamped(uint32_t* out) = 0;
    virtual uint32_t GetPriority() = 0;
    virtual void SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) = 0;
    virtual uint32_t GetUserValue() = 0;
    virtual void SetUserValue(uint32_t value) = 0;

protected:
    ~SceneResourceInterface() = default;
};

class StampBase {
public:
    static constexpr uint32_t kDefaultPriority = 256;

    // Remembers the scene graph; no reference is taken and nothing is checked.
    ResultCode Initialize(SceneGraphInterface* sceneGraph);
    // Takes the scene graph's current stamp; ResultNotInitialized without a scene graph.
    ResultCode Stamp();
    // *out = 1 when the stamp is the scene graph's current one, else 0. ResultNotInitialized
    // without a scene graph (before the null check), ResultInvalidPointer for a null out.
    ResultCode IsStamped(uint32_t* out) const;
    uint32_t GetPriority() const { return priority_; }
    // Sets the priority; with lowerOnly 1 only when the new one is lower. `recursive` is for
    // components that pass the priority on.
    void SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly);
    uint32_t GetUserValue() const { return userValue_; }
    void SetUserValue(uint32_t value) { userValue_ = value; }

    SceneGraphInterface* SceneGraph() const { return sceneGraph_; }

private:
    SceneGraphInterface* sceneGraph_ = nullptr;
    uint32_t stamp_ = 0;
    uint32_t priority_ = kDefaultPriority;
    uint32_t userValue_ = 0;
};

// Implements the seven stamp operations of `Interface` (the stamp interface or one that begins with
// it) over an embedded StampBase. Components that do more override the operation and call the
// stamp base themselves.
template <typename Interface>
class WithStampBase : public Interface {
public:
    using Interface::Initialize;
    ResultCode Initialize(SceneGraphInterface* sceneGraph) override { return stampBase_.Initialize(sceneGraph); }
    ResultCode Stamp() override { return stampBase_.Stamp(); }
    ResultCode IsStamped(uint32_t* out) override { return stampBase_.IsStamped(out); }
    uint32_t GetPriority() override { return stampBase_.GetPriority(); }
    void SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) override {
        stampBase_.SetPriority(priority, recursive, lowerOnly);
    }
    uint32_t GetUserValue() override { return stampBase_.GetUserValue(); }
    void SetUserValue(uint32_t value) override { stampBase_.SetUserValue(value); }

protected:
    ~WithStampBase() = default;

    StampBase stampBase_;
};

}  // namespace scx
