/*
 * Rewrites one PDF page by page, placing each source page as a template on a new output page whose
 * size comes from typed lengths, from the file's own largest or smallest sides, or from
 * percentages. write_scale hands a lambda to toolkit::write_output; there the target is settled
 * first, then size_rules gives each chosen page the output size, scale and offset used for
 * drawing. Sizes are in points once converted. scale_refusal and has_scale_target look at the
 * settings alone, so a size too small for a page is found only during the run.
 */
#include "pagetools/scale/scale_writer.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "engine/pdf_engine.h"
#include "toolkit/page_sizes.h"

namespace pagetools {

namespace {

/// A length in the preferred unit into points, sign kept, rounded to two decimals.
double unit_points(double length, const QString& unit)
{
    return core::number_value(core::to_points_signed_text(length, unit));
}

// The scales and offsets serve a page that is placed once; stretching or repeating along one side
// does not use them. An offset is negative when a covering page hangs over the target and positive
// when a border is left.
struct placement {
    double tw = 0, th = 0; // output page
    double sx = 1, sy = 1; // scale of the placed page
    double dx = 0, dy = 0; // its origin corner on the output page
};

/// Scales a page of W x H by one ratio and centres it on the target p.tw x p.th: the
/// larger ratio when it is to cover the target (the overflow falls outside), the smaller
/// when it is to fit (the rest is border). On a tie the height ratio is taken.
void centre(placement& p, double W, double H, bool cover)
{
    // For a 600 x 800 page on a 300 x 300 target the ratios are 0.5 and 0.375. Covering takes 0.5,
    // as 0.5 * 800 = 400 exceeds 300, and dy becomes -50; fitting takes 0.375 and dx becomes (300
    // - 225) / 2 = 37.5. W and H must not be 0, which write_scale checks beforehand.
    p.sx = p.tw / W;
    p.sy = p.th / H;
    const bool by_width = cover ? p.sx * H > p.th : p.th > p.sx * H;
    if (by_width) {
        p.sy = p.sx;
        p.dx = 0;
        p.dy = (p.th - p.sx * H) / 2;
    } else {
        p.sx = p.sy;
        p.dy = 0;
        p.dx = (p.tw - p.sy * W) / 2;
    }
}

/// The output page and placement of a chosen page of W x H for the target sizes (points).
placement size_rules(const scale_settings& s, double W, double H, const std::optional<double>& width,
                     const std::optional<double>& height)
{
    placement p;
    p.tw = W;
    p.th = H;
    const bool has_w = width.has_value(), has_h = height.has_value();
    const bool one_side = s.stretch_side || s.repeat_size;
    // With only a width of 300 for a 600 x 800 page the ratio is 0.5: the output is 300 x 400 in
    // proportion, or 300 x 800 when one_side keeps the other side at scale 1.
    if (has_w && !has_h) {
        p.tw = *width;
        p.sx = p.tw / W;
        p.sy = one_side ? 1 : p.sx;
        p.th = H * p.sy;
    } else if (has_h && !has_w) {
        p.th = *height;
        p.sy = p.th / H;
        p.sx = one_side ? 1 : p.sy;
        p.tw = W * p.sx;
    } else if (has_w && has_h) {
        p.tw = *width;
        p.th = *height;
        // Without an option the two sizes are a box to fit in, and the output shrinks to the
        // page's shape, so no border is left: 600 x 800 at a width of 300 needs a height of 400,
        // so in a 300 x 300 box the width drops to 300 / 800 * 600 = 225.
        if (!s.stretch_size && !s.crop_size && !s.exact_size) {
            if (p.th >= p.tw / W * H)
                p.th = p.tw / W * H;
            else
                p.tw = p.th / H * W;
            p.sx = p.tw / W;
            p.sy = p.th / H;
        }
        // These tests do not exclude each other. centre() overwrites both scales and both offsets,
        // so with several options set the last one tested decides.
        if (s.stretch_size) {
            p.sx = p.tw / W;
            p.sy = p.th / H;
        }
        if (s.crop_size)
            centre(p, W, H, true);
        if (s.exact_size)
            centre(p, W, H, false);
    }
    // Neither side given: the page keeps its own size.
    return p;
}

/// The fill of the border: its four values, or four new random draws for "Random".
std::array<double, 4> fill_colour(const border_colour& fill, core::random_source& random)
{
    // A braced list is evaluated left to right, so the draws leave the source in a fixed order.
    // They come in tenths, the fourth no higher than 0.3.
    if (fill.random)
        return {double(random.in_range(0, 10)) / 10, double(random.in_range(0, 10)) / 10,
                double(random.in_range(0, 10)) / 10, double(random.in_range(0, 3)) / 10};
    return fill.cmyk;
}

} // namespace

bool has_scale_target(const scale_settings& s)
{
    // The tests below ask whether a value is present, not what it is: a width of 0 counts as a
    // target here and is refused by the size test in write_scale.
    if (s.max || s.min)
        return true;
    if (s.Percentage)
        return s.p_width.value || s.p_height.value;
    return s.s_width || s.s_height;
}

namespace {

// A size field holding a text that is no number ("abc" reads as 0, a size no page can
// take), by the field's caption.
QString size_field_problem(const scale_settings& s, const QString& s_width, const QString& s_height)
{
    if (s.max || s.min)
        return {};
    const QString width = s.Percentage ? s.p_width.text : s_width;
    const QString height = s.Percentage ? s.p_height.text : s_height;
    // The width is tested first, so only its problem is told when both are bad. An empty text
    // passes, since that side can follow from the other.
    for (const auto& [text, field] : {std::pair{width, "Page Width"}, std::pair{height, "Page Height"}})
        if (!text.trimmed().isEmpty() && !core::begins_with_number(text))
            return QStringLiteral("%1 reads \"%2\", which is not a number: type the %3, or leave the field empty.")
                .arg(field, text, s.Percentage ? QStringLiteral("percentage") : QStringLiteral("size"));
    return {};
}

} // namespace

QString scale_refusal(const scale_settings& s, const QString& s_width, const QString& s_height)
{
    if (const QString problem = size_field_problem(s, s_width, s_height); !problem.isEmpty())
        return problem;
    if (!has_scale_target(s))
        return QStringLiteral("There is no size to scale to: enter a width or a height, or choose Maximum or Minimum.");
    return {};
}

QString scale_output_path(const QString& input)
{
    // The ending has to stay the same as the one write_scale passes to write_output.
    return toolkit::output_file_name(input, "_scaled.pdf");
}

scale_result write_scale(const scale_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report,
                         const QStringList& run_inputs)
{
    scale_result result;
    core::random_source random;
    const QString name = QFileInfo(s.pdf_in).fileName();

    const toolkit::write_result written = toolkit::write_output(
        pdf, s.pdf_in, "_scaled.pdf", run_inputs, [&](engine::pdf_engine& pdf, int count, toolkit::build_result& out) {
            std::optional<double> width = s.s_width, height = s.s_height;
            if (s.max || s.min) {
                for (int n = 1; n <= count; ++n) {
                    const auto size = toolkit::read_page_size(pdf, n);
                    // The first page seeds all four values; starting from 0, the minimum could
                    // never rise above 0.
                    if (n == 1) {
                        result.max_wd = result.min_wd = size.width;
                        result.max_ht = result.min_ht = size.height;
                    }
                    result.max_wd = std::max(result.max_wd, size.width);
                    result.max_ht = std::max(result.max_ht, size.height);
                    result.min_wd = std::min(result.min_wd, size.width);
                    result.min_ht = std::min(result.min_ht, size.height);
                }
                // Width and height are sought separately, so the target may be the size of no
                // page: 600 x 800 and 800 x 600 give a maximum of 800 x 800. Maximum wins when
                // both are set.
                const double w = s.max ? result.max_wd : result.min_wd;
                const double h = s.max ? result.max_ht : result.min_ht;
                // The size found is shown, and used, in the preferred unit to three decimals.
                const double w_unit = core::to_pref_unit(w, s.pref_unit), h_unit = core::to_pref_unit(h, s.pref_unit);
                width = unit_points(w_unit, s.pref_unit);
                height = unit_points(h_unit, s.pref_unit);
                result.size_fields_changed = true;
                result.s_width = core::fixed_decimal_text(w_unit, 3);
                result.s_height = core::fixed_decimal_text(h_unit, 3);
            }
            // A list of none of the pages copies them all at their own size, told.
            const page_choice chosen(s.sides == scale_pages::all, s.pg_no, count);
            chosen.tells(s.pdf_in, out, QStringLiteral("no page is scaled"));
            report.show_stage("Scaling PDF pages");
            for (int n = 1; n <= count; ++n) {
                report.show_progress(n, count);
                if (toolkit::cancelled(report, out))
                    return false;
                const bool selected = chosen(n);
                const engine::template_id page = pdf.import_page_upright(n);
                const auto size = toolkit::read_page_size(pdf, n);
                const double W = size.width, H = size.height;
                // Guards the divisions by W and H in size_rules. It comes before the choice of
                // pages, so a page without a size ends the run even when it is not to be scaled.
                if (W <= 0 || H <= 0) {
                    out.error = "Unable to scale " + name + " : page " + QString::number(n) + " has no size.";
                    return false;
                }
                if (!selected) {
                    pdf.append_page();
                    pdf.set_color_space(engine::device_space::cmyk);
                    pdf.set_page_width(W);
                    pdf.set_page_height(H);
                    pdf.place_template(page, 0, 0, W, H);
                    continue;
                }
                if (s.Percentage) {
                    // The share of the page, exactly: 50 % of 594 pt is 297 pt.
                    const auto share = [&](const percent_field& percent, double extent) -> std::optional<double> {
                        // An empty percentage must stay absent rather than become 0, so that
                        // size_rules derives this side from the other.
                        if (!percent.value)
                            return std::nullopt;
                        return *percent.value * extent / 100;
                    };
                    width = share(s.p_width, W);
                    height = share(s.p_height, H);
                }
                const placement p = size_rules(s, W, H, width, height);
                // Written as a negated test so that NaN, for which >= is false, is refused along
                // with sizes under 1 point. A percentage of 0 ends here too.
                if (!(p.tw >= 1 && p.th >= 1 && std::isfinite(p.tw) && std::isfinite(p.th))) {
                    out.error = "Unable to scale " + name + " : the size asked for page " + QString::number(n) +
                                " is too small.";
                    return false;
                }
                pdf.append_page();
                pdf.set_color_space(engine::device_space::cmyk);
                pdf.set_page_width(p.tw);
                pdf.set_page_height(p.th);
                // The border is painted first so that the page lies over it. centre() sets one
                // offset to 0, so one pair of strips is drawn: with dx = 37.5 on a 300 wide output
                // they start at 0 and 262.5. The colour is fetched once per page, so both strips
                // match even with a random fill.
                if (s.exact_size && (p.dx != 0 || p.dy != 0) && s.fills_border()) {
                    const auto c = fill_colour(s.fill_col, random);
                    pdf.set_fill_color({c[0], c[1], c[2], c[3]});
                    if (p.dx > 0) {
                        pdf.rectangle(0, 0, p.dx, p.th, engine::paint::fill);
                        pdf.rectangle(p.tw - p.dx, 0, p.dx, p.th, engine::paint::fill);
                    }
                    if (p.dy > 0) {
                        pdf.rectangle(0, 0, p.tw, p.dy, engine::paint::fill);
                        pdf.rectangle(0, p.th - p.dy, p.tw, p.dy, engine::paint::fill);
                    }
                }
                if (s.stretch_side) {
                    if (width)
                        pdf.place_template(page, 0, 0, p.tw, H);
                    else
                        pdf.place_template(page, 0, 0, W, p.th);
                } else if (s.repeat_size) {
                    const bool across = width.has_value();
                    const double length = std::abs(across ? *width : height.value_or(0.0));
                    // Only whole copies are placed: a length of 1300 over a 600 wide page gives
                    // floor(2.17) = 2 copies, at 0 and 600, and the last 100 points stay empty.
                    const int copies = int(std::floor(length / (across ? W : H)));
                    for (int i = 1; i <= copies; ++i)
                        pdf.place_template(page, across ? (i - 1) * W : 0, across ? 0 : (i - 1) * H, W, H);
                } else {
                    pdf.place_template(page, p.dx, p.dy, W * p.sx, H * p.sy);
                }
            }
            if (s.Percentage) {
                result.size_fields_changed = true;
                result.s_width = s.p_width.text;
                result.s_height = s.p_height.text;
            }
            report.show_stage("Writing scaled PDF");
            out.pages = pdf.page_count();
            return true;
        });
    // Assigns just the base part, so the sizes and field texts the lambda stored in result
    // survive.
    static_cast<toolkit::write_result&>(result) = written;
    return result;
}

} // namespace pagetools
