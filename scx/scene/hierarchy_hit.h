#pragma once
// HierarchyHit: one ray hit or one triangle contact found by a bounding-hierarchy query, and the
// pool its records come from.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/unit_pool.h"
#include "scx/foundation/vector.h"

namespace scx {

struct HierarchyHit {
    Vector4 point;        // w not used
    Vector4 normal;       // w not used
    Vector4 vertices[3];  // the triangle's corners in world space
    uint32_t meshIndex;
    uint32_t faceIndex;
    float weight;
    float u, v;      // barycentric coordinates of a ray hit
    float distance;  // ray parameter of a ray hit
    HierarchyHit* next;

    // Clears the link and the ray values (-1); the other fields are left as they were.
    void Init() {
        next = nullptr;
        u = v = distance = -1.0f;
    }

    ResultCode GetPoint(Vector4* out) const { return Copy(point, out); }
    ResultCode GetNormal(Vector4* out) const { return Copy(normal, out); }
    // ResultOutOfRange, nothing copied, for an index above 2.
    ResultCode GetVertex(Vector4* out, uint32_t index) const {
        return index > 2 ? ResultOutOfRange : Copy(vertices[index], out);
    }
    HierarchyHit* GetNext() const { return next; }

    void SetSource(uint32_t mesh, uint32_t face) {
        meshIndex = mesh;
        faceIndex = face;
    }
    ResultCode SetNormal(const Vector3* value) {
        if (!value) return ResultInvalidPointer;
        normal.Set(value->x, value->y, value->z, normal.w);
        return ResultOk;
    }
    ResultCode SetWeight(const float* value) {
        if (!value) return ResultInvalidPointer;
        weight = *value;
        return ResultOk;
    }
    void SetNext(HierarchyHit* record) { next = record; }
    void SetBarycentric(float newU, float newV, float newDistance) {
        u = newU;
        v = newV;
        distance = newDistance;
    }
    ResultCode SetVertices(const Vector4* a, const Vector4* b, const Vector4* c) {
        if (!a || !b || !c) return ResultInvalidPointer;
        vertices[0] = *a;
        vertices[1] = *b;
        vertices[2] = *c;
        return ResultOk;
    }

private:
    static ResultCode Copy(const Vector4& value, Vector4* out) {
        return CopyOut(out, value);
    }
};

// Hit records from a unit pool of 50 records that grows by 50; emptied lists give their records
// back, so repeated queries allocate nothing once the pool is large enough.
class HitPool : public HostAllocated {
public:
    static constexpr uint32_t kUnits = 50;

    ResultCode Initialize() { return units_.Initialize(sizeof(HierarchyHit), kUnits, kUnits); }
    // An initialised record; *out = null (still ResultOk) when the pool cannot grow.
    ResultCode Acquire(HierarchyHit** out);
    // Gives every record of a list back to the pool.
    void ReturnList(HierarchyHit* head);
    // Frees every block of the pool.
    void Release() { units_.FreeAll(); }

private:
    UnitPool units_;
};

}  // namespace scx
