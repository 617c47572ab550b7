/*
 * Turns the raw bytes of X images into opaque 32-bit pixels and shrinks or enlarges pictures by
 * averaging areas. The decoder first checks the layout and the length, then extracts each channel
 * by its mask. The scaler takes source rows in order, adds each to the target rows that it touches
 * and writes a target row once its last source row has come. This lets a caller decode and scale
 * one band after another without holding the whole source.
 */
#include "X11/X11Pixels.h"

#include <bit>
#include <vector>

namespace ferrow::platform::x11 {

namespace {

// True for eight set bits in one unbroken run, wherever it starts: 0x00FF00 passes, 0x0F0F00 has
// eight bits but a gap and fails.
bool isByteMask(std::uint32_t mask) {
    return std::popcount(mask) == 8 && (mask >> std::countr_zero(mask)) == 0xFF;
}

// Needs a mask that isByteMask accepts, so the result fits in 0 to 255. Word 0x123456 with mask
// 0x00FF00 gives 0x34.
std::uint32_t channel(std::uint32_t word, std::uint32_t mask) {
    return (word & mask) >> std::countr_zero(mask);
}

} // namespace

bool isReadable(const PixelLayout& layout) {
    if (layout.bitsPerPixel != 32 || layout.scanlinePad % 8 != 0 || layout.scanlinePad <= 0)
        return false;
    if (!isByteMask(layout.redMask) || !isByteMask(layout.greenMask) ||
        !isByteMask(layout.blueMask))
        return false;
    // Overlapping masks would let one bit count in two colours.
    return (layout.redMask & layout.greenMask) == 0 && (layout.redMask & layout.blueMask) == 0 &&
           (layout.greenMask & layout.blueMask) == 0;
}

// On failure `pixels` is left as it was, because every check comes before the resize.
bool decodeZPixmapInto(const std::uint8_t* data, std::size_t length, int width, int height,
                       const PixelLayout& layout, std::vector<std::uint32_t>& pixels) {
    if (!isReadable(layout) || width <= 0 || height <= 0)
        return false;
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const auto pad = static_cast<std::size_t>(layout.scanlinePad);
    // Rows are padded to a multiple of `scanlinePad` bits. Three pixels take 96 bits; with a pad
    // of 64 that becomes 128 bits, a stride of 16 bytes. Two such rows need 16 + 12 = 28 bytes.
    const std::size_t stride = (w * 32 + pad - 1) / pad * pad / 8;
    // The last row needs only its pixels, not its padding.
    if (data == nullptr || length / stride < h - 1 || length - stride * (h - 1) < w * 4)
        return false;

    pixels.resize(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* row = data + y * stride;
        std::uint32_t* out = pixels.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t* p = row + x * 4;
            const std::uint32_t word =
                layout.mostSignificantByteFirst
                    ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                       std::uint32_t{p[2]} << 8 | p[3])
                    : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                       std::uint32_t{p[1]} << 8 | p[0]);
            // The top byte is forced to 0xFF, whatever the unused bits of the word hold.
            out[x] = 0xFF000000u | channel(word, layout.redMask) << 16 |
                     channel(word, layout.greenMask) << 8 | channel(word, layout.blueMask);
        }
    }
    return true;
}

std::optional<cg::CGImage> decodeZPixmap(const std::uint8_t* data, std::size_t length, int width,
                                         int height, const PixelLayout& layout) {
    cg::CGImage image;
    if (!decodeZPixmapInto(data, length, width, height, layout, image.pixels))
        return std::nullopt;
    image.width = width;
    image.height = height;
    return image;
}

cg::CGImage scaleImage(const cg::CGImage& source, int width, int height) {
    if (source.width <= 0 || source.height <= 0 ||
        source.pixels.size() !=
            static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height))
        return {};
    // The whole source goes in as one band. A target size that is not positive makes the scaler
    // refuse the rows and take() give an empty picture.
    BandScaler scaler(source.width, source.height, width, height);
    scaler.add(source.pixels.data(), source.height);
    return scaler.take();
}

