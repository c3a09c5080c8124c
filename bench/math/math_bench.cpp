// Cost of the matrix operations that run for every entity and bone each frame, against a
// plain hand-written 4x4 product loop measured in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include "foundation/math/Math.h"

namespace {

constexpr int kCount = 1024;   // matrices per pass: fits in the first-level caches
constexpr int kPasses = 2000;  // passes per timing
constexpr int kRuns = 5;       // the best run counts

// The baseline: the textbook triple loop over row-major float arrays.
void PlainProduct(float* out, const float* a, const float* b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += b[4 * i + k] * a[4 * k + j];
            out[4 * i + j] = sum;
        }
}

// The same loop with the aliasing question settled for the compiler.
void RestrictProduct(float* __restrict out, const float* __restrict a, const float* __restrict b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += b[4 * i + k] * a[4 * k + j];
            out[4 * i + j] = sum;
        }
}

template <class Body>
double NanosecondsPerOperation(Body body) {
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        for (int pass = 0; pass < kPasses; ++pass) body(pass);
        std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count() / (double(kPasses) * kCount));
    }
    return best;
}

float Checksum(const std::vector<math::Matrix>& ms) {
    float sum = 0;
    for (const auto& m : ms) sum += m.m[0] + m.m[5] + m.m[14];
    return sum;
}

}  // namespace

int main() {
    std::vector<math::Matrix> a(kCount), b(kCount), out(kCount);
    std::vector<math::Transform> transforms(kCount);
    math::srand(1);
    for (int i = 0; i < kCount; ++i) {
        math::Transform& t = transforms[i];
        t.position = math::Vector3(math::RandomSigned() * 100, math::RandomSigned() * 100, math::RandomSigned() * 100);
        t.rotation = math::Quaternion(math::RandomSigned() * 180, math::RandomSigned() * 90, math::RandomSigned() * 180);
        t.scale = math::Vector3(1 + math::RandomUnit(), 1 + math::RandomUnit(), 1 + math::RandomUnit());
        a[i].Compose(t);
        b[i] = math::Compose(transforms[(i * 7) % (i + 1)]);
    }

    double plain = NanosecondsPerOperation([&](int pass) {
        for (int i = 0; i < kCount; ++i) PlainProduct(out[i].m, a[i].m, b[(i + pass) % kCount].m);
    });
    float plainSum = Checksum(out);
    double restricted = NanosecondsPerOperation([&](int pass) {
        for (int i = 0; i < kCount; ++i) RestrictProduct(out[i].m, a[i].m, b[(i + pass) % kCount].m);
    });
    double product = NanosecondsPerOperation([&](int pass) {
        for (int i = 0; i < kCount; ++i) math::Matrix::Multiply(out[i], a[i], b[(i + pass) % kCount]);
    });
    float productSum = Checksum(out);
    double inverse = NanosecondsPerOperation([&](int pass) {
        for (int i = 0; i < kCount; ++i) math::Matrix::Invert(out[i], a[(i + pass) % kCount]);
    });
    float inverseSum = Checksum(out);
    double compose = NanosecondsPerOperation([&](int pass) {
        for (int i = 0; i < kCount; ++i) out[i].Compose(transforms[(i + pass) % kCount]);
    });
    float composeSum = Checksum(out);

    std::printf("math: %d matrices x %d passes, best of %d runs\n", kCount, kPasses, kRuns);
    std::printf("  %-34s %8.2f ns/op  ratio 1.00 (baseline)\n", "hand-written 4x4 product loop", plain);
    std::printf("  %-34s %8.2f ns/op  ratio %.2f\n", "same loop, restrict pointers", restricted, restricted / plain);
    std::printf("  %-34s %8.2f ns/op  ratio %.2f\n", "Matrix::Multiply", product, product / plain);
    std::printf("  %-34s %8.2f ns/op  ratio %.2f\n", "Matrix::Invert", inverse, inverse / plain);
    std::printf("  %-34s %8.2f ns/op  ratio %.2f\n", "Matrix::Compose", compose, compose / plain);
    std::printf("  (checksums %g %g %g %g)\n", plainSum, productSum, inverseSum, composeSum);
    return 0;
}
