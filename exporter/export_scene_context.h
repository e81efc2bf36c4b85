#pragma once
// The SCX scene of one export: the core services, the scene graph and its palettes, the world node
// and the group "Scene Root" under which every converted object hangs; the builder operations that
// fill it, and the calls that write it.

#include <cstdint>

#include "exporter/suffix_numbers.h"
#include "hvx_matrix.h"
#include "hvx_string.h"
#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/vector.h"
#include "scx/scene/node_interface.h"
#include "scx/scene/palette.h"

class SceneDumpFile;

namespace scx {
class LightNodeInterface;
class LightResourceInterface;
class LitTextureShaderInterface;
class MaterialResourceInterface;
class ModelNodeInterface;
class ModelResourceInterface;
class MotionResourceInterface;
class SCXView;
class StdioInterface;
class StyleInterface;
}  // namespace scx

class ExportSceneContext : public scx::HostAllocated {
public:
    ExportSceneContext() = default;
    ~ExportSceneContext() { Release(); }
    ExportSceneContext(const ExportSceneContext&) = delete;
    ExportSceneContext& operator=(const ExportSceneContext&) = delete;

    // The export requires exactly 0; after a failure what was made stays for Release.
    scx::ResultCode Initialize();
    // Releases everything held; the context may be initialised again.
    void Release();

    scx::NodeInterface* GetWorld() const { return world_; }
    scx::NodeInterface* GetSceneRoot() const { return sceneRoot_; }
    scx::SceneGraphInterface* GetSceneGraph() const { return sceneGraph_; }
    scx::PaletteInterface* GetNodePalette() const { return nodePalette_; }
    scx::PaletteInterface* GetModelPalette() const { return modelPalette_; }
    scx::PaletteInterface* GetMaterialPalette() const { return materialPalette_; }
    scx::PaletteInterface* GetShaderPalette() const { return shaderPalette_; }
    scx::PaletteInterface* GetLightPalette() const { return lightPalette_; }
    scx::PaletteInterface* GetTexturePalette() const { return texturePalette_; }
    scx::PaletteInterface* GetMotionPalette() const { return motionPalette_; }
    bool Initialised() const { return initialised_; }

    // Writes the scene as a W3D file. The path is taken whole; one that cannot be represented
    // answers ResultInvalidFile before anything is opened. A failed write leaves the file at the
    // path as it was.
    scx::ResultCode WriteFile(const hvx::String& name, uint32_t paletteMask, int32_t quality23, int32_t quality1,
                              int32_t quality12);
    scx::ResultCode WriteToPath(const char* path, uint32_t paletteMask, int32_t quality23, int32_t quality1,
                                int32_t quality12);
    // The size report of the written file.
    scx::ResultCode WriteReport(const hvx::String& name);
    // Whether the dump and the size report that the report bits ask for can be named (a name too
    // long for its buffer cannot); a name that cannot is told on standard error.
    bool CompanionNamesFit(const hvx::String& name, int32_t reportBits) const;
    // The text dump of the scene beside the file (name + ".txt"); a dump that cannot be written is
    // skipped. Always 0.
    scx::ResultCode WriteDump(const hvx::String& name);
    // The W3D file and, as the report bits ask, its text dump and size report, each written beside
    // its name first; they take their names' places only once every one is whole, the W3D file
    // first. A failure, told on standard error with the system's reason, leaves every file at the
    // names as it was: ResultWriteFailed for the dump or the report, else the W3D file's answer.
    scx::ResultCode WriteFiles(const hvx::String& name, int32_t reportBits, int32_t quality23, int32_t quality1,
                               int32_t quality12);

    // A group node under `parent` (or none) whose local matrix has the axes as columns and the
    // translation; out-arguments may be null.
    scx::ResultCode CreateGroup(const char* name, const scx::Vector3& translation, const scx::Vector3& xAxis,
                                const scx::Vector3& yAxis, const scx::Vector3& zAxis, scx::NodeInterface* parent,
                                scx::NodeInterface** outGroup, uint32_t* outIndex, bool unique);
    scx::ResultCode CreateGroup(const hvx::String& name, const scx::Vector3& translation, const scx::Vector3& xAxis,
                                const scx::Vector3& yAxis, const scx::Vector3& zAxis, scx::NodeInterface* parent,
                                scx::NodeInterface** outGroup, uint32_t* outIndex, bool unique);

