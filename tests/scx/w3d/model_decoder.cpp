/*
 * Decodes the blocks of a written model and rebuilds its meshes one resolution step at a time,
 * reporting anything inconsistent as a test failure. Read picks a handler by block type: the
 * declaration sets sizes and steps, the index table says when each update is due, and the
 * adjacency block lists neighbour changes. The declaration must come first, and the index table
 * before any update block. In an update block, UpdateReading appends vertices and faces and
 * records changes to old faces, which RaiseTo then applies. Reader carries one sticky failure flag
 * through all of this.
 */
#include "model_decoder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "scx/w3d/block_types.h"
#include "w3d_test_support.h"

namespace w3d_test {
namespace {

using namespace scx;

// Reads fields in order and remembers the first failure; every read after it answers 0. Each value
// read goes to the observer, if any, as a value of the current field.
class Reader {
public:
    Reader(BitStreamInterface* stream, ValueObserver* observer) : stream_(stream), observer_(observer) {}

    uint32_t U32() {
        uint32_t value = 0;
        const ResultCode result = stream_->ReadU32(&value);
        // Uncompressed fields are reported under context 0.
        return Take(result, value, 0, 4);
    }
    float F32() {
        float value = 0.0f;
        const ResultCode result = stream_->ReadF32(&value);
        return std::bit_cast<float>(Take(result, std::bit_cast<uint32_t>(value), 0, 4));
    }
    std::string String() {
        TextString text;
        if (Failed(stream_->ReadString(&text))) ok = false;
        const std::string value = ok && text.Text() ? std::string(text.Text()) : std::string();
        // The observer sees a string as its two-byte length and then its single bytes. After a
        // failure the text is empty and Report passes nothing on.
        Report(0, uint32_t(value.size()), 2);
        for (const char c : value) Report(0, uint8_t(c), 1);
        return value;
    }
    uint32_t Coded(uint32_t context) {
        uint32_t value = 0;
        const ResultCode result = stream_->ReadCompressedU32(context, &value);
        return Take(result, value, context, 4);
    }
    uint8_t Coded8(uint32_t context) {
        uint8_t value = 0;
        const ResultCode result = stream_->ReadCompressedU8(context, &value);
        return uint8_t(Take(result, value, context, 1));
    }
    // A value 0 .. symbols - 1 among `symbols` equally likely ones.
    uint32_t Uniform(uint32_t symbols) { return Coded(1024 + symbols); }

    // Once false it is never set back here; UpdateReading also clears it for values that decode
    // but make no sense.
    bool ok = true;
    // Set by the code that reads, before each group of values, and used only to label what the
    // observer gets.
    Field field = Field::Header;

private:
    uint32_t Take(ResultCode result, uint32_t value, uint32_t context, uint32_t bytes) {
        // Failure is noted before reporting, so a failed value never reaches the observer. The 0
        // returned also ends most loops early, since counts read after a failure are 0.
        if (Failed(result)) ok = false;
        if (!ok) return 0;
        Report(context, value, bytes);
        return value;
    }
    void Report(uint32_t context, uint32_t value, uint32_t bytes) {
        if (ok && observer_) observer_->ValueRead(field, context, value, bytes);
    }
    BitStreamInterface* stream_;
    ValueObserver* observer_;
};

// What the declaration may claim in all its meshes together, and the influences of one vertex: no
// model of this project comes near. Reads past a block's data give zeros rather than failing, so
// counts from the file are held to these and to what the model has room for.
constexpr uint64_t kMostElements = uint64_t{1} << 20;
constexpr uint32_t kMostInfluences = 256;

// Corner codes 0 to 2 name a face corner and 4 means no predictor; 3 lies between them and is
// refused by ListCorner.
constexpr uint32_t kNoPredictor = 4;
// Old-corner codes 0 to 2 name a corner, and 3 says that the vertex number follows uncompressed.
constexpr uint32_t kNotInFace = 3;

// Contexts of an attribute sent as signs and step counts from a predictor.
struct MovedContexts {
    // `corner` and `index` locate the predictor; `signs` is read once per attribute and
    // `magnitude` once per component.
    uint32_t corner, index, signs, magnitude;
};
constexpr MovedContexts kPositionContexts{6, 5, 7, 8};
constexpr MovedContexts kTexCoordContexts{14, 15, 16, 17};

// One update of one mesh, read against the mesh as it stands at the step being read.
class UpdateReading {
public:
    UpdateReading(Reader& in, DecodedMesh& mesh, uint32_t meshIndex, const QuantisationSteps& steps,
                  NeighbourRings* rings)
        : in_(in), mesh_(mesh), meshIndex_(meshIndex), steps_(steps), rings_(rings) {}

