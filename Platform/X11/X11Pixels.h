#pragma once

#include "ScreenCapture/Image.h"

#include <cstddef>
#include <cstdint>
#include <optional>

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

// The picture at another size, each pixel the average of the source pixels it covers (a source
// pixel shared by two covers counts in both). An empty picture when a size is not positive or the
// source's pixels do not fill its size.
cg::CGImage scaleImage(const cg::CGImage& source, int width, int height);

} // namespace ferrow::platform::x11
