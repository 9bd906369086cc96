// Placing pages of the manual layout beside the page placed before them, and scattering
// them at random.
#include "imposition/manual/manual_layout.h"

#include "core/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace imposition {

namespace {

using side = manual_layout::side;

// The quarter turns the placement rules know, by index: upright, 90, 180, 270.
int quarter_index(const QString& r)
{
    if (r.isEmpty())
        return 0;
    if (r == u"90")
        return 1;
    if (r == u"180")
        return 2;
    if (r == u"270")
        return 3;
    return -1;
}

// The sizes one placement works with: the reference's position and scaled size, and the
// new page's scaled size.
struct beside_values {
    double xr, yr, wr, hr, wn, hn;
};

// Where the new page goes, one text per (reference turn, new turn) and side: the X and
// Y of its anchor corner as a sum of the values above, or "c" for the reference's own
// text copied. Sides in the order R Side, L Side, Above, Below; X before Y.
const char* const beside_rules[4][4][8] = {
    // reference upright
    {{"Xr+wr", "c", "Xr-wn", "c", "c", "Yr-hr", "c", "Yr+hn"},
     {"Xr+wr", "Yr-wn", "Xr-hn", "Yr-wn", "c", "Yr-hr-wn", "c", "c"},
     {"Xr+wr+wn", "Yr-hn", "c", "Yr-hn", "Xr+wn", "Yr-hr-hn", "Xr+wn", "c"},
     {"Xr+wr+hn", "c", "c", "c", "Xr+hn", "Yr-hr", "Xr+hn", "Yr+wn"}},
    // reference 90
    {{"Xr+hr", "Yr+wr", "Xr-wn", "wr+Yr", "c", "c", "c", "Yr+wr+hn"},
     {"Xr+hr", "c", "Xr-hn", "c", "c", "Yr-wn", "c", "Yr+wr"},
     {"Xr+hr+wn", "Yr+wr-hn", "c", "wr+Yr-hn", "Xr+wn", "Yr-hn", "Xr+wn", "Yr+wr"},
     {"Xr+hr+hn", "Yr+wr", "c", "wr+Yr", "Xr+hn", "c", "Xr+hn", "Yr+wr+wn"}},
    // reference 180
    {{"c", "Yr+hr", "Xr-wr-wn", "hr+Yr", "Xr-wr", "c", "Xr-wr", "Yr+hr+hn"},
     {"c", "Yr+hr-wn", "Xr-wr-hn", "hr+Yr-wn", "Xr-wr", "Yr-wn", "Xr-wr", "Yr+hr"},
     {"Xr+wn", "Yr+hr-hn", "Xr-wr", "c", "Xr-wr+wn", "Yr-hn", "Xr-wr+wn", "Yr+hr"},
     {"Xr+hn", "Yr+hr", "Xr-wr", "hr+Yr", "Xr-wr+hn", "c", "Xr-wr+hn", "Yr+hr+wn"}},
    // reference 270
    {{"c", "c", "Xr-hr-wn", "c", "Xr-hr", "Yr-wr", "Xr-hr", "Yr+hn"},
     {"c", "Yr-wn", "Xr-hr-hn", "Yr-wn", "Xr-hr", "Yr-wr-wn", "Xr-hr", "c"},
     {"Xr+wn", "Yr-hn", "Xr-hr", "Yr-hn", "Xr-hr+wn", "Yr-wr-hn", "Xr-hr+wn", "c"},
     {"Xr+hn", "c", "Xr-hr", "c", "Xr-hr+hn", "Yr-wr", "Xr-hr+hn", "Yr+wn"}},
};

// Evaluates one rule from left to right.
double evaluate(const char* rule, const beside_values& v)
{
    double sum = 0;
    double sign = 1;
    for (const char* p = rule; *p;) {
        if (*p == '+' || *p == '-') {
            sign = *p == '+' ? 1 : -1;
            ++p;
            continue;
        }
        const char name[3] = {p[0], p[1], 0};
        p += 2;
        const double term = name == std::string_view("Xr")   ? v.xr
                            : name == std::string_view("Yr") ? v.yr
                            : name == std::string_view("wr") ? v.wr
                            : name == std::string_view("hr") ? v.hr
                            : name == std::string_view("wn") ? v.wn
                                                             : v.hn;
        sum += sign * term;
        sign = 1;
    }
    return sum;
}

int side_index(side s)
{
    return s == side::right ? 0 : s == side::left ? 1 : s == side::above ? 2 : 3;
}

} // namespace

