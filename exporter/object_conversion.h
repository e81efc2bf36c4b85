#pragma once
// Conversion of one host object into a node of the export scene, under a parent node with a
// transform. Each answers the node-palette index of the node it made through `outIndex`.

#include <cstdint>

#include "exporter/bone_set.h"
#include "exporter/conversion_context.h"

namespace scx {
class NodeInterface;
}

// Model resource every empty placeholder uses.
inline constexpr const char* kDummyMeshName = "hvx DummyMesh";

// A model of the object's meshes when `convert` is set and the object has polygons; otherwise, and
// when the model cannot be built, an empty placeholder.
scx::ResultCode ConvertPolygonObject(ConversionContext& context, halvex::HostElement* object,
                                     const hvx::Matrix3x4& transform, scx::NodeInterface* parent, uint32_t* outIndex,
                                     bool convert, BoneSet* bones = nullptr);
// The object's author meshes compiled into a model resource, placed by a model node with the
// object's name, transform, faces drawn and materials. With bones, the meshes carry their weights
// and the model its skeleton.
scx::ResultCode BuildPolygonModel(ConversionContext& context, halvex::HostElement* object,
                                  const hvx::Matrix3x4& transform, scx::NodeInterface* parent, uint32_t* outIndex,
                                  BoneSet* bones = nullptr);
// Cameras, lights, environments, floors and skies by type; other objects become a group (or an
// empty placeholder with the emptyOthers option). An animated active source is carried by an
// empty placeholder with the object converted below it. `source` may be null.
scx::ResultCode ConvertObjectByType(ConversionContext& context, halvex::HostElement* source,
                                    halvex::HostElement* converted, const hvx::Matrix3x4& transform,
                                    scx::NodeInterface* parent, uint32_t* outIndex);

// The host's floor and sky primitives, generated and converted as polygon objects drawn on both
// sides, named after the object and textured with the last texture tag that applies to it.
scx::ResultCode ConvertFloorObject(ConversionContext& context, halvex::HostElement* object,
                                   const hvx::Matrix3x4& transform, scx::NodeInterface* parent, uint32_t* outIndex);
scx::ResultCode ConvertSkyObject(ConversionContext& context, halvex::HostElement* object,
                                 const hvx::Matrix3x4& transform, scx::NodeInterface* parent, uint32_t* outIndex);
scx::ResultCode ConvertGeneratedPrimitive(ConversionContext& context, halvex::HostElement* object,
                                          halvex::HostElement* primitive, const hvx::Matrix3x4& transform,
                                          scx::NodeInterface* parent, uint32_t* outIndex);

// A model node that is never drawn, placing the shared resource "hvx DummyMesh" (built on first
// use) with the name and transform.
scx::ResultCode MakeDummyModelNode(ConversionContext& context, const char* name, const hvx::Matrix3x4& transform,
                                   scx::NodeInterface* parent, uint32_t* outIndex);
scx::ResultCode MakeDummyModelNode(ConversionContext& context, const halvex::HostElement* object,
                                   const hvx::Matrix3x4& transform, scx::NodeInterface* parent, uint32_t* outIndex);

// The node of the index with a reference for the caller, or null.
scx::NodeInterface* SceneNodeAt(ExportSceneContext* scene, uint32_t index);
