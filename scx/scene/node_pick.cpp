// Pick of every node kind: a ray against the models below the node, each hit model recorded once,
// at its nearest triangle, in the node's pick list, nearest first.

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/bounding_hierarchy.h"
#include "scx/scene/model_node.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/node_walks.h"
#include "scx/scene/palette_item.h"
#include "scx/scene/pick_object.h"
#include "scx/scene/primitive_tests.h"
#include "scx/scene/simple_list.h"

namespace scx {
namespace {

struct PickRay {
    Vector3 origin;
    Vector3 direction;  // unit length, or zero
};

// The sphere test that spares the triangle tests: false when the ray passes the sphere by, or
// starts outside it and points away from it.
bool RayMayMeetSphere(const PickRay& ray, const Vector4& sphere) {
    const Vector3 toCentre{sphere.x - ray.origin.x, sphere.y - ray.origin.y, sphere.z - ray.origin.z};
    const float along = toCentre.Dot(ray.direction);
    const float squared = toCentre.Dot(toCentre);
    const float radiusSquared = sphere.w * sphere.w;
    if (along < 0.0f && squared > radiusSquared) return false;
    return radiusSquared >= squared - along * along;
}

float HitDistance(SimpleListInterface& list, uint32_t index) {
    ComponentBase* entry = nullptr;
    PickObjectInterface* hit = nullptr;
    float distance = 0.0f;
    if (Succeeded(list.GetAt(index, &entry)) &&
        Succeeded(entry->QueryInterface(&PickObjectInterface::kIid, reinterpret_cast<void**>(&hit)))) {
        distance = hit->GetDistance();
        hit->Release();
    }
    if (entry) entry->Release();
    return distance;
}

// Puts `hit` behind every entry not farther away; the farther ones move up one place.
ResultCode InsertByDistance(SimpleListInterface& list, PickObjectInterface* hit) {
    uint32_t at = list.GetCount();
    for (; at > 0 && HitDistance(list, at - 1) > hit->GetDistance(); --at) {
        ComponentBase* farther = nullptr;
        ResultCode moved = list.GetAt(at - 1, &farther);
        if (Succeeded(moved)) moved = list.SetAt(at, farther);
        if (farther) farther->Release();
        if (Failed(moved)) return moved;
    }
    return list.SetAt(at, hit);
}

ResultCode RecordHit(SimpleListInterface& list, NodeInterface* model, const HierarchyHit& found) {
    PickObjectInterface* hit = nullptr;
    ResultCode result = CreateComponent(clsid::CSCXPickObject, &hit);
    if (Failed(result)) return result;
    const Vector3 corners[3] = {found.vertices[0].XYZ(), found.vertices[1].XYZ(), found.vertices[2].XYZ()};
    hit->SetModel(model);
    hit->SetTriangle(&corners[0], &corners[1], &corners[2]);
    hit->SetIndices(found.meshIndex, found.faceIndex);
    hit->SetHit(found.u, found.v, found.distance);
    result = InsertByDistance(list, hit);
    hit->Release();
    return result;
}

// The triangle test of one model at full resolution; a hit goes into the list.
ResultCode PickModelData(SimpleListInterface& list, NodeInterface& model, ModelDataInterface& modelData,
                         const Matrix4& world, const PickRay& ray) {
    Vector4 sphere;
    model.GetBoundingSphere(&sphere);
    if (!RayMayMeetSphere(ray, sphere)) return ResultOk;
    // A hierarchy that could not be built is a failure; none at all means no triangles to meet.
    BoundingHierarchy* hierarchy = nullptr;
    const ResultCode built = modelData.GetBoundingHierarchy(&hierarchy);
    if (Failed(built) || !hierarchy) return built;
    hierarchy->SetTransform(0, &world);
    HierarchyHit* nearest = nullptr;
    const ResultCode hit = hierarchy->IntersectRay(&ray.origin, &ray.direction, &nearest);
    if (hit != ResultYes || !nearest) return Failed(hit) ? hit : ResultOk;
    return RecordHit(list, &model, *nearest);
}

// One collected model: skipped without a resource; its resource's resolution is full during the
// test and restored after it.
ResultCode PickModel(SimpleListInterface& list, SceneGraphInterface* sceneGraph, NodeInterface& model,
                     const PickRay& ray) {
    Matrix4 world;
    model.GetWorldMatrix(&world);
    ModelNodeInterface* modelNode = nullptr;
    if (Failed(model.QueryInterface(&ModelNodeInterface::kIid, reinterpret_cast<void**>(&modelNode))))
        return ResultOk;
    int32_t resourceIndex = -1;
    modelNode->GetResourceIndex(&resourceIndex);
    modelNode->Release();
    if (resourceIndex == -1) return ResultOk;

    ModifierInterface* resource = nullptr;
    ResultCode result = GetPaletteItem(sceneGraph, kModelPalette, uint32_t(resourceIndex), &resource);
    if (Failed(result)) return result;
    ModelDataInterface* modelData = resource->GetModelData();
    if (!modelData) {
        resource->Release();
        return ResultNotInitialized;
    }
    ModelResourceInterface* resolution = nullptr;
    resource->QueryInterface(&ModelResourceInterface::kIid, reinterpret_cast<void**>(&resolution));
    float fraction = 1.0f;
    if (resolution) {
        resolution->GetResolutionFraction(&fraction);
        resolution->SetResolutionFraction(1.0f);
    }
    result = PickModelData(list, model, *modelData, world, ray);
    if (resolution) {
        resolution->SetResolutionFraction(fraction);
        resolution->Release();
    }
    modelData->Release();
    resource->Release();
    return result;
}

// The node's pick list, emptied from the last entry to the first; made anew for `models` entries
// when there is none or it held fewer.
ResultCode PreparePickList(SimpleListInterface*& list, uint32_t models) {
    if (list) {
        const uint32_t held = list->GetCount();
        for (uint32_t i = held; i > 0; --i) list->RemoveAt(i - 1);
        if (held < models) ReleaseAndClear(list);
    }
    if (list) return ResultOk;
    const ResultCode created = CreateComponent(clsid::CSCXSimpleList, &list);
    if (Failed(created)) return created;
    const ResultCode initialized = list->Initialize(models);
    if (Failed(initialized)) ReleaseAndClear(list);
    return initialized;
}

}  // namespace

ResultCode PickModels(SceneNodeBase& node, const Vector4& origin, const Vector4& direction, ComponentBase** outList) {
    if (!outList) return ResultInvalidPointer;
    SceneGraphInterface* sceneGraph = node.SceneGraph();
    PaletteInterface* models = nullptr;
    if (!sceneGraph || Failed(sceneGraph->GetPalette(kModelPalette, &models))) return ResultNotInitialized;
    models->Release();
    PickRay ray{origin.XYZ(), direction.XYZ()};
    ray.direction.Normalize();

    EmptyScratchModels();
    const ResultCode collected = CollectChildModels(node, false);
    if (Failed(collected)) return collected;
    const uint32_t count = ScratchModelCount();
    if (count == 0) return ResultOk;

    SimpleListInterface*& list = node.PickList();
    const ResultCode prepared = PreparePickList(list, count);
    if (Failed(prepared)) return prepared;
    for (uint32_t i = 0; i < count; ++i) {
        const ResultCode picked = PickModel(*list, sceneGraph, *ScratchModel(i), ray);
        if (Failed(picked)) return picked;
    }
    if (list->GetCount() > 0) {
        list->AddRef();
        *outList = list;
    }
    return ResultOk;
}

}  // namespace scx
