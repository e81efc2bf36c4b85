#include "hvx_basedocument.h"

#include "hvx_basecontainer.h"
#include "hvx_tables.h"

namespace hvx {
namespace {

namespace slot = halvex::document;

const halvex::DocumentFunctions& Documents() { return *HostTables()->Document(); }

BaseContainer DocumentSettings(const HostElement* document) {
    BaseContainer settings;
    Documents().Get<slot::ReadSettings>()(document, halvex::kDocumentSettings, settings.Storage());
    return settings;
}

BaseTime ReadTime(const HostElement* document, int32_t id) { return DocumentSettings(document).ReadTime(id, BaseTime{}); }

}  // namespace

namespace BaseDocument {

HostElement* FirstObject(const HostElement* document) { return Documents().Get<slot::FirstObject>()(document); }
HostElement* FirstMaterial(const HostElement* document) { return Documents().Get<slot::FirstMaterial>()(document); }
HostElement* ActiveRenderSettings(const HostElement* document) {
    return Documents().Get<slot::ActiveRenderSettings>()(document);
}

FilePath DocumentPath(const HostElement* document) {
    return DocumentSettings(document).ReadFilePath(halvex::kDocumentPath, FilePath());
}

int32_t FrameRate(const HostElement* document) {
    return DocumentSettings(document).ReadLong(halvex::kDocumentFrameRate, 0);
}

BaseTime StartTime(const HostElement* document) { return ReadTime(document, halvex::kDocumentStartTime); }
BaseTime EndTime(const HostElement* document) { return ReadTime(document, halvex::kDocumentEndTime); }
BaseTime CurrentTime(const HostElement* document) { return ReadTime(document, halvex::kDocumentCurrentTime); }

void SetCurrentTime(HostElement* document, const BaseTime& time) {
    BaseContainer settings;
    settings.WriteTime(halvex::kDocumentCurrentTime, time);
    Documents().Get<slot::WriteSettings>()(document, halvex::kDocumentSettings, settings.Storage());
}

void Evaluate(HostElement* document, int32_t a, int32_t b, int32_t c) {
    Documents().Get<slot::Evaluate>()(document, a, b, c);
}

void EvaluateObjectAt(HostElement* document, HostElement* object, const BaseTime& time, int32_t flags) {
    const halvex::TimeValue value{time.numerator, time.denominator};
    Documents().Get<slot::EvaluateObjectAt>()(document, object, &value, flags);
}

HostElement* ActiveView(const HostElement* document) { return Documents().Get<slot::ActiveView>()(document); }

}  // namespace BaseDocument
}  // namespace hvx
