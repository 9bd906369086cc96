// The work-and-turn and work-and-tumble writers: front and back pairs on sheets printed
// from one plate.
#include "toolkit/page_sizes.h"
#include "imposition/common/text_values.h"
#include "toolkit/writer_frame.h"
#include "imposition/nup/nup_marks.h"
#include "imposition/nup/nup_writer.h"
#include "imposition/nup/nup_writer_layout.h"
#include "imposition/nup/work_turn.h"

#include "core/target_mark.h"
#include "core/text_helpers.h"

#include <QFileInfo>

#include <vector>

namespace imposition {

namespace {

// The grid of a work-and-turn (or tumble) run, in points.
struct work_grid {
    double osx = 0, osy = 0, opx = 0, opy = 0, print_w = 0, print_h = 0;
    double ogx = 0, ogy = 0, page_w = 0, page_h = 0, cw = 0, ch = 0;
    double plm = 0, pbm = 0, centre_gap = 0;
    std::int64_t ocol = 0, orow = 0;
    bool turned = false;
};

QString refusal(work_style style)
{
    return style == work_style::turn
               ? QStringLiteral("Cannot impose for Work and Turn on this sheet size.")
               : QStringLiteral("Cannot impose for Work and Tumble on this sheet size.");
}

bool lay_out(const nup_settings& s, const nup_values& v, work_style style,
             const toolkit::page_size& page, work_grid& g, QString& error)
{
    const nup_cut_values& cut = v.cut;
    const bool turn = style == work_style::turn;
    g.ogx = v.xg;
    g.ogy = v.yg;
    const double zone = cut.zone();
    if (s.auto_) {
        const double c = v.columns, r = v.rows;
        g.osx = (c - 1) * g.ogx + c * page.width + 2 * zone;
        g.osy = (r - 1) * g.ogy + r * page.height + 2 * zone;
        g.opx = g.print_w = g.osx;
        g.opy = g.print_h = g.osy;
    } else {
        g.osx = v.sh_wd;
        g.osy = v.sh_ht;
        g.opx = g.print_w = v.prt_wd;
        g.opy = g.print_h = v.prt_ht;
    }
    g.opx -= 2 * zone;
    g.opy -= 2 * zone;
    g.page_w = page.width;
    g.page_h = page.height;
    if (!fit_and_scale(s, v, g.opx, g.opy, g.ogx, g.ogy, g.page_w, g.page_h, error))
        return false;

    // Upright grid, the paired count made even; a turned grid only when it holds more.
    g.ocol = s.columns.isEmpty() ? fitting(g.opx, g.page_w, g.ogx) : v.column_count;
    g.orow = s.rows.isEmpty() ? fitting(g.opy, g.page_h, g.ogy) : v.row_count;
    std::int64_t& paired = turn ? g.ocol : g.orow;
    if (paired % 2 == 1)
        --paired;
    g.cw = g.page_w;
    g.ch = g.page_h;
    if (s.auto_rotate) {
        std::int64_t rocol = s.columns.isEmpty() ? fitting(g.opx, g.page_h, g.ogx)
                                                 : v.column_count;
        std::int64_t rorow = s.rows.isEmpty() ? fitting(g.opy, g.page_w, g.ogy) : v.row_count;
        std::int64_t& rpaired = turn ? rocol : rorow;
        if (rpaired % 2 == 1)
            --rpaired;
        if (g.ocol * g.orow < rocol * rorow) {
            g.turned = true;
            g.ocol = rocol;
            g.orow = rorow;
            g.cw = g.page_h;
            g.ch = g.page_w;
        }
    }
    if (g.ocol <= 0 || g.orow <= 0) {
        error = refusal(style);
        return false;
    }
    if (g.ocol * g.orow > max_copies) {
        error = too_many_copies_message();
        return false;
    }
    const double cols = double(g.ocol), rows = double(g.orow);
    g.plm = ((g.osx - cols * g.cw) - (cols - 1) * g.ogx) / 2;
    g.pbm = ((g.osy - rows * g.ch) - (rows - 1) * g.ogy) / 2;
    if (!s.left_margin.isEmpty())
        g.plm = v.left_margin;
    if (turn) {
        const double free_x = (g.osx - cols * g.cw) - (cols - 2) * g.ogx;
        if (s.cg.isEmpty()) {
            g.centre_gap = free_x - g.plm - g.plm;
        } else {
            g.centre_gap = v.cg;
            g.plm = (free_x - g.centre_gap) / 2;
        }
        if (!s.bottom_margin.isEmpty())
            g.pbm = v.bottom_margin;
        if (s.plate_names > 0 && s.align_gripper)
            g.pbm = v.plate.gripper + cut.bll + cut.blo;
    } else {
        if (!s.bottom_margin.isEmpty())
            g.pbm = v.bottom_margin;
        const double free_y = (g.osy - rows * g.ch) - (rows - 2) * g.ogy;
        if (s.cg.isEmpty()) {
            g.centre_gap = free_y - g.pbm - g.pbm;
        } else {
            g.centre_gap = v.cg;
            g.pbm = (free_y - g.centre_gap) / 2;
        }
    }
    return true;
}

class work_run {
public:
    work_run(const nup_settings& s, const nup_values& v, work_style style,
             engine::pdf_engine& pdf, nup_reporter& reporter, const QString& input,
             const work_grid& g, std::vector<int> rotations)
        : s_(s), v_(v), style_(style), pdf_(pdf), reporter_(reporter),
          input_name_(QFileInfo(input).fileName()), date_(core::date_stamp()), g_(g),
          rotations_(std::move(rotations))
    {
    }
    void draw_sheet(std::int64_t sheet, std::int64_t sheet_count,
                    const std::vector<std::int64_t>& cells);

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
    nup_reporter& reporter_;
    QString input_name_, date_;
    work_grid g_;
    std::vector<int> rotations_;   // per page, index 0 unused
};

void work_run::furniture(std::int64_t sheet, std::int64_t sheet_count)
{
    open_sheet_page(pdf_, v_.plate, g_.osx, g_.osy);
    if (s_.job_color_picker != QStringLiteral("None"))
        draw_job_strip(pdf_, v_.job_color, g_.osx, g_.osy);
    if (s_.sheet_outline)
        draw_sheet_outline(pdf_, v_.cut_color, g_.osx, g_.osy);
    if (s_.sheet_centre)
        draw_sheet_centre_lines(pdf_, v_.cut_color, g_.osx, g_.osy,
                                turn() ? 2 : 1, turn() ? 1 : 2);
    if (s_.r_mark) {
        const double ro = v_.r_offset;
        draw_registration_marks(pdf_, g_.plm - ro, grid_right() + ro, g_.osy / 2);
    }
    if (s_.top_strip)
        core::draw_target_mark(pdf_, g_.osx / 2, grid_top() + mm_points(5), 0, g_.plm);
    if (s_.side_lay)
        draw_side_lay(pdf_, v_.cut_color, g_.osx, g_.pbm, s_.default_font);
    const QString job = expand_markers(s_.job_desc, input_name_, date_, sheet + 1, sheet_count);
    draw_job_description(pdf_, s_.default_font, turn() ? v_.job_desc_size : 10,
                         job, job_text_place::right_of_grid, {grid_right(), g_.pbm, 0});
}

void work_run::place(const std::vector<std::int64_t>& cells)
{
    const cut_mark_style& style = g_.turned ? v_.turned_marks : v_.upright_marks;
    const double pw = g_.page_w, ph = g_.page_h;
    const std::int64_t outer = turn() ? g_.orow : g_.ocol, inner = turn() ? g_.ocol : g_.orow;
    std::size_t f = 0;
    cut_mark_batch marks(pdf_, style, cut_block::main_grid);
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
                engine::template_id t = pdf_.import_page(static_cast<int>(page));
                const int rot = rotations_[static_cast<std::size_t>(page)];
                if (rot > 0)
                    t = pdf_.rotate_template(t, rot);
                // The back of a pair reads right after the sheet is turned over: a tumbled
                // upright page, or a turned page laid on its side, stands upside down.
                const bool half = back_half && ((turn() ? g_.turned : !g_.turned) != s_.flip_back);
                if (!g_.turned && !half) {
                    pdf_.place_template(t, x, y, pw, ph);
                } else {
                    pdf_.save_state();
                    pdf_.translate(x, y);
                    if (g_.turned)
                        core::rotate_page_coords(pdf_, turn() && s_.head ? 270 : 90, pw, ph);
                    if (half)
                        core::rotate_page_coords(pdf_, 180, pw, ph);
                    pdf_.place_template(t, 0, 0, pw, ph);
                    pdf_.restore_state();
                }
                if (s_.cut_marks)
                    marks.add({x, y, g_.cw, g_.ch, c, r, g_.ocol, g_.orow, false});
            }
            const double cell = turn() ? g_.cw : g_.ch;
            const double gap = 2 * k == inner ? g_.centre_gap : (turn() ? g_.ogx : g_.ogy);
            pos += cell + gap;
        }
        along += turn() ? g_.ch + g_.ogy : g_.cw + g_.ogx;
        reporter_.yield();
    }
    marks.flush();
    if (opa_wanted(s_))
        draw_opa_marks(pdf_, v_, g_.osx, g_.osy, g_.print_w, g_.print_h);
}

