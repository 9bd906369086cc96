// The n-up writer: every input page fills one press sheet with as many copies as fit.
#include "toolkit/page_sizes.h"
#include "imposition/common/text_values.h"
#include "toolkit/writer_frame.h"
#include "imposition/nup/nup_marks.h"
#include "imposition/nup/nup_writer.h"
#include "imposition/nup/nup_writer_layout.h"

#include "core/target_mark.h"
#include "core/text_helpers.h"

#include <QFileInfo>

#include <cmath>
#include <vector>

namespace imposition {

namespace {

// The working values of one sheet, in points.
struct sheet_layout {
    double osx = 0, osy = 0;          // sheet
    double opx = 0, opy = 0;          // usable print area
    double print_w = 0, print_h = 0;  // print area as given (for the OPA marks)
    double ogx = 0, ogy = 0;          // gutters between columns, rows
    double page_w = 0, page_h = 0;    // the page as placed
    double cw = 0, ch = 0;            // one cell of the main grid
    double plm = 0, pbm = 0;          // the grid's lower-left corner
    std::int64_t ocol = 0, orow = 0;
    std::int64_t aocol = 0, aorow = 0;
    std::int64_t total = 0;
    bool turned = false;              // pages a quarter turn in their cells
    bool mixed_cols = false, mixed_rows = false;
    double grid_w() const { return double(ocol) * cw + double(ocol - 1) * ogx; }
    double grid_h() const { return double(orow) * ch + double(orow - 1) * ogy; }
};

class nup_run {
public:
    nup_run(const nup_settings& s, engine::pdf_engine& pdf, nup_reporter& reporter,
            const QString& input)
        : s_(s), v_(s), pdf_(pdf), reporter_(reporter),
          input_name_(QFileInfo(input).fileName()), date_(core::date_stamp())
    {
    }

    bool read_sizes(int page_count, QString& error);
    // Lays out the sheet of page i; false with `error` when it cannot be laid out.
    bool lay_out(int i, sheet_layout& l, QString& error) const;
    void draw_sheet(int i, int page_count, sheet_layout& l);

private:
    void sheet_marks(int i, int page_count, sheet_layout& l);
    void place_copies(int i, const sheet_layout& l, engine::template_id t);

