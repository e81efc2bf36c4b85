/*
 * Supplies stand-alone modifiers, a glyph command and a mesh generator whose answers are constants
 * or follow from the index asked for, so a test can work out the expected block bytes by hand. The
 * modifiers share the FakeModifier base and differ in the extra interface they offer, or, for
 * IdModifier, in the id they answer to. Public fields let a test change some answers or see what a
 * caller passed in.
 */
#pragma once
// Modifiers of the kinds that no component of the system makes, answering fixed values, for the
// generator and modifier block tests.

#include <cstring>
#include <vector>

#include "scx/scene/generator_interfaces.h"
#include "scx/scene/modifier_base.h"

namespace w3d_test {

// Derived is the class itself, as Component expects, and Faces are the interfaces it offers beyond
// the modifier one.
template <typename Derived, typename... Faces>
using FakeModifier = scx::Component<Derived, scx::ModifierBase<scx::ModifierInterface>, Faces...>;

// Known by its id alone.
template <const scx::ComponentGuid& Id>
class IdModifier final : public FakeModifier<IdModifier<Id>> {
public:
    // The id is matched but the pointer is the ordinary modifier interface, so a caller may use it
    // only as a ModifierInterface, whatever id it asked for.
    void* ExtraFace(const scx::ComponentGuid& id) {
        return scx::ComponentGuid::Equals(id, Id) ? static_cast<scx::ModifierInterface*>(this) : nullptr;
    }
};
using PhysicsModifier = IdModifier<scx::kPhysicsModifierInterfaceId>;
using DeformModifier = IdModifier<scx::kDeformModifierInterfaceId>;

// Of no kind the encoder knows.
class PlainModifier final : public FakeModifier<PlainModifier> {};

class FakeInker final : public FakeModifier<FakeInker, scx::InkerModifierInterface> {
public:
    // The answer is read from the field at each call, so a test may change it after construction.
    scx::ResultCode GetSetting(float* out) override { return scx::CopyOut(out, setting); }
    float setting = -0.25f;
};

class FakeSubdiv final : public FakeModifier<FakeSubdiv, scx::SubdivModifierInterface> {
public:
    scx::ResultCode GetEnabled(uint8_t* out) override { return scx::CopyOut(out, uint8_t(1)); }
    scx::ResultCode GetDepth(uint32_t* out) override { return scx::CopyOut(out, 3u); }
    scx::ResultCode GetTension(float* out) override { return scx::CopyOut(out, 65.0f); }
    scx::ResultCode GetError(float* out) override { return scx::CopyOut(out, 0.5f); }
    scx::ResultCode GetFinal(uint8_t* out) override { return scx::CopyOut(out, uint8_t(0)); }
};

class FakeUVGenerator final : public FakeModifier<FakeUVGenerator, scx::UVGeneratorModifierInterface> {
public:
    scx::ResultCode GetSource(uint32_t* out) override { return scx::CopyOut(out, 1u); }
    scx::ResultCode GetMappingMode(uint32_t* out) override { return scx::CopyOut(out, 2u); }
    scx::ResultCode GetMappingMatrix(float* values16) override {
        // Each element equals its position, 0 to 15, so a transposed or shifted matrix gives
        // different bytes.
        for (int i = 0; i < 16; ++i) values16[i] = float(i);
        return scx::ResultOk;
    }
    scx::ResultCode GetTextureLayer(uint32_t* out) override { return scx::CopyOut(out, 1u); }
};

// Group g answers floats g + 0.25 k, words and bytes g; the point list holds `points` triples.
class FakeParticles final : public FakeModifier<FakeParticles, scx::ParticleModifierInterface> {
public:
    scx::ResultCode GetFloats(uint32_t group, float* out) override {
        // Group 2, for example, gives 2, 2.25, 2.5 and 2.75; the caller must have room for four
        // floats.
        for (int k = 0; k < 4; ++k) out[k] = float(group) + 0.25f * float(k);
        return scx::ResultOk;
    }
    scx::ResultCode GetWord(uint32_t group, uint32_t* out) override {
        // Group 10 is the exception: it answers listMode, which a test can set, instead of its own
        // number.
        return scx::CopyOut(out, group == 10 ? listMode : group);
    }
    scx::ResultCode GetByte(uint32_t group, uint8_t* out) override { return scx::CopyOut(out, uint8_t(group)); }
    // Takes two calls: with null `triples` it stores the number of points, and with a buffer it
    // reads the count back from the caller and fills three floats for each. With one point the
    // second call writes 100, 101 and 102.
    scx::ResultCode GetPointList(uint32_t* count, float* triples) override {
        if (triples)
            for (uint32_t i = 0; i < 3 * *count; ++i) triples[i] = 100.0f + float(i);
        else
            *count = points;
        return scx::ResultOk;
    }
    scx::ResultCode GetShapePoints(uint32_t count, float* triples) override {
        // Keeps the count that was asked for, so a test can check it after the call.
        shapeCount = count;
        for (uint32_t i = 0; i < 3 * count; ++i) triples[i] = 200.0f + float(i);
        return scx::ResultOk;
    }
    uint32_t listMode = 0;
    uint32_t points = 1;
    uint32_t shapeCount = 0;
};

// Offers the tag, point and curve interfaces whatever its type, so a caller has to go by GetType
// to know which one applies.
class FakeGlyphCommand final
    : public scx::Component<FakeGlyphCommand, scx::GlyphCommandInterface, scx::GlyphTagInterface,
                            scx::GlyphPointInterface, scx::GlyphCurveInterface> {
public:
    explicit FakeGlyphCommand(uint32_t commandType) : type(commandType) {}
    scx::ResultCode GetType(uint32_t* out) override { return scx::CopyOut(out, type); }
    scx::ResultCode GetTag(double* first, double* second, uint32_t* value) override {
        *first = 1.5;
        *second = 2.5;
        *value = 7;
        return scx::ResultOk;
    }
    scx::ResultCode GetPoint(double* x, double* y) override {
        *x = 0.5;
        *y = -0.5;
        return scx::ResultOk;
    }
    scx::ResultCode GetCurve(double* values6) override {
        // The six values are 0 to 5 in order, which shows up a swapped pair of coordinates.
        for (int i = 0; i < 6; ++i) values6[i] = i;
        return scx::ResultOk;
    }
    uint32_t type;
};

// Setting g answers g (a float g + 0.5 for g4 and g7); the switches g1 and g6 are 1.
class FakeGlyph final : public FakeModifier<FakeGlyph, scx::GlyphModifierInterface> {
public:
    ~FakeGlyph() {
        // Gives up the one reference held on each command; null entries are allowed in the list
        // and skipped here.
        for (scx::ComponentBase* command : commands)
            if (command) command->Release();
    }
    scx::ResultCode GetWord(uint32_t setting, uint32_t* out) override {
        // Setting 3 gives 103, for example, while 1 and 6 give 1.
        return scx::CopyOut(out, setting == 1 || setting == 6 ? 1u : setting + 100);
    }
    scx::ResultCode GetFloat(uint32_t setting, float* out) override { return scx::CopyOut(out, float(setting) + 0.5f); }
    scx::ResultCode GetCommandCount(uint32_t* out, bool* hasList) override {
        *hasList = withList;
        return scx::CopyOut(out, uint32_t(commands.size()));
    }
    scx::ResultCode GetCommand(uint32_t index, scx::ComponentBase** out) override {
        // An index past the end throws from at(). A null entry comes back as null with ResultOk,
        // and any other command carries a new reference that the caller must release.
        scx::ComponentBase* command = commands.at(index);
        if (command) command->AddRef();
        *out = command;
        return scx::ResultOk;
    }
    bool withList = true;
    std::vector<scx::ComponentBase*> commands;  // each held once
};

// A mesh of one face over three positions, one normal and `texCoords` coordinates in no layer.
class FakeMeshGenerator final : public FakeModifier<FakeMeshGenerator, scx::MeshGeneratorInterface> {
public:
    scx::ResultCode GetMeshDescription(scx::MeshDescription* out) override {
        *out = scx::MeshDescription();
        // Fields not set here keep the defaults from the fresh description.
        out->faceCount = 1;
        out->positionCount = 3;
        out->normalCount = 1;
        // Five coordinates are announced for layer 0 although GetTexCoord answers null for every
        // index.
        out->texCoordCounts[0] = 5;
        return scx::ResultOk;
    }
    scx::ResultCode GetFaceRecord(uint32_t face, scx::MeshFaceRecord* out) override {
        if (face >= 1) return scx::ResultOutOfRange;
        *out = scx::MeshFaceRecord();
        // The face uses positions 0, 1 and 2 in order; the record's remaining fields, shaderId
        // apart, stay at their defaults.
        for (uint32_t c = 0; c < 3; ++c) out->position[c] = c;
        out->shaderId = 4;
        return scx::ResultOk;
    }
    // The pointer leads into this object's own array, three floats per position, so index 2 starts
    // at element 6. It is valid only while the generator lives.
    const float* GetPosition(uint32_t index) override { return index < 3 ? &positions[3 * index] : nullptr; }
    const float* GetNormal(uint32_t index) override { return index < 1 ? normal : nullptr; }
    const float* GetDiffuseColour(uint32_t) override { return nullptr; }
    const float* GetTexCoord(uint32_t, uint32_t) override { return nullptr; }

    float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    float normal[3] = {0, 0, 1};
};

}  // namespace w3d_test
