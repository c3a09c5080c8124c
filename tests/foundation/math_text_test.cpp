/*
 * Pins the text form of the math types: operator<< writes the components joined by commas,
 * operator>> reads them back from a stream, and the string constructors parse the same text while
 * dropping any failure. Write captures what operator<< produces. Read runs operator>> on a fresh
 * stream and keeps the value, whether the stream failed, and the unread rest, so one case can
 * check all three. Colours store each channel as a byte, and the Quaternion string constructor may
 * read its numbers as angles, so both get their own cases.
 */
#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>
#include <string>
#include "foundation/math/Math.h"
#include "math_testing.h"

using namespace math;
using math_testing::Near;

namespace {
template <class T>
std::string Write(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Reads the text into a T; reports whether the stream failed and what was left unread.
template <class T>
struct Read {
    T value;
    bool failed;
    std::string rest;
    explicit Read(const std::string& text) {
        std::istringstream in(text);
        failed = !(in >> value);
        // clear() drops the fail state so getline can still collect the leftover text, and the
        // '\0' delimiter takes everything that remains.
        in.clear();
        std::getline(in, rest, '\0');
    }
};
}  // namespace

TEST(TextForm, Writing) {
    EXPECT_EQ(Write(Vector3(1.5f, 2, 3)), "1.5,2,3");
    // The stream's default six significant digits turn 1234567 into 1.23457e+06.
    EXPECT_EQ(Write(Vector3(0.1f, 100000, 1234567)), "0.1,100000,1.23457e+06");
    EXPECT_EQ(Write(Vector2(-1, 0.25f)), "-1,0.25");
    EXPECT_EQ(Write(Vector4(1, 2, 3, 4)), "1,2,3,4");
    EXPECT_EQ(Write(Quaternion()), "0,0,0,1");
    EXPECT_EQ(Write(Box2(0, 1, 2, 3)), "0,1,2,3");
    EXPECT_EQ(Write(Box3(0, 0, 0, 1, 2, 3)), "0,0,0,1,2,3");
    EXPECT_EQ(Write(Color("red")), "1,0,0,1");
    // The 0x80 channel is 128, and 128/255 ≈ 0.501961 at six digits.
    EXPECT_EQ(Write(Color(0xFF800000u)), "0.501961,0,0,1");
    // The separator goes through the stream as a character, so a field width pads it.
    std::ostringstream padded;
    // The width is spent on the first component only: "1" becomes "  1".
    padded << std::setw(3) << Vector2(1, 2);
    EXPECT_EQ(padded.str(), "  1,2");
}

TEST(TextForm, ReadingVectors) {
    // A space after a comma is skipped but a space before one fails. Components read before a
    // failure stay in value, and text after three numbers is left unread, as ",4" shows.
    struct Case { const char* text; Vector3 expected; bool failed; const char* rest; } cases[] = {
        {"1,2,3", {1, 2, 3}, false, ""},
        {"1, 2, 3", {1, 2, 3}, false, ""},
        {"  -1.5e1,2,3", {-15, 2, 3}, false, ""},
        {"1 ,2,3", {1, 0, 0}, true, ""},
        {"1,2", {1, 2, 0}, true, ""},
        {"1,2,3,4", {1, 2, 3}, false, ",4"},
        {"1;2;3", {1, 0, 0}, true, ""},
        {"", {0, 0, 0}, true, ""},
        {"x,2,3", {0, 0, 0}, true, ""},
        {"1,y,3", {1, 0, 0}, true, ""},
    };
    for (const auto& c : cases) {
        Read<Vector3> r(c.text);
        EXPECT_TRUE(Near(r.value, {c.expected.x, c.expected.y, c.expected.z}, 0)) << '"' << c.text << '"';
        EXPECT_EQ(r.failed, c.failed) << '"' << c.text << '"';
        if (!c.failed) {
            EXPECT_EQ(r.rest, c.rest) << '"' << c.text << '"';
        }
    }
    // Earlier contents never leak into a new reading.
    Vector2 v(7, 7);
    std::istringstream in("5");
    in >> v;
    // The y that held 7 is cleared to 0 although the input holds only one number.
    EXPECT_TRUE(Near(v, {5, 0}, 0));
}

TEST(TextForm, StringConstructorsIgnoreFailures) {
    EXPECT_TRUE(Near(Vector3(std::string("1,2")), {1, 2, 0}, 0));
    EXPECT_TRUE(Near(Vector2(std::string("3,4")), {3, 4}, 0));
    EXPECT_TRUE(Near(Vector4(std::string("1,2,3,4")), {1, 2, 3, 4}, 0));
    EXPECT_TRUE(Near(Vector4(std::string("junk")), {0, 0, 0, 0}, 0));
    Box3 box(std::string("0,0,0,1,2,3"));
    EXPECT_TRUE(Near(box.min, {0, 0, 0}, 0) && Near(box.max, {1, 2, 3}, 0));
    Box2 partial(std::string("1,2,3"));
    // Partial input fills what it can, the rest stay 0, and no error is reported: "1,2,3" gives
    // max (3, 0).
    EXPECT_TRUE(Near(partial.min, {1, 2}, 0) && Near(partial.max, {3, 0}, 0));
    EXPECT_EQ(Write(Box3(Write(Box3(0.5f, -1, 2, 3, 4.25f, 6)))), "0.5,-1,2,3,4.25,6");
}

TEST(TextForm, ReadingColours) {
    // Colours pack alpha in the top byte, then red, green and blue, as 0x7F0000FF for 0,0,1,0.5
    // shows. Channels not read stay at 1, and a fraction of a step is dropped, so 0.5·255 = 127.5
    // becomes 0x7F.
    struct Case { const char* text; std::uint32_t expected; bool failed; } cases[] = {
        {"1,0,0", 0xFFFF0000u, true},       // alpha keeps its start value 1
        {"0.5", 0xFF7FFFFFu, true},
        {"", 0xFFFFFFFFu, true},
        {"0,0,1,0.5", 0x7F0000FFu, false},
        {"2,-1,0.5,1", 0xFFFF007Fu, false},  // clamped
        {"0.501961,0,0,1", 0xFF800000u, false},
        {"0.0117647,0,0,1", 0xFF020000u, false},  // six digits fall just below 3/255
    };
    for (const auto& c : cases) {
        Read<Color> r(c.text);
        EXPECT_EQ(r.value.internal, c.expected) << '"' << c.text << '"';
        EXPECT_EQ(r.failed, c.failed) << '"' << c.text << '"';
    }
    EXPECT_EQ(Write(Color(0xFF030000u)), "0.0117647,0,0,1");
}

TEST(TextForm, QuaternionFromText) {
    // The Quaternion constructor takes three numbers as angles, and does the same when a fourth
    // number of 0 or 0.0005 follows; other fourth values keep all four as written.
    struct Case { const char* text; Quaternion expected; } cases[] = {
        {"0,0,90", Quaternion(0, 0, 90)},
        {"0,0,0,1", Quaternion::Identity},
        {"0,0,0,0", Quaternion::Identity},
        {"1,0,0,0", Quaternion(1, 0, 0)},  // angles, not the half turn about x
        {"0,0,0.7071,0.7071", Quaternion(0, 0, 0.7071f, 0.7071f)},
        {"0,0,0,2", Quaternion(0, 0, 0, 2)},  // kept as written, not normalised
        {"30,45,60,0.0005", Quaternion(30, 45, 60)},
    };
    for (const auto& c : cases) {
        Quaternion q{std::string(c.text)};
        EXPECT_TRUE(Near(q, {c.expected.x, c.expected.y, c.expected.z, c.expected.w}, 1e-5f)) << c.text;
    }
    EXPECT_TRUE(Near(Quaternion(std::string("0,0,90")), {0, 0, 0.7071068f, 0.7071068f}));
    // The stream reader itself takes four numbers as they are.
    Read<Quaternion> raw("1,0,0,0");
    EXPECT_FALSE(raw.failed);
    EXPECT_TRUE(Near(raw.value, {1, 0, 0, 0}, 0));
    Read<Quaternion> short_("1,2");
    EXPECT_TRUE(short_.failed);
    // Unread components come back 0, so w is 0 here rather than the identity's 1.
    EXPECT_TRUE(Near(short_.value, {1, 2, 0, 0}, 0));
}

TEST(TextForm, RoundTrips) {
    Vector4 v(0.125f, -3, 1e-3f, 42);
    EXPECT_TRUE(Read<Vector4>(Write(v)).value == v);
    Quaternion q(0.1f, 0.2f, 0.3f, 0.927f);
    EXPECT_TRUE(Read<Quaternion>(Write(q)).value == q);
    for (unsigned b : {0u, 1u, 127u, 128u, 200u, 255u}) {
        Color c(b << 24 | b << 16 | b << 8 | b);
        Color back = Read<Color>(Write(c)).value;
        unsigned got = back.internal & 0xFF;
        // Six-digit text and the dropped fraction can cost one step, so either b or b − 1 is
        // accepted.
        EXPECT_TRUE(got == b || got + 1 == b) << b;  // at most one step lower
    }
}
