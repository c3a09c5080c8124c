// The text forms of the math values: components as floats in field order, separated by
// single commas, as XML attributes and script arguments carry them.
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>
#include "foundation/math/Box.h"
#include "foundation/math/Color.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector.h"

namespace math {

namespace {

void WriteComponents(std::ostream& out, const float* values, int n) {
    for (int i = 0; i < n; ++i) {
        if (i) out << ',';
        out << values[i];
    }
}

// Reads n comma-separated floats into the targets. Blanks may follow a comma (the float
// input skips them) but not precede it. At the first failure the stream's fail state is set
// and the remaining targets keep their values; text after the last number stays unread.
std::istream& ReadComponents(std::istream& in, float* const* targets, int n) {
    for (int i = 0; i < n && in; ++i) {
        float v;
        if (!(in >> v)) break;
        *targets[i] = v;
        if (i + 1 < n) {
            char separator;
            if (in.get(separator) && separator != ',') in.setstate(std::ios::failbit);
        }
    }
    return in;
}

template <class T>
void ReadFromText(const std::string& text, T& value) {
    std::istringstream in(text);
    in >> value;  // a malformed text keeps what was read; callers wanting to know use >>
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Vector2& v) {
    const float values[] = {v.x, v.y};
    WriteComponents(out, values, 2);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Vector3& v) {
    const float values[] = {v.x, v.y, v.z};
    WriteComponents(out, values, 3);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Vector4& v) {
    const float values[] = {v.x, v.y, v.z, v.w};
    WriteComponents(out, values, 4);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Quaternion& q) {
    const float values[] = {q.x, q.y, q.z, q.w};
    WriteComponents(out, values, 4);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Box2& box) {
    const float values[] = {box.min.x, box.min.y, box.max.x, box.max.y};
    WriteComponents(out, values, 4);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Box3& box) {
    const float values[] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    WriteComponents(out, values, 6);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Color& c) {
    const float values[] = {c.GetRed(), c.GetGreen(), c.GetBlue(), c.GetAlpha()};
    WriteComponents(out, values, 4);
    return out;
}

std::istream& operator>>(std::istream& in, Vector2& v) {
    v = Vector2();
    float* const targets[] = {&v.x, &v.y};
    return ReadComponents(in, targets, 2);
}

std::istream& operator>>(std::istream& in, Vector3& v) {
    v = Vector3();
    float* const targets[] = {&v.x, &v.y, &v.z};
    return ReadComponents(in, targets, 3);
}

std::istream& operator>>(std::istream& in, Vector4& v) {
    v = Vector4();
    float* const targets[] = {&v.x, &v.y, &v.z, &v.w};
    return ReadComponents(in, targets, 4);
}

std::istream& operator>>(std::istream& in, Quaternion& q) {
    q = Quaternion::Zero;
    float* const targets[] = {&q.x, &q.y, &q.z, &q.w};
    return ReadComponents(in, targets, 4);
}

std::istream& operator>>(std::istream& in, Box2& box) {
    box = Box2();
    float* const targets[] = {&box.min.x, &box.min.y, &box.max.x, &box.max.y};
    return ReadComponents(in, targets, 4);
}

std::istream& operator>>(std::istream& in, Box3& box) {
    box = Box3();
    float* const targets[] = {&box.min.x, &box.min.y, &box.min.z, &box.max.x, &box.max.y, &box.max.z};
    return ReadComponents(in, targets, 6);
}

// Channels missing from the text stay fully on; every channel goes through its clamping
// setter, whether the text was complete or not.
std::istream& operator>>(std::istream& in, Color& c) {
    float red = 1, green = 1, blue = 1, alpha = 1;
    float* const targets[] = {&red, &green, &blue, &alpha};
    ReadComponents(in, targets, 4);
    c.SetRed(red);
    c.SetGreen(green);
    c.SetBlue(blue);
    c.SetAlpha(alpha);
    return in;
}

Vector2::Vector2(const std::string& text) { ReadFromText(text, *this); }
Vector3::Vector3(const std::string& text) { ReadFromText(text, *this); }
Vector4::Vector4(const std::string& text) { ReadFromText(text, *this); }
Box2::Box2(const std::string& text) { ReadFromText(text, *this); }
Box3::Box3(const std::string& text) { ReadFromText(text, *this); }

// Three numbers leave w at zero and so read as yaw, pitch and roll in degrees.
Quaternion::Quaternion(const std::string& text) {
    ReadFromText(text, *this);
    if (std::fabs(w) <= 0.001f) RotationYawPitchRoll(*this, x, y, z);
}

}  // namespace math
