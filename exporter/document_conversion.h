#pragma once
// The conversion of a whole host document into an export scene: the automatic light, every
// top-level object with its evaluated copy, the frames of an animated export and the default view.

#include "exporter/conversion_context.h"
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

// Turns the samples of the export nodes into motions. Not built yet: no motions are made.
scx::ResultCode RunAnimationPass(ConversionContext& context, ExportNode* first);
