#pragma once
// Printer's marks drawn on the open output page of `shared_pdf`, in the caller's current
// coordinates, every length in points. When no engine object exists nothing is drawn.
#include "engine/pdf_engine.h"

#include <cstdint>

namespace core {

/// The registration target: a circle (radius 1.5 mm) and a cross (arms 2 mm) in
/// registration colour (C, M, Y, K all 1), line width 0.25 pt, centred on (x, y),
/// flanked left and right by rows of 4 mm CMYK patches from 5 mm beside the centre
/// outwards. Each row stops before a patch's outer edge would lie farther from the
/// centre than the reach: x - margin, or y - margin when angle is 90 or 180 (which turn
/// the mark about its centre; any other angle leaves it unturned). The engine's graphics
/// state and active colour space are as before the call.
void draw_target_mark(engine::pdf_engine& pdf, double x, double y, double angle, double margin);
void draw_target_mark(double x, double y, double angle, double margin); // on shared_pdf

/// Turns the coordinates for placing a page of width x height at the origin:
/// 90 -> rotate(90, height, 0); 180 -> rotate(180, width, height);
/// 270 -> rotate(270, 0, width); any other angle does nothing.
void rotate_page_coords(engine::pdf_engine& pdf, std::int64_t angle, double width, double height);
void rotate_page_coords(std::int64_t angle, double width, double height); // on shared_pdf

} // namespace core
