#include "imposition/single_copy/single_copy_writer.h"

#include "core/folder_helpers.h"
#include "core/target_mark.h"
#include "core/text_helpers.h"
#include "imposition/common/colour_bar.h"
#include "imposition/common/placement.h"
#include "imposition/common/printer_marks.h"
#include "imposition/common/sheet_marks.h"
#include "imposition/common/text_values.h"
#include "toolkit/page_sizes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace imposition {

namespace {

// Sizes read from a file differ by rounding: a difference equal to the tolerance passes.
constexpr double size_rounding = 1e-6;

bool is_none(const QString& colour)
{
    return colour.trimmed().compare(QStringLiteral("None"), Qt::CaseInsensitive) == 0;
}

// The copies a side places: its cells that hold a page, as boxes on the sheet.
std::vector<toolkit::sheet_box> side_copies(const single_copy_grid& g, const single_copy_side& side, bool back,
                                            bool top_down)
{
    std::vector<toolkit::sheet_box> copies;
    std::size_t k = 0;
    for (int r = 1; r <= g.orow; ++r)
        for (int c = 1; c <= g.ocol; ++c, ++k)
            if (k < side.cells.size() && side.cells[k] > 0)
                copies.push_back({g.cell_x(c, back), g.cell_y(r, top_down), g.cw, g.ch});
    return copies;
}

// The OPA marks stand on the sheet the run made and its print area: the typed ones, or
// an automatic sheet, which hugs the grid and is its own print area (the typed fields
// hold no size then). The room the cut marks take inside the print area and the size
// tolerance do not move them.
opa_spec single_copy_opa(const single_copy_settings& s, const single_copy_grid& g)
{
    opa_spec o;
    o.kind = s.opa_type;
    o.sheet_width = g.osx;
    o.sheet_height = g.osy;
    o.print_width = s.geometry.auto_sheet ? g.osx : s.geometry.print_w;
    o.print_height = s.geometry.auto_sheet ? g.osy : s.geometry.print_h;
    o.side_margin = s.s_margin;
    o.top_margin = s.t_margin;
    o.across = s.opa_across;
    o.up = s.opa_up;
    o.half_size = s.opa_half;
    o.white_margin = s.w_margin;
    return o;
}

// The chosen plate, in points; of no width when none is chosen.
plate_spec single_copy_plate(const single_copy_settings& s)
{
    return s.pl_x > 0 ? plate_spec{s.pl_x, s.pl_y, s.pl_o, 0} : plate_spec{};
}

class single_copy_emitter {
public:
    single_copy_emitter(const single_copy_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report,
                        const QString& input, const single_copy_grid& grid, plate_line_check& plate_line,
                        std::int64_t stack = 1)
        : s_(s), g_(grid), pdf_(pdf), report_(report), file_name_(QFileInfo(input).fileName()),
          date_(core::date_stamp()), stack_(stack), plate_(single_copy_plate(s)), plate_line_(plate_line)
    {
        cut_.color = cmyk_from_text(s.cut_mark_color);
        // Pages that carry their bleed are trimmed at the cell's edges.
        cut_.bleed = g_.ebl ? 0 : g_.bl;
        cut_.length = g_.bll;
        cut_.offset = g_.blo;
        cut_.inner = s.inner;
        cut_.turned = g_.turned();
        cut_.fold_h = s.fold_h;
        cut_.fold_v = s.fold_v;
        cut_.half_spine = s.spine / 2;
    }

    void side(const single_copy_side& side, std::int64_t number, std::int64_t total);

private:
    double grid_width() const;
    void furniture(bool back, std::int64_t number, std::int64_t total);
    void place(int page, double x, double y, int col, int row, bool back, std::int64_t number);
    void turns(int col, int row, bool back, std::int64_t number);

