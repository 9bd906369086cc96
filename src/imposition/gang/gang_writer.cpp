#include "imposition/gang/gang_writer.h"

#include "core/target_mark.h"
#include "core/text_helpers.h"
#include "imposition/common/colour_bar.h"
#include "imposition/common/placement.h"
#include "imposition/common/printer_marks.h"
#include "imposition/common/sheet_marks.h"
#include "imposition/common/text_values.h"
#include "toolkit/page_sizes.h"

#include <QFileInfo>

#include <cmath>

namespace imposition {

namespace {

double len(const std::optional<double>& v)
{
    return v.value_or(0);
}

plate_spec plate_of(const gang_settings& s)
{
    if (s.plate_names <= 0)
        return {};
    return plate_in_points(s.pl_x, s.pl_y, s.pl_o, s.pl_g, s.unit);
}

// The L marks of the OPA set: eight arms `arm` long, one at each side of each corner,
// their corners `side` from the left and right edges and `top` from the bottom and top,
// stroked as one path with the line width in force.
void draw_gang_l_marks(engine::pdf_engine& pdf, double sw, double sh, double side, double top, double arm)
{
    pdf.set_stroke_color({0, 0, 0, 1});
    const double l = side, r = sw - side, b = top, t = sh - top;
    const double arms[8][4] = {{l, b, l + arm, b}, {l, b, l, b + arm}, {r, b, r - arm, b}, {r, b, r, b + arm},
                               {l, t, l + arm, t}, {l, t, l, t - arm}, {r, t, r - arm, t}, {r, t, r, t - arm}};
    for (const auto& a : arms) {
        pdf.move_to(a[0], a[1]);
        pdf.line_to(a[2], a[3]);
    }
    pdf.paint_path(engine::paint::stroke);
}

class gang_emitter {
public:
    gang_emitter(const gang_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report, const QString& input)
        : s_(s), v_(gang_values_from(s)), l_(v_.layout), plate_(plate_of(s)), pdf_(pdf), report_(report),
          file_name_(QFileInfo(input).fileName()), cut_ink_(!draws_no_mark(s.cut_mark_color))
    {
        cut_.color = cmyk_from_text(s.cut_mark_color);
        cut_.bleed = v_.bl;
        cut_.length = v_.bll;
        cut_.offset = v_.blo;
        cut_.inner = true; // every page gets all eight marks
    }

    bool build(int page_count, toolkit::build_result& out);
    const gang_page_table& page_table() const { return table_; }

private:
    void open_side(const gang_side& side);
    void place(const gang_place& p);
    void complete_side(const gang_side& side, std::int64_t total);

