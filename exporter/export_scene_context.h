#pragma once
// The SCX scene of one export: the core services, the scene graph and its palettes, the world node
// and the group "Scene Root" under which every converted object hangs; the builder operations that
// fill it, and the calls that write it.

#include <cstdint>

#include "hvx_string.h"
#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/vector.h"
#include "scx/scene/node_interface.h"
#include "scx/scene/palette.h"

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
    bool Initialised() const { return initialised_; }

    // Writes the scene as a W3D file. The path is taken whole; one that cannot be represented
    // answers ResultInvalidFile before anything is opened.
    scx::ResultCode WriteFile(const hvx::String& name, uint32_t paletteMask, int32_t quality23, int32_t quality1,
                              int32_t quality12);
    scx::ResultCode WriteToPath(const char* path, uint32_t paletteMask, int32_t quality23, int32_t quality1,
                                int32_t quality12);
    // The size report of the written file.
    scx::ResultCode WriteReport(const hvx::String& name);

    // A group node under `parent` (or none) whose local matrix has the axes as columns and the
    // translation; out-arguments may be null.
    scx::ResultCode CreateGroup(const char* name, const scx::Vector3& translation, const scx::Vector3& xAxis,
                                const scx::Vector3& yAxis, const scx::Vector3& zAxis, scx::NodeInterface* parent,
                                scx::NodeInterface** outGroup, uint32_t* outIndex, bool unique);
    scx::ResultCode CreateGroup(const hvx::String& name, const scx::Vector3& translation, const scx::Vector3& xAxis,
                                const scx::Vector3& yAxis, const scx::Vector3& zAxis, scx::NodeInterface* parent,
                                scx::NodeInterface** outGroup, uint32_t* outIndex, bool unique);

private:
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
    bool initialised_ = false;
};

// Capacity of a name handed to the builder, terminator included.
inline constexpr uint32_t kBuilderNameCapacity = 128;

// `name` when the palette does not know it, else the name cut to capacity - 16 characters followed
// by "." and the first number n = 1, 2, ... that makes it unknown. `destination` holds `capacity`
// bytes.
scx::ResultCode MakeUniqueName(scx::PaletteInterface* palette, char* destination, const char* name,
                               uint32_t capacity);
