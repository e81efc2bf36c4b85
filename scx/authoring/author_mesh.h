#pragma once
// CSCXAuthorMesh: the editable, index-based triangle mesh filled before compilation. Its shape is
// fixed at allocation by an AuthorMeshLayout; every face stores, per corner, an index into each
// attribute array.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/text_string.h"
#include "scx/foundation/vector.h"
#include "scx/scene/host_array.h"

namespace scx {

inline constexpr uint32_t kMaxAuthorLayers = 16;

struct AuthorMeshLayout {
    uint8_t cornersPerFace = 3;
    uint32_t positionCount = 0;
    uint32_t faceCount = 0;
    uint32_t normalCount = 0;
    uint8_t colorLayerCount = 0;
    uint32_t colorCounts[kMaxAuthorLayers] = {};
    uint8_t texCoordLayerCount = 0;
    uint32_t texCoordCounts[kMaxAuthorLayers] = {};
    uint32_t cornerDataCount = 0;
    uint32_t cornerDataSize = 0;
    uint32_t faceDataCount = 0;
    uint32_t faceDataSize = 0;
    uint8_t hasWeights = 0;
    uint8_t hasVertexFlags = 0;

    // Corners 3, everything else 0.
    void Init() { *this = AuthorMeshLayout(); }
};

// Byte offsets of the items of one face record (0 for absent items) and the record's stride.
struct AuthorFaceLayout {
    uint32_t positionOffset = 0;
    uint32_t normalOffset = 0;
    uint32_t colorOffsets[kMaxAuthorLayers] = {};
    uint32_t texCoordOffsets[kMaxAuthorLayers] = {};
    uint32_t materialOffset = 0;
    uint32_t cornerDataOffset = 0;
    uint32_t faceDataOffset = 0;
    uint32_t stride = 0;
    uint32_t corners = 3;
};

// One face as GetFace hands it out: its record and the layouts that say where each index lies.
struct AuthorFace {
    uint32_t* record = nullptr;
    const AuthorFaceLayout* faceLayout = nullptr;
    const AuthorMeshLayout* meshLayout = nullptr;

    uint32_t& Word(uint32_t byteOffset, uint32_t corner) const { return record[byteOffset / 4 + corner]; }
    uint32_t& Position(uint32_t corner) const { return Word(faceLayout->positionOffset, corner); }
    uint32_t& Normal(uint32_t corner) const { return Word(faceLayout->normalOffset, corner); }
    uint32_t& Color(uint32_t layer, uint32_t corner) const { return Word(faceLayout->colorOffsets[layer], corner); }
    uint32_t& TexCoord(uint32_t layer, uint32_t corner) const { return Word(faceLayout->texCoordOffsets[layer], corner); }
    uint32_t& Material() const { return Word(faceLayout->materialOffset, 0); }
};

struct VertexWeight {
    int32_t bone = -1;
    float weight = 0.0f;
};

class AuthorMeshInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("08035356-876F-4875-8E01-5F206FD804AF");

