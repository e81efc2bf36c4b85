/*
 * Stores, compares and copies the part of a gradient that its knot count marks as in use, and
 * steps over stream values that no field takes. The count itself is neither stored nor copied
 * here: ReadKnots takes it from the record, so it must be set before the knots are read. Each
 * reader must follow the order of its writer.
 */
#include "shader_Fields.h"

namespace vaporel::fields {
namespace {

bool InUse(int32_t count) { return count >= 0 && count <= kMaxGradientKnots; }

}  // namespace

bool WriteKnots(hvx7::SerialFile& file, const Gradient& gradient) {
    const int32_t count = gradient.knotCount;
    if (!InUse(count)) return false;
    for (int32_t k = 0; k < count; ++k) {
        const GradientKnot& knot = gradient.knots[k];
        if (!file.WriteVector(knot.color) || !file.WriteReal(knot.position) || !file.WriteReal(knot.midpoint)) {
            return false;
        }
    }
    // The draw order follows all the knots: a count of 2 gives vector, real, real, vector, real,
    // real, long, long.
    for (int32_t k = 0; k < count; ++k) {
        if (!file.WriteLong(gradient.drawOrder[k])) return false;
    }
    return true;
}

bool ReadKnots(hvx7::SerialFile& file, Gradient& gradient) {
    const int32_t count = gradient.knotCount;
    if (!InUse(count)) return false;
    for (int32_t k = 0; k < count; ++k) {
        GradientKnot& knot = gradient.knots[k];
        if (!file.ReadVector(&knot.color) || !file.ReadReal(&knot.position) || !file.ReadReal(&knot.midpoint)) {
            return false;
        }
    }
    for (int32_t k = 0; k < count; ++k) {
        if (!file.ReadLong(&gradient.drawOrder[k])) return false;
    }
    // Runs last, once both the knots and the draw order hold the stored values.
    KeepGradientValid(gradient);
    return true;
}

bool SameKnots(const Gradient& a, const Gradient& b) {
    // Equal counts out of range still compare as different, which keeps the loop inside the
    // arrays.
    if (a.knotCount != b.knotCount || !InUse(a.knotCount)) return false;
    for (int32_t k = 0; k < a.knotCount; ++k) {
        const GradientKnot &x = a.knots[k], &y = b.knots[k];
        if (!SameVector(x.color, y.color) || x.position != y.position || x.midpoint != y.midpoint ||
            a.drawOrder[k] != b.drawOrder[k]) {
            return false;
        }
    }
    return true;
}

void CopyKnots(const Gradient& source, Gradient& destination) {
    // Clamped, not refused: a count of -3 copies nothing, one above the maximum copies the
    // maximum.
    const int32_t count = std::clamp(source.knotCount, 0, kMaxGradientKnots);
    std::copy(source.knots, source.knots + count, destination.knots);
    std::copy(source.drawOrder, source.drawOrder + count, destination.drawOrder);
}

bool WriteSkipped(hvx7::SerialFile& file, const SkippedValues& skipped) {
    for (const char* kind = skipped.kinds; *kind; ++kind) {
        // Any letter but 'v' and 'r' counts as a long, so "lr" writes a long 0, then a real 0.
        const bool written = *kind == 'v'   ? file.WriteVector(Vector{})
                             : *kind == 'r' ? file.WriteReal(0.0f)
                                            : file.WriteLong(0);
        if (!written) return false;
    }
    return true;
}

bool ReadSkipped(hvx7::SerialFile& file, const SkippedValues& skipped) {
    for (const char* kind = skipped.kinds; *kind; ++kind) {
        Vector vector{};
        float real = 0.0f;
        int32_t word = 0;
        // Must choose the same type per letter as WriteSkipped, or the fields after it would be
        // read from the wrong place.
        const bool read = *kind == 'v'   ? file.ReadVector(&vector)
                          : *kind == 'r' ? file.ReadReal(&real)
                                         : file.ReadLong(&word);
        if (!read) return false;
    }
    return true;
}

}  // namespace vaporel::fields
