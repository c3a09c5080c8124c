// Integer value types seen by scripts as Point, Size, Range and Rectangle.
#pragma once
#include <cstdint>

typedef std::uint32_t uint32;

struct point_t {
    int x, y;
};

struct dim_t {
    int width, height;
};

struct range_t {
    int min, max;
};

// right and bottom are exclusive.
struct rect_t {
    int left, top, right, bottom;
};
