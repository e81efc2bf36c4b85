#pragma once
// A reader of a model's blocks for the tests: it reads the declaration and index table, then
// replays the update blocks in file order and rebuilds every mesh step by step, the way a viewer
// that stops after any step would see the model.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scx/w3d/bit_stream.h"
#include "scx/w3d/quantisation.h"

namespace w3d_test {

struct DecodedMesh {
    // Declared.
    uint32_t maxVertices = 0, maxFaces = 0, faceUpdateCount = 0, updateCount = 0, attributes = 0;
    float value = 0.0f;
    std::vector<uint32_t> resolutionTable;  // from the index table
    // Rebuilt.
    uint32_t updatesApplied = 0;
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::vector<std::array<float, 2>>> texCoords;  // per vertex, per layer
    std::vector<std::array<uint32_t, 3>> faces;
};

struct DecodedStyle {
    std::string name;
    std::vector<std::string> shaderNames;
};

// The neighbour of one corner of a new face, as read: a face named outright, or a ring walk of
// `walkSteps` steps from corner `kind` of face-list entry `walkEntry`.
struct NeighbourReference {
    uint32_t kind = 0;
    uint32_t mesh = 0;
    uint32_t face = 0;
    uint32_t walkEntry = 0;
    uint32_t walkSteps = 0;
    uint8_t faceFlags = 0;
    uint8_t cornerFlags = 0;
};

class ModelDecoder {
public:
    // Called after each resolution step has been applied.
    std::function<void(uint32_t step)> afterStep;
    // Called for each corner of a new face of a model with neighbour data, with the step being
    // read, the face's mesh, index and corner, and the update's face list.
    std::function<void(uint32_t step, uint32_t mesh, uint32_t face, uint32_t corner, const std::vector<uint32_t>& faceList,
                       const NeighbourReference&)>
        onNeighbour;

    // Reads one block of the model; blocks of other types are refused. Failures are reported
    // through gtest and answered false.
    bool Read(scx::DataBlockInterface* block);

    std::string name;
    uint32_t flags = 0;
    std::vector<DecodedMesh> meshes;
    std::vector<DecodedStyle> styles;
    float sphere[4] = {};
    float resolutionSetting = 0.0f;
    scx::QuantisationSteps steps;
    uint32_t resolutionCount = 0;
    std::vector<uint32_t> adjacencyChangeCounts;  // per step
    uint32_t stepsDecoded = 0;
    std::vector<uint32_t> updateBlockSteps;  // step count of every update block read

private:
    bool ReadDeclaration(scx::BitStreamInterface* stream);
    bool ReadIndexTable(scx::BitStreamInterface* stream);
    bool ReadAdjacency(scx::BitStreamInterface* stream);
    bool ReadUpdates(scx::BitStreamInterface* stream);
    bool ReadUpdate(scx::BitStreamInterface* stream, DecodedMesh& mesh, uint32_t step);
};

}  // namespace w3d_test
