#pragma once
// ModifierParamBase: what every modifier-parameter block of a node's chain embeds: the stamp base,
// the next block and the modifier the block belongs to (both counted), and an index.

#include <cstdint>

#include "scx/scene/modifier_base.h"
#include "scx/scene/modifier_param_interface.h"

namespace scx {

template <typename Interface = ModifierParamInterface>
class ModifierParamBase : public WithStampBase<Interface> {
public:
    // Binds this block and every block behind it.
    ResultCode Initialize(SceneGraphInterface* sceneGraph) override {
        const ResultCode result = this->stampBase_.Initialize(sceneGraph);
        if (Failed(result) || !next_) return result;
        return next_->Initialize(sceneGraph);
    }
    ResultCode AppendParameter(ModifierParamInterface* block) override {
        if (!block) return ResultInvalidPointer;
        if (next_) return next_->AppendParameter(block);
        SetNext(block);
        return ResultOk;
    }

    ResultCode GetNextParameter(ModifierParamInterface** out) override {
        if (!out) return ResultInvalidPointer;
        if (next_) next_->AddRef();
        *out = next_;
        return ResultOk;
    }

    void SetNext(ModifierParamInterface* block) { Replace(next_, block); }
    ModifierParamInterface* GetNext() const { return next_; }
    // No reference.
    ModifierInterface* Modifier() const { return modifier_; }
    void SetModifier(ModifierInterface* modifier) { Replace(modifier_, modifier); }
    uint32_t GetIndex() const { return index_; }
    void SetIndex(uint32_t index) { index_ = index; }

protected:
    ~ModifierParamBase() {
        ReleaseAndClear(next_);
        ReleaseAndClear(modifier_);
    }

private:
    template <typename T>
    static void Replace(T*& held, T* replacement) {
        if (held == replacement) return;
        if (replacement) replacement->AddRef();
        ReleaseAndClear(held);
        held = replacement;
    }

    ModifierParamInterface* next_ = nullptr;
    ModifierInterface* modifier_ = nullptr;
    uint32_t index_ = 0;
};

}  // namespace scx
