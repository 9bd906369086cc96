#pragma once
// A page the engine rendered, as a picture a window can paint.
#include <QImage>

#include "engine/raster.h"

namespace core {

/// The raster as an RGB picture; CMYK and grey are shown as RGB.
QImage picture_of(const engine::raster& r);

} // namespace core
