/*
 * Converts the top-level objects of a document, then its default view. An object becomes an
 * evaluated copy, its models are compiled ahead, and the copy is walked into export nodes, which
 * are sampled per frame when animated, handed to the animation pass and freed. Without animation
 * all copies are made before the first is converted; with it, each object takes the whole path
 * alone while its bones and the document time are changed. The shared ConversionContext borrows
 * the compile pass, so that pointer must be cleared before the pass goes away.
 */
#include "exporter/document_conversion.h"

#include <cmath>

#include "exporter/bone_states.h"
#include "exporter/cameras_and_lights.h"
#include "exporter/hierarchy_conversion.h"
#include "exporter/model_compile_pass.h"
#include "exporter/host_slots.h"
#include "exporter/progress_reporter.h"
#include "hvx_basedocument.h"
#include "hvx_baseobject.h"
#include "hvx_elements.h"
#include "hvx_general.h"

using halvex::HostElement;
using scx::ResultCode;

namespace {

constexpr int32_t kDocumentChangedMessage = 604;

// Both fields stay 0 without animation; the negated test also rejects a NaN rate.
void SetFrames(ConversionContext& context) {
    const double rate = context.options.frameRate;
    if (!context.Animated() || !(rate > 0.0)) return;
    const double start = hvx::BaseDocument::StartTime(context.document).ToSeconds();
    const double end = hvx::BaseDocument::EndTime(context.document).ToSeconds();
    // Both ends count: 0 to 2 seconds at 30 frames per second gives 61, and a partial last
    // interval is rounded up to a whole one.
    const double frames = std::ceil((end - start) * rate) + 1.0;
    // Checked before the cast, as converting a double outside the range of int32_t is undefined;
    // such a span gets no frames.
    context.frameCount = frames >= 1.0 && frames <= INT32_MAX ? int32_t(frames) : 0;
    context.frameStep = float(1.0 / rate);
}

void SampleFrames(ConversionContext& context, HostElement* object, ExportNode* root) {
    for (int32_t i = 0; i < context.frameCount; ++i) {
        const hvx::BaseTime time = hvx::BaseTime::FromSeconds(i / double(context.options.frameRate));
        // The live object must be evaluated first, because SampleFrame reads the local matrices as
        // they stand.
        hvx::BaseDocument::EvaluateObjectAt(context.document, object, time, 0);
        if (scx::Failed(SampleFrame(context, i, root->firstChild))) break;
    }
}

// A top-level object's evaluated copy, held below a null of its own while it is converted.
struct EvaluatedObject {
    HostElement* object = nullptr;
    HostElement* holder = nullptr;
    HostElement* copy = nullptr;
    ResultCode made = scx::ResultOk;  // whether the host made the copy

    // No level lies above a top-level object, so an inheriting mode counts as on.
    bool Inherited() const { return hvx::BaseObject::ReadMode(object) != halvex::kModeOff; }
};

// The object's evaluated copy; `made` tells when the host cannot make it.
EvaluatedObject EvaluatedCopy(ConversionContext& context, HostElement* object) {
    EvaluatedObject evaluated;
    evaluated.object = object;
    evaluated.holder = hvx::AllocateObject(halvex::kTypeNullObject);
    if (!evaluated.holder) {
        evaluated.made = scx::ResultOutOfMemory;
        return evaluated;
    }
    halvex::ModelingCommandRecord record{};
    record.document = context.document;
    record.object = object;
    // On this failure the holder is already allocated and stays in `evaluated` for
    // FreeEvaluatedCopy.
    if (!hvx::RunModelingCommand(halvex::kCommandCurrentStateToObject, &record) || !record.result) {
        evaluated.made = scx::ResultAborted;
        return evaluated;
    }
    // FreeEvaluatedCopy frees the holder alone, so the copy has to hang below it.
    hvx::ListNode::InsertUnder(record.result, evaluated.holder);
    evaluated.copy = record.result;
    return evaluated;
}

// Clearing the pointers makes a second call harmless, which ConvertStillObjects relies on.
void FreeEvaluatedCopy(EvaluatedObject& evaluated) {
    if (evaluated.holder) hvx::FreeElement(evaluated.holder);
    evaluated.holder = nullptr;
    evaluated.copy = nullptr;
}

// The models of the copies compile side by side before the walk, which takes them from `pass`.
void CompileModels(ConversionContext& context, const EvaluatedObject* objects, uint32_t count,
                   ModelCompilePass& pass) {
    scx::HostArray<HostElement*> copies;
    scx::HostArray<bool> inherited;
    // Running short of memory here is not reported: context.compiled stays null and the conversion
    // goes on without precompiled models.
    if (!copies.Allocate(count) || !inherited.Allocate(count)) return;
    uint32_t made = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (scx::Failed(objects[i].made)) continue;
        // Packed without gaps: if the second of three copies failed, slots 0 and 1 hold the first
        // and third.
        copies[made] = objects[i].copy;
        inherited[made++] = objects[i].Inherited();
    }
    if (scx::Succeeded(pass.Run(context, copies.Data(), inherited.Data(), made))) context.compiled = &pass;
}

