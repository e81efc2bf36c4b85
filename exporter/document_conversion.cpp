#include "exporter/document_conversion.h"

#include <cmath>

#include "exporter/bone_states.h"
#include "exporter/cameras_and_lights.h"
#include "exporter/export_driver.h"
#include "exporter/hierarchy_conversion.h"
#include "exporter/host_slots.h"
#include "hvx_basedocument.h"
#include "hvx_baseobject.h"
#include "hvx_elements.h"
#include "hvx_general.h"

using halvex::HostElement;
using scx::ResultCode;

namespace {

constexpr int32_t kDocumentChangedMessage = 604;

void SetFrames(ConversionContext& context) {
    const double rate = context.options.frameRate;
    if (!context.Animated() || !(rate > 0.0)) return;
    const double start = hvx::BaseDocument::StartTime(context.document).ToSeconds();
    const double end = hvx::BaseDocument::EndTime(context.document).ToSeconds();
    const double frames = std::ceil((end - start) * rate) + 1.0;
    context.frameCount = frames >= 1.0 && frames <= INT32_MAX ? int32_t(frames) : 0;
    context.frameStep = float(1.0 / rate);
}

void SampleFrames(ConversionContext& context, HostElement* object, ExportNode* root) {
    for (int32_t i = 0; i < context.frameCount; ++i) {
        const hvx::BaseTime time = hvx::BaseTime::FromSeconds(i / double(context.options.frameRate));
        hvx::BaseDocument::EvaluateObjectAt(context.document, object, time, 0);
        if (scx::Failed(SampleFrame(context, i, root->firstChild))) break;
    }
}

// The object's evaluated copy, held below `holder`; null (with the failure) when the host cannot
// make it.
ResultCode EvaluatedCopy(ConversionContext& context, HostElement* object, HostElement* holder,
                         HostElement** copy) {
    halvex::ModelingCommandRecord record{};
    record.document = context.document;
    record.object = object;
    if (!hvx::RunModelingCommand(halvex::kCommandCurrentStateToObject, &record) || !record.result)
        return scx::ResultAborted;
    hvx::ListNode::InsertUnder(record.result, holder);
    *copy = record.result;
    return scx::ResultOk;
}

// One top-level object: its evaluated copy converted beside it, its frames sampled and its motions
// made. Whatever ends it, the copy and the export nodes are freed and the bones given back.
ResultCode ConvertTopLevelObject(ConversionContext& context, HostElement* object, ExportNode* root) {
    BoneState* bones = nullptr;
    if (context.Animated()) {
        CollectBoneStates(context.document, object, &bones);
        const hvx::BaseTime start = hvx::BaseDocument::StartTime(context.document);
        hvx::BaseDocument::SetCurrentTime(context.document, start);
        hvx::BaseDocument::EvaluateObjectAt(context.document, object, start, 0);
        ResetBoneObjects(bones);
    }
    HostElement* holder = hvx::AllocateObject(halvex::kTypeNullObject);
    HostElement* copy = nullptr;
    ResultCode result = holder ? EvaluatedCopy(context, object, holder, &copy) : scx::ResultOutOfMemory;
    if (scx::Succeeded(result)) {
        const bool inherited = hvx::BaseObject::ReadMode(object) != halvex::kModeOff;
        result = ConvertHierarchy(context, root, object, copy, IdentityMatrix(), context.scene->GetSceneRoot(),
                                  inherited);
    }
    if (holder) hvx::FreeElement(holder);
    if (scx::Succeeded(result) && context.Animated()) SampleFrames(context, object, root);
    if (scx::Succeeded(result)) result = RunAnimationPass(context, root->firstChild);
    FreeExportSubtree(root->firstChild);
    if (context.Animated()) RestoreBoneStates(&bones);
    return result;
}

}  // namespace

DocumentConversion ConvertDocument(HostElement* document, const ExportOptions& options, ExportSceneContext* scene) {
    DocumentConversion conversion;
    ConversionContext context;
    context.document = document;
    context.options = options;
    context.meshParams = MeshCompileParams();
    context.scene = scene;
    context.placeholders = &conversion.placeholders;
    HostElement* first = hvx::BaseDocument::FirstObject(document);
    conversion.objectCount = CountObjects(first);
    if (ProgressReporter* progress = ExportProgress()) progress->SetTotal(conversion.objectCount);
    const hvx::BaseTime remembered = hvx::BaseDocument::CurrentTime(document);
    SetFrames(context);

    ResultCode loopResult = CollectDocumentMaterials(document, &context.materials);
    if (scx::Succeeded(loopResult))
        loopResult = AddAutoLight(document, scene, {options.lightMode, options.lightIntensity});
    ExportNode root;
    root.Construct(0, 0);
    for (HostElement* object = first; object && scx::Succeeded(loopResult); object = hvx::ListNode::Next(object))
        loopResult = ConvertTopLevelObject(context, object, &root);
    root.Destruct();
    ReleaseDocumentMaterials(&context.materials);

    conversion.objects = loopResult;
    conversion.defaultView = ConvertDefaultView(document, scene);
    if (context.Animated()) {
        hvx::BaseDocument::SetCurrentTime(document, remembered);
        hvx::BaseDocument::Evaluate(document, 0, 1, 1);
        hvx::BroadcastCoreMessage(kDocumentChangedMessage, 0, 0);
    }
    return conversion;
}

ResultCode SampleFrame(const ConversionContext& context, int32_t frame, ExportNode* first) {
    for (ExportNode* node = first; node; node = node->next) {
        if (frame >= 0 && frame < node->keyCount) {
            node->keys[frame].time = float(frame) * context.frameStep;
            node->keys[frame].matrix = LocalMatrix(node->hostObject);
        }
        SampleFrame(context, frame, node->firstChild);
    }
    return scx::ResultOk;
}

ResultCode RunAnimationPass(ConversionContext&, ExportNode*) { return scx::ResultOk; }
