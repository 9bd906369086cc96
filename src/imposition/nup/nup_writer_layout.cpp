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

QString too_many_copies_message()
{
    return QStringLiteral("More than ") + QString::number(max_copies) +
           QStringLiteral(" copies on one sheet: please check the rows, columns and scale.");
}

bool fit_and_scale(const nup_settings& s, double opx, double opy, double ogx, double ogy,
                   double& page_w, double& page_h, QString& error)
{
    if (s.fit_page) {
        if (s.rows.isEmpty() && s.columns.isEmpty()) {
            error = QStringLiteral("Please enter the number of rows and/or columns");
            return false;
        }
        double fit_x = 100, fit_y = 100;
        if (!s.columns.isEmpty()) {
            const double n = text_number(s.columns);
            fit_x = opx / ((n - 1) * ogx + n * page_w);
        }
        if (!s.rows.isEmpty()) {
            const double m = text_number(s.rows);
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
        const double x = text_number(s.scale_x), y = text_number(s.scale_y);
        if (has_x || has_y) {
            page_w = w0 * ((has_x ? x : y) / 100);
            page_h = h0 * ((has_y ? y : x) / 100);
        }
    } else {
        const double x = length_points(s.scale_x, s.unit), y = length_points(s.scale_y, s.unit);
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
