#pragma once
// The shader set's random generator: next = (seed x 69069 + 69069) AND 0x7fffffff.

#include <cstdint>
#include <mutex>

namespace vaporel {

class RandomGenerator {
public:
    static constexpr int32_t kDefaultSeed = 100;

    RandomGenerator() { Seed(kDefaultSeed); }

    // Sets the seed and drops a pending Gaussian spare.
    void Seed(int32_t seed);
    // Uniform in [0, 1).
    double Uniform();
    // Uniform in [-1, 1).
    double Signed();
    // A normal deviate scaled by 0.18; values come in pairs, the second kept as the spare.
    double Gaussian();

private:
    void Step();

    int32_t seed_;
    int32_t hasSpare_;
    float spare_;
};

// The generator the render threads share: each draw, a Gaussian pair with its spare included, is
// taken under one lock, so a single thread sees the sequence of a plain generator.
class SharedGenerator {
public:
    void Seed(int32_t seed);
    double Uniform();
    double Signed();
    double Gaussian();

private:
    std::mutex mutex_;
    RandomGenerator generator_;
};

// The library's shared generator (seed 100 until the start seeds it).
SharedGenerator& SharedRandomGenerator();

}  // namespace vaporel
