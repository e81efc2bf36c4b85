#pragma once
// The orthographic cameras of a Collada file. assimp reads their size as a field of view and drops
// the projection, so the import reads them from the file itself.

#include <map>
#include <string>

namespace halvex {

// Half the width and half the height the camera sees (Collada's xmag and ymag); 0 when not given.
struct OrthographicSize {
    float halfWidth = 0;
    float halfHeight = 0;
};

// By the id and by the name of every node that instances an orthographic camera (assimp names a
// node, and its camera, after one of them). Empty for a file that cannot be read.
std::map<std::string, OrthographicSize> ColladaOrthographicCameras(const std::string& path);

}  // namespace halvex
