// The debug drawing of a skinning system: ground grid, world axes, normals, weight colours, and per
// bone its glyph, axes, joint tube and rings, rotation-limit gizmo, label and target, all through
// the line drawer in world coordinates.

#include <cmath>
#include <cstdio>

#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_names.h"
#include "scx/animation/bone_record.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skinning_system.h"
#include "scx/scene/debug_line_drawer.h"

namespace scx {
namespace {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "colours go to the drawer as packed floats");

// A colour or a run of colours as the drawer takes them.
const float* Rgb(const Vector3* colours) { return colours ? &colours->x : nullptr; }
// The pointer refers to the argument itself, so a colour built in place lasts until the end of the
// draw call it is passed to.
const float* Rgb(const Vector3& colour) { return &colour.x; }

constexpr float kHalfTurn = 3.1415925f;
constexpr float kQuarterTurn = 1.5707963f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kTurnsPerRadian = 0.15915495f;
// Half of one 64th of a full turn; DrawArc uses it to shift an arc's start by half the rounding
// error.
constexpr float kHalfCircleStep = 0.049087383f;
// A full turn divided by the 17 tube segments.
constexpr float kTubeStep = 0.3695991f;
constexpr uint32_t kTubeSegments = 17;
// How far past the last grid line the loop still draws one, against accumulated float error.
constexpr float kGridReach = 1.01f;

const Vector3 kRed{1, 0, 0};
const Vector3 kGreen{0, 1, 0};
const Vector3 kBlue{0, 0, 1};
const Vector3 kWhite{1, 1, 1};

// Bones cycle through three colours by index: 0, 3 and 6 are red, 1 and 4 green, 2 and 5 blue.
// DrawWeightColours sums weights into the same three channels.
Vector3 WeightColour(uint32_t bone) { return bone % 3 == 0 ? kRed : bone % 3 == 1 ? kGreen : kBlue; }

Vector3 Plus(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Times(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

// Points in a block from the allocation hooks, given back when it goes.
class PointBuffer {
public:
    // A count of zero still asks for one point, so a null block means that the allocation failed.
    explicit PointBuffer(uint32_t count)
        : points_(static_cast<Vector3*>(AllocateHook(sizeof(Vector3) * (count ? count : 1)))) {}
    // Copying is ruled out because two buffers would free the same block.
    PointBuffer(const PointBuffer&) = delete;
    PointBuffer& operator=(const PointBuffer&) = delete;
    ~PointBuffer() {
        if (points_) FreeHook(points_);
    }
    Vector3* Points() const { return points_; }

private:
    Vector3* points_;
};

// The colours of one axis of the limit gizmo.
struct AxisColours {
    // `light` draws the axis, the permitted range and the current angle, `mid` the reference tick,
    // and `dark` the range outside the limits.
    Vector3 light;
    Vector3 mid;
    Vector3 dark;
};
const AxisColours kAxisColours[3] = {
    {{1, 0.6f, 0.6f}, {0.7f, 0.3f, 0.3f}, {0.4f, 0.1f, 0.1f}},
    {{0.6f, 1, 0.6f}, {0.3f, 0.7f, 0.3f}, {0.1f, 0.4f, 0.1f}},
    {{0.6f, 0.6f, 1}, {0.3f, 0.3f, 0.8f}, {0.1f, 0.1f, 0.5f}},
};

}  // namespace

// Lives for one call of DrawDebug. The constructor dereferences the line drawer and the influence
// data, so both must exist. Draw fills selected_ and meshes_ before the other methods read them.
class SkeletonDrawing {
public:
    explicit SkeletonDrawing(SkinningSystem& system)
        : system_(system), drawer_(*system.lineDrawer_), character_(*system.character_),
          skin_(*character_.InfluenceData()) {}

    void Draw();

private:
    bool Bool(int32_t channel) const { return system_.bools_[channel] != 0; }
    float Float(int32_t channel) const { return system_.floats_[channel]; }

    void DrawPolyline(CachedTransform& t, const Vector3* scale, const Vector3* points, uint32_t count, bool strip,
                      bool perVertex, const Vector3* colours);
    void DrawShadedStrip(CachedTransform& t, const Vector3* points, const Vector3* normals, uint32_t count,
                         const Vector3* colours);
    void DrawBoneGlyph(CachedTransform& t, float size, float length, const Vector3& colour);
    void DrawCircle(CachedTransform& t, const Vector3& scale, const Vector3& colour);
    void DrawArc(CachedTransform& t, const Vector3& scale, float from, float to, const Vector3& colour);
    void DrawSegment(CachedTransform& t, const Vector3* scale, const Vector3& a, const Vector3& b,
                     const Vector3& colour);
    void DrawTick(CachedTransform& t, const Vector3& scale, bool reference, const Vector3& colour);
    void DrawGrid(const Vector3& colour);
    void DrawWorldAxes();
    // Runs `draw` for every mesh Integer 3 chooses that the adapter has, selected first.
    template <typename Visit>
    void ForEachMesh(SkinMeshAdapter& adapter, Visit visit);
    void DrawNormals();
    void DrawWeightColours();
    void DrawBone(BoneNode& bone);
    void DrawJointTube(CachedTransform& w, const BoneRecord& record, bool selected);
    void DrawJointRings(CachedTransform& w, const BoneRecord& record, bool selected);
    void DrawJointLimits(CachedTransform& w, BoneNode& bone, float size);
    void DrawSelectedWeights();

    SkinningSystem& system_;
    DebugLineDrawer& drawer_;
    SkeletonBone& character_;
    BoneInfluenceData& skin_;
    // Null when the selected index names no bone; users of it check this or run for the selected
    // bone alone.
    BoneNode* selected_ = nullptr;
    SkinMeshAdapter* meshes_ = nullptr;  // the input in the reference pose, else the output
};

// Scales the points in local space, moves them into world space and passes them to the drawer.
// Scaling first lets one unit circle serve as an ellipse of any size under any rotation. When the
// buffer cannot be allocated, nothing is drawn.
void SkeletonDrawing::DrawPolyline(CachedTransform& t, const Vector3* scale, const Vector3* points, uint32_t count,
                                   bool strip, bool perVertex, const Vector3* colours) {
    PointBuffer buffer(count);
    if (!buffer.Points()) return;
    for (uint32_t i = 0; i < count; ++i) {
        const Vector3& p = points[i];
        buffer.Points()[i] = t.TransformPoint(scale ? Vector3{p.x * scale->x, p.y * scale->y, p.z * scale->z} : p);
    }
    drawer_.DrawLines(buffer.Points(), count, strip, perVertex, Rgb(colours), 1.0f);
}

// Positions go through the whole transform, while normals go through TransformVector, since a
// direction must not pick up the translation. Both buffers are needed, so a failure of either
// draws nothing.
void SkeletonDrawing::DrawShadedStrip(CachedTransform& t, const Vector3* points, const Vector3* normals,
                                      uint32_t count, const Vector3* colours) {
    PointBuffer placed(count);
    PointBuffer turned(count);
    if (!placed.Points() || !turned.Points()) return;
    for (uint32_t i = 0; i < count; ++i) {
        placed.Points()[i] = t.TransformPoint(points[i]);
        turned.Points()[i] = t.TransformVector(normals[i]);
    }
    drawer_.DrawTriangles(placed.Points(), turned.Points(), count, true, true, Rgb(colours), 1.0f);
}

// A double pyramid whose triangular waist lies at a fifth of the length.
void SkeletonDrawing::DrawBoneGlyph(CachedTransform& t, float size, float length, const Vector3& colour) {
    const Vector3 origin{};
    const Vector3 tip{length, 0, 0};
    // The waist corners lie a third of a turn apart around the X axis, 0.87 standing for the sine
    // of 60 degrees. With length 10 the waist is at x = 2.
    const Vector3 c0{0.2f * length, size, 0};
    const Vector3 c1{0.2f * length, -0.5f * size, -0.87f * size};
    const Vector3 c2{0.2f * length, -0.5f * size, 0.87f * size};
    // One continuous strip covers all nine edges of the shape. It takes 11 segments, because the
    // edge from c1 to c2 is passed three times to avoid lifting the line.
    const Vector3 outline[12] = {origin, c1, c2, origin, c0, c1, c2, c0, tip, c1, c2, tip};
    DrawPolyline(t, nullptr, outline, 12, true, false, &colour);
}

void SkeletonDrawing::DrawCircle(CachedTransform& t, const Vector3& scale, const Vector3& colour) {
    DrawPolyline(t, &scale, system_.unitCircle_, SkinningSystem::kCirclePoints, true, false, &colour);
}

// The circle's steps from `from` to `to` about the local X axis, centred on the span asked for;
// nothing for more than 63 steps.
void SkeletonDrawing::DrawArc(CachedTransform& t, const Vector3& scale, float from, float to, const Vector3& colour) {
    // The span in 64ths of a turn plus one, since k points join k - 1 steps. A quarter turn is 16
    // steps and needs 17 points.
    const float n = (to - from) * kTurnsPerRadian * 64.0f + 1.0f;
    int32_t k = int32_t(n);
    float r = n - float(k);
    // Rounds to the nearest whole count and keeps the signed remainder. For n = 17.6, k becomes 18
    // and r becomes -0.4.
    if (r > 0.5f) {
        r -= 1.0f;
        k += 1;
    }
    // Splits the rounding error between both ends. In that example the span asked for is 16.6
    // steps and the arc drawn is 17, so it starts 0.2 of a step early.
    float start = from + r * kHalfCircleStep;
    if (k < 0) {
        start = to;
        k = -k;
    }
    if (k > 63) return;
    CachedTransform turned;
    // The rotation is made on a copy because callers go on using their transform. Turning by
    // `start` about X brings the first point of the circle table to the start angle.
    turned.CopyFrom(t);
    turned.RotateAboutAxis(start, 0);
    DrawPolyline(turned, &scale, system_.unitCircle_, uint32_t(k), true, false, &colour);
}

void SkeletonDrawing::DrawSegment(CachedTransform& t, const Vector3* scale, const Vector3& a, const Vector3& b,
                                  const Vector3& colour) {
    const Vector3 ends[2] = {a, b};
    DrawPolyline(t, scale, ends, 2, false, false, &colour);
}

void SkeletonDrawing::DrawTick(CachedTransform& t, const Vector3& scale, bool reference, const Vector3& colour) {
    // A tick starts on the unit circle and points outwards. The one for the current angle is twice
    // as long as the reference one, so both can be told apart when they coincide in angle.
    DrawSegment(t, &scale, {0, 1, 0}, {0, reference ? 1.1f : 1.2f, 0}, colour);
}

// Lines every Float 5 across the world XY plane, 20 spacings out each way.
void SkeletonDrawing::DrawGrid(const Vector3& colour) {
    const float spacing = Float(float_channel::kGridSpacing);
    const float extent = 20.0f * spacing;
    // Written as a negated comparison so that zero, negative and NaN all end here. With a spacing
    // of zero the loop below would not advance.
    if (!(extent > 0.0f)) return;
    CachedTransform identity;
    identity.Reset();
    for (float x = -extent; x < kGridReach * extent; x += spacing) {
        // Each step gives two lines, one parallel to Y and one parallel to X. A spacing of 1 runs
        // from -20 to 20 in 41 steps and draws 82 lines.
        const Vector3 lines[4] = {{x, -extent, 0}, {x, extent, 0}, {-extent, x, 0}, {extent, x, 0}};
        DrawPolyline(identity, nullptr, lines, 4, false, false, &colour);
    }
}

// The bone glyph points along its local X axis, so one glyph is turned to stand for each world
// axis in turn: red for X, green for Y, blue for Z.
void SkeletonDrawing::DrawWorldAxes() {
    const float length = Float(float_channel::kAxesLength);
    const float size = 0.3f * Float(float_channel::kBoneMarkerRatio) * length;
    CachedTransform t;
    t.SetRotation(Quaternion{});
    DrawBoneGlyph(t, size, length, {0.8f, 0, 0});
    t.rotation.RotateAboutAxis(kQuarterTurn, 2);
    // The rotation was changed directly, so the cached matrix has to be marked stale or the next
    // glyph would be drawn in the old direction.
    t.matrixValid = false;
    DrawBoneGlyph(t, size, length, {0, 0.8f, 0});
    // This turn is about the axis as already rotated, so it adds to the first one: X, then lying
    // along Y, ends up along Z.
    t.rotation.RotateAboutAxis(-kQuarterTurn, 1);
    t.matrixValid = false;
    DrawBoneGlyph(t, size, length, {0, 0, 0.8f});
}

template <typename Visit>
void SkeletonDrawing::ForEachMesh(SkinMeshAdapter& adapter, Visit visit) {
    // The channel counts from 1, and zero or less means all meshes: a value of 3 draws mesh 2
    // alone. A value past the mesh count draws nothing.
    const int32_t only = system_.integers_[integer_channel::kDrawMesh];
    const uint32_t first = only > 0 ? uint32_t(only - 1) : 0;
    const uint32_t end = only > 0 ? first + 1 : adapter.MeshCount();
    for (uint32_t i = first; i < end && i < adapter.MeshCount(); ++i)
        if (adapter.SelectMesh(i)) visit(i);
}

// Draws two lines per face corner, red with the stored normal and yellow with it normalised, then
// a dark red one per vertex. A normal of length 0.5 with a drawing length of 2 gives a red line of
// 1 and a yellow one of 2, so normals that are not of unit length stand out.
void SkeletonDrawing::DrawNormals() {
    SkinMeshAdapter& adapter = *meshes_;
    const float length = Float(float_channel::kNormalLength);
    CachedTransform identity;
    identity.Reset();
    ForEachMesh(adapter, [&](uint32_t) {
        const uint32_t vertices = adapter.AllocatedVertexCount();
        for (uint32_t f = 0; f < adapter.FaceCount(); ++f) {
            for (uint32_t corner : adapter.Face(f).vertex) {
                if (corner >= vertices) continue;
                const Vector3 p = adapter.PositionOf(corner);
                const Vector3 n = adapter.NormalOf(corner);
                const float size = n.Length();
                DrawSegment(identity, nullptr, p, Plus(p, Times(n, length)), kRed);
                // A zero normal cannot be normalised; its factor is 0 and the line shrinks to a
                // point.
                DrawSegment(identity, nullptr, p, Plus(p, Times(n, size != 0.0f ? length / size : 0.0f)), {1, 1, 0});
            }
        }
        for (uint32_t v = 0; v < adapter.VertexCount(); ++v) {
            const Vector3 p = adapter.PositionOf(v);
            DrawSegment(identity, nullptr, p, Plus(p, Times(adapter.NormalOf(v), length)), {0.6f, 0, 0});
        }
    });
}

// Colours each vertex by the bones that weigh on it and joins it to the selected bone and its
// siblings. Vertices come from the packed weight stream, so a mesh without a stream is passed
// over.
void SkeletonDrawing::DrawWeightColours() {
    SkinMeshAdapter& adapter = *meshes_;
    drawer_.SetPointSize(4.0f);
    CachedTransform identity;
    identity.Reset();
    const SkeletonNode* family = selected_ ? selected_->parent : nullptr;
    ForEachMesh(adapter, [&](uint32_t mesh) {
        if (mesh >= skin_.packedMeshes.Size()) return;
        PackedMesh& packed = skin_.packedMeshes[mesh];
        if (!packed.HasStream()) return;
        packed.readCursor = 0;
        // A record's size depends on its influence count, so the stream is stepped through with
        // NextOffset rather than by a fixed stride.
        for (uint32_t offset = 0; offset < packed.EndOffset(); offset = packed.NextOffset(offset)) {
            const PackedVertexHeader& header = *packed.HeaderAt(offset);
            if (header.vertex >= adapter.VertexCount()) continue;
            const Vector3 p = adapter.PositionOf(header.vertex);
            float c[3] = {0.0f, 0.0f, 0.0f};
            const PackedInfluence* influences = packed.InfluencesAt(offset);
            for (uint32_t k = 0; k < header.influenceCount; ++k) {
                const uint32_t b = influences[k].bone;
                c[b % 3] += influences[k].weight;
                BoneNode* bone = character_.GetBone(int32_t(b));
                // Without a selected bone `family` is null as well, so selected_ is tested first;
                // otherwise a bone without a parent would match.
                if (bone && selected_ && (bone == selected_ || bone->parent == family)) {
                    const Vector3 middle = bone->global.TransformPoint({bone->record->length / 2.0f, 0, 0});
                    DrawSegment(identity, nullptr, p, middle, WeightColour(b));
                }
            }
            Vector3 colour{0.5f, 0.5f, 0.5f};
            // A vertex whose channels are all zero stays grey. Sums are capped at 1 and the square
            // root lifts small weights: 0.25 on bone 0 and 0.75 on bone 1 give about 0.5 red and
            // 0.87 green.
            if (c[0] != 0.0f || c[1] != 0.0f || c[2] != 0.0f)
                colour = {std::sqrt(std::fmin(c[0], 1.0f)), std::sqrt(std::fmin(c[1], 1.0f)),
                          std::sqrt(std::fmin(c[2], 1.0f))};
            drawer_.DrawPoints(&p, 1, false, Rgb(colour));
        }
    });
    if (system_.integers_[integer_channel::kSelectedBone] >= 0) {
        drawer_.SetPointSize(6.0f);
        const BoneRecord* record = selected_ ? selected_->record : nullptr;
        // The order of these tests matters: SelectMesh has to come before AllocatedVertexCount,
        // which is about the mesh selected at that moment. Negative indices are ruled out before
        // they are converted to unsigned.
        if (record && record->nearestMesh >= 0 && adapter.SelectMesh(uint32_t(record->nearestMesh)) &&
            record->nearestVertex >= 0 && uint32_t(record->nearestVertex) < adapter.AllocatedVertexCount()) {
            const Vector3 p = adapter.PositionOf(uint32_t(record->nearestVertex));
            drawer_.DrawPoints(&p, 1, false, Rgb(kWhite));
        }
    }
    // The point size stays set in the drawer, so it is put back to 1 for whatever is drawn next.
    drawer_.SetPointSize(1.0f);
}

// Builds a triangle strip that alternates between a tip point and a base point. One pair more than
// there are segments is needed, 18 pairs or 36 points, because the last pair lies at a full turn
// and closes the tube.
void SkeletonDrawing::DrawJointTube(CachedTransform& w, const BoneRecord& r, bool selected) {
    constexpr uint32_t kVertices = 2 * (kTubeSegments + 1);
    Vector3 points[kVertices];
    Vector3 normals[kVertices];
    Vector3 colours[kVertices];
    const float shade = selected ? 1.2f : 1.0f;
    for (uint32_t k = 0; k <= kTubeSegments; ++k) {
        const float a = float(k) * kTubeStep;
        const float cosine = std::cos(a);
        const float sine = std::sin(a);
        points[2 * k] = {r.tipJointCentre.x, r.tipJointCentre.y + cosine * r.tipJointRadii.y,
                         r.tipJointCentre.z + sine * r.tipJointRadii.z};
        points[2 * k + 1] = {r.baseJointCentre.x, r.baseJointCentre.y + cosine * r.baseJointRadii.y,
                             r.baseJointCentre.z + sine * r.baseJointRadii.z};
        normals[2 * k] = normals[2 * k + 1] = {0, cosine, sine};
        // Colours change every two steps: k = 0 and 1 are green, 2 and 3 have red mixed in, 4 and
        // 5 are green again. The bands make the tube's curvature visible.
        const float g = (k / 2) % 2 == 1 ? 0.5f : 0.0f;
        colours[2 * k] = colours[2 * k + 1] = {g * shade, 0.5f * shade, 0.0f};
    }
    DrawShadedStrip(w, points, normals, kVertices, colours);
}

void SkeletonDrawing::DrawJointRings(CachedTransform& w, const BoneRecord& r, bool selected) {
    const Vector3* centres[2] = {&r.baseJointCentre, &r.tipJointCentre};
    const Vector3* radii[2] = {&r.baseJointRadii, &r.tipJointRadii};
    const Vector3 colours[2] = {{0.7f, 0.5f, 0.5f}, {0.5f, 0.3f, 0.3f}};
    for (int end = 0; end < 2; ++end) {
        CachedTransform ring;
        // Each ring starts from a fresh copy, so that the tip's centre is not added on top of the
        // base's.
        ring.CopyFrom(w);
        ring.TranslateLocal(*centres[end]);
        const Vector3 scale{1.0f, radii[end]->y, radii[end]->z};
        const Vector3 colour = selected ? Vector3{1, 0.8f, 0.8f} : colours[end];
        DrawPolyline(ring, &scale, system_.unitCircle_, SkinningSystem::kCirclePoints, true, false, &colour);
    }
}

// The reference pose's axes carried along by the parent's motion, with a ring per enabled axis
// (an arc per limited one) and ticks at the reference and at the current angle.
void SkeletonDrawing::DrawJointLimits(CachedTransform& w, BoneNode& bone, float size) {
    const BoneRecord& r = *bone.record;
    // Keeps the gizmo within 0.3 of the bone's length: a bone of length 2 limits it to 0.6. A bone
    // without length keeps the size given.
    if (0.3f * r.length > 0.0f && 0.3f * r.length < size) size = 0.3f * r.length;
    SkeletonNode& parent = *bone.parent;
    // The rotations of these four transforms are read directly below, so each decomposition has to
    // be brought up to date first.
    parent.global.UpdateRotationScale();
    parent.core->referenceTransform.UpdateRotationScale();
    bone.global.UpdateRotationScale();
    bone.core->referenceTransform.UpdateRotationScale();
    const Quaternion& p = parent.global.rotation;
    const Quaternion& pr = parent.core->referenceTransform.rotation;
    CachedTransform g;
    g.CopyFrom(w);
    g.UpdateRotationScale();
    // The parent's current rotation times the inverse of its reference rotation is what the parent
    // has turned since the reference pose; the gizmo turns with it.
    g.rotation.Multiply(p, pr.Conjugate());
    g.matrixValid = g.inverseValid = false;
    // Together these turns lay the local X axis along the gizmo's Z axis, the first one drawn. The
    // loop takes them back in reverse order to reach Y and then X.
    g.RotateAboutAxis(kQuarterTurn, 2);
    g.RotateAboutAxis(kHalfTurn, 0);
    g.RotateAboutAxis(kQuarterTurn, 1);
    const Vector3 scale{size, size, size};
    // Takes the parent's motion out of the bone's rotation and compares the rest with the
    // reference. A bone that has just followed its parent gives identity, so all three angles are
    // zero.
    Quaternion deviation;
    deviation.Multiply(pr, p.Conjugate());
    deviation.Multiply(deviation, bone.global.rotation);
    deviation.Multiply(deviation, bone.core->referenceTransform.rotation.Conjugate());
    const Vector3 angles = Quaternion::ToEulerXYZ(deviation);
    const float current[3] = {angles.x, angles.y, angles.z};
    // Goes Z, Y, X, because each later axis is carried along by the turns of the ones before it.
    for (int axis = 2; axis >= 0; --axis) {
        const AxisColours& colours = kAxisColours[axis];
        DrawSegment(g, &scale, {0, 0, 0}, {1, 0, 0}, colours.light);
        const bool enabled = r.axisEnabled[axis] != 0;
        if (enabled) {
            if (r.axisLimited[axis]) {
                // The dark arc is the rest of the circle, from the upper limit round to the lower
                // one plus a full turn. Limits of -0.5 and 1 give a light arc of 1.5 radians and a
                // dark one of about 4.78.
                DrawArc(g, scale, r.limitTo[axis], r.limitFrom[axis] + kTwoPi, colours.dark);
                DrawArc(g, scale, r.limitFrom[axis], r.limitTo[axis], colours.light);
            } else {
                DrawCircle(g, scale, colours.light);
            }
            DrawTick(g, scale, true, colours.mid);
        }
        // Applied to a disabled axis too, since the axes still to come have to stand where this
        // angle puts them. The reference tick is drawn before this turn and the current tick after
        // it.
        g.RotateAboutAxis(current[axis], 0);
        if (enabled) DrawTick(g, scale, false, colours.light);
        if (axis == 2) {
            // Undoes the last of the three opening turns, which brings local X onto the gizmo's Y
            // axis.
            g.RotateAboutAxis(-kQuarterTurn, 1);
        } else if (axis == 1) {
            // Undoes the two remaining opening turns, last one first, leaving local X on the
            // gizmo's X axis.
            g.RotateAboutAxis(-kHalfTurn, 0);
            g.RotateAboutAxis(-kQuarterTurn, 2);
        }
    }
}

// Marks each vertex the selected bone has an influence on, and no others. It dereferences
// selected_, so it must be called with a bone selected; DrawBone does so while drawing that very
// bone.
void SkeletonDrawing::DrawSelectedWeights() {
    SkinMeshAdapter& adapter = *meshes_;
    drawer_.SetPointSize(2.0f);
    const uint32_t index = uint32_t(selected_->Index());
    ForEachMesh(adapter, [&](uint32_t mesh) {
        if (mesh >= skin_.packedMeshes.Size()) return;
        const PackedMesh& packed = skin_.packedMeshes[mesh];
        if (!packed.HasStream()) return;
        for (uint32_t offset = 0; offset < packed.EndOffset(); offset = packed.NextOffset(offset)) {
            const PackedVertexHeader& header = *packed.HeaderAt(offset);
            if (header.vertex >= adapter.AllocatedVertexCount()) continue;
            const PackedInfluence* influences = packed.InfluencesAt(offset);
            for (uint32_t k = 0; k < header.influenceCount; ++k) {
                if (influences[k].bone != index) continue;
                const float w = influences[k].weight;
                const Vector3 p = adapter.PositionOf(header.vertex);
                // Runs from red at weight 0 to green at weight 1 over a constant blue: 0.25 gives
                // (0.75, 0.25, 0.5).
                const Vector3 colour{1.0f - w, w, 0.5f};
                drawer_.DrawPoints(&p, 1, false, Rgb(colour));
            }
        }
    });
    drawer_.SetPointSize(1.0f);
}

// Draws whatever the flags ask for around one bone. It relies on the global transforms that Draw
// stored beforehand. Link bones are left out unless their flag is set, and even then have no tube,
// rings or limits.
void SkeletonDrawing::DrawBone(BoneNode& bone) {
    const BoneRecord& r = *bone.record;
    const bool link = r.isLinkBone != 0;
    if (link && !Bool(bool_channel::kShowLinkBones)) return;
    float s = r.length * Float(float_channel::kBoneMarkerRatio);
    // A marker that comes out too small or too large takes the maximum size, so a bone of zero
    // length still gets a thick marker. Length 10 at ratio 0.1 gives 1, which a maximum of 0.5
    // cuts to 0.5.
    if (s < 0.001f || s > Float(float_channel::kBoneMarkerMax)) s = Float(float_channel::kBoneMarkerMax);
    const bool weights = Bool(bool_channel::kShowWeightColors);
    const bool offset = bone.poseA.position.x != 0.0f || bone.poseA.position.y != 0.0f || bone.poseA.position.z != 0.0f;
    // For a bone moved away from its parent's tip, a second glyph at that tip shows the saved
    // joint rotation and length. The parent must be a bone, since the character has no tip to
    // start from.
    if (Bool(bool_channel::kShowBoneOffsets) && offset && bone.parent && bone.parent->IsBone()) {
        CachedTransform t;
        t.CopyFrom(bone.parent->global);
        t.TranslateLocal({bone.parent->Length(), 0, 0});
        t.rotation.Multiply(t.rotation, r.savedJointRotation);
        t.matrixValid = t.inverseValid = false;
        DrawBoneGlyph(t, s / 2.0f, r.savedJointLength, weights ? Vector3{0, 0.5f, 0} : Vector3{0.6f, 1, 0.2f});
    }
    const bool selected = &bone == selected_;
    // The first matching case wins: selected, weight colour, link bone, sibling of the selected
    // bone, offset bone. Yellow is left for the rest.
    Vector3 colour{1, 1, 0};
    if (selected)
        colour = {0.5f, 0.5f, 1};
    else if (weights)
        colour = WeightColour(uint32_t(bone.Index()));
    else if (link)
        colour = {0.7f, 0.5f, 0};
    else if (selected_ && bone.parent == selected_->parent)
        colour = {0.5f, 0.5f, 0.5f};
    else if (offset)
        colour = {1, 0.7f, 0};
    DrawBoneGlyph(bone.global, s / 2.0f, r.length, colour);
    CachedTransform w;
    w.CopyFrom(bone.global);
    if (Bool(bool_channel::kShowBoneAxes)) {
        const float length = Float(float_channel::kNormalLength);
        DrawSegment(w, nullptr, {0, 0, 0}, {length, 0, 0}, kRed);
        DrawSegment(w, nullptr, {0, 0, 0}, {0, length, 0}, kGreen);
        DrawSegment(w, nullptr, {0, 0, 0}, {0, 0, length}, kBlue);
    }
    if (Bool(bool_channel::kShowJointTubes) && !link) DrawJointTube(w, r, selected);
    if (Bool(bool_channel::kShowJointRings) && !link) DrawJointRings(w, r, selected);
    // A parent is required because the limits are drawn relative to its motion.
    if (Bool(bool_channel::kShowJointLimits) && !link && bone.parent)
        DrawJointLimits(w, bone, Float(float_channel::kNormalLength));
    if (Bool(bool_channel::kShowBoneLabels)) {
        const char* name = NarrowName(bone.Name());
        // The 16 extra bytes hold the index, the colon and the terminator; the longest 32-bit
        // index takes 11 characters. A missing name prints as empty.
        char label[SkeletonBone::kMaxNameBytes + 16];
        std::snprintf(label, sizeof label, "%d:%s", bone.Index(), name ? name : "");
        drawer_.DrawText(w.TransformPoint({r.length / 2.0f, 0, 0}), label, Rgb(kWhite));
    }
    if (Bool(bool_channel::kShowSelectedWeights) && selected) DrawSelectedWeights();
    if (Bool(bool_channel::kShowBoneTargets) && bone.hasTarget) {
        // The target has a position but no rotation here, so its glyph points along world X, with
        // a length of twice the marker size.
        CachedTransform t;
        t.Reset();
        t.matrix.translation = {bone.targetPosition.x, bone.targetPosition.y, bone.targetPosition.z, 1.0f};
        DrawBoneGlyph(t, s, 2.0f * s, {1, 0, 1});
    }
}

void SkeletonDrawing::Draw() {
    // Has to come first: glyphs, joint limits, labels and weight lines all read the global
    // transforms stored here.
    character_.StoreGlobalTransforms();
    selected_ = character_.GetBone(system_.integers_[integer_channel::kSelectedBone]);
    if (Bool(bool_channel::kShowGrid)) DrawGrid({0.6f, 0, 0});
    if (Bool(bool_channel::kShowAxes)) DrawWorldAxes();
    meshes_ = Bool(bool_channel::kReferencePose) ? skin_.input : skin_.output;
    if (Bool(bool_channel::kShowNormals)) DrawNormals();
    // This empties the packed weights themselves for the chosen meshes, not just their picture,
    // and does so before the weight colours are drawn. The flag is not lowered here, so it acts on
    // each call while it is set.
    if (Bool(bool_channel::kClearPackedWeights)) {
        ForEachMesh(*meshes_, [&](uint32_t mesh) {
            if (mesh < skin_.packedMeshes.Size()) skin_.packedMeshes[mesh].Empty();
        });
    }
    if (Bool(bool_channel::kShowWeightColors)) DrawWeightColours();
    if (Bool(bool_channel::kShowBones)) {
        const uint32_t count = character_.BoneCount();
        for (uint32_t i = 0; i < count; ++i)
            if (BoneNode* bone = character_.GetBone(int32_t(i))) DrawBone(*bone);
    }
}

ResultCode SkinningSystem::DrawDebug() {
    // Checked before SkeletonDrawing is built, as its constructor dereferences the drawer.
    if (!lineDrawer_) return ResultBadArgument;
    StartStage(character_, stage::kDrawDebug);
    SkeletonDrawing(*this).Draw();
    StopStage(character_, stage::kDrawDebug);
    return ResultOk;
}

}  // namespace scx
