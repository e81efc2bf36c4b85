#include "scx/animation/bone_names.h"

namespace scx {
namespace {

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

const char* NarrowName(const SharedText& name) {
    if (name.IsNarrowCurrent()) return name.Narrow();
    if (!name.IsWideCurrent()) return name.Buffer() ? "" : nullptr;
    // Converted in the shared buffer itself, so every holder of the name sees the narrow form.
    SharedText shared = name;
    return Succeeded(shared.SyncNarrow()) ? name.Narrow() : nullptr;
}

bool SameNameIgnoringCase(const SharedText& a, const SharedText& b) {
    const char* left = NarrowName(a);
    const char* right = NarrowName(b);
    if (!left || !right) return false;
    for (; *left && FoldCase(*left) == FoldCase(*right); ++left, ++right) {
    }
    return FoldCase(*left) == FoldCase(*right);
}

}  // namespace scx
