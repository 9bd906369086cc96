#pragma once
// Small builders of content-stream text (translation, line, circle path) and
// the intersection of up to three page boxes given as rectangle texts.
#include <string>
#include <string_view>

namespace pdf_reader {

/// "1 0 0 1 x y cm " with x and y written with three decimals.
std::string translate_op(double x, double y);

/// "x1 y1 m x2 y2 l s " in the default number text.
std::string line_op(double x1, double y1, double x2, double y2);

/// A translation to the lower-left corner of the circle's square and a path of
/// four Bezier curves of diameter |d| around (cx, cy), lines separated by CR,
/// ending with "c " and no painting operator.
std::string circle_path(double cx, double cy, double d);

/// Intersection of rectangle texts "[x1 y1 x2 y2]" (empty = absent). With all
/// absent the result is "[0 0 9999999999 9999999999]". Corner fields keep the
/// text they were read as; on equal numbers the earlier text stays. A box text
/// with fewer than four numbers is treated as absent.
std::string intersect_box_text(std::string_view box1, std::string_view box2, std::string_view box3);

} // namespace pdf_reader
