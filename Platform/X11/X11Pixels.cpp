#include "X11/X11Pixels.h"

#include <bit>
#include <vector>

namespace ferrow::platform::x11 {

namespace {

bool isByteMask(std::uint32_t mask) {
    return std::popcount(mask) == 8 && (mask >> std::countr_zero(mask)) == 0xFF;
}

std::uint32_t channel(std::uint32_t word, std::uint32_t mask) {
    return (word & mask) >> std::countr_zero(mask);
}

// Where each target column or row starts and ends in the source: the source cells its span
// touches, at least one.
struct Span {
    int begin = 0;
    int end = 0;
};

std::vector<Span> spans(int source, int target) {
    std::vector<Span> result(static_cast<std::size_t>(target));
    const auto s = static_cast<std::int64_t>(source);
    const auto t = static_cast<std::int64_t>(target);
    for (std::int64_t i = 0; i < t; ++i) {
        const auto begin = i * s / t;
        auto end = ((i + 1) * s + t - 1) / t;
        if (end <= begin)
            end = begin + 1;
        result[static_cast<std::size_t>(i)] = {static_cast<int>(begin), static_cast<int>(end)};
    }
    return result;
}

} // namespace

bool isReadable(const PixelLayout& layout) {
    if (layout.bitsPerPixel != 32 || layout.scanlinePad % 8 != 0 || layout.scanlinePad <= 0)
        return false;
    if (!isByteMask(layout.redMask) || !isByteMask(layout.greenMask) ||
        !isByteMask(layout.blueMask))
        return false;
    return (layout.redMask & layout.greenMask) == 0 && (layout.redMask & layout.blueMask) == 0 &&
           (layout.greenMask & layout.blueMask) == 0;
}

std::optional<cg::CGImage> decodeZPixmap(const std::uint8_t* data, std::size_t length, int width,
                                         int height, const PixelLayout& layout) {
    if (!isReadable(layout) || width <= 0 || height <= 0)
        return std::nullopt;
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const auto pad = static_cast<std::size_t>(layout.scanlinePad);
    const std::size_t stride = (w * 32 + pad - 1) / pad * pad / 8;
    // The last row needs only its pixels, not its padding.
    if (data == nullptr || length / stride < h - 1 || length - stride * (h - 1) < w * 4)
        return std::nullopt;

    cg::CGImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* row = data + y * stride;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t* p = row + x * 4;
            const std::uint32_t word =
                layout.mostSignificantByteFirst
                    ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                       std::uint32_t{p[2]} << 8 | p[3])
                    : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                       std::uint32_t{p[1]} << 8 | p[0]);
            image.pixels[y * w + x] = 0xFF000000u | channel(word, layout.redMask) << 16 |
                                      channel(word, layout.greenMask) << 8 |
                                      channel(word, layout.blueMask);
        }
    }
    return image;
}

cg::CGImage scaleImage(const cg::CGImage& source, int width, int height) {
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0 ||
        source.pixels.size() !=
            static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height))
        return {};
    cg::CGImage result;
    result.width = width;
    result.height = height;
    result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto columns = spans(source.width, width);
    const auto rows = spans(source.height, height);
    const auto sourceWidth = static_cast<std::size_t>(source.width);
    std::size_t out = 0;
    for (const Span& row : rows) {
        for (const Span& column : columns) {
            std::uint64_t sums[4] = {0, 0, 0, 0};
            for (int y = row.begin; y < row.end; ++y) {
                const std::uint32_t* line =
                    source.pixels.data() + static_cast<std::size_t>(y) * sourceWidth;
                for (int x = column.begin; x < column.end; ++x) {
                    const std::uint32_t pixel = line[x];
                    sums[0] += pixel >> 24;
                    sums[1] += (pixel >> 16) & 0xFF;
                    sums[2] += (pixel >> 8) & 0xFF;
                    sums[3] += pixel & 0xFF;
                }
            }
            const auto count = static_cast<std::uint64_t>(row.end - row.begin) *
                               static_cast<std::uint64_t>(column.end - column.begin);
            // Rounded to the nearest value, so an even area keeps its colour exactly.
            auto average = [&](int i) {
                return static_cast<std::uint32_t>((sums[i] + count / 2) / count);
            };
            result.pixels[out++] =
                average(0) << 24 | average(1) << 16 | average(2) << 8 | average(3);
        }
    }
    return result;
}

} // namespace ferrow::platform::x11
