/*
 * Holds the values of one material and passes them in and out through a reference-counted
 * interface. Each setter goes through one of three private helpers: a plain store, a colour store
 * that keeps alpha, or a store that refuses values outside 0 to 1. Getters copy the field into the
 * caller's variable. The attribute mask is independent of the values: setting a colour or factor
 * neither sets nor clears its bit, so a caller that wants a value marked must also call
 * SetAttributes.
 */
#pragma once
// CSCXMaterialResource: the entry of the material palette that lit-texture shaders point at: four
// colours, opacity, reflectivity, a further factor, the transparent flag and the attribute bits
// that say which values the material writer writes.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/scene_resource.h"
#include "scx/foundation/vector.h"

namespace scx {

// Bits of the material's attributes.
inline constexpr uint32_t kMaterialAmbient = 0x01;
inline constexpr uint32_t kMaterialDiffuse = 0x02;
inline constexpr uint32_t kMaterialSpecular = 0x04;
inline constexpr uint32_t kMaterialEmission = 0x08;
inline constexpr uint32_t kMaterialReflectivity = 0x10;
inline constexpr uint32_t kMaterialOpacity = 0x20;
inline constexpr uint32_t kMaterialConstantZero = 0x40;
// Clear in a new material, like kMaterialConstantZero, although the eighth value itself starts at
// 0.5.
inline constexpr uint32_t kMaterialEighthValue = 0x80;

class MaterialResourceInterface : public SceneResourceInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("5DBAAFBC-370A-4C66-AA58-D67AB1A66C19");

    // Colour getters fill red, green and blue; colour setters ignore alpha. Opacity and
    // reflectivity outside 0 to 1 are refused with ResultOutOfRange.
    virtual uint32_t GetAttributes() = 0;
    virtual ResultCode SetAttributes(uint32_t attributes) = 0;
    virtual ResultCode GetAmbient(Vector3* out) = 0;
    virtual ResultCode SetAmbient(float red, float green, float blue, float alpha) = 0;
    virtual ResultCode GetDiffuse(Vector3* out) = 0;
    virtual ResultCode SetDiffuse(float red, float green, float blue, float alpha) = 0;
    virtual ResultCode GetSpecular(Vector3* out) = 0;
    virtual ResultCode SetSpecular(float red, float green, float blue, float alpha) = 0;
    virtual ResultCode GetEmission(Vector3* out) = 0;
    virtual ResultCode SetEmission(float red, float green, float blue, float alpha) = 0;
    virtual ResultCode GetOpacity(float* out) = 0;
    virtual ResultCode SetOpacity(float opacity) = 0;
    virtual ResultCode GetTransparent(uint32_t* out) = 0;
    virtual ResultCode SetTransparent(uint32_t transparent) = 0;
    virtual ResultCode GetReflectivity(float* out) = 0;
    virtual ResultCode SetReflectivity(float reflectivity) = 0;
    virtual ResultCode GetEighthValue(float* out) = 0;
    virtual ResultCode SetEighthValue(float value) = 0;

protected:
    // Protected and not virtual, so a material cannot be deleted through its interface; holders
    // give up their reference with Release instead.
    ~MaterialResourceInterface() = default;
};

class CSCXMaterialResource final
    : public Component<CSCXMaterialResource, WithStampBase<MaterialResourceInterface>> {
public:
    // Answers for the SceneResourceInterface id and gives null for other ids. The result is a bare
    // void pointer, so it has to be cast to the interface face first.
    void* ExtraFace(const ComponentGuid& id);

    uint32_t GetAttributes() override { return attributes_; }
    // Replaces the whole mask. To add one bit, combine it with GetAttributes first: storing 0x40
    // alone would drop the six bits set by default.
    ResultCode SetAttributes(uint32_t attributes) override { return Store(attributes_, attributes); }
    ResultCode GetAmbient(Vector3* out) override { return CopyOut(out, ambient_.XYZ()); }
    ResultCode SetAmbient(float red, float green, float blue, float) override {
        return StoreColor(ambient_, red, green, blue);
    }
    ResultCode GetDiffuse(Vector3* out) override { return CopyOut(out, diffuse_.XYZ()); }
    ResultCode SetDiffuse(float red, float green, float blue, float) override {
        return StoreColor(diffuse_, red, green, blue);
    }
    ResultCode GetSpecular(Vector3* out) override { return CopyOut(out, specular_.XYZ()); }
    ResultCode SetSpecular(float red, float green, float blue, float) override {
        return StoreColor(specular_, red, green, blue);
    }
    ResultCode GetEmission(Vector3* out) override { return CopyOut(out, emission_.XYZ()); }
    ResultCode SetEmission(float red, float green, float blue, float) override {
        return StoreColor(emission_, red, green, blue);
    }
    ResultCode GetOpacity(float* out) override { return CopyOut(out, opacity_); }
    ResultCode SetOpacity(float opacity) override { return StoreFraction(opacity_, opacity); }
    ResultCode GetTransparent(uint32_t* out) override { return CopyOut(out, transparent_); }
    // Stored as given, without reduction to 0 or 1, so GetTransparent returns the same number.
    ResultCode SetTransparent(uint32_t transparent) override { return Store(transparent_, transparent); }
    ResultCode GetReflectivity(float* out) override { return CopyOut(out, reflectivity_); }
    ResultCode SetReflectivity(float reflectivity) override { return StoreFraction(reflectivity_, reflectivity); }
    ResultCode GetEighthValue(float* out) override { return CopyOut(out, eighthValue_); }
    ResultCode SetEighthValue(float value) override { return Store(eighthValue_, value); }

private:
    // Both parameters share T, so a call with a value of a different type than the field does not
    // compile instead of converting silently.
    template <typename T>
    static ResultCode Store(T& field, T value) {
        field = value;
        return ResultOk;
    }
    // Alpha stays as it is (1.0).
    static ResultCode StoreColor(Vector4& color, float red, float green, float blue) {
        color.Set(red, green, blue, color.w);
        return ResultOk;
    }
    // Values outside 0 to 1 (and not-a-number) leave the field unchanged.
    static ResultCode StoreFraction(float& field, float value) {
        // Written as a negated range test because every comparison with not-a-number is false,
        // which sends it to the refusal. The limits 0.0 and 1.0 themselves are accepted.
        if (!(value >= 0.0f && value <= 1.0f)) return ResultOutOfRange;
        field = value;
        return ResultOk;
    }

    // The six bits add up to 0x3F.
    uint32_t attributes_ = kMaterialAmbient | kMaterialDiffuse | kMaterialSpecular | kMaterialEmission |
                           kMaterialReflectivity | kMaterialOpacity;
    // The fourth component of each colour starts at 1.0, and StoreColor passes it back unchanged,
    // so it keeps that value.
    Vector4 ambient_{0.25f, 0.25f, 0.25f, 1.0f};
    Vector4 diffuse_{0.5f, 0.5f, 0.5f, 1.0f};
    Vector4 specular_{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 emission_{0.0f, 0.0f, 0.0f, 1.0f};
    float opacity_ = 1.0f;
    float reflectivity_ = 0.3f;
    float eighthValue_ = 0.5f;
    uint32_t transparent_ = 1;
};

// Registry factory of CSCXMaterialResource.
ResultCode CreateMaterialResource(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
