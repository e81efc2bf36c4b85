#pragma once
// Scene items the scene tests keep in palettes: stamped components with a second face, counted
// while they live.

#include "scx/foundation/component.h"
#include "scx/foundation/scene_resource.h"

namespace scene_testing {

// A second interface, so that a test can hand a palette some face other than the main one.
class SecondFace : public scx::ComponentBase {
public:
    static constexpr scx::ComponentGuid kIid = scx::MakeGuid("5CE7E57A-0000-4000-8000-000000000002");

protected:
    ~SecondFace() = default;
};

class TestItem final
    : public scx::Component<TestItem, scx::WithStampBase<scx::SceneResourceInterface>, SecondFace> {
public:
    TestItem() { ++alive; }
    ~TestItem() { --alive; }

    // A new item holding one reference for the caller.
    static TestItem* Make() {
        auto* item = new TestItem();
        item->AddRef();
        return item;
    }
    scx::SceneResourceInterface* Main() { return this; }
    SecondFace* Second() { return this; }

    static inline int alive = 0;
};

}  // namespace scene_testing
