#pragma once
// CSCXAuthorBones: the flat, index-addressed bone list filled before a mesh with bones is
// compiled. Vertex weights name bones by their index here.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/quaternion.h"
#include "scx/foundation/text_string.h"
#include "scx/foundation/vector.h"

namespace scx {

struct AuthorBone {
    TextString name{"<unnamed>"};
    int32_t parent = -1;
    float length = 1.0f;
    Vector3 displacement;
    Quaternion rotation;
    uint32_t optionFlags = 0;
    float ranges[3][2] = {};
    uint32_t extraWord = 0;
    float extraValue = 1.0f;
    float parameters[8] = {};
    int32_t partnerIndex = 0;
};

class AuthorBonesInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("D3F15E95-E07F-424D-88E8-7F3C35E70196");

    virtual ResultCode Deallocate() = 0;
    virtual ResultCode Allocate(uint32_t n) = 0;
    virtual uint32_t GetBoneCount() const = 0;
    virtual ResultCode SetBone(uint32_t index, const AuthorBone* bone) = 0;
    // Entry `index`, writable in place; null beyond the count.
    virtual AuthorBone* GetBone(uint32_t index) = 0;

protected:
    ~AuthorBonesInterface() = default;
};

class CSCXAuthorBones final : public Component<CSCXAuthorBones, AuthorBonesInterface> {
public:
    ~CSCXAuthorBones() { Deallocate(); }

    ResultCode Deallocate() override;
    // n default bones in place of the previous ones. ResultOutOfMemory leaves no bones.
    ResultCode Allocate(uint32_t n) override;
    uint32_t GetBoneCount() const override { return count_; }
    ResultCode SetBone(uint32_t index, const AuthorBone* bone) override;
    AuthorBone* GetBone(uint32_t index) override { return index < count_ ? &bones_[index] : nullptr; }

private:
    AuthorBone* bones_ = nullptr;
    uint32_t count_ = 0;
};

ResultCode CreateAuthorBones(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
