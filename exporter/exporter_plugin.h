#pragma once
// Sceneport's start, message and end functions.

#include <cstdint>

bool ExporterPluginStart();
bool ExporterPluginMessage(int32_t id, void* data);
void ExporterPluginEnd();
