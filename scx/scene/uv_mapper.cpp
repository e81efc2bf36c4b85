// What every UV mapper shares: Apply, the projections' update rule and the registry factories.

#include "scx/scene/uv_mapper.h"

#include <cstring>

#include "scx/scene/mesh_factory.h"

namespace scx {
namespace {

// Compares bytes, so 0.0 and -0.0 count as different; that costs only another mapping.
bool SameMatrix(const Matrix4& a, const Matrix4& b) { return std::memcmp(&a, &b, sizeof(Matrix4)) == 0; }

// A copy of `mesh` with `layers` texture layers: a mesh without layers gets (0, 0) in layer 0, and
// every added layer a copy of layer 0.
ResultCode MakeEnlargedCopy(SCXMesh& mesh, uint32_t layers, UVMapParams& params, SCXMesh** out) {
    // The new factory is stored in both fields: meshFactory lets later copies reuse it, ownFactory
    // marks it for deletion with the parameters.
    if (!params.meshFactory) {
        params.ownFactory = new MeshFactory(0);
        if (!params.ownFactory) return ResultOutOfMemory;
        params.meshFactory = params.ownFactory;
    }
    SCXMesh* copy = params.meshFactory->CreateMesh();
    if (!copy) return ResultOutOfMemory;
    const uint32_t oldLayers = mesh_attribute::LayerCount(mesh.GetAttributes());
    // Keeps the low four attribute bits and puts the layer count above them: 2 layers contribute
    // 0x20.
    const uint32_t attributes = (mesh.GetAttributes() & 0x0F) | (layers << 4);
    // Sized by the maximum counts rather than those in use, so the copy keeps the room of the
    // source.
    if (Failed(copy->Allocate(attributes, mesh.GetMaxVertexCount(), mesh.GetMaxFaceCount())) ||
        Failed(copy->Copy(&mesh))) {
        delete copy;
        return ResultOutOfMemory;
    }
    MeshAttributeIterator first;
    copy->GetTexCoordIterator(&first, 0);
    // Ascending order matters. A mesh with one layer that needs three gets layers 1 and 2 from
    // layer 0; a mesh with none has layer 0 zeroed first, and the later layers then copy those
    // zeros.
    for (uint32_t layer = oldLayers; layer < layers; ++layer) {
        MeshAttributeIterator added;
        copy->GetTexCoordIterator(&added, layer);
        for (uint32_t v = 0; v < copy->GetMaxVertexCount(); ++v) {
            float* uv = added.At<float>(v);
            if (layer == 0) {
                uv[0] = uv[1] = 0.0f;
            } else {
                std::memcpy(uv, first.At<float>(v), 2 * sizeof(float));
            }
        }
    }
    *out = copy;
    return ResultOk;
}

// Stores two floats per vertex, u then v, for the maximum vertex count. The mapper of mode none
// reads them back with the same layout and count.
ResultCode SaveLayerZero(SCXMesh& mesh, UVMapCache& cache) {
    const uint32_t count = mesh.GetMaxVertexCount();
    cache.savedCoordinates = static_cast<float*>(MemAlloc(2 * count * uint32_t(sizeof(float))));
    if (!cache.savedCoordinates) return ResultOutOfMemory;
    MeshAttributeIterator layerZero;
    mesh.GetTexCoordIterator(&layerZero, 0);
    for (uint32_t v = 0; v < count; ++v)
        std::memcpy(cache.savedCoordinates + 2 * v, layerZero.At<float>(v), 2 * sizeof(float));
    return ResultOk;
}

}  // namespace

// Enlarges the mesh if needed, saves its first layer once, then maps if NeedsUpdate asks for it.
// Once a copy may exist, each return sets `out`, failures included, so that the caller can take
// ownership of it.
ResultCode UVMapperBase::Apply(SCXMesh* mesh, SCXMesh** out, UVMapParams* params) {
    if (!mesh || !out || !params) return ResultInvalidPointer;
    // The map cache keeps matrices and modes for eight layers.
    if (params->targetLayer >= kUVLayerCount) return ResultOutOfRange;
    SCXMesh* working = mesh;
    // Layers count from 0, so target layer 2 needs three layers.
    const uint32_t layers = params->targetLayer + 1;
    const bool enlarged = mesh_attribute::LayerCount(mesh->GetAttributes()) < layers;
    if (enlarged) {
        const ResultCode made = MakeEnlargedCopy(*mesh, layers, *params, &working);
        if (Failed(made)) return made;
    }
    UVMapCache* cache = params->cache;
    if (!cache) {
        *out = working;
        return ResultInvalidPointer;
    }
    // The cache adopts the first mesh it sees and follows that mesh to its enlarged copy, which
    // the caller uses in its place. Another mesh leaves the cache's mesh as it is.
    if (!cache->mesh || (enlarged && cache->mesh == mesh)) cache->mesh = working;
    // Must come before Map, which may overwrite layer 0. That layer exists by now, since at least
    // one was required above.
    if (working == cache->mesh && !cache->savedCoordinates) {
        const ResultCode saved = SaveLayerZero(*working, *cache);
        if (Failed(saved)) {
            *out = working;
            return saved;
        }
    }
    ResultCode result = ResultOk;
    if (NeedsUpdate(params, enlarged ? 1 : 0)) {
        result = Map(working, params);
        // Recorded only on success, so a failed mapping does not make added vertices look mapped.
        if (Succeeded(result)) cache->mappedVertexCount = working->GetVertexCount();
    }
    *out = working;
    return result;
}

// An enlarged mesh is stale whatever the cache says, as its added layer holds only copied or zero
// coordinates. For vertices only growth counts: 100 mapped and 120 present is stale, 100 mapped
// and 80 present is not.
uint32_t UVMapperBase::CacheIsStale(const UVMapParams* params, uint32_t enlarged, uint32_t mode) {
    if (!params) return 0;
    if (enlarged) return 1;
    const UVMapCache* cache = params->cache;
    if (!cache) return 1;
    const uint32_t layer = params->targetLayer;
    const bool stale = !SameMatrix(cache->texture[layer], params->textureMatrix) ||
                       !SameMatrix(cache->projection[layer], params->projectionMatrix) || cache->mode[layer] != mode ||
                       (cache->mesh && cache->mappedVertexCount < cache->mesh->GetVertexCount());
    return stale ? 1 : 0;
}

// The factories rely on the Map specialisations declared in uv_mapper.h; without those
// declarations the compiler would not know that the definitions stand elsewhere.
ResultCode CreateUVMapperPlanar(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXUVMapperPlanar>(interfaceId, out);
}
ResultCode CreateUVMapperSpherical(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXUVMapperSpherical>(interfaceId, out);
}
ResultCode CreateUVMapperCylindrical(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXUVMapperCylindrical>(interfaceId, out);
}
ResultCode CreateUVMapperReflection(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXUVMapperReflection>(interfaceId, out);
}
ResultCode CreateUVMapperNone(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXUVMapperNone>(interfaceId, out);
}

}  // namespace scx