    // Reads one update in stream order: counts, face list, vertices, face updates, new faces. New
    // vertices and faces are appended at once, but the face updates are only stored, so every
    // reference in the update is resolved against the old corners.
    bool Run() {
        DecodedUpdate update;
        in_.field = Field::Counts;
        update.verticesAdded = in_.Coded(1);
        const uint32_t faceUpdates = in_.Coded(3);
        update.facesAdded = in_.Coded(2);
        // Each limit is compared with the room left, which can't go below zero because this same
        // check has held the earlier updates within the declared sizes.
        if (update.verticesAdded > mesh_.maxVertices - mesh_.positions.size() ||
            update.facesAdded > mesh_.maxFaces - mesh_.faces.size() ||
            faceUpdates > mesh_.faceUpdateCount - mesh_.faceUpdatesRead)
            return Fail("the update adds more than the mesh declares");
        mesh_.faceUpdatesRead += faceUpdates;
        if (!ReadFaceList()) return false;
        // Taken before any vertex is appended, so it is the number of this update's first vertex:
        // with 10 vertices read so far, the new ones start at 10.
        base_ = uint32_t(mesh_.positions.size());
        for (uint32_t v = 0; v < update.verticesAdded && in_.ok; ++v)
            if (!ReadVertex()) return false;
        for (uint32_t u = 0; u < faceUpdates && in_.ok; ++u) {
            DecodedFaceUpdate faceUpdate{};
            if (!ReadFaceUpdate(&faceUpdate)) return false;
            update.faceUpdates.push_back(faceUpdate);
        }
        for (uint32_t f = 0; f < update.facesAdded && in_.ok; ++f)
            if (!ReadNewFace()) return false;
        // Stored last, so that until then updates.size() is the number of the update being read,
        // which Fail prints.
        mesh_.updates.push_back(std::move(update));
        return in_.ok;
    }

private:
    // The faces the update's face updates change, ascending, each sent as its distance above the one
    // before.
    bool ReadFaceList() {
        const uint32_t cursor = FaceCursor();
        in_.field = Field::FaceList;
        const uint32_t count = in_.Coded(4);
        // Entries are distinct faces already read, so there can't be more of them than faces.
        if (count > cursor) return Fail("the face list has " + std::to_string(count) + " entries");
        list_.resize(count);
        for (size_t i = 0; i < list_.size(); ++i) {
            const uint32_t previous = i == 0 ? 0 : list_[i - 1];
            // The number of symbols shrinks as the list climbs. With 10 faces, distances 2, 3 and
            // 1 are read among 10, 8 and 5 symbols and name faces 2, 5 and 6.
            list_[i] = previous + in_.Uniform(cursor - previous);
            // Only the first entry may have distance 0; later it would name the same face twice.
            // The test also catches a sum that wrapped round.
            if (list_[i] >= cursor || (i > 0 && list_[i] <= previous))
                return Fail("face list entry " + std::to_string(i) + " names face " + std::to_string(list_[i]));
        }
        return true;
    }

    // The vertex at corner c of face-list entry i, as the faces stand now.
    bool ListCorner(uint32_t entry, uint32_t c, uint32_t* vertex) {
        // List entries were checked against the face count when read, so the entry and corner are
        // all that need checking here.
        if (entry >= list_.size() || c > 2)
            return Fail("corner " + std::to_string(c) + " of face-list entry " + std::to_string(entry));
        *vertex = mesh_.faces[list_[entry]][c];
        return true;
    }

    // The predictor of an attribute: the vertex at a face-list corner, or none.
    bool ReadPredictor(uint32_t cornerContext, uint32_t indexContext, bool* found, uint32_t* vertex) {
        const uint32_t corner = in_.Coded8(cornerContext);
        if (corner > kNoPredictor) return Fail("a predictor names corner " + std::to_string(corner));
        *found = corner < kNoPredictor;
        // Without a predictor no index follows in the stream, so none may be read.
        if (!*found) return true;
        if (!ListCorner(in_.Coded(indexContext), corner, vertex)) return false;
        // Corners can be sent as raw numbers that nothing checks on reading, so a face may name a
        // vertex that has not arrived.
        if (*vertex >= mesh_.positions.size()) return Fail("a predictor names vertex " + std::to_string(*vertex));
        return true;
    }

