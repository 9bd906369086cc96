#pragma once
// What the PDF TO JPEG benchmarks' brochure pages hold beside their photograph: boxes in
// four CMYK colours and a column of 30 lines of body text.
#include "engine/pdf_engine.h"

#include <string>

namespace bench_brochure {

/// The boxes along `boxes_y` (points from the bottom) and the text below the photo on the
/// current page, which is page `page` of the brochure.
inline void boxes_and_text(engine::pdf_engine& pdf, int page, double boxes_y)
{
    const double colours[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        pdf.set_color_space(engine::device_space::cmyk);
        pdf.set_fill_color({colours[i][0], colours[i][1], colours[i][2], colours[i][3]});
        pdf.rectangle(50 + i * 125, boxes_y, 110, 40, engine::paint::fill);
    }
    pdf.set_fill_color({0, 0, 0, 1});
    pdf.set_font("DejaVu Sans", 0, 10);
    for (int line = 0; line < 30; ++line)
        pdf.write_text(50, 390 - line * 12,
                       "Page " + std::to_string(page) + " line " + std::to_string(line) +
                           ": a line of body text as a brochure has it.");
}

} // namespace bench_brochure
