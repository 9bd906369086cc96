#include "imposition/labels/labels_plan.h"

#include "core/text_helpers.h"
#include "core/units.h"
#include "imposition/common/text_values.h"
#include "toolkit/placement_check.h"

#include <algorithm>

namespace imposition {

namespace {

// The smallest side a PDF page may have, in points.
constexpr double smallest_page_side = 3;

// A length in the settings' unit into points, two decimals: sign dropped (P), or kept (S).
struct points_of {
    QString unit;
    double operator()(double v) const { return number_points(v, unit); }
    double signed_(double v) const { return core::number_value(core::to_points_signed_text(v, unit)); }
};

double value(const std::optional<double>& v)
{
    return v.value_or(0.0);
}

QString refused(const QString& reason)
{
    return labels_failure_text() + "\r" + reason;
}

// A design's footprint on the page: turned a quarter, its height runs across.
design_size placed(const design_size& d, int rotate)
{
    return rotate == 90 || rotate == 270 ? design_size{d.height, d.width} : d;
}

// The registration marks of one row band W x H whose lower-left corner is (x0, y0).
void add_row_marks(label_plan& plan, const labels_settings& s, const points_of& P, double x0, double y0, double W,
                   double H, std::int64_t row)
{
    const double o = value(s.rm_offset), w = value(s.rm_width), h = value(s.rm_height), b = value(s.bleed);
    const bool top = s.rm_align == mark_location::die_top || s.rm_align == mark_location::design_top;
    const bool die = s.rm_align == mark_location::die_top || s.rm_align == mark_location::die_bottom;
    const double line = top ? H - (die ? P(b) : 0) : (die ? P(b) : 0); // the line the marks keep to
    double left = 0, right = 0, y = 0;
    switch (s.reg_mark) {
    case label_mark::rectangle:
        // The box hangs from a top line and stands on a bottom one, on the row's side.
        left = -P(o + w);
        right = W + P(o);
        y = top ? line - P(h) : line;
        break;
    case label_mark::circle:
        left = -P(o + w / 2.0);
        right = W + P(o + w / 2.0);
        y = top ? line - P(h / 2.0) : line + P(h / 2.0);
        break;
    case label_mark::cross_hair:
        // Centred on the line itself.
        left = -P(w / 2.0 + o);
        right = W + P(w / 2.0 + o);
        y = line;
        break;
    default: return;
    }
    for (double x : {left, right})
        plan.marks.push_back({s.reg_mark, x0 + x, y0 + y, P(w), P(h), row});
}

void plan_rows(label_plan& plan, const labels_settings& s, const std::vector<design_size>& sizes, const points_of& P,
               std::int64_t count)
{
    double H = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        H = std::max(H, placed(sizes[i], s.designs[i].rotate).height);
    const double gy = P(value(s.yg));
    const double gx = P(value(s.xg));
    const double m = P(value(s.bottom_margin) + value(s.yg) / 2.0);
    const double T = P(value(s.sh_ht));
    if (H + gy <= 0) {
        plan.error = refused("The labels have no height and the Y gutter is 0.");
        return;
    }
    const auto total = [&](std::int64_t n) { return gy * static_cast<double>(n - 1) + static_cast<double>(n) * H + 2 * m; };
    std::int64_t n = 0;
    while (total(n + 1) <= T) {
        ++n;
        // Rows without a label still carry their marks: they are bounded alike.
        if (n * std::max<std::int64_t>(count, 1) > max_labels) {
            plan.error = refused("More than " + QString::number(max_labels) + (count > 0 ? " labels" : " rows") +
                                 " on one sheet.");
            return;
        }
    }
    plan.rows = n;
    plan.page_height = total(n);
    if (n == 0) {
        // The page is as high as the margins above and below: with no margin it has no
        // height, and no PDF page can be so low.
        if (plan.page_height < smallest_page_side) {
            plan.error = refused("Not one row of labels fits the sheet height, and without a bottom margin the "
                                 "page would have no height.");
            return;
        }
        plan.notes << QStringLiteral("Not one row of labels fits the sheet height: the page holds no label.");
    }
    const double x0 = (plan.page_width - plan.row_width) / 2;
    for (std::int64_t r = 0; r < n; ++r) {
        const double y0 = m + static_cast<double>(r) * (gy + H);
        add_row_marks(plan, s, P, x0, y0, plan.row_width, H, r);
        double x = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const label_design& d = s.designs[i];
            const design_size p = placed(sizes[i], d.rotate);
            double y = 0;
            if (s.row_align == label_alignment::centre)
                y = (H - p.height) / 2;
            else if (s.row_align == label_alignment::top)
                y = H - p.height;
            for (std::int64_t k = 0; k < d.repeat; ++k) {
                plan.labels.push_back({i, x0 + x, y0 + y, p.width, p.height, d.rotate, r});
                x += p.width + gx;
            }
        }
    }
}

void plan_lanes(label_plan& plan, const labels_settings& s, const std::vector<design_size>& sizes, const points_of& P)
{
    const double T = P(value(s.sh_ht));
    const double gx = P(value(s.xg));
    plan.rows = 1;
    plan.page_height = T;
    double x = (plan.page_width - plan.row_width) / 2;
    std::int64_t lane = 0;
    for (std::size_t j = 0; j < sizes.size(); ++j) {
        const label_design& d = s.designs[j];
        if (d.repeat == 0)
            continue;
        const design_size p = placed(sizes[j], d.rotate);
        double gap = P(value(s.yg));
        if (p.height + gap <= 0) {
            plan.error = refused("The labels have no height and the Y gutter is 0.");
            return;
        }
        // The most labels whose lengths and gaps fit the sheet, equality included.
        std::int64_t n = 0;
        while (static_cast<double>(n + 1) * p.height + static_cast<double>(n) * gap <= T) {
            ++n;
            if (n * d.repeat + static_cast<std::int64_t>(plan.labels.size()) > max_labels) {
                plan.error = refused("More than " + QString::number(max_labels) + " labels on one sheet.");
                return;
            }
        }
        double start = 0;
        if (n > 0) {
            if (s.yg) {
                start = (T - (static_cast<double>(n) * p.height + static_cast<double>(n - 1) * gap)) / 2;
            } else {
                // No gutter typed: a share of the free length between neighbours (as the
                // unit shows it, two decimals), half a share below the first label.
                const double share = (T - static_cast<double>(n) * p.height) / static_cast<double>(n);
                gap = P(core::to_pref_unit(share, s.unit));
                start = share / 2;
            }
        }
        // A design longer than the sheet keeps its lanes, empty.
        for (std::int64_t k = 0; k < d.repeat; ++k, ++lane) {
            double y = start;
            for (std::int64_t i = 0; i < n; ++i) {
                plan.labels.push_back({j, x, y, p.width, p.height, d.rotate, lane});
                y += gap + p.height;
            }
            x += p.width + gx;
        }
    }
    // Every design longer than the sheet: the page of the sheet's size holds no label.
    if (plan.labels.empty() && lane > 0)
        plan.notes << QStringLiteral("No label fits the sheet height: the page holds no label.");
}

// The row width in points: the copies as laid and a gutter between neighbours.
double row_width(const labels_settings& s, const std::vector<design_size>& sizes, const points_of& P,
                 std::int64_t& count)
{
    double width = 0;
    count = 0;
    for (std::size_t i = 0; i < sizes.size() && i < s.designs.size(); ++i) {
        const std::int64_t repeat = s.designs[i].repeat;
        width += static_cast<double>(repeat) * placed(sizes[i], s.designs[i].rotate).width;
        count += repeat;
    }
    if (count > 0)
        width += P(value(s.xg)) * static_cast<double>(count - 1);
    return width;
}

// The box a registration mark covers: a rectangle from its corner, the others about
// their centre.
toolkit::sheet_box mark_box(const placed_mark& m)
{
    if (m.kind == label_mark::rectangle)
        return {m.x, m.y, m.width, m.height};
    return {m.x - m.width / 2, m.y - m.height / 2, m.width, m.height};
}

// The eight strokes of one label's cut marks, as lines of no width.
void add_cut_strokes(toolkit::placement_check& check, const label_plan& plan, const placed_label& l)
{
    const double x = l.x, y = l.y, w = l.width, h = l.height;
    const double e = plan.cut_bleed, f = plan.cut_offset, g = plan.cut_length;
    const toolkit::sheet_box strokes[8] = {
        {x - f, y + e, -g, 0},         {x - f, y + h - e, -g, 0},     {x + e, y - f, 0, -g},
        {x + e, y + h + f, 0, g},      {x + w + f, y + e, g, 0},      {x + w + f, y + h - e, g, 0},
        {x + w - e, y - f, 0, -g},     {x + w - e, y + h + f, 0, g},
    };
    for (const toolkit::sheet_box& b : strokes)
        check.add(b, plan.page_width, plan.page_height);
}

// What stands off the page: the labels of a row (or a set of lanes) wider than the sheet
// at both side edges, registration marks beyond the ends of the rows, a cross hair on the
// top or bottom row's edge, cut marks beyond the outer labels.
QString off_page_warning(const label_plan& plan)
{
    toolkit::placement_check labels(QStringLiteral("label"), QStringLiteral("labels"));
    for (const placed_label& l : plan.labels)
        labels.add({l.x, l.y, l.width, l.height}, plan.page_width, plan.page_height);
    toolkit::placement_check marks(QStringLiteral("mark"), QStringLiteral("marks"));
    for (const placed_mark& m : plan.marks)
        marks.add(mark_box(m), plan.page_width, plan.page_height);
    if (plan.cut_marks)
        for (const placed_label& l : plan.labels)
            add_cut_strokes(marks, plan, l);
    QStringList told;
    for (const toolkit::placement_check* check : {&labels, &marks})
        if (!check->fits())
            told << check->warning();
    return told.join(QStringLiteral("; "));
}

} // namespace

