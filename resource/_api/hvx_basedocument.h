#pragma once
// Host documents: their objects and materials, the settings of kind 0 (frame rate, times, path),
// evaluation and the active view. Every settings read makes and destroys a container of its own.

#include <cstdint>

#include "halvex/scene.h"
#include "hvx_basetime.h"
#include "hvx_filename.h"

namespace hvx {

using halvex::HostElement;

namespace BaseDocument {
HostElement* FirstObject(const HostElement* document);
HostElement* FirstMaterial(const HostElement* document);
HostElement* ActiveRenderSettings(const HostElement* document);
// Empty when the document has no path.
FilePath DocumentPath(const HostElement* document);
// 0 when the document has none.
int32_t FrameRate(const HostElement* document);
BaseTime StartTime(const HostElement* document);
BaseTime EndTime(const HostElement* document);
BaseTime CurrentTime(const HostElement* document);
void SetCurrentTime(HostElement* document, const BaseTime& time);
void Evaluate(HostElement* document, int32_t a, int32_t b, int32_t c);
void EvaluateObjectAt(HostElement* document, HostElement* object, const BaseTime& time, int32_t flags);
HostElement* ActiveView(const HostElement* document);
}  // namespace BaseDocument

}  // namespace hvx
