#include "imposition/common/colour_bar.h"

#include "imposition/common/printer_marks.h"
#include "imposition/common/text_values.h"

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

} // namespace imposition
