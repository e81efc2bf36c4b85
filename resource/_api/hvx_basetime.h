#pragma once
// A time as numerator / denominator, computed in the library.

namespace hvx {

struct BaseTime {
    float numerator = 0.0f;
    float denominator = 1.0f;

    // Whole milliseconds over 1000, reduced.
    static BaseTime FromSeconds(double seconds);
    float ToSeconds() const;
    // Divides both parts by their greatest common divisor; a part below 0.001 gives 0 / 1.
    void Reduce();
};

}  // namespace hvx