    // Collects the whole vertex in locals and appends it at the end, one entry to each list even
    // for an attribute the mesh lacks. The lists thus stay equally long, and one vertex number
    // works for all of them.
    bool ReadVertex() {
        std::array<float, 3> position{}, normal{};
        // Bits 4 to 7 of the attributes hold the number of texture layers.
        std::vector<std::array<float, 2>> texCoords((mesh_.attributes >> 4) & 0x0F);
        const auto positionOf = [&](uint32_t vertex) { return mesh_.positions[vertex]; };
        in_.field = Field::Position;
        if ((mesh_.attributes & 1) &&
            !ReadMoved(kPositionContexts, steps_.position, {0.0f, 0.0f, 0.0f}, positionOf, &position))
            return false;
        in_.field = Field::Normal;
        if ((mesh_.attributes & 2) && !ReadNormal(&normal)) return false;
        in_.field = Field::TexCoord;
        // Layer t is predicted from layer t of the face-list corner.
        for (uint32_t t = 0; t < texCoords.size(); ++t) {
            const auto texCoordOf = [&](uint32_t vertex) { return mesh_.texCoords[vertex].at(t); };
            if (!ReadMoved(kTexCoordContexts, steps_.texCoord, {0.5f, 0.5f}, texCoordOf, &texCoords[t])) return false;
        }
        in_.field = Field::Weight;
        const uint32_t influences = in_.Coded(18);
        if (influences > kMostInfluences) return Fail(std::to_string(influences) + " influences");
        std::vector<std::pair<uint32_t, float>> weights;
        double others = 0.0;
        for (uint32_t i = 0; i < influences && in_.ok; ++i) {
            const uint32_t bone = in_.Coded(19);
            // The first influence sends only its bone; the others send a weight as a count of
            // steps.
            const float weight = i == 0 ? 0.0f : float(double(in_.Coded(20)) * double(steps_.weight));
            others += weight;
            weights.emplace_back(bone, weight);
        }
        // The first weight is what the others leave of 1: with two others of 0.25 each it is 0.5.
        if (!weights.empty()) weights[0].second = float(1.0 - others);
        mesh_.weights.push_back(std::move(weights));
        mesh_.positions.push_back(position);
        mesh_.normals.push_back(normal);
        mesh_.texCoords.push_back(texCoords);
        return true;
    }

    // An attribute of N components: the predictor's value (or `none`) moved by whole steps.
    template <size_t N, typename ValueOf>
    bool ReadMoved(const MovedContexts& contexts, float step, const std::array<float, N>& none, ValueOf valueOf,
                   std::array<float, N>* value) {
        bool found = false;
        uint32_t vertex = 0;
        if (!ReadPredictor(contexts.corner, contexts.index, &found, &vertex)) return false;
        const std::array<float, N> predicted = found ? valueOf(vertex) : none;
        // Bit k holds the sign for component k, so the value 5 marks components 0 and 2. It is
        // read before all the magnitudes.
        const uint32_t signs = in_.Coded8(contexts.signs);
        for (uint32_t k = 0; k < N; ++k)
            (*value)[k] = Dequantise(predicted[k], in_.Coded(contexts.magnitude), step, signs >> k & 1);
        return true;
    }

