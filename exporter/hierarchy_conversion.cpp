#include "exporter/hierarchy_conversion.h"

#include <cstdio>

#include "exporter/builder_entries.h"
#include "exporter/export_driver.h"
#include "exporter/host_slots.h"
#include "exporter/object_conversion.h"
#include "hvx_baseobject.h"
#include "hvx_elements.h"
#include "scx/foundation/memory.h"
#include "scx/scene/node_interface.h"

using halvex::HostElement;
using scx::ResultCode;

namespace {

// Link of a weight tag: the bone its weights belong to.
constexpr int32_t kWeightsBoneLink = 1000;

HostElement* Next(const HostElement* object) { return hvx::ListNode::Next(object); }
HostElement* FirstChild(const HostElement* object) { return object ? hvx::ListNode::FirstChild(object) : nullptr; }

bool SameName(const HostElement* a, const HostElement* b) { return ElementName(a).Equals(ElementName(b)); }

// The first of `first` and its following siblings named like `model`, or null.
HostElement* FindSiblingNamed(HostElement* first, const HostElement* model) {
    const hvx::String name = ElementName(model);
    for (HostElement* object = first; object; object = Next(object)) {
        if (ElementName(object).Equals(name)) return object;
    }
    return nullptr;
}

hvx::Matrix3x4 Combined(const hvx::Matrix3x4& parent, const HostElement* object) {
    hvx::Matrix3x4 result;
    hvx::Matrix3x4::Multiply(&result, parent, LocalMatrix(object));
    return result;
}

// A new export node below the parent for the source object, sampled in every frame when the
// source is active; null (and nothing made) when the export is not animated or has no parent node.
ResultCode MakeExportNode(ConversionContext& context, ExportNode* parentExport, HostElement* source,
                          HostElement* converted, ExportNode** out) {
    *out = nullptr;
    if (!source || !parentExport || !context.Animated()) return scx::ResultOk;
    auto* node = static_cast<ExportNode*>(scx::MemAlloc(sizeof(ExportNode)));
    if (!node) return scx::ResultOutOfMemory;
    node->Construct(hvx::BaseObject::IsActive(source) ? context.frameCount : 0, context.frameStep);
    FillExportNode(node, source, converted, 0, parentExport);
    *out = node;
    return scx::ResultOk;
}

void StepProgress() {
    if (ProgressReporter* progress = ExportProgress()) progress->Step();
}

// Weights the object holds for a bone that the export does not find beside or below it are left
// out, and told.
void TellWeightsLeftOut(const ConversionContext& context, const HostElement* source, const BoneSet* bones) {
    if (!context.placeholders) return;
    for (int32_t i = 0; const HostElement* tag = FindObjectTag(source, halvex::kTypeWeightTag, i); ++i) {
        const HostElement* bone = ElementSettings(tag).ReadObjectLink(kWeightsBoneLink, context.document);
        if (!bone || (bones && bones->RecordOf(bone))) continue;
        char what[640];
        std::snprintf(what, sizeof what,
                      "its weights for the bone \"%s\" are left out: the bone does not stand beside or below it",
                      HostNameChars(ElementName(bone)).Chars());
        context.placeholders->AddLoss(HostNameChars(ElementName(source)).Chars(), what);
    }
}

// A polygon object with the bones beside or below its source: they become its skeleton and
// weights, and stay on its export node for the animation pass when the export is animated.
ResultCode ConvertSkinnable(ConversionContext& context, HostElement* source, HostElement* converted,
                            const hvx::Matrix3x4& transform, scx::NodeInterface* parentNode, ExportNode* exportNode,
                            uint32_t* index) {
    BoneSet* bones = nullptr;
    ResultCode result = source ? BoneSet::Collect(source, &bones) : scx::ResultOk;
    if (scx::Failed(result)) return result;
    if (source) TellWeightsLeftOut(context, source, bones);
    result = ConvertPolygonObject(context, converted, transform, parentNode, index, true, bones);
    if (exportNode && !exportNode->boneSet)
        exportNode->boneSet = bones;
    else
        delete bones;
    return result;
}

// Converts the children of the object whose node has the index.
ResultCode ConvertChildren(ConversionContext& context, ExportNode* exportNode, HostElement* source,
                           HostElement* converted, uint32_t nodeIndex, bool flag) {
    scx::NodeInterface* node = SceneNodeAt(context.scene, nodeIndex);
    if (!node) return scx::ResultCannotFind;
    const ResultCode result = ConvertHierarchy(context, exportNode, FirstChild(source), FirstChild(converted),
                                               IdentityMatrix(), node, flag);
    node->Release();
    return result;
}

// One source object without converted counterpart, with its descendants; `index` receives the
// index of its node.
ResultCode ConvertSourceOnly(ConversionContext& context, ExportNode* parentExport, HostElement* source,
                             const hvx::Matrix3x4& parentTransform, scx::NodeInterface* parentNode, bool inherited,
                             uint32_t* index) {
    StepProgress();
    const bool flag = ConversionFlag(source, nullptr, inherited);
    const hvx::Matrix3x4 transform = Combined(parentTransform, source);
    ResultCode result = flag ? ConvertObjectByType(context, source, nullptr, transform, parentNode, index)
                             : MakeDummyModelNode(context, source, transform, parentNode, index);
    if (scx::Failed(result)) return result;
    ExportNode* exportNode = nullptr;
    result = MakeExportNode(context, parentExport, source, nullptr, &exportNode);
    if (scx::Failed(result)) return result;
    if (exportNode) exportNode->nodeIndex = *index;
    return ConvertChildren(context, exportNode, source, nullptr, *index, flag);
}

// One converted object without source counterpart: a polygon object becomes a model; any other
// object makes no node, and its children go below the node made last at this level, or below the
// level's parent node, in their place, before any was made.
ResultCode ConvertExtra(ConversionContext& context, HostElement* converted, const hvx::Matrix3x4& parentTransform,
                        scx::NodeInterface* parentNode, bool inherited, uint32_t* lastIndex, bool* madeNode) {
    const bool flag = ConversionFlag(nullptr, converted, inherited);
    if (ElementType(converted) == halvex::kTypePolygonObject) {
        const ResultCode result = ConvertPolygonObject(context, converted, Combined(parentTransform, converted),
                                                       parentNode, lastIndex, flag);
        if (scx::Failed(result)) return result;
        *madeNode = true;
        return ConvertChildren(context, nullptr, nullptr, converted, *lastIndex, flag);
    }
    if (*madeNode) return ConvertChildren(context, nullptr, nullptr, converted, *lastIndex, flag);
    return ConvertHierarchy(context, nullptr, nullptr, FirstChild(converted), Combined(parentTransform, converted),
                            parentNode, flag);
}

// The host may wrap an evaluated polygon object in a null of the same name: the polygon object
// moves out after the null, takes its matrix and its other children, and stands in its place.
HostElement* UnwrapPolygon(const HostElement* source, HostElement* converted) {
    if (ElementType(source) != halvex::kTypePolygonObject || ElementType(converted) != halvex::kTypeNullObject)
        return converted;
    HostElement* wrapped = FirstChild(converted);
    if (!wrapped || ElementType(wrapped) != halvex::kTypePolygonObject || !SameName(wrapped, source))
        return converted;
    hvx::ListNode::Remove(wrapped);
    hvx::ListNode::InsertAfter(wrapped, converted);
    SetLocalMatrix(wrapped, LocalMatrix(converted));
    while (HostElement* child = FirstChild(converted)) {
        hvx::ListNode::Remove(child);
        hvx::ListNode::InsertUnderLast(child, wrapped);
    }
    return wrapped;
}

}  // namespace

