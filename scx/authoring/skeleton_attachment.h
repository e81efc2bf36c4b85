#pragma once
// The skeleton a compiled mesh with bones gets: a skeleton modifier holding every bone and the
// weights of every render vertex, appended to the model resource's modifier chain.

#include "scx/authoring/author_bones.h"
#include "scx/authoring/author_mesh_group.h"
#include "scx/authoring/vertex_resolver.h"
#include "scx/scene/model_resource.h"

namespace scx {

// The weights of each render vertex are those of the author vertices it came from.
// ResultOutOfRange for a render vertex with more weights than a skin vertex can hold.
ResultCode AttachSkeleton(AuthorMeshGroupInterface& authors, AuthorBonesInterface& bones,
                          const AuthorVertexResolverInterface& resolver, ModelResourceInterface& resource,
                          SceneGraphInterface* sceneGraph);

}  // namespace scx
