#include "scx/scene/node_globals.h"

#include <atomic>

#include "scx/scene/node_interface.h"
#include "scx/scene/observer_index.h"

namespace scx {
namespace {

struct ObserverPair {
    NodeInterface* observer;
    ComponentBase* observed;
    bool untold;  // to be told that `observed` goes away, by the TellObserversGone running
};

constexpr uint32_t kRegistryFirstCapacity = 10;
constexpr uint32_t kScratchFirstCapacity = 32;

uint32_t g_transformCounter = 0;

ObserverPair* g_pairs = nullptr;
uint32_t g_pairCount = 0;
uint32_t g_pairCapacity = 0;
uint32_t g_pairRemovals = 0;
ObserverIndex g_pairIndex;

NodeInterface** g_scratch = nullptr;
uint32_t g_scratchCount = 0;
uint32_t g_scratchCapacity = 0;

NodeInterface* g_cursor = nullptr;

// Resizes a hook-allocated array to `capacity` elements; false (array unchanged) when it cannot.
template <typename T>
bool Resize(T*& array, uint32_t& capacity, uint64_t wanted) {
    if (wanted > UINT32_MAX) return false;
    auto* resized = static_cast<T*>(ReallocateHook(array, size_t(wanted) * sizeof(T)));
    if (!resized) return false;
    array = resized;
    capacity = uint32_t(wanted);
    return true;
}

template <typename T>
void FreeArray(T*& array, uint32_t& count, uint32_t& capacity) {
    FreeHook(array);
    array = nullptr;
    count = capacity = 0;
}

}  // namespace

uint32_t TransformCounter() { return g_transformCounter; }

uint32_t AdvanceTransformCounter() { return ++g_transformCounter; }

bool RegisterObserver(NodeInterface* observer, ComponentBase* observed) {
    // The registry doubles (from 10 pairs), so that registering every node of a large scene copies
    // the pairs a bounded number of times.
    if (g_pairCount == g_pairCapacity &&
        !Resize(g_pairs, g_pairCapacity, g_pairCapacity ? 2 * uint64_t(g_pairCapacity) : kRegistryFirstCapacity))
        return false;
    g_pairIndex.Add(observer, observed, g_pairCount);
    g_pairs[g_pairCount++] = {observer, observed, false};
    return true;
}

// The position of the first pair {observer, observed}, or g_pairCount when there is none.
uint32_t ScanForPair(const void* observer, const void* observed) {
    uint32_t position = 0;
    while (position < g_pairCount && (g_pairs[position].observer != observer || g_pairs[position].observed != observed))
        ++position;
    return position;
}

// The index learns where a pair registered once now stands.
void PlaceInIndex(const void* observer, const void* observed, uint32_t position) {
    uint32_t indexed = 0;
    if (g_pairIndex.Count(observer, observed, &indexed) == 1) g_pairIndex.Move(observer, observed, position);
}

void UnregisterObserver(NodeInterface* observer, ComponentBase* observed) {
    uint32_t i = 0;
    const uint32_t registered = g_pairIndex.Lost() ? 2 : g_pairIndex.Count(observer, observed, &i);
    if (registered == 0) return;
    if (registered > 1) i = ScanForPair(observer, observed);
    if (i == g_pairCount) return;
    g_pairIndex.Remove(observer, observed);
    g_pairs[i] = g_pairs[--g_pairCount];
    if (i < g_pairCount) PlaceInIndex(g_pairs[i].observer, g_pairs[i].observed, i);
    // A pair registered twice that is now there once: the index learns where the other one stands.
    if (registered == 2 && !g_pairIndex.Lost()) PlaceInIndex(observer, observed, ScanForPair(observer, observed));
    ++g_pairRemovals;
    if (g_pairCount == 0) {
        FreeArray(g_pairs, g_pairCount, g_pairCapacity);
        g_pairIndex.Free();
    }
}

void TellObserversGone(ComponentBase* observed) {
    if (!g_pairIndex.Lost() && g_pairIndex.Observers(observed) == 0) return;
    for (uint32_t i = 0; i < g_pairCount; ++i)
        if (g_pairs[i].observed == observed) g_pairs[i].untold = true;
    uint32_t i = 0;
    while (i < g_pairCount) {
        ObserverPair& pair = g_pairs[i];
        if (pair.observed != observed || !pair.untold) {
            ++i;
            continue;
        }
        pair.untold = false;
        NodeInterface* const told = pair.observer;
        const uint32_t removals = g_pairRemovals;
        told->ObservedGone(observed);
        // The usual answer removes the told pair and moves the last one into its place. Anything
        // else (an observer letting go of objects that then end and leave too) may have moved an
        // untold pair below this position: look again from the start.
        const bool toldPairMoved = i >= g_pairCount || g_pairs[i].observer != told ||
                                   g_pairs[i].observed != observed || g_pairs[i].untold;
        if (g_pairRemovals != removals && !(g_pairRemovals == removals + 1 && toldPairMoved)) i = 0;
    }
}

uint32_t RegisteredPairCount() { return g_pairCount; }

void EmptyScratchModels() { g_scratchCount = 0; }

bool AppendScratchModel(NodeInterface* model) {
    if (g_scratchCount == g_scratchCapacity &&
        !Resize(g_scratch, g_scratchCapacity, g_scratchCapacity ? 2 * uint64_t(g_scratchCapacity) : kScratchFirstCapacity))
        return false;
    g_scratch[g_scratchCount++] = model;
    return true;
}

uint32_t ScratchModelCount() { return g_scratchCount; }

NodeInterface* ScratchModel(uint32_t index) { return index < g_scratchCount ? g_scratch[index] : nullptr; }

NodeInterface* const* ScratchModels() { return g_scratch; }

void FreeScratchModels() { FreeArray(g_scratch, g_scratchCount, g_scratchCapacity); }

namespace {

thread_local uint32_t t_paletteWalk = 0;
std::atomic<uint32_t> g_paletteWalksBegun{0};  // numbers are unique across threads

}  // namespace

uint32_t PaletteWalkNumber() { return t_paletteWalk; }

PaletteWalkScope::PaletteWalkScope() : outer_(t_paletteWalk) {
    uint32_t number = ++g_paletteWalksBegun;
    if (number == 0) number = ++g_paletteWalksBegun;
    t_paletteWalk = number;
}

PaletteWalkScope::~PaletteWalkScope() { t_paletteWalk = outer_; }

NodeInterface*& TraversalCursor() { return g_cursor; }

void ResetNodeGlobalsForTests() {
    g_transformCounter = 0;
    FreeArray(g_pairs, g_pairCount, g_pairCapacity);
    g_pairIndex.Free();
    FreeScratchModels();
    g_cursor = nullptr;
}

}  // namespace scx