ResultCode ConvertHierarchy(ConversionContext& context, ExportNode* parentExport, HostElement* source,
                            HostElement* converted, const hvx::Matrix3x4& parentTransform,
                            scx::NodeInterface* parentNode, bool inherited) {
    uint32_t lastIndex = 0;
    bool madeNode = false;
    HostElement* s = source;
    for (HostElement* d = converted; d;) {
        if (s && !SameName(s, d)) {
            if (HostElement* match = FindSiblingNamed(Next(s), d)) {
                for (; s != match; s = Next(s)) {
                    const ResultCode result = ConvertSourceOnly(context, parentExport, s, parentTransform,
                                                                parentNode, inherited, &lastIndex);
                    if (scx::Failed(result)) return result;
                    madeNode = true;
                }
            } else {
                HostElement* counterpart = FindSiblingNamed(Next(d), s);
                for (; d != counterpart; d = Next(d)) {
                    const ResultCode result =
                        ConvertExtra(context, d, parentTransform, parentNode, inherited, &lastIndex, &madeNode);
                    if (scx::Failed(result)) return result;
                }
                continue;
            }
        }
        if (s) d = UnwrapPolygon(s, d);
        const hvx::Matrix3x4 transform = Combined(parentTransform, d);
        ExportNode* exportNode = nullptr;
        ResultCode result = MakeExportNode(context, parentExport, s, d, &exportNode);
        if (scx::Failed(result)) return result;
        StepProgress();

        const bool flag = ConversionFlag(s, d, inherited);
        if (!flag)
            result = MakeDummyModelNode(context, d, transform, parentNode, &lastIndex);
        else if (ElementType(d) == halvex::kTypePolygonObject)
            result = ConvertSkinnable(context, s, d, transform, parentNode, exportNode, &lastIndex);
        else
            result = ConvertObjectByType(context, s, d, transform, parentNode, &lastIndex);
        if (scx::Failed(result)) return result;
        madeNode = true;
        if (exportNode) exportNode->nodeIndex = lastIndex;
        result = ConvertChildren(context, exportNode, s, d, lastIndex, flag);
        if (scx::Failed(result)) return result;
        if (s) s = Next(s);
        d = Next(d);
    }
    // Top-level objects have no parent: their following siblings are the object loop's.
    if (s && ParentElement(s))
        return ConvertRemainingSources(context, parentExport, s, parentTransform, parentNode, inherited);
    return scx::ResultOk;
}

ResultCode ConvertRemainingSources(ConversionContext& context, ExportNode* parentExport, HostElement* source,
                                   const hvx::Matrix3x4& parentTransform, scx::NodeInterface* parentNode,
                                   bool inherited) {
    for (HostElement* s = source; s; s = Next(s)) {
        uint32_t index = 0;
        const ResultCode result =
            ConvertSourceOnly(context, parentExport, s, parentTransform, parentNode, inherited, &index);
        if (scx::Failed(result)) return result;
    }
    return scx::ResultOk;
}
