// Cost of the matrix operations that run for every entity and bone each frame, against a
// plain hand-written 4x4 product loop, in rounds that take every part in turn after a warm-up;
// the figures are the medians of the rounds.
//   math_bench [N] [frames=P] [rounds=R]   (N matrices a pass, 1024 unless told: that fits in
//   the first-level caches; P passes a timing, 2 048 000 / N unless told)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "foundation/math/Math.h"

namespace {

int kCount = 1024;   // matrices per pass
int kPasses = 2000;  // passes per timing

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
    auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kPasses; ++pass) body(pass);
    std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / (double(kPasses) * kCount);
}

float Checksum(const std::vector<math::Matrix>& ms) {
    float sum = 0;
    for (const auto& m : ms) sum += m.m[0] + m.m[5] + m.m[14];
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 1024, 0);
    kCount = options.count;
    kPasses = options.frames ? options.frames : std::max(1, 2048000 / kCount);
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

    float plainSum = 0, productSum = 0, inverseSum = 0, composeSum = 0;
    struct Part {
        const char* label;
        std::function<double()> run;
        std::vector<double> rounds;
    };
    Part parts[] = {
        {"hand-written 4x4 product loop",
         [&] {
             const double ns = NanosecondsPerOperation([&](int pass) {
                 for (int i = 0; i < kCount; ++i) PlainProduct(out[i].m, a[i].m, b[(i + pass) % kCount].m);
             });
             plainSum = Checksum(out);
             return ns;
         }, {}},
        {"same loop, restrict pointers",
         [&] {
             return NanosecondsPerOperation([&](int pass) {
                 for (int i = 0; i < kCount; ++i) RestrictProduct(out[i].m, a[i].m, b[(i + pass) % kCount].m);
             });
         }, {}},
        {"Matrix::Multiply",
         [&] {
             const double ns = NanosecondsPerOperation([&](int pass) {
                 for (int i = 0; i < kCount; ++i) math::Matrix::Multiply(out[i], a[i], b[(i + pass) % kCount]);
             });
             productSum = Checksum(out);
             return ns;
         }, {}},
        {"Matrix::Invert",
         [&] {
             const double ns = NanosecondsPerOperation([&](int pass) {
                 for (int i = 0; i < kCount; ++i) math::Matrix::Invert(out[i], a[(i + pass) % kCount]);
             });
             inverseSum = Checksum(out);
             return ns;
         }, {}},
        {"Matrix::Compose",
         [&] {
             const double ns = NanosecondsPerOperation([&](int pass) {
                 for (int i = 0; i < kCount; ++i) out[i].Compose(transforms[(i + pass) % kCount]);
             });
             composeSum = Checksum(out);
             return ns;
         }, {}},
    };
    for (Part& p : parts) p.run();  // warm-up
    for (int round = 0; round < options.rounds; ++round)
        for (Part& p : parts) p.rounds.push_back(p.run());
    const double plain = bench::Median(parts[0].rounds);

    std::printf("math: %d matrices x %d passes, medians of %d rounds in turn\n", kCount, kPasses, options.rounds);
    std::printf("  %-34s %8.2f ns/op  ratio 1.00 (baseline)\n", parts[0].label, plain);
    for (std::size_t i = 1; i < std::size(parts); ++i) {
        const double ns = bench::Median(parts[i].rounds);
        std::printf("  %-34s %8.2f ns/op  ratio %.2f\n", parts[i].label, ns, ns / plain);
    }
    std::printf("  (checksums %g %g %g %g)\n", plainSum, productSum, inverseSum, composeSum);
    for (std::size_t i = 2; i < std::size(parts); ++i)
        bench::PrintFigure(std::to_string(kCount) + " matrices: " + parts[i].label + " vs hand-written product loop",
                           "ns", bench::Median(parts[i].rounds), plain);
    return 0;
}
