/*
 * Produces repeatable pseudo-random numbers: a uniform or signed draw advances the seed once, and
 * Gaussian draws are built from signed ones. The sequence therefore depends on the seed and on the
 * order of calls. SharedGenerator wraps the same draws in a lock.
 */
#include "shader_Random.h"

#include <cmath>

namespace vaporel {
namespace {
constexpr double kTwoToMinus31 = 1.0 / 2147483648.0;
constexpr double kGaussianScale = 0.18;
}  // namespace

void RandomGenerator::Seed(int32_t seed) {
    seed_ = seed;
    hasSpare_ = 0;
    spare_ = 0.0f;
}

void RandomGenerator::Step() {
    // Unsigned arithmetic lets the product wrap, and the mask keeps the seed non-negative. Seed
    // 100 gives 6975969, so Uniform returns about 0.00325.
    const uint32_t next = static_cast<uint32_t>(seed_) * 69069u + 69069u;
    seed_ = static_cast<int32_t>(next & 0x7fffffffu);
}

double RandomGenerator::Uniform() {
    Step();
    return seed_ * kTwoToMinus31;
}

double RandomGenerator::Signed() {
    Step();
    return 2.0 * (seed_ * kTwoToMinus31) - 1.0;
}

double RandomGenerator::Gaussian() {
    if (hasSpare_) {
        hasSpare_ = 0;
        return spare_ * kGaussianScale;
    }
    double x, y, s;
    do {
        x = Signed();
        y = Signed();
        s = x * x + y * y;
    } while (s >= 1.0 || s == 0.0);
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    spare_ = static_cast<float>(x * f);
    hasSpare_ = 1;
    return y * f * kGaussianScale;
}

void SharedGenerator::Seed(int32_t seed) {
    std::lock_guard lock(mutex_);
    generator_.Seed(seed);
}

double SharedGenerator::Uniform() {
    std::lock_guard lock(mutex_);
    return generator_.Uniform();
}

double SharedGenerator::Signed() {
    std::lock_guard lock(mutex_);
    return generator_.Signed();
}

double SharedGenerator::Gaussian() {
    std::lock_guard lock(mutex_);
    return generator_.Gaussian();
}

SharedGenerator& SharedRandomGenerator() {
    static SharedGenerator shared;
    return shared;
}

}  // namespace vaporel
