// Axis-aligned boxes: bounding boxes of entities, sprites, meshes and widgets, texture
// rectangles. Nothing keeps min below max: a negative factor or a hand-made box can turn it
// inside out, and such a box then contains nothing.
#pragma once
#include <iosfwd>
#include <string>
#include "foundation/math/Vector.h"

namespace math {

// Box2 and Box3 share every operation: Box is the box type itself, V its corner type.
template <class Box, class V>
class BoxBase {
public:
    V min, max;

    constexpr BoxBase() = default;
    constexpr BoxBase(const V& min_, const V& max_) : min(min_), max(max_) {}

    // Grown to include the point.
    static Box& Add(Box& out, const Box& box, const V& point) {
        for (int i = 0; i < kAxes; ++i) {
            out.min[i] = point[i] < box.min[i] ? point[i] : box.min[i];
            out.max[i] = point[i] > box.max[i] ? point[i] : box.max[i];
        }
        return out;
    }
    // Grown by the amount on every side.
    static Box& Expand(Box& out, const Box& box, const V& amount) {
        V::Substract(out.min, box.min, amount);
        V::Add(out.max, box.max, amount);
        return out;
    }
    static Box& Expand(Box& out, const Box& box, float amount) {
        for (int i = 0; i < kAxes; ++i) {
            out.min[i] = box.min[i] - amount;
            out.max[i] = box.max[i] + amount;
        }
        return out;
    }
    static Box& Multiply(Box& out, const Box& box, const V& factor) {
        V::Multiply(out.min, box.min, factor);
        V::Multiply(out.max, box.max, factor);
        return out;
    }
    // Multiplies by the reciprocals of the divisor's components.
    static Box& Divide(Box& out, const Box& box, const V& divisor) {
        V reciprocal;
        for (int i = 0; i < kAxes; ++i) reciprocal[i] = 1 / divisor[i];
        return Multiply(out, box, reciprocal);
    }
    static Box& Scale(Box& out, const Box& box, float s) {
        V::Scale(out.min, box.min, s);
        V::Scale(out.max, box.max, s);
        return out;
    }
    // Strictly inside on every axis: a point on a face is outside.
    static bool Contains(const Box& box, const V& point) {
        for (int i = 0; i < kAxes; ++i)
            if (!(box.min[i] < point[i] && point[i] < box.max[i])) return false;
        return true;
    }

    Box& add(const V& point) { return Add(self(), self(), point); }
    Box& expand(const V& amount) { return Expand(self(), self(), amount); }
    Box& expand(float amount) { return Expand(self(), self(), amount); }
    Box& multiply(const V& factor) { return Multiply(self(), self(), factor); }
    Box& divide(const V& divisor) { return Divide(self(), self(), divisor); }
    bool contains(const V& point) const { return Contains(self(), point); }
    float width() const { return max.x - min.x; }

    Box operator+(const V& point) const { Box r; return Add(r, self(), point); }
    Box operator*(const V& factor) const { Box r; return Multiply(r, self(), factor); }
    Box operator/(const V& divisor) const { Box r; return Divide(r, self(), divisor); }
    Box operator*(float s) const { Box r; return Scale(r, self(), s); }
    Box operator/(float s) const { Box r; return Scale(r, self(), 1 / s); }
    Box& operator+=(const V& point) { return add(point); }
    Box& operator*=(const V& factor) { return multiply(factor); }
    Box& operator/=(const V& divisor) { return divide(divisor); }
    Box& operator*=(float s) { return Scale(self(), self(), s); }
    Box& operator/=(float s) { return Scale(self(), self(), 1 / s); }

private:
    static constexpr int kAxes = sizeof(V) / sizeof(float);
    Box& self() { return static_cast<Box&>(*this); }
    const Box& self() const { return static_cast<const Box&>(*this); }
};

class Box2 : public BoxBase<Box2, Vector2> {
public:
    constexpr Box2() = default;
    constexpr Box2(const Vector2& min_, const Vector2& max_) : BoxBase(min_, max_) {}
    constexpr Box2(float minX, float minY, float maxX, float maxY)
        : BoxBase(Vector2(minX, minY), Vector2(maxX, maxY)) {}
    // Reads "min.x,min.y,max.x,max.y"; a malformed text leaves the unread numbers zero.
    explicit Box2(const std::string& text);

    // (0, 0) to (1, 1).
    static const Box2 Identity;

    float height() const { return max.y - min.y; }
};

class Box3 : public BoxBase<Box3, Vector3> {
public:
    constexpr Box3() = default;
    constexpr Box3(const Vector3& min_, const Vector3& max_) : BoxBase(min_, max_) {}
    constexpr Box3(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
        : BoxBase(Vector3(minX, minY, minZ), Vector3(maxX, maxY, maxZ)) {}
    // Reads "min.x,min.y,min.z,max.x,max.y,max.z"; unread numbers stay zero.
    explicit Box3(const std::string& text);

    // (0, 0, 0) to (1, 1, 1).
    static const Box3 Identity;

    float length() const { return max.y - min.y; }
    float height() const { return max.z - min.z; }
};

std::ostream& operator<<(std::ostream& out, const Box2& box);
std::ostream& operator<<(std::ostream& out, const Box3& box);
std::istream& operator>>(std::istream& in, Box2& box);
std::istream& operator>>(std::istream& in, Box3& box);

}  // namespace math
