#pragma once
// CSCXPlaneGenerator: the modifier that makes a flat grid model, the scene's default model. It
// regenerates its mesh group when a parameter changed and hands it to its model data.

#include "scx/scene/modifier_base.h"
#include "scx/scene/primitive_generator.h"
#include "scx/scene/primitive_shape.h"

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

// Which faces a primitive shows: 0 front, 1 back, 2 both; and its orientation code.
class PrimitiveParameterInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("86CBA5FE-7A61-4E03-9607-AAF81210FEC3");

    virtual ResultCode SetSides(uint8_t sides) = 0;
    virtual ResultCode GetSides(uint32_t* out) = 0;
    virtual uint32_t GetOrientation() = 0;
    // Takes effect at the next regeneration.
    virtual void SetOrientation(uint32_t orientation) = 0;

protected:
    ~PrimitiveParameterInterface() = default;
};

class CSCXPlaneGenerator final
    : public Component<CSCXPlaneGenerator, ModifierBase<PlaneGeneratorInterface>, PrimitiveParameterInterface> {
public:
    CSCXPlaneGenerator() { shape_.sides = primitive_sides::kBoth; }
    ~CSCXPlaneGenerator();

    void* ExtraFace(const ComponentGuid& id);

    // Ties the plane to the scene graph, makes its model data and builds the first group. A
    // failing build is answered after the model data has taken the (possibly absent) group.
    ResultCode Initialize(SceneGraphInterface* sceneGraph) override;
    // Regenerates first when changed.
    ModelDataInterface* GetModelData() override;
    // Regenerates when changed (a failing build is answered), then hands the model data on to the
    // next modifier or settles it.
    ResultCode Update(NodeInterface* modelNode, ModifierParamInterface* parameterChain) override;

    float GetWidth() override { return shape_.width; }
    ResultCode SetWidth(float width) override { return Change(shape_.width, width); }
    float GetLength() override { return shape_.length; }
    ResultCode SetLength(float length) override { return Change(shape_.length, length); }
    uint32_t GetWidthVertices() override { return shape_.widthVertices; }
    ResultCode SetWidthVertices(uint32_t count) override { return Change(shape_.widthVertices, count); }
    uint32_t GetLengthVertices() override { return shape_.lengthVertices; }
    ResultCode SetLengthVertices(uint32_t count) override { return Change(shape_.lengthVertices, count); }

    ResultCode SetSides(uint8_t sides) override;
    ResultCode GetSides(uint32_t* out) override;
    uint32_t GetOrientation() override { return shape_.orientation; }
    void SetOrientation(uint32_t orientation) override { shape_.orientation = orientation; }

    // 1 while a parameter changed since the last regeneration.
    uint32_t IsChanged() const { return changed_; }

private:
    template <typename T>
    ResultCode Change(T& stored, T value);
    void MarkChanged();
    // Builds a new group and gives it to the model data, which frees the one it held.
    ResultCode Regenerate();

    uint32_t changed_ = 1;
    PrimitiveGeneratorInterface* generator_ = nullptr;
    PlaneShape shape_;
};

template <typename T>
ResultCode CSCXPlaneGenerator::Change(T& stored, T value) {
    if (!modelData_) return ResultNotInitialized;
    if (value != stored) {
        MarkChanged();
        stored = value;
    }
    return ResultOk;
}

ResultCode CreatePlaneGenerator(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
