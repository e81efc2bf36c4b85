#pragma once
// Readers of a host object's parameters by id.

#include <cstdint>

#include "halvex/scene.h"
#include "hvx_matrix.h"

int32_t ReadLongParameter(const halvex::HostElement* object, int32_t id);
float ReadRealParameter(const halvex::HostElement* object, int32_t id);
hvx::Vector3 ReadVectorParameter(const halvex::HostElement* object, int32_t id);
