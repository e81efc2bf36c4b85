#pragma once
// The noise state the library start prepares (tables from seed 665, a host noise object made with
// 21, 2.1, 0.5), and host shading slots that a test replaces for its own scope.

#include <functional>
#include <memory>
#include <vector>

#include "_api_v7/hvx_memory.h"
#include "_api_v7/hvx_shading.h"
#include "shader_NoiseTables.h"
#include "support/host7_fixture.h"

namespace testing_support {

class NoiseTest : public Host7Test {
protected:
    void SetUp() override {
        Host7Test::SetUp();
        vaporel::FillNoiseCellTable(665);
        vaporel::FillNoiseImpulseTable(665);
        vaporel::HostNoiseObject = hvx7::MemAlloc(88);
        hvx7::HostNoiseObjectSetup(vaporel::HostNoiseObject, 21, 2.1f, 0.5f);
    }
    void TearDown() override {
        hvx7::MemFreeAndClear(&vaporel::HostNoiseObject);
        Host7Test::TearDown();
    }
};

// A host slot answered by the test for the scope's lifetime.
template <typename S>
class HostSlotOverride {
public:
    explicit HostSlotOverride(typename S::Function function) : saved_(Table().template Get<S>()) {
        Table().template Set<S>(function);
    }
    ~HostSlotOverride() { Table().template Set<S>(saved_); }
    HostSlotOverride(const HostSlotOverride&) = delete;
    HostSlotOverride& operator=(const HostSlotOverride&) = delete;

private:
    static halvex::v7::FamilyTable& Table() { return hvx7::HostTable(S::kFamily); }
    typename S::Function saved_;
};

// A point a scripted service was asked for; a fractal's octave count stands in its fourth place.
struct Point4 {
    float x, y, z, t;
    bool operator==(const Point4&) const = default;
};

// The host's basic noise services replaced by scripts that record the points they are asked for.
class ScriptedNoiseTest : public NoiseTest {
protected:
    using Script = std::function<float(const Point4&)>;
    static inline Script noise, signedNoise, pointNoise;
    static inline std::function<float(const Point4&, int32_t mode)> fractal;
    static inline std::vector<Point4> noiseCalls, signedCalls, pointCalls, fractalCalls;

    void SetUp() override {
        NoiseTest::SetUp();
        noise = pointNoise = [](const Point4&) { return 0.5f; };
        signedNoise = [](const Point4&) { return 0.0f; };
        fractal = [](const Point4&, int32_t) { return 0.0f; };
        for (auto* calls : {&noiseCalls, &signedCalls, &pointCalls, &fractalCalls}) calls->clear();
        overrides_ = std::make_unique<Overrides>();
    }
    void TearDown() override {
        overrides_.reset();
        NoiseTest::TearDown();
    }

private:
    static float Record(std::vector<Point4>& calls, const Script& script, const Point4& p) {
        calls.push_back(p);
        return script(p);
    }
    static float Noise(float x, float y, float z, float t) { return Record(noiseCalls, noise, {x, y, z, t}); }
    static float Signed(float x, float y, float z, float t) { return Record(signedCalls, signedNoise, {x, y, z, t}); }
    static float Point(float x, float y, float z) { return Record(pointCalls, pointNoise, {x, y, z, 0.0f}); }
    static float Fractal(float x, float y, float z, float, float octaves, int32_t mode) {
        fractalCalls.push_back({x, y, z, octaves});
        return fractal({x, y, z, octaves}, mode);
    }

    struct Overrides {
        HostSlotOverride<halvex::v7::shading::Noise> noise{&Noise};
        HostSlotOverride<halvex::v7::shading::SignedNoise> signedNoise{&Signed};
        HostSlotOverride<halvex::v7::shading::PointNoise> pointNoise{&Point};
        HostSlotOverride<halvex::v7::shading::Fractal> fractal{&Fractal};
    };
    std::unique_ptr<Overrides> overrides_;
};

}  // namespace testing_support