// One top-level object converted from its copy, its frames sampled and its motions made. Whatever
// ends it, the copy and the export nodes are freed.
ResultCode ConvertEvaluatedObject(ConversionContext& context, EvaluatedObject& evaluated, ExportNode* root) {
    ResultCode result = evaluated.made;
    if (scx::Succeeded(result))
        result = ConvertHierarchy(context, root, evaluated.object, evaluated.copy, IdentityMatrix(),
                                  context.scene->GetSceneRoot(), evaluated.Inherited());
    // Freed before sampling, so the hostObject pointers SampleFrame reads must not point into the
    // copy.
    FreeEvaluatedCopy(evaluated);
    if (scx::Succeeded(result) && context.Animated()) SampleFrames(context, evaluated.object, root);
    if (scx::Succeeded(result)) result = RunAnimationPass(context, root->firstChild);
    FreeExportSubtree(root->firstChild);
    return result;
}

// An animated top-level object, copied and converted at the start time with its bones at rest;
// the bones are given back whatever ends it.
ResultCode ConvertAnimatedObject(ConversionContext& context, HostElement* object, ExportNode* root) {
    BoneState* bones = nullptr;
    CollectBoneStates(context.document, object, &bones);
    const hvx::BaseTime start = hvx::BaseDocument::StartTime(context.document);
    hvx::BaseDocument::SetCurrentTime(context.document, start);
    hvx::BaseDocument::EvaluateObjectAt(context.document, object, start, 0);
    // Placed after the evaluation, which could overwrite the rest pose, and before the copy, which
    // has to capture it.
    ResetBoneObjects(bones);
    EvaluatedObject evaluated = EvaluatedCopy(context, object);
    ModelCompilePass pass;
    CompileModels(context, &evaluated, 1, pass);
    const ResultCode result = ConvertEvaluatedObject(context, evaluated, root);
    // `pass` ends with this function, so the context must not keep pointing to it.
    context.compiled = nullptr;
    // Comes last so that the flags stay cleared while ConvertEvaluatedObject samples the frames.
    RestoreBoneStates(&bones);
    return result;
}

// Without animation every top-level object is copied first, so that the models of all of them
// compile side by side; the objects are then converted in order up to the first failure.
ResultCode ConvertStillObjects(ConversionContext& context, HostElement* first, ExportNode* root) {
    uint32_t count = 0;
    for (HostElement* object = first; object; object = hvx::ListNode::Next(object)) ++count;
    scx::HostArray<EvaluatedObject> objects;
    if (!objects.Allocate(count)) return scx::ResultOutOfMemory;
    uint32_t i = 0;
    for (HostElement* object = first; object; object = hvx::ListNode::Next(object))
        objects[i++] = EvaluatedCopy(context, object);
    ModelCompilePass pass;
    CompileModels(context, objects.Data(), count, pass);
    ResultCode result = scx::ResultOk;
    for (i = 0; i < count; ++i) {
        if (scx::Succeeded(result)) result = ConvertEvaluatedObject(context, objects[i], root);
        // The loop runs on after a failure to free the copies not converted; for a converted one
        // this does nothing.
        FreeEvaluatedCopy(objects[i]);
    }
    context.compiled = nullptr;
    return result;
}

}  // namespace

// The results of the objects and of the default view are kept apart: the view is attempted even
// when the objects failed.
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
    // Taken before ConvertAnimatedObject moves the document time.
    const hvx::BaseTime remembered = hvx::BaseDocument::CurrentTime(document);
    SetFrames(context);

    ResultCode loopResult = CollectDocumentMaterials(document, &context.materials);
    if (scx::Succeeded(loopResult))
        loopResult = AddAutoLight(document, scene, {options.lightMode, options.lightIntensity});
    ExportNode root;
    root.Construct(0, 0);
    if (scx::Succeeded(loopResult) && !context.Animated()) loopResult = ConvertStillObjects(context, first, &root);
    for (HostElement* object = first; object && scx::Succeeded(loopResult) && context.Animated();
         object = hvx::ListNode::Next(object))
        loopResult = ConvertAnimatedObject(context, object, &root);
    root.Destruct();
    ReleaseDocumentMaterials(&context.materials);

    conversion.objects = loopResult;
    conversion.defaultView = ConvertDefaultView(document, scene);
    if (context.Animated()) {
        // Only the animated path moves the time; the document is evaluated again at the old time
        // before the change is broadcast.
        hvx::BaseDocument::SetCurrentTime(document, remembered);
        hvx::BaseDocument::Evaluate(document, 0, 1, 1);
        hvx::BroadcastCoreMessage(kDocumentChangedMessage, 0, 0);
    }
    return conversion;
}

ResultCode SampleFrame(const ConversionContext& context, int32_t frame, ExportNode* first) {
    const ExportNode* level = first ? first->parent : nullptr;
    for (ExportNode* node = first; node; node = NextInWalk(node, level)) {
        // A node with too few keys for this frame is passed over, so one with keyCount 0 is never
        // written.
        if (frame >= 0 && frame < node->keyCount) {
            // Key times count from 0: frame 3 at a step of 0.5 gives 1.5 seconds.
            node->keys[frame].time = float(frame) * context.frameStep;
            node->keys[frame].matrix = LocalMatrix(node->hostObject);
        }
    }
    return scx::ResultOk;
}

