/*
 * Compares a decoded model with the mesh group it was written from and explains the first
 * difference found. ModelAsWritten goes through the meshes one by one, checking counts, then face
 * corners, then vertex values, and ends with the neighbour records. Its input values come from
 * ValuesOf, while ReadAsKept takes a fresh copy of the mesh's values and holds the decoded ones to
 * them far more tightly. An empty value list means the attribute is absent and its comparison is
 * skipped.
 */
#include "decoded_mesh_checks.h"

#include <algorithm>
#include <cmath>

#include "scx/scene/face_adjacency.h"

namespace w3d_test {
namespace {

using namespace scx;

// Copies N floats per vertex through the iterator, so the result no longer depends on the mesh's
// own storage or on later changes to it.
template <size_t N>
std::vector<std::array<float, N>> Copy(const MeshAttributeIterator& values, uint32_t count) {
    std::vector<std::array<float, N>> copy(count);
    for (uint32_t v = 0; v < count; ++v) std::copy(values.At<float>(v), values.At<float>(v) + N, copy[v].begin());
    return copy;
}

// The direction of `a` within about eight degrees of `b`'s (normals are coarse next to their
// predictor's axis at low precision); a zero `b` has none to compare.
bool SameDirection(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    // Summing in double and comparing with the product of the lengths avoids normalising either
    // vector. If `b` has length and `a` is zero, the dot product 0 is not above 0, so the check
    // fails.
    double dot = 0.0, aa = 0.0, bb = 0.0;
    for (uint32_t k = 0; k < 3; ++k) {
        dot += double(a[k]) * b[k];
        aa += double(a[k]) * a[k];
        bb += double(b[k]) * b[k];
    }
    return bb < 1e-12 || dot > 0.99 * std::sqrt(aa * bb);
}

// The mesh as it stands against `mesh` at the same resolution.
testing::AssertionResult MeshAsWritten(const DecodedMesh& decoded, SCXMesh* mesh, const MeshValues& input,
                                       const QuantisationSteps& steps) {
    // Equal counts come first because the loops below run to the decoded counts and use them to
    // index the written mesh as well.
    if (decoded.verticesInUse != VerticesInUse(mesh) || decoded.facesInUse != FacesInUse(mesh))
        return testing::AssertionFailure() << decoded.verticesInUse << " vertices and " << decoded.facesInUse
                                           << " faces in use, written " << VerticesInUse(mesh) << " and "
                                           << FacesInUse(mesh);
    MeshAttributeIterator faces;
    mesh->GetFaceIterator(&faces);
    for (uint32_t f = 0; f < decoded.facesInUse; ++f)
        for (uint32_t c = 0; c < 3; ++c)
            if (decoded.faces[f][c] != faces.At<MeshFace>(f)->vertex[c])
                return testing::AssertionFailure() << "face " << f << " corner " << c << " is vertex "
                                                   << decoded.faces[f][c] << ", written "
                                                   << faces.At<MeshFace>(f)->vertex[c];
    for (uint32_t v = 0; v < decoded.verticesInUse; ++v) {
        // The negated <= makes a NaN difference count as a failure; a plain > would let it
        // through.
        for (uint32_t k = 0; k < 3 && !input.positions.empty(); ++k)
            if (!(std::fabs(decoded.positions[v][k] - input.positions[v][k]) <= steps.position))
                return testing::AssertionFailure() << "vertex " << v << " coordinate " << k << " is "
                                                   << decoded.positions[v][k] << ", written "
                                                   << input.positions[v][k];
        // Normals are judged by angle, since their error does not translate into one step per
        // component.
        if (!input.normals.empty() && !SameDirection(decoded.normals[v], input.normals[v]))
            return testing::AssertionFailure() << "vertex " << v << " has another normal";
        for (uint32_t k = 0; k < 2 && !input.texCoords.empty(); ++k)
            if (!(std::fabs(decoded.texCoords[v].at(0)[k] - input.texCoords[v][k]) <= steps.texCoord))
                return testing::AssertionFailure() << "vertex " << v << " texture coordinate " << k << " is "
                                                   << decoded.texCoords[v][0][k] << ", written "
                                                   << input.texCoords[v][k];
    }
    return testing::AssertionSuccess();
}

// The records of every face read, also of those not in use yet.
testing::AssertionResult RingsAsWritten(const ModelDecoder& decoder, const FaceAdjacency& adjacency) {
    // The loop runs over the faces read, not facesInUse, so a wrong record shows up before its
    // face comes into use.
    for (uint32_t j = 0; j < decoder.meshes.size(); ++j) {
        for (uint32_t f = 0; f < decoder.meshes[j].faces.size(); ++f) {
            const AdjacencyRecord* read = decoder.rings.Record(j, f);
            const AdjacencyRecord* written = adjacency.Record(j, f);
            if (!read || !written)
                return testing::AssertionFailure() << "mesh " << j << " face " << f << " has no record";
            // A corner matches only if its neighbour's mesh, its neighbour's face and its flags
            // all agree.
            for (uint32_t c = 0; c < 3; ++c)
                if (read->neighbourMesh[c] != written->neighbourMesh[c] ||
                    read->neighbourFace[c] != written->neighbourFace[c] || read->cornerFlags[c] != written->cornerFlags[c])
                    return testing::AssertionFailure() << "mesh " << j << " face " << f << " corner " << c
                                                       << " neighbours mesh " << read->neighbourMesh[c] << " face "
                                                       << read->neighbourFace[c] << ", written mesh "
                                                       << written->neighbourMesh[c] << " face "
                                                       << written->neighbourFace[c];
            if (read->faceFlags != written->faceFlags)
                return testing::AssertionFailure() << "mesh " << j << " face " << f << " has other face flags";
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace

MeshValues ValuesOf(SCXMesh* mesh) {
    MeshValues values;
    values.attributes = mesh->GetAttributes();
    // The maximum count is used rather than the current one, so the copy covers vertices that the
    // mesh's present resolution leaves out.
    const uint32_t count = mesh->GetMaxVertexCount();
    MeshAttributeIterator iterator;
    // An attribute the mesh lacks, or whose iterator can't be had, leaves its list empty.
    if ((values.attributes & mesh_attribute::kPosition) && Succeeded(mesh->GetPositionIterator(&iterator)))
        values.positions = Copy<3>(iterator, count);
    if ((values.attributes & mesh_attribute::kNormal) && Succeeded(mesh->GetNormalIterator(&iterator)))
        values.normals = Copy<3>(iterator, count);
    if (mesh_attribute::LayerCount(values.attributes) > 0 && Succeeded(mesh->GetTexCoordIterator(&iterator, 0)))
        values.texCoords = Copy<2>(iterator, count);
    return values;
}

testing::AssertionResult ReadAsKept(const DecodedMesh& decoded, SCXMesh* mesh) {
    // The values are taken from the mesh at the time of the call, so what the writer stored there
    // must still be in place.
    const MeshValues kept = ValuesOf(mesh);
    // The decoder adds a position entry for each vertex it reads, even when the mesh has no
    // positions, so this size counts all vertices read, in use or not.
    for (uint32_t v = 0; v < decoded.positions.size(); ++v) {
        // Positions and texture coordinates must match exactly; normals get a tolerance of 1e-6
        // per component.
        if (!kept.positions.empty() && decoded.positions[v] != kept.positions[v])
            return testing::AssertionFailure() << "vertex " << v << " position differs from the writer's";
        for (uint32_t k = 0; k < 3 && !kept.normals.empty(); ++k)
            if (!(std::fabs(decoded.normals[v][k] - kept.normals[v][k]) <= 1e-6f))
                return testing::AssertionFailure() << "vertex " << v << " normal differs from the writer's";
        if (!kept.texCoords.empty() && decoded.texCoords[v].at(0) != kept.texCoords[v])
            return testing::AssertionFailure() << "vertex " << v << " texture coordinates differ from the writer's";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult ModelAsWritten(const ModelDecoder& decoder, SCXMeshGroup& group,
                                        const std::vector<MeshValues>& input) {
    // Both sizes must equal the group's count before either list is indexed by mesh number.
    if (decoder.meshes.size() != group.count || input.size() != group.count)
        return testing::AssertionFailure() << decoder.meshes.size() << " meshes read, " << group.count << " written";
    for (uint32_t j = 0; j < group.count; ++j) {
        const testing::AssertionResult same =
            MeshAsWritten(decoder.meshes[j], group.GetMesh(j), input[j], decoder.steps);
        // The mesh number goes in front of the inner message, which names only the vertex or face.
        if (!same) return testing::AssertionFailure() << "mesh " << j << ": " << same.message();
    }
    // Neighbour data on one side only is a failure in itself; with none on either side there are
    // no rings to compare.
    if (decoder.HasNeighbours() != (group.adjacency != nullptr))
        return testing::AssertionFailure() << "neighbour data read and written differ";
    return group.adjacency ? RingsAsWritten(decoder, *group.adjacency) : testing::AssertionSuccess();
}

}  // namespace w3d_test
