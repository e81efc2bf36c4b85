#pragma once
// The state every scene node of the process shares, without locks (all node work runs on one
// thread): the transform counter, the registry of observer pairs, the model scratch list of the
// collection walks and their traversal cursor.

#include <cstdint>

#include "scx/foundation/component.h"

namespace scx {

class NodeInterface;

// Raised by one at every local change of any node; a node's world matrix is up to date while its
// check mark equals it.
uint32_t TransformCounter();
// Raises the counter and answers its new value.
uint32_t AdvanceTransformCounter();

// Registers `observer` to be told (ObservedGone) when `observed` goes away. False, with every pair
// registered before kept, when the registry cannot grow.
bool RegisterObserver(NodeInterface* observer, ComponentBase* observed);
// Removes the first pair {observer, observed}; the last pair takes its place.
void UnregisterObserver(NodeInterface* observer, ComponentBase* observed);
// Calls ObservedGone(observed) once on the observer of every pair that observes `observed` and is
// still registered when its turn comes; observers may add and remove pairs meanwhile, and let go of
// objects that end and take their own pairs along.
void TellObserversGone(ComponentBase* observed);
uint32_t RegisteredPairCount();

// The model nodes a collection walk gathers (no references held).
void EmptyScratchModels();
// False when the list cannot grow.
bool AppendScratchModel(NodeInterface* model);
uint32_t ScratchModelCount();
NodeInterface* ScratchModel(uint32_t index);
// The list itself; valid until the list next grows or is freed.
NodeInterface* const* ScratchModels();
// Frees the list's memory (the scene graph does so when it goes).
void FreeScratchModels();

// A scene graph's Stamp or SetPriority over its palettes, during which nothing in any scene
// changes: a node's subtree reached whole by it needs no second walk from the node's own entry.
// The number of the one running on this thread, or 0 outside them.
uint32_t PaletteWalkNumber();
class PaletteWalkScope {
public:
    PaletteWalkScope();
    ~PaletteWalkScope();
    PaletteWalkScope(const PaletteWalkScope&) = delete;
    PaletteWalkScope& operator=(const PaletteWalkScope&) = delete;

private:
    uint32_t outer_;
};

// The next sibling a collection walk visits: each node leaves its own next sibling here.
NodeInterface*& TraversalCursor();

// Back to the state of a freshly loaded library: counter 0, registry and scratch list freed.
void ResetNodeGlobalsForTests();

}  // namespace scx