void manual_layout::place_beside(int clicked, side direction, bool auto_fill)
{
    const int n = static_cast<int>(rows.size());
    if (clicked < 0 || clicked >= n)
        return;
    // A reference that is no row of the table (no selection, or a shorter table since)
    // is the clicked row itself.
    int reference = current_page >= 0 && current_page < n ? current_page : clicked;
    current_page = clicked;
    if (direction == side::none) {
        manual_row& row = rows[static_cast<std::size_t>(clicked)];
        if (row[col_sheet].isEmpty())
            row[col_sheet] = sheet_no;
        return;
    }
    const int s = side_index(direction);
    const bool across = direction == side::right || direction == side::left;
    const double gutter = value(across ? g_x : g_y);
    auto scaled = [](const manual_row& row) {
        const double scale = value(row[col_scale]);
        return std::pair{value(row[col_width]) * scale, value(row[col_height]) * scale};
    };
    // The page in `next` does not fit beside `ref` within the margin of this side.
    auto crosses_margin = [&](const manual_row& ref, const manual_row& next) {
        const int qr = quarter_index(ref[col_r]), qn = quarter_index(next[col_r]);
        if (qr < 0 || qn < 0)
            return false;
        const auto [wr, hr] = scaled(ref);
        const auto [wn, hn] = scaled(next);
        const bool next_turned = qn == 1 || qn == 3;
        const double placed_w = next_turned ? hn : wn, placed_h = next_turned ? wn : hn;
        const double xr = value(ref[col_x]), yr = value(ref[col_y]);
        switch (direction) {
        case side::right: {
            const double edge = qr == 0 ? xr + wr : qr == 1 ? xr + hr : xr;
            return edge + gutter + placed_w > value(sh_wd) - right_margin();
        }
        case side::left: {
            const double edge = qr <= 1 ? xr : qr == 2 ? xr - wr : xr - hr;
            return value(left_m) > edge - gutter - placed_w;
        }
        case side::above: {
            const double edge = qr == 0 ? yr - hr : qr == 3 ? yr - wr : yr;
            return value(top_m) > edge - gutter - placed_h;
        }
        default: {
            const double edge = qr == 0 || qr == 3 ? yr : qr == 1 ? yr + wr : yr + hr;
            return gutter + edge + placed_h > value(sh_ht) - bottom_margin();
        }
        }
    };
    for (int next = clicked;;) {
        const manual_row& ref = rows[static_cast<std::size_t>(reference)];
        manual_row& row = rows[static_cast<std::size_t>(next)];
        if (row[col_r] != u"X" && row[col_sheet].isEmpty()) {
            row[col_sheet] = sheet_no;
            const int qr = quarter_index(ref[col_r]), qn = quarter_index(row[col_r]);
            if (qr >= 0 && qn >= 0) {
                const auto [wr, hr] = scaled(ref);
                const auto [wn, hn] = scaled(row);
                const beside_values v{value(ref[col_x]), value(ref[col_y]), wr, hr, wn, hn};
                const char* const* rule = beside_rules[qr][qn];
                const char* x_rule = rule[2 * s];
                const char* y_rule = rule[2 * s + 1];
                // Both read the reference before either is written (it may be this row).
                const QString x_text = x_rule[0] == 'c' ? ref[col_x] : core::fixed_decimal_text(evaluate(x_rule, v), 2);
                const QString y_text = y_rule[0] == 'c' ? ref[col_y] : core::fixed_decimal_text(evaluate(y_rule, v), 2);
                row[col_x] = x_text;
                row[col_y] = y_text;
            }
            QString& moved = row[across ? col_x : col_y];
            const double step = direction == side::right || direction == side::below ? gutter : -gutter;
            moved = core::fixed_decimal_text(value(moved) + step, 2);
        }
        if (!auto_fill)
            return;
        reference = next;
        if (++next > n - 1)
            return;
        if (crosses_margin(rows[static_cast<std::size_t>(reference)], rows[static_cast<std::size_t>(next)]))
            return;
    }
}

void manual_layout::scatter(int from, const std::function<int(int lo, int hi)>& draw)
{
    if (from < 0)
        return;
    auto bounds = [](double lo, double hi) {
        // A margin wider than half the sheet turns the bounds round.
        const int a = static_cast<int>(std::clamp(std::trunc(lo), -1e6, 1e6));
        const int b = static_cast<int>(std::clamp(std::trunc(hi), -1e6, 1e6));
        return std::pair{std::min(a, b), std::max(a, b)};
    };
    const auto [x_lo, x_hi] = bounds(value(left_m), value(sh_wd) - value(left_m));
    const auto [y_lo, y_hi] = bounds(bottom_margin(), value(sh_ht) - bottom_margin());
    for (std::size_t i = static_cast<std::size_t>(from); i < rows.size(); ++i) {
        manual_row& row = rows[i];
        if (row[col_r] == u"X")
            continue;
        row[col_sheet] = sheet_no;
        row[col_r] = QString::number(draw(0, 360));
        row[col_x] = QString::number(draw(x_lo, x_hi));
        row[col_y] = QString::number(draw(y_lo, y_hi));
    }
}

} // namespace imposition
