/*
 * Lists the component classes as constant data, each row tying a class name and the address of its
 * class id to the factory that makes it. Classes with a working factory need the header that
 * declares it among the includes, while the others share UnsupportedComponentFactory, so their
 * names and ids stay known although no object can be made. The two sorts are not strictly
 * separated: CSCXSimpleList has a real factory in the midst of unsupported rows, so a row's
 * position says nothing about support. To make a class available, its row must name its own
 * factory in place of the shared one.
 */
#include "scx/animation/skeleton_interfaces.h"
#include "scx/animation/skeleton_mixer.h"
#include "scx/authoring/author_bones.h"
#include "scx/authoring/author_mesh.h"
#include "scx/authoring/author_mesh_group.h"
#include "scx/authoring/geom_compiler.h"
#include "scx/authoring/author_update_records.h"
#include "scx/authoring/mesh_compiler.h"
#include "scx/authoring/prm_author.h"
#include "scx/authoring/vertex_resolver.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/core_services.h"
#include "scx/foundation/core_services_ref.h"
#include "scx/foundation/hash_map.h"
#include "scx/foundation/image_tools.h"
#include "scx/foundation/language_tools.h"
#include "scx/foundation/performance_timer.h"
#include "scx/foundation/scheduler.h"
#include "scx/foundation/texture_id_manager.h"
#include "scx/scene/device.h"
#include "scx/scene/group_node.h"
#include "scx/scene/light_node.h"
#include "scx/scene/light_resource.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/mixer_construct.h"
#include "scx/scene/model_data.h"
#include "scx/scene/model_group.h"
#include "scx/scene/model_node.h"
#include "scx/scene/model_pair_list.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/motion_resource.h"
#include "scx/scene/palette.h"
#include "scx/scene/pick_object.h"
#include "scx/scene/plane_generator.h"
#include "scx/scene/primitive_generator.h"
#include "scx/scene/proximity_group_list.h"
#include "scx/scene/render_layer_sw_factory.h"
#include "scx/scene/scene_graph.h"
#include "scx/scene/shader_data.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/shader_particle.h"
#include "scx/scene/simple_list.h"
#include "scx/scene/solid_generators.h"
#include "scx/scene/style.h"
#include "scx/scene/texture_manager.h"
#include "scx/scene/texture_map.h"
#include "scx/scene/texture_object.h"
#include "scx/scene/user_property_list.h"
#include "scx/scene/uv_generator.h"
#include "scx/scene/view.h"
#include "scx/w3d/bit_stream.h"
#include "scx/w3d/block_priority_queue.h"
#include "scx/w3d/block_writer.h"
#include "scx/w3d/data_block.h"
#include "scx/w3d/data_block_queue.h"
#include "scx/w3d/light_writer.h"
#include "scx/w3d/material_writer.h"
#include "scx/w3d/misc_writer.h"
#include "scx/w3d/model_writer.h"
#include "scx/w3d/modifier_encoder.h"
#include "scx/w3d/node_writer.h"
#include "scx/w3d/modifier_param_writer.h"
#include "scx/w3d/motion_writer.h"
#include "scx/w3d/shader_writer.h"
#include "scx/w3d/stdio_write_buffer.h"
#include "scx/w3d/texture_writer.h"
#include "scx/w3d/write_manager.h"

