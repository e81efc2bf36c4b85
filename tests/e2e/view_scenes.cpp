/*
 * Builds scene pieces: one function writes an object's local matrix from an offset and two turns,
 * the other adds a point lamp.
 */
#include "view_scenes.h"

#include <cmath>

#include "halvex/scene_ids.h"

namespace e2e {

void Place(halvex::Element& object, halvex::Vector3Value offset, float turnAboutY, float turnAboutX) {
    const float cy = std::cos(turnAboutY), sy = std::sin(turnAboutY);
    const float cx = std::cos(turnAboutX), sx = std::sin(turnAboutX);
    // The turn about X comes first, then the one about Y. With turnAboutY a quarter turn, the X
    // axis becomes (0, 0, -1).
    object.EditLocal() = {offset, {cy, 0, -sy}, {sy * sx, cx, cy * sx}, {sy * cx, -sx, cy * cx}};
}

halvex::Element& AddLamp(testing_support::SceneBuilder& scene, halvex::Vector3Value offset, halvex::Element* parent) {
    halvex::Element& light = scene.Add(halvex::kTypeLight, u"Lamp", parent, offset);
    halvex::WriteVector(light, halvex::kLightColor, {1.0f, 0.9f, 0.8f});
    halvex::WriteReal(light, halvex::kLightBrightness, 1.0f);
    halvex::WriteLong(light, halvex::kLightKind, halvex::kLightPoint);
    return light;
}

}  // namespace e2e
