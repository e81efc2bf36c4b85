#pragma once
// The conversion of a whole host document into an export scene: the automatic light, every
// top-level object with its evaluated copy, the frames of an animated export and the default view.

#include "exporter/conversion_context.h"
#include "scx/scene/motion_resource.h"
#include "scx/scene/motion_track.h"
#include "exporter/export_node.h"

struct DocumentConversion {
    scx::ResultCode objects = scx::ResultOk;      // first failure of the object loop
    scx::ResultCode defaultView = scx::ResultOk;  // the default view's result
    int32_t objectCount = 0;                      // of the document
    PlaceholderReport placeholders;
    scx::ResultCode First() const { return scx::Failed(objects) ? objects : defaultView; }
};

// Fills the initialised scene. A failure of the object loop ends it; the objects converted so far
// stay and the default view is still made.
DocumentConversion ConvertDocument(halvex::HostElement* document, const ExportOptions& options,
                                   ExportSceneContext* scene);

// Writes key `frame` of every export node of the sibling chain from `first` and below that has
// keys: the host object's matrix (object slot 64) at time frame x frame step. Answers 0.
scx::ResultCode SampleFrame(const ConversionContext& context, int32_t frame, ExportNode* first);

// Turns the samples of the export nodes of the sibling chain from `first` and below into motions:
// every sampled node but a bone gets a motion of one track, its samples relative to its first one,
// played on its model (when it is one) through a key-frame skeleton modifier. Stops at the first
// failure and answers it.
scx::ResultCode RunAnimationPass(ConversionContext& context, ExportNode* first);

// Binds the motion to the model node at `nodeIndex` of the node palette: a key-frame skeleton
// modifier joins its model resource's chain and a parameter block on the node plays the motion.
// A node that is not a model, or has no model resource, keeps the motion unbound.
scx::ResultCode BindNodeMotion(ExportSceneContext& scene, uint32_t nodeIndex, const char* name,
                               scx::MotionResourceInterface* motion);

// A key frame of a matrix: its offset, the lengths of its axes as the scale, the axes divided by
// them as the rotation (an axis of length 0 stays 0).
scx::KeyFrame KeyFrameFromMatrix(const hvx::Matrix3x4& m, float time);
