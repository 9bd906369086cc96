// The work-and-turn and work-and-tumble writers: front and back pairs on sheets printed
// from one plate.
#include "toolkit/page_sizes.h"
#include "imposition/common/colour_bar.h"
#include "imposition/common/placement.h"
#include "imposition/common/text_values.h"
#include "toolkit/writer_frame.h"
#include "imposition/nup/nup_marks.h"
#include "imposition/nup/nup_writer.h"
#include "imposition/nup/nup_writer_layout.h"
#include "imposition/nup/work_turn.h"

#include "core/target_mark.h"
#include "core/text_helpers.h"

#include <QFileInfo>

#include <optional>
#include <vector>

namespace imposition {

namespace {

class work_run {
public:
    work_run(const nup_settings& s, const nup_values& v, work_style style, engine::pdf_engine& pdf,
             const QString& input, const sheet_grid& g, std::vector<int> p_r)
        : s_(s), v_(v), style_(style), pdf_(pdf), input_name_(QFileInfo(input).fileName()), date_(core::date_stamp()),
          g_(g), p_r_(std::move(p_r))
    {
    }
    // Draws one sheet; returns where its plate description's line stands, if any.
    std::optional<toolkit::sheet_box> draw_sheet(std::int64_t sheet, std::int64_t sheet_count,
                                                 const std::vector<std::int64_t>& cells);
    // The copies a sheet of `cells` places, where place() puts them.
    std::vector<toolkit::sheet_box> copy_boxes(const std::vector<std::int64_t>& cells) const;
    // Without a plate the colour boxes of the plate line straddle the sheet's foot: true
    // when they would cover copies of a sheet of `cells`, which then goes without them.
    bool colour_bar_left_out(const std::vector<std::int64_t>& cells) const
    {
        return !s_.plate_desc.isEmpty() && v_.plate.width <= 0 && colour_bar_covers(copy_boxes(cells), g_.osx);
    }

private:
    bool turn() const { return style_ == work_style::turn; }
    double grid_right() const
    {
        const double cols = double(g_.ocol);
        return turn() ? g_.plm + cols * g_.cw + (cols - 2) * g_.ogx + g_.centre_gap
                      : g_.plm + cols * g_.cw + (cols - 1) * g_.ogx;
    }
    double grid_top() const
    {
        const double rows = double(g_.orow);
        return turn() ? g_.pbm + rows * g_.ch + (rows - 1) * g_.ogy
                      : g_.pbm + rows * g_.ch + (rows - 2) * g_.ogy + g_.centre_gap;
    }
    void furniture(std::int64_t sheet, std::int64_t sheet_count);
    void place(const std::vector<std::int64_t>& cells);

