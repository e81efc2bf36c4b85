#pragma once
// The corners a progressive compile reads: what a face corner names at the author mesh's current
// resolution, and a walk that takes the mesh through its records one after another, reading at
// each the corners its updates name. The reads are scattered over the mesh; a walk that goes ahead
// on a thread of its own overlaps their cache misses with the work done with what was read.

#include <cstdint>

#include "scx/authoring/author_mesh.h"
#include "scx/authoring/author_mesh_group.h"
#include "scx/authoring/author_update_records.h"
#include "scx/foundation/batch_pipeline.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/vector.h"
#include "scx/scene/host_array.h"

namespace scx {

// A texture coordinate of the first layer: its index and the value there.
struct CornerTexCoord {
    uint32_t index;
    float u, v;
};

// What one face corner names at the mesh's current resolution.
struct AuthorCorner {
    uint32_t position;
    uint32_t mesh;
    uint32_t normalIndex;  // 0 without normals
    Vector3 normal;
    CornerTexCoord texCoord;
};

// Reads corners of an author mesh, each index checked against the mesh's full layout. Made while
// the mesh has faces in use (at full resolution, say): it finds the face records then.
class CornerSource {
public:
    CornerSource(AuthorMeshInterface* mesh, const AuthorMeshLayout& layout, uint32_t materials);

    // A corner of one of the faces in use. ResultMaterialOutOfRange or ResultOutOfRange for an
    // index beyond the layout.
    ResultCode Read(uint32_t face, uint32_t corner, AuthorCorner* out) const;
    // A read in two halves: the indices the corner names, which change with the resolution, and
    // the values they name (the normal and the texture coordinate), which do not.
    ResultCode ReadIndices(uint32_t face, uint32_t corner, AuthorCorner* out) const;
    void ReadValues(AuthorCorner* corner) const;
    uint32_t FaceCount() const { return mesh_->GetFaceCount(); }

    // Cache hints for a later read: the face's record, and the values a corner's indices name.
    void LoadFace(uint32_t face) const;
    void LoadValues(const AuthorCorner& corner) const;

private:
    AuthorMeshInterface* mesh_;
    const AuthorMeshLayout& layout_;
    uint32_t materials_;
    AuthorFaceTable faces_;
    const Vector3* normals_ = nullptr;
    const float* texCoords_ = nullptr;  // of the first layer
};

// The update names a corner of one of the first `faces` faces.
inline bool NamesVisibleCorner(const FaceUpdate& update, uint32_t faces) {
    return update.face >= 0 && uint32_t(update.face) < faces && update.corner < 3;
}

class CornerWalk {
public:
    enum class Direction {
        // Records from the last down to 0, each corner read with the record taken away.
        kDownward,
        // Records from 0 up, each corner read with the record applied.
        kUpward,
    };
    // A corner one of the record's updates names: the face and its corner as the update gives them,
    // and what the corner names.
    struct Read {
        uint32_t face;
        uint32_t faceCorner;
        AuthorCorner corner;
        ResultCode result;
    };
    // One record: the face count with the record applied, and a read per update naming a corner
    // of those faces, in the record's order.
    struct Step {
        uint32_t faces;
        const Read* reads;
        uint32_t readCount;
    };

    // The walk takes the mesh to where it begins: resolution `records` downward, 0 upward. Until
    // the walk ends only the walk changes the mesh's resolution or reads it. `ahead`: the walk goes
    // ahead on a thread of its own (where one can be started); otherwise each batch of records is
    // read when asked for.
    CornerWalk(const CornerSource& source, AuthorMeshGroupInterface* meshes, AuthorUpdateRecordGroupInterface* updates,
               uint32_t records, Direction direction, bool ahead);
    ~CornerWalk();
    CornerWalk(const CornerWalk&) = delete;
    CornerWalk& operator=(const CornerWalk&) = delete;

    // The next record's step, valid until the next call. ResultOutOfMemory when the reads found
    // no room; ResultOutOfRange past the last record.
    ResultCode Next(Step* step);
    // The step `ahead` records past the one Next gave last, when it is already read; valid until
    // the next call of Next.
    bool Peek(uint32_t ahead, Step* step) const;

private:
    // Batches small enough to stay in the caches, each allocated once: a batch ends at the record
    // that would take its reads past kBatchReads (one record alone may take more).
    static constexpr uint32_t kBatches = 3;
    static constexpr uint32_t kBatchRecords = 1024;
    static constexpr uint32_t kBatchReads = 4096;
    struct Walked {
        uint32_t faces;
        uint32_t firstRead;
        uint32_t readCount;
    };
    struct Batch {
        HostArray<Walked> steps;
        HostArray<Read> reads;
        uint32_t stepCount = 0;
        bool valuesRead = false;  // by the reader's thread
        ResultCode result = ResultOk;  // the failure that ended the walk after these steps
    };

    static Step StepAt(const Batch& batch, uint32_t index) {
        const Walked& walked = batch.steps[index];
        return {walked.faces, batch.reads.Data() + walked.firstRead, walked.readCount};
    }
    // Walks the next records into the batch and, where the walk reads them itself, the values
    // their corners name; false when the walk is over.
    bool FillAndRead(Batch& batch);
    // Walks the next records into the batch, reading the indices of their corners; false when
    // the walk is over.
    bool Fill(Batch& batch);
    // Reads the values the batch's corners name, in a run that loads them far ahead; they do not
    // change during the walk. A walk ahead is the slower of the two in either direction: it reads
    // them only for a batch filled while another already waits for the caller, and the caller
    // reads the others' as it takes them.
    void ReadValues(Batch& batch) const;
    // The record `walked` records into the walk (null past its end), and its index.
    const UpdateRecord* RecordAt(uint32_t walked) const;
    uint32_t RecordIndex(uint32_t walked) const {
        return direction_ == Direction::kDownward ? records_ - 1 - walked : walked;
    }
    // Loads ahead the faces the record after next reads.
    void LoadAhead() const;

    const CornerSource& source_;
    HeldAuthorMesh mesh_;
    AuthorFaceTable faces_;  // of the mesh, for the records applied
    AuthorUpdateRecordGroupInterface* updates_;
    const uint32_t records_;
    const Direction direction_;
    uint32_t walked_ = 0;  // records read so far
    uint32_t handedOut_ = 0;  // steps given to the caller

    BatchPipeline<Batch, kBatches> batches_{[this](Batch& batch) { return FillAndRead(batch); }};
    uint32_t nextStep_ = 0;  // of the batch held
};

}  // namespace scx
