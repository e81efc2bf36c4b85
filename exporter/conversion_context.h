#pragma once
// What every conversion step of one export shares, and the small rules they all apply.

#include <cstdint>

#include "exporter/export_options.h"
#include "exporter/export_scene_context.h"
#include "exporter/material_cache.h"
#include "exporter/placeholder_report.h"
#include "halvex/scene.h"
#include "hvx_matrix.h"
#include "scx/authoring/prm_params.h"

class ModelCompilePass;

struct ConversionContext {
    halvex::HostElement* document = nullptr;
    int32_t frameCount = 0;  // exported frames; 0 without animation
    float frameStep = 0;     // seconds per frame; 0 without animation
    ExportOptions options;
    scx::PRMParams meshParams{};  // passed to every mesh compilation
    ExportSceneContext* scene = nullptr;
    MaterialCacheRecord* materials = nullptr;  // the document's, in its order
    PlaceholderReport* placeholders = nullptr;  // of models that could not be built
    ModelCompilePass* compiled = nullptr;       // models compiled before the walk, if any

    bool Animated() const { return options.animation != 0; }
};

// The compilation parameters of every mesh of an export: progress through MeshProgressCallback
// every 64 steps, attribute mode 1, crease angle 75 degrees.
scx::PRMParams MeshCompileParams();

// Whether an object is converted (true) or only stands as an empty placeholder: mode 0 converts,
// mode 1 does not, any other mode (and no object) inherits the flag of the level above. The
// source's mode counts when there is a source.
bool ConversionFlag(const halvex::HostElement* source, const halvex::HostElement* converted, bool inherited);

hvx::Matrix3x4 IdentityMatrix();
