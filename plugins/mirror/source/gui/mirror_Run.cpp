// One run of the mirror command: the settings and plane it works with, the holder object its copies
// are built under, and its steps in order.
#include "mirror_Run.h"

#include "hvx_baseobject.h"
#include "hvx_basedocument.h"
#include "hvx_elements.h"
#include "hvx_general.h"
#include "mirror_Mirroring.h"
#include "mirror_Placement.h"

namespace rigflip {

namespace {

HostElement* Topmost(HostElement* element) {
    while (HostElement* parent = hvx::ListNode::Parent(element)) element = parent;
    return element;
}

Vector PlaneOrigin(int32_t mode, HostElement* source, const Vector& previous) {
    HostElement* parent = hvx::ListNode::Parent(source);
    const Matrix3x4 parentGlobal = parent ? hvx::BaseObject::GlobalMatrix(parent) : kIdentityMatrix;
    const Matrix3x4 topmostGlobal = parent ? hvx::BaseObject::GlobalMatrix(Topmost(source)) : kIdentityMatrix;
    return MirrorOrigin(mode, hvx::BaseObject::GlobalMatrix(source), parent ? &parentGlobal : nullptr,
                        parent ? &topmostGlobal : nullptr, previous);
}

// The weight tags belong to the objects around the first element from the source up that is not
// a bone.
HostElement* WeightSearchStart(HostElement* source) {
    HostElement* element = source;
    while (element && hvx::IsInstanceOf(element, halvex::kTypeBone)) element = hvx::ListNode::Parent(element);
    return element;
}

}  // namespace

int32_t MirrorHierarchy(MirrorPlane& plane, HostElement* document, HostElement* source) {
    const MirrorSettings settings = ReadMirrorSettings(StoredMirrorContainer(document));
    if (!IsMirrorAxis(settings.axis)) return 1;
    HostElement* holder = hvx::AllocateObject(halvex::kTypeNullObject);
    if (!holder) return 1;
    hvx::ListNode::InsertAfter(holder, source);
    plane = {PlaneOrigin(settings.originMode, source, plane.origin), settings.axis};

    Mirroring run(document, settings, plane);
    run.CollectTagLinksAndMapNames(source, true);
    if (HostElement* start = WeightSearchStart(source)) run.CollectWeightTags(start);
    run.CloneAndMirror(source, holder, true, settings.children, true);
    run.CopyOutsideLinkTargets();
    run.MirrorMaps(source);
    run.RelinkWeightTags();

    if (HostElement* copy = hvx::ListNode::FirstChild(holder)) {
        hvx::ListNode::Remove(copy);
        hvx::ListNode::InsertAfter(copy, source);
    }
    hvx::FreeElement(holder);
    hvx::GeneralCall404(0);
    return 1;
}

}  // namespace rigflip
