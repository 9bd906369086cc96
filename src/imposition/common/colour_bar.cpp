#include "imposition/common/colour_bar.h"

#include "imposition/common/printer_marks.h"
#include "imposition/common/text_values.h"

#include <algorithm>

namespace imposition {

void draw_colour_bar(engine::pdf_engine& pdf, const QString& font, double letter_size, double centre_x, double y)
{
    pdf.set_font(font.toStdString(), 0, letter_size);
    double x = centre_x - mm_points(20);
    const double patch = mm_points(10);
    const struct {
        const char* letter;
        cmyk color;
    } patches[4] = {{"C", {1, 0, 0, 0}}, {"M", {0, 1, 0, 0}}, {"Y", {0, 0, 1, 0}}, {"K", {0, 0, 0, 1}}};
    for (const auto& p : patches) {
        pdf.set_fill_color(p.color);
        pdf.rectangle(x, y, patch, patch, engine::paint::fill);
        pdf.set_fill_color({0, 0, 0, 0});
        pdf.write_text(x + mm_points(5) - pdf.text_width(p.letter) / 2, y, p.letter);
        x += patch;
    }
}

bool colour_bar_covers(const std::vector<toolkit::sheet_box>& pages, double sheet_width)
{
    const toolkit::sheet_box on_sheet{sheet_width / 2 - mm_points(20), 0, 4 * mm_points(10),
                                      mm_points(10) - mm_points(5)};
    return std::any_of(pages.begin(), pages.end(),
                       [&](const toolkit::sheet_box& p) { return toolkit::boxes_overlap(on_sheet, p); });
}

QString colour_bar_left_out_warning()
{
    return QStringLiteral("The colour patches are left out where they would cover pages at the sheet's foot: "
                          "choose a plate, or a larger bottom margin.");
}

} // namespace imposition
