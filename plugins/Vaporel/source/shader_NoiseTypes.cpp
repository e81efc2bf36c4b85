/*
 * Finds the finite-difference step of a noise type's bump and tells from two lists of exceptions
 * which values a type reads. ScaledBumpStep picks the type's row, BaseStepAt interpolates it at
 * the detail, and only the scaled result is narrowed to float. The tables are constant, so each
 * answer depends on the arguments alone.
 */
#include "shader_NoiseTypes.h"

#include <algorithm>
#include <array>

namespace vaporel {
namespace {

// A type's base step at details 0, 5 and 12 (linear between them) and above 12.
struct BaseStep {
    float atDetail0, atDetail5, atDetail12, above12;
};

constexpr int32_t kConstantNoise = 27;
constexpr BaseStep kBaseSteps[31] = {
    {0.45f, 0.45f, 0.45f, 0.45f},      // 1
    {0.25f, 0.02f, 0.005f, 0.005f},    // 2
    {0.25f, 0.05f, 0.01f, 0.01f},      // 3
    {0.11f, 0.03f, 0.01f, 0.01f},      // 4
    {0.25f, 0.05f, 0.01f, 0.01f},      // 5
    {0.08f, 0.012f, 0.004f, 0.004f},   // 6
    {0.2f, 0.025f, 0.005f, 0.005f},    // 7
    {0.03f, 0.03f, 0.03f, 0.03f},      // 8
    {0.08f, 0.02f, 0.005f, 0.005f},    // 9
    {0.08f, 0.04f, 0.01f, 0.01f},      // 10
    {0.1f, 0.05f, 0.01f, 0.01f},       // 11
    {0.2f, 0.04f, 0.015f, 0.015f},     // 12
    {0.12f, 0.025f, 0.01f, 0.01f},     // 13
    {0.18f, 0.07f, 0.04f, 0.03f},      // 14
    {0.18f, 0.04f, 0.01f, 0.01f},      // 15
    {0.07f, 0.03f, 0.0005f, 0.0005f},  // 16
    {0.1f, 0.05f, 0.05f, 0.05f},       // 17
    {0.05f, 0.025f, 0.0125f, 0.012f},  // 18
    {0.3f, 0.3f, 0.3f, 0.3f},          // 19
    {0.1f, 0.1f, 0.1f, 0.1f},          // 20
    {0.1f, 0.1f, 0.1f, 0.1f},          // 21
    {0.1f, 0.1f, 0.1f, 0.1f},          // 22
    {0.1f, 0.05f, 0.01f, 0.01f},       // 23
    {0.02f, 0.02f, 0.02f, 0.02f},      // 24
    {0.15f, 0.15f, 0.15f, 0.15f},      // 25
    {0.15f, 0.15f, 0.15f, 0.15f},      // 26
    {},                                // 27: the current step
    {0.08f, 0.03f, 0.015f, 0.015f},    // 28
    {0.02f, 0.02f, 0.02f, 0.02f},      // 29
    {0.02f, 0.02f, 0.02f, 0.02f},      // 30
    {0.02f, 0.02f, 0.02f, 0.02f},      // 31
};

// The types without a detail value, and those without the option.
constexpr std::array kNoDetail = {1, 19, 20, 21, 22, 23, 24, 25, 26};
constexpr std::array kNoOption = {18, 24};

// The clamp holds the result between the two ends, which is how a negative detail gets the step of
// detail 0.
double Between(float from, float to, double u) { return from + std::clamp(u, 0.0, 1.0) * (double{to} - from); }

// For example, type 2 at detail 2.5 has u = 0.5 and gives 0.25 + 0.5 x (0.02 - 0.25) = 0.135.
double BaseStepAt(const BaseStep& row, double detail) {
    // The second piece's factor is the float nearest 1/7.
    if (detail <= 5.0) return Between(row.atDetail0, row.atDetail5, detail * 0.2);
    // At detail 12 the product is just above 1 (7 x 0.142857149), and the clamp in Between keeps
    // the step from passing the row's value there.
    if (detail <= 12.0) return Between(row.atDetail5, row.atDetail12, (detail - 5.0) * 0.142857149);
    // Types 14 and 18 jump here: type 14 goes from 0.04 at detail 12 to 0.03 just above it. A
    // not-a-number detail also ends here, as it fails both comparisons.
    return row.above12;
}

}  // namespace

float ScaledBumpStep(int32_t noiseType, float detail, float scale, float current) {
    // The range test guards the index noiseType - 1. Type 27 must stay out as well, because its
    // empty row would make the step 0.
    const bool tabled = noiseType >= 1 && noiseType <= 31 && noiseType != kConstantNoise;
    const double base = tabled ? BaseStepAt(kBaseSteps[noiseType - 1], detail) : double{current};
    return static_cast<float>(base * scale);
}

// The list names the exceptions, so a type outside 1 to 31 answers true.
bool NoiseTypeTakesDetail(int32_t noiseType) { return std::ranges::find(kNoDetail, noiseType) == kNoDetail.end(); }

bool NoiseTypeTakesOption(int32_t noiseType) { return std::ranges::find(kNoOption, noiseType) == kNoOption.end(); }

}  // namespace vaporel
