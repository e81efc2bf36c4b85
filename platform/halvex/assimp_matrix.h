#pragma once
// assimp's transforms in the host's form.

#include <assimp/matrix4x4.h>

#include "halvex/matrix3x4.h"

namespace halvex {

// The columns of the transform are its axes and offset.
inline Matrix3x4 ToMatrix(const aiMatrix4x4& m) {
    return {{m.a4, m.b4, m.c4}, {m.a1, m.b1, m.c1}, {m.a2, m.b2, m.c2}, {m.a3, m.b3, m.c3}};
}

}  // namespace halvex
