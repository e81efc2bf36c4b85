/*
 * Records one resolution update of a mesh as symbols on a tape. EncodeUpdate sets the order:
 * counts, the list of faces the update touches, new vertices, face updates, new faces. Vertex
 * attributes are coded as quantised differences from the nearest corner in the face list, and new
 * faces refer to that list too. `mesh_`, `vertices_`, `faces_` and `faceList_` are set by
 * EncodeUpdate, and the other encoding methods rely on them. `out_` holds the first failure, which
 * stops the loops.
 */
#include "scx/w3d/update_block_coder.h"

#include <algorithm>
#include <cmath>

#include "scx/foundation/prefetch.h"
#include "scx/w3d/quantisation.h"
#include "scx/w3d/update_block_contexts.h"

namespace scx {
namespace {

// Kinds of a new face's corner vertex.
inline constexpr uint8_t kCornerRaw = 0;
inline constexpr uint8_t kCornerOfUpdate = 1;
inline constexpr uint8_t kCornerBelowReference = 2;  // + the reference's corner
// One past the last corner, the value at which the search in EncodeFaceUpdate ends without a
// match.
inline constexpr uint32_t kNotInFace = 3;

// Predictions used when the face list is empty. Differences are taken from them, so changing one
// changes the meaning of the coded values. The normal lies on the z axis, which lets EncodeNormal
// skip the rotation.
constexpr float kNoPosition[3] = {0.0f, 0.0f, 0.0f};
constexpr float kNoNormal[3] = {0.0f, 0.0f, 1.0f};
constexpr float kNoTexCoord[2] = {0.5f, 0.5f};

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

UpdateBlockCoder::UpdateBlockCoder(const QuantisationSteps& steps, SymbolTape* tape, NeighbourCoder* neighbours,
                                   SkeletonDataInterface* skeleton)
    : steps_(steps), tape_(tape), out_(tape), neighbours_(neighbours), skeleton_(skeleton) {
    // Reciprocals are taken once so that the coding loops multiply; the steps must not be zero.
    inverse_.position = 1.0f / steps.position;
    inverse_.texCoord = 1.0f / steps.texCoord;
    inverse_.normal = 1.0f / steps.normal;
    inverse_.normalArc = 1.0f / steps.normalArc;
    inverse_.weight = 1.0f / steps.weight;
}

ResultCode UpdateBlockCoder::EncodeUpdate(SCXMeshGroup& group, uint32_t meshIndex, MeshEncodingCursor& cursor) {
    const ResolutionUpdate& update = cursor.updates->steps[cursor.update];
    out_.Coded(update_context::kVerticesAdded, update.verticesAdded);
    out_.Coded(update_context::kFaceUpdates, update.faceUpdateCount);
    out_.Coded(update_context::kFacesAdded, update.facesAdded);
    if (const ResultCode result = faceList_.Make(cursor.updates->faceUpdates + cursor.faceUpdate,
                                                 update.faceUpdateCount);
        Failed(result))
        return result;
    out_.Coded(update_context::kFaceListLength, faceList_.Length());
    for (uint32_t i = 0; i < faceList_.Length(); ++i) {
        const uint32_t previous = i == 0 ? 0 : faceList_[i - 1];
        // Faces are coded as gaps, each out of the faces still possible. With cursor.face at 100
        // and the list 10, 40, this gives 10 out of 100, then 30 out of 90. The list must ascend
        // and stay below cursor.face, or the unsigned differences wrap.
        out_.Uniform(cursor.face - previous, faceList_[i] - previous);
    }

    SCXMesh* mesh = group.GetMesh(meshIndex);
    if (!mesh) return ResultNotDefined;
    mesh_ = meshIndex;
    mesh->GetVertexDescriptor(&vertices_);
    mesh->GetFaceIterator(&faces_);
    LoadAhead(*mesh, cursor);
    // Kept before the loop moves cursor.vertex: an index at or above `base` is one of this
    // update's new vertices, which is how the face coding tells them from older ones.
    const uint32_t base = cursor.vertex;
    for (uint32_t v = 0; v < update.verticesAdded && out_.Ok(); ++v) EncodeVertex(cursor.vertex++);
    for (uint32_t u = 0; u < update.faceUpdateCount && out_.Ok(); ++u)
        EncodeFaceUpdate(cursor.updates->faceUpdates[cursor.faceUpdate++], base);
    for (uint32_t f = 0; f < update.facesAdded && out_.Ok(); ++f) {
        EncodeNewFace(cursor.face, base);
        // The neighbour coder is handed the same tape, so its symbols must come right after those
        // of the face, and Keep brings its outcome into `out_`.
        if (neighbours_ && out_.Ok()) out_.Keep(neighbours_->TakeFace(tape_));
        ++cursor.face;
    }
    // After a failure in the loops the cursor has moved only part of the way, so it cannot be used
    // to try the update again.
    ++cursor.update;
    return out_.Result();
}

void UpdateBlockCoder::LoadAhead(const SCXMesh& mesh, const MeshEncodingCursor& cursor) const {
    ForEachFaceAhead(cursor, [&](uint32_t face, uint32_t ahead) { LoadFace(mesh, face, ahead); });
}

// Stage 2 fetches the face record; other stages read that record to fetch its vertices, which pays
// only if the record has arrived by then. Indices beyond the mesh's limits are skipped before
// anything is addressed. The coded output does not depend on this.
void UpdateBlockCoder::LoadFace(const SCXMesh& mesh, uint32_t face, uint32_t stage) const {
    if (face >= mesh.GetMaxFaceCount()) return;
    if (stage == 2) {
        PrefetchLine(&FaceAt(face));
        return;
    }
    for (const uint32_t vertex : FaceAt(face).vertex)
        if (vertex < mesh.GetMaxVertexCount()) PrefetchLine(Attribute(vertex, 0));
}

// The corner of the face list whose attribute is nearest to `value`; the first one wins ties.
UpdateBlockCoder::Predictor UpdateBlockCoder::FindPredictor(const float* value, uint32_t components,
                                                            uint32_t offset) const {
    // With an empty face list this is returned unchanged; the callers then code the corner as
    // kNoPredictor, leave out the index and use the constants above.
    Predictor best{kNoPredictor, 0, nullptr};
    double bestDistance = 0.0;
    for (uint32_t i = 0; i < faceList_.Length(); ++i) {
        const MeshFace& face = FaceAt(faceList_[i]);
        for (uint32_t corner = 0; corner < 3; ++corner) {
            const float* candidate = Attribute(face.vertex[corner], offset);
            double distance = 0.0;
            for (uint32_t k = 0; k < components; ++k) {
                const double d = double(value[k]) - double(candidate[k]);
                distance += d * d;
            }
            // The null test admits the first candidate at whatever distance, so a list with faces
            // in it yields a predictor even when the distances are NaN.
            if (!best.value || distance < bestDistance) {
                best = {corner, i, candidate};
                bestDistance = distance;
            }
        }
    }
    return best;
}

void UpdateBlockCoder::EncodeVertex(uint32_t vertex) {
    const uint32_t attributes = vertices_.attributes;
    const VertexLayout& layout = vertices_.layout;
    if (attributes & mesh_attribute::kPosition) EncodePosition(Attribute(vertex, layout.positionOffset));
    if (attributes & mesh_attribute::kNormal) EncodeNormal(Attribute(vertex, layout.normalOffset));
    for (uint32_t t = 0; t < mesh_attribute::LayerCount(attributes); ++t) {
        // A layer is two floats, 8 bytes, so layer 2 starts 16 bytes after layer 0.
        const uint32_t offset = layout.texCoordOffset + 8 * t;
        EncodeTexCoord(Attribute(vertex, offset), offset);
    }
    EncodeWeights(vertex);
}

// The vertex's bones, and the weights of all but the first, which follows from them.
void UpdateBlockCoder::EncodeWeights(uint32_t vertex) {
    uint32_t count = 0;
    if (skeleton_) out_.Keep(skeleton_->GetVertexWeightCount(vertex, mesh_, &count));
    // The count is coded without a skeleton too, as 0, so each vertex has this symbol.
    out_.Coded(update_context::kInfluences, count);
    if (count == 0 || !out_.Ok()) return;
    // The arrays are kept from vertex to vertex and allocated again only when one is too small.
    if ((bones_.Size() < count || weights_.Size() < count) && (!bones_.Allocate(count) || !weights_.Allocate(count))) {
        out_.Keep(ResultOutOfMemory);
        return;
    }
    out_.Keep(skeleton_->GetVertexWeights(vertex, mesh_, count, bones_.Data(), weights_.Data()));
    // Three bones make three bone symbols and two weight symbols, the weight following its bone.
    for (uint32_t i = 0; i < count; ++i) {
        out_.Coded(update_context::kBone, bones_[i]);
        if (i > 0) out_.Coded(update_context::kWeight, TruncateMagnitude(double(weights_[i]) * double(inverse_.weight)));
    }
}

void UpdateBlockCoder::EncodePosition(float* position) {
    const Predictor predictor = FindPredictor(position, 3, vertices_.layout.positionOffset);
    out_.Coded8(update_context::kPositionCorner, uint8_t(predictor.corner));
    if (predictor.value) out_.Coded(update_context::kPositionIndex, predictor.index);
    const float* predicted = predictor.value ? predictor.value : kNoPosition;
    float delta[3];
    uint8_t signs = 0;
    for (uint32_t k = 0; k < 3; ++k) {
        delta[k] = position[k] - predicted[k];
        // Signs travel together as one symbol, ahead of the three magnitudes. With a step of 0.25,
        // a prediction of 1.0 and a position of 0.45, the difference is -0.55, the magnitude 2 and
        // the rebuilt value 0.5.
        if (delta[k] < 0.0f) signs |= uint8_t(1u << k);
    }
    out_.Coded8(update_context::kPositionSigns, signs);
    float rebuilt[3];
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t q = Quantise(delta[k], inverse_.position);
        out_.Coded(update_context::kPositionMagnitude, q);
        rebuilt[k] = Dequantise(predicted[k], q, steps_.position, delta[k] < 0.0f);
    }
    // The mesh takes the rebuilt position; otherwise a vertex predicted from this one would start
    // from a value the reader does not have, and errors would add up from update to update.
    std::copy(rebuilt, rebuilt + 3, position);
}

// A normal is coded in the frame of its predictor p: its component along p, and the azimuth of
// the rest as an arc length on the circle that component leaves.
void UpdateBlockCoder::EncodeNormal(float* normal) {
    const Predictor predictor = FindPredictor(normal, 3, vertices_.layout.normalOffset);
    const float* predicted = predictor.value ? predictor.value : kNoNormal;
    const double p[3] = {predicted[0], predicted[1], predicted[2]};
    const double n[3] = {normal[0], normal[1], normal[2]};
    // A predictor on the z axis would make `s` zero and the divisions below meaningless; the
    // normal is then coded in the mesh's own axes.
    const bool rotate = std::fabs(p[2]) < 1.0;
    double local[3] = {n[0], n[1], n[2]};
    if (rotate) {
        // For a unit p, the vectors ex, ey and p are perpendicular and of length 1. For p = (1, 0,
        // 0), ex is (0, 0, -1) and ey (0, 1, 0), so the normal (0, 0, 1) becomes (-1, 0, 0).
        const double s = std::sqrt((1.0 - p[2]) * (1.0 + p[2]));
        const double ex[3] = {p[2] * p[0] / s, p[2] * p[1] / s, -s};
        const double ey[3] = {-p[1] / s, p[0] / s, 0.0};
        local[0] = Dot(n, ex);
        local[1] = Dot(n, ey);
        local[2] = Dot(n, p);
    }
    const double length = std::sqrt(Dot(local, local));
    if (length > 0.0 && std::isfinite(length)) {
        for (double& value : local) value /= length;
    } else {
        // A zero normal is sent as its predictor.
        local[0] = local[1] = 0.0;
        local[2] = 1.0;
    }
    const double x = local[0], y = local[1], z = local[2];
    const uint8_t signs = uint8_t((x < 0.0) | (y < 0.0) << 1 | (z < 0.0) << 2);
    const double inverseStep = inverse_.normal;
    uint32_t component = RoundMagnitude(std::fabs(z) * inverseStep);
    // A reader puts the normal on the axis only where component x step reaches 1. When the top
    // rounded component falls short of that, a normal nearer the axis than to the top circle takes
    // one step more.
    const uint32_t top = RoundMagnitude(inverseStep);
    // With a step of 0.3 the top component is 3, which reaches 0.9. A |z| of 0.97 lies above the
    // midpoint 0.95 and gets 4, which counts as 1; a |z| of 0.94 stays at 3.
    const double topAlong = double(top) * double(steps_.normal);
    if (component >= top && topAlong < 1.0 && std::fabs(z) > (topAlong + 1.0) / 2.0) component = top + 1;
    const double along = std::min(1.0, double(component) * double(steps_.normal));
    uint32_t azimuth = 0;
    if (along < 1.0) {
        double w = std::sqrt(std::max(0.0, (1.0 - z) * (1.0 + z)));
        // Rounding can leave `w` a little below |x|; the quotient would then pass 1 and acos would
        // give NaN.
        if (w < std::fabs(x)) w = std::fabs(x);
        // Only the angle within a quarter circle is coded, as the signs of x and y tell the
        // quadrant.
        if (w > 0.0) azimuth = RoundMagnitude(std::acos(std::fabs(x) / w) * w * double(inverse_.normalArc));
    }
    out_.Coded8(update_context::kNormalCorner, uint8_t(predictor.corner));
    if (predictor.value) out_.Coded(update_context::kNormalIndex, predictor.index);
    out_.Coded8(update_context::kNormalSigns, signs);
    out_.Coded(update_context::kNormalComponent, component);
    const double across = std::sqrt((1.0 - along) * (1.0 + along));
    // The symbol count follows from the component alone, so the component has to be coded first.
    // With a step of 0.1 and component 6, `along` is 0.6 and `across` 0.8; the quarter arc of
    // 12.57 steps rounds to 13, giving 14 symbols. On the axis the range is 0 and one symbol
    // remains.
    const uint32_t range = RoundMagnitude(std::acos(0.0) * inverseStep * across);
    out_.Uniform(range + 1, azimuth);

    double rebuilt[3] = {0.0, 0.0, along};
    if (along < 1.0) {
        const double angle = double(azimuth) * double(steps_.normalArc) / across;
        rebuilt[0] = across * std::cos(angle);
        rebuilt[1] = across * std::sin(angle);
    }
    // Signs go back on while the vector is still in the predictor's frame, where they were taken.
    for (uint32_t k = 0; k < 3; ++k)
        if (signs & (1u << k)) rebuilt[k] = -rebuilt[k];
    double result[3] = {rebuilt[0], rebuilt[1], rebuilt[2]};
    if (rotate) {
        const double s = std::sqrt(1.0 - p[2] * p[2]);
        const double ex[3] = {p[2] * p[0] / s, p[2] * p[1] / s, -s};
        const double ey[3] = {-p[1] / s, p[0] / s, 0.0};
        for (uint32_t k = 0; k < 3; ++k) result[k] = rebuilt[0] * ex[k] + rebuilt[1] * ey[k] + rebuilt[2] * p[k];
    }
    // The predictor is stored in floats and need not have length exactly 1, so the result is
    // brought back to unit length before later normals are predicted from it.
    const double rebuiltLength = std::sqrt(Dot(result, result));
    for (uint32_t k = 0; k < 3; ++k) normal[k] = float(rebuiltLength > 0.0 ? result[k] / rebuiltLength : result[k]);
}

// Layer t is predicted from layer t of the face-list corners.
void UpdateBlockCoder::EncodeTexCoord(float* texCoord, uint32_t offset) {
    const Predictor predictor = FindPredictor(texCoord, 2, offset);
    out_.Coded8(update_context::kTexCoordCorner, uint8_t(predictor.corner));
    if (predictor.value) out_.Coded(update_context::kTexCoordIndex, predictor.index);
    const float* predicted = predictor.value ? predictor.value : kNoTexCoord;
    const float delta[2] = {texCoord[0] - predicted[0], texCoord[1] - predicted[1]};
    // Bit 0 is the sign of the first coordinate and bit 1 that of the second; Dequantise below
    // gets the same signs.
    out_.Coded8(update_context::kTexCoordSigns, uint8_t((delta[0] < 0.0f) | (delta[1] < 0.0f) << 1));
    float rebuilt[2];
    for (uint32_t k = 0; k < 2; ++k) {
        const uint32_t q = Quantise(delta[k], inverse_.texCoord);
        out_.Coded(update_context::kTexCoordMagnitude, q);
        rebuilt[k] = Dequantise(predicted[k], q, steps_.texCoord, delta[k] < 0.0f);
    }
    texCoord[0] = rebuilt[0];
    texCoord[1] = rebuilt[1];
}

void UpdateBlockCoder::EncodeFaceUpdate(const FaceUpdateRecord& update, uint32_t base) {
    out_.Coded(update_context::kFaceUpdateFace, faceList_.IndexOf(update.face));
    out_.Coded8(update_context::kFaceUpdateCorner, uint8_t(update.corner));
    // Shifted by one so that 0 can announce an older vertex. With `base` 50, indexUp 52 is coded
    // as 3, while indexUp 17 is coded as 0 and followed by 17 in full.
    const uint32_t newVertex = update.indexUp >= base ? update.indexUp - base + 1 : 0;
    out_.Coded(update_context::kFaceUpdateNewVertex, newVertex);
    if (newVertex == 0) out_.U32(update.indexUp);
    const MeshFace& face = FaceAt(update.face);
    // The replaced vertex is named by its corner in the face as the mesh holds it now; if it is
    // not there, the code is 3 and the index follows in full.
    uint32_t oldCorner = 0;
    while (oldCorner < 3 && face.vertex[oldCorner] != update.indexDown) ++oldCorner;
    out_.Coded8(update_context::kFaceUpdateOldCorner, uint8_t(oldCorner));
    if (oldCorner == kNotInFace) out_.U32(update.indexDown);
}

// Each corner vertex: one of this update's new vertices, a short distance below a corner of the
// face list, or raw.
void UpdateBlockCoder::EncodeNewFace(uint32_t faceIndex, uint32_t base) {
    const MeshFace& face = FaceAt(faceIndex);
    for (uint32_t corner = 0; corner < 3; ++corner) {
        const uint32_t vertex = face.vertex[corner];
        if (vertex >= base) {
            out_.Coded8(update_context::kCornerKind, kCornerOfUpdate);
            out_.Coded(update_context::kCornerNewVertex, vertex - base);
            continue;
        }
        uint32_t bestCorner = 0, bestIndex = 0, bestDistance = UINT32_MAX;
        bool found = false;
        for (uint32_t i = 0; i < faceList_.Length(); ++i) {
            const MeshFace& reference = FaceAt(faceList_[i]);
            for (uint32_t k = 0; k < 3; ++k) {
                // Corners above the vertex are passed over, since the unsigned distance would
                // wrap. For vertex 40 and a reference face 10, 31, 38, the distances are 30, 9 and
                // 2, so corner 2 wins and the kind is 4. At equal distances the earlier corner
                // stays, and distance 0 means a shared vertex.
                if (reference.vertex[k] > vertex || (found && vertex - reference.vertex[k] >= bestDistance)) continue;
                found = true;
                bestCorner = k, bestIndex = i, bestDistance = vertex - reference.vertex[k];
            }
        }
        // Reached when the face list is empty or all its corners lie above the vertex.
        if (!found) {
            out_.Coded8(update_context::kCornerKind, kCornerRaw);
            out_.U32(vertex);
            continue;
        }
        out_.Coded8(update_context::kCornerKind, uint8_t(kCornerBelowReference + bestCorner));
        out_.Coded(update_context::kCornerReference, bestIndex);
        out_.Coded(update_context::kCornerDistance, bestDistance);
    }
}

}  // namespace scx
