#pragma once
// The render-layer calls of the debug overlays, as the recording layer logs them.

#include <string>
#include <vector>

namespace scene_testing {

using CallTexts = std::vector<std::string>;

inline const std::string kIdentityModelMatrix = "SetModelMatrix((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1))";

inline CallTexts Then(CallTexts first, const CallTexts& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// `drawn` with lighting and texture unit 0 switched off around it.
inline CallTexts Unlit(const CallTexts& drawn) {
    return Then(Then({"Disable(2, 0)", "Disable(3, 0)"}, drawn), {"Enable(3, 0)", "Enable(2, 0)"});
}

// A grey world-space sphere of this radius around the origin.
inline CallTexts OriginSphere(const std::string& radius) {
    return Then({kIdentityModelMatrix},
                Unlit({"SetCurrentColor((0.5, 0.5, 0.5, 1))", "GetModelMatrix(out)", kIdentityModelMatrix,
                       "DrawSphere(" + radius + ", 10, 10)", kIdentityModelMatrix}));
}

// The axes at a node's world matrix, set first by `placement`.
inline CallTexts Axes(const std::string& placement) {
    return Then({placement}, Unlit({"SetCurrentColor((1, 0, 0, 1))", "DrawLines((0, 0, 0)-(100, 0, 0))",
                                    "SetCurrentColor((0, 1, 0, 1))", "DrawLines((0, 0, 0)-(0, 100, 0))",
                                    "SetCurrentColor((0, 0, 1, 1))", "DrawLines((0, 0, 0)-(0, 0, 100))"}));
}

}  // namespace scene_testing
