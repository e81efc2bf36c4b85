#pragma once
// Generators and mesh modifiers that no component of the system makes, as the modifier encoder
// reads them: the mesh generator, the particle and glyph generators with the glyph commands, the
// texture-coordinate generator, subdivision and inker modifiers, and the physics and deform
// modifiers, which are known by their ids alone. Getters answer a result code; a failing getter
// ends the block being written.

#include <cstdint>

#include "scx/foundation/component.h"

namespace scx {

inline constexpr uint32_t kMaxGeneratorTexLayers = 16;

// The counts of a generated mesh.
struct MeshDescription {
    uint8_t kind = 3;
    uint32_t positionCount = 0;
    uint32_t faceCount = 0;
    uint32_t normalCount = 0;
    uint8_t hasDiffuse = 0;
    uint32_t diffuseCount = 0;
    uint32_t specularCount = 0;
    uint8_t texLayerCount = 0;
    uint32_t texCoordCounts[kMaxGeneratorTexLayers] = {};
};

// A face of a generated mesh: per corner an index into each value list, and its shader.
struct MeshFaceRecord {
    uint32_t position[3] = {};
    uint32_t normal[3] = {};
    uint32_t diffuse[3] = {};
    uint32_t texCoord[kMaxGeneratorTexLayers][3] = {};
    uint32_t shaderId = 0;
};

class MeshGeneratorInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("DBE3DBD7-0222-425D-AFBC-96A9833F22FA");

    virtual ResultCode GetMeshDescription(MeshDescription* out) = 0;
    // ResultOutOfRange at or beyond the face count.
    virtual ResultCode GetFaceRecord(uint32_t face, MeshFaceRecord* out) = 0;
    // Three, three, four and two floats; null at or beyond the count.
    virtual const float* GetPosition(uint32_t index) = 0;
    virtual const float* GetNormal(uint32_t index) = 0;
    virtual const float* GetDiffuseColour(uint32_t index) = 0;
    virtual const float* GetTexCoord(uint32_t index, uint32_t layer) = 0;

protected:
    ~MeshGeneratorInterface() = default;
};

// The particle generator's 25 parameter groups, numbered 1 to 25: groups 9, 10 and 22 to 25 are
// words (10 the list mode), 14 a byte, 16 a list of point triples and 17 the emitter's shape
// points; the others floats (three in groups 1, 3, 6 and 13, four in 20 and 21, else one).
class ParticleModifierInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("24652B2B-7EC3-4E1C-B92D-BD4C8815CF84");

    virtual ResultCode GetFloats(uint32_t group, float* out) = 0;
    virtual ResultCode GetWord(uint32_t group, uint32_t* out) = 0;
    virtual ResultCode GetByte(uint32_t group, uint8_t* out) = 0;
    // Without a buffer, *count = the number of points; with one, `*count` triples are copied.
    virtual ResultCode GetPointList(uint32_t* count, float* triples) = 0;
    // `count` triples of the emitter's shape.
    virtual ResultCode GetShapePoints(uint32_t count, float* triples) = 0;

protected:
    ~ParticleModifierInterface() = default;
};

// The commands of a glyph outline: types 0 to 8 (3 a tag, 4 and 7 points, 5 a curve).
class GlyphCommandInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("4AE0DB66-AAC5-4607-87FA-023AB2782772");
    virtual ResultCode GetType(uint32_t* out) = 0;

protected:
    ~GlyphCommandInterface() = default;
};

class GlyphTagInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("82A08D38-16E6-4843-9FA5-C232AB702388");
    virtual ResultCode GetTag(double* first, double* second, uint32_t* value) = 0;

protected:
    ~GlyphTagInterface() = default;
};

class GlyphPointInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("4819D647-6174-441A-9B10-7BC0C35E4B3F");
    virtual ResultCode GetPoint(double* x, double* y) = 0;

protected:
    ~GlyphPointInterface() = default;
};

class GlyphCurveInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("813F630E-39A2-46F0-A504-8B8FBAB85F2B");
    // Two control points and the end point, x and y each.
    virtual ResultCode GetCurve(double* values6) = 0;

protected:
    ~GlyphCurveInterface() = default;
};

// The glyph generator's settings g1 to g15 (g4 and g7 floats, the others words) and its commands.
class GlyphModifierInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("FC65BA7F-4645-462B-BAA5-085B78D9D910");

    virtual ResultCode GetWord(uint32_t setting, uint32_t* out) = 0;
    virtual ResultCode GetFloat(uint32_t setting, float* out) = 0;
    // Null (and success) when the glyph has no commands.
    virtual ResultCode GetCommandCount(uint32_t* out, bool* hasList) = 0;
    // Command i with a reference; null entries are allowed.
    virtual ResultCode GetCommand(uint32_t index, ComponentBase** out) = 0;

protected:
    ~GlyphModifierInterface() = default;
};

class UVGeneratorModifierInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("A12A2B67-E510-4429-B7D6-F32A6E9E7783");

    // 0 the positions, 1 the normals are projected.
    virtual ResultCode GetSource(uint32_t* out) = 0;
    // 0 planar, 1 spherical, 2 cylindrical, 3 reflection, 4 diffuse, 5 specular, 6 none.
    virtual ResultCode GetMappingMode(uint32_t* out) = 0;
    virtual ResultCode GetMappingMatrix(float* values16) = 0;
    virtual ResultCode GetTextureLayer(uint32_t* out) = 0;

protected:
    ~UVGeneratorModifierInterface() = default;
};

class SubdivModifierInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("B20297AF-3E18-4AED-93C2-F70F42E57D9B");

    virtual ResultCode GetEnabled(uint8_t* out) = 0;
    virtual ResultCode GetDepth(uint32_t* out) = 0;
    virtual ResultCode GetTension(float* out) = 0;
    virtual ResultCode GetError(float* out) = 0;
    virtual ResultCode GetFinal(uint8_t* out) = 0;

protected:
    ~SubdivModifierInterface() = default;
};

class InkerModifierInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("64B03A31-3BF0-40B4-98D7-81D203871188");
    // -1 to 1.
    virtual ResultCode GetSetting(float* out) = 0;

protected:
    ~InkerModifierInterface() = default;
};

// Known by their ids; nothing further is read.
inline constexpr ComponentGuid kPhysicsModifierInterfaceId = MakeGuid("C6D5B070-E88A-41C5-9B8D-330B833D17D3");
inline constexpr ComponentGuid kDeformModifierInterfaceId = MakeGuid("C37FC92E-5FB0-4436-8E42-8E9540C9A6CE");

}  // namespace scx
