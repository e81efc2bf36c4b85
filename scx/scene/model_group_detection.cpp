// The model group's pair detection: sphere tests over sub-steps, then the shapes' tests and the
// pairs' contact computations.

#include <cfloat>
#include <cmath>

#include "scx/scene/bounding_hierarchy.h"
#include "scx/scene/model_group.h"
#include "scx/scene/model_group_models.h"
#include "scx/scene/model_pair_list.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/primitive_tests.h"
#include "scx/scene/proximity_math.h"

namespace scx {
namespace {

using namespace proximity_math;

// Sub-steps a pair is cut into at most: a tiny model moving far would otherwise be tested
// billions of times.
constexpr uint32_t kMostSubSteps = 65536;

// What a model brings to the detection.
struct Participant {
    ModelNodeInterface* model = nullptr;
    ProximityParameters* parameters = nullptr;
    BoundingHierarchy* hierarchy = nullptr;
    ProximityShape shape = ProximityShapeSphere;
    uint32_t pairFlag = 0;
    Matrix4 start, end;
    Vector3 centre;
    float radius = 0.0f;
    Vector3 motion;
    uint32_t subSteps = 1;
};

enum class Taking { kPart, kSkipped };

// How a pair's contact is found, by the two shapes.
enum class ContactKind {
    kSphere,                // spheres only: no further test
    kDistanceSphereFirst,   // the first model's sphere against the second's box
    kDistanceSphereSecond,  // the second model's sphere against the first's box
    kBox,                   // the root boxes
    kTriangles,             // the triangles of two meshes
    kNone,                  // an unknown shape
};

// The order of the tests matters. Once mesh with mesh and the two sphere-box cases are gone, a
// remaining box faces a box or a mesh and gives kBox; what is left has a sphere in it, so sphere
// with mesh is settled by the spheres alone. The first check relies on ProximityShapeMesh being
// the highest valid value.
ContactKind KindOf(ProximityShape a, ProximityShape b) {
    if (a > ProximityShapeMesh || b > ProximityShapeMesh) return ContactKind::kNone;
    if (a == ProximityShapeMesh && b == ProximityShapeMesh) return ContactKind::kTriangles;
    if (a == ProximityShapeSphere && b == ProximityShapeBox) return ContactKind::kDistanceSphereFirst;
    if (a == ProximityShapeBox && b == ProximityShapeSphere) return ContactKind::kDistanceSphereSecond;
    if (a == ProximityShapeBox || b == ProximityShapeBox) return ContactKind::kBox;
    return ContactKind::kSphere;
}

// Fills `out` for a model; kSkipped for one too small, disabled or unprepared.
ResultCode Describe(ModelNodeInterface* model, Participant& out, Taking& taking) {
    taking = Taking::kSkipped;
    Vector4 sphere;
    model->GetBoundingSphere(&sphere);
    // The negated comparison skips a NaN radius as well as a zero or negative one.
    if (!(sphere.w >= FLT_MIN)) return ResultOk;
    ProximityParameters* parameters = ParametersOf(model);
    ModelResourceInterface* resource = parameters ? parameters->GetModelResource() : nullptr;
    if (!resource) return ResultNotInitialized;
    if (!parameters->IsEnabled() || !parameters->IsPrepared()) return ResultOk;
    ModelDataInterface* modelData = resource->GetModelData();
    if (!modelData) return ResultNotInitialized;
    BoundingHierarchy* hierarchy = nullptr;
    const ResultCode built = modelData->GetBoundingHierarchy(&hierarchy);
    modelData->Release();
    if (Failed(built)) return built;
    if (!hierarchy) return ResultNotInitialized;

    out.model = model;
    out.parameters = parameters;
    out.hierarchy = hierarchy;
    out.shape = parameters->GetShape();
    out.pairFlag = parameters->GetPairFlag();
    parameters->GetStartTransform(&out.start);
    parameters->GetEndTransform(&out.end);
    parameters->GetSphereCentre(&out.centre);
    out.radius = sphere.w;
    out.motion = Sub(Translation(out.end), Translation(out.start));
    const float diameter = 2.0f * out.radius;
    // The squared ratio of motion to diameter, rounded up: radius 1 and a motion of 3 give 9 / 4 =
    // 2.25, so 3 sub-steps; a motion of 20 gives 100.
    const float cuts = std::ceil(LengthSquared(out.motion) / (diameter * diameter));
    // Compared as float before the cast, because converting an infinite or too large value to
    // uint32_t is undefined. A diameter whose square underflows to zero gives infinity, which ends
    // at the cap, or NaN for a model at rest, which fails the first comparison and gives 1.
    out.subSteps = cuts >= 2.0f ? (cuts < float(kMostSubSteps) ? uint32_t(cuts) : kMostSubSteps) : 1;
    taking = Taking::kPart;
    return ResultOk;
}

// One model's transform at `fraction` of the step.
ResultCode PlaceAt(const Participant& p, uint32_t k, uint32_t n, Matrix4& out) {
    // An uncut step uses the two stored transforms as they are, without interpolation. Otherwise k
    // runs from 0 to n, and k = 3 with n = 4 gives the fraction 0.75.
    if (n == 1) {
        out = k == 0 ? p.start : p.end;
        return ResultOk;
    }
    return p.parameters->Interpolate(float(k) / float(n), &p.start, &p.end, &out);
}

class PairDetection {
public:
    PairDetection(ModelPairListInterface& list, const Participant& a, const Participant& b)
        : list_(list), a_(a), b_(b) {}