    virtual ResultCode Allocate(const AuthorMeshLayout* layout) = 0;
    virtual ResultCode Deallocate() = 0;
    virtual void GetLayout(AuthorMeshLayout* out) const = 0;
    virtual uint32_t GetFaceCount() const = 0;
    virtual void SetFaceCount(uint32_t count) = 0;
    virtual ResultCode GetFace(uint32_t index, AuthorFace* out) = 0;
    virtual uint32_t CountMaterials() const = 0;
    virtual uint32_t GetPositionCount() const = 0;
    virtual void SetPositionCount(uint32_t count) = 0;
    virtual Vector3* GetPosition(uint32_t index) = 0;
    virtual uint32_t GetNormalCount() const = 0;
    virtual void SetNormalCount(uint32_t count) = 0;
    virtual Vector3* GetNormal(uint32_t index) = 0;
    virtual uint8_t GetColorLayerCount() const = 0;
    virtual uint32_t GetColorCount(uint32_t layer) const = 0;
    virtual void SetColorCount(uint32_t count, uint32_t layer) = 0;
    virtual Vector4* GetColor(uint32_t index, uint32_t layer) = 0;
    virtual uint8_t GetTexCoordLayerCount() const = 0;
    virtual uint32_t GetTexCoordCount(uint32_t layer) const = 0;
    virtual void SetTexCoordCount(uint32_t count, uint32_t layer) = 0;
    // The (u, v) pair of one coordinate.
    virtual float* GetTexCoord(uint32_t index, uint32_t layer) = 0;
    virtual uint32_t GetCornerDataCount() const = 0;
    virtual void SetCornerDataCount(uint32_t count) = 0;
    virtual uint8_t* GetCornerData(uint32_t index) = 0;
    virtual uint32_t GetFaceDataCount() const = 0;
    virtual void SetFaceDataCount(uint32_t count) = 0;
    virtual uint8_t* GetFaceData(uint32_t index) = 0;
    virtual uint32_t Reserved1(uint32_t) = 0;
    virtual uint32_t Reserved2(uint32_t, uint32_t) = 0;
    virtual ResultCode SetVertexFlag(uint32_t vertex, uint8_t value) = 0;
    virtual uint8_t GetVertexFlag(uint32_t vertex) const = 0;
    virtual uint32_t CountFlaggedVertices() const = 0;
    virtual ResultCode AllocateVertexWeights(uint32_t vertex, uint32_t n) = 0;
    virtual ResultCode SetVertexWeight(uint32_t vertex, uint32_t slot, int32_t bone, float weight) = 0;
    virtual uint32_t GetVertexWeightCount(uint32_t vertex) const = 0;
    virtual ResultCode GetVertexWeights(uint32_t vertex, uint32_t capacity, int32_t* bones, float* weights) const = 0;
    virtual void GetName(TextString* out) const = 0;
    virtual void SetName(const TextString& name) = 0;
    virtual void GetAltName(TextString* out) const = 0;
    virtual void SetAltName(const TextString& name) = 0;

protected:
    ~AuthorMeshInterface() = default;
};

// The face records of an author mesh, found once through GetFace: they lie one after another at
// the layout's stride, so that a walk over many faces reaches each without a call. Empty while the
// mesh has no face in use; valid while the mesh keeps its allocation.
class AuthorFaceTable {
public:
    AuthorFaceTable() = default;
    explicit AuthorFaceTable(AuthorMeshInterface* mesh);

    bool Empty() const { return words_ == nullptr; }
    // One of the faces allocated; false beyond them. Whether the face is in use is the caller's
    // to know.
    bool Find(uint32_t face, AuthorFace* out) const {
        if (face >= allocated_) return false;
        *out = {words_ + std::size_t(face) * wordsPerFace_, layout_, meshLayout_};
        return true;
    }

private:
    uint32_t* words_ = nullptr;
    uint32_t wordsPerFace_ = 0;
    uint32_t allocated_ = 0;
    const AuthorFaceLayout* layout_ = nullptr;
    const AuthorMeshLayout* meshLayout_ = nullptr;
};

class CSCXAuthorMesh final : public Component<CSCXAuthorMesh, AuthorMeshInterface> {
public:
    ~CSCXAuthorMesh();

