#include "shader_Bump.h"

#include <algorithm>

namespace vaporel {

double FootprintExtent(const Vector (&points)[4]) {
    double extent = 0.0;
    for (float Vector::*axis : {&Vector::x, &Vector::y, &Vector::z}) {
        double low = points[0].*axis, high = low;
        for (const Vector& point : points) {
            low = std::min(low, double{point.*axis});
            high = std::max(high, double{point.*axis});
        }
        extent += std::abs(0.5 * (high - low));
    }
    return extent;
}

}  // namespace vaporel
