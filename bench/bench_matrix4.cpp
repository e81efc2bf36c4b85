/*
 * Times four matrix operations on fixed inputs: composing a matrix from its parts, two forms of
 * product, and taking a matrix apart again. The inputs are built once before each timed loop from
 * the same rotation, and results go to DoNotOptimize so that the compiler cannot drop the work as
 * unused.
 */
#include <benchmark/benchmark.h>

#include "scx/foundation/cached_transform.h"
#include "scx/foundation/matrix4.h"

namespace {

scx::Quaternion SomeRotation() { return scx::Quaternion::FromEulerXYZ({0.4f, -1.1f, 2.3f}); }

// Translation x rotation x scale, as a cached transform rebuilds its matrix.
void BM_ComposeTranslationRotationScale(benchmark::State& state) {
    scx::CachedTransform transform;
    transform.SetRotation(SomeRotation());
    transform.scale = {2.0f, 0.5f, 3.0f};
    transform.matrix.translation = {1.0f, 2.0f, 3.0f, 1.0f};
    for (auto _ : state) {
        // Marks the matrix as stale on each pass, so that the call below is asked for a rebuild
        // and not for the result of the pass before.
        transform.matrixValid = false;
        transform.UpdateMatrix();
        benchmark::DoNotOptimize(transform.matrix);
    }
}
BENCHMARK(BM_ComposeTranslationRotationScale);

// Matrices made here differ in their x translation alone, for instance 1 and -4 for the two
// factors of the products.
scx::Matrix4 SomeMatrix(float offset) {
    scx::Matrix4 m;
    m.SetRotation(SomeRotation());
    m.ScaleAxes(2.0f, 0.5f, 3.0f);
    m.translation = {offset, 2.0f, 3.0f, 1.0f};
    return m;
}

void BM_Multiply(benchmark::State& state) {
    const scx::Matrix4 a = SomeMatrix(1.0f);
    const scx::Matrix4 b = SomeMatrix(-4.0f);
    scx::Matrix4 product;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        product.Multiply(a, b);
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(BM_Multiply);

void BM_MultiplyAffine(benchmark::State& state) {
    const scx::Matrix4 a = SomeMatrix(1.0f);
    const scx::Matrix4 b = SomeMatrix(-4.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(a.MultiplyAffine(b));
    }
}
BENCHMARK(BM_MultiplyAffine);

void BM_Decompose(benchmark::State& state) {
    const scx::Matrix4 m = SomeMatrix(1.0f);
    scx::Vector3 translation, scale;
    scx::Quaternion rotation;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(m.Decompose(&translation, &rotation, &scale));
        benchmark::DoNotOptimize(rotation);
    }
}
BENCHMARK(BM_Decompose);

}  // namespace
