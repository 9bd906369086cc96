#pragma once
// Colour-space helpers of the variable-data writers: the engine colour-space code that
// suits an image file, and the PostScript tint transform of a DeviceN spot colour.
#include <QList>
#include <QString>
#include <cstdint>

namespace core {

/// The engine's colour-space code for an image, read from its header: colour channels
/// 1 -> 2 (grey), 3 -> 0 (RGB), 4 -> 1 (CMYK), any other count -> 4. JPEG ("jpg",
/// "jpeg") and TIFF ("tif", "tiff") files are read (extension case ignored); any other
/// kind, or a header that cannot be read, gives 0. In a TIFF, alpha and other extra
/// samples are not colour channels: an RGB TIFF with alpha is RGB, not CMYK.
std::int64_t image_color_space(const QString& file);

/// Appends one term: "0 " for a value of exactly 0; "<index> index " for exactly 1;
/// "<index> index <value> mul " otherwise.
void tint_term_code(QString& code, double value, std::int64_t index);

/// Replaces `code` with the Type 4 function that turns the tints of n inks into CMYK;
/// `values` holds four numbers (C, M, Y, K) per ink, ink after ink. Two inks
/// (0, .5, 1, 0) and (1, 0, 0, .25) give
/// "{0 1 index add 2 index 0.5 mul 0 add 3 index 0 add 0 4 index 0.25 mul add 6 4 roll pop pop}".
void tint_function_code(QString& code, const QList<double>& values);

} // namespace core