    // A group placed by the host matrix: its axes as columns, its offset as translation.
    scx::ResultCode CreateGroup(const hvx::String& name, const hvx::Matrix3x4& matrix, scx::NodeInterface* parent,
                                scx::NodeInterface** outGroup, uint32_t* outIndex, bool unique);

    // Builder operations. Each stops at its first failing step and answers that step's result; the
    // caller then uses no out-argument. With `unique` set, the name is first made unique in the
    // palette that receives it. Out-arguments of the node, light-part, material and shader makers
    // may be null; the others need every out-argument they name.

    // A view node under `parent` (or none) whose root node is the world. The view is recorded in
    // the view list even when a later step fails.
    scx::ResultCode CreateView(const char* name, scx::NodeInterface* parent, scx::SCXView** outView,
                               uint32_t* outIndex, bool unique);
    scx::ResultCode CreateView(const hvx::String& name, scx::NodeInterface* parent, scx::SCXView** outView,
                               uint32_t* outIndex, bool unique);
    // Records a view (with a reference); nothing is recorded when memory is short.
    void AddView(scx::SCXView* view);
    void ReleaseViews();
    // The first recorded view named "defaultView" (case ignored), no reference added; or null.
    scx::SCXView* FindDefaultView() const;

    // Enters an existing model resource into the model palette.
    scx::ResultCode AddModelResource(const char* name, scx::ModelResourceInterface* resource, uint32_t* outIndex,
                                     bool unique);
    // A model node using the model-palette entry `modelIndex`. A name "text" (any case) becomes "_text".
    scx::ResultCode CreateModel(const char* name, uint32_t modelIndex, scx::NodeInterface* parent,
                                scx::ModelNodeInterface** outModel, uint32_t* outIndex, bool unique);
    scx::ResultCode CreateModelWithResource(const char* name, scx::ModelResourceInterface* resource,
                                            scx::NodeInterface* parent, scx::ModelNodeInterface** outModel,
                                            uint32_t* outIndex, bool unique);
    scx::ResultCode CreateModelWithResource(const hvx::String& name, scx::ModelResourceInterface* resource,
                                            scx::NodeInterface* parent, scx::ModelNodeInterface** outModel,
                                            uint32_t* outIndex, bool unique);

    scx::ResultCode CreateLightResource(const char* name, scx::LightResourceInterface** outResource,
                                        uint32_t* outIndex, bool unique);
    scx::ResultCode CreateLightNode(const char* name, uint32_t lightIndex, scx::NodeInterface* parent,
                                    scx::LightNodeInterface** outLight, uint32_t* outIndex, bool unique);
    // A light node with its own light resource; on any failure both outputs are null and nothing
    // made stays in the caller's hands.
    scx::ResultCode CreateLight(const char* name, scx::NodeInterface* parent, scx::LightNodeInterface** outLight,
                                scx::LightResourceInterface** outResource, bool unique);
    scx::ResultCode CreateLight(const hvx::String& name, scx::NodeInterface* parent,
                                scx::LightNodeInterface** outLight, scx::LightResourceInterface** outResource,
                                bool unique);

