#pragma once
// PrimitiveModifier: what the primitive generator modifiers (plane, box, sphere, cylinder) share.
// Each owns a shape record, regenerates its mesh group when a parameter changed and hands it to its
// model data; its second face, PrimitiveParameterInterface, chooses the faces shown.

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/scene/modifier_base.h"
#include "scx/scene/primitive_generator.h"
#include "scx/scene/primitive_shape.h"

namespace scx {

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

// `Interface` begins with ModifierInterface; `Shape` is the shape record the modifier owns.
template <typename Interface, typename Shape>
class PrimitiveModifier : public ModifierBase<Interface>, public PrimitiveParameterInterface {
public:
    static constexpr const ComponentGuid& kIid = Interface::kIid;

    // Ties the modifier to the scene graph, makes its model data and builds the first group. A
    // failing build is answered after the model data has taken the (possibly absent) group.
    ResultCode Initialize(SceneGraphInterface* sceneGraph) override;
    // Regenerates first when changed.
    ModelDataInterface* GetModelData() override {
        if (changed_) Regenerate();
        return ModifierBase<Interface>::GetModelData();
    }
    // Regenerates when changed (a failing build is answered), then hands the model data on to the
    // next modifier or settles it.
    ResultCode Update(NodeInterface* modelNode, ModifierParamInterface* parameterChain) override;

    ResultCode SetSides(uint8_t sides) override {
        if (sides > primitive_sides::kBoth) return ResultOutOfRange;
        MarkChanged();
        shape_.sides = sides;
        return ResultOk;
    }
    ResultCode GetSides(uint32_t* out) override { return CopyOut(out, shape_.sides); }
    uint32_t GetOrientation() override { return shape_.orientation; }
    void SetOrientation(uint32_t orientation) override { shape_.orientation = orientation; }

    // 1 while a parameter changed since the last regeneration.
    uint32_t IsChanged() const { return changed_; }

protected:
    PrimitiveModifier() = default;
    ~PrimitiveModifier() { ReleaseAndClear(generator_); }

    // The faces the modifier answers besides its own interface and IID_ComponentBase.
    void* PrimitiveFace(const ComponentGuid& id) {
        if (ComponentGuid::Equals(id, ModifierInterface::kIid) || ComponentGuid::Equals(id, SceneResourceInterface::kIid))
            return static_cast<Interface*>(this);
        if (ComponentGuid::Equals(id, PrimitiveParameterInterface::kIid))
            return static_cast<PrimitiveParameterInterface*>(this);
        return nullptr;
    }

    // Stores a parameter; only a different value marks the model changed. Needs the model data.
    template <typename T>
    ResultCode Change(T& stored, T value) {
        if (!this->modelData_) return ResultNotInitialized;
        if (value != stored) {
            MarkChanged();
            stored = value;
        }
        return ResultOk;
    }

    Shape shape_;

private:
    // Model change bits a new group raises, and the one a parameter raises.
    static constexpr uint32_t kRegeneratedChanges = 0x6B;
    static constexpr uint32_t kParameterChange = 1;

    void MarkChanged() {
        changed_ = 1;
        if (this->modelData_) this->modelData_->AddChangeFlags(kParameterChange);
    }
    // Builds a new group and gives it to the model data, which frees the one it held.
    ResultCode Regenerate();

    uint32_t changed_ = 1;
    PrimitiveGeneratorInterface* generator_ = nullptr;
};

template <typename Interface, typename Shape>
ResultCode PrimitiveModifier<Interface, Shape>::Initialize(SceneGraphInterface* sceneGraph) {
    if (!sceneGraph) return ResultInvalidPointer;
    ResultCode result = this->stampBase_.Initialize(sceneGraph);
    if (Failed(result)) return result;
    result = sceneGraph->GetMeshFactory(&shape_.factory);
    if (Failed(result)) return result;

    ReleaseAndClear(this->modelData_);
    result = CreateComponent(clsid::CSCXModelData, &this->modelData_);
    if (Failed(result)) return result;
    this->modelData_->SetOwner(this);
    ReleaseAndClear(generator_);
    result = CreateComponent(clsid::CSCXPrimitiveGenerator, &generator_);
    if (Failed(result)) return result;

    CoreServicesInterface* core = nullptr;
    result = sceneGraph->GetCoreServices(&core);
    if (Failed(result)) return result;
    int32_t orientation = 0;
    if (Succeeded(core->GetSetting(&orientation))) shape_.orientation = uint32_t(orientation);
    core->Release();
    return Regenerate();
}

template <typename Interface, typename Shape>
ResultCode PrimitiveModifier<Interface, Shape>::Regenerate() {
    if (!this->modelData_ || !generator_) return ResultNotInitialized;
    const ResultCode generated = generator_->Generate(&shape_);
    const ResultCode handed = this->modelData_->SetMeshGroup(shape_.group, this->stampBase_.SceneGraph());
    this->modelData_->AddChangeFlags(kRegeneratedChanges);
    this->modelData_->InvalidateBounds();
    changed_ = 0;
    return Failed(generated) ? generated : handed;
}

template <typename Interface, typename Shape>
ResultCode PrimitiveModifier<Interface, Shape>::Update(NodeInterface* modelNode,
                                                       ModifierParamInterface* parameterChain) {
    const ResultCode regenerated = changed_ ? Regenerate() : ResultOk;
    if (Failed(regenerated)) return regenerated;
    if (!this->next_) return ModifierBase<Interface>::Update(modelNode, parameterChain);
    this->next_->SetModelData(this->modelData_);
    return this->next_->Update(modelNode, parameterChain);
}

}  // namespace scx
