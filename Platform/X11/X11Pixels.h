#pragma once

#include "ScreenCapture/Image.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace ferrow::platform::x11 {

// How a ZPixmap image of a TrueColor visual lays out its pixels.
struct PixelLayout {
    int bitsPerPixel = 32;
    int scanlinePad = 32;
    bool mostSignificantByteFirst = false;
    std::uint32_t redMask = 0xFF0000;
    std::uint32_t greenMask = 0x00FF00;
    std::uint32_t blueMask = 0x0000FF;
};

// Whether pictures of this layout can be read: 32 bits a pixel, 8 bits a colour channel.
bool isReadable(const PixelLayout& layout);

// A ZPixmap image's bytes as opaque 0xFFRRGGBB pixels; nothing when the layout cannot be read or
// the bytes are fewer than the size needs.
std::optional<cg::CGImage> decodeZPixmap(const std::uint8_t* data, std::size_t length, int width,
                                         int height, const PixelLayout& layout);

// The same into `pixels`, which keeps its capacity from band to band; false where decodeZPixmap
// gives nothing.
bool decodeZPixmapInto(const std::uint8_t* data, std::size_t length, int width, int height,
                       const PixelLayout& layout, std::vector<std::uint32_t>& pixels);

// The picture at another size, each pixel the average of the source pixels it covers (a source
// pixel shared by two covers counts in both). An empty picture when a size is not positive or the
// source's pixels do not fill its size.
cg::CGImage scaleImage(const cg::CGImage& source, int width, int height);

// scaleImage for a source that comes a band of rows at a time, top to bottom, so that a window
// far larger than its picture is never held whole: only the band in hand and the sums of the
// few target rows it reaches.
class BandScaler {
public:
    // Scales nothing (take() gives an empty picture) when a size is not positive.
    BandScaler(int sourceWidth, int sourceHeight, int width, int height);

    // The next `count` rows of the source, `sourceWidth` pixels each; rows past its height are
    // left out.
    void add(const std::uint32_t* rows, int count);
    // Every source row has come.
    bool isComplete() const { return valid_ && nextRow_ == sourceHeight_; }
    // The picture once complete, else an empty one.
    cg::CGImage take();

private:
    struct Span {
        int begin = 0;
        int end = 0;
    };
    static std::vector<Span> spans(int source, int target);
    void addRow(const std::uint32_t* line);

    bool valid_ = false;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    int nextRow_ = 0;
    std::vector<Span> columns_;
    std::vector<Span> rows_;
    // One source row's channel sums per target column.
    std::vector<std::uint64_t> rowSums_;
    // The channel sums of the target rows begun and not yet finished, from firstOpen_ on.
    std::deque<std::vector<std::uint64_t>> open_;
    std::size_t firstOpen_ = 0;
    cg::CGImage result_;
};

} // namespace ferrow::platform::x11