    // The component along the predictor p and the arc length around it, in p's frame.
    bool ReadNormal(std::array<float, 3>* normal) {
        bool found = false;
        uint32_t vertex = 0;
        if (!ReadPredictor(10, 9, &found, &vertex)) return false;
        // Without a predictor the normal is measured from +Z.
        const std::array<float, 3> predicted = found ? mesh_.normals[vertex] : std::array<float, 3>{0.0f, 0.0f, 1.0f};
        const uint32_t signs = in_.Coded8(11);
        const uint32_t component = in_.Coded(12);
        // Rounding to whole steps can push the component past 1; the clamp keeps the square root
        // below from getting a negative argument.
        const double along = std::min(1.0, double(component) * double(steps_.normal));
        const double across = std::sqrt((1.0 - along) * (1.0 + along));
        // The division is done in float and then widened. Doing it in double could round `range`
        // differently, and with another number of symbols the azimuth would decode wrongly.
        const double inverseStep = 1.0f / steps_.normal;
        // Counts the arc steps in a quarter circle of radius `across`; the sign bits choose the
        // quadrant. With a step of 0.01 and `along` 0.8, `across` is 0.6 and the quarter is about
        // 94 steps long, so the azimuth is one of about 95 values.
        const uint32_t range = RoundMagnitude(std::acos(0.0) * inverseStep * across);
        const uint32_t azimuth = in_.Uniform(range + 1);
        double local[3] = {0.0, 0.0, along};
        // At exactly 1 the circle has no radius, and the angle would be a division by zero.
        if (along < 1.0) {
            const double angle = double(azimuth) * double(steps_.normalArc) / across;
            local[0] = across * std::cos(angle);
            local[1] = across * std::sin(angle);
        }
        // Signs apply in the predictor's frame, so they must be set before the turn into the
        // mesh's axes; bit 2 puts the normal on the far side of the predictor.
        for (uint32_t k = 0; k < 3; ++k)
            if (signs >> k & 1) local[k] = -local[k];
        const double p[3] = {predicted[0], predicted[1], predicted[2]};
        double n[3] = {local[0], local[1], local[2]};
        // A predictor on the z axis would make s zero, so there the local values are used as they
        // are. Otherwise ex, ey and p form the frame: for p = (1, 0, 0), local (a, b, c) becomes
        // (c, b, -a).
        if (std::fabs(p[2]) < 1.0) {
            const double s = std::sqrt(1.0 - p[2] * p[2]);
            const double ex[3] = {p[2] * p[0] / s, p[2] * p[1] / s, -s}, ey[3] = {-p[1] / s, p[0] / s, 0.0};
            for (uint32_t k = 0; k < 3; ++k) n[k] = local[0] * ex[k] + local[1] * ey[k] + local[2] * p[k];
        }
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A zero vector is passed on unscaled rather than divided by its length.
        for (uint32_t k = 0; k < 3; ++k) (*normal)[k] = float(length > 0.0 ? n[k] / length : n[k]);
        return true;
    }

    // The old vertex is named by its corner in the face as it stands now, or raw.
    bool ReadFaceUpdate(DecodedFaceUpdate* update) {
        in_.field = Field::FaceUpdate;
        const uint32_t entry = in_.Coded(21);
        if (entry >= list_.size()) return Fail("a face update names face-list entry " + std::to_string(entry));
        update->face = list_[entry];
        update->corner = in_.Coded8(22);
        if (update->corner > 2) return Fail("a face update names corner " + std::to_string(update->corner));
        const uint32_t k = in_.Coded(23);
        // 0 means a raw number follows, so this update's vertices count from 1: with base_ 10, k =
        // 2 names vertex 11.
        update->newVertex = k > 0 ? base_ + k - 1 : in_.U32();
        const uint32_t h = in_.Coded8(24);
        if (h > kNotInFace) return Fail("a face update names old corner " + std::to_string(h));
        // Only recorded here; RaiseTo compares it with what the corner holds when the change is
        // applied.
        update->oldVertex = h < kNotInFace ? mesh_.faces[update->face][h] : in_.U32();
        return true;
    }

    // Corners: one of this update's vertices, a distance above a face-list corner, or raw.
    bool ReadNewFace() {
        std::array<uint32_t, 3> face{};
        in_.field = Field::FaceCorner;
        for (uint32_t c = 0; c < 3; ++c) {
            // Kinds 2 to 4 stand for corners 0 to 2 of a face-list entry, and ListCorner refuses
            // anything higher. Kind 3 with entry 1 and distance 4 gives corner 1 of the second
            // listed face, plus 4.
            const uint32_t kind = in_.Coded8(25);
            if (kind == 0) {
                face[c] = in_.U32();
            } else if (kind == 1) {
                face[c] = base_ + in_.Coded(26);
            } else {
                uint32_t reference = 0;
                if (!ListCorner(in_.Coded(27), kind - 2, &reference)) return false;
                face[c] = reference + in_.Coded(28);
            }
        }
        // The neighbours are read before the face is appended, so that FaceCursor still gives this
        // face's own number.
        if (rings_) {
            AdjacencyRecord record{};
            if (!ReadNeighbours(&record)) return false;
            rings_->Add(meshIndex_, record);
        }
        mesh_.faces.push_back(face);
        return true;
    }

