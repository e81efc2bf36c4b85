// Smoothing of the weights across mesh edges: a bone's weight may change by at most `gradient` per
// unit of distance measured in the bone's base joint radius; the last pass welds vertices closer
// than the overlap distance to equal weights.

#include <cmath>
#include <cstdio>
#include <limits>

#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_record.h"
#include "scx/animation/pair_index_map.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/stage_timer.h"

namespace scx {

// Every pass but the last evens out differences that are too steep; the last only welds, so a
// single pass does no spreading. Each pass ends by scaling the weights of a vertex back to a sum
// of 1. New records go to the end of the list, which must be sorted again before mesh ranges are
// read. A failure stops the work but keeps the changes made so far.
ResultCode BoneInfluenceData::SmoothWeights(int32_t passes, float gradient, float tolerance, float scale) {
    if (passes <= 0) return ResultOk;
    // A tolerance of 0.001 with a scale of 100 welds vertices less than 0.1 apart.
    const float weld = tolerance * scale;
    SkinVertices vertices;
    PooledLists<VertexRef> neighbours;
    PooledLists<int32_t> vertexWeights;
    ResultCode result = vertices.Read(*input);
    if (Succeeded(result)) result = BuildVertexNeighbours(vertices, &neighbours);
    if (Succeeded(result)) result = BuildVertexWeightLists(vertices, &vertexWeights);
    if (Failed(result)) return result;
    HostVector<WeightRecord>& records = weights.records;
    struct Neighbour {
        VertexRef ref;
        uint32_t index;
        float distance;
    };
    HostVector<Neighbour> around;
    // (vertex, bone) -> the first record of that bone in the vertex's list.
    PairIndexMap firstOfBone;
    for (uint32_t list = 0; list < vertexWeights.ListCount() && Succeeded(result); ++list)
        for (int32_t at = vertexWeights.Head(list); at != vertexWeights.kEnd && Succeeded(result); at = vertexWeights.Next(at)) {
            const int32_t k = vertexWeights.Value(at);
            if (records[uint32_t(k)].bone >= 0) result = firstOfBone.Add(list, uint32_t(records[uint32_t(k)].bone), k);
        }
    for (int32_t pass = 0; pass < passes && Succeeded(result); ++pass) {
        const bool last = pass == passes - 1;
        char text[40];
        // Reports the share done when the pass starts: four passes show 0, 25, 50 and 75. The
        // 64-bit product cannot overflow for a large pass count.
        std::snprintf(text, sizeof text, "Smooth Weights %d%%", int(int64_t(pass) * 100 / passes));
        ReportProgress(text);
        for (uint32_t m = 0; m < vertices.MeshCount() && Succeeded(result); ++m) {
            for (uint32_t v = 0; v < vertices.Count(m) && Succeeded(result); ++v) {
                const uint32_t here = vertices.Index(int32_t(m), int32_t(v));
                // The neighbour list of this vertex does not change while its records spread (new
                // pairs go to the neighbours' lists), so its walk and distances are taken once.
                around.Clear();
                const Vector3& a = vertices.Position(here);
                for (int32_t n = neighbours.Head(here); n != neighbours.kEnd && Succeeded(result); n = neighbours.Next(n)) {
                    const VertexRef other = neighbours.Value(n);
                    const uint32_t there = vertices.Index(other);
                    const Vector3& b = vertices.Position(there);
                    result = around.PushBack({other, there, Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.Length()});
                }
                // A record added to a neighbour whose turn is still to come is walked in this same
                // pass, so a weight can cross several edges in one pass.
                for (int32_t at = vertexWeights.Head(here); at != vertexWeights.kEnd && Succeeded(result);
                     at = vertexWeights.Next(at)) {
                    // Kept as an index, not a reference, because adding a record below may move
                    // the array.
                    const uint32_t k = uint32_t(vertexWeights.Value(at));
                    const int32_t bone = records[k].bone;
                    const BoneNode* node = character->GetBone(bone);
                    const float r0 = node ? (node->record->baseJointRadii.y + node->record->baseJointRadii.z) * 0.5f : 0.0f;
                    for (uint32_t n = 0; n < around.Size() && Succeeded(result); ++n) {
                        const VertexRef other = around[n].ref;
                        const uint32_t there = around[n].index;
                        const float dist = around[n].distance;
                        // Read again for each neighbour, since the exchange with the previous one
                        // may have changed it.
                        const float w = records[k].weight;
                        int32_t s = -1;
                        if (bone >= 0) {
                            s = firstOfBone.Find(there, uint32_t(bone));
                        } else {
                            // Records with a negative bone are not in the map, so the neighbour's
                            // list is searched for them.
                            for (int32_t at2 = vertexWeights.Head(there); at2 != vertexWeights.kEnd; at2 = vertexWeights.Next(at2)) {
                                if (records[uint32_t(vertexWeights.Value(at2))].bone == bone) {
                                    s = vertexWeights.Value(at2);
                                    break;
                                }
                            }
                        }
                        const float ws = s >= 0 ? records[uint32_t(s)].weight : 0.0f;
                        float allowance = 0.0f;
                        // Welded vertices get an allowance of zero, so any difference between them
                        // counts. Other pairs are left alone in the last pass.
                        if (!(dist < weld)) {
                            if (last) continue;
                            // A bone without base radius allows no difference over a distance.
                            allowance = r0 > 0.0f ? dist * gradient / r0 : std::numeric_limits<float>::infinity();
                        }
                        // The part of the difference above what the distance allows. With distance
                        // 0.5, gradient 0.2 and radius 1 the allowance is 0.1, so weights 0.8 and
                        // 0.2 exceed it by 0.5.
                        const float t = std::fabs(w - ws) - allowance;
                        // Written this way round so that a NaN is skipped along with differences
                        // within the allowance, including the infinite one.
                        if (!(t > 0.0f)) continue;
                        // A neighbour gets a record for this bone only once the difference is too
                        // large, which keeps the bone from spreading to every vertex. It starts at
                        // zero, the value already assumed for `ws`.
                        if (s < 0) {
                            WeightRecord copy = records[k];
                            copy.mesh = other.mesh;
                            copy.vertex = other.vertex;
                            copy.weight = 0.0f;
                            s = int32_t(records.Size());
                            result = records.PushBack(copy);
                            if (Succeeded(result)) result = vertexWeights.Append(there, s);
                            if (Succeeded(result) && bone >= 0) result = firstOfBone.Add(there, uint32_t(bone), s);
                            // Enters this vertex in the neighbour's own list, so that the
                            // neighbour compares itself with this one when it is walked.
                            if (Succeeded(result)) result = neighbours.Append(there, {int32_t(m), int32_t(v)});
                            if (Failed(result)) break;
                        }
                        // These references are taken only now because the PushBack above may have
                        // moved the records.
                        WeightRecord& kept = records[k];
                        WeightRecord& shared = records[uint32_t(s)];
                        // Welding copies one weight over the other instead of meeting halfway.
                        // This vertex's weight is used if its mesh is not the higher one and its
                        // vertex index is lower, otherwise the neighbour's: between vertices 3 and
                        // 7 of one mesh, that of 3 is taken.
                        if (last) {
                            if (int32_t(m) <= other.mesh && int32_t(v) < other.vertex)
                                shared.weight = kept.weight;
                            else
                                kept.weight = shared.weight;
                        } else {
                            // Half of the excess moves from the heavier to the lighter side, which
                            // leaves exactly the allowed difference and the same total: 0.8 and
                            // 0.2 with an excess of 0.5 become 0.55 and 0.45.
                            const float amount = w < ws ? -0.5f * t : 0.5f * t;
                            kept.weight -= amount;
                            shared.weight += amount;
                        }
                    }
                }
            }
        }
        // The exchanges keep a bone's total over two vertices but not the total within one vertex,
        // so each vertex is scaled back to 1. A vertex whose weights add up to nothing stays as it
        // is, which avoids a division by zero.
        for (uint32_t list = 0; list < vertexWeights.ListCount(); ++list) {
            float sum = 0.0f;
            for (int32_t at = vertexWeights.Head(list); at != vertexWeights.kEnd; at = vertexWeights.Next(at))
                sum += records[uint32_t(vertexWeights.Value(at))].weight;
            if (!(sum > 0.0f)) continue;
            for (int32_t at = vertexWeights.Head(list); at != vertexWeights.kEnd; at = vertexWeights.Next(at))
                records[uint32_t(vertexWeights.Value(at))].weight /= sum;
        }
    }
    return result;
}

}  // namespace scx
