// Cost of the matrix operations that run for every entity and bone each frame, each against
// plain code doing the same work on float arrays (the product as a restrict-pointer loop, the
// inverse by the same cofactor expansion, the composition from the same quaternion rows), in
// rounds that take every part in turn after a warm-up; the figures are the medians of the
// rounds. The textbook product loop without restrict is timed too, for reference.
//   math_bench [N] [frames=P] [rounds=R]   (N matrices a pass, 1024 unless told: that fits in
//   the first-level caches; P passes a timing, 2 048 000 / N unless told)
#include <algorithm>
#include <chrono>
#include <cmath>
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

// The inverse by cofactors of 2x2 minors, as plain code: the identity-free version a careful
// programmer writes by hand (singular matrices are copied, as the engine does).
void PlainInverse(float* __restrict r, const float* __restrict e) {
    const float s0 = e[0] * e[5] - e[4] * e[1], s1 = e[0] * e[6] - e[4] * e[2];
    const float s2 = e[0] * e[7] - e[4] * e[3], s3 = e[1] * e[6] - e[5] * e[2];
    const float s4 = e[1] * e[7] - e[5] * e[3], s5 = e[2] * e[7] - e[6] * e[3];
    const float c5 = e[10] * e[15] - e[14] * e[11], c4 = e[9] * e[15] - e[13] * e[11];
    const float c3 = e[9] * e[14] - e[13] * e[10], c2 = e[8] * e[15] - e[12] * e[11];
    const float c1 = e[8] * e[14] - e[12] * e[10], c0 = e[8] * e[13] - e[12] * e[9];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (std::fabs(det) < 1e-14f) {
        for (int i = 0; i < 16; ++i) r[i] = e[i];
        return;
    }
    const float k = 1 / det;
    r[0] = (e[5] * c5 - e[6] * c4 + e[7] * c3) * k;
    r[1] = (-e[1] * c5 + e[2] * c4 - e[3] * c3) * k;
    r[2] = (e[13] * s5 - e[14] * s4 + e[15] * s3) * k;
    r[3] = (-e[9] * s5 + e[10] * s4 - e[11] * s3) * k;
    r[4] = (-e[4] * c5 + e[6] * c2 - e[7] * c1) * k;
    r[5] = (e[0] * c5 - e[2] * c2 + e[3] * c1) * k;
    r[6] = (-e[12] * s5 + e[14] * s2 - e[15] * s1) * k;
    r[7] = (e[8] * s5 - e[10] * s2 + e[11] * s1) * k;
    r[8] = (e[4] * c4 - e[5] * c2 + e[7] * c0) * k;
    r[9] = (-e[0] * c4 + e[1] * c2 - e[3] * c0) * k;
    r[10] = (e[12] * s4 - e[13] * s2 + e[15] * s0) * k;
    r[11] = (-e[8] * s4 + e[9] * s2 - e[11] * s0) * k;
    r[12] = (-e[4] * c3 + e[5] * c1 - e[6] * c0) * k;
    r[13] = (e[0] * c3 - e[1] * c1 + e[2] * c0) * k;
    r[14] = (-e[12] * s3 + e[13] * s1 - e[14] * s0) * k;
    r[15] = (e[8] * s3 - e[9] * s1 + e[10] * s0) * k;
}

// Position, rotation and scale into a row-major matrix: the quaternion's rotation rows, each
// brought to the length of its scale (the rows of a quaternion that is not quite unit are
// not quite unit either), and the position as the last row.
void PlainCompose(float* __restrict m, const math::Transform& t) {
    const float x = t.rotation.x, y = t.rotation.y, z = t.rotation.z, w = t.rotation.w;
    const float rows[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
                              {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
                              {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}};
    const float scale[3] = {t.scale.x, t.scale.y, t.scale.z};
    for (int i = 0; i < 3; ++i) {
        const float* r = rows[i];
        const float k = scale[i] / std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        m[4 * i] = r[0] * k;
        m[4 * i + 1] = r[1] * k;
        m[4 * i + 2] = r[2] * k;
        m[4 * i + 3] = 0;
    }
    m[12] = t.position.x;
    m[13] = t.position.y;
    m[14] = t.position.z;
    m[15] = 1;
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

    // Each part's checksum, so that the compiler keeps its results and a reader sees that an
    // engine part and its baseline computed the same matrices.
    struct Part {
        const char* label;
        std::function<void(int)> pass;
        std::vector<double> rounds;
        float checksum = 0;
        double Run() { return NanosecondsPerOperation(pass); }
    };
    auto product = [&](auto multiply) {
        return [&, multiply](int pass) {
            for (int i = 0; i < kCount; ++i) multiply(out[i], a[i], b[(i + pass) % kCount]);
        };
    };
    Part parts[] = {
        {"hand-written 4x4 product loop",
         product([](math::Matrix& o, const math::Matrix& x, const math::Matrix& y) { PlainProduct(o.m, x.m, y.m); }), {}},
        {"same loop, restrict pointers",
         product([](math::Matrix& o, const math::Matrix& x, const math::Matrix& y) { RestrictProduct(o.m, x.m, y.m); }), {}},
        {"Matrix::Multiply",
         product([](math::Matrix& o, const math::Matrix& x, const math::Matrix& y) { math::Matrix::Multiply(o, x, y); }), {}},
        {"plain cofactor inverse",
         [&](int pass) { for (int i = 0; i < kCount; ++i) PlainInverse(out[i].m, a[(i + pass) % kCount].m); }, {}},
        {"Matrix::Invert",
         [&](int pass) { for (int i = 0; i < kCount; ++i) math::Matrix::Invert(out[i], a[(i + pass) % kCount]); }, {}},
        {"plain compose from quaternion rows",
         [&](int pass) { for (int i = 0; i < kCount; ++i) PlainCompose(out[i].m, transforms[(i + pass) % kCount]); }, {}},
        {"Matrix::Compose",
         [&](int pass) { for (int i = 0; i < kCount; ++i) out[i].Compose(transforms[(i + pass) % kCount]); }, {}},
    };
    for (Part& p : parts) {  // warm-up, and the checksum of what each part computes
        p.Run();
        p.checksum = Checksum(out);
    }
    for (int round = 0; round < options.rounds; ++round)
        for (Part& p : parts) p.rounds.push_back(p.Run());

    std::printf("math: %d matrices x %d passes, medians of %d rounds in turn\n", kCount, kPasses, options.rounds);
    for (const Part& p : parts)
        std::printf("  %-36s %8.2f ns/op  (checksum %g)\n", p.label, bench::Median(p.rounds), p.checksum);
    // Each engine operation against the plain code doing the same work.
    const struct { int engine, baseline; } races[] = {{2, 1}, {4, 3}, {6, 5}};
    for (const auto& race : races) {
        const Part &e = parts[race.engine], &p = parts[race.baseline];
        bench::PrintFigure(std::to_string(kCount) + " matrices: " + e.label + " vs " + p.label, "ns",
                           bench::Median(e.rounds), bench::Median(p.rounds));
    }
    return 0;
}