    const single_copy_settings& s_;
    const single_copy_grid& g_;
    engine::pdf_engine& pdf_;
    const toolkit::reporter& report_;
    QString file_name_;
    QString date_;
    std::int64_t stack_; // the stack file being written ("[stack]")
    plate_spec plate_;
    plate_line_check& plate_line_; // the plate lines of the whole run, over every stack file
    cut_mark_style cut_;
};

double single_copy_emitter::grid_width() const
{
    return g_.cell_x(g_.ocol, false) + g_.cw - g_.plm;
}

void single_copy_emitter::furniture(bool back, std::int64_t number, std::int64_t total)
{
    open_sheet_page(pdf_, plate_, g_.osx, g_.osy);
    if (!is_none(s_.job_color))
        draw_job_strip(pdf_, cmyk_from_text(s_.job_color), g_.osx, g_.osy);
    // The outline and the centre lines take the cut marks' colour: "None", "Gradient" and
    // "Random" draw neither.
    const bool cut_colour = !draws_no_mark(s_.cut_mark_color);
    if (s_.sheet_outline && cut_colour)
        draw_sheet_outline(pdf_, cut_.color, g_.osx, g_.osy);
    if (s_.sheet_centre && cut_colour)
        draw_sheet_centre_lines(pdf_, cut_.color, g_.osx, g_.osy, g_.ocol, g_.orow);
    // A back's grid starts at its own margin: its registration marks and job line go with
    // it (placed from the front's margin they would fall on the back's copies).
    const double left = back ? g_.plmb : g_.plm;
    const double right = left + grid_width();
    if (s_.r_mark)
        draw_registration_marks(pdf_, left - s_.r_offset, right + s_.r_offset, g_.osy / 2);
    // The top strip needs room above the grid's highest row; without it it is left out.
    const double top = g_.cell_y(s_.top_down ? 1 : g_.orow, s_.top_down) + g_.ch;
    if (s_.top_strip && g_.osy >= top + mm_points(5))
        core::draw_target_mark(pdf_, g_.osx / 2, top + mm_points(3), 0, g_.plm); // the front's band on every side
    if (s_.side_lay)
        draw_side_lay(pdf_, {1, 1, 1, 1}, g_.osx, g_.pbm, s_.default_font, false); // labels in the fill in force
    const QString job = single_copy_markers(s_.job_desc, file_name_, date_, number, total, stack_, s_.stack_size);
    draw_job_description(pdf_, s_.default_font, s_.job_desc_size, job,
                         s_.job_below ? job_text_place::below_grid : job_text_place::beside_cut_marks,
                         {right, g_.pbm, g_.bll + g_.blo});
}

void single_copy_emitter::turns(int col, int row, bool back, std::int64_t number)
{
    const double w = g_.placed_w, h = g_.placed_h;
    const bool duplex = s_.geometry.duplex;
    // Without duplex every second side counts as the back for a flip.
    const bool even_side = duplex ? back : number % 2 == 0;
    const auto turn = [&](int angle) { core::rotate_page_coords(pdf_, angle, w, h); };
    if (!g_.turned()) {
        if (g_.forced_turn)
            turn(90);
        if (s_.flip_back && even_side)
            turn(180);
        if (s_.rotate_alternate && (duplex ? (col % 2 == 1) != back : col % 2 == 1))
            turn(180);
        if (s_.head_to_head && row % 2 == 0)
            turn(180);
        return;
    }
    if (duplex && !back) {
        turn(270);
    } else {
        turn(duplex ? 90 : 270);
        if (s_.flip_back)
            turn(180);
    }
    if (s_.rotate_alternate && row % 2 == 0)
        turn(180);
    if (s_.head_to_head && col % 2 == 0)
        turn(180);
}

void single_copy_emitter::place(int page, double x, double y, int col, int row, bool back, std::int64_t number)
{
    const engine::template_id t = pdf_.import_page_upright(page);
    if (!s_.place_template)
        return;
    const double w = g_.placed_w, h = g_.placed_h;
    pdf_.save_state();
    pdf_.translate(x, y);
    if (g_.ebl) {
        // The bleed shows only on the grid's outer sides, so neighbours meet at their trim.
        // The clip is the cell on the sheet, grown by the bleed where the cell meets the
        // grid's edge, laid before the copy is turned: a copy turned a quarter or half a
        // turn keeps its bleed outside the grid and off its neighbours' pages.
        const double bl = g_.bl;
        const int lowest = s_.top_down ? g_.orow : 1, highest = s_.top_down ? 1 : g_.orow;
        const double left = col == 1 ? -bl : 0, right = col == g_.ocol ? g_.cw + bl : g_.cw;
        const double bottom = row == lowest ? -bl : 0, top = row == highest ? g_.ch + bl : g_.ch;
        pdf_.rectangle(left, bottom, right - left, top - bottom, engine::paint::none);
        pdf_.clip(engine::clip_rule::nonzero);
    }
    turns(col, row, back, number);
    if (!g_.ebl)
        pdf_.place_template(t, 0, 0, w, h);
    else
        pdf_.place_template(t, -g_.bl, -g_.bl, w + 2 * g_.bl, h + 2 * g_.bl);
    pdf_.restore_state();
}

// The printed sides of a duplex run alternate front and back: every even side is placed as
// a back, also where cut and stack with an odd stack size begins a stack on it (its cells
// are then those of a front, as the stack's order gives them).
bool printed_as_back(const single_copy_geometry& g, std::int64_t number)
{
    return g.duplex && number % 2 == 0;
}

void single_copy_emitter::side(const single_copy_side& side, std::int64_t number, std::int64_t total)
{
    const bool back = printed_as_back(s_.geometry, number);
    furniture(back, number, total);
    const bool marks = s_.geometry.cut_marks && !draws_no_mark(s_.cut_mark_color);
    cut_mark_batch batch(pdf_, cut_, cut_block::main_grid);
    std::size_t k = 0;
    for (int r = 1; r <= g_.orow; ++r) {
        const double y = g_.cell_y(r, s_.top_down);
        for (int c = 1; c <= g_.ocol; ++c, ++k) {
            const double x = g_.cell_x(c, back);
            const int page = k < side.cells.size() ? side.cells[k] : 0;
            if (page > 0)
                place(page, x, y, c, r, back, number);
            // Column 1 is the left one on every side; row 1 is the top one when rows run down.
            const int sheet_row = s_.top_down ? g_.orow + 1 - r : r;
            if (marks)
                batch.add({x, y, g_.cw, g_.ch, c, sheet_row, g_.ocol, g_.orow, false});
        }
    }
    batch.flush();
    if (s_.opa)
        draw_opa(pdf_, single_copy_opa(s_, g_));
    // On a plate the line and its colour boxes stand below the sheet; without one the
    // boxes straddle the sheet's foot and the line falls below the page. Boxes that would
    // cover copies there are left out, and a line the page does not hold whole is counted
    // (the run tells both).
    if (!s_.plate_desc.isEmpty()) {
        const QString text = single_copy_markers(s_.plate_desc, file_name_, date_, number, total, stack_, s_.stack_size,
                                                 false);
        // The line stands under the colour patches, which straddle the sheet's foot.
        const double line_y = -mm_points(5) - 1.2 * s_.plate_desc_size;
        if (plate_.width > 0 || !colour_bar_covers(side_copies(g_, side, back, s_.top_down), g_.osx))
            plate_line_.add(draw_plate_description(pdf_, s_.default_font, s_.plate_desc_size, text, g_.osx, line_y),
                            g_.osx, g_.osy);
        else
            plate_line_.add(draw_plate_line(pdf_, s_.default_font, s_.plate_desc_size, text, g_.osx, line_y),
                            g_.osx, g_.osy);
    }
}

} // namespace

