#include "imposition/nup/nup_writer_layout.h"

#include "imposition/common/text_values.h"

#include <algorithm>
#include <cmath>

namespace imposition {

std::int64_t fitting(double room, double size, double gap)
{
    const double span = size + gap;
    if (!(span > 0))
        return 0;
    const double n = std::floor((room + gap) / span);
    if (!std::isfinite(n) || n < 0)
        return 0;
    return n > static_cast<double>(max_copies) ? max_copies + 1 : static_cast<std::int64_t>(n);
}

std::int64_t typed_count(const QString& text)
{
    return std::min<std::int64_t>(text_count(text), max_copies + 1);
}

void draw_opa_marks(engine::pdf_engine& pdf, const nup_values& v, double sheet_width,
                    double sheet_height, double print_width, double print_height)
{
    opa_spec opa = v.opa;
    opa.sheet_width = sheet_width;
    opa.sheet_height = sheet_height;
    opa.print_width = print_width;
    opa.print_height = print_height;
    draw_opa(pdf, opa);
}

QString too_many_copies_message()
{
    return QStringLiteral("More than ") + QString::number(max_copies) +
           QStringLiteral(" copies on one sheet: please check the rows, columns and scale.");
}

nup_values::nup_values(const nup_settings& s)
{
    const QString& u = s.unit;
    xg = length_points(s.xg, u);
    yg = length_points(s.yg, u);
    sh_wd = length_points(s.sh_wd, u);
    sh_ht = length_points(s.sh_ht, u);
    prt_wd = length_points(s.prt_wd, u);
    prt_ht = length_points(s.prt_ht, u);
    columns = text_number(s.columns);
    rows = text_number(s.rows);
    column_count = typed_count(s.columns);
    row_count = typed_count(s.rows);
    scale_x = text_number(s.scale_x);
    scale_y = text_number(s.scale_y);
    scale_x_pt = length_points(s.scale_x, u);
    scale_y_pt = length_points(s.scale_y, u);
    left_margin = length_points(s.left_margin, u);
    bottom_margin = length_points(s.bottom_margin, u);
    bottom_margin_signed = signed_length_points(s.bottom_margin, u);
    r_offset = length_points(s.r_offset, u);
    cg = length_points(s.cg, u);
    job_desc_size = text_number(s.job_desc_size);
    plate_desc_size = text_number(s.plate_desc_size);
    cut_color = cmyk_from_text(s.cut_mark_color);
    job_color = cmyk_from_text(s.job_color);
    plate = plate_from_settings(s);
    cut = read_cut_values(s);
    upright_marks = cut_style(s, cut, false);
    turned_marks = cut_style(s, cut, true);
    if (opa_wanted(s))
        opa = opa_from_settings(s, 0, 0, 0, 0);
}

bool fit_and_scale(const nup_settings& s, const nup_values& v, double opx, double opy,
                   double ogx, double ogy, double& page_w, double& page_h, QString& error)
{
    if (s.fit_page) {
        if (s.rows.isEmpty() && s.columns.isEmpty()) {
            error = QStringLiteral("Please enter the number of rows and/or columns");
            return false;
        }
        double fit_x = 100, fit_y = 100;
        if (!s.columns.isEmpty()) {
            const double n = v.columns;
            fit_x = opx / ((n - 1) * ogx + n * page_w);
        }
        if (!s.rows.isEmpty()) {
            const double m = v.rows;
            fit_y = opy / ((m - 1) * ogy + m * page_h);
        }
        const double f = fit_x <= fit_y ? fit_x : fit_y;
        page_w *= f;
        page_h *= f;
    }
    // A percentage multiplies the fitted size; a length replaces it, the other side in
    // proportion when only one is given.
    const bool has_x = !s.scale_x.isEmpty(), has_y = !s.scale_y.isEmpty();
    const double w0 = page_w, h0 = page_h;
    if (s.percent) {
        const double x = v.scale_x, y = v.scale_y;
        if (has_x || has_y) {
            page_w = w0 * ((has_x ? x : y) / 100);
            page_h = h0 * ((has_y ? y : x) / 100);
        }
    } else {
        const double x = v.scale_x_pt, y = v.scale_y_pt;
        if (has_x && has_y) {
            page_w = x;
            page_h = y;
        } else if (has_x) {
            page_h = h0 * (x / w0);
            page_w = x;
        } else if (has_y) {
            page_w = w0 * (y / h0);
            page_h = y;
        }
    }
    if (!(page_w > 0) || !(page_h > 0) || !std::isfinite(page_w) || !std::isfinite(page_h)) {
        error = QStringLiteral("Sheet size is small.");
        return false;
    }
    return true;
}

} // namespace imposition