QString labels_failure_text()
{
    return QStringLiteral("Unable to impose PDFs");
}

double labels_total_width(const labels_settings& settings, const std::vector<design_size>& sizes)
{
    std::int64_t count = 0;
    return core::to_pref_unit(row_width(settings, sizes, {settings.unit}, count), settings.unit);
}

label_plan plan_labels(const labels_settings& s, const std::vector<design_size>& sizes)
{
    label_plan plan;
    const points_of P{s.unit};
    if (s.designs.empty()) {
        plan.error = refused("Please add label files to impose.");
        return plan;
    }
    if (sizes.size() != s.designs.size()) {
        plan.error = refused("The label files could not all be measured.");
        return plan;
    }
    std::int64_t count = 0;
    for (const label_design& d : s.designs) {
        if (d.repeat > max_labels || count + d.repeat > max_labels) {
            plan.error = refused("More than " + QString::number(max_labels) + " labels on one sheet.");
            return plan;
        }
        count += d.repeat;
    }
    // With every Repeat count 0 the rows are laid without labels (their marks stand at
    // both ends), or the page of the sheet's size holds no lane.
    if (count == 0)
        plan.notes << QStringLiteral("Every Repeat count is 0: the page holds no label.");
    plan.row_width = row_width(s, sizes, P, count);
    // A row wider than the sheet is laid centred all the same: it overhangs both side edges
    // by the same amount, and what runs off is told.
    plan.page_width = P(value(s.sh_wd));
    plan.cut_marks = s.reg_mark == label_mark::cut_marks;
    plan.cut_bleed = P(value(s.bleed));
    plan.cut_offset = P.signed_(value(s.rm_offset));
    plan.cut_length = P(value(s.rm_width));
    if (s.row_align == label_alignment::random)
        plan_lanes(plan, s, sizes, P);
    else
        plan_rows(plan, s, sizes, P, count);
    if (!plan.ok()) {
        plan.labels.clear();
        plan.marks.clear();
        return plan;
    }
    if (const QString off = off_page_warning(plan); !off.isEmpty())
        plan.notes << off;
    return plan;
}

} // namespace imposition