QString single_copy_suffix()
{
    return QStringLiteral("_single.pdf");
}

QString single_copy_markers(const QString& text, const QString& file_name, const QString& date, std::int64_t side,
                            std::int64_t sides, std::int64_t stack, const QString& stack_size, bool front_back)
{
    QString out = text;
    if (front_back) {
        const QString fb = QString::number((side + 1) / 2) + (side % 2 == 1 ? QStringLiteral(" Front") : " Back");
        out.replace(QStringLiteral("[pagefb]"), fb, Qt::CaseInsensitive);
    }
    out = expand_markers(out, file_name, date, side, sides);
    out.replace(QStringLiteral("[stack]"), QString::number(stack), Qt::CaseInsensitive);
    // The side's place in its stack; the last of a stack shows the size as it was typed.
    const auto size = static_cast<std::int64_t>(core::number_value(stack_size));
    const std::int64_t place = size != 0 ? side % size : 0;
    out.replace(QStringLiteral("[stackpage]"), place > 0 ? QString::number(place) : stack_size, Qt::CaseInsensitive);
    return out;
}

namespace {

struct single_copy_job {
    int orig_page_count = 0; // the input's pages as opened
    single_copy_page_table table;
    double page_rot = 0; // page 1's orientation
    single_copy_grid grid;
    single_copy_sequence plan;
};

// The entries the repeat mode added take the placed size and, except where whole columns
// or rows repeat, page 1's orientation; a Page Wise sequence is rebuilt from the start, each
// entry keeping its own page's orientation, by which it is placed.
void extend_page_table(const single_copy_geometry& g, single_copy_job& job)
{
    single_copy_page_table& t = job.table;
    const std::vector<int>& sequence = job.plan.p_p;
    const auto pages = static_cast<std::size_t>(job.orig_page_count);
    const bool lines = g.repeat == repeat_mode::column_wise || g.repeat == repeat_mode::row_wise;
    const bool rebuilt = g.repeat == repeat_mode::page_wise && sequence.size() != pages + 1;
    if (sequence.size() <= 1)
        return;
    const std::vector<double> read_r = t.p_r;
    if (rebuilt) {
        t.p_w.resize(1);
        t.p_h.resize(1);
        t.p_r.resize(1);
    }
    for (std::size_t k = t.p_w.size(); k < sequence.size(); ++k) {
        t.p_w.push_back(job.grid.placed_w);
        t.p_h.push_back(job.grid.placed_h);
        const auto page = static_cast<std::size_t>(sequence[k]);
        if (rebuilt)
            t.p_r.push_back(page > 0 && page < read_r.size() ? read_r[page] : job.page_rot);
        else if (!lines)
            t.p_r.push_back(job.page_rot);
    }
    t.p_p = sequence;
}

// Reads the page sizes of the current import file and plans the run; false when it is
// refused (with out.error set) or the user declined the blank cells (nothing to tell).
bool plan_job(const single_copy_settings& s, engine::pdf_engine& engine, int page_count,
              const toolkit::reporter& report, single_copy_job& job, toolkit::build_result& out)
{
    report.show_stage(QStringLiteral("Reading page sizes."));
    job.orig_page_count = page_count;
    single_copy_page_table& table = job.table;
    const toolkit::page_size first = toolkit::read_page_size(engine, 1);
    const double tolerance = s.geometry.tolerance + size_rounding;
    toolkit::page_size last = first;
    for (int i = 1; i <= page_count; ++i) {
        const toolkit::page_size p = i == 1 ? first : toolkit::read_page_size(engine, i);
        last = p;
        if (std::abs(p.width - first.width) > tolerance || std::abs(p.height - first.height) > tolerance) {
            out.error = QStringLiteral("Cannot impose pages with different page sizes. Please use Scale of "
                                       "Resize module to set it right.");
            return false;
        }
        table.p_p.push_back(i);
        table.p_w.push_back(std::abs(p.width));
        table.p_h.push_back(std::abs(p.height));
        table.p_r.push_back(p.rotation);
    }
    job.grid = plan_grid(std::abs(first.width), std::abs(first.height), std::abs(last.width), std::abs(last.height),
                         page_count, s.geometry);
    if (job.grid.ebl) {
        for (std::size_t i = 1; i < table.p_w.size(); ++i) {
            table.p_w[i] -= 2 * job.grid.bl;
            table.p_h[i] -= 2 * job.grid.bl;
        }
    }
    job.page_rot = table.p_r.size() > 1 ? table.p_r[1] : 0.0;
    if (!job.grid.error.isEmpty()) {
        out.error = job.grid.error;
        return false;
    }
    job.plan = plan_sequence(page_count, job.grid.ocol, job.grid.orow, s.geometry);
    extend_page_table(s.geometry, job);
    if (!job.plan.error.isEmpty()) {
        out.error = job.plan.error;
        return false;
    }
    if (job.plan.ask_blanks > 0 && !s.unattended && !report.ask(blanks_question(job.plan.ask_blanks)))
        return false; // declined: no file and nothing to tell
    const single_copy_grid& grid = job.grid;
    // Typed margins and gutters are not tested against the sheet: the copies they push
    // off it are counted and the user told.
    // So are the copies the side-lay gauges, drawn on every side, lie over. A sheet larger
    // than its plate overhangs the plate, which is the output page: what lies beyond the
    // plate is cut off, and pages it cuts are told.
    toolkit::placement_check check(QStringLiteral("copy"), QStringLiteral("copies"));
    plate_check on_plate(single_copy_plate(s));
    // An automatic sheet hugs its grid and leaves the OPA marks no margin of their own:
    // the copies they lie over there are told (on a typed sheet they stand where the
    // typed margins put them). Without a plate the colour boxes of a plate line are left
    // out of a side where they would cover its copies, and that is told.
    side_lay_check side_lay;
    opa_cover_check opa(single_copy_opa(s, grid));
    bool bar_left_out = false;
    std::int64_t number = 0;
    for (const single_copy_side& side : job.plan.sheet_list) {
        const bool back = printed_as_back(s.geometry, ++number);
        const std::vector<toolkit::sheet_box> copies = side_copies(grid, side, back, s.top_down);
        for (const toolkit::sheet_box& copy : copies) {
            check.add(copy, grid.osx, grid.osy);
            on_plate.add(copy, grid.osx);
        }
        if (s.side_lay)
            side_lay.add_sheet(copies, grid.osx, grid.pbm);
        if (s.opa && s.geometry.auto_sheet)
            opa.add_sheet(copies);
        if (!s.plate_desc.isEmpty() && s.pl_x <= 0 && !bar_left_out)
            bar_left_out = colour_bar_covers(copies, grid.osx);
    }
    if (!check.fits())
        out.warnings << check.warning();
    if (const QString cut = on_plate.warning(); !cut.isEmpty())
        out.warnings << cut;
    for (const QString& note : {side_lay.warning(), opa.warning()})
        if (!note.isEmpty())
            out.warnings << note;
    if (bar_left_out)
        out.warnings << colour_bar_left_out_warning();
    return true;
}

// Sheet sides [first, first + count) of the job, numbered over the whole run.
bool draw_sides(single_copy_emitter& emitter, const single_copy_job& job, std::size_t first, std::size_t count,
                const toolkit::reporter& report, toolkit::build_result& out)
{
    const auto total = static_cast<std::int64_t>(job.plan.sheet_list.size());
    for (std::size_t n = first; n < first + count; ++n) {
        if (toolkit::cancelled(report, out))
            return false;
        emitter.side(job.plan.sheet_list[n], static_cast<std::int64_t>(n) + 1, total);
        report.show_progress(static_cast<qint64>(n) + 1, total);
    }
    return true;
}

// The input's name with only a final ".pdf" dropped.
QString base_name(const QString& input)
{
    QString name = QFileInfo(input).fileName();
    if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

} // namespace

QString single_copy_mark_problem(const single_copy_settings& s)
{
    if (s.geometry.cut_marks) {
        if (const QString folds = fold_count_problem(s.fold_h, s.fold_v); !folds.isEmpty())
            return folds;
    }
    if (!s.opa || s.opa_type != opa_kind::rectangle)
        return {};
    const QString across = mark_count_problem(QStringLiteral("Hor. Marks"), s.opa_across);
    return across.isEmpty() ? mark_count_problem(QStringLiteral("Ver. Marks"), s.opa_up) : across;
}

toolkit::write_result write_single_copy(const single_copy_settings& s, engine::pdf_engine& pdf, const QString& input,
                                        const toolkit::reporter& report, const QStringList& run_inputs,
                                        std::optional<int>* fit_percent,
                                        std::optional<single_copy_page_table>* page_table)
{
    if (const QString problem = single_copy_mark_problem(s); !problem.isEmpty()) {
        toolkit::write_result refused;
        refused.output = toolkit::output_file_name(input, single_copy_suffix());
        refused.error = problem;
        return refused;
    }
    return toolkit::write_sheets(pdf, input, single_copy_suffix(), run_inputs,
                                 [&](engine::pdf_engine& engine, int page_count, toolkit::build_result& out) {
        single_copy_job job;
        const bool planned = plan_job(s, engine, page_count, report, job, out);
        // The scale the sheet count chose stays chosen when a later check stops the run.
        if (fit_percent != nullptr)
            *fit_percent = job.grid.written_percent;
        if (page_table != nullptr && job.orig_page_count > 0)
            *page_table = job.table;
        if (!planned)
            return false;
        report.show_stage(QStringLiteral("Laying out pages."));
        plate_line_check plate_line(single_copy_plate(s));
        single_copy_emitter emitter(s, engine, report, input, job.grid, plate_line);
        if (!draw_sides(emitter, job, 0, job.plan.sheet_list.size(), report, out))
            return false;
        out.warnings << plate_line.warnings();
        report.show_stage(QStringLiteral("Wrting Imposed PDF"));
        out.pages = static_cast<int>(job.plan.sheet_list.size());
        return true;
    });
}

std::vector<int> stack_file_sizes(int sheets, std::optional<double> stack)
{
    const double v = stack.value_or(0);
    // A size below one sheet cannot be cut: one file holds every sheet; so does a size of
    // all the sheets or more (however large a number was typed).
    if (!(v >= 1) || sheets <= 0 || v >= sheets)
        return {sheets};
    const int size = static_cast<int>(std::trunc(v));
    const int files = static_cast<int>(std::ceil(sheets / v));
    std::vector<int> out(static_cast<std::size_t>(files - 1), size);
    out.push_back(sheets - (files - 1) * size);
    return out;
}

namespace {

// The name of an input file of the run that lies inside `folder` (at any depth), or empty.
QString run_input_inside(const QString& folder, const QStringList& run_inputs)
{
    const QString inside = QFileInfo(folder).absoluteFilePath() + QLatin1Char('/');
    for (const QString& input : run_inputs)
        if (!input.isEmpty() && QFileInfo(input).absoluteFilePath().startsWith(inside))
            return QFileInfo(input).fileName();
    return {};
}

} // namespace

QString stack_folder(const QString& input)
{
    return QFileInfo(input).dir().filePath(QStringLiteral("Variable Pages from ") + base_name(input));
}

single_copy_stacks write_single_copy_stacks(const single_copy_settings& s, engine::pdf_engine& pdf,
                                            const QString& input, const toolkit::reporter& report,
                                            const QStringList& run_inputs)
{
    single_copy_stacks r;
    r.folder = stack_folder(input);
    toolkit::write_result& result = r.result;
    if (const QString problem = single_copy_mark_problem(s); !problem.isEmpty()) {
        result.error = problem; // refused before the folder is looked at
        return r;
    }
    // Until the stacks are written the output is the first of them; the folder refused or
    // the user declining to overwrite it names none.
    result.output = QDir(r.folder).filePath(base_name(input) + QStringLiteral("_1.pdf"));
    // A run the user cancels leaves nothing behind: the folder it made goes again.
    bool folder_made = false;
    const auto fail = [&](const QString& error) {
        result.error = error;
        if (result.cancelled && folder_made)
            QDir().rmdir(r.folder); // only while it is empty
        return r;
    };

    // The folder first, before the pages are read: one that is there is asked about and,
    // once the user says so, deleted with everything in it; then it is made afresh. A run
    // refused after this leaves it, empty.
    const QString native = QDir::toNativeSeparators(r.folder);
    const QFileInfo folder_info(r.folder);
    const QString first_stack = result.output;
    result.output.clear();
    if (folder_info.isSymLink() || (folder_info.exists() && !folder_info.isDir()))
        return fail(QStringLiteral("Unable to create folder ") + native + QStringLiteral(": a file has its name."));
    if (folder_info.exists()) {
        // Deleting it would take an input file of this run with it.
        if (const QString held = run_input_inside(r.folder, run_inputs); !held.isEmpty())
            return fail(QStringLiteral("Unable to delete ") + native + QStringLiteral(": it holds ") + held +
                        QStringLiteral(", an input file of this run."));
        if (!report.ask(QStringLiteral("Over write ") + native + QStringLiteral(" ?")))
            return r;
        if (!core::delete_folder_tree(r.folder, [&report](const QString& text) { report.warn(text); }))
            return fail(QStringLiteral("Unable to delete ") + native);
    }
    if (!QDir().mkpath(r.folder))
        return fail(QStringLiteral("Unable to create folder ") + native);
    folder_made = true;
    result.output = first_stack;

    // Then the plan: it decides how many files there are.
    single_copy_job job;
    toolkit::build_result out;
    {
        toolkit::writer_frame probe(pdf, QStringList{input}, QStringList{});
        QString error;
        if (!probe.open_all(run_inputs, error)) {
            result.cancelled = probe.cancelled();
            return fail(error);
        }
        const bool planned = plan_job(s, pdf, probe.input_pages(0), report, job, out);
        r.fit_percent = job.grid.written_percent;
        if (job.orig_page_count > 0)
            r.page_table = job.table;
        if (!planned) {
            result.stop_run = out.stop_run;
            return fail(out.error);
        }
    }
    const std::vector<int> sizes = stack_file_sizes(static_cast<int>(job.plan.sheet_list.size()),
                                                    s.geometry.pages_per_stack);

    const QString base = base_name(input);
    QStringList outputs;
    for (std::size_t k = 1; k <= sizes.size(); ++k)
        outputs << QDir(r.folder).filePath(base + "_" + QString::number(k) + ".pdf");
    toolkit::writer_frame frame(pdf, QStringList{input}, outputs);
    QString error;
    if (!frame.open_all(run_inputs, error)) {
        result.cancelled = frame.cancelled();
        return fail(error);
    }
    report.show_stage(QStringLiteral("Laying out pages."));
    plate_line_check plate_line(single_copy_plate(s));
    std::size_t first = 0;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        if (!frame.begin_output(static_cast<int>(k), error))
            return fail(error);
        frame.write_pages_as_made();
        pdf.reopen_import_file(frame.input_file(0));
        single_copy_emitter emitter(s, pdf, report, input, job.grid, plate_line, static_cast<std::int64_t>(k) + 1);
        const auto count = static_cast<std::size_t>(sizes[k]);
        if (!draw_sides(emitter, job, first, count, report, out)) {
            result.cancelled = out.cancelled;
            frame.abandon();
            return fail(out.error);
        }
        first += count;
        if (k + 1 == sizes.size())
            report.show_stage(QStringLiteral("Wrting Imposed PDF"));
        if (!frame.end_output(static_cast<int>(k), sizes[k], error))
            return fail(error);
    }
    if (!frame.commit(error))
        return fail(error);
    r.files = static_cast<int>(sizes.size());
    out.warnings << plate_line.warnings();
    result.warnings = out.warnings + frame.warnings();
    result.ok = true;
    result.output = outputs.back();
    result.handed_on = outputs; // every stack goes on, in order
    return r;
}

} // namespace imposition
