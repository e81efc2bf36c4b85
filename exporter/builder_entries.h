#pragma once
// Shared steps of the builder operations: the name an operation enters, and a new component
// created by class id, initialised with the scene graph and entered into a palette.

#include <cstdint>

#include "exporter/export_scene_context.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/scene_graph_interface.h"

// Cut to capacity - 16 characters, so that a dot, 13 digits and the terminator always fit.
inline constexpr uint32_t kSuffixRoom = 16;

// `name` cut to capacity - kSuffixRoom characters, followed by "." and the first number n =
// firstNumber, firstNumber + 1, ... that the palette does not know. `destination` holds `capacity` bytes.
scx::ResultCode AppendNumberSuffix(scx::PaletteInterface* palette, char* destination, const char* name,
                                   uint32_t capacity, uint64_t firstNumber);
// `name` when the palette does not know it, else the name cut to capacity - 16 characters followed
// by "." and the first number n = 1, 2, ... that makes it unknown. With `numbers`, the search
// starts at the number last found for the name in that palette, and the number found is noted.
scx::ResultCode MakeUniqueName(scx::PaletteInterface* palette, char* destination, const char* name,
                               uint32_t capacity, SuffixNumbers* numbers = nullptr);

// The name an operation enters into `palette`: the name itself or, with `unique`, made unique there
// (through the builder's `numbers`).
class EntryName {
public:
    scx::ResultCode Prepare(scx::PaletteInterface* palette, const char* name, bool unique, SuffixNumbers* numbers);
    const char* Chars() const { return chars_; }

private:
    char chars_[kBuilderNameCapacity] = {};
};

// A host String as the builder's zero-terminated name, cut to kBuilderNameCapacity - 1 bytes.
class HostNameChars {
public:
    explicit HostNameChars(const hvx::String& name);
    const char* Chars() const { return chars_; }

private:
    char chars_[kBuilderNameCapacity] = {};
};

// A step text and line number printed when that step fails.
struct FailureLine {
    const char* text;
    int line;
};

// Failure lines of entering a component into a palette.
struct PaletteFailureLines {
    FailureLine add;
    FailureLine setResource;
};

// Failure lines of every step of CreateEntry.
struct EntryFailureLines {
    FailureLine create;
    FailureLine initialize;
    PaletteFailureLines palette;
};

// Prints "Failed <step> : Line <n> : Error : <result text>" to standard output.
void PrintBuilderFailure(const FailureLine& step, scx::ResultCode result);

// Adds the name to the palette and sets the component as the entry's resource.
scx::ResultCode EnterIntoPalette(scx::PaletteInterface* palette, const char* name, scx::ComponentBase* component,
                                 uint32_t* outIndex, const PaletteFailureLines* failureLines);

// Creates the component, initialises it with the scene graph, adds the name to the palette and
// sets the component as the entry's resource. With `failureLines`, a failing step is printed. On
// failure the builder's reference is released (out null); an entry already made keeps what it holds.
template <typename Interface>
scx::ResultCode CreateEntry(const scx::ComponentGuid& classId, scx::SceneGraphInterface* sceneGraph,
                            scx::PaletteInterface* palette, const char* name, Interface** outComponent,
                            uint32_t* outIndex, const EntryFailureLines* failureLines = nullptr) {
    *outComponent = nullptr;
    *outIndex = 0;
    Interface* component = nullptr;
    scx::ResultCode result = scx::CreateComponent(classId, &component);
    if (scx::Failed(result)) {
        if (failureLines) PrintBuilderFailure(failureLines->create, result);
        return result;
    }
    result = component->Initialize(sceneGraph);
    if (scx::Failed(result) && failureLines) PrintBuilderFailure(failureLines->initialize, result);
    if (scx::Succeeded(result))
        result = EnterIntoPalette(palette, name, component, outIndex, failureLines ? &failureLines->palette : nullptr);
    if (scx::Failed(result)) {
        component->Release();
        return result;
    }
    *outComponent = component;
    return result;
}

// Hands a component made by an operation to its caller, or releases it when not asked for.
template <typename Interface>
void HandOut(Interface*& component, Interface** out) {
    if (out)
        *out = component;
    else if (component)
        component->Release();
    component = nullptr;
}
