// What several subsystems share about the screen: window identities, points
// and rectangles in screen pixels.
#pragma once

#include <cstdint>

namespace quorvelle {

// A top-level window as the system names it (HWND, X window id); 0 = none.
using WindowId = std::uint64_t;

struct Point {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Left and top inside, right and bottom outside, as both systems count.
struct Rect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace quorvelle
