/*
 * Holds the parameters of the box, sphere and cylinder generators. Setters check their index or
 * range and store through Change, while angles are kept in radians and converted to degrees only
 * at the interface. The sphere and the cylinder also keep a revolution step count derived from
 * their angles, so MatchRevolution has to run after whatever that count depends on has changed.
 */
#include "scx/scene/solid_generators.h"

#include <cmath>

namespace scx {

namespace {

constexpr double kPi = 3.14159265358979323846;
// What the sphere's and the cylinder's angle getters multiply by.
constexpr float kSphereDegreesPerRadian = 57.29578f;
constexpr double kCylinderDegreesPerRadian = 180.0 / kPi;
// Revolution steps of a full turn of the cylinder.
constexpr uint32_t kCylinderSidesPerTurn = 24;

float Radians(float degrees) { return float(double(degrees) * kPi / 180.0); }

// Steps for the turn from start to end at `perTurn` steps a full turn; at least one.
uint32_t StepsFor(float start, float end, double perTurn) {
    // Half a turn at 24 steps gives 12. The small deduction absorbs float rounding: 360 degrees
    // stored as a float lies slightly above 2 pi and would otherwise round up to 25. The absolute
    // difference gives the same count when the end lies before the start.
    const double steps = std::ceil(double(std::fabs(end - start)) / (2.0 * kPi) * perTurn - 1e-3);
    return steps < 1.0 ? 1 : uint32_t(steps);
}

}  // namespace

ResultCode CSCXBoxGenerator::SetFace(uint32_t face, uint8_t built) {
    if (face >= BoxShape::kFaceCount) return ResultOutOfRange;
    // Reducing the flag to 0 or 1 means that passing 5 for a face already built is no change.
    return Change(shape_.faces[face], uint8_t(built ? 1 : 0));
}

ResultCode CSCXBoxGenerator::SetSize(uint32_t axis, float size) {
    if (axis >= 3) return ResultOutOfRange;
    return Change(shape_.size[axis], size);
}

ResultCode CSCXBoxGenerator::SetDivisions(uint32_t axis, uint32_t count) {
    if (axis >= 3) return ResultOutOfRange;
    return Change(shape_.vertices[axis], count);
}

// The defaults go straight into shape_, since Change refuses values while there is no model data.
// MatchRevolution comes last because it reads the segments and both angles.
CSCXSphereGenerator::CSCXSphereGenerator() {
    shape_.radius = 25.0f;
    shape_.profile.segments = 20;
    shape_.revolutionStart = 0.0f;
    shape_.revolutionEnd = primitive_angle::kFullTurn;
    MatchRevolution();
}

void CSCXSphereGenerator::MatchRevolution() {
    // Twice the pole-to-pole segments go round a full turn: 20 segments give 40 steps, or 10 for a
    // turn of 90 degrees.
    shape_.revolutionSegments = StepsFor(shape_.revolutionStart, shape_.revolutionEnd, 2.0 * shape_.profile.segments);
}

float CSCXSphereGenerator::GetStartAngle() { return shape_.revolutionStart * kSphereDegreesPerRadian; }
float CSCXSphereGenerator::GetEndAngle() { return shape_.revolutionEnd * kSphereDegreesPerRadian; }

// `angle` refers to the start or end field inside shape_. The steps are derived from what shape_
// then holds, so recomputing them is right even when Change refused the value.
ResultCode CSCXSphereGenerator::Turn(float& angle, float degrees) {
    const ResultCode result = Change(angle, Radians(degrees));
    MatchRevolution();
    return result;
}

ResultCode CSCXSphereGenerator::SetResolution(uint32_t segments) {
    if (segments < 1) return ResultOutOfRange;
    const ResultCode result = Change(shape_.profile.segments, segments);
    // The segment count also sets the steps round the axis: going from 20 to 8 takes a full turn
    // from 40 steps to 16.
    MatchRevolution();
    return result;
}

CSCXCylinderGenerator::CSCXCylinderGenerator() {
    shape_.topCap = shape_.bottomCap = 1;
    shape_.topRadius = shape_.bottomRadius = 25.0f;
    shape_.height = 50.0f;
    shape_.profile.segments = 2;
    shape_.revolutionStart = 0.0f;
    shape_.revolutionEnd = primitive_angle::kFullTurn;
    MatchRevolution();
}

void CSCXCylinderGenerator::MatchRevolution() {
    // The steps per turn are fixed here, so 90 degrees gives 6 whatever the segments along the
    // height; SetSegmentCount therefore has no need to call this.
    shape_.revolutionSegments = StepsFor(shape_.revolutionStart, shape_.revolutionEnd, kCylinderSidesPerTurn);
}

uint8_t CSCXCylinderGenerator::GetEnd(uint32_t end) {
    return end == 0 ? shape_.topCap : end == 1 ? shape_.bottomCap : 0;
}

ResultCode CSCXCylinderGenerator::SetEnd(uint32_t end, uint8_t closed) {
    if (end > 1) return ResultOutOfRange;
    // The conditional yields the chosen field itself, not a copy, so Change writes into shape_.
    return Change(end == 0 ? shape_.topCap : shape_.bottomCap, uint8_t(closed ? 1 : 0));
}

float CSCXCylinderGenerator::GetDimension(uint32_t dimension) {
    switch (dimension) {
        case 0: return shape_.topRadius;
        case 1: return shape_.bottomRadius;
        case 2: return shape_.height;
        default: return 0.0f;
    }
}

// The numbering must stay in step with GetDimension, which reads the same fields by the same
// indices.
ResultCode CSCXCylinderGenerator::SetDimension(uint32_t dimension, float value) {
    switch (dimension) {
        case 0: return Change(shape_.topRadius, value);
        case 1: return Change(shape_.bottomRadius, value);
        case 2: return Change(shape_.height, value);
        default: return ResultOutOfRange;
    }
}

// Multiplies in double and rounds once at the end, whereas the sphere works in float, so the same
// stored angle may differ in its last digits between the two.
float CSCXCylinderGenerator::GetStartAngle() { return float(shape_.revolutionStart * kCylinderDegreesPerRadian); }
float CSCXCylinderGenerator::GetEndAngle() { return float(shape_.revolutionEnd * kCylinderDegreesPerRadian); }

ResultCode CSCXCylinderGenerator::Turn(float& angle, float degrees) {
    const ResultCode result = Change(angle, Radians(degrees));
    MatchRevolution();
    return result;
}

ResultCode CSCXCylinderGenerator::SetSegmentCount(uint32_t segments) {
    if (segments < 1) return ResultOutOfRange;
    return Change(shape_.profile.segments, segments);
}

ResultCode CreateBoxGenerator(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXBoxGenerator>(interfaceId, out);
}

ResultCode CreateSphereGenerator(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXSphereGenerator>(interfaceId, out);
}

ResultCode CreateCylinderGenerator(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXCylinderGenerator>(interfaceId, out);
}

}  // namespace scx
