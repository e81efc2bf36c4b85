#pragma once
// The pieces of the scenes the view references show: objects placed and turned, and the lamp that
// lights them.

#include "document.h"
#include "support/scene_builder.h"

namespace e2e {

// Host matrices: axes as columns; the host's cameras look along +z.
void Place(halvex::Element& object, halvex::Vector3Value offset, float turnAboutY = 0.0f, float turnAboutX = 0.0f);

// A point light of the references' colour and brightness at the offset, below `parent` or at the
// top level.
halvex::Element& AddLamp(testing_support::SceneBuilder& scene, halvex::Vector3Value offset,
                         halvex::Element* parent = nullptr);

}  // namespace e2e
