#pragma once

#include <cstdint>
#include <vector>

namespace ferrow::platform::cg {

// A still picture, as CGImage carries one: row by row from the top, one 0xAARRGGBB word per pixel
// (alpha not premultiplied), so a view can hand it to its toolkit without converting.
struct CGImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels{};
    friend bool operator==(const CGImage&, const CGImage&) = default;
};

} // namespace ferrow::platform::cg
