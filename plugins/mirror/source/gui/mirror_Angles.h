#pragma once
// Rotation angles (heading, pitch, bank) of a matrix, and the choice between the two angle triples
// that give the same rotation.

#include "mirror_Matrix.h"

namespace rigflip {

struct AngleTriple {
    double h = 0;
    double p = 0;
    double b = 0;
};

AngleTriple MatrixAxesToAngles(const Vector& x, const Vector& y, const Vector& z);
AngleTriple MatrixToAngles(const Matrix3x4& m);
// Moves angle within [reference - pi, reference + pi) by whole turns; answers angle - reference.
double WrapAngleNear(double reference, double& angle);
// The triple or its equivalent (h + pi, pi - p, b + pi), each wrapped near the reference, whichever
// lies closer in summed absolute difference (the first on a tie).
AngleTriple ClosestAngleTriple(const AngleTriple& reference, const AngleTriple& angles);
// The rotation a reflected frame is given: its angles turned half around z, closest to zero.
AngleTriple MirroredFrameAngles(const Matrix3x4& reflected);

inline Vector ToVector(const AngleTriple& a) {
    return {static_cast<float>(a.h), static_cast<float>(a.p), static_cast<float>(a.b)};
}

}  // namespace rigflip
