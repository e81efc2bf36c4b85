/*
 * Gathers the bones around a host object into a flat list and derives from it the author bones,
 * the key matrices of the motion and the vertex weights. Record 0 stands for the object itself and
 * the bones follow depth first, so a parent precedes its children. That position is at once the
 * author bone index, the column of the weight table and the index given to KeyMatrix, so the order
 * must not change once collected. CreateAuthorBones also writes the rest position and rotation
 * back into the records, and has to run before these are used as rest keys.
 */
#include "exporter/bone_set.h"

#include <cmath>

#include "exporter/bone_states.h"
#include "exporter/host_slots.h"
#include "hvx_baseobject.h"
#include "hvx_elements.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/matrix4.h"
#include "scx/scene/host_array.h"

using halvex::HostElement;
using scx::ResultCode;

namespace {

// Settings of a bone object.
constexpr int32_t kFalloffKind = 1000;
constexpr int32_t kRadiusLimit = 1001;
constexpr int32_t kStrengthByLength = 1002;
constexpr int32_t kInnerRadius = 1003;
constexpr int32_t kOuterRadius = 1004;
constexpr int32_t kStrength = 1005;
constexpr int32_t kBoneLength = 1010;
constexpr int32_t kWeightMapsOff = 1011;

using V3 = hvx::Vector3;

V3 Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Length(const V3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// A vector of length zero comes back unchanged, which avoids a division by zero.
V3 Normalized(const V3& v) {
    const float length = Length(v);
    return length > 0.0f ? V3{v.x / length, v.y / length, v.z / length} : v;
}
V3 Apply(const hvx::Matrix3x4& m, const V3& p) {
    return {m.offset.x + m.xAxis.x * p.x + m.yAxis.x * p.y + m.zAxis.x * p.z,
            m.offset.y + m.xAxis.y * p.x + m.yAxis.y * p.y + m.zAxis.y * p.z,
            m.offset.z + m.xAxis.z * p.x + m.yAxis.z * p.y + m.zAxis.z * p.z};
}
// The right-hand matrix acts first: a parent's global matrix times a child's local one gives the
// child's global one.
hvx::Matrix3x4 Product(const hvx::Matrix3x4& a, const hvx::Matrix3x4& b) {
    hvx::Matrix3x4 out;
    hvx::Matrix3x4::Multiply(&out, a, b);
    return out;
}
hvx::Matrix3x4 Inverse(const hvx::Matrix3x4& m) {
    hvx::Matrix3x4 out;
    hvx::Matrix3x4::Inverse(&out, m);
    return out;
}
hvx::Matrix3x4 Identity() {
    hvx::Matrix3x4 out;
    hvx::Matrix3x4::SetIdentity(&out);
    return out;
}
void NormalizeAxes(hvx::Matrix3x4& m) {
    m.xAxis = Normalized(m.xAxis);
    m.yAxis = Normalized(m.yAxis);
    m.zAxis = Normalized(m.zAxis);
}
hvx::Matrix3x4 Axes(const V3& x, const V3& y, const V3& z) {
    hvx::Matrix3x4 m;
    m.offset = {0, 0, 0};
    m.xAxis = x;
    m.yAxis = y;
    m.zAxis = z;
    return m;
}

// A frame {head from the parent's tip, restInParent's axes} in SCX bone axes.
hvx::Matrix3x4 ScxBoneFrame(const BoneRecord& record, const hvx::Matrix3x4& local) {
    // The offset is replaced because an SCX bone is placed from its parent's tip, whereas
    // restInParent measures from the parent's head.
    hvx::Matrix3x4 frame = record.restInParent;
    frame.offset = record.headFromParentTip;
    hvx::Matrix3x4 x = Product(frame, local);
    // The parent's side is converted only when the parent is a real bone. The root record keeps
    // the object's own axes, so a bone directly below it has only its own side swapped.
    if (record.parent && record.parent->hostObject) x = Product(BoneAxisSwapInverse(), x);
    return Product(x, BoneAxisSwap());
}

}  // namespace

// A host bone runs along its z axis and an SCX bone along x. The swap takes (5, 0, 0) to (0, 0, 5)
// and its inverse takes it back, so the two must be changed together.
hvx::Matrix3x4 BoneAxisSwap() { return Axes({0, 0, 1}, {0, 1, 0}, {-1, 0, 0}); }
hvx::Matrix3x4 BoneAxisSwapInverse() { return Axes({0, 0, -1}, {0, 1, 0}, {1, 0, 0}); }

HostElement* FindFirstBone(HostElement* object) {
    if (HostElement* parent = hvx::ListNode::Parent(object)) {
        // Later bones overwrite earlier ones. Among siblings bone A, bone B, object, bone C the
        // result is B, and since collecting only walks forward from there, B and C are taken and A
        // is not.
        HostElement* before = nullptr;  // the nearest bone before the object
        for (HostElement* sibling = hvx::ListNode::FirstChild(parent); sibling && sibling != object;
             sibling = hvx::ListNode::Next(sibling))
            if (ElementType(sibling) == halvex::kTypeBone) before = sibling;
        if (before) return before;
        for (HostElement* sibling = hvx::ListNode::Next(object); sibling; sibling = hvx::ListNode::Next(sibling))
            if (ElementType(sibling) == halvex::kTypeBone) return sibling;
    }
    // Children are searched only when no sibling is a bone, or when the object has no parent.
    for (HostElement* child = hvx::ListNode::FirstChild(object); child; child = hvx::ListNode::Next(child))
        if (ElementType(child) == halvex::kTypeBone) return child;
    return nullptr;
}

ResultCode BoneSet::Collect(HostElement* source, BoneSet** out) {
    *out = nullptr;
    HostElement* first = source ? FindFirstBone(source) : nullptr;
    // An object without bones is a success with a null set, so callers have to test the pointer as
    // well as the result.
    if (!first) return scx::ResultOk;
    auto* set = new BoneSet();
    if (!set) return scx::ResultOutOfMemory;
    // The root must be added first, because the bones take record 0 as their parent and as their
    // reference frame. On failure the destructor frees the records made so far.
    if (!set->AddRoot(source) || !set->AddChildBones(first, &set->Record(0))) {
        delete set;
        return scx::ResultOutOfMemory;
    }
    *out = set;
    return scx::ResultOk;
}

BoneSet::~BoneSet() {
    // Only this list owns the records. The name index and the parent links point into it.
    for (BoneRecord* record : records_) delete record;
}

const BoneRecord* BoneSet::RecordOf(const HostElement* bone) const {
    for (const BoneRecord* record : records_)
        if (record->hostObject && record->hostObject == bone) return record;
    return nullptr;
}

// Takes ownership even when it fails: a record that cannot be stored is deleted here, and the
// caller must not touch it again.
bool BoneSet::Append(BoneRecord* record) {
    if (!record) return false;
    if (!records_.Push(record)) {
        delete record;
        return false;
    }
    return true;
}

bool BoneSet::AddRoot(HostElement* object) {
    if (!Append(new BoneRecord())) return false;
    BoneRecord& root = *records_[0];
    // The root's name enters the name index too, so a bone that carries the same name is renamed.
    root.name = hvx::StringConcat(ElementName(object), hvx::String(".defaultbone"));
    root.restLocal = LocalMatrix(object);
    root.restGlobal = GlobalMatrix(object);
    root.restInObject = root.restInParent = Identity();
    return IndexName(&root);
}

bool BoneSet::AddChildBones(HostElement* first, const BoneRecord* parent) {
    for (HostElement* object = first; object; object = hvx::ListNode::Next(object)) {
        if (ElementType(object) != halvex::kTypeBone) continue;
        // The bone just added is the last record, and becomes the parent of its children before
        // the next sibling is visited. Siblings A and B with A1 below A give root 0, A 1, A1 2, B
        // 3. Objects that are not bones are skipped together with what lies below them.
        if (!AddBone(object, parent) || !AddChildBones(hvx::ListNode::FirstChild(object), records_[Count() - 1]))
            return false;
    }
    return true;
}

bool BoneSet::AddBone(HostElement* bone, const BoneRecord* parent) {
    if (!Append(new BoneRecord())) return false;
    // The list holds pointers, so these references stay valid when it grows.
    const BoneRecord& root = *records_[0];
    BoneRecord& record = *records_[Count() - 1];
    record.index = int32_t(Count() - 1);
    record.parent = parent;
    record.hostObject = bone;
    const hvx::BaseContainer settings = ElementSettings(bone);
    record.restLocal = BoneRestLocal(bone);
    HostElement* parentObject = ParentElement(bone);
    record.restGlobal = parentObject ? Product(GlobalMatrix(parentObject), record.restLocal) : record.restLocal;
    record.restInObject = Product(Inverse(root.restGlobal), record.restGlobal);
    // The parent's restInObject must be final by now, with its axes already normalised, which the
    // parent-first order ensures.
    record.restInParent = Product(Inverse(parent->restInObject), record.restInObject);
    record.head = record.restInParent.offset;
    // Head, tip and length are taken before the axes are normalised, so scale counts towards the
    // length: a bone length of 100 along a z axis of length 2 gives 200.
    record.tip = Apply(record.restInParent, {0, 0, settings.ReadReal(kBoneLength, 0)});
    record.length = Length(Sub(record.tip, record.head));
    // With a parent of length 100 and a head at z = 120, the offset from the parent's tip is 20.
    record.headFromParentTip = Sub(record.head, {0, 0, parent->length});
    // From here on the frames hold rotation and offset only. Children are measured against the
    // unscaled frame, and the rest rotation can be read from the axes.
    NormalizeAxes(record.restInObject);
    NormalizeAxes(record.restInParent);
    // A name already in the set becomes the bone's name, a point and the number of records passed
    // when the clash was seen; the new name is tested at the records after. A name that is free
    // stays free at every later record.
    record.name = ElementName(bone);
    // A third "Bone" finds "Bone" and "Bone.1" taken and becomes "Bone.2". The bound is enough:
    // record n has n records before it, and the plain name with the suffixes 1 to n makes n + 1
    // candidates, so one of them is free.
    for (int32_t passed = 1; passed <= record.index && NameTaken(record.name); ++passed)
        record.name = hvx::StringConcat(hvx::StringConcat(ElementName(bone), hvx::String(".")), hvx::FormatLong(passed));
    // The name is the sort key, so it has to be settled before the record is indexed and must not
    // change afterwards.
    return IndexName(&record);
}

// Binary search for the first place whose name is not less than the given one. It returns the size
// when all are less, so the place is also where a new name belongs and must be checked before it
// is read.
uint32_t BoneSet::NamePlace(const hvx::String& name) const {
    uint32_t low = 0, high = byName_.Size();
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (byName_[middle]->name.CompareTo(name) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool BoneSet::NameTaken(const hvx::String& name) const {
    const uint32_t place = NamePlace(name);
    return place < byName_.Size() && byName_[place]->name.Equals(name);
}

bool BoneSet::IndexName(const BoneRecord* record) {
    const uint32_t place = NamePlace(record->name);
    // The push only makes room at the end. Inserting B into {A, C, D} shifts D and C up by one and
    // then puts B at place 1.
    if (!byName_.Push(record)) return false;
    for (uint32_t i = byName_.Size() - 1; i > place; --i) byName_.Set(i, byName_[i - 1]);
    byName_.Set(place, record);
    return true;
}

ResultCode BoneSet::CreateAuthorBones(scx::AuthorBonesInterface** out) {
    *out = nullptr;
    scx::AuthorBonesInterface* bones = nullptr;
    ResultCode result = scx::CreateComponent(scx::clsid::CSCXAuthorBones, &bones);
    if (scx::Failed(result)) return result;
    if (scx::Failed(result = bones->Allocate(Count()))) {
        bones->Release();
        return result;
    }
    for (uint32_t i = 0; i < Count(); ++i) {
        BoneRecord& record = *records_[i];
        scx::AuthorBone& bone = *bones->GetBone(i);
        char name[512] = {};
        record.name.ToChars(name, sizeof name - 1, 0);
        bone.name.Assign(name);
        bone.length = record.length;
        bone.parent = record.parent ? record.parent->index : -1;
        record.restPosition = scx::Vector3(0, 0, 0);
        record.restRotation = scx::Quaternion();
        if (record.parent) {
            // An identity in place of a sample gives the rest pose. KeyMatrix passes through the
            // same conversion, so a sample equal to the rest matrix yields exactly this frame and
            // the bone does not jump between rest and motion.
            const hvx::Matrix3x4 frame = ScxBoneFrame(record, Identity());
            record.restPosition = scx::Vector3(frame.offset.x, frame.offset.y, frame.offset.z);
            scx::Matrix4 rotation;
            rotation.xAxis = scx::Vector4(frame.xAxis.x, frame.xAxis.y, frame.xAxis.z, 0);
            rotation.yAxis = scx::Vector4(frame.yAxis.x, frame.yAxis.y, frame.yAxis.z, 0);
            rotation.zAxis = scx::Vector4(frame.zAxis.x, frame.zAxis.y, frame.zAxis.z, 0);
            record.restRotation.FromMatrix(rotation);
        }
        bone.displacement = record.restPosition;
        bone.rotation = record.restRotation;
    }
    *out = bones;
    return result;
}

// The sample relative to the rest pose is in the bone's rest frame, offset included, which
// restInParent's axes carry into the parent record's frame.
hvx::Matrix3x4 BoneSet::KeyMatrix(uint32_t index, const hvx::Matrix3x4& sample) const {
    const BoneRecord& record = *records_[index];
    return ScxBoneFrame(record, Product(Inverse(record.restLocal), sample));
}

// The meshes must hold the object's points in host order, since vertex i is weighted as point i.
ResultCode BoneSet::ApplyWeights(scx::AuthorMeshGroupInterface* group, HostElement* object) const {
    ResultCode result = scx::ResultOk;
    for (uint32_t m = 0; m < group->GetMeshCount() && scx::Succeeded(result); ++m) {
        scx::AuthorMeshInterface* mesh = group->GetMesh(m);
        if (!mesh) continue;
        result = ApplyWeightsToMesh(mesh, object);
        mesh->Release();
    }
    return result;
}

// Weight maps (or 1 for a bone without one) shaped by the falloff, normalised; the root takes what
// the bones leave of 1.
ResultCode BoneSet::ApplyWeightsToMesh(scx::AuthorMeshInterface* mesh, HostElement* object) const {
    const uint32_t rows = mesh->GetPositionCount();
    const uint32_t columns = Count();
    scx::HostArray<float> table;
    // The product is formed in 64 bits because points times bones can exceed 32. The zeros matter
    // as well: column 0 and columns skipped below are read without being written first.
    if (!table.AllocateZeroed(uint64_t(rows) * columns)) return scx::ResultOutOfMemory;
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const uint32_t pointCount = uint32_t(std::max(0, ObjectTagCount(object, halvex::kTypePointTag)));
    for (uint32_t j = 1; j < columns; ++j) {
        // The first bone with this setting ends the loop, so its column and those of the bones
        // after it stay 0.
        if (ElementSettings(records_[j]->hostObject).ReadBool(kWeightMapsOff, false)) break;
        float* map = hvx::BaseObject::RelatedElement(object, records_[j]->hostObject);
        // A map covers only the host points, so vertices beyond them get 0. Without a map the bone
        // starts at full weight.
        for (uint32_t i = 0; i < rows; ++i)
            table[uint64_t(i) * columns + j] = map ? (i < pointCount ? map[i] : 0.0f) : 1.0f;
        if (map) scx::MemFreeAndClear(&map);
    }
    // The smaller count keeps the falloff inside both the table and the point array. Rows past it
    // keep their plain map weights and are normalised below.
    ResultCode result = ComputeFalloffWeights(object, table.Data(), std::min(rows, pointCount));
    for (uint32_t i = 0; i < rows && scx::Succeeded(result); ++i) {
        float* row = &table[uint64_t(i) * columns];
        float sum = 0.0f;
        for (uint32_t j = 0; j < columns; ++j) sum += row[j];
        float divisor = sum;
        if (sum < 1.0f) {
            // The root is topped up rather than the bones scaled: {0.2, 0.3, 0.1} becomes {0.6,
            // 0.3, 0.1}. A sum of 1 or more is divided out instead, so {0, 1, 1} gives 0, 0.5 and
            // 0.5.
            row[0] = 1.0f - (sum - row[0]);
            divisor = 1.0f;
        }
        uint32_t drawing = 0;
        // The space is allocated for the nonzero weights alone, and these are packed: {0.6, 0,
        // 0.4} uses slot 0 for bone 0 and slot 1 for bone 2.
        for (uint32_t j = 0; j < columns; ++j) drawing += row[j] != 0.0f;
        result = mesh->AllocateVertexWeights(i, drawing);
        for (uint32_t j = 0, slot = 0; j < columns && scx::Succeeded(result); ++j)
            if (row[j] != 0.0f) result = mesh->SetVertexWeight(i, slot++, int32_t(j), row[j] / divisor);
    }
    return result;
}

ResultCode BoneSet::ComputeFalloffWeights(HostElement* object, float* table, uint32_t rows) const {
    const auto* points = static_cast<const V3*>(ObjectTagData(object, halvex::kTypePointTag));
    const uint32_t columns = Count();
    // Without points or without bones the table keeps its map weights.
    if (!points || columns < 2) return scx::ResultOk;
    scx::HostArray<BoneReach> reach;
    scx::HostArray<hvx::Matrix3x4> toBone;
    scx::HostArray<float> maximum, influence;
    if (!reach.Allocate(columns) || !toBone.Allocate(columns) || !maximum.Allocate(columns, 0.0f) ||
        !influence.Allocate(columns))
        return scx::ResultOutOfMemory;
    const hvx::Matrix3x4 global = GlobalMatrix(object);
    int32_t falloff = 0;
    for (uint32_t j = 1; j < columns; ++j) {
        const hvx::BaseContainer settings = ElementSettings(records_[j]->hostObject);
        // The falloff kind of the first bone applies to the whole set; the other settings are read
        // per bone.
        if (j == 1) falloff = settings.ReadLong(kFalloffKind, 0);
        BoneReach& r = reach[j];
        r.falloff = falloff;
        r.length = settings.ReadReal(kBoneLength, 0);
        r.strength = settings.ReadReal(kStrength, 0);
        // A length of 100 leaves the strength as it is, and 50 halves it.
        if (settings.ReadBool(kStrengthByLength, false)) r.strength *= r.length * 0.01f;
        r.radiusLimit = settings.ReadBool(kRadiusLimit, false);
        r.inner = settings.ReadReal(kInnerRadius, 0);
        r.outer = settings.ReadReal(kOuterRadius, 0);
        toBone[j] = Inverse(GlobalMatrix(records_[j]->hostObject));
    }
    for (uint32_t k = 0; k < rows; ++k) {
        float* row = &table[uint64_t(k) * columns];
        float total = 0.0f;
        // Influence starts anew at each point, while the maxima carry on from point to point.
        for (uint32_t j = 0; j < columns; ++j) influence[j] = 0.0f;
        // Distances are measured in each bone's own space, so the point goes from object space to
        // world space and then through the inverse of the bone's matrix.
        const V3 world = Apply(global, points[k]);
        for (uint32_t j = 1; j < columns; ++j) {
            float factor = 1.0f;
            const float d = BoneInfluence(reach[j], Apply(toBone[j], world), &maximum[j], &factor);
            // The map weight decides whether a bone counts towards its own share and the total.
            // This test comes before the factor is multiplied in, so a bone faded to 0 by its
            // radius still counts here.
            if (row[j] != 0.0f) {
                influence[j] += d;
                total += d;
            }
            if (const BoneRecord* parent = records_[j]->parent) {
                // The parent gains the child's influence, but the total does not grow with it.
                // With influences 3 for bone 1 and 1 for its child, the total is 4 and the shares
                // are 4/4 and 1/4; full maps then sum to 1.25, and the division below gives 0.8
                // and 0.2.
                influence[uint32_t(parent->index)] += d;
                if (maximum[j] > maximum[uint32_t(parent->index)]) maximum[uint32_t(parent->index)] = maximum[j];
            }
            row[j] *= factor;
        }
        float sum = 0.0f;
        for (uint32_t j = 1; j < columns; ++j) {
            // A total of 0 means that no bone acts on the point. The shares are then set to 0
            // instead of dividing by it, and the root takes the whole weight.
            row[j] = total > 0.0f ? influence[j] / total * row[j] : 0.0f;
            sum += row[j];
        }
        if (sum < 1.0f) {
            row[0] = 1.0f - sum;
        } else {
            for (uint32_t j = 1; j < columns; ++j) row[j] /= sum;
        }
    }
    return scx::ResultOk;
}

float BoneInfluence(const BoneReach& reach, const hvx::Vector3& point, float* maximum, float* factor) {
    float d;
    // Distance to the segment from the head at z = 0 to the tip at z = length. For length 100, (3,
    // 4, 50) lies 5 from the axis, (0, 0, -7) lies 7 from the head and (0, 0, 110) lies 10 from
    // the tip.
    if (point.z <= 0.0f) {
        d = Length(point);
    } else if (point.z >= reach.length) {
        d = Length(Sub(point, {0, 0, reach.length}));
    } else {
        d = std::sqrt(point.x * point.x + point.y * point.y);
    }
    float f = 1.0f;
    if (reach.radiusLimit) {
        if (d > reach.outer) {
            f = 0.0f;
        } else if (d > reach.inner) {
            // Reaching this line implies inner < d <= outer, so the divisor is positive. The curve
            // falls from about 1 at the inner radius to 0 at the outer one, with about 0.53
            // halfway.
            const float t = 1.0f - (d - reach.inner) / (reach.outer - reach.inner);
            f = 1.067f * (1.0f - std::exp(-2.773f * t * t));
        }
    }
    if (f > *maximum) *maximum = f;
    *factor = f;
    // The factor is stored before this return, so the caller can multiply by it in either case.
    // The test uses the running maximum, not this point's factor.
    if (*maximum <= 0.001f) return 0.0f;
    // A point practically on the bone gets a fixed large influence, which avoids dividing by a
    // distance near 0 and outweighs ordinary bones.
    if (d < 0.001f) return 10000000.0f;
    static constexpr int kPowers[] = {1, 2, 4, 6, 8, 10};
    // Kinds outside 1 to 5, 0 included, fall back to power 1, which also keeps the index inside
    // the table. Kind 1 squares the distance, so strength 1 at distance 2 gives 0.25.
    const int power = reach.falloff >= 1 && reach.falloff <= 5 ? kPowers[reach.falloff] : 1;
    return reach.strength / std::pow(d, float(power));
}
