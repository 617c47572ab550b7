#pragma once

#include <QFont>

namespace ferrow {

// The system font at a pixel size and weight.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace ferrow
