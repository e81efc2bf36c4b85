#pragma once
// The modifier chain that produces a model's geometry: ModifierInterface, answered by every
// modifier, and ModifierBase, which implements it over the chain links, the input model data and
// the chain index. Stamping and priorities reach the shaders that the model's styles use, and
// drawing hands the model data's meshes to those shaders.

#include <cstdint>

#include "scx/foundation/scene_resource.h"
#include "scx/scene/model_data.h"
#include "scx/scene/modifier_drawing.h"

namespace scx {

class NodeInterface;
class ModifierParamInterface;

class ModifierInterface : public SceneResourceInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("40E6EB2F-8771-40EE-9DAC-4113DE3FCBBA");

    // Appends behind the last modifier of the chain; null: ResultInvalidPointer.
    virtual ResultCode AppendModifier(ModifierInterface* modifier) = 0;
    // With a reference, or null after the last.
    virtual ModifierInterface* GetNextModifier() = 0;
    // Replaces the next modifier and gives it this modifier's model data.
    virtual void SetNextModifier(ModifierInterface* modifier) = 0;
    virtual uint32_t GetModifierValue() = 0;
    virtual void SetModifierValue(uint32_t value) = 0;
    // No reference.
    virtual ResultCode GetSceneGraph(SceneGraphInterface** out) = 0;
    // With a reference, or null.
    virtual ModelDataInterface* GetModelData() = 0;
    virtual void SetModelData(ModelDataInterface* modelData) = 0;
    virtual ResultCode Update(NodeInterface* modelNode, ModifierParamInterface* parameterChain) = 0;
    // Draws the model node's model; the lights and the view reach the shaders unchanged. The base
    // draws its model data with the shaders of the node's style.
    virtual ResultCode Render(SCXRenderLayer* layer, ModelNodeInterface* modelNode,
                              ModifierParamInterface* parameterChain, uint32_t lightCount,
                              LightNodeInterface* const* lights, SCXView* view) = 0;
    virtual ResultCode GetIndex(int32_t* out) = 0;
    virtual ResultCode SetIndex(int32_t index) = 0;
    virtual uint32_t GetFlag() = 0;

protected:
    ~ModifierInterface() = default;
};

// Implements ModifierInterface's operations for `Interface` (ModifierInterface or one that begins
// with it). Kinds override what they add and call the base forms.
template <typename Interface>
class ModifierBase : public WithStampBase<Interface> {
public:
    ResultCode Stamp() override;
    void SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) override;
    ResultCode AppendModifier(ModifierInterface* modifier) override;
    ModifierInterface* GetNextModifier() override {
        if (next_) next_->AddRef();
        return next_;
    }
    void SetNextModifier(ModifierInterface* modifier) override;
    uint32_t GetModifierValue() override { return modifierValue_; }
    void SetModifierValue(uint32_t value) override { modifierValue_ = value; }
    ResultCode GetSceneGraph(SceneGraphInterface** out) override {
        return CopyOut(out, this->stampBase_.SceneGraph());
    }
    ModelDataInterface* GetModelData() override {
        if (modelData_) modelData_->AddRef();
        return modelData_;
    }
    void SetModelData(ModelDataInterface* modelData) override {
        if (modelData) modelData->AddRef();
        ReleaseAndClear(modelData_);
        modelData_ = modelData;
    }
    ResultCode Update(NodeInterface*, ModifierParamInterface*) override {
        if (modelData_) modelData_->SetChangeFlags(0);
        return ResultOk;
    }
    ResultCode Render(SCXRenderLayer* layer, ModelNodeInterface* modelNode, ModifierParamInterface*,
                      uint32_t lightCount, LightNodeInterface* const* lights, SCXView* view) override {
        return DrawWithShaders({layer, modelNode, lightCount, lights, view});
    }
    ResultCode GetIndex(int32_t* out) override {
        return CopyOut(out, index_);
    }
    ResultCode SetIndex(int32_t index) override {
        index_ = index;
        return ResultOk;
    }
    uint32_t GetFlag() override { return flag_; }

protected:
    ModifierBase() = default;
    ~ModifierBase() {
        ReleaseAndClear(modelData_);
        ReleaseAndClear(next_);
    }

    ResultCode DrawWithShaders(const ModelDrawCall& call) {
        return drawing_.Draw(this->stampBase_.SceneGraph(), modelData_, call);
    }

    ModelDataInterface* modelData_ = nullptr;
    ModifierInterface* next_ = nullptr;
    uint32_t flag_ = 0;
    ModifierDrawing drawing_;

private:
    int32_t index_ = -1;
    uint32_t modifierValue_ = 0;
};

// Calls `visit`(shader) for the shader of every mesh of every style of the model data; shaders
// missing from the palette are skipped. ResultNotInitialized without model data or scene graph.
ResultCode ForEachStyleShader(ModelDataInterface* modelData, SceneGraphInterface* sceneGraph,
                              ResultCode (*visit)(SceneResourceInterface& shader, const void* context),
                              const void* context);

template <typename Interface>
ResultCode ModifierBase<Interface>::Stamp() {
    const ResultCode stamped = this->stampBase_.Stamp();
    if (Failed(stamped)) return stamped;
    return ForEachStyleShader(modelData_, this->stampBase_.SceneGraph(),
                              [](SceneResourceInterface& shader, const void*) { return shader.Stamp(); }, nullptr);
}

template <typename Interface>
void ModifierBase<Interface>::SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) {
    this->stampBase_.SetPriority(priority, recursive, lowerOnly);
    if (recursive != 1) return;
    const uint32_t values[2] = {priority, lowerOnly};
    ForEachStyleShader(
        modelData_, this->stampBase_.SceneGraph(),
        [](SceneResourceInterface& shader, const void* context) {
            const uint32_t* v = static_cast<const uint32_t*>(context);
            shader.SetPriority(v[0], 1, v[1]);
            return ResultOk;
        },
        values);
}

template <typename Interface>
ResultCode ModifierBase<Interface>::AppendModifier(ModifierInterface* modifier) {
    if (!modifier) return ResultInvalidPointer;
    if (!next_) {
        SetNextModifier(modifier);
        return ResultOk;
    }
    ModifierInterface* last = GetNextModifier();
    for (ModifierInterface* after = last->GetNextModifier(); after; after = last->GetNextModifier()) {
        last->Release();
        last = after;
    }
    last->SetNextModifier(modifier);
    last->Release();
    return ResultOk;
}

template <typename Interface>
void ModifierBase<Interface>::SetNextModifier(ModifierInterface* modifier) {
    if (modifier) modifier->AddRef();
    ReleaseAndClear(next_);
    next_ = modifier;
    if (next_) next_->SetModelData(modelData_);
}

}  // namespace scx