    const nup_settings& s_;
    const nup_values v_;
    engine::pdf_engine& pdf_;
    nup_reporter& reporter_;
    QString input_name_;
    QString date_;
    std::vector<toolkit::page_size> pages_{toolkit::page_size{}};   // index 0 unused
    const nup_cut_values& cut_ = v_.cut;
};

bool nup_run::read_sizes(int page_count, QString& error)
{
    reporter_.stage(QStringLiteral("Reading page sizes."));
    pages_.reserve(static_cast<std::size_t>(page_count) + 1);
    for (int i = 1; i <= page_count; ++i) {
        const toolkit::page_size p = toolkit::read_page_size(pdf_, i);
        if (s_.duplex && i % 2 == 0) {
            const toolkit::page_size& front = pages_[static_cast<std::size_t>(i - 1)];
            if (std::abs(p.width - front.width) > s_.tolerance ||
                std::abs(p.height - front.height) > s_.tolerance) {
                error = toolkit::different_sizes_message(i - 1, i);
                return false;
            }
        }
        pages_.push_back(p);
    }
    return true;
}

bool nup_run::lay_out(int i, sheet_layout& l, QString& error) const
{
    const toolkit::page_size& page = pages_[static_cast<std::size_t>(i)];
    const double zone = cut_.zone();
    l.ogx = v_.xg;
    l.ogy = v_.yg;
    if (s_.auto_) {
        // The sheet is sized to this page's grid, the cut marks' room around it.
        const double c = v_.columns, r = v_.rows;
        l.osx = c * page.width + (c - 1) * l.ogx + 2 * zone;
        l.osy = r * page.height + (r - 1) * l.ogy + 2 * zone;
        l.opx = l.osx;
        l.opy = l.osy;
        l.print_w = l.osx;
        l.print_h = l.osy;
    } else {
        l.osx = v_.sh_wd;
        l.osy = v_.sh_ht;
        l.print_w = v_.prt_wd;
        l.print_h = v_.prt_ht;
        l.opx = l.print_w + s_.tolerance;
        l.opy = l.print_h + s_.tolerance;
    }
    l.opx -= 2 * zone;
    l.opy -= 2 * zone;

    l.page_w = page.width;
    l.page_h = page.height;
    if (!fit_and_scale(s_, v_, l.opx, l.opy, l.ogx, l.ogy, l.page_w, l.page_h, error))
        return false;

    l.ocol = s_.columns.isEmpty() ? fitting(l.opx, l.page_w, l.ogx) : v_.column_count;
    l.orow = s_.rows.isEmpty() ? fitting(l.opy, l.page_h, l.ogy) : v_.row_count;
    std::int64_t rocol = 0, rorow = 0;
    if (s_.auto_rotate) {
        rocol = fitting(l.opx, l.page_h, l.ogy);
        rorow = fitting(l.opy, l.page_w, l.ogx);
    }
    l.turned = rocol * rorow > l.ocol * l.orow;
    if (!l.turned) {
        l.cw = l.page_w;
        l.ch = l.page_h;
    } else {
        l.ocol = rocol;
        l.orow = rorow;
        std::swap(l.ogx, l.ogy);
        l.cw = l.page_h;
        l.ch = l.page_w;
    }
    if (l.ocol < 1 || l.orow < 1) {
        error = QStringLiteral("Sheet size is small.");
        return false;
    }
    if (l.ocol * l.orow > max_copies) {
        error = too_many_copies_message();
        return false;
    }
    l.plm = (l.osx - l.grid_w()) / 2;
    l.pbm = (l.osy - l.grid_h()) / 2;
    l.total = l.ocol * l.orow;

    // Mixed layout: turned cells right of the grid, else above it.
    l.mixed_cols = l.mixed_rows = false;
    l.aocol = l.aorow = 0;
    if (s_.mixed) {
        const double across = l.ch + l.ogy, up = l.cw + l.ogx;
        l.aocol = across > 0 ? static_cast<std::int64_t>(
                                   std::clamp(std::floor((l.opx - l.grid_w()) / across), -1.0,
                                              double(max_copies)))
                             : 0;
        if (l.aocol > 0) {
            l.mixed_cols = true;
            l.aorow = std::min(fitting(l.opy, l.cw, l.ogx), max_copies);
            l.plm = (l.osx - l.grid_w() - double(l.aocol) * across) / 2;
            l.total += l.aorow * l.aocol;
        } else if (l.aocol == 0) {
            l.aorow = up > 0 ? static_cast<std::int64_t>(std::clamp(
                                   std::floor((l.opy - l.grid_h()) / up), 0.0, double(max_copies)))
                             : 0;
            if (l.aorow > 0) {
                l.mixed_rows = true;
                l.aocol = std::min(fitting(l.opx, l.ch, l.ogy), max_copies);
                l.pbm = (l.osy - l.grid_h() - double(l.aorow) * up) / 2;
            }
            l.total += l.aorow * l.aocol;
        }
        if (l.total > max_copies) {
            error = too_many_copies_message();
            return false;
        }
    }
    if (!s_.left_margin.isEmpty())
        l.plm = v_.left_margin;
    if (!s_.bottom_margin.isEmpty())
        l.pbm = v_.bottom_margin;
    if (s_.plate_names > 0 && s_.align_gripper)
        l.pbm = v_.plate.gripper + cut_.bll + cut_.blo;
    if (s_.c_hor) {
        l.ogx = (l.osx - double(l.ocol) * l.cw) / double(l.ocol);
        l.plm = l.ogx / 2;
    }
    if (s_.c_ver) {
        l.ogy = (l.osy - double(l.orow) * l.ch) / double(l.orow);
        l.pbm = l.ogy / 2;
    }
    if (s_.equal_margins) {
        l.ogx = (l.osx - double(l.ocol) * l.cw) / double(l.ocol + 1);
        l.plm = l.ogx;
        l.ogy = (l.osy - double(l.orow) * l.ch) / double(l.orow + 1);
        l.pbm = l.ogy;
    }
    return true;
}

void nup_run::sheet_marks(int i, int page_count, sheet_layout& l)
{
    const plate_spec& plate = v_.plate;
    double page_height = l.osy;
    if (plate.width <= 0 && s_.flexible_height) {
        // The page follows the grid, with the bottom margin above and below it.
        l.pbm = v_.bottom_margin_signed + l.ogy / 2;
        page_height = 2 * l.pbm + l.grid_h();
        if (!(page_height > 0)) {
            l.pbm = 0;
            page_height = l.grid_h();
        }
    }
    open_sheet_page(pdf_, plate, l.osx, page_height);

    const double right = l.plm + l.grid_w(), top = l.pbm + l.grid_h();
    if (s_.job_color_picker != QStringLiteral("None"))
        draw_job_strip(pdf_, v_.job_color, l.osx, l.osy);
    if (s_.sheet_outline)
        draw_sheet_outline(pdf_, v_.cut_color, l.osx, l.osy);
    if (s_.sheet_centre) {
        draw_sheet_centre_lines(pdf_, v_.cut_color, l.osx, l.osy, l.ocol,
                                l.orow);
        reporter_.yield();
    }
    if (s_.r_mark) {
        const double ro = v_.r_offset;
        draw_registration_marks(pdf_, l.plm - ro, right + ro, l.osy / 2);
    }
    if (s_.top_strip && l.osy >= top + mm_points(5))
        core::draw_target_mark(pdf_, l.osx / 2, top + mm_points(3), 0, l.plm);
    if (s_.side_lay)
        draw_side_lay(pdf_, v_.cut_color, l.osx, l.pbm, s_.default_font);
    const QString job = expand_markers(s_.job_desc, input_name_, date_, i, page_count);
    draw_job_description(pdf_, s_.default_font, v_.job_desc_size, job,
                         s_.job_location == 0 ? job_text_place::right_of_grid
                                              : job_text_place::below_grid,
                         {right, l.pbm, cut_.blo + cut_.bll});
}

void nup_run::place_copies(int i, const sheet_layout& l, engine::template_id t)
{
    const bool back = s_.duplex && i % 2 == 0;
    const bool even = i % 2 == 0;
    const double pw = l.page_w, ph = l.page_h;
    const cut_mark_style& style = l.turned ? v_.turned_marks : v_.upright_marks;
    // A copy at (x, y): `quarter` turns it 90 or 270 degrees, `half` upside down on top.
    const auto place = [&](double x, double y, int quarter, bool half) {
        if (!s_.place_template)
            return;
        if (quarter == 0 && !half) {
            pdf_.place_template(t, x, y, pw, ph);
            return;
        }
        pdf_.save_state();
        pdf_.translate(x, y);
        if (quarter != 0)
            core::rotate_page_coords(pdf_, quarter, pw, ph);
        if (half)
            core::rotate_page_coords(pdf_, 180, pw, ph);
        pdf_.place_template(t, 0, 0, pw, ph);
        pdf_.restore_state();
    };

    // Main grid: rows from the bottom; cells from the left on a front, from the right on
    // a back, so each back cell lies behind its front cell.
    double y = l.pbm;
    cut_mark_batch grid_marks(pdf_, style, cut_block::main_grid);
    for (std::int64_t r = 1; r <= l.orow; ++r) {
        double x = back ? l.osx - l.plm - l.cw : l.plm;
        for (std::int64_t c = 1; c <= l.ocol; ++c) {
            int quarter = 0, half_turns = 0;
            if (!l.turned) {
                half_turns += (even && s_.flip_back) ? 1 : 0;
                half_turns += (s_.head && r % 2 == 0) ? 1 : 0;
                half_turns += (s_.rotate_alternate && c % 2 == 1) ? 1 : 0;
            } else {
                quarter = (even && s_.flip_back) ? 270 : 90;
                half_turns += (s_.head && c % 2 == 1) ? 1 : 0;
                const bool alternate = s_.duplex ? (r % 2) == (i % 2) : (r % 2 == 1);
                half_turns += (s_.rotate_alternate && alternate) ? 1 : 0;
            }
            place(x, y, quarter, half_turns % 2 == 1);
            if (s_.cut_marks)
                grid_marks.add({x, y, l.cw, l.ch, c, r, l.ocol, l.orow, back});
            x += back ? -(l.ogx + l.cw) : (l.cw + l.ogx);
        }
        y += l.ch + l.ogy;
        reporter_.yield();
    }
    grid_marks.flush();

    // The added cells hold the page a quarter turn from the grid's, and back sides turn
    // the other way unless Flip Back Side is ticked.
    const int added_quarter = (!back || s_.flip_back) ? 90 : 270;
    if (l.mixed_cols) {
        // Right of the grid on a front; on a back the mirror of that block, at its left.
        const double front_x = l.plm + l.grid_w() + l.ogy;
        const double block_w = double(l.aocol) * l.ch + double(l.aocol - 1) * l.ogy;
        double x = back ? l.osx - front_x - block_w : front_x;
        cut_mark_batch block_marks(pdf_, style, cut_block::added_columns);
        for (std::int64_t k = 1; k <= l.aocol; ++k) {
            double cy = (l.osy - double(l.aorow) * l.cw - double(l.aorow - 1) * l.ogx) / 2;
            for (std::int64_t m = 1; m <= l.aorow; ++m) {
                place(x, cy, added_quarter, false);
                if (s_.cut_marks)
                    block_marks.add({x, cy, l.ch, l.cw, k, m, l.aocol, l.aorow, back});
                cy += l.cw + l.ogx;
            }
            x += l.ch + l.ogy;
            reporter_.yield();
        }
    }
    if (l.mixed_rows) {
        double cy = l.pbm + l.grid_h() + l.ogx;
        cut_mark_batch block_marks(pdf_, style, cut_block::added_rows);
        for (std::int64_t m = 1; m <= l.aorow; ++m) {
            const double xc = (l.osx - double(l.aocol) * l.ch - double(l.aocol - 1) * l.ogy) / 2;
            double x = back ? l.osx - xc - l.ch : xc;
            for (std::int64_t k = 1; k <= l.aocol; ++k) {
                place(x, cy, added_quarter, false);
                if (s_.cut_marks)
                    block_marks.add({x, cy, l.ch, l.cw, k, m, l.aocol, l.aorow, back});
                x += back ? -(l.ogy + l.ch) : (l.ch + l.ogy);
            }
            cy += l.cw + l.ogx;
            reporter_.yield();
        }
    }
}

void nup_run::draw_sheet(int i, int page_count, sheet_layout& l)
{
    sheet_marks(i, page_count, l);
    engine::template_id t = pdf_.import_page(i);
    const int rot = pages_[static_cast<std::size_t>(i)].rotation;
    if (rot > 0)
        t = pdf_.rotate_template(t, rot);
    place_copies(i, l, t);
    if (opa_wanted(s_))
        draw_opa_marks(pdf_, v_, l.osx, l.osy, l.print_w, l.print_h);
    const QString plate = expand_markers(s_.plate_desc, input_name_, date_, i, page_count);
    draw_plate_description(pdf_, s_.default_font, v_.plate_desc_size, plate, l.osx);
}

} // namespace

QString nup_output_name(const QString& input)
{
    return toolkit::output_file_name(input, QStringLiteral("_ups.pdf"));
}

bool write_nup(const nup_settings& settings, engine::pdf_engine& pdf, nup_reporter& reporter,
               const QString& input, nup_result& result, const QStringList& run_inputs)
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
    result.error = toolkit::page_limit_error(page_count);
    if (!result.error.isEmpty())
        return false;

    nup_run run(settings, pdf, reporter, input);
    if (!run.read_sizes(page_count, result.error))
        return false;
    reporter.stage(QStringLiteral("Laying out pages."));
    reporter.progress(0, page_count, true);
    for (int i = 1; i <= page_count; ++i) {
        reporter.progress(i, page_count, true);
        sheet_layout layout;
        if (!run.lay_out(i, layout, result.error))
            return false;
        run.draw_sheet(i, page_count, layout);
        result.ocol = layout.ocol;
        result.orow = layout.orow;
        result.total = layout.total;
        reporter.yield();
    }
    reporter.stage(QStringLiteral("Writing PDF"));
    reporter.progress(0, page_count, false);
    if (!frame.finish(page_count, result.error))
        return false;
    result.sheets = page_count;
    return true;
}

} // namespace imposition