// Where each target column or row starts and ends in the source: the source cells its span
// touches, at least one.
std::vector<BandScaler::Span> BandScaler::spans(int source, int target) {
    std::vector<Span> result(static_cast<std::size_t>(target));
    const auto s = static_cast<std::int64_t>(source);
    const auto t = static_cast<std::int64_t>(target);
    // The start is rounded down and the end up. Five source cells on two targets give [0, 3) and
    // [2, 5), so cell 2 counts in both; two cells on four targets give [0, 1) twice and [1, 2)
    // twice.
    for (std::int64_t i = 0; i < t; ++i) {
        const auto begin = i * s / t;
        auto end = ((i + 1) * s + t - 1) / t;
        if (end <= begin)
            end = begin + 1;
        result[static_cast<std::size_t>(i)] = {static_cast<int>(begin), static_cast<int>(end)};
    }
    return result;
}

BandScaler::BandScaler(int sourceWidth, int sourceHeight, int width, int height)
    : valid_(sourceWidth > 0 && sourceHeight > 0 && width > 0 && height > 0),
      sourceWidth_(sourceWidth), sourceHeight_(sourceHeight) {
    if (!valid_)
        return;
    columns_ = spans(sourceWidth, width);
    rows_ = spans(sourceHeight, height);
    rowSums_.resize(columns_.size() * 4);
    result_.width = width;
    result_.height = height;
    result_.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

void BandScaler::add(const std::uint32_t* rows, int count) {
    if (!valid_)
        return;
    for (int row = 0; row < count && nextRow_ < sourceHeight_; ++row)
        addRow(rows + static_cast<std::size_t>(row) * static_cast<std::size_t>(sourceWidth_));
}

// Sums the row across once per target column, then adds those sums to each open target row, so the
// source pixels are read once however many target rows share them.
void BandScaler::addRow(const std::uint32_t* line) {
    const int y = nextRow_++;
    std::uint64_t* sums = rowSums_.data();
    for (const Span& column : columns_) {
        std::uint64_t a = 0, r = 0, g = 0, b = 0;
        for (int x = column.begin; x < column.end; ++x) {
            const std::uint32_t pixel = line[x];
            a += pixel >> 24;
            r += (pixel >> 16) & 0xFF;
            g += (pixel >> 8) & 0xFF;
            b += pixel & 0xFF;
        }
        sums[0] = a;
        sums[1] = r;
        sums[2] = g;
        sums[3] = b;
        sums += 4;
    }
    // Target rows whose span has reached this row are open until their last row has come.
    while (firstOpen_ + open_.size() < rows_.size() && rows_[firstOpen_ + open_.size()].begin <= y)
        open_.emplace_back(rowSums_.size(), 0);
    for (auto& open : open_)
        for (std::size_t i = 0; i < rowSums_.size(); ++i)
            open[i] += rowSums_[i];
    // Starts and ends never decrease from one target row to the next, so the front row finishes
    // first. When enlarging, one source row can open and finish several target rows, hence a loop.
    while (!open_.empty() && rows_[firstOpen_].end == y + 1) {
        const Span& row = rows_[firstOpen_];
        const std::vector<std::uint64_t>& total = open_.front();
        std::uint32_t* out = result_.pixels.data() + firstOpen_ * columns_.size();
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const auto count = static_cast<std::uint64_t>(row.end - row.begin) *
                               static_cast<std::uint64_t>(columns_[c].end - columns_[c].begin);
            // Rounded to the nearest value, so an even area keeps its colour exactly.
            auto average = [&](std::size_t i) {
                return static_cast<std::uint32_t>((total[c * 4 + i] + count / 2) / count);
            };
            out[c] = average(0) << 24 | average(1) << 16 | average(2) << 8 | average(3);
        }
        open_.pop_front();
        ++firstOpen_;
    }
}

// The picture is moved out, so it is to be taken once.
cg::CGImage BandScaler::take() {
    if (!isComplete())
        return {};
    return std::move(result_);
}

} // namespace ferrow::platform::x11
