/*
 * Approximates a Gaussian blur in place with three box averages, each run along the rows and then
 * down the columns. A running sum adds the pixel entering the box and subtracts the one leaving
 * it, so the time per pixel does not grow with the radius. One line buffer serves both directions.
 */
#include "Views/Highlight/GlowBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ferrow {
namespace {

// Three boxes whose widths together give the variance of the Gaussian.
std::array<int, 3> boxRadii(double sigma) {
    // A box of odd width w has variance (w * w - 1) / 12, and three of them should add up to sigma
    // squared. For sigma 3 the ideal width is 6.08, so lower is 5 and upper 7; wide comes to 1.5
    // and rounds to 2, giving radii 2, 2 and 3 with a variance of 8 against the wanted 9.
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Only an odd width has a centre pixel; an even one would shift the image by half a pixel.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double wide =
        (12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4);
    const int lowerCount = static_cast<int>(std::lround(wide));
    std::array<int, 3> radii{};
    for (int i = 0; i < 3; ++i)
        radii[static_cast<std::size_t>(i)] = ((i < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass over `count` pixels `stride` apart, from `in` into the contiguous `out`.
void boxLine(const std::uint32_t* in, std::uint32_t* out, int count, int stride, int radius) {
    const int width = 2 * radius + 1;
    std::array<int, 4> sum{};
    auto add = [&](int index, int sign) {
        // Pixels outside the line add nothing, yet the divisor stays the full width, so the result
        // fades towards the edges.
        if (index < 0 || index >= count)
            return;
        const std::uint32_t pixel = in[static_cast<std::ptrdiff_t>(index) * stride];
        for (int channel = 0; channel < 4; ++channel)
            sum[static_cast<std::size_t>(channel)] +=
                sign * static_cast<int>((pixel >> (8 * channel)) & 0xFF);
    };
    // Fills the box for pixel 0 except its rightmost pixel, which the loop below adds first.
    for (int i = -radius; i < radius; ++i)
        add(i, 1);
    for (int i = 0; i < count; ++i) {
        add(i + radius, 1);
        std::uint32_t pixel = 0;
        // Adding half the width rounds to nearest. The sum is at most 255 * width, so a channel
        // stays within 255 and cannot spill into the next.
        for (int channel = 0; channel < 4; ++channel)
            pixel |= static_cast<std::uint32_t>(
                         (sum[static_cast<std::size_t>(channel)] + width / 2) / width)
                     << (8 * channel);
        out[i] = pixel;
        add(i - radius, -1);
    }
}

} // namespace

void blurImage(QImage& image, double sigma) {
    // Written as a negation so that NaN returns here too.
    if (!(sigma > 0) || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    // Taken after the conversion, which may replace the buffer. bits() also detaches shared data,
    // so a copy of the image made earlier keeps its sharp pixels.
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
    std::vector<std::uint32_t> line(static_cast<std::size_t>(std::max(width, height)));
    for (int radius : boxRadii(sigma)) {
        // A box one pixel wide changes nothing; at sigma 0.5 all three are, and the image stays as
        // it was.
        if (radius == 0)
            continue;
        // boxLine reads pixels behind the current one again to subtract them, so its output goes
        // through the buffer instead of straight over the source.
        for (int y = 0; y < height; ++y) {
            std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            boxLine(row, line.data(), width, 1, radius);
            std::copy_n(line.data(), width, row);
        }
        for (int x = 0; x < width; ++x) {
            boxLine(pixels + x, line.data(), height, stride, radius);
            for (int y = 0; y < height; ++y)
                pixels[static_cast<std::ptrdiff_t>(y) * stride + x] =
                    line[static_cast<std::size_t>(y)];
        }
    }
}

} // namespace ferrow
