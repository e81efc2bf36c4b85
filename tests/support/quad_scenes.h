#pragma once
// Scene files of one quad from (-1, -1, -4) to (1, 1, -4), each giving its texture coordinates in its
// format's own convention so that the bottom left corner of the picture lies at (-1, -1): OBJ,
// Collada, FBX, 3DS, AC3D, PLY and SMD count v up from the bottom of the picture, glTF and DirectX
// down from its top.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct QuadScene {
    std::string format;                                      // a name of the format for the tests
    std::string scene;                                       // the scene file's name
    std::vector<std::pair<std::string, std::string>> files;  // name and bytes, the scene file among them
};
inline void PrintTo(const QuadScene& scene, std::ostream* out) { *out << scene.scene; }

// OBJ, Collada and glTF, whose quad shows the picture "quarters.png" beside the scene file through
// the material "Quarters", on the node "Quad".
const std::vector<QuadScene>& TexturedQuadScenes();
// The quad in further formats, for its texture coordinates.
const std::vector<QuadScene>& QuadScenesOfMoreFormats();

}  // namespace testing_support
