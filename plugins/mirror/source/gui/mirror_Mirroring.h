#pragma once
// One mirror run's work: cloning and placing the copies, and repairing the tags, maps and weights
// they took over from their sources. The steps share the run's settings, plane and work lists.

#include <string>
#include <unordered_map>

#include "hvx_string.h"
#include "mirror_Hierarchy.h"
#include "mirror_PointIndex.h"
#include "mirror_RestChains.h"
#include "mirror_Settings.h"
#include "mirror_WorkLists.h"

namespace rigflip {

// Host types the run tells elements by, besides the host's own (halvex::ElementType).
namespace type {
enum : int32_t {
    kMapNames = 5683,     // a tag naming up to six maps or selections
    kLinkTag = 100001308, // a tag with object links and rest values
};
}  // namespace type

// Undo kind of everything a run adds.
inline constexpr int32_t kMirrorUndoKind = 44;

// Object links of tags of type::kLinkTag, and the map names of tags of type::kMapNames.
inline constexpr int32_t kFirstLink = 10013;
inline constexpr int32_t kSecondLink = 10022;
inline constexpr int32_t kMapNameIds[] = {1100, 1101, 1102, 1103, 1104, 1105};
// The object the weights of a weight tag belong to.
inline constexpr int32_t kWeightObjectLink = 1000;

class Mirroring {
public:
    Mirroring(HostElement* document, const MirrorSettings& settings, const MirrorPlane& plane);

    // Collection before cloning: the link targets and map names of the object's tags (and of its
    // following siblings unless single) with their subtrees, and the weight tags from `start` on.
    void CollectTagLinksAndMapNames(HostElement* object, bool single);
    void CollectWeightTags(HostElement* start);

    // Clones the source (and its following siblings unless single) under the parent, and the
    // subtrees when recursing; answers the source's copy, or null when the host refused it.
    HostElement* CloneAndMirror(HostElement* source, HostElement* parent, bool single, bool recurse, bool record);
    // Copies the link targets outside the mirrored hierarchy and repairs the tags of every copy.
    void CopyOutsideLinkTargets();
    void MirrorMaps(HostElement* source);
    // Points the copies' links 1001 at the copies of the weight tags they named.
    void RelinkWeightTags();

private:
    HostElement* CloneOne(HostElement* source, HostElement* parent, bool recurse, bool record);
    void RewriteRestValues(HostElement* source, HostElement* copy);
    void PlaceCopy(HostElement* source, HostElement* copy);
    // Clones the target of a link under the copy of its parent, or right after itself.
    void CopyLinkTarget(ElementPair& node, HostElement* parentCopy);

    void FixMirroredTags(HostElement* copy, HostElement* source, bool onlyRegister);
    void RenameMapNames(HostElement* tag);
    void RepointLinks(HostElement* tag, HostElement* copy, HostElement* source);

    HostElement* FindMapTagByName(HostElement* root, const std::string& name);
    // The index of the object's points, made at its first map of the run.
    const PointIndex& PointIndexOf(HostElement* object);
    bool MirrorVertexMap(HostElement* object, HostElement* tag, bool weight);
    bool MirrorPointSelection(HostElement* object, HostElement* tag);
    bool MirrorPolygonSelection(HostElement* object, HostElement* tag);
    // The mirrored tag is recorded for undo and attached to the object.
    void Attach(HostElement* object, HostElement* mirrored);
    // A new selection tag named after the source tag and attached to the object; null when the
    // host cannot make one.
    HostElement* NewSelectionTag(HostElement* object, HostElement* tag, int32_t tagType);

    hvx::String Renamed(const hvx::String& name) const;

    HostElement* document_;
    MirrorSettings settings_;
    MirrorPlane plane_;
    ElementPairList linkTargets_;
    ElementPairList weightTags_;
    ElementPairList copyPairs_;
    // The nodes of a link target share its copy: they are given it together.
    PairIndex linkTargetsByKey_;
    PairIndex weightTagsByKey_;
    PairIndex weightTagsBySecond_;
    NameList mapNames_;
    std::unordered_map<const HostElement*, PointIndex> pointIndexes_;
    // The rest matrices of the ancestors met so far, of bones and of linked tags.
    RestChains boneRest_;
    RestChains tagRest_;
};

}  // namespace rigflip
