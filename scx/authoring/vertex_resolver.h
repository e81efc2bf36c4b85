#pragma once
// CSCXAuthorVertexResolver: chains the renumberings of a compilation once and answers, for every
// author vertex, the render vertices it became and, for every render vertex, its author sources.

#include <cstdint>

#include "scx/authoring/author_bones.h"
#include "scx/authoring/author_mesh_group.h"
#include "scx/authoring/author_vertex_map.h"
#include "scx/foundation/component.h"
#include "scx/scene/mesh_group.h"

namespace scx {

class AuthorVertexResolverInterface : public ComponentBase {
public:
    // The id the geometry compiler asks the resolver for, shared with the bones interface.
    static constexpr const ComponentGuid& kIid = AuthorBonesInterface::kIid;

    virtual ResultCode Resolve(AuthorMeshGroupInterface* authors, SCXMeshGroup* render, uint32_t mapCount,
                               const AuthorVertexMap* maps) = 0;
    virtual uint32_t GetRenderVertexCount(uint32_t authorMesh, uint32_t authorVertex) const = 0;
    virtual ResultCode GetRenderVertex(uint32_t authorMesh, uint32_t authorVertex, uint32_t k, uint32_t* renderMesh,
                                       uint32_t* renderVertex) const = 0;
    virtual uint32_t GetAuthorVertexCount(uint32_t renderMesh, uint32_t renderVertex) const = 0;
    virtual ResultCode GetAuthorVertex(uint32_t renderMesh, uint32_t renderVertex, uint32_t k, uint32_t* authorMesh,
                                       uint32_t* authorVertex) const = 0;

protected:
    ~AuthorVertexResolverInterface() = default;
};

class CSCXAuthorVertexResolver final : public Component<CSCXAuthorVertexResolver, AuthorVertexResolverInterface> {
public:
    // Builds both directions anew. ResultInvalidPointer for a null input; ResultOutOfMemory when a
    // list or the frontier cannot grow (the maps are then incomplete).
    ResultCode Resolve(AuthorMeshGroupInterface* authors, SCXMeshGroup* render, uint32_t mapCount,
                       const AuthorVertexMap* maps) override;
    // The count, or 0x80000006 for a mesh beyond the map and 0xFFFFFFFF for a vertex beyond it.
    uint32_t GetRenderVertexCount(uint32_t authorMesh, uint32_t authorVertex) const override;
    ResultCode GetRenderVertex(uint32_t authorMesh, uint32_t authorVertex, uint32_t k, uint32_t* renderMesh,
                               uint32_t* renderVertex) const override;
    uint32_t GetAuthorVertexCount(uint32_t renderMesh, uint32_t renderVertex) const override;
    ResultCode GetAuthorVertex(uint32_t renderMesh, uint32_t renderVertex, uint32_t k, uint32_t* authorMesh,
                               uint32_t* authorVertex) const override;

private:
    AuthorVertexMap authorToRender_;
    AuthorVertexMap renderToAuthor_;
};

ResultCode CreateAuthorVertexResolver(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
