/*
 * Binds the shared primitive modifier to a plane shape and exposes its width, length and vertex
 * counts. Setters go through Change, which stores the value and marks the plane; the mesh is
 * rebuilt later, when GetModelData or Update finds the mark. Several setters in a row thus cost
 * one rebuild, and the getters, which read the shape record, show new values before the mesh does.
 */
#pragma once
// CSCXPlaneGenerator: the modifier that makes a flat grid model, the scene's default model.

#include "scx/scene/primitive_modifier.h"

namespace scx {

class PlaneGeneratorInterface : public ModifierInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("F32F76FD-BFD1-4A7A-9232-CC998F3C53D7");

    // Setters mark the plane changed when the value differs; without model data (before
    // Initialize) they answer ResultNotInitialized.
    virtual float GetWidth() = 0;
    virtual ResultCode SetWidth(float width) = 0;
    virtual float GetLength() = 0;
    virtual ResultCode SetLength(float length) = 0;
    virtual uint32_t GetWidthVertices() = 0;
    virtual ResultCode SetWidthVertices(uint32_t count) = 0;
    virtual uint32_t GetLengthVertices() = 0;
    virtual ResultCode SetLengthVertices(uint32_t count) = 0;

protected:
    ~PlaneGeneratorInterface() = default;
};

class CSCXPlaneGenerator final
    : public Component<CSCXPlaneGenerator, PrimitiveModifier<PlaneGeneratorInterface, PlaneShape>> {
public:
    // With both sides the generator builds a back and a front mesh; SetSides can narrow this
    // later.
    CSCXPlaneGenerator() { shape_.sides = primitive_sides::kBoth; }

    // Answers the modifier, scene resource and primitive parameter interfaces, and null for other
    // identifiers.
    void* ExtraFace(const ComponentGuid& id) { return PrimitiveFace(id); }

    float GetWidth() override { return shape_.width; }
    ResultCode SetWidth(float width) override { return Change(shape_.width, width); }
    float GetLength() override { return shape_.length; }
    ResultCode SetLength(float length) override { return Change(shape_.length, length); }
    uint32_t GetWidthVertices() override { return shape_.widthVertices; }
    ResultCode SetWidthVertices(uint32_t count) override { return Change(shape_.widthVertices, count); }
    uint32_t GetLengthVertices() override { return shape_.lengthVertices; }
    ResultCode SetLengthVertices(uint32_t count) override { return Change(shape_.lengthVertices, count); }
};

ResultCode CreatePlaneGenerator(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
