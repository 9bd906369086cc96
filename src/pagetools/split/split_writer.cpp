#include "pagetools/split/split_writer.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "core/text_helpers.h"
#include "core/units.h"
#include "engine/pdf_engine.h"
#include "toolkit/page_sizes.h"

namespace pagetools {

namespace {

bool is_rest(const split_part& part)
{
    return !part.value.has_value();
}

/// A length in the preferred unit into points, rounded to two decimals.
double unit_points(double length, const QString& unit)
{
    return core::number_value(core::to_points_text(length, unit));
}

/// The share each "?" row takes of what the other rows leave of `whole`; 0 when they
/// leave nothing. `in_whole` gives a row in the unit of `whole`.
template <class F>
double rest_share(const std::vector<split_part>& parts, double whole, F in_whole)
{
    const auto rests = std::count_if(parts.begin(), parts.end(), is_rest);
    if (rests == 0)
        return 0;
    double rest = whole;
    for (const split_part& part : parts)
        if (!is_rest(part))
            rest -= in_whole(part);
    return std::max(0.0, rest / double(rests));
}

struct stamp_context {
    const split_settings& s;
    QString file_name;
    QString date;
    double margin = 0;
};

/// One line of text centred over `basis`, its top 1 mm below the placed page; `marker()`
/// gives the page's "[page]" text (made only when there is a line to stamp).
template <class Marker>
void stamp(engine::pdf_engine& pdf, const stamp_context& c, double basis, Marker marker)
{
    if (c.s.desc.isEmpty())
        return;
    pdf.set_font(c.s.font.toStdString(), 1280, c.s.font_size.value_or(0.0), true, 39);
    QString text = c.s.desc;
    text.replace("[filename]", c.file_name, Qt::CaseInsensitive);
    text.replace("[date]", c.date, Qt::CaseInsensitive);
    text.replace("[page]", marker(), Qt::CaseInsensitive);
    const std::string utf8 = text.toStdString();
    const double width = pdf.text_width(utf8);
    const double one_mm = core::number_value(core::mm_to_points_text(1));
    pdf.write_text((basis - width) / 2, c.margin - pdf.ascent() - one_mm, utf8);
}

/// A new output page of `width` x `height` in CMYK.
void new_page(engine::pdf_engine& pdf, double width, double height)
{
    pdf.append_page();
    pdf.set_color_space(engine::device_space::cmyk);
    pdf.set_page_width(width);
    pdf.set_page_height(height);
}

/// A length is taken as no size below a hundredth of a point, so that what is left of
/// a page after rounding is not made into a part.
bool has_size(double points)
{
    return points >= 0.01;
}

/// The pages a split of the input makes, or why a chosen page cannot be cut into the
/// parts the settings ask for. Worked out before any page is made.
struct split_plan {
    qint64 pages = 0;
    QString error;
};

split_plan plan_split(const split_settings& s, const engine::pdf_engine& pdf, int count, const page_choice& chosen,
                      const QString& file_name)
{
    split_plan plan;
    auto refuse = [&](int page, const QString& why) {
        plan.error = "Page " + QString::number(page) + " of " + file_name + " cannot be split: " + why + ".";
        return plan;
    };
    const QString no_size = "its page box has no size";
    int first = 1;
    if (s.cover) {
        const auto size = toolkit::read_page_size(pdf, 1);
        if (!has_size(size.width / 2) || !has_size(size.height))
            return refuse(1, no_size);
        plan.pages += 2;
        first = 2;
    }
    for (int k = first; k <= count; ++k) {
        if (!chosen(k)) {
            plan.pages += s.ignore_other_pages ? 0 : 1;
            continue;
        }
        const auto size = toolkit::read_page_size(pdf, k);
        if (!has_size(size.width) || !has_size(size.height))
            return refuse(k, no_size);
        const QList<double> sizes = split_part_sizes(s, s.hor_ver == split_axis::horizontal ? size.width : size.height);
        for (qsizetype l = 0; l < sizes.size(); ++l) {
            if (s.parts[size_t(l)].left_out)
                continue;
            if (!has_size(sizes[l]))
                return refuse(k, "part " + QString::number(l + 1) + " has no size");
            ++plan.pages;
        }
    }
    return plan;
}

} // namespace

QString split_output_path(const QString& input)
{
    return toolkit::output_file_name(input, "_split.pdf");
}

double split_percentage_covered(const std::vector<split_part>& parts)
{
    double sum = 0;
    for (const split_part& part : parts)
        if (!is_rest(part))
            sum += *part.value;
    return sum;
}

QList<double> split_part_sizes(const split_settings& s, double extent)
{
    QList<double> sizes;
    const auto rows = qsizetype(s.parts.size());
    double share = 0;
    if (s.val_type == split_value::percent)
        share = rest_share(s.parts, 100, [](const split_part& part) { return *part.value; });
    else if (s.val_type == split_value::length)
        // The page's extent and the rows in the preferred unit, as the user reckons them.
        share = rest_share(s.parts, core::to_pref_unit(extent, s.pref_unit),
                           [](const split_part& part) { return part.in_unit; });
    for (const split_part& part : s.parts) {
        double size = 0;
        if (s.val_type == split_value::parts)
            size = extent / double(rows);
        else if (s.val_type == split_value::percent)
            size = (is_rest(part) ? share : *part.value) * extent / 100;
        else
            size = is_rest(part) ? unit_points(share, s.pref_unit) : *part.value;
        sizes << (part.left_out ? -size : size);
    }
    return sizes;
}

toolkit::write_result write_split(const split_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report,
                                  const QStringList& run_inputs)
{
    const stamp_context context{s, QFileInfo(s.pdf_in).fileName(), core::date_stamp(), s.margin.value_or(0.0)};
    const double o = s.olap.value_or(0.0);
    const double m = context.margin;
    const bool horizontal = s.hor_ver == split_axis::horizontal;
    const bool from_start = s.direction == split_direction::from_start;

    if (s.val_type == split_value::percent) {
        const double covered = split_percentage_covered(s.parts);
        if (std::abs(covered - 100) > 1e-6)
            report.warn("Warning : Split value covers only " + QString::number(covered) + " %");
    }

    return toolkit::write_output(pdf, s.pdf_in, "_split.pdf", run_inputs,
                                 [&](engine::pdf_engine& pdf, int count, toolkit::build_result& out) {
        // Pages not chosen are copied whole, or left out: a list of none of the pages then
        // leaves nothing to write but the cover's halves.
        const page_choice chosen(s.sides == page_set::all, s.pg_no, count);
        if (!s.ignore_other_pages || s.cover)
            chosen.tells(s.pdf_in, out,
                         s.ignore_other_pages ? QStringLiteral("only the cover's halves are written")
                                              : QStringLiteral("no page is split"));
        else if (chosen.refuses(s.pdf_in, out))
            return false;
        const split_plan plan = plan_split(s, pdf, count, chosen, context.file_name);
        out.error = plan.error.isEmpty() ? toolkit::page_limit_error(plan.pages, count) : plan.error;
        if (!out.error.isEmpty())
            return false;
        report.show_progress(0, count);
        report.show_stage("Splitting PDF");
        int n = 0;
        engine::template_id cover_page = -1;
        int first = 1;
        if (s.cover) {
            cover_page = pdf.import_page_upright(1);
            if (cover_page < 0)
                return copy_failed(pdf, out);
            const auto size = toolkit::read_page_size(pdf, 1);
            new_page(pdf, size.width / 2, size.height + m);
            pdf.place_template(cover_page, -size.width / 2, m, size.width, size.height);
            ++n;
            stamp(pdf, context, size.width / 2, [&] { return QString::number(n) + "(1-2)"; });
            first = 2;
        }
        for (int k = first; k <= count; ++k) {
            report.show_progress(k, count);
            if (toolkit::cancelled(report, out))
                return false;
            const bool selected = chosen(k);
            if (!selected && s.ignore_other_pages)
                continue;
            const engine::template_id page = pdf.import_page_upright(k);
            if (page < 0)
                return copy_failed(pdf, out);
            const auto size = toolkit::read_page_size(pdf, k);
            const double W = size.width, H = size.height;
            if (!selected) {
                new_page(pdf, W, H + m);
                pdf.place_template(page, 0, m, W, H);
                ++n;
                stamp(pdf, context, W, [&] { return QString::number(n); });
                continue;
            }
            const QList<double> sizes = split_part_sizes(s, horizontal ? W : H);
            double x = 0, y = 0, sx = 0, sy = 0;
            for (int l = 1; l <= sizes.size(); ++l) {
                const double along = std::abs(sizes[l - 1]);
                const double b = horizontal ? along : W;
                const double h = horizontal ? H : along;
                if (l == 1) {
                    if (horizontal) {
                        x = from_start ? 0 : b - W;
                        sx = from_start ? 0 : o;
                    } else {
                        y = from_start ? 0 : h - H;
                        sy = from_start ? 0 : o;
                    }
                } else if (!from_start) {
                    if (horizontal) {
                        x += b;
                        sx = 0;
                    } else {
                        y += h;
                        sy = 0;
                    }
                }
                if (sizes[l - 1] > 0) {
                    const double page_width = horizontal ? b + o : b;
                    const double page_height = horizontal ? h + m : h + o + m;
                    new_page(pdf, page_width, page_height);
                    // Not clipped: the margin strip shows what of the page lies below the part.
                    pdf.place_template(page, x + sx, y + sy + m, W, H);
                    ++n;
                    stamp(pdf, context, b, [&] {
                        return QString::number(n) + " (" + QString::number(k) + "-" + QString::number(l) + ")";
                    });
                }
                if (from_start) {
                    if (horizontal) {
                        x -= b;
                        sx = o;
                    } else {
                        y -= h;
                        sy = o;
                    }
                }
            }
        }
        if (s.cover) {
            const auto size = toolkit::read_page_size(pdf, 1);
            new_page(pdf, size.width / 2, size.height + m);
            pdf.place_template(cover_page, 0, m, size.width, size.height);
            ++n;
            stamp(pdf, context, size.width / 2, [&] { return QString::number(n) + " (1-1)"; });
        }
        report.show_stage("Writing split pdfo.");
        // The output must hold every part the input and the settings call for.
        if (pdf.page_count() != plan.pages)
            return copy_failed(pdf, out);
        out.pages = static_cast<int>(plan.pages);
        return true;
    });
}

} // namespace pagetools
