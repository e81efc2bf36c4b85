#pragma once
// The walk over one top-level object: the source hierarchy (animation, modes) and its evaluated
// copy (geometry) side by side, kept in step by name, converted object by object.

#include "exporter/conversion_context.h"
#include "exporter/export_node.h"

namespace scx {
class NodeInterface;
}

// Converts `converted`, its following siblings and all their descendants, with `source` as their
// counterparts (either may be null). Export nodes go below `parentExport` when the export is
// animated and one is given. The levels still to finish wait on a list of their own, so that no
// depth of hierarchy nests calls.
scx::ResultCode ConvertHierarchy(ConversionContext& context, ExportNode* parentExport, halvex::HostElement* source,
                                 halvex::HostElement* converted, const hvx::Matrix3x4& parentTransform,
                                 scx::NodeInterface* parentNode, bool inherited);