    // Tests the pair over n sub-steps until a contact was computed.
    ResultCode Run(uint32_t n, float startTime, float endTime) {
        // The sub-steps share the time equally: 0 to 100 with n = 4 gives 25 each, so k = 2 covers
        // 50 to 75.
        const float duration = (endTime - startTime) / float(n);
        const float limit = (a_.radius + b_.radius) * (a_.radius + b_.radius);
        Vector3 centreA, centreB;
        for (uint32_t k = 0; k < n; ++k) {
            for (int end = 0; end < 2; ++end) {
                ResultCode placed = PlaceAt(a_, k + end, n, ends_[end].models[0]);
                if (Succeeded(placed)) placed = PlaceAt(b_, k + end, n, ends_[end].models[1]);
                if (Failed(placed)) return placed;
            }
            if (k == 0) {
                // The spheres are tested where each sub-step ends. Only the first position comes
                // from the transforms; later ones add 1/n of the whole motion.
                centreA = TransformPoint(ends_[1].models[0], a_.centre);
                centreB = TransformPoint(ends_[1].models[1], b_.centre);
            } else {
                centreA = Add(centreA, Times(a_.motion, 1.0f / float(n)));
                centreB = Add(centreB, Times(b_.motion, 1.0f / float(n)));
            }
            // Squared lengths are compared to spare a square root; spheres that just touch count
            // as apart.
            if (LengthSquared(Sub(centreA, centreB)) >= limit) continue;
            const float from = startTime + float(k) * duration;
            const ResultCode found = Contact(from, from + duration);
            if (Failed(found)) return found;
            // The earliest sub-step with a computed contact ends the search, so one run adds at
            // most one pair. When the shapes' test says no, the next sub-step is tried.
            if (found == ResultYes) return ResultOk;
        }
        return ResultOk;
    }

private:
    // The shapes' test on the sub-step's end transforms, then the pair's computation. Answers 1
    // when a contact was computed.
    ResultCode Contact(float from, float to) {
        const Participant* p[2] = {&a_, &b_};
        const float motion2[2] = {LengthSquared(a_.motion), LengthSquared(b_.motion)};
        const ContactKind kind = KindOf(a_.shape, b_.shape);
        // Stays ResultYes for kSphere, where the sphere test in Run has already decided.
        ResultCode test = ResultYes;
        Vector4 min[2], max[2];
        const uint32_t sphere = kind == ContactKind::kDistanceSphereFirst ? 0 : 1;
        switch (kind) {
        case ContactKind::kNone:
            return ResultNo;
        case ContactKind::kSphere:
            break;
        case ContactKind::kDistanceSphereFirst:
        case ContactKind::kDistanceSphereSecond: {
            const Participant& box = *p[1 - sphere];
            const Participant& ball = *p[sphere];
            // The box's hierarchy runs the test and takes its transform in slot 0, the ball's in
            // slot 1, whichever of the two models came first in the pair.
            box.hierarchy->SetTransform(0, &ends_[1].models[1 - sphere]);
            ball.hierarchy->SetTransform(1, &ends_[1].models[sphere]);
            float squared;
            test = box.hierarchy->TestDistance(ball.hierarchy, ball.radius * ball.radius, &squared);
            break;
        }
        case ContactKind::kBox:
        case ContactKind::kTriangles:
            a_.hierarchy->SetTransform(0, &ends_[1].models[0]);
            b_.hierarchy->SetTransform(1, &ends_[1].models[1]);
            test = kind == ContactKind::kBox ? a_.hierarchy->TestBounds(b_.hierarchy, min, max)
                                             : a_.hierarchy->IntersectTriangles(b_.hierarchy);
            break;
        }
        if (test != ResultYes) return test;
        ModelPairInterface* pair = nullptr;
        // Added only after the shapes' test, so rejected sub-steps leave nothing in the list. If
        // the computation below fails, the pair stays there until Step empties the list.
        if (const ResultCode added = list_.AddPair(a_.model, b_.model, &pair, from, to); Failed(added)) return added;
        ResultCode computed = ResultOk;
        switch (kind) {
        case ContactKind::kSphere: {
            const float radii[2] = {a_.radius, b_.radius};
            computed = pair->ComputeSphereContact(&ends_[0], &ends_[1], motion2, radii);
            break;
        }
        case ContactKind::kDistanceSphereFirst:
        case ContactKind::kDistanceSphereSecond:
            computed = pair->ComputeDistanceContact(&ends_[0], &ends_[1], motion2, p[sphere]->radius, sphere);
            break;
        case ContactKind::kBox:
            computed = pair->ComputeBoxContact(&ends_[0], &ends_[1], min, max);
            break;
        // Only kTriangles gets here, since kNone has returned in the first switch.
        default:
            computed = pair->ComputeTriangleContact(&ends_[0], &ends_[1]);
            break;
        }
        return Failed(computed) ? computed : ResultYes;
    }

