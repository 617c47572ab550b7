#pragma once

#include <QImage>

namespace ferrow {

// A Gaussian blur of about `sigma` pixels (three box passes each way) of a premultiplied image;
// beyond the edges counts as transparent.
void blurImage(QImage& image, double sigma);

} // namespace ferrow
