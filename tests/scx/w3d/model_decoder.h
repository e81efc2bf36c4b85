#pragma once
// A reader of a model's blocks for the tests, written from the format's read side alone: it reads
// the declaration, the index table and the adjacency block, then the update blocks in file order.
// It reads each resolution step against the model as it stands at that resolution (every update
// whose index is below the step in effect, however early later ones were sent), and then raises
// the model by one resolution, the way a viewer that stops after any step would see it.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "neighbour_rings.h"
#include "scx/w3d/bit_stream.h"
#include "scx/w3d/quantisation.h"

namespace w3d_test {

struct DecodedFaceUpdate {
    uint32_t face, corner, newVertex, oldVertex;
};

struct DecodedUpdate {
    uint32_t verticesAdded = 0;
    uint32_t facesAdded = 0;
    std::vector<DecodedFaceUpdate> faceUpdates;
};

struct DecodedMesh {
    // Declared.
    uint32_t maxVertices = 0, maxFaces = 0, faceUpdateCount = 0, updateCount = 0, attributes = 0;
    float value = 0.0f;
    std::vector<uint32_t> resolutionTable;  // from the index table
    // Read so far: every update, vertex and face sent, the faces with their corners as they stand
    // at the current resolution.
    std::vector<DecodedUpdate> updates;
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::vector<std::array<float, 2>>> texCoords;  // per vertex, per layer
    // Per vertex its (bone, weight) influences; the first weight is what the others leave of 1.
    std::vector<std::vector<std::pair<uint32_t, float>>> weights;
    std::vector<std::array<uint32_t, 3>> faces;
    uint32_t faceUpdatesRead = 0;
    // In effect at the current resolution: the first `updatesApplied` updates.
    uint32_t updatesApplied = 0;
    uint32_t verticesInUse = 0;
    uint32_t facesInUse = 0;
};

// What a value read from a model block stands for.
enum class Field : uint8_t {
    Header,      // names, counts of steps, everything outside the update blocks' steps
    Counts,      // vertices, face updates and faces an update adds
    FaceList,    // the faces an update's face updates change
    Position,
    Normal,
    TexCoord,
    Weight,
    FaceUpdate,  // corners of existing faces re-pointed
    FaceCorner,  // the corner vertices of new faces
    Neighbour,   // the neighbour records of new faces
};
inline constexpr size_t kFieldCount = 10;

// Sees every value the decoder reads from a model block, in stream order: its context (0 for a raw
// value) and its width in bytes; a string is its 2-byte length and then one value per byte.
class ValueObserver {
public:
    virtual ~ValueObserver() = default;
    virtual void BlockStarts(uint32_t type, const uint8_t* data, uint32_t size) = 0;
    virtual void ValueRead(Field field, uint32_t context, uint32_t value, uint32_t bytes) = 0;
    virtual void BlockEnds() = 0;
};

struct DecodedStyle {
    std::string name;
    std::vector<std::string> shaderNames;
};

class ModelDecoder {
public:
    // Called once the model stands at resolution step + 1, after step `step` was read.
    std::function<void(uint32_t step)> afterStep;
    ValueObserver* observer = nullptr;

    // Reads one block of the model; blocks of other types are refused. Failures are reported
    // through gtest and answered false.
    bool Read(scx::DataBlockInterface* block);

    bool HasNeighbours() const { return flags & 2; }

    std::string name;
    uint32_t flags = 0;
    std::vector<DecodedMesh> meshes;
    std::vector<DecodedStyle> styles;
    float sphere[4] = {};
    float resolutionSetting = 0.0f;
    scx::QuantisationSteps steps;
    uint32_t resolutionCount = 0;
    std::vector<std::vector<NeighbourChange>> adjacencyChanges;  // per resolution, in list order
    NeighbourRings rings;  // with neighbour data: the records of the faces read
    uint32_t stepsDecoded = 0;
    std::vector<uint32_t> updateBlockSteps;  // step count of every update block read

private:
    bool ReadDeclaration(scx::BitStreamInterface* stream);
    bool ReadIndexTable(scx::BitStreamInterface* stream);
    bool ReadAdjacency(scx::BitStreamInterface* stream);
    bool ReadUpdates(scx::BitStreamInterface* stream);
    bool ReadUpdate(scx::BitStreamInterface* stream, uint32_t meshIndex);
    bool RaiseTo(uint32_t resolution);

    bool declared_ = false;
};

}  // namespace w3d_test