    ModelPairListInterface& list_;
    const Participant& a_;
    const Participant& b_;
    PairTransforms ends_[2];  // both models at the sub-step's start and end
};

}  // namespace

ResultCode CSCXModelGroup::DetectPairs(ModelPairListInterface* list, float startTime, float endTime) {
    if (!list) return ResultInvalidPointer;
    if (!models_ || modelCount_ < 2) return ResultOk;
    // Two models meet once, with j above i: four models give at most six pairs. The first failure
    // ends the detection and leaves the pairs found so far in the list.
    for (uint32_t i = 0; i + 1 < modelCount_; ++i) {
        Participant row;
        Taking taking;
        if (const ResultCode described = Describe(ModelAt(models_, i), row, taking); Failed(described)) return described;
        if (taking == Taking::kSkipped) continue;
        uint32_t rowMost = 1;
        for (uint32_t j = i + 1; j < modelCount_; ++j) {
            Participant column;
            if (const ResultCode described = Describe(ModelAt(models_, j), column, taking); Failed(described))
                return described;
            // Two models that both have the pair flag are not tested against each other, but a
            // flagged one still meets unflagged ones. Columns passed over here do not raise
            // rowMost.
            if (taking == Taking::kSkipped || (row.pairFlag && column.pairFlag)) continue;
            // The largest count met so far in the row also holds for later columns: with a row of
            // 2 and columns of 5 and then 1, both pairs run with 5 sub-steps.
            rowMost = column.subSteps > rowMost ? column.subSteps : rowMost;
            const uint32_t n = row.subSteps > rowMost ? row.subSteps : rowMost;
            const ResultCode detected = PairDetection(*list, row, column).Run(n, startTime, endTime);
            if (Failed(detected)) return detected;
        }
    }
    return ResultOk;
}

}  // namespace scx
