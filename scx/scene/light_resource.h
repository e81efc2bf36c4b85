#pragma once
// CSCXLightResource: the entry of the light palette that light nodes place in the scene: the light's
// type, attributes, colour, attenuation and spot angle, and the range derived from them.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/scene_resource.h"
#include "scx/foundation/vector.h"

namespace scx {

class SCXRenderLayer;

enum LightType : uint32_t {
    kLightAmbient = 0,
    kLightTypeDirectional = 1,
    kLightTypePoint = 2,
    kLightTypeSpot = 3,
};

// Bits of the light's attributes.
inline constexpr uint8_t kLightEnabled = 0x1;
inline constexpr uint8_t kLightSpecular = 0x2;
inline constexpr uint8_t kLightSpotDecayOn = 0x4;

// The range of a light without falloff, and the limit of every range.
inline constexpr float kLightFarRange = 1.0e9f;

class LightResourceInterface : public SceneResourceInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("B3F109D3-626A-4E14-AF74-3D1993E1FC6D");

    // Types and attributes are stored unchecked.
    virtual uint32_t GetType() = 0;
    virtual void SetType(uint32_t type) = 0;
    virtual uint8_t GetAttributes() = 0;
    virtual void SetAttributes(uint8_t attributes) = 0;
    // Red, green, blue and the stored alpha.
    virtual Vector4 GetColor() = 0;
    // Keeps red, green and blue (alpha is ignored) and derives the range anew.
    virtual void SetColor(float red, float green, float blue, float alpha) = 0;
    virtual float GetSpotAngle() = 0;
    virtual void SetSpotAngle(float degrees) = 0;
    // Constant, linear and quadratic factors.
    virtual ResultCode GetAttenuation(Vector3* out) = 0;
    // Every factor at least 0 and their sum above 0, else ResultOutOfRange and nothing changes.
    // Derives the range anew.
    virtual ResultCode SetAttenuation(const Vector3* factors) = 0;
    virtual uint32_t GetExtraValue() = 0;
    virtual void SetExtraValue(uint32_t value) = 0;
    virtual float GetRange() = 0;
    // Preview overlays in the current model matrix: the light's shape, and its range as a sphere.
    virtual ResultCode DrawShape(SCXRenderLayer* layer) = 0;
    virtual ResultCode DrawRange(SCXRenderLayer* layer) = 0;

protected:
    ~LightResourceInterface() = default;
};

class CSCXLightResource final : public Component<CSCXLightResource, WithStampBase<LightResourceInterface>> {
public:
    void* ExtraFace(const ComponentGuid& id);

    uint32_t GetType() override { return type_; }
    void SetType(uint32_t type) override { type_ = type; }
    uint8_t GetAttributes() override { return attributes_; }
    void SetAttributes(uint8_t attributes) override { attributes_ = attributes; }
    Vector4 GetColor() override { return color_; }
    void SetColor(float red, float green, float blue, float alpha) override;
    float GetSpotAngle() override { return spotAngle_; }
    void SetSpotAngle(float degrees) override { spotAngle_ = degrees; }
    ResultCode GetAttenuation(Vector3* out) override;
    ResultCode SetAttenuation(const Vector3* factors) override;
    uint32_t GetExtraValue() override { return extraValue_; }
    void SetExtraValue(uint32_t value) override { extraValue_ = value; }
    float GetRange() override { return range_; }
    ResultCode DrawShape(SCXRenderLayer* layer) override;
    ResultCode DrawRange(SCXRenderLayer* layer) override;

private:
    // The distance at which the attenuation falls to a tenth, times the brightest channel.
    void DeriveRange();

    uint32_t type_ = kLightTypePoint;
    uint8_t attributes_ = kLightEnabled | kLightSpecular;
    Vector4 color_{0.75f, 0.75f, 0.75f, 1.0f};
    Vector3 attenuation_{1.0f, 0.0f, 0.0f};
    float spotAngle_ = 90.0f;
    uint32_t extraValue_ = 1;
    float range_ = kLightFarRange;
};

// Registry factory of CSCXLightResource.
ResultCode CreateLightResource(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
