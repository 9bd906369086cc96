#include "imposition/centre_pin/centre_pin_writer.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "core/text_helpers.h"
#include "engine/pdf_engine.h"
#include "imposition/centre_pin/centre_pin_plan.h"
#include "imposition/common/text_values.h"
#include "toolkit/page_sizes.h"
#include "toolkit/placement_check.h"

namespace imposition {

namespace {

// Sizes read from a file differ by rounding: a difference equal to the tolerance passes.
constexpr double size_rounding = 1e-6;

// Drawing in fold coordinates: u runs across the fold (the two slots lie along it), v runs
// along the fold. Side by side u is x; one above the other u is y. Only coordinates are
// swapped, never the page content, so nothing is mirrored.
class fold_axes {
public:
    fold_axes(engine::pdf_engine& pdf, bool vertical) : pdf_(pdf), vertical_(vertical) {}

    void segment(double u0, double v0, double u1, double v1)
    {
        vertical_ ? pdf_.move_to(v0, u0) : pdf_.move_to(u0, v0);
        vertical_ ? pdf_.line_to(v1, u1) : pdf_.line_to(u1, v1);
    }
    void clip(double u, double v, double du, double dv)
    {
        vertical_ ? pdf_.rectangle(v, u, dv, du, engine::paint::none)
                  : pdf_.rectangle(u, v, du, dv, engine::paint::none);
        pdf_.clip(engine::clip_rule::nonzero);
    }
    void place(engine::template_id t, double u, double v, double du, double dv)
    {
        vertical_ ? pdf_.place_template(t, v, u, dv, du) : pdf_.place_template(t, u, v, du, dv);
    }

private:
    engine::pdf_engine& pdf_;
    bool vertical_;
};

// A colour text as the marks take it: none for "None", "Gradient" and "Random".
std::optional<std::array<double, 4>> mark_colour(const QString& text)
{
    if (draws_no_mark(text))
        return std::nullopt;
    return cmyk_from_text(text);
}

// Everything a side needs, worked out once for the file.
struct sheet_geometry {
    bool vertical = false;
    double page_u = 0, page_v = 0; // the page across and along the fold
    double slot_u = 0;             // a slot across the fold (the page less the bleed at the fold)
    double cut_at_fold = 0;        // the bleed cut away at the fold
    double margin = 0;             // round the two slots
    double bleed = 0;
    double creep = 0; // per sheet
    bool squeeze = false;
    bool last_rotate = false;
};

void place_page(engine::pdf_engine& pdf, const sheet_geometry& g, int page, int slot, double creep, bool turned)
{
    engine::template_id t = pdf.import_page_upright(page);
    if (t < 0)
        return;
    const double shift = g.squeeze ? 0 : creep;
    const double squeeze = g.squeeze ? creep : 0;
    fold_axes axes(pdf, g.vertical);
    pdf.save_state();
    if (turned) {
        // The back cover upside down, at the top of the first side: turned about the
        // slot's far corner, its outer edge on the sheet's edge and its head at the fold.
        pdf.rotate(180, g.page_v, 2 * g.slot_u);
        axes.clip(0, 0, g.slot_u, g.page_v);
        axes.place(t, 0, 0, g.page_u - squeeze, g.page_v);
    } else if (slot == 0) {
        axes.clip(0, 0, g.slot_u, g.page_v);
        axes.place(t, shift + squeeze, 0, g.page_u - squeeze, g.page_v);
    } else {
        axes.clip(g.slot_u, 0, g.slot_u, g.page_v);
        axes.place(t, g.slot_u - g.cut_at_fold - shift, 0, g.page_u - squeeze, g.page_v);
    }
    pdf.restore_state();
}

// The slug under the content, the cut marks 1 mm off the trim lines and at the fold's
// ends, and the external cut marks at the extra space.
struct marks_spec {
    bool cut_marks = false, ecut_marks = false, sec_mark = false;
    // Side by side, a bleed above 0 draws the slug and the marks without "Cut Marks" too,
    // the slug then 3 points inside the content's lower edge.
    bool bleed_marks = false;
    std::optional<std::array<double, 4>> cut_colour, ecut_colour, marker_colour;
    double marker_width = 0, marker_step = 0;
    double extra = 0;
    QString description, font;
};

// The slug and the cut marks, in the cut marks' colour.
void draw_slug_and_cut_marks(engine::pdf_engine& pdf, const sheet_geometry& g, const marks_spec& m,
                             const sheet_side& side, double l)
{
    fold_axes axes(pdf, g.vertical);
    const double pc = g.slot_u, q = g.page_v, b = g.bleed;
    const double g1 = mm_points(1); // offset from the content
    pdf.set_font(m.font.toStdString(), 0, 7);
    pdf.set_fill_color(*m.cut_colour);
    const QString slug = m.description + "     Section : " + QString::number(side.section) +
                         "   Sheet : " + QString::number(side.side);
    pdf.write_text(b + mm_points(2), m.cut_marks ? -8 : 3, slug.toStdString());

    pdf.set_stroke_color(*m.cut_colour);
    pdf.set_line_width(0.5);
    // One path: the marks along one long edge of the content (trim line, fold, trim line),
    // then along the other, then the two trim lines on each short edge.
    for (const double u : {b, pc, 2 * pc - b})
        axes.segment(u, -g1, u, -g1 - l);
    for (const double u : {b, pc, 2 * pc - b})
        axes.segment(u, q + g1, u, q + g1 + l);
    for (const double v : {b, q - b})
        axes.segment(-g1, v, -g1 - l, v);
    for (const double v : {b, q - b})
        axes.segment(2 * pc + g1, v, 2 * pc + g1 + l, v);
    pdf.paint_path(engine::paint::stroke);
}

void draw_marks(engine::pdf_engine& pdf, const sheet_geometry& g, const marks_spec& m, const sheet_side& side)
{
    fold_axes axes(pdf, g.vertical);
    const double pc = g.slot_u, q = g.page_v;
    if (m.sec_mark && side.opens_section && m.marker_colour) {
        // A step of the staircase on the spine: gathered, the sections show it whole.
        const double p = (side.section - 1) * m.marker_step;
        pdf.set_line_width(m.marker_width);
        pdf.set_stroke_color(*m.marker_colour);
        axes.segment(pc, p, pc, p + m.marker_step);
        pdf.paint_path(engine::paint::stroke);
    }
    if (!(m.cut_marks || m.bleed_marks))
        return;
    const double l = mm_points(1); // length of every mark
    if (m.cut_colour)
        draw_slug_and_cut_marks(pdf, g, m, side, l);
    if (!m.ecut_marks || !m.ecut_colour)
        return;
    const double e = m.extra, far_u = 2 * pc + e, far_v = q + e;
    pdf.set_stroke_color(*m.ecut_colour);
    pdf.set_line_width(0.5);
    // One path: two strokes inwards at each corner of the content grown by e and one at
    // each end of the fold; one above the other the left edge's from the bottom up, then
    // the right edge's; side by side the left corners with the fold between, then the right.
    if (g.vertical) {
        axes.segment(-e, -e, -e + l, -e);
        axes.segment(-e, -e, -e, -e + l);
        axes.segment(pc, -e, pc, -e + l);
        axes.segment(far_u, -e, far_u, -e + l);
        axes.segment(far_u, -e, far_u - l, -e);
        axes.segment(-e, far_v, -e + l, far_v);
        axes.segment(-e, far_v, -e, far_v - l);
        axes.segment(pc, far_v, pc, far_v - l);
        axes.segment(far_u, far_v, far_u, far_v - l);
        axes.segment(far_u, far_v, far_u - l, far_v);
    } else {
        axes.segment(-e, -e, -e, -e + l);
        axes.segment(pc, -e, pc, -e + l);
        axes.segment(-e, -e, -e + l, -e);
        axes.segment(-e, far_v, -e + l, far_v);
        axes.segment(pc, far_v, pc, far_v - l);
        axes.segment(-e, far_v, -e, far_v - l);
        axes.segment(far_u, -e, far_u, -e + l);
        axes.segment(far_u, -e, far_u - l, -e);
        axes.segment(far_u, far_v, far_u, far_v - l);
        axes.segment(far_u, far_v, far_u - l, far_v);
    }
    pdf.paint_path(engine::paint::stroke);
}

// The sheet is sized round the two slots with room for the marks; what draw_marks would
// still put beyond its edge is counted. Boxes in the coordinates draw_marks uses, the
// content's lower-left corner at the origin.
QString marks_placement(const sheet_geometry& g, const marks_spec& m)
{
    toolkit::placement_check check(QStringLiteral("mark"), QStringLiteral("marks"));
    const double u = 2 * g.slot_u, v = g.page_v;
    const double sheet_w = (g.vertical ? v : u) + 2 * g.margin, sheet_h = (g.vertical ? u : v) + 2 * g.margin;
    const auto grown = [&](double by) {
        return toolkit::sheet_box{g.margin - by, g.margin - by, (g.vertical ? v : u) + 2 * by,
                                  (g.vertical ? u : v) + 2 * by};
    };
    if (!(m.cut_marks || m.bleed_marks))
        return check.warning();
    if (m.cut_colour) {
        check.add(grown(mm_points(2)), sheet_w, sheet_h); // the cut marks' outer ends
        const double slug_y = m.cut_marks ? g.margin - 10 : g.margin + 1;
        check.add({g.margin + g.bleed + mm_points(2), slug_y, 0, 9}, sheet_w, sheet_h); // the slug's start
    }
    if (m.ecut_marks && m.ecut_colour)
        check.add(grown(m.extra), sheet_w, sheet_h);
    return check.warning();
}

} // namespace

centre_pin_result write_centre_pin(const centre_pin_settings& s, engine::pdf_engine& pdf, const QString& input,
                                   const toolkit::reporter& report, const QStringList& run_inputs)
{
    centre_pin_result result;
    const toolkit::write_result written = toolkit::write_sheets(
        pdf, input, imposed_suffix, run_inputs, [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
        centre_pin_page_table& table = result.page_table.emplace();
        report.show_stage("Checking page sizes.");
        for (int i = 1; i <= n; ++i) {
            if (toolkit::cancelled(report, out))
                return false;
            const toolkit::page_size size = toolkit::read_page_size(pdf, i);
            if (i > 1 && (std::abs(size.width - table.p_w[1]) > s.tolerance + size_rounding ||
                          std::abs(size.height - table.p_h[1]) > s.tolerance + size_rounding)) {
                out.error = "Cannot impose files with different page sizes. Use Resize module to make all pages "
                            "the same size.";
                return false;
            }
            table.p_p.push_back(i);
            table.p_w.push_back(size.width);
            table.p_h.push_back(size.height);
            table.p_r.push_back(size.rotation);
        }

        const section_plan plan = plan_sections(n, s);
        if (!plan.error.isEmpty()) {
            out.error = plan.error;
            return false;
        }
        if (plan.ask && !report.ask(padding_question(plan.blanks)))
            return false; // declined: no file and nothing to tell
        result.sec_details = plan.sec_details;
        // The blank pages take the last page's size and no rotation.
        const std::vector<int> positions = book_positions(n, plan.blanks, plan.before_last);
        const centre_pin_page_table read = table;
        table = {};
        for (const int page : positions) {
            const std::size_t at = static_cast<std::size_t>(page > 0 ? page : n);
            table.p_p.push_back(page);
            table.p_w.push_back(read.p_w[at]);
            table.p_h.push_back(read.p_h[at]);
            table.p_r.push_back(page > 0 ? read.p_r[at] : 0.0);
        }
        const bool vertical = s.hor == fold_layout::vertical;
        const std::vector<sheet_side> sides =
            sheet_sides(positions, plan.sections, vertical ? fold_layout::vertical : fold_layout::horizontal,
                        !vertical && s.right_binding);
        if (!vertical) {
            QStringList& ipage = result.ipage.emplace();
            for (const sheet_side& side : sides)
                ipage << QString::number(side.slot[0]) + "," + QString::number(side.slot[1]);
        }

        sheet_geometry g;
        g.vertical = vertical;
        g.page_u = vertical ? table.p_h[1] : table.p_w[1];
        g.page_v = vertical ? table.p_w[1] : table.p_h[1];
        g.bleed = s.bleed.value_or(0);
        g.cut_at_fold = s.centre_bleed ? g.bleed : 0;
        g.slot_u = g.page_u - g.cut_at_fold;
        g.margin = std::max(s.cut_marks ? 11.0 : 0.0, s.extra.value_or(0));
        g.creep = s.thick.value_or(0);
        g.squeeze = s.creep_scale;
        g.last_rotate = vertical && s.last_rotate;

        int sheets = 0;
        for (const sheet_side& side : sides)
            if (side.slot[0] > 0 || side.slot[1] > 0) // a blank side shows no creep
                sheets = std::max(sheets, side.sheet);
        const double most_creep = sheets * g.creep;
        const QString innermost =
            "The creep of the innermost sheet (" + toolkit::length_text(most_creep, s.unit) + " " + s.unit + ")";
        // Squeezed by its own width or more, a page would be drawn with no width, or mirrored.
        if (g.squeeze && most_creep >= g.page_u) {
            out.error = innermost + " is as wide as the page or wider: its pages would be drawn with no width, or "
                                    "mirrored.";
            return false;
        }
        // A shift that large moves that much of the inner pages across the fold, where it is
        // cut away, and a squeeze leaves them less than half their width: written as asked,
        // and told.
        if (most_creep >= g.page_u / 2)
            out.warnings << innermost + " is more than half the page.";

        marks_spec marks;
        marks.cut_marks = s.cut_marks;
        marks.bleed_marks = !vertical && s.bleed_typed.value_or(0) > 0;
        marks.ecut_marks = s.ecut_marks;
        marks.sec_mark = s.sec_mark;
        marks.cut_colour = mark_colour(s.cut_color);
        marks.ecut_colour = mark_colour(s.ecut_color);
        marks.marker_colour = mark_colour(s.scut_color);
        marks.marker_width = s.sm_width.value_or(0);
        marks.marker_step = plan.sections.empty() ? 0 : g.page_v / static_cast<double>(plan.sections.size());
        marks.extra = s.extra.value_or(0);
        marks.font = s.default_font;
        marks.description = s.desc;
        marks.description.replace(QStringLiteral("[filename]"), QFileInfo(input).fileName(), Qt::CaseInsensitive);
        marks.description.replace(QStringLiteral("[date]"), core::date_stamp(), Qt::CaseInsensitive);

        if (const QString outside = marks_placement(g, marks); !outside.isEmpty())
            out.warnings << outside;

        report.show_stage("Laying out pages.");
        const double sheet_u = 2 * g.slot_u + 2 * g.margin, sheet_v = g.page_v + 2 * g.margin;
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const sheet_side& side = sides[i];
            const double creep = side.sheet * g.creep;
            pdf.append_page();
            pdf.set_color_space(engine::device_space::cmyk);
            pdf.set_page_width(vertical ? sheet_v : sheet_u);
            pdf.set_page_height(vertical ? sheet_u : sheet_v);
            pdf.translate(g.margin, g.margin);
            for (int slot = 0; slot < 2; ++slot) {
                if (toolkit::cancelled(report, out)) // once per page of the book, blank or not
                    return false;
                if (side.slot[slot] > 0)
                    place_page(pdf, g, side.slot[slot], slot, creep, slot == 1 && i == 0 && g.last_rotate);
            }
            draw_marks(pdf, g, marks, side);
        }
        report.show_stage("Writing imposed PDF");
        out.pages = static_cast<int>(sides.size());
        return true;
    });
    static_cast<toolkit::write_result&>(result) = written;
    return result;
}

centre_pin_result write_pdf_ver(const centre_pin_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                const toolkit::reporter& report, const QStringList& run_inputs)
{
    centre_pin_settings s = settings;
    s.hor = fold_layout::vertical;
    return write_centre_pin(s, pdf, input, report, run_inputs);
}

centre_pin_result write_pdf_hor(const centre_pin_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                const toolkit::reporter& report, const QStringList& run_inputs)
{
    centre_pin_settings s = settings;
    s.hor = fold_layout::horizontal;
    return write_centre_pin(s, pdf, input, report, run_inputs);
}

} // namespace imposition