void work_run::draw_sheet(std::int64_t sheet, std::int64_t sheet_count,
                          const std::vector<std::int64_t>& cells)
{
    furniture(sheet, sheet_count);
    place(cells);
    const QString plate = expand_markers(s_.plate_desc, input_name_, date_, sheet + 1, sheet_count);
    draw_plate_description(pdf_, s_.default_font, v_.plate_desc_size, plate, g_.osx);
}

bool write_work(work_style style, const nup_settings& settings, engine::pdf_engine& pdf,
                nup_reporter& reporter, const QString& input, nup_result& result,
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
    if (page_count % 2 == 1) {
        result.error = QStringLiteral("Page count is not even.");
        return false;
    }
    reporter.stage(QStringLiteral("Reading page sizes."));
    reporter.progress(0, page_count, true);
    std::vector<int> rotations{0};
    toolkit::page_size first;
    for (int i = 1; i <= page_count; ++i) {
        const toolkit::page_size p = toolkit::read_page_size(pdf, i);
        if (i == 1) {
            first = p;
        } else if (p.width != first.width || p.height != first.height) {
            result.error = toolkit::different_sizes_message(i - 1, i);
            return false;
        }
        rotations.push_back(p.rotation);
    }

    const nup_values values(settings);
    work_grid grid;
    if (!lay_out(settings, values, style, first, grid, result.error))
        return false;
    const auto sheets =
        work_sheets(style, page_count, grid.ocol, grid.orow, settings.fill_blanks);
    const auto sheet_count = static_cast<std::int64_t>(sheets.size());
    result.error = toolkit::page_limit_error(sheet_count);
    if (!result.error.isEmpty())
        return false;

    reporter.stage(QStringLiteral("Laying out pages."));
    reporter.progress(0, sheet_count - 1, true);
    work_run run(settings, values, style, pdf, reporter, input, grid, std::move(rotations));
    for (std::int64_t k = 0; k < sheet_count; ++k) {
        reporter.progress(k, sheet_count - 1, true);
        run.draw_sheet(k, sheet_count, sheets[static_cast<std::size_t>(k)]);
        reporter.yield();
    }
    reporter.stage(style == work_style::turn ? QStringLiteral("Writing PDF.")
                                             : QStringLiteral("Writing PDF"));
    reporter.progress(0, sheet_count - 1, false);
    if (!frame.finish(static_cast<int>(sheet_count), result.error))
        return false;
    result.ocol = grid.ocol;
    result.orow = grid.orow;
    result.total = grid.ocol * grid.orow;
    result.sheets = sheet_count;
    return true;
}

} // namespace

bool write_turn(const nup_settings& settings, engine::pdf_engine& pdf, nup_reporter& reporter,
                const QString& input, nup_result& result, const QStringList& run_inputs)
{
    return write_work(work_style::turn, settings, pdf, reporter, input, result, run_inputs);
}

bool write_tumble(const nup_settings& settings, engine::pdf_engine& pdf,
                  nup_reporter& reporter, const QString& input, nup_result& result,
                  const QStringList& run_inputs)
{
    return write_work(work_style::tumble, settings, pdf, reporter, input, result, run_inputs);
}

} // namespace imposition