    bool ReadNeighbours(AdjacencyRecord* record) {
        in_.field = Field::Neighbour;
        record->faceFlags = in_.Coded8(29);
        for (uint8_t& flags : record->cornerFlags) flags = in_.Coded8(30);
        const uint32_t cursor = FaceCursor();
        for (uint32_t c = 0; c < 3 && in_.ok; ++c) {
            // Kinds 0 to 2 walk the rings, which yields both mesh and face. From 4 up the mesh is
            // sent, and the face is one below the cursor (4), at or above it (5), or a distance
            // above a face-list entry (6 and up).
            const uint32_t kind = in_.Coded8(31);
            if (kind < 3) {
                // A walk round the rings from corner `kind` of a face-list entry.
                const uint32_t entry = in_.Coded(34), walkSteps = in_.Coded(35);
                if (entry >= list_.size())
                    return Fail("a neighbour walk starts at face-list entry " + std::to_string(entry));
                RingPosition end;
                if (!rings_->Walk({meshIndex_, list_[entry], kind}, walkSteps, &end)) return false;
                record->neighbourMesh[c] = end.mesh;
                record->neighbourFace[c] = end.face;
                continue;
            }
            if (kind == 3) return Fail("neighbour kind 3");
            record->neighbourMesh[c] = in_.Coded(32);
            if (kind == 4) {
                // With the cursor at 12 this is one of faces 0 to 11.
                record->neighbourFace[c] = in_.Uniform(cursor);
            } else if (kind == 5) {
                record->neighbourFace[c] = cursor + in_.Coded(33);
            } else {
                if (kind - 6 >= list_.size()) return Fail("neighbour kind " + std::to_string(kind));
                // Kind 6 is the first face-list entry, kind 7 the second, and so on.
                record->neighbourFace[c] = list_[kind - 6] + in_.Coded(36);
            }
        }
        return true;
    }

    uint32_t FaceCursor() const { return uint32_t(mesh_.faces.size()); }

    bool Fail(const std::string& what) const {
        ADD_FAILURE() << "mesh " << meshIndex_ << " update " << mesh_.updates.size() << ": " << what;
        // Clearing the flag makes every later read answer 0 and stops the loops in the callers.
        in_.ok = false;
        return false;
    }

