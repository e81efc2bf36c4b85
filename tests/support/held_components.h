#pragma once
// Components a scene test makes by class id and keeps until it lets them all go, and their places in
// the scene's palettes.

#include <gtest/gtest.h>

#include <vector>

#include "scx/foundation/component_registry.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/scene/palette.h"

namespace testing_support {

// Stores `item` under `name` in the palette and answers its index.
inline uint32_t PlaceInPalette(scx::PaletteInterface& palette, const char* name, scx::ComponentBase* item) {
    uint32_t index = 0;
    EXPECT_EQ(palette.Add(name, &index), scx::ResultOk);
    EXPECT_EQ(palette.SetResourcePtr(index, item), scx::ResultOk);
    return index;
}

class HeldComponents {
public:
    // A component made by class id, initialised with the scene and kept until ReleaseAll.
    template <typename T>
    T* Make(const scx::ComponentGuid& classId, scx::SceneGraphInterface* scene) {
        T* made = nullptr;
        EXPECT_EQ(scx::CreateComponent(classId, &made), scx::ResultOk);
        if (!made) return nullptr;
        held_.push_back(made);
        EXPECT_EQ(made->Initialize(scene), scx::ResultOk);
        return made;
    }

    void ReleaseAll() {
        for (scx::ComponentBase* component : held_) component->Release();
        held_.clear();
    }

private:
    std::vector<scx::ComponentBase*> held_;
};

}  // namespace testing_support