    const gang_settings& s_;
    const gang_values v_;
    const gang_layout& l_;
    const plate_spec plate_;
    engine::pdf_engine& pdf_;
    const toolkit::reporter& report_;
    QString file_name_;
    // The cut marks, the sheet outline and the centre lines take the cut-mark colour:
    // "None", "Gradient" and "Random" draw none of them.
    const bool cut_ink_;
    cut_mark_style cut_;
    bool patches_left_out_ = false; // a side whose patch row would have covered its pages
    plate_line_check plate_line_{plate_};
    gang_page_table table_;
};

bool gang_emitter::build(int page_count, toolkit::build_result& out)
{
    // Refused before the stage changes, like every refusal that needs no page read.
    if (s_.duplex && page_count % 2 == 1) {
        out.error = QStringLiteral("Page count is not even.");
        return false;
    }
    report_.show_stage(QStringLiteral("Reading page sizes."));
    table_ = {};
    std::vector<gang_page> pages;
    pages.reserve(static_cast<std::size_t>(page_count));
    for (int i = 1; i <= page_count; ++i) {
        const toolkit::page_size p = toolkit::read_page_size(pdf_, i);
        // A box stored with its edges the wrong way round still has its size.
        table_.p_w.push_back(std::abs(p.width));
        table_.p_h.push_back(std::abs(p.height));
        table_.p_r.push_back(p.rotation);
        pages.push_back({table_.p_w.back(), table_.p_h.back()});
    }
    const gang_plan plan = plan_gang(pages, l_, {s_.width_wise, s_.height_wise, s_.reverse, s_.duplex});
    if (!plan.error.isEmpty()) {
        out.error = plan.error;
        return false;
    }
    // A page wider (height-wise) or taller (width-wise) than the sheet is placed in a row
    // (column) of its own and runs past the sheet's edge; a back page follows its front
    // page and may still stand off the sheet: the pages off it are told. A sheet larger than its plate overhangs the
    // plate, which is the output page: what lies beyond it is cut off, and pages it cuts
    // are told.
    toolkit::placement_check check(QStringLiteral("page"), QStringLiteral("pages"));
    plate_check on_plate(plate_);
    for (const gang_side& side : plan.sides)
        for (const gang_place& p : side.pages) {
            check.add({p.x, p.y, p.width, p.height}, l_.osx, l_.osy);
            on_plate.add({p.x, p.y, p.width, p.height}, l_.osx);
        }
    if (!check.fits())
        out.warnings << check.warning();
    if (const QString cut = on_plate.warning(); !cut.isEmpty())
        out.warnings << cut;

    report_.show_stage(QStringLiteral("Laying out pages."));
    report_.show_progress(0, page_count);
    const auto total = static_cast<std::int64_t>(plan.sides.size());
    // The bar follows the place of each front page in the placing order: 1, 2, 3 ...,
    // in a duplex run 1, 3, 5 ... (each back page sits behind the page before it).
    qint64 fronts = 0;
    for (const gang_side& side : plan.sides) {
        open_side(side);
        for (const gang_place& p : side.pages) {
            if (toolkit::cancelled(report_, out))
                return false;
            if (!side.back)
                report_.show_progress(s_.duplex ? 2 * fronts + 1 : fronts + 1, page_count);
            fronts += side.back ? 0 : 1;
            place(p);
        }
        complete_side(side, total);
    }
    if (patches_left_out_)
        out.warnings << colour_bar_left_out_warning();
    out.warnings << plate_line_.warnings();
    report_.show_stage(QStringLiteral("Wrting Imposed PDF"));
    out.pages = static_cast<int>(plan.sides.size());
    return true;
}

void gang_emitter::open_side(const gang_side& side)
{
    open_sheet_page(pdf_, plate_, l_.osx, l_.osy);
    if (s_.job_color_picker != 0) // not "None"
        draw_job_strip(pdf_, cmyk_from_text(s_.job_color), l_.osx, l_.osy);
    if (s_.sheet_outline && cut_ink_)
        draw_sheet_outline(pdf_, cut_.color, l_.osx, l_.osy);
    if (s_.sheet_centre && cut_ink_)
        draw_sheet_centre_lines(pdf_, cut_.color, l_.osx, l_.osy, 2, 2);
    if (s_.r_mark) {
        const double d = len(s_.r_offset);
        draw_registration_marks(pdf_, l_.plm - d, l_.osx - l_.plm + d, l_.osy / 2);
    }
    if (s_.top_strip)
        core::draw_target_mark(pdf_, l_.osx / 2, l_.osy - l_.pbm + mm_points(5), 0, l_.plm);
    if (s_.side_lay)
        draw_side_lay(pdf_, {1, 1, 1, 1}, l_.osx, l_.pbm, s_.default_font, false); // labels in the fill in force
    // The job line numbers its side; "[pageof]" stays as typed there.
    const QString job = expand_markers(s_.job_desc, file_name_, s_.today(), side.sheet_no, 0, false);
    draw_job_description(pdf_, s_.default_font, 10, job, job_text_place::right_of_grid, {l_.osx - l_.plm, l_.pbm, 0});
}

void gang_emitter::place(const gang_place& p)
{
    const engine::template_id t = pdf_.import_page_upright(p.page);
    pdf_.place_template(t, p.x, p.y, p.width, p.height);
    if (s_.cut_marks && cut_ink_) {
        const double cw = p.width, ch = p.height; // the page whose marks follow
        draw_cut_marks(pdf_, cut_, cut_block::main_grid, {p.x, p.y, cw, ch});
    }
}

void gang_emitter::complete_side(const gang_side& side, std::int64_t total)
{
    if (s_.opa) {
        opa_spec o;
        o.kind = opa_kind::circle;
        o.sheet_width = l_.osx;
        o.sheet_height = l_.osy;
        o.side_margin = len(s_.s_margin);
        o.top_margin = len(s_.t_margin);
        o.half_size = number_points(len(s_.opa_dia) / 2, s_.unit);
        o.white_margin = len(s_.w_margin);
        draw_opa(pdf_, o);
    }
    if (s_.lmark)
        draw_gang_l_marks(pdf_, l_.osx, l_.osy, len(s_.s_margin), len(s_.t_margin),
                          2 * number_points(len(s_.opa_dia) / 2, s_.unit));
    // Below the sheet the plate line and its patches stand on the plate. Without a plate
    // the page is the sheet: the upper half of the patch row stands on its foot, where it
    // is drawn only when it covers none of the side's pages, and the line lies wholly
    // below the page. A line the page does not hold whole is told.
    if (s_.plate_desc.isEmpty())
        return;
    bool patches = plate_.width > 0;
    if (!patches) {
        std::vector<toolkit::sheet_box> pages;
        for (const gang_place& p : side.pages)
            pages.push_back({p.x, p.y, p.width, p.height});
        patches = !colour_bar_covers(pages, l_.osx);
        patches_left_out_ = patches_left_out_ || !patches;
    }
    const double size = len(s_.plate_desc_size);
    const QString text = expand_markers(s_.plate_desc, file_name_, s_.today(), side.sheet_no, total);
    const double line_y = -mm_points(5) - 1.2 * size;
    plate_line_.add(patches ? draw_plate_description(pdf_, s_.default_font, size, text, l_.osx, line_y)
                            : draw_plate_line(pdf_, s_.default_font, size, text, l_.osx, line_y),
                    l_.osx, l_.osy);
}

} // namespace

QString gang_suffix(const gang_settings& s)
{
    return QStringLiteral("_gang_") + (s.width_wise ? "wd" : "ht") + (s.reverse ? "_rev" : "") + ".pdf";
}

QString gang_settings_problem(const gang_settings& s)
{
    // The automatic sheet size asks for its counts first; the gang writers place pages on
    // the sheet typed, so a sheet that reads "Auto" is refused rather than laid out as 0 x 0.
    if (s.auto_ && (core::number_value(s.rows) == 0 || core::number_value(s.columns) == 0))
        return QStringLiteral("Auto Page Size requires both rows and columns to be specified.");
    if (s.auto_)
        return QStringLiteral("Auto Sheet Size cannot be used for gang printing. Please untick it and specify "
                              "Sheet size and Print area");
    const double sw = len(s.sh_wd), sh = len(s.sh_ht), pw = len(s.prt_wd), ph = len(s.prt_ht);
    if (sw == 0 || sh == 0 || pw == 0 || ph == 0)
        return QStringLiteral("Please specify Sheet size and Print area");
    if (pw > sw || ph > sh)
        return QStringLiteral("Improper Print area");
    return {};
}

gang_values gang_values_from(const gang_settings& s)
{
    gang_values v;
    if (s.cut_marks) {
        v.bl = len(s.bleed);
        v.bll = len(s.bleed_length);
        v.blo = len(s.bleed_offset);
    }
    gang_layout& l = v.layout;
    l.ogx = len(s.xg);
    l.ogy = len(s.yg);
    l.osx = len(s.sh_wd);
    l.osy = len(s.sh_ht);
    double opx = len(s.prt_wd), opy = len(s.prt_ht);
    const double room = v.bll + v.blo;
    if (s.cut_marks && room > 0) {
        opx -= room;
        opy -= room;
    }
    l.plm = (l.osx - opx) / 2;
    l.pbm = (l.osy - opy) / 2;
    if (s.plate_names > 0) {
        const double g = number_points(s.pl_g, s.unit) + room;
        if (g > l.pbm)
            l.pbm = g;
    }
    return v;
}

gang_result write_gang(const gang_settings& s, engine::pdf_engine& pdf, const QString& input,
                       const toolkit::reporter& report, const QStringList& run_inputs)
{
    gang_result r;
    const QString problem = gang_settings_problem(s);
    if (!problem.isEmpty()) {
        r.output = toolkit::output_file_name(input, gang_suffix(s));
        r.error = problem;
        r.stop_run = true;
        return r;
    }
    static_cast<toolkit::write_result&>(r) =
        toolkit::write_sheets(pdf, input, gang_suffix(s), run_inputs,
                              [&](engine::pdf_engine& engine, int pages, toolkit::build_result& out) {
        gang_emitter emitter(s, engine, report, input);
        const bool built = emitter.build(pages, out);
        if (emitter.page_table().p_w.size() > 1)
            r.page_table = emitter.page_table();
        return built;
    });
    return r;
}

gang_result write_width_wise(const gang_settings& s, engine::pdf_engine& pdf, const QString& input,
                             const toolkit::reporter& report, const QStringList& run_inputs)
{
    gang_settings wide = s;
    wide.width_wise = true;
    return write_gang(wide, pdf, input, report, run_inputs);
}

gang_result write_height_wise(const gang_settings& s, engine::pdf_engine& pdf, const QString& input,
                              const toolkit::reporter& report, const QStringList& run_inputs)
{
    gang_settings high = s;
    high.width_wise = false;
    return write_gang(high, pdf, input, report, run_inputs);
}

} // namespace imposition