    Reader& in_;
    DecodedMesh& mesh_;
    const uint32_t meshIndex_;
    const QuantisationSteps& steps_;
    // Null when the model carries no neighbour data; the new faces then have no neighbour fields
    // in the stream.
    NeighbourRings* rings_;
    // Face numbers listed for this update alone; a new UpdateReading is made for each one.
    std::vector<uint32_t> list_;
    uint32_t base_ = 0;
};

}  // namespace

bool ModelDecoder::Read(DataBlockInterface* block) {
    Held<BitStreamInterface> stream = NewStream();
    EXPECT_EQ(stream->SetDataBlock(block), ResultOk);
    uint32_t type = 0;
    block->GetBlockType(&type);
    // The observer gets the block's raw bytes before any value decoded from them.
    if (observer) {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        block->GetPointer(&data);
        block->GetSize(&size);
        observer->BlockStarts(type, data, size);
    }
    bool read = false;
    switch (type) {
        case block_type::ModelResourceBlock: read = ReadDeclaration(stream.get()); break;
        case block_type::ModelIndexTableBlock: read = ReadIndexTable(stream.get()); break;
        case block_type::ModelAdjacencyBlock: read = ReadAdjacency(stream.get()); break;
        case block_type::ModelUpdateBlock: read = ReadUpdates(stream.get()); break;
        default: ADD_FAILURE() << "not a model block: " << std::hex << type; break;
    }
    // Reached after a failed read as well, so each BlockStarts is matched by a BlockEnds.
    if (observer) observer->BlockEnds();
    return read;
}

bool ModelDecoder::ReadDeclaration(BitStreamInterface* stream) {
    // The comma returns false after the failure has been recorded; the same form is used
    // throughout below.
    if (declared_) return ADD_FAILURE() << "a second declaration of " << name, false;
    declared_ = true;
    Reader in(stream, observer);
    name = in.String();
    flags = in.U32();
    // The sums are 64-bit because each mesh may claim nearly 2^32, which would wrap a 32-bit total
    // and slip under the limit.
    uint64_t vertices = 0, faces = 0, faceUpdates = 0, updates = 0;
    for (uint32_t j = 0, count = in.U32(); j < count && in.ok; ++j) {
        DecodedMesh& mesh = meshes.emplace_back();
        mesh.maxVertices = in.U32();
        mesh.maxFaces = in.U32();
        mesh.faceUpdateCount = in.U32();
        mesh.updateCount = in.U32();
        mesh.value = in.F32();
        mesh.attributes = in.U32();
        vertices += mesh.maxVertices, faces += mesh.maxFaces;
        faceUpdates += mesh.faceUpdateCount, updates += mesh.updateCount;
    }
    for (uint32_t k = 0, count = in.U32(); k < count && in.ok; ++k) {
        DecodedStyle& style = styles.emplace_back();
        style.name = in.String();
        // Each style names one shader per mesh, so the meshes have to be read first.
        for (size_t j = 0; j < meshes.size() && in.ok; ++j) style.shaderNames.push_back(in.String());
    }
    for (float& value : sphere) value = in.F32();
    resolutionSetting = in.F32();
    // The list gives the stream order of the steps.
    for (float* step : {&steps.position, &steps.texCoord, &steps.normal, &steps.normalArc, &steps.weight}) *step = in.F32();
    resolutionCount = in.U32();
    rings.SetMeshCount(uint32_t(meshes.size()));
    EXPECT_TRUE(in.ok) << "declaration";
    // A resolution is a count of vertices.
    if (in.ok && (vertices > kMostElements || faces > kMostElements || faceUpdates > kMostElements ||
                  updates > kMostElements || resolutionCount > vertices))
        return ADD_FAILURE() << "the declaration claims " << vertices << " vertices, " << faces << " faces, "
                             << faceUpdates << " face updates, " << updates << " updates and " << resolutionCount
                             << " resolutions",
               false;
    return in.ok;
}

bool ModelDecoder::ReadIndexTable(BitStreamInterface* stream) {
    Reader in(stream, observer);
    EXPECT_EQ(in.String(), name);
    for (DecodedMesh& mesh : meshes) {
        uint32_t index = 0;
        mesh.resolutionTable.clear();
        // Each index is sent as its distance from the one before, starting from 0 in each mesh: 1,
        // 0, 2 become 1, 1, 3. The table is therefore a running sum, which RaiseTo walks from the
        // front.
        for (uint32_t u = 0; u < mesh.updateCount && in.ok; ++u) mesh.resolutionTable.push_back(index += in.Coded(1));
    }
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_TRUE(in.ok) << "index table";
    return in.ok;
}

bool ModelDecoder::ReadAdjacency(BitStreamInterface* stream) {
    Reader in(stream, observer);
    EXPECT_EQ(in.String(), name);
    adjacencyChanges.clear();
    const uint32_t resolutions = in.U32();
    if (resolutions > resolutionCount) return ADD_FAILURE() << "adjacency for " << resolutions << " resolutions", false;
    for (uint32_t r = 0; r < resolutions && in.ok; ++r) {
        // Entry r holds the changes that take the model from resolution r to r + 1.
        std::vector<NeighbourChange>& changes = adjacencyChanges.emplace_back();
        for (uint32_t k = 0, count = in.Coded(1); k < count && in.ok; ++k) {
            NeighbourChange& change = changes.emplace_back();
            // Meshes and corners are compressed but faces are raw; the commas keep the reads in
            // stream order.
            change.a.mesh = in.Coded(2), change.a.face = in.U32(), change.a.corner = in.Coded(3);
            change.b.mesh = in.Coded(4), change.b.face = in.U32(), change.b.corner = in.Coded(5);
        }
    }
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_TRUE(in.ok) << "adjacency";
    return in.ok;
}

// Step s: every mesh whose next update takes effect by s + 1 sends it, read against the model at
// resolution s; then the model rises to s + 1.
bool ModelDecoder::ReadUpdates(BitStreamInterface* stream) {
    Reader in(stream, observer);
    EXPECT_EQ(in.String(), name);
    const uint32_t count = in.U32();
    updateBlockSteps.push_back(count);
    if (in.ok && count > resolutionCount - stepsDecoded)  // stepsDecoded never passes resolutionCount
        return ADD_FAILURE() << count << " steps after " << stepsDecoded << " of " << resolutionCount, false;
    // The loop below looks up one table entry for each update, so every mesh needs a full table
    // first.
    for (const DecodedMesh& mesh : meshes)
        if (mesh.resolutionTable.size() != mesh.updateCount) return ADD_FAILURE() << "no index table was read", false;
    for (uint32_t n = 0; n < count && in.ok; ++n) {
        // Counts on across blocks, so a second update block carries on where the first stopped.
        const uint32_t step = stepsDecoded++;
        for (uint32_t j = 0; j < meshes.size() && in.ok; ++j) {
            const DecodedMesh& mesh = meshes[j];
            const size_t next = mesh.updates.size();
            // A mesh sends at most one update in a step. An update with index 3 may be sent from
            // step 2 on, but RaiseTo applies it only on the way to resolution 4, so it can be read
            // one step before it is used.
            if (next >= mesh.updateCount || mesh.resolutionTable[next] > step + 1) continue;
            UpdateReading update(in, meshes[j], j, steps, HasNeighbours() ? &rings : nullptr);
            if (!update.Run()) return ADD_FAILURE() << "step " << step, false;
        }
        if (!in.ok || !RaiseTo(step + 1)) return ADD_FAILURE() << "step " << step, false;
        // The hook runs once the model stands at resolution step + 1.
        if (afterStep) afterStep(step);
    }
    // The updates leave the field at whatever they read last; without this the closing word would
    // be reported under that label.
    in.field = Field::Header;
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_TRUE(in.ok) << "update block";
    return in.ok;
}

// From resolution r - 1 to r: the adjacency block's changes of r - 1, then in every mesh (the last
// first) the updates whose index is below r: their face updates in order, and their new faces back
// in their rings.
bool ModelDecoder::RaiseTo(uint32_t resolution) {
    // Callers pass at least 1, so the subtraction can't wrap. Resolutions beyond the adjacency
    // block simply have no changes.
    if (HasNeighbours() && resolution - 1 < adjacencyChanges.size())
        for (const NeighbourChange& change : adjacencyChanges[resolution - 1])
            if (!rings.Apply(change)) return false;
    for (uint32_t j = uint32_t(meshes.size()); j-- > 0;) {
        DecodedMesh& mesh = meshes[j];
        // One rise can apply several updates, as when two neighbouring table entries are equal.
        for (; mesh.updatesApplied < mesh.updateCount && mesh.resolutionTable[mesh.updatesApplied] < resolution;
             ++mesh.updatesApplied) {
            if (mesh.updatesApplied >= mesh.updates.size())
                return ADD_FAILURE() << "mesh " << j << " update " << mesh.updatesApplied << " is due but was not sent",
                       false;
            const DecodedUpdate& update = mesh.updates[mesh.updatesApplied];
            for (const DecodedFaceUpdate& change : update.faceUpdates) {
                uint32_t& corner = mesh.faces[change.face][change.corner];
                // Checking the old vertex shows that the changes arrive in the right order, since
                // a later change to the same corner must name what the earlier one left there.
                if (corner != change.oldVertex)
                    return ADD_FAILURE() << "mesh " << j << " face " << change.face << " corner " << change.corner
                                         << " holds vertex " << corner << ", not the old vertex " << change.oldVertex,
                           false;
                corner = change.newVertex;
            }
            // Faces come into use in the order they were read, so the new ones run from this
            // number up to the raised facesInUse.
            const uint32_t firstFace = mesh.facesInUse;
            mesh.verticesInUse += update.verticesAdded;
            mesh.facesInUse += update.facesAdded;
            // Tested before the rings are touched, so Reattach is only called for faces that were
            // read.
            if (mesh.verticesInUse > mesh.positions.size() || mesh.facesInUse > mesh.faces.size())
                return ADD_FAILURE() << "mesh " << j << " uses more than was read", false;
            for (uint32_t face = firstFace; HasNeighbours() && face < mesh.facesInUse; ++face)
                if (!rings.Reattach(j, face)) return false;
        }
    }
    return true;
}

}  // namespace w3d_test
