#include "exporter/hierarchy_conversion.h"

#include <cstdio>

#include "exporter/builder_entries.h"
#include "exporter/host_slots.h"
#include "exporter/object_conversion.h"
#include "exporter/progress_reporter.h"
#include "exporter/sibling_bones.h"
#include "hvx_baseobject.h"
#include "hvx_elements.h"
#include "scx/foundation/memory.h"
#include "scx/scene/host_array.h"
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
ResultCode ConvertSkinnable(ConversionContext& context, const SiblingBones& sourceBones, HostElement* source,
                            HostElement* converted, const hvx::Matrix3x4& transform, scx::NodeInterface* parentNode,
                            ExportNode* exportNode, uint32_t* index) {
    BoneSet* bones = nullptr;
    ResultCode result = source && sourceBones.FirstBone(source) ? BoneSet::Collect(source, &bones) : scx::ResultOk;
    if (scx::Failed(result)) return result;
    if (source) TellWeightsLeftOut(context, source, bones);
    result = ConvertPolygonObject(context, converted, transform, parentNode, index, true, bones);
    if (exportNode && !exportNode->boneSet)
        exportNode->boneSet = bones;
    else
        delete bones;
    return result;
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

// One sibling level of the walk: source objects and their converted counterparts, kept in step by
// name, converted below one node. A level that needs the children of an object converted hands the
// walk a level of its own for them and goes on where it stopped once that is done.
struct Level {
    enum class Step : uint8_t {
        Compare,         // the next pair: matched by name, or a run of objects without counterpart first
        Sources,         // source objects without counterpart, up to `until`
        SourceDone,      // one of them and its children converted
        Extras,          // converted objects without counterpart, up to `until`
        ExtraDone,       // one of them and its children converted
        PairDone,        // a pair and its children converted
        Remaining,       // the source objects left when the converted ones ran out
        RemainingDone,
    };

    ExportNode* parentExport;
    HostElement* s;
    HostElement* d;
    HostElement* until;
    hvx::Matrix3x4 parentTransform;
    scx::NodeInterface* parentNode;
    bool holdsParentNode;  // the level holds a reference on its parent node, released when it ends
    bool inherited;
    uint32_t lastIndex;
    bool madeNode;
    Step step;
    SiblingBones sourceBones;  // of the level's source objects

    static Level Of(ExportNode* parentExport, HostElement* source, HostElement* converted,
                    const hvx::Matrix3x4& transform, scx::NodeInterface* node, bool held, bool inherited) {
        return {parentExport, source, converted, nullptr, transform, node, held, inherited, 0, false, Step::Compare,
                SiblingBones(source)};
    }
};

// The walk over the levels of one top-level object, with the levels still to finish on a list of
// their own, so that no depth of hierarchy nests calls.
class HierarchyWalk {
public:
    explicit HierarchyWalk(ConversionContext& context) : context_(context) {}
    HierarchyWalk(const HierarchyWalk&) = delete;
    HierarchyWalk& operator=(const HierarchyWalk&) = delete;
    ~HierarchyWalk() {
        for (; levels_.Size() > 0; levels_.Pop()) Release(levels_.Back());
    }

    ResultCode Run(const Level& first) {
        if (!levels_.Push(first)) return scx::ResultOutOfMemory;
        while (levels_.Size() > 0) {
            Level level = levels_.Back();
            Level below{};
            bool descends = false;
            const ResultCode result = Advance(level, below, descends);
            if (scx::Failed(result)) return result;
            if (!descends) {
                Release(level);
                levels_.Pop();
                continue;
            }
            levels_.Set(levels_.Size() - 1, level);
            if (!levels_.Push(below)) {
                Release(below);
                return scx::ResultOutOfMemory;
            }
        }
        return scx::ResultOk;
    }

private:
    static void Release(const Level& level) {
        if (level.holdsParentNode) level.parentNode->Release();
    }

    // Takes `level` on until it needs the children of an object converted (`below`, `descends`)
    // or ends.
    ResultCode Advance(Level& level, Level& below, bool& descends) {
        using Step = Level::Step;
        for (;;) {
            switch (level.step) {
                case Step::Compare:
                    if (!level.d) {
                        // Top-level objects have no parent: their following siblings are the object loop's.
                        if (!level.s || !ParentElement(level.s)) return scx::ResultOk;
                        level.step = Step::Remaining;
                        break;
                    }
                    if (level.s && !SameName(level.s, level.d)) {
                        HostElement* match = FindSiblingNamed(Next(level.s), level.d);
                        level.until = match ? match : FindSiblingNamed(Next(level.d), level.s);
                        level.step = match ? Step::Sources : Step::Extras;
                        break;
                    }
                    level.step = Step::PairDone;
                    return ConvertPair(level, below, descends);
                case Step::Sources:
                    if (level.s == level.until) {
                        level.step = Step::PairDone;
                        return ConvertPair(level, below, descends);
                    }
                    level.step = Step::SourceDone;
                    return ConvertSourceOnly(level, level.s, &level.lastIndex, below, descends);
                case Step::SourceDone:
                    level.madeNode = true;
                    level.s = Next(level.s);
                    level.step = Step::Sources;
                    break;
                case Step::Extras:
                    if (level.d == level.until) {
                        level.step = Step::Compare;
                        break;
                    }
                    level.step = Step::ExtraDone;
                    return ConvertExtra(level, below, descends);
                case Step::ExtraDone:
                    level.d = Next(level.d);
                    level.step = Step::Extras;
                    break;
                case Step::PairDone:
                    if (level.s) level.s = Next(level.s);
                    level.d = Next(level.d);
                    level.step = Step::Compare;
                    break;
                case Step::Remaining:
                    if (!level.s) return scx::ResultOk;
                    level.step = Step::RemainingDone;
                    return ConvertSourceOnly(level, level.s, &level.lastIndex, below, descends);
                case Step::RemainingDone:
                    level.s = Next(level.s);
                    level.step = Step::Remaining;
                    break;
            }
        }
    }

    // The level of the children of the object whose node has the index.
    ResultCode Children(ExportNode* exportNode, HostElement* source, HostElement* converted, uint32_t nodeIndex,
                        bool flag, Level& below, bool& descends) {
        scx::NodeInterface* node = SceneNodeAt(context_.scene, nodeIndex);
        if (!node) return scx::ResultCannotFind;
        below = Level::Of(exportNode, FirstChild(source), FirstChild(converted), IdentityMatrix(), node, true, flag);
        descends = true;
        return scx::ResultOk;
    }

    // The matched pair, `level.s` (or none) and `level.d`, then their children.
    ResultCode ConvertPair(Level& level, Level& below, bool& descends) {
        HostElement* s = level.s;
        if (s) level.d = UnwrapPolygon(s, level.d);
        HostElement* d = level.d;
        const hvx::Matrix3x4 transform = Combined(level.parentTransform, d);
        ExportNode* exportNode = nullptr;
        ResultCode result = MakeExportNode(context_, level.parentExport, s, d, &exportNode);
        if (scx::Failed(result)) return result;
        StepProgress();

        const bool flag = ConversionFlag(s, d, level.inherited);
        if (!flag)
            result = MakeDummyModelNode(context_, d, transform, level.parentNode, &level.lastIndex);
        else if (ElementType(d) == halvex::kTypePolygonObject)
            result = ConvertSkinnable(context_, level.sourceBones, s, d, transform, level.parentNode, exportNode,
                                      &level.lastIndex);
        else
            result = ConvertObjectByType(context_, s, d, transform, level.parentNode, &level.lastIndex);
        if (scx::Failed(result)) return result;
        level.madeNode = true;
        if (exportNode) exportNode->nodeIndex = level.lastIndex;
        return Children(exportNode, s, d, level.lastIndex, flag, below, descends);
    }

    // One source object without converted counterpart, then its children; `index` receives the
    // index of its node.
    ResultCode ConvertSourceOnly(const Level& level, HostElement* source, uint32_t* index, Level& below,
                                 bool& descends) {
        StepProgress();
        const bool flag = ConversionFlag(source, nullptr, level.inherited);
        const hvx::Matrix3x4 transform = Combined(level.parentTransform, source);
        ResultCode result = flag ? ConvertObjectByType(context_, source, nullptr, transform, level.parentNode, index)
                                 : MakeDummyModelNode(context_, source, transform, level.parentNode, index);
        if (scx::Failed(result)) return result;
        ExportNode* exportNode = nullptr;
        result = MakeExportNode(context_, level.parentExport, source, nullptr, &exportNode);
        if (scx::Failed(result)) return result;
        if (exportNode) exportNode->nodeIndex = *index;
        return Children(exportNode, source, nullptr, *index, flag, below, descends);
    }

    // One converted object without source counterpart, `level.d`: a polygon object becomes a model;
    // any other object makes no node, and its children go below the node made last at this level, or
    // below the level's parent node, in their place, before any was made.
    ResultCode ConvertExtra(Level& level, Level& below, bool& descends) {
        HostElement* converted = level.d;
        const bool flag = ConversionFlag(nullptr, converted, level.inherited);
        if (ElementType(converted) == halvex::kTypePolygonObject) {
            const ResultCode result =
                ConvertPolygonObject(context_, converted, Combined(level.parentTransform, converted),
                                     level.parentNode, &level.lastIndex, flag);
            if (scx::Failed(result)) return result;
            level.madeNode = true;
            return Children(nullptr, nullptr, converted, level.lastIndex, flag, below, descends);
        }
        if (level.madeNode) return Children(nullptr, nullptr, converted, level.lastIndex, flag, below, descends);
        below = Level::Of(nullptr, nullptr, FirstChild(converted), Combined(level.parentTransform, converted),
                          level.parentNode, false, flag);
        descends = true;
        return scx::ResultOk;
    }

    ConversionContext& context_;
    scx::HostList<Level> levels_;
};

}  // namespace

ResultCode ConvertHierarchy(ConversionContext& context, ExportNode* parentExport, HostElement* source,
                            HostElement* converted, const hvx::Matrix3x4& parentTransform,
                            scx::NodeInterface* parentNode, bool inherited) {
    HierarchyWalk walk(context);
    return walk.Run(Level::Of(parentExport, source, converted, parentTransform, parentNode, false, inherited));
}