    // Discards everything, then makes every array of the layout. ResultOutOfMemory keeps what was
    // made until the next Deallocate; more than 16 colour or texture layers: ResultOutOfRange.
    ResultCode Allocate(const AuthorMeshLayout* layout) override;
    ResultCode Deallocate() override;
    void GetLayout(AuthorMeshLayout* out) const override;
    uint32_t GetFaceCount() const override { return faceCount_; }
    void SetFaceCount(uint32_t count) override { faceCount_ = count; }
    ResultCode GetFace(uint32_t index, AuthorFace* out) override;
    // Distinct material ids among the current faces; 0 when the seen-table cannot be allocated.
    uint32_t CountMaterials() const override;
    uint32_t GetPositionCount() const override { return positionCount_; }
    void SetPositionCount(uint32_t count) override { positionCount_ = count; }
    Vector3* GetPosition(uint32_t index) override { return &positions_[index]; }
    uint32_t GetNormalCount() const override { return normalCount_; }
    void SetNormalCount(uint32_t count) override { normalCount_ = count; }
    Vector3* GetNormal(uint32_t index) override { return &normals_[index]; }
    uint8_t GetColorLayerCount() const override { return layout_.colorLayerCount; }
    uint32_t GetColorCount(uint32_t layer) const override { return colorCounts_[layer]; }
    void SetColorCount(uint32_t count, uint32_t layer) override { colorCounts_[layer] = count; }
    Vector4* GetColor(uint32_t index, uint32_t layer) override { return &colors_[layer][index]; }
    uint8_t GetTexCoordLayerCount() const override { return layout_.texCoordLayerCount; }
    uint32_t GetTexCoordCount(uint32_t layer) const override { return texCoordCounts_[layer]; }
    void SetTexCoordCount(uint32_t count, uint32_t layer) override { texCoordCounts_[layer] = count; }
    float* GetTexCoord(uint32_t index, uint32_t layer) override { return &texCoords_[layer][2 * std::size_t(index)]; }
    uint32_t GetCornerDataCount() const override { return cornerDataCount_; }
    void SetCornerDataCount(uint32_t count) override { cornerDataCount_ = count; }
    uint8_t* GetCornerData(uint32_t index) override { return &cornerData_[std::size_t(index) * layout_.cornerDataSize]; }
    uint32_t GetFaceDataCount() const override { return faceDataCount_; }
    void SetFaceDataCount(uint32_t count) override { faceDataCount_ = count; }
    uint8_t* GetFaceData(uint32_t index) override { return &faceData_[std::size_t(index) * layout_.faceDataSize]; }
    uint32_t Reserved1(uint32_t) override { return 0; }
    uint32_t Reserved2(uint32_t, uint32_t) override { return 0; }
    ResultCode SetVertexFlag(uint32_t vertex, uint8_t value) override;
    uint8_t GetVertexFlag(uint32_t vertex) const override;
    uint32_t CountFlaggedVertices() const override;
    // Replaces the vertex's weight list by n entries {-1, 0}. ResultOutOfMemory leaves it empty.
    ResultCode AllocateVertexWeights(uint32_t vertex, uint32_t n) override;
    ResultCode SetVertexWeight(uint32_t vertex, uint32_t slot, int32_t bone, float weight) override;
    uint32_t GetVertexWeightCount(uint32_t vertex) const override;
    ResultCode GetVertexWeights(uint32_t vertex, uint32_t capacity, int32_t* bones, float* weights) const override;
    void GetName(TextString* out) const override { *out = name_; }
    void SetName(const TextString& name) override { name_ = name; }
    void GetAltName(TextString* out) const override { *out = altName_; }
    void SetAltName(const TextString& name) override { altName_ = name; }

private:
    struct WeightList {
        uint32_t count;
        VertexWeight* entries;
    };

    void FreeWeightLists();
    bool HasWeightList(uint32_t vertex) const { return weights_.Data() && vertex < layout_.positionCount; }

    AuthorMeshLayout layout_;
    AuthorFaceLayout faceLayout_;
    uint32_t faceCount_ = 0;
    uint32_t positionCount_ = 0;
    uint32_t normalCount_ = 0;
    uint8_t colorLayerCount_ = 0;
    uint32_t colorCounts_[kMaxAuthorLayers] = {};
    uint8_t texCoordLayerCount_ = 0;
    uint32_t texCoordCounts_[kMaxAuthorLayers] = {};
    uint32_t cornerDataCount_ = 0;
    uint32_t faceDataCount_ = 0;
    HostArray<uint32_t> faces_;
    HostArray<Vector3> positions_;
    HostArray<Vector3> normals_;
    HostArray<Vector4> colors_[kMaxAuthorLayers];
    HostArray<float> texCoords_[kMaxAuthorLayers];
    HostArray<uint8_t> cornerData_;
    HostArray<uint8_t> faceData_;
    HostArray<WeightList> weights_;
    HostArray<uint8_t> vertexFlags_;
    TextString name_;
    TextString altName_;
};

ResultCode CreateAuthorMesh(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