    // Failures are printed to standard output.
    scx::ResultCode CreateMaterial(const char* name, scx::MaterialResourceInterface** outMaterial,
                                   uint32_t* outIndex, bool unique);
    scx::ResultCode CreateMaterial(const hvx::String& name, scx::MaterialResourceInterface** outMaterial,
                                   uint32_t* outIndex, bool unique);
    scx::ResultCode CreateShader(const char* name, scx::LitTextureShaderInterface** outShader, uint32_t* outIndex,
                                 bool unique);
    // A lit-texture shader that uses the material (index 0: none) on its material channel alone.
    scx::ResultCode CreateMaterialShader(const char* name, uint32_t materialIndex,
                                         scx::LitTextureShaderInterface** outShader, uint32_t* outIndex,
                                         bool unique);
    scx::ResultCode CreateMaterialShader(const hvx::String& name, uint32_t materialIndex,
                                         scx::LitTextureShaderInterface** outShader, uint32_t* outIndex,
                                         bool unique);
    // A style of `meshCount` shader ids in the style palette of the resource's model data. Without
    // model data: success, no style, index 0. Failures are printed to standard output.
    scx::ResultCode CreateStyle(const char* name, scx::ModelResourceInterface* resource, uint32_t meshCount,
                                uint32_t* outIndex, scx::StyleInterface** outStyle);
    scx::ResultCode CreateStyle(const hvx::String& name, scx::ModelResourceInterface* resource, uint32_t meshCount,
                                uint32_t* outIndex, scx::StyleInterface** outStyle);

    // A texture of the pixels (rows top first; 1, 3 or 4 bytes a pixel); the caller keeps them. A
    // known name is reused unless it contains "::", which gets a ".n" suffix instead.
    scx::ResultCode CreateTexture(const char* name, uint32_t width, uint32_t height, uint32_t bytesPerPixel,
                                  const uint8_t* pixels, int32_t quality, uint32_t* outIndex);
    scx::ResultCode CreateTexture(const hvx::String& name, uint32_t width, uint32_t height, uint32_t bytesPerPixel,
                                  const uint8_t* pixels, int32_t quality, uint32_t* outIndex);

    // A motion resource with its mixer of the same name; with `reuse` a known motion is answered.
    // The motion is handed out with a reference.
    scx::ResultCode CreateMotion(const char* name, uint32_t* outIndex, scx::MotionResourceInterface** outMotion,
                                 bool reuse);
    // Drops close keys and compresses every track of the motion.
    scx::ResultCode CompressMotion(scx::MotionResourceInterface* motion);
    // Appends a key-frame skeleton modifier to the resource's modifier chain.
    scx::ResultCode AddSkeletonModifier(scx::ModelResourceInterface* resource);
    // Plays the motion on the model node of that name through the skeleton modifier of its model.
    scx::ResultCode AttachSkeletonMotion(const char* nodeName, scx::MotionResourceInterface* motion);
    scx::ResultCode AttachKeyFrameMotion(const char* nodeName, scx::MotionResourceInterface* motion);

private:
    // The palettes printed into the dump of the file at `path`.
    void DumpTo(SceneDumpFile& dump, const char* path);
    // The scene written through a new W3D write buffer into a file for `path`, finished beside it;
    // the buffer goes to `*file` (with a reference) whenever it could be made.
    scx::ResultCode WriteBeside(const char* path, uint32_t paletteMask, int32_t quality23, int32_t quality1,
                                int32_t quality12, scx::StdioInterface** file);

    struct ViewListElement;

    scx::NodeInterface* world_ = nullptr;
    scx::NodeInterface* sceneRoot_ = nullptr;
    scx::CoreServicesInterface* coreServices_ = nullptr;
    scx::SceneGraphInterface* sceneGraph_ = nullptr;
    scx::PaletteInterface* nodePalette_ = nullptr;
    scx::PaletteInterface* modelPalette_ = nullptr;
    scx::PaletteInterface* lightPalette_ = nullptr;
    scx::PaletteInterface* materialPalette_ = nullptr;
    scx::PaletteInterface* shaderPalette_ = nullptr;
    scx::PaletteInterface* texturePalette_ = nullptr;
    scx::PaletteInterface* motionPalette_ = nullptr;
    SuffixNumbers suffixNumbers_;  // of the names made unique in the palettes above
    bool initialised_ = false;
    ViewListElement* viewList_ = nullptr;  // newest first
};

// Capacity of a name handed to the builder, terminator included.
inline constexpr uint32_t kBuilderNameCapacity = 128;

// English text of a result code.
const char* ResultText(scx::ResultCode result);
