#pragma once
// The skins of a scene file as a host user would have built them: a bone object for every joint of
// a skin and for every node between its joints and the top of their skeleton, standing beside the
// skinned polygon object (or below it) where the exporter's bone search finds them; the bones' rest
// values from the skin's bind pose; and on the polygon object a weight tag per bone whose values,
// shaped by the bones' falloff as the exporter shapes them, give back the file's weights.

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document.h"

struct aiScene;
struct aiNode;
struct aiMesh;

namespace halvex {

// Moves every node that the reader lists below another node than its parent (the HL1 model reader
// lists every bone below one node and names each bone's parent bone, which its transform is
// relative to, only as its parent) below its parent, unless that would make a cycle.
void PlaceNodesBelowTheirParents(aiScene& scene);

// The reader's drawing of the skeleton of a file of bones and motion only (a mesh of its own
// material): no geometry of the file.
bool IsSkeletonStandIn(const aiScene& scene, const aiMesh& mesh);

class SceneSkins {
public:
    // Plans which nodes become bones; `meshes` is the number of the scene's meshes that are read.
    SceneSkins(const aiScene& scene, unsigned meshes);

    bool IsBone(const aiNode& node) const { return bones_.contains(&node); }
    // The object made of the node.
    void AddObject(const aiNode& node, Element& object) { objects_[&node] = &object; }
    // A polygon object made of a skinned mesh (of the node whose object it is or stands below).
    void AddSkinned(const aiMesh& mesh, Element& object) { skins_.push_back({&mesh, &object}); }

    // Once the document holds every object and track: places the skinned polygon objects beside
    // their bones, gives the bones their rest values, lengths and falloff and every polygon object
    // with bones in reach its weight tags. What a skin loses is told in `warnings`. False when
    // memory is short.
    bool Bind(Element& document, std::vector<std::string>* warnings);

private:
    struct Skin {
        const aiMesh* mesh;
        Element* object;
    };
    // A skin with the bone objects of its bones (null for one that cannot be had).
    struct PlacedSkin {
        const aiMesh* mesh;
        Element* object;
        std::vector<Element*> joints;
    };
    using Warn = std::function<void(std::string)>;

    // The node's depth below the root, and the lowest node above or at both (the reader's
    // parent pointers are not relied on: a scene carried in bytes may lack them).
    int Depth(const aiNode* node) const;
    const aiNode* CommonAncestor(const aiNode* a, const aiNode* b) const;
    // The lowest node above or at the node and every joint of the mesh found in the hierarchy.
    const aiNode* SkeletonTop(const aiNode& node, const aiMesh& mesh) const;
    // Puts the skin's polygon object where the exporter finds its bones and finds its bone objects,
    // making those the hierarchy lacks; false when memory is short.
    bool Place(Element& document, const aiNode& node, PlacedSkin& skin,
               std::unordered_map<std::string, Element*>& added, const Warn& warn) const;
    // Weight tags for every bone the exporter finds for each polygon object from `first` on, with
    // its following siblings and everything below; false when memory is short.
    static bool GiveWeightTags(Element* first, const std::vector<PlacedSkin>& skins,
                               const std::unordered_map<const Element*, Matrix3x4>& restGlobals, const Warn& warn);
    static bool GiveObjectWeightTags(Element& object, const std::vector<PlacedSkin>& skins,
                                     const std::unordered_map<const Element*, Matrix3x4>& restGlobals,
                                     const Warn& warn);

    const aiScene& scene_;
    std::unordered_map<const aiNode*, const aiNode*> parents_;  // null for the root
    std::unordered_set<const aiNode*> bones_;
    std::unordered_map<const aiNode*, Element*> objects_;
    std::vector<Skin> skins_;
};

}  // namespace halvex