namespace scx {

// Rows whose factory is UnsupportedComponentFactory answer ResultUnsupported.
const ComponentRegistryEntry kComponentRegistry[] = {
    {"CSCXCoreServices", &clsid::CSCXCoreServices, 0, &CreateCoreServices},
    {"CSCXCoreServicesRef", &clsid::CSCXCoreServicesRef, 0, &CreateCoreServicesRef},
    {"CSCXPerformanceTimer", &clsid::CSCXPerformanceTimer, 0, &CreatePerformanceTimer},
    {"CSCXScheduler", &clsid::CSCXScheduler, 0, &CreateScheduler},
    {"CSCXHashMap", &clsid::CSCXHashMap, 0, &CreateHashMap},
    {"CSCXHostImageTools", &clsid::CSCXHostImageTools, 0, &CreateHostImageTools},
    {"CSCXHostLanguageTools", &clsid::CSCXHostLanguageTools, 0, &CreateHostLanguageTools},
    {"CSCXTextureIdManager", &clsid::CSCXTextureIdManager, 0, &CreateTextureIdManager},
    {"CSCXSceneGraph", &clsid::CSCXSceneGraph, 0, &CreateSceneGraph},
    {"CSCXPalette", &clsid::CSCXPalette, 0, &CreatePalette},
    {"CSCXGroup", &clsid::CSCXGroup, 0, &CreateGroup},
    {"CSCXLight", &clsid::CSCXLight, 0, &CreateLight},
    {"CSCXModel", &clsid::CSCXModel, 0, &CreateModel},
    {"CSCXView", &clsid::CSCXView, 0, &CreateView},
    {"CSCXLightResource", &clsid::CSCXLightResource, 0, &CreateLightResource},
    {"CSCXMaterialResource", &clsid::CSCXMaterialResource, 0, &CreateMaterialResource},
    {"CSCXModelResource", &clsid::CSCXModelResource, 0, &CreateModelResource},
    {"CSCXModelData", &clsid::CSCXModelData, 0, &CreateModelData},
    {"CSCXMotionResource", &clsid::CSCXMotionResource, 0, &CreateMotionResource},
    {"CSCXMixerConstruct", &clsid::CSCXMixerConstruct, 0, &CreateMixerConstruct},
    {"CSCXShaderData", &clsid::CSCXShaderData, 0, &CreateShaderData},
    {"CSCXStyle", &clsid::CSCXStyle, 0, &CreateStyle},
    {"CSCXUserPropertyList", &clsid::CSCXUserPropertyList, 0, &CreateUserPropertyList},
    {"CSCXDevice", &clsid::CSCXDevice, 0, &CreateDevice},
    {"CSCXPickObject", &clsid::CSCXPickObject, 0, &CreatePickObject},
    {"CSCXModelGroup", &clsid::CSCXModelGroup, 0, &CreateModelGroup},
    {"CSCXModelPair", &clsid::CSCXModelPair, 0, &CreateModelPair},
    {"CSCXModelPairList", &clsid::CSCXModelPairList, 0, &CreateModelPairList},
    {"CSCXProximityGroupList", &clsid::CSCXProximityGroupList, 0, &CreateProximityGroupList},
    {"CSCXTextureObject", &clsid::CSCXTextureObject, 0, &CreateTextureObject},
    {"CSCXTextureMap", &clsid::CSCXTextureMap, 0, &CreateTextureMap},
    {"CSCXTextureManager", &clsid::CSCXTextureManager, 0, &CreateTextureManager},
    {"CSCXShaderLitTexture", &clsid::CSCXShaderLitTexture, 0, &CreateShaderLitTexture},
    {"CSCXShaderParticle", &clsid::CSCXShaderParticle, 0, &CreateShaderParticle},
    {"CSCXUVGenerator", &clsid::CSCXUVGenerator, 0, &CreateUVGenerator},
    {"CSCXUVMapperPlanar", &clsid::CSCXUVMapperPlanar, 0, &CreateUVMapperPlanar},
    {"CSCXUVMapperSpherical", &clsid::CSCXUVMapperSpherical, 0, &CreateUVMapperSpherical},
    {"CSCXUVMapperCylindrical", &clsid::CSCXUVMapperCylindrical, 0, &CreateUVMapperCylindrical},
    {"CSCXUVMapperReflection", &clsid::CSCXUVMapperReflection, 0, &CreateUVMapperReflection},
    {"CSCXUVMapperDiffuse", &clsid::CSCXUVMapperDiffuse, 0, &CreateUVMapperDiffuse},
    {"CSCXUVMapperSpecular", &clsid::CSCXUVMapperSpecular, 0, &CreateUVMapperSpecular},
    {"CSCXUVMapperNone", &clsid::CSCXUVMapperNone, 0, &CreateUVMapperNone},
    {"CSCXPlaneGenerator", &clsid::CSCXPlaneGenerator, 0, &CreatePlaneGenerator},
    {"CSCXPrimitiveGenerator", &clsid::CSCXPrimitiveGenerator, 0, &CreatePrimitiveGenerator},
    {"CSCXBoxGenerator", &clsid::CSCXBoxGenerator, 0, &CreateBoxGenerator},
    {"CSCXCylinderGenerator", &clsid::CSCXCylinderGenerator, 0, &CreateCylinderGenerator},
    {"CSCXSphereGenerator", &clsid::CSCXSphereGenerator, 0, &CreateSphereGenerator},
    {"CSCXAuthorMesh", &clsid::CSCXAuthorMesh, 0, &CreateAuthorMesh},
    {"CSCXAuthorMeshGroup", &clsid::CSCXAuthorMeshGroup, 0, &CreateAuthorMeshGroup},
    {"CSCXAuthorUpdateRecordGroup", &clsid::CSCXAuthorUpdateRecordGroup, 0, &CreateAuthorUpdateRecordGroup},
    {"CSCXAuthorGeomCompiler", &clsid::CSCXAuthorGeomCompiler, 0, &CreateAuthorGeomCompiler},
    {"CSCXAuthorBones", &clsid::CSCXAuthorBones, 0, &CreateAuthorBones},
    {"CSCXAuthorVertexResolver", &clsid::CSCXAuthorVertexResolver, 0, &CreateAuthorVertexResolver},
    {"CSCXMeshCompiler", &clsid::CSCXMeshCompiler, 0, &CreateMeshCompiler},
    {"CSCXPRMAuthor", &clsid::CSCXPRMAuthor, 0, &CreatePRMAuthor},
    {"CSCXWriteManager", &clsid::CSCXWriteManager, 0, &CreateWriteManager},
    {"CSCXWriterLight", &clsid::CSCXWriterLight, 0, &CreateWriterLight},
    {"CSCXWriterMaterial", &clsid::CSCXWriterMaterial, 0, &CreateWriterMaterial},
    {"CSCXWriterMisc", &clsid::CSCXWriterMisc, 0, &CreateWriterMisc},
    {"CSCXWriterModel", &clsid::CSCXWriterModel, 0, &CreateWriterModel},
    {"CSCXWriterModifierParam", &clsid::CSCXWriterModifierParam, 0, &CreateWriterModifierParam},
    {"CSCXWriterMotion", &clsid::CSCXWriterMotion, 0, &CreateWriterMotion},
    {"CSCXWriterNode", &clsid::CSCXWriterNode, 0, &CreateWriterNode},
    {"CSCXWriterShader", &clsid::CSCXWriterShader, 0, &CreateWriterShader},
    {"CSCXWriterTexture", &clsid::CSCXWriterTexture, 0, &CreateWriterTexture},
    {"CSCXModifierEncoder", &clsid::CSCXModifierEncoder, 0, &CreateModifierEncoder},
    {"CSCXBlockWriter", &clsid::CSCXBlockWriter, 0, &CreateBlockWriter},
    {"CSCXBlockPriorityQueue", &clsid::CSCXBlockPriorityQueue, 0, &CreateBlockPriorityQueue},
    {"CSCXDataBlock", &clsid::CSCXDataBlock, 0, &CreateDataBlock},
    {"CSCXDataBlockQueue", &clsid::CSCXDataBlockQueue, 0, &CreateDataBlockQueue},
    {"CSCXBitStream", &clsid::CSCXBitStream, 0, &CreateBitStream},
    {"CSCXStdioWriteBuffer", &clsid::CSCXStdioWriteBuffer, 0, &CreateStdioWriteBuffer},
    {"CSCXSkeletonModifier", &clsid::CSCXSkeletonModifier, 0, &CreateSkeletonModifier},
    {"CSCXSkeletonModifierParam", &clsid::CSCXSkeletonModifierParam, 0, &CreateSkeletonModifierParam},
    {"CSCXSkeletonMixer", &clsid::CSCXSkeletonMixer, 0, &CreateSkeletonMixer},
    {"CSCXRenderLayerSW", &clsid::CSCXRenderLayerSW, 0, &CreateRenderLayerSW},
    {"CSCX3DGlyphGenerator", &clsid::CSCX3DGlyphGenerator, 0, &UnsupportedComponentFactory},
    {"CSCXBlockReader", &clsid::CSCXBlockReader, 0, &UnsupportedComponentFactory},
    {"CSCXContour", &clsid::CSCXContour, 0, &UnsupportedComponentFactory},
    {"CSCXContourExtruder", &clsid::CSCXContourExtruder, 0, &UnsupportedComponentFactory},
    {"CSCXContourGenerator", &clsid::CSCXContourGenerator, 0, &UnsupportedComponentFactory},
    {"CSCXContourTessellator", &clsid::CSCXContourTessellator, 0, &UnsupportedComponentFactory},
    {"CSCXDeformModifier", &clsid::CSCXDeformModifier, 0, &UnsupportedComponentFactory},
    {"CSCXDeviceList", &clsid::CSCXDeviceList, 0, &UnsupportedComponentFactory},
    {"CSCXGlyphCurveToBlock", &clsid::CSCXGlyphCurveToBlock, 0, &UnsupportedComponentFactory},
    {"CSCXGlyphLineToBlock", &clsid::CSCXGlyphLineToBlock, 0, &UnsupportedComponentFactory},
    {"CSCXGlyphMoveToBlock", &clsid::CSCXGlyphMoveToBlock, 0, &UnsupportedComponentFactory},
    {"CSCXGlyphTagBlock", &clsid::CSCXGlyphTagBlock, 0, &UnsupportedComponentFactory},
    {"CSCXLanguageTools", &clsid::CSCXLanguageTools, 0, &UnsupportedComponentFactory},
    {"CSCXLightLoader", &clsid::CSCXLightLoader, 0, &UnsupportedComponentFactory},
    {"CSCXLoadManager", &clsid::CSCXLoadManager, 0, &UnsupportedComponentFactory},
    {"CSCXLoadStreamTask", &clsid::CSCXLoadStreamTask, 0, &UnsupportedComponentFactory},
    {"CSCXLocalImageTools", &clsid::CSCXLocalImageTools, 0, &UnsupportedComponentFactory},
    {"CSCXMaterialLoader", &clsid::CSCXMaterialLoader, 0, &UnsupportedComponentFactory},
    {"CSCXMeshGenerator", &clsid::CSCXMeshGenerator, 0, &UnsupportedComponentFactory},
    {"CSCXHostServices", &clsid::CSCXHostServices, 0, &UnsupportedComponentFactory},
    {"CSCXModelLoader", &clsid::CSCXModelLoader, 0, &UnsupportedComponentFactory},
    {"CSCXModifier3DGlyphGen", &clsid::CSCXModifier3DGlyphGen, 0, &UnsupportedComponentFactory},
    {"CSCXModifierDecoder", &clsid::CSCXModifierDecoder, 0, &UnsupportedComponentFactory},
    {"CSCXModifierInker", &clsid::CSCXModifierInker, 0, &UnsupportedComponentFactory},
    {"CSCXModifierParamLoader", &clsid::CSCXModifierParamLoader, 0, &UnsupportedComponentFactory},
    {"CSCXModifierUVGenerator", &clsid::CSCXModifierUVGenerator, 0, &UnsupportedComponentFactory},
    {"CSCXMotionLoader", &clsid::CSCXMotionLoader, 0, &UnsupportedComponentFactory},
    {"CSCXPRMGeneratorParam", &clsid::CSCXPRMGeneratorParam, 0, &UnsupportedComponentFactory},
    {"CSCXNameMapTable", &clsid::CSCXNameMapTable, 0, &UnsupportedComponentFactory},
    {"CSCXNodeLoader", &clsid::CSCXNodeLoader, 0, &UnsupportedComponentFactory},
    {"CSCXParticleGenerator", &clsid::CSCXParticleGenerator, 0, &UnsupportedComponentFactory},
    {"CSCXPhysicsModifier", &clsid::CSCXPhysicsModifier, 0, &UnsupportedComponentFactory},
    {"CSCXPhysicsModifierParam", &clsid::CSCXPhysicsModifierParam, 0, &UnsupportedComponentFactory},
    {"CSCXRenderLayerDirectX70", &clsid::CSCXRenderLayerDirectX70, 0, &UnsupportedComponentFactory},
    {"CSCXRenderLayerDX52", &clsid::CSCXRenderLayerDX52, 0, &UnsupportedComponentFactory},
    {"CSCXRenderLayerOpenGL", &clsid::CSCXRenderLayerOpenGL, 0, &UnsupportedComponentFactory},
    {"CSCXShaderEngraver", &clsid::CSCXShaderEngraver, 0, &UnsupportedComponentFactory},
    {"CSCXShaderEngraverDecoder", &clsid::CSCXShaderEngraverDecoder, 0, &UnsupportedComponentFactory},
    {"CSCXShaderInker", &clsid::CSCXShaderInker, 0, &UnsupportedComponentFactory},
    {"CSCXShaderInkerDecoder", &clsid::CSCXShaderInkerDecoder, 0, &UnsupportedComponentFactory},
    {"CSCXShaderLitTextureDecoder", &clsid::CSCXShaderLitTextureDecoder, 0, &UnsupportedComponentFactory},
    {"CSCXShaderLoader", &clsid::CSCXShaderLoader, 0, &UnsupportedComponentFactory},
    {"CSCXShaderNewsprint", &clsid::CSCXShaderNewsprint, 0, &UnsupportedComponentFactory},
    {"CSCXShaderNewsprintDecoder", &clsid::CSCXShaderNewsprintDecoder, 0, &UnsupportedComponentFactory},
    {"CSCXShaderPainter", &clsid::CSCXShaderPainter, 0, &UnsupportedComponentFactory},
    {"CSCXShaderPainterDecoder", &clsid::CSCXShaderPainterDecoder, 0, &UnsupportedComponentFactory},
    {"CSCXShaderParticleDecoder", &clsid::CSCXShaderParticleDecoder, 0, &UnsupportedComponentFactory},
    {"CSCXSimpleList", &clsid::CSCXSimpleList, 0, &CreateSimpleList},
    {"CSCXStatusTask", &clsid::CSCXStatusTask, 0, &UnsupportedComponentFactory},
    {"CSCXStdioReadBuffer", &clsid::CSCXStdioReadBuffer, 0, &UnsupportedComponentFactory},
    {"CSCXSubdivModifier", &clsid::CSCXSubdivModifier, 0, &UnsupportedComponentFactory},
    {"CSCXTaskCallback", &clsid::CSCXTaskCallback, 0, &UnsupportedComponentFactory},
    {"CSCXTaskIdle", &clsid::CSCXTaskIdle, 0, &UnsupportedComponentFactory},
    {"CSCXTextureLoader", &clsid::CSCXTextureLoader, 0, &UnsupportedComponentFactory},
};
// Worked out here because the array takes its length from its initializer, and sizeof needs that
// complete type; a declaration of the array without a length would not do. The count follows the
// table, so adding or removing a row needs no change here. It covers the unsupported rows as well,
// and since the table has no end marker, a walk over it has to stop at this count. Being a
// constant expression, it has its value before any constructor of a global object runs.
const std::size_t kComponentRegistrySize = sizeof kComponentRegistry / sizeof kComponentRegistry[0];

}  // namespace scx
