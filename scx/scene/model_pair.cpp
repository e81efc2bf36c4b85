/*
 * Works out when, where and with which normals two moving models touch, given their transforms at
 * the start and end of a time span. SetModels must come first, as it fills the hierarchies and
 * values that the contact computations use. Each Compute...Contact call then either settles a pair
 * at rest at the end of the span or uses Backtrack, which moves both models back in steps until a
 * test of its own kind no longer reports contact. The resulting time, point, normals and
 * transforms stay in members for the getters, and ApplyTransform or ApplyTransforms hands the
 * transforms to the models' proximity parameters. The getters for models and normal honour
 * swapped_, while the computations work in the order given to SetModels.
 */
#include "scx/scene/model_pair.h"

#include <cmath>

#include "scx/scene/bounding_hierarchy.h"
#include "scx/scene/model_group_models.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/primitive_tests.h"
#include "scx/scene/proximity_math.h"

namespace scx {
namespace {

using namespace proximity_math;

constexpr float kFirstFraction = 0.8f;
constexpr float kFractionStep = 0.2f;
// Four subtractions of 0.2 from 0.8 may leave a tiny remainder instead of 0; anything below this
// is set to exactly 0, the start of the span.
constexpr float kFractionFloor = 1e-6f;
// Steps back after the first try, so at most five positions are tested: 0.8, 0.6, 0.4, 0.2 and 0.
constexpr int kMostSteps = 4;
// ComputeContactGeometry compares this with squared lengths, where it stands for a length of
// 0.001.
constexpr float kNoMotion = 1e-6f;
constexpr float kFlatBoxReach = 10.0f;

bool IsZero(const Vector3& v) { return v.IsNear(Vector3{}); }

// Every column of both models the same at start and end.
bool IsStatic(const PairTransforms& start, const PairTransforms& end) {
    for (int k = 0; k < 2; ++k) {
        for (int column = 0; column < 4; ++column) {
            if (!start.models[k].Column(column).XYZ().IsNear(end.models[k].Column(column).XYZ())) return false;
        }
    }
    return true;
}

// Truncated toward zero, kept within int32.
int32_t TruncatedTime(float time) {
    // Written as a negated comparison so that NaN also ends up here, since casting NaN or an
    // out-of-range float to int32 is undefined. In range, 16.9 gives 16 and -0.5 gives 0.
    if (!(time > -2147483648.0f)) return INT32_MIN;
    if (time >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(time);
}

// Leaves w as it was, so callers can replace a point or normal without disturbing the fourth
// component.
void SetXYZ(Vector4& out, const Vector3& v) { out.Set(v.x, v.y, v.z, out.w); }

// The eight corners c0..c7 of a box carried by `m`.
void PlaceCorners(const Vector4& min, const Vector4& max, const Matrix4& m, Vector4 out[8]) {
    // Corners 0 to 3 go round the face at max.y and 4 to 7 round the one at min.y in the same
    // order, so corner k + 4 lies under corner k. Corner 6, for example, is (max.x, min.y, max.z).
    const float xs[8] = {min.x, max.x, max.x, min.x, min.x, max.x, max.x, min.x};
    const float zs[8] = {min.z, min.z, max.z, max.z, min.z, min.z, max.z, max.z};
    for (int k = 0; k < 8; ++k) {
        const Vector3 corner = TransformPoint(m, {xs[k], k < 4 ? max.y : min.y, zs[k]});
        out[k].Set(corner.x, corner.y, corner.z, 1.0f);
    }
}

}  // namespace

CSCXModelPair::~CSCXModelPair() {
    // Gives back the references taken in SetModels.
    for (ModelNodeInterface*& model : models_) ReleaseAndClear(model);
}

// False also when no models are set, since ParametersOf answers null for a null model. Both
// entries of `out` are written in either case.
bool CSCXModelPair::GetParameters(ProximityParameters* out[2]) const {
    out[0] = ParametersOf(models_[0]);
    out[1] = ParametersOf(models_[1]);
    return out[0] && out[1];
}

ResultCode CSCXModelPair::GetContactPoint(Vector3* out) { return CopyOut(out, contactPoint_.XYZ()); }

// Gives the normal of the model that GetModel reports at index 1: normals_[1] as a rule,
// normals_[0] when swapped.
ResultCode CSCXModelPair::GetContactNormal(Vector3* out) { return CopyOut(out, normals_[swapped_ ? 0 : 1].XYZ()); }

ResultCode CSCXModelPair::GetModel(uint32_t index, ModelNodeInterface** out) {
    if (index > 1) return ResultOutOfRange;
    return CopyOut(out, models_[swapped_ ? (index == 1 ? 0 : 1) : index]);
}

// Fills whichever pointer is given even when the other is null and the call fails. The models are
// handed out without an added reference, so a caller that keeps one must take its own.
ResultCode CSCXModelPair::GetModels(ModelNodeInterface** outFirst, ModelNodeInterface** outSecond) {
    const uint32_t first = swapped_ ? 1 : 0;
    if (outFirst) *outFirst = models_[first];
    if (outSecond) *outSecond = models_[1 - first];
    return outFirst && outSecond ? ResultOk : ResultInvalidPointer;
}

// `index` follows the order given to SetModels and does not pass through swapped_, unlike the
// index of GetModel.
ResultCode CSCXModelPair::ApplyTransform(uint32_t index) {
    if (index > 1) return ResultOutOfRange;
    ProximityParameters* parameters = ParametersOf(models_[index]);
    if (!parameters) return ResultNotInitialized;
    return parameters->SetEndTransform(&transforms_[index]);
}

ResultCode CSCXModelPair::ApplyTransforms() {
    ProximityParameters* parameters[2];
    // Both parameters are checked before either is changed. If the first SetEndTransform fails the
    // second is not tried; if the second fails the first stays applied.
    if (!GetParameters(parameters)) return ResultNotInitialized;
    const ResultCode first = parameters[0]->SetEndTransform(&transforms_[0]);
    return Failed(first) ? first : parameters[1]->SetEndTransform(&transforms_[1]);
}

ResultCode CSCXModelPair::SetModels(ModelNodeInterface* first, ModelNodeInterface* second) {
    if (!first || !second) return ResultInvalidPointer;
    // References are taken before the old ones are released, so setting a model that the pair
    // already holds cannot destroy it in between.
    first->AddRef();
    second->AddRef();
    for (ModelNodeInterface*& model : models_) ReleaseAndClear(model);
    models_[0] = first;
    models_[1] = second;
    ResultCode result = ResultOk;
    for (int k = 0; k < 2; ++k) {
        // Cleared first, so that an early return below does not leave this slot pointing at the
        // former model's hierarchy. The new models themselves stay stored after such a failure.
        hierarchies_[k] = nullptr;
        ProximityParameters* parameters = ParametersOf(models_[k]);
        if (!parameters) return ResultNotDefined;
        // Overwrites whatever SetModelValue stored, so values meant to differ from the parameters
        // have to be set after this call.
        modelValues_[k] = parameters->GetModelValue();
        ModelResourceInterface* resource = parameters->GetModelResource();
        ModelDataInterface* modelData = resource ? resource->GetModelData() : nullptr;
        if (!modelData) return ResultNotInitialized;
        result = modelData->GetBoundingHierarchy(&hierarchies_[k]);
        modelData->Release();
        if (Failed(result)) return result;
        // A successful answer without a hierarchy still counts as failure, because the contact
        // searches call through these pointers.
        if (!hierarchies_[k]) return ResultNotInitialized;
    }
    return result;
}

ResultCode CSCXModelPair::SetModelValue(uint32_t index, uint32_t value) {
    if (index > 1) return ResultOutOfRange;
    // Changes the pair's copy only; the proximity parameters keep their own value.
    modelValues_[index] = value;
    return ResultOk;
}

ResultCode CSCXModelPair::GetModelValue(uint32_t index, uint32_t* out) {
    if (index > 1) return ResultOutOfRange;
    return CopyOut(out, modelValues_[index]);
}

ResultCode CSCXModelPair::GetContactTime(int32_t* out) {
    if (!out) return ResultInvalidPointer;
    *out = contactTime_;
    // -1 means no contact time yet; it is written to `out` along with the failure.
    return contactTime_ == -1 ? ResultNotInitialized : ResultOk;
}

// For a pair at rest there is no motion to search or to take normals from. The time is the end of
// the span, the normals are fixed and opposite along z, and the point lies midway between the
// origins: (0, 0, 0) and (4, 2, 0) give (2, 1, 0).
void CSCXModelPair::SettleStatic(const PairTransforms& end) {
    contactTime_ = TruncatedTime(endTime_);
    normals_[0].Set(0.0f, 0.0f, 1.0f, normals_[0].w);
    normals_[1].Set(0.0f, 0.0f, -1.0f, normals_[1].w);
    SetXYZ(contactPoint_, Times(Add(Translation(end.models[0]), Translation(end.models[1])), 0.5f));
    transforms_[0] = end.models[0];
    transforms_[1] = end.models[1];
}

// `touching` reads transforms_ and answers ResultYes while the models still meet. The result is
// ResultYes for every search that ran without failure, whether or not a free position was found.
// The members keep the last position tried, also after a failure.
template <typename Touching>
ResultCode CSCXModelPair::Backtrack(ProximityParameters* parameters[2], const PairTransforms& start,
                                    const PairTransforms& end, Touching touching) {
    float fraction = kFirstFraction;
    for (int steps = 0;; ++steps) {
        // For a span from 100 to 200 the times tried are 180, 160, 140, 120 and 100.
        contactTime_ = TruncatedTime(startTime_ + (endTime_ - startTime_) * fraction);
        for (int k = 0; k < 2; ++k) {
            // Both models are placed at the same fraction before the test, which would otherwise
            // compare positions from different moments.
            const ResultCode placed =
                parameters[k]->Interpolate(fraction, &start.models[k], &end.models[k], &transforms_[k]);
            if (Failed(placed)) return placed;
        }
        const ResultCode test = touching();
        if (Failed(test)) return test;
        // The last try is at fraction 0, the start of the span, and is accepted even if the models
        // still touch there, as there is nothing earlier to go back to.
        if (test != ResultYes || steps == kMostSteps) return ResultYes;
        fraction -= kFractionStep;
        if (fraction < kFractionFloor) fraction = 0.0f;
    }
}

// Each normal follows its model's own travel; a model at rest takes the opposite of the other's.
// If model 0 moves by (2, 0, 0) and model 1 stays, the normals are (1, 0, 0) and (-1, 0, 0).
void CSCXModelPair::NormalsFromMotion(const PairTransforms& start, const PairTransforms& end, const float motion2[2]) {
    const Vector3 travel0 = Sub(Translation(end.models[0]), Translation(start.models[0]));
    const Vector3 travel1 = Sub(Translation(end.models[1]), Translation(start.models[1]));
    SetXYZ(normals_[0], Unit(motion2[0] > kNoMotion ? travel0 : Negated(travel1)));
    SetXYZ(normals_[1], Unit(motion2[1] > kNoMotion ? travel1 : Negated(travel0)));
}

ResultCode CSCXModelPair::ComputeBoxContact(const PairTransforms* start, const PairTransforms* end, Vector4 boxMin[2],
                                            Vector4 boxMax[2]) {
    if (!start || !end || !boxMin || !boxMax) return ResultInvalidPointer;
    ProximityParameters* parameters[2];
    if (!GetParameters(parameters)) return ResultNotInitialized;
    if (IsStatic(*start, *end)) {
        // A pair at rest still goes on to the corner search below, with the end transforms that
        // this leaves in transforms_.
        SettleStatic(*end);
    } else {
        const ResultCode searched = Backtrack(parameters, *start, *end, [this] {
            hierarchies_[0]->SetTransform(0, &transforms_[0]);
            hierarchies_[1]->SetTransform(1, &transforms_[1]);
            // TestBounds needs somewhere to write its boxes, but they are dropped: the corners
            // below come from the caller's boxes.
            Vector4 min[2], max[2];
            return hierarchies_[0]->TestBounds(hierarchies_[1], min, max);
        });
        if (Failed(searched)) return searched;
    }
    Vector4 corners[2][8];
    for (int k = 0; k < 2; ++k) {
        for (int axis = 0; axis < 3; ++axis) {
            // A box with no extent along an axis would have its corners coincide in pairs, so it
            // gets the range -10 to 10 there. Only exactly equal bounds count as flat, and the
            // change is made in the caller's arrays.
            if (boxMin[k][axis] != boxMax[k][axis]) continue;
            boxMin[k][axis] = -kFlatBoxReach;
            boxMax[k][axis] = kFlatBoxReach;
        }
        PlaceCorners(boxMin[k], boxMax[k], transforms_[k], corners[k]);
    }
    // Starts from the present contact point, which therefore remains if the search does not write
    // a new one. The answer returned is that of the corner search, not of Backtrack.
    Vector3 point = contactPoint_.XYZ();
    const ResultCode found = NearestCornerOutside(corners[0], corners[1], &point);
    SetXYZ(contactPoint_, point);
    return found;
}

ResultCode CSCXModelPair::ComputeDistanceContact(const PairTransforms* start, const PairTransforms* end,
                                                 const float motion2[2], float radius, uint32_t sphereIndex) {
    if (!start || !end || !motion2) return ResultInvalidPointer;
    if (sphereIndex > 1) return ResultOutOfRange;
    ProximityParameters* parameters[2];
    if (!GetParameters(parameters)) return ResultNotInitialized;
    if (IsStatic(*start, *end)) {
        SettleStatic(*end);
        // A pair at rest answers ResultOk here, while a completed search answers ResultYes.
        return ResultOk;
    }
    // The model that is not the sphere: sphereIndex 1 gives 0, and 0 gives 1.
    const uint32_t boxIndex = 1 - sphereIndex;
    const ResultCode searched = Backtrack(parameters, *start, *end, [&] {
        // The first argument follows the role and not the model's index: the box side is always 0
        // and the sphere side 1, matching the order in which TestDistance is called.
        hierarchies_[boxIndex]->SetTransform(0, &transforms_[boxIndex]);
        hierarchies_[sphereIndex]->SetTransform(1, &transforms_[sphereIndex]);
        float squared = 0.0f;
        // The limit is passed squared, so a radius of 3 goes in as 9. The distance written to
        // `squared` is not used.
        return hierarchies_[boxIndex]->TestDistance(hierarchies_[sphereIndex], radius * radius, &squared);
    });
    if (Failed(searched)) return searched;
    NormalsFromMotion(*start, *end, motion2);
    Vector4 sphere;
    models_[sphereIndex]->GetBoundingSphere(&sphere);
    // Goes from the sphere's centre along its normal by the radius: centre (1, 0, 0), normal (1,
    // 0, 0) and radius 2 give (3, 0, 0).
    SetXYZ(contactPoint_, Add(sphere.XYZ(), Times(normals_[sphereIndex].XYZ(), radius)));
    return ResultYes;
}

ResultCode CSCXModelPair::ComputeTriangleContact(const PairTransforms* start, const PairTransforms* end) {
    if (!start || !end) return ResultInvalidPointer;
    ProximityParameters* parameters[2];
    if (!GetParameters(parameters)) return ResultNotInitialized;
    if (IsStatic(*start, *end)) {
        SettleStatic(*end);
        return ResultYes;
    }
    transforms_[0] = end->models[0];
    transforms_[1] = end->models[1];
    Vector4 motion[2];
    for (int k = 0; k < 2; ++k) {
        const Vector3 travel = Sub(Translation(end->models[k]), Translation(start->models[k]));
        motion[k].Set(travel.x, travel.y, travel.z, 0.0f);
    }
    // Neither origin moves, yet IsStatic was false, so the models turn or change scale in place.
    // Travel then has to be found from the hit points.
    const uint32_t haveMotion = IsZero(motion[0].XYZ()) && IsZero(motion[1].XYZ()) ? 0 : 1;
    Matrix4 matrices[4];
    // Order: start and end of model 0, then start and end of model 1. ComputeContactGeometry reads
    // them only when haveMotion is 0, so they are left unfilled otherwise.
    if (!haveMotion) {
        matrices[0] = start->models[0];
        matrices[1] = end->models[0];
        matrices[2] = start->models[1];
        matrices[3] = end->models[1];
    }
    return Backtrack(parameters, *start, *end, [&] {
        // Comes before this step's intersection test, so it uses the hit lists as they stood until
        // then. When a step finds the models apart, the point and normals thus still come from the
        // hits before it. The first step needs lists from an earlier test; without them the search
        // fails with ResultNotInitialized.
        const ResultCode geometry = ComputeContactGeometry(haveMotion, motion, matrices);
        if (Failed(geometry)) return geometry;
        hierarchies_[0]->SetTransform(0, &transforms_[0]);
        hierarchies_[1]->SetTransform(1, &transforms_[1]);
        return hierarchies_[0]->IntersectTriangles(hierarchies_[1]);
    });
}

ResultCode CSCXModelPair::ComputeContactGeometry(uint32_t haveMotion, const Vector4 motion[2],
                                                 const Matrix4 matrices[4]) {
    if (!motion || !matrices) return ResultInvalidPointer;
    if (!hierarchies_[0] || !hierarchies_[1]) return ResultNotInitialized;
    HierarchyHit* lists[2] = {};
    hierarchies_[0]->GetHitList(0, &lists[0]);
    hierarchies_[1]->GetHitList(1, &lists[1]);
    if (!lists[0] || !lists[1]) return ResultNotInitialized;
    const uint32_t count = hierarchies_[0]->HitCount(0);
    Vector3 travel[2] = {motion[0].XYZ(), motion[1].XYZ()};
    if (!haveMotion) {
        for (int k = 0; k < 2; ++k) {
            for (const HierarchyHit* hit = lists[k]; hit; hit = hit->next) {
                const Vector3 point = hit->point.XYZ();
                // A point at the model's origin does not move when the model only turns, so the
                // first hit elsewhere is used to find the direction.
                if (IsZero(point)) continue;
                // Carries one model-space point through both transforms; the difference is its
                // path. Model 1 uses matrices[3] minus matrices[2].
                travel[k] = Unit(Sub(TransformPoint(matrices[2 * k + 1], point), TransformPoint(matrices[2 * k], point)));
                break;
            }
        }
        // A model without travel takes the opposite of the other's. The second line sees the
        // result of the first, and if both are zero they stay zero.
        if (IsZero(travel[0])) travel[0] = Negated(travel[1]);
        if (IsZero(travel[1])) travel[1] = Negated(travel[0]);
    }
    Vector3 sumPoint{}, sum[2]{};
    for (const HierarchyHit* hit = lists[0]; hit; hit = hit->next) {
        sumPoint = Add(sumPoint, hit->point.XYZ());
        // Keeps only normals that face the other model's travel. With travel[1] at (-1, 0, 0), a
        // normal of (1, 0, 0) gives -1 and is summed, while (-1, 0, 0) gives 1 and is left out.
        if (Dot(hit->normal.XYZ(), travel[1]) < 0.0f) sum[0] = Add(sum[0], hit->normal.XYZ());
    }
    for (const HierarchyHit* hit = lists[1]; hit; hit = hit->next)
        if (Dot(travel[0], hit->normal.XYZ()) < 0.0f) sum[1] = Add(sum[1], hit->normal.XYZ());
    // Divides by three times the hit count, which is an average when the list has three points for
    // each counted hit: 2 hits, 6 points, divisor 6.
    SetXYZ(contactPoint_, Times(sumPoint, 1.0f / (3.0f * float(count))));
    for (int k = 0; k < 2; ++k) {
        const Vector3& own = travel[k];
        // Used when no normal qualified or the sum cancelled out: the opposite of the model's own
        // travel, or the other model's travel when its own is too short to give a direction.
        const Vector3 fallback = LengthSquared(own) >= kNoMotion ? Negated(own) : travel[1 - k];
        SetXYZ(normals_[k], LengthSquared(sum[k]) < kNoMotion ? fallback : Unit(sum[k]));
    }
    return ResultOk;
}

ResultCode CSCXModelPair::ComputeSphereContact(const PairTransforms* start, const PairTransforms* end,
                                               const float motion2[2], const float radii[2]) {
    if (!start || !end || !motion2 || !radii) return ResultInvalidPointer;
    ProximityParameters* parameters[2];
    if (!GetParameters(parameters)) return ResultNotInitialized;
    // Rest is judged by the motion values and not by IsStatic, so a pair that only turns is
    // settled here if the caller passes values near zero.
    if (motion2[0] < kNoMotion && motion2[1] < kNoMotion) {
        SettleStatic(*end);
        return ResultOk;
    }
    // Squared once so that no root is needed at each step: radii 1 and 2 give 9. Centres exactly
    // that far apart still count as touching.
    const float limit = (radii[0] + radii[1]) * (radii[0] + radii[1]);
    // Read once in model space; each step of the search carries them through the transforms of
    // that step.
    Vector3 centres[2];
    parameters[0]->GetSphereCentre(&centres[0]);
    parameters[1]->GetSphereCentre(&centres[1]);
    const ResultCode searched = Backtrack(parameters, *start, *end, [&] {
        const Vector3 apart = Sub(TransformPoint(transforms_[1], centres[1]), TransformPoint(transforms_[0], centres[0]));
        return LengthSquared(apart) > limit ? ResultNo : ResultYes;
    });
    if (Failed(searched)) return searched;
    NormalsFromMotion(*start, *end, motion2);
    // Each surface point starts at the model's origin and goes out along its normal. With origins
    // at x 0 and 3, radii of 1 and normals facing each other, they lie at 1 and 2, and the contact
    // point at 1.5.
    const Vector3 surface0 = Add(Translation(transforms_[0]), Times(normals_[0].XYZ(), radii[0]));
    const Vector3 surface1 = Add(Translation(transforms_[1]), Times(normals_[1].XYZ(), radii[1]));
    SetXYZ(contactPoint_, Times(Add(surface0, surface1), 0.5f));
    return ResultYes;
}

ResultCode CreateModelPair(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXModelPair>(interfaceId, out);
}

}  // namespace scx