    const nup_settings& s_;
    const nup_values& v_;
    work_style style_;
    engine::pdf_engine& pdf_;
    QString input_name_, date_;
    sheet_grid g_;
    std::vector<int> p_r_; // each page's rotation, by page number; index 0 unused
};

void work_run::furniture(std::int64_t sheet, std::int64_t sheet_count)
{
    open_sheet_page(pdf_, v_.plate, g_.osx, g_.osy);
    if (s_.job_color_picker != 0) // not "None"
        draw_job_strip(pdf_, v_.job_color, g_.osx, g_.osy);
    if (s_.sheet_outline && v_.cut_color)
        draw_sheet_outline(pdf_, *v_.cut_color, g_.osx, g_.osy);
    if (s_.sheet_centre && v_.cut_color)
        draw_sheet_centre_lines(pdf_, *v_.cut_color, g_.osx, g_.osy, turn() ? 2 : 1, turn() ? 1 : 2);
    if (s_.r_mark) {
        const double reg_offset = v_.r_offset;
        draw_registration_marks(pdf_, g_.plm - reg_offset, grid_right() + reg_offset, g_.osy / 2);
    }
    if (s_.top_strip)
        core::draw_target_mark(pdf_, g_.osx / 2, grid_top() + mm_points(5), 0, g_.plm);
    if (s_.side_lay)
        draw_side_lay(pdf_, v_.cut_color, g_.osx, g_.pbm, s_.default_font);
    const QString desc_text = expand_markers(s_.job_desc, input_name_, date_, sheet + 1, sheet_count);
    draw_job_description(pdf_, s_.default_font, turn() ? v_.job_desc_size : 10, desc_text,
                         job_text_place::right_of_grid, {grid_right(), g_.pbm, 0});
}

void work_run::place(const std::vector<std::int64_t>& cells)
{
    const cut_mark_style& style = g_.turned() ? v_.turned_marks : v_.upright_marks;
    const double pw = g_.page_w, ph = g_.page_h;
    const std::int64_t outer = turn() ? g_.orow : g_.ocol, inner = turn() ? g_.ocol : g_.orow;
    std::size_t f = 0;
    cut_mark_batch marks(pdf_, style, cut_block::main_grid);
    // The cut marks of the cell at (x, y) in column c and row r, from 1; a sheet of pairs
    // is drawn as a front (fb 'f'): its backs are the same plate turned over.
    const char fb = 'f';
    const auto draw_cut_marks = [&](double cell_x, double cell_y, std::int64_t c, std::int64_t r) {
        marks.add({cell_x, cell_y, g_.cw, g_.ch, c, r, g_.ocol, g_.orow, fb == 'b'});
    };
    double along = turn() ? g_.pbm : g_.plm;
    for (std::int64_t o = 1; o <= outer; ++o) {
        double pos = turn() ? g_.plm : g_.pbm;
        for (std::int64_t k = 1; k <= inner; ++k) {
            const std::int64_t c = turn() ? k : o, r = turn() ? o : k;
            const double x = turn() ? pos : along, y = turn() ? along : pos;
            const std::int64_t page = f < cells.size() ? cells[f] : 0;
            ++f;
            const bool back_half = 2 * k > inner;
            if (page > 0) {
                engine::template_id page_template = pdf_.import_page(static_cast<int>(page));
                const int page_rot = p_r_[static_cast<std::size_t>(page)];
                if (page_rot > 0)
                    page_template = pdf_.rotate_template(page_template, page_rot);
                // The back of a pair reads right after the sheet is turned over: a tumbled
                // upright page, or a turned page laid on its side, stands upside down.
                const bool half = back_half && ((turn() ? g_.turned() : !g_.turned()) != s_.flip_back);
                if (!g_.turned() && !half) {
                    pdf_.place_template(page_template, x, y, pw, ph);
                } else {
                    pdf_.save_state();
                    pdf_.translate(x, y);
                    if (g_.turned())
                        core::rotate_page_coords(pdf_, turn() && s_.head ? 270 : 90, pw, ph);
                    if (half)
                        core::rotate_page_coords(pdf_, 180, pw, ph);
                    pdf_.place_template(page_template, 0, 0, pw, ph);
                    pdf_.restore_state();
                }
                if (s_.cut_marks && v_.cut_color)
                    draw_cut_marks(x, y, c, r);
            }
            const double cell = turn() ? g_.cw : g_.ch;
            const double gap = 2 * k == inner ? g_.centre_gap : (turn() ? g_.ogx : g_.ogy);
            pos += cell + gap;
        }
        along += turn() ? g_.ch + g_.ogy : g_.cw + g_.ogx;
    }
    marks.flush();
    if (opa_wanted(s_))
        draw_opa(pdf_, opa_on_sheet(v_, g_));
}

std::vector<toolkit::sheet_box> work_run::copy_boxes(const std::vector<std::int64_t>& cells) const
{
    std::vector<toolkit::sheet_box> boxes;
    const std::int64_t outer = turn() ? g_.orow : g_.ocol, inner = turn() ? g_.ocol : g_.orow;
    std::size_t f = 0;
    double along = turn() ? g_.pbm : g_.plm;
    for (std::int64_t o = 1; o <= outer; ++o) {
        double pos = turn() ? g_.plm : g_.pbm;
        for (std::int64_t k = 1; k <= inner; ++k, ++f) {
            if (f < cells.size() && cells[f] > 0)
                boxes.push_back({turn() ? pos : along, turn() ? along : pos, g_.cw, g_.ch});
            pos += (turn() ? g_.cw : g_.ch) + (2 * k == inner ? g_.centre_gap : (turn() ? g_.ogx : g_.ogy));
        }
        along += turn() ? g_.ch + g_.ogy : g_.cw + g_.ogx;
    }
    return boxes;
}

std::optional<toolkit::sheet_box> work_run::draw_sheet(std::int64_t sheet, std::int64_t sheet_count,
                                                       const std::vector<std::int64_t>& cells)
{
    furniture(sheet, sheet_count);
    place(cells);
    if (s_.plate_desc.isEmpty())
        return std::nullopt;
    const QString plate = expand_markers(s_.plate_desc, input_name_, date_, sheet + 1, sheet_count);
    if (colour_bar_left_out(cells))
        return draw_plate_line(pdf_, s_.default_font, v_.plate_desc_size, plate, g_.osx);
    return draw_plate_description(pdf_, s_.default_font, v_.plate_desc_size, plate, g_.osx);
}

bool write_work(work_style style, const nup_settings& settings, engine::pdf_engine& pdf,
                const toolkit::reporter& reporter, const QString& input, nup_result& result,
                const QStringList& run_inputs)
{
    result = nup_result{};
    result.output = nup_output_name(input);
    result.error = check_mark_counts(settings);
    if (!result.error.isEmpty())
        return false;
    toolkit::writer_frame frame(pdf, input, result.output);
    const int page_count = frame.open(run_inputs, result.error);
    if (page_count < 1)
        return false;
    frame.write_pages_as_made();
    if (page_count % 2 == 1) {
        result.error = QStringLiteral("Page count is not even.");
        return false;
    }
    reporter.show_stage(QStringLiteral("Reading page sizes."));
    reporter.show_progress(0, page_count);
    std::vector<int> p_r{0};
    toolkit::page_size first;
    for (int i = 1; i <= page_count; ++i) {
        const toolkit::page_size p = toolkit::read_page_size(pdf, i);
        if (i == 1) {
            first = p;
        } else if (p.width != first.width || p.height != first.height) {
            result.error = toolkit::different_sizes_message(i - 1, i);
            return false;
        }
        p_r.push_back(p.rotation);
    }

    const nup_values values(settings);
    sheet_grid grid;
    if (!lay_out_sheet(settings, values, style, first, grid, result.error))
        return false;
    // The sheet list: for each sheet, the page in each cell in visiting order.
    const auto ipage = work_sheets(style, page_count, grid.ocol, grid.orow, settings.fill_blanks);
    const auto sheet_count = static_cast<std::int64_t>(ipage.size());

    work_run run(settings, values, style, pdf, input, grid, std::move(p_r));
    // Typed margins and a typed centre gap are not tested against the sheet: the copies
    // they push off it are counted and the user told, as are copies under the gauges. A
    // sheet larger than its plate overhangs the plate, which is the output page: what lies
    // beyond the plate is cut off, and pages it cuts are told. An automatic sheet hugs its
    // grid and leaves the OPA marks no margin of their own: the copies they lie over there
    // are told (on a typed sheet they stand where the typed margins put them). Colour
    // boxes left out of a sheet are told, and a plate description the page does not hold
    // whole.
    toolkit::placement_check check(QStringLiteral("copy"), QStringLiteral("copies"));
    plate_check on_plate(values.plate);
    plate_line_check plate_line(values.plate);
    side_lay_check side_lay;
    opa_cover_check opa(opa_on_sheet(values, grid));
    bool bar_left_out = false;
    for (const auto& cells : ipage) {
        const std::vector<toolkit::sheet_box> boxes = run.copy_boxes(cells);
        for (const toolkit::sheet_box& b : boxes) {
            check.add(b, grid.osx, grid.osy);
            on_plate.add(b, grid.osx);
        }
        if (settings.side_lay)
            side_lay.add_sheet(boxes, grid.osx, grid.pbm);
        if (opa_wanted(settings) && settings.auto_)
            opa.add_sheet(boxes);
        bar_left_out = bar_left_out || run.colour_bar_left_out(cells);
    }

    reporter.show_stage(QStringLiteral("Laying out pages."));
    reporter.show_progress(0, sheet_count - 1);
    for (std::int64_t k = 0; k < sheet_count; ++k) {
        reporter.show_progress(k, sheet_count - 1);
        if (const auto line = run.draw_sheet(k, sheet_count, ipage[static_cast<std::size_t>(k)]))
            plate_line.add(*line, grid.osx, grid.osy);
        if (reporter.cancelled()) {
            result.cancelled = true;
            return false;
        }
    }
    reporter.show_stage(style == work_style::turn ? QStringLiteral("Writing PDF.") : QStringLiteral("Writing PDF"));
    reporter.hide_progress(0, sheet_count - 1);
    const bool finished = frame.finish(static_cast<int>(sheet_count), result.error);
    for (const QString& note : frame.warnings())
        reporter.warn(note);
    if (!finished)
        return false;
    if (!check.fits())
        result.warnings << check.warning();
    if (const QString cut = on_plate.warning(); !cut.isEmpty())
        result.warnings << cut;
    for (const QString& note : {side_lay.warning(), opa.warning()})
        if (!note.isEmpty())
            result.warnings << note;
    if (bar_left_out)
        result.warnings << colour_bar_left_out_warning();
    result.warnings << plate_line.warnings();
    result.ocol = grid.ocol;
    result.orow = grid.orow;
    result.total = grid.total;
    result.sheets = sheet_count;
    result.ok = true;
    return true;
}

} // namespace

bool write_turn(const nup_settings& settings, engine::pdf_engine& pdf, const toolkit::reporter& reporter,
                const QString& input, nup_result& result, const QStringList& run_inputs)
{
    return write_work(work_style::turn, settings, pdf, reporter, input, result, run_inputs);
}

bool write_tumble(const nup_settings& settings, engine::pdf_engine& pdf, const toolkit::reporter& reporter,
                  const QString& input, nup_result& result, const QStringList& run_inputs)
{
    return write_work(work_style::tumble, settings, pdf, reporter, input, result, run_inputs);
}

} // namespace imposition
