// Mirrored copies of the vertex maps, weights and point and polygon selections of the source side:
// each value or selected index moves to the point (or polygon) at its mirror image.
#include <span>
#include <vector>

#include "hvx_basedocument.h"
#include "hvx_baseobject.h"
#include "hvx_elements.h"
#include "mirror_Maps.h"
#include "mirror_Mirroring.h"

namespace rigflip {

namespace {

// A view of the host's own array, not a copy, so it is good only while the host leaves the points
// where they are. A missing array or a count of 0 gives an empty span; the test also keeps a
// negative count from turning into a huge size.
std::span<const Vector> Points(HostElement* object) {
    const auto* points = static_cast<const Vector*>(hvx::BaseObject::TagData(object, halvex::kTypePointTag));
    const int32_t count = hvx::BaseObject::TagDataCount(object, halvex::kTypePointTag);
    return points && count > 0 ? std::span<const Vector>(points, static_cast<size_t>(count))
                               : std::span<const Vector>();
}

std::span<const Polygon> Polygons(HostElement* object) {
    const auto* polygons = static_cast<const Polygon*>(hvx::BaseObject::TagData(object, halvex::kTypePolygonTag));
    const int32_t count = hvx::BaseObject::TagDataCount(object, halvex::kTypePolygonTag);
    return polygons && count > 0 ? std::span<const Polygon>(polygons, static_cast<size_t>(count))
                                 : std::span<const Polygon>();
}

// The values a data tag holds: as many as the tag says, which need not be its object's point count.
std::span<float> Values(HostElement* tag) {
    auto* values = static_cast<float*>(hvx::BaseTag::ElementData(tag));
    const int32_t count = hvx::BaseTag::ElementCount(tag);
    return values && count > 0 ? std::span<float>(values, static_cast<size_t>(count)) : std::span<float>();
}

// Reads segments until the host has no more; a tag without a selection gives an empty list. Both
// ends are inclusive: first 2 and last 4 stand for indices 2, 3 and 4.
std::vector<SelectionSegment> Segments(HostElement* tag) {
    std::vector<SelectionSegment> segments;
    const halvex::HostSelection* selection = hvx::BaseTag::ReadSelection(tag);
    SelectionSegment segment{};
    for (int32_t s = 0; selection && hvx::BaseSelect::ReadSegment(selection, s, &segment.first, &segment.last); ++s)
        segments.push_back(segment);
    return segments;
}

void SelectAll(HostElement* tag, const std::vector<int32_t>& indices) {
    halvex::HostSelection* selection = hvx::BaseTag::ReadSelection(tag);
    if (!selection) return;
    for (int32_t index : indices) hvx::BaseSelect::Select(selection, index);
}

// The types FindMapTagByName may return. MirrorMaps treats whatever is neither kind of selection
// as a vertex map, so a type added here needs a branch there.
bool IsMapTag(HostElement* tag) {
    return hvx::IsInstanceOf(tag, halvex::kTypeVertexMapTag) ||
           hvx::IsInstanceOf(tag, halvex::kTypePointSelectionTag) ||
           hvx::IsInstanceOf(tag, halvex::kTypePolygonSelectionTag);
}

}  // namespace

void Mirroring::MirrorMaps(HostElement* source) {
    if (!settings_.maps) return;
    HostElement* root = source;
    if (hvx::IsInstanceOf(source, halvex::kTypeBone)) {
        // Climbs from a bone to its first ancestor that is not a bone, or to the topmost bone if
        // there is none. With a mesh above bone A above bone B, mirroring B starts the search at
        // the mesh, whose maps would not be found from B downwards.
        while (hvx::IsInstanceOf(root, halvex::kTypeBone)) {
            HostElement* parent = hvx::ListNode::Parent(root);
            if (!parent) break;
            root = parent;
        }
    }
    // One tag per collected name: the first that the search meets. If that one sits on something
    // other than a polygon object, the name is skipped and no further tag is tried.
    for (const std::string& name : mapNames_.Names()) {
        HostElement* tag = FindMapTagByName(root, name);
        HostElement* object = tag ? hvx::ListNode::TagOwner(tag) : nullptr;
        if (!object || !hvx::IsInstanceOf(object, halvex::kTypePolygonObject)) continue;
        if (hvx::IsInstanceOf(tag, halvex::kTypePolygonSelectionTag)) MirrorPolygonSelection(object, tag);
        else if (hvx::IsInstanceOf(tag, halvex::kTypePointSelectionTag)) MirrorPointSelection(object, tag);
        else MirrorVertexMap(object, tag, false);
    }
}

// Depth first: an element's own tags, then its subtree, then its next sibling. The later siblings
// of the root are searched as well, and the first match ends the search.
HostElement* Mirroring::FindMapTagByName(HostElement* root, const std::string& name) {
    for (HostElement* element = root; element; element = hvx::ListNode::Next(element)) {
        for (HostElement* tag = hvx::BaseObject::FirstTag(element); tag; tag = hvx::ListNode::Next(tag)) {
            if (IsMapTag(tag) && TextOf(hvx::ListNode::Name(tag)) == name) return tag;
        }
        if (HostElement* child = hvx::ListNode::FirstChild(element)) {
            if (HostElement* found = FindMapTagByName(child, name)) return found;
        }
    }
    return nullptr;
}

void Mirroring::Attach(HostElement* object, HostElement* mirrored) {
    hvx::BaseDocument::AddUndo(document_, kMirrorUndoKind, mirrored);
    hvx::BaseObject::InsertTag(object, mirrored, nullptr);
}

// The tag is attached while its selection is still empty; the caller selects the indices
// afterwards.
HostElement* Mirroring::NewSelectionTag(HostElement* object, HostElement* tag, int32_t tagType) {
    HostElement* mirrored = hvx::AllocateTag(tagType);
    if (!mirrored) return nullptr;
    hvx::ListNode::SetName(mirrored, Renamed(hvx::ListNode::Name(tag)));
    Attach(object, mirrored);
    return mirrored;
}

// Keeps one index per object, so several maps on the same mesh share the cost of building it. The
// index refers to the host's points instead of owning them, hence the comparison of address and
// size before reuse.
const PointIndex& Mirroring::PointIndexOf(HostElement* object) {
    const std::span<const Vector> points = Points(object);
    const float toleranceSquared = MatchDistanceSquared(settings_.tolerance);
    auto [at, added] = pointIndexes_.try_emplace(object, points, toleranceSquared);
    // Made anew should the host have moved the points since.
    if (!added && (at->second.Points().data() != points.data() || at->second.Points().size() != points.size()))
        at->second = PointIndex(points, toleranceSquared);
    return at->second;
}

// Serves vertex maps and, with `weight` set, weight tags, which must also be linked to the copied
// object. On false nothing has been attached.
bool Mirroring::MirrorVertexMap(HostElement* object, HostElement* tag, bool weight) {
    const std::span<const Vector> points = Points(object);
    const int32_t tagType = weight ? halvex::kTypeWeightTag : halvex::kTypeVertexMapTag;
    // Sized by the points, whatever the source tag holds. With 8 points and 10 source values, only
    // the first 8 are read.
    HostElement* mirrored = hvx::AllocateDataTag(tagType, static_cast<int32_t>(points.size()));
    if (!mirrored) return false;
    hvx::ListNode::SetName(mirrored, Renamed(hvx::ListNode::Name(tag)));
    if (weight) {
        // Finds the entry CollectWeightTags made for this tag. Without one there is no object to
        // link to, and the new tag, not yet attached to anything, has to be freed here.
        ElementPair* node = weightTagsBySecond_.Newest(tag);
        if (!node) {
            hvx::FreeElement(mirrored);
            return false;
        }
        hvx::BaseContainer settings = hvx::BaseList::ReadSettings(tag);
        // All other settings are taken over from the source tag; just the link is turned to the
        // copy of the object it named.
        settings.WriteLink(kWeightObjectLink, node->keyCopy);
        hvx::BaseList::WriteSettings(mirrored, settings, 1);
        node->secondCopy = mirrored;
    }
    const MirrorFrame frame =
        ObjectMirrorFrame(hvx::BaseObject::GlobalMatrix(object), points, settings_.pointCentre, plane_.axis);
    // Values under 0.0001 are not carried over, nor those whose image has no matching point. If
    // two source points land on the same target, the one with the higher index wins.
    MirrorVertexMapValues(PointIndexOf(object), frame, Values(tag), Values(mirrored));
    Attach(object, mirrored);
    return true;
}

bool Mirroring::MirrorPointSelection(HostElement* object, HostElement* tag) {
    const std::span<const Vector> points = Points(object);
    HostElement* mirrored = NewSelectionTag(object, tag, halvex::kTypePointSelectionTag);
    if (!mirrored) return false;
    const MirrorFrame frame =
        ObjectMirrorFrame(hvx::BaseObject::GlobalMatrix(object), points, settings_.pointCentre, plane_.axis);
    // The qualifier is needed: inside the class the plain name would find this method, not the
    // free function that does the matching.
    SelectAll(mirrored, rigflip::MirrorPointSelection(PointIndexOf(object), frame, Segments(tag)));
    return true;
}

bool Mirroring::MirrorPolygonSelection(HostElement* object, HostElement* tag) {
    const std::span<const Vector> points = Points(object);
    HostElement* mirrored = NewSelectionTag(object, tag, halvex::kTypePolygonSelectionTag);
    if (!mirrored) return false;
    // Polygon matching reflects the points in the object's own coordinates and takes a centre and
    // an axis instead of a frame; without the point centre setting it mirrors about the object's
    // origin.
    const Vector centre = settings_.pointCentre ? PointCentre(points) : Vector{0, 0, 0};
    SelectAll(mirrored, rigflip::MirrorPolygonSelection(PointIndexOf(object), Polygons(object), centre,
                                                        plane_.axis, Segments(tag)));
    return true;
}

}  // namespace rigflip
