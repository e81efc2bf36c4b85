#pragma once
// The text dump of an export's SCX scene, a reading aid written beside the W3D file as NAME.txt:
// every palette with its entries and their properties, the node hierarchy, motions with their first
// and last key frames. Nothing reads it back.

#include "exporter/scene_dump_file.h"
#include "scx/scene/palette.h"

// The palette sections, in the order a dump writes them.
void DumpNodePalette(SceneDumpFile& dump, scx::PaletteInterface* palette);
void DumpLightPalette(SceneDumpFile& dump, scx::PaletteInterface* palette);
void DumpModelPalette(SceneDumpFile& dump, scx::PaletteInterface* palette);
void DumpShaderPalette(SceneDumpFile& dump, scx::PaletteInterface* palette);
void DumpMaterialPalette(SceneDumpFile& dump, scx::PaletteInterface* palette);
void DumpTexturePalette(SceneDumpFile& dump, scx::PaletteInterface* palette);
void DumpMotionPalette(SceneDumpFile& dump, scx::PaletteInterface* palette);
