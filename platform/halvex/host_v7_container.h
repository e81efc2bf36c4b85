#pragma once
// Container helpers the other families of the version-7 host share.

#include "host_v7_objects.h"

namespace halvex::v7 {

// A copy with copies of its sub-containers; null when the host runs out of memory.
ContainerObject* CloneContainer(const ContainerObject& source);
// Replaces the destination's values by copies of the source's; false (destination unchanged) when
// a sub-container cannot be copied or the destination is the static empty container.
bool CopyValues(const ContainerObject& source, ContainerObject& destination);

}  // namespace halvex::v7

namespace halvex::v7 {

// Same id and the same values in the same order, sub-containers compared the same way.
bool SameContents(const ContainerObject& a, const ContainerObject& b);

}  // namespace halvex::v7
