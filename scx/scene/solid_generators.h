#pragma once
// The box, sphere and cylinder generators: modifiers that make closed solid models from a few
// parameters, as the plane generator makes its grid. Each shows its front (outside) faces unless
// told otherwise. Setters mark the model changed when the value differs; without model data
// (before Initialize) they answer ResultNotInitialized. Angles are given and answered in degrees.

#include "scx/scene/primitive_modifier.h"

namespace scx {

class BoxGeneratorInterface : public ModifierInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("5E4B1D99-8990-4F86-9898-F51A6ABF8BA4");

    // Faces 0 to 5: -Z, +X, +Z, -X, +Y, -Y; 1 builds the face. Axes 0 to 2: x, y, z. An index
    // beyond these: getters answer 0, setters ResultOutOfRange.
    virtual uint8_t GetFace(uint32_t face) = 0;
    virtual ResultCode SetFace(uint32_t face, uint8_t built) = 0;
    virtual float GetSize(uint32_t axis) = 0;
    virtual ResultCode SetSize(uint32_t axis, float size) = 0;
    // Vertices along an axis; fewer than 2 leave the next build without a mesh.
    virtual uint32_t GetDivisions(uint32_t axis) = 0;
    virtual ResultCode SetDivisions(uint32_t axis, uint32_t count) = 0;

protected:
    ~BoxGeneratorInterface() = default;
};

class SphereGeneratorInterface : public ModifierInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("3D424A0D-FB99-4D11-8F60-CD494266DAC0");

    virtual float GetRadius() = 0;
    virtual ResultCode SetRadius(float radius) = 0;
    // The turn about the axis the sphere covers.
    virtual float GetStartAngle() = 0;
    virtual ResultCode SetStartAngle(float degrees) = 0;
    virtual float GetEndAngle() = 0;
    virtual ResultCode SetEndAngle(float degrees) = 0;
    // Segments from pole to pole; twice as many go round a full turn. Below 1: ResultOutOfRange.
    virtual uint32_t GetResolution() = 0;
    virtual ResultCode SetResolution(uint32_t segments) = 0;

protected:
    ~SphereGeneratorInterface() = default;
};

class CylinderGeneratorInterface : public ModifierInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("28A1831B-41E8-4506-AA83-39D092CAA8DD");

    // Ends 0 (top) and 1 (bottom): 1 closes the end.
    virtual uint8_t GetEnd(uint32_t end) = 0;
    virtual ResultCode SetEnd(uint32_t end, uint8_t closed) = 0;
    // Dimensions 0 top radius, 1 bottom radius, 2 height. An index beyond these: getters answer
    // 0, setters ResultOutOfRange.
    virtual float GetDimension(uint32_t dimension) = 0;
    virtual ResultCode SetDimension(uint32_t dimension, float value) = 0;
    virtual float GetStartAngle() = 0;
    virtual ResultCode SetStartAngle(float degrees) = 0;
    virtual float GetEndAngle() = 0;
    virtual ResultCode SetEndAngle(float degrees) = 0;
    // Segments along the height. Below 1: ResultOutOfRange.
    virtual uint32_t GetSegmentCount() = 0;
    virtual ResultCode SetSegmentCount(uint32_t segments) = 0;

protected:
    ~CylinderGeneratorInterface() = default;
};

class CSCXBoxGenerator final : public Component<CSCXBoxGenerator, PrimitiveModifier<BoxGeneratorInterface, BoxShape>> {
public:
    void* ExtraFace(const ComponentGuid& id) { return PrimitiveFace(id); }

    uint8_t GetFace(uint32_t face) override { return face < BoxShape::kFaceCount ? shape_.faces[face] : 0; }
    ResultCode SetFace(uint32_t face, uint8_t built) override;
    float GetSize(uint32_t axis) override { return axis < 3 ? shape_.size[axis] : 0.0f; }
    ResultCode SetSize(uint32_t axis, float size) override;
    uint32_t GetDivisions(uint32_t axis) override { return axis < 3 ? shape_.vertices[axis] : 0; }
    ResultCode SetDivisions(uint32_t axis, uint32_t count) override;
};

class CSCXSphereGenerator final
    : public Component<CSCXSphereGenerator, PrimitiveModifier<SphereGeneratorInterface, SphereShape>> {
public:
    CSCXSphereGenerator();

    void* ExtraFace(const ComponentGuid& id) { return PrimitiveFace(id); }

    float GetRadius() override { return shape_.radius; }
    ResultCode SetRadius(float radius) override { return Change(shape_.radius, radius); }
    float GetStartAngle() override;
    ResultCode SetStartAngle(float degrees) override { return Turn(shape_.revolutionStart, degrees); }
    float GetEndAngle() override;
    ResultCode SetEndAngle(float degrees) override { return Turn(shape_.revolutionEnd, degrees); }
    uint32_t GetResolution() override { return shape_.profile.segments; }
    ResultCode SetResolution(uint32_t segments) override;

private:
    // Stores one end of the turn covered, given in degrees.
    ResultCode Turn(float& angle, float degrees);
    // Revolution steps in proportion to the turn covered.
    void MatchRevolution();
};

class CSCXCylinderGenerator final
    : public Component<CSCXCylinderGenerator, PrimitiveModifier<CylinderGeneratorInterface, CylinderShape>> {
public:
    CSCXCylinderGenerator();

    void* ExtraFace(const ComponentGuid& id) { return PrimitiveFace(id); }

    uint8_t GetEnd(uint32_t end) override;
    ResultCode SetEnd(uint32_t end, uint8_t closed) override;
    float GetDimension(uint32_t dimension) override;
    ResultCode SetDimension(uint32_t dimension, float value) override;
    float GetStartAngle() override;
    ResultCode SetStartAngle(float degrees) override { return Turn(shape_.revolutionStart, degrees); }
    float GetEndAngle() override;
    ResultCode SetEndAngle(float degrees) override { return Turn(shape_.revolutionEnd, degrees); }
    uint32_t GetSegmentCount() override { return shape_.profile.segments; }
    ResultCode SetSegmentCount(uint32_t segments) override;

private:
    ResultCode Turn(float& angle, float degrees);
    void MatchRevolution();
};

ResultCode CreateBoxGenerator(const ComponentGuid* interfaceId, void** out);
ResultCode CreateSphereGenerator(const ComponentGuid* interfaceId, void** out);
ResultCode CreateCylinderGenerator(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
