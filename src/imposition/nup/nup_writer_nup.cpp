// The n-up writer: every input page fills one press sheet with as many copies as fit.
#include "toolkit/page_sizes.h"
#include "imposition/common/colour_bar.h"
#include "imposition/common/placement.h"
#include "imposition/common/text_values.h"
#include "toolkit/placement_check.h"
#include "toolkit/writer_frame.h"
#include "imposition/nup/nup_marks.h"
#include "imposition/nup/nup_writer.h"
#include "imposition/nup/nup_writer_layout.h"

#include "core/target_mark.h"
#include "core/text_helpers.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace imposition {

namespace {

class nup_run {
public:
    nup_run(const nup_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& reporter, const QString& input)
        : s_(s), v_(s), pdf_(pdf), reporter_(reporter), input_name_(QFileInfo(input).fileName()),
          date_(core::date_stamp())
    {
    }

    bool read_sizes(int page_count, QString& error);
    const plate_spec& plate() const { return v_.plate; }
    // Lays out the sheet of page i; false with `error` when it cannot be laid out.
    bool lay_out(int i, sheet_grid& l, QString& error) const;
    // Draws the sheet of page i; returns where its plate description's line stands, if any.
    std::optional<toolkit::sheet_box> draw_sheet(int i, int page_count, sheet_grid& l);
    // On a flexible sheet without a plate the page follows the main grid, the bottom margin
    // above and below it: that margin and the page height; nullopt on a sheet of its size.
    std::optional<std::pair<double, double>> flexible_page(const sheet_grid& l) const
    {
        if (v_.plate.width > 0 || !s_.flexible_height)
            return std::nullopt;
        const double pbm = v_.bottom_margin_signed + l.ogy / 2;
        const double height = 2 * pbm + l.grid_h();
        if (!(height > 0))
            return std::pair{0.0, l.grid_h()};
        return std::pair{pbm, height};
    }
    // The copies of a laid-out sheet as a front side places them.
    std::vector<toolkit::sheet_box> copy_boxes(const sheet_grid& l) const;
    // The OPA marks as they stand on a laid-out sheet. A flexible sheet without a plate is
    // as high as its grid: the marks stand on it, the print area keeping its margins above
    // and below, not where the typed sheet height would put them, off the page.
    opa_spec opa_marks(const sheet_grid& l) const
    {
        opa_spec opa = opa_on_sheet(v_, l);
        if (l.page_h_made > 0) {
            opa.print_height = std::max(0.0, l.page_h_made - (opa.sheet_height - opa.print_height));
            opa.sheet_height = l.page_h_made;
        }
        return opa;
    }
    // Without a plate the colour boxes of the plate line straddle the sheet's foot: true
    // when they would cover copies of the laid-out sheet, which then goes without them.
    // They stand centred across the sheet, over a back's mirrored copies as its front's.
    bool colour_bar_left_out(const sheet_grid& l) const
    {
        return !s_.plate_desc.isEmpty() && v_.plate.width <= 0 && colour_bar_covers(copy_boxes(l), l.osx);
    }

private:
    void sheet_marks(int i, int page_count, sheet_grid& l);
    void place_copies(int i, const sheet_grid& l, engine::template_id page_template);

    const nup_settings& s_;
    const nup_values v_;
    engine::pdf_engine& pdf_;
    const toolkit::reporter& reporter_;
    QString input_name_;
    QString date_;
    // Each input page's width and height in points and its rotation, by page number;
    // index 0 holds 0.
    std::vector<double> p_w{0}, p_h{0};
    std::vector<int> p_r{0};
    const nup_cut_values& cut_ = v_.cut;
};

bool nup_run::read_sizes(int page_count, QString& error)
{
    reporter_.show_stage(QStringLiteral("Reading page sizes."));
    for (auto* table : {&p_w, &p_h})
        table->reserve(static_cast<std::size_t>(page_count) + 1);
    p_r.reserve(static_cast<std::size_t>(page_count) + 1);
    for (int i = 1; i <= page_count; ++i) {
        const toolkit::page_size p = toolkit::read_page_size(pdf_, i);
        if (s_.duplex && i % 2 == 0) {
            const auto front = static_cast<std::size_t>(i - 1);
            if (std::abs(p.width - p_w[front]) > s_.tolerance || std::abs(p.height - p_h[front]) > s_.tolerance) {
                error = toolkit::different_sizes_message(i - 1, i);
                return false;
            }
        }
        p_w.push_back(p.width);
        p_h.push_back(p.height);
        p_r.push_back(p.rotation);
    }
    return true;
}

bool nup_run::lay_out(int i, sheet_grid& l, QString& error) const
{
    // Every automatic sheet is sized to the grid of the last page; each page's copies stand
    // on it (the copies of a grid that needs more room run off it and are told).
    const auto k = static_cast<std::size_t>(i);
    const std::size_t last = p_w.size() - 1;
    return lay_out_sheet(s_, v_, std::nullopt, {p_w[k], p_h[k], p_r[k]}, l, error,
                         toolkit::page_size{p_w[last], p_h[last], p_r[last]});
}

void nup_run::sheet_marks(int i, int page_count, sheet_grid& l)
{
    const plate_spec& plate = v_.plate;
    double page_height = l.osy;
    if (const auto page = flexible_page(l)) {
        // The page follows the grid, with the bottom margin above and below it.
        l.pbm = page->first;
        page_height = page->second;
        l.page_h_made = page_height;
    }
    open_sheet_page(pdf_, plate, l.osx, page_height);

    // The sheet as made: a flexible sheet is as high as its page, and its marks stand on
    // it rather than where the typed sheet height would put them, off the page.
    const double sheet_h = page_height;
    const double right = l.plm + l.grid_w(), top = l.pbm + l.grid_h();
    if (s_.job_color_picker != 0) // not "None"
        draw_job_strip(pdf_, v_.job_color, l.osx, sheet_h);
    if (s_.sheet_outline && v_.cut_color)
        draw_sheet_outline(pdf_, *v_.cut_color, l.osx, sheet_h);
    if (s_.sheet_centre && v_.cut_color)
        draw_sheet_centre_lines(pdf_, *v_.cut_color, l.osx, sheet_h, l.ocol, l.orow);
    if (s_.r_mark) {
        const double reg_offset = v_.r_offset;
        draw_registration_marks(pdf_, l.plm - reg_offset, right + reg_offset, sheet_h / 2);
    }
    if (s_.top_strip && sheet_h >= top + mm_points(5))
        core::draw_target_mark(pdf_, l.osx / 2, top + mm_points(3), 0, l.plm);
    if (s_.side_lay)
        draw_side_lay(pdf_, v_.cut_color, l.osx, l.pbm, s_.default_font);
    const QString desc_text = expand_markers(s_.job_desc, input_name_, date_, i, page_count);
    draw_job_description(pdf_, s_.default_font, v_.job_desc_size, desc_text,
                         s_.job_location == 0 ? job_text_place::right_of_grid : job_text_place::below_grid,
                         {right, l.pbm, cut_.blo + cut_.bll});
}

void nup_run::place_copies(int i, const sheet_grid& l, engine::template_id page_template)
{
    // The side being drawn: 'f' a front, 'b' the back of a duplex pair, laid out mirrored.
    const char fb = s_.duplex && i % 2 == 0 ? 'b' : 'f';
    const bool back = fb == 'b';
    const bool even = i % 2 == 0;
    const double pw = l.page_w, ph = l.page_h;
    const cut_mark_style& style = l.turned() ? v_.turned_marks : v_.upright_marks;
    const bool cut_marks = s_.cut_marks && v_.cut_color;
    // A copy at (x, y): `quarter` turns it 90 or 270 degrees, `half` upside down on top.
    const auto place = [&](double x, double y, int quarter, bool half) {
        if (!s_.place_template)
            return;
        if (quarter == 0 && !half) {
            pdf_.place_template(page_template, x, y, pw, ph);
            return;
        }
        pdf_.save_state();
        pdf_.translate(x, y);
        if (quarter != 0)
            core::rotate_page_coords(pdf_, quarter, pw, ph);
        if (half)
            core::rotate_page_coords(pdf_, 180, pw, ph);
        pdf_.place_template(page_template, 0, 0, pw, ph);
        pdf_.restore_state();
    };

    // Main grid: rows from the bottom; cells from the left on a front, from the right on
    // a back, so each back cell lies behind its front cell.
    double y = l.pbm;
    cut_mark_batch grid_marks(pdf_, style, cut_block::main_grid);
    // The cut marks of the main grid's cell at (x, y) in column c and row r, from 1.
    const auto draw_cut_marks = [&](double cell_x, double cell_y, std::int64_t c, std::int64_t r) {
        grid_marks.add({cell_x, cell_y, l.cw, l.ch, c, r, l.ocol, l.orow, back});
    };
    for (std::int64_t r = 1; r <= l.orow; ++r) {
        double x = back ? l.osx - l.plm - l.cw : l.plm;
        for (std::int64_t c = 1; c <= l.ocol; ++c) {
            int quarter = 0, half_turns = 0;
            if (!l.turned()) {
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
            if (cut_marks)
                draw_cut_marks(x, y, c, r);
            x += back ? -(l.ogx + l.cw) : (l.cw + l.ogx);
        }
        y += l.ch + l.ogy;
    }
    grid_marks.flush();

    // The added cells hold the page a quarter turn from the grid's, and back sides turn
    // the other way unless Flip Back Side is ticked.
    const int added_quarter = (!back || s_.flip_back) ? 90 : 270;
    if (l.mixed_cols_flag) {
        // Right of the grid on a front; on a back the mirror of that block, at its left.
        const double front_x = l.plm + l.grid_w() + l.ogy;
        const double block_w = double(l.aocol) * l.ch + double(l.aocol - 1) * l.ogy;
        double x = back ? l.osx - front_x - block_w : front_x;
        cut_mark_batch block_marks(pdf_, style, cut_block::added_columns);
        // The cut marks of the added block's cell at (x, y) in column k and row m, the
        // block beside the grid; its cells stand a quarter turn, ch wide and cw high.
        const auto draw_ac_cut_marks = [&](double cell_x, double cell_y, std::int64_t k, std::int64_t m) {
            block_marks.add({cell_x, cell_y, l.ch, l.cw, k, m, l.aocol, l.aorow, back});
        };
        for (std::int64_t k = 1; k <= l.aocol; ++k) {
            double cy = (l.osy - double(l.aorow) * l.cw - double(l.aorow - 1) * l.ogx) / 2;
            for (std::int64_t m = 1; m <= l.aorow; ++m) {
                place(x, cy, added_quarter, false);
                if (cut_marks)
                    draw_ac_cut_marks(x, cy, k, m);
                cy += l.cw + l.ogx;
            }
            x += l.ch + l.ogy;
        }
    }
    if (l.mixed_rows_flag) {
        double cy = l.pbm + l.grid_h() + l.ogx;
        cut_mark_batch block_marks(pdf_, style, cut_block::added_rows);
        // The same for the block above the grid.
        const auto draw_ar_cut_marks = [&](double cell_x, double cell_y, std::int64_t k, std::int64_t m) {
            block_marks.add({cell_x, cell_y, l.ch, l.cw, k, m, l.aocol, l.aorow, back});
        };
        for (std::int64_t m = 1; m <= l.aorow; ++m) {
            const double xc = (l.osx - double(l.aocol) * l.ch - double(l.aocol - 1) * l.ogy) / 2;
            double x = back ? l.osx - xc - l.ch : xc;
            for (std::int64_t k = 1; k <= l.aocol; ++k) {
                place(x, cy, added_quarter, false);
                if (cut_marks)
                    draw_ar_cut_marks(x, cy, k, m);
                x += back ? -(l.ogy + l.ch) : (l.ch + l.ogy);
            }
            cy += l.cw + l.ogx;
        }
    }
}

std::vector<toolkit::sheet_box> nup_run::copy_boxes(const sheet_grid& l) const
{
    std::vector<toolkit::sheet_box> boxes;
    for (std::int64_t r = 0; r < l.orow; ++r)
        for (std::int64_t c = 0; c < l.ocol; ++c)
            boxes.push_back({l.plm + double(c) * (l.cw + l.ogx), l.pbm + double(r) * (l.ch + l.ogy), l.cw, l.ch});
    if (l.mixed_cols_flag) {
        const double y0 = (l.osy - double(l.aorow) * l.cw - double(l.aorow - 1) * l.ogx) / 2;
        for (std::int64_t k = 0; k < l.aocol; ++k)
            for (std::int64_t m = 0; m < l.aorow; ++m)
                boxes.push_back({l.plm + l.grid_w() + l.ogy + double(k) * (l.ch + l.ogy),
                                 y0 + double(m) * (l.cw + l.ogx), l.ch, l.cw});
    }
    if (l.mixed_rows_flag) {
        const double x0 = (l.osx - double(l.aocol) * l.ch - double(l.aocol - 1) * l.ogy) / 2;
        for (std::int64_t m = 0; m < l.aorow; ++m)
            for (std::int64_t k = 0; k < l.aocol; ++k)
                boxes.push_back({x0 + double(k) * (l.ch + l.ogy), l.pbm + l.grid_h() + l.ogx + double(m) * (l.cw + l.ogx),
                                 l.ch, l.cw});
    }
    return boxes;
}

std::optional<toolkit::sheet_box> nup_run::draw_sheet(int i, int page_count, sheet_grid& l)
{
    sheet_marks(i, page_count, l);
    engine::template_id page_template = pdf_.import_page(i);
    const int page_rot = p_r[static_cast<std::size_t>(i)];
    if (page_rot > 0)
        page_template = pdf_.rotate_template(page_template, page_rot);
    place_copies(i, l, page_template);
    if (opa_wanted(s_))
        draw_opa(pdf_, opa_marks(l));
    if (s_.plate_desc.isEmpty())
        return std::nullopt;
    const QString desc_text = expand_markers(s_.plate_desc, input_name_, date_, i, page_count);
    if (colour_bar_left_out(l))
        return draw_plate_line(pdf_, s_.default_font, v_.plate_desc_size, desc_text, l.osx);
    return draw_plate_description(pdf_, s_.default_font, v_.plate_desc_size, desc_text, l.osx);
}

} // namespace

QString nup_output_name(const QString& input)
{
    return toolkit::output_file_name(input, QStringLiteral("_ups.pdf"));
}

bool write_nup(const nup_settings& settings, engine::pdf_engine& pdf, const toolkit::reporter& reporter,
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
    frame.write_pages_as_made();

    nup_run run(settings, pdf, reporter, input);
    if (!run.read_sizes(page_count, result.error))
        return false;
    reporter.show_stage(QStringLiteral("Laying out pages."));
    reporter.show_progress(0, page_count);
    side_lay_check side_lay;
    // An automatic sheet hugs its grid and leaves the OPA marks no margin of their own:
    // the copies they lie over there are told (on a typed sheet they stand where the
    // typed margins put them). Colour boxes left out of a sheet are told.
    opa_cover_check opa;
    bool bar_left_out = false;
    // A sheet larger than its plate overhangs the plate, which is the output page: what lies
    // beyond the plate is cut off, and pages it cuts are told. So is a plate description
    // that the page does not hold whole.
    plate_check on_plate(run.plate());
    plate_line_check plate_line(run.plate());
    // Typed rows and columns, typed margins, a turned block beside or above the grid and
    // an earlier page larger than the one an automatic sheet is sized to are not tested
    // against the sheet: the grid runs off it as laid out, and the copies off it are told.
    toolkit::placement_check off_sheet(QStringLiteral("copy"), QStringLiteral("copies"));
    for (int i = 1; i <= page_count; ++i) {
        reporter.show_progress(i, page_count);
        sheet_grid layout;
        if (!run.lay_out(i, layout, result.error))
            return false;
        const auto line = run.draw_sheet(i, page_count, layout);
        // A flexible sheet is as high as its page as made.
        const double sheet_h = layout.page_h_made > 0 ? layout.page_h_made : layout.osy;
        if (line)
            plate_line.add(*line, layout.osx, sheet_h);
        // A back side mirrors its front across the sheet's centre, which stands over the
        // plate's: it overhangs the plate as its front does, and the sheet alike.
        const std::vector<toolkit::sheet_box> boxes = run.copy_boxes(layout);
        // Pages that differ by no more than the size tolerance stand as one size: a copy
        // that passes an edge by no more than that still lies on it.
        const double slack = std::max(settings.tolerance, 0.0);
        for (const toolkit::sheet_box& b : boxes)
            off_sheet.add({b.x + slack, b.y + slack, std::max(b.width - 2 * slack, 0.0),
                           std::max(b.height - 2 * slack, 0.0)},
                          layout.osx, sheet_h);
        // The gauges stand where the grid's bottom ended up (a flexible height moves it).
        if (settings.side_lay)
            side_lay.add_sheet(boxes, layout.osx, layout.pbm);
        if (opa_wanted(settings) && settings.auto_) {
            // A back's copies stand mirrored across the sheet's centre, under marks that
            // are not.
            std::vector<toolkit::sheet_box> placed = boxes;
            if (settings.duplex && i % 2 == 0)
                for (toolkit::sheet_box& b : placed)
                    b.x = layout.osx - b.x - b.width;
            opa.add_sheet(placed, run.opa_marks(layout));
        }
        bar_left_out = bar_left_out || run.colour_bar_left_out(layout);
        for (const toolkit::sheet_box& b : boxes)
            on_plate.add(b, layout.osx);
        result.ocol = layout.ocol;
        result.orow = layout.orow;
        result.total = layout.total;
        if (reporter.cancelled()) {
            result.cancelled = true;
            return false;
        }
    }
    reporter.show_stage(QStringLiteral("Writing PDF"));
    reporter.hide_progress(0, page_count);
    const bool finished = frame.finish(page_count, result.error);
    for (const QString& note : frame.warnings())
        reporter.warn(note);
    if (!finished)
        return false;
    if (!off_sheet.fits())
        result.warnings << off_sheet.warning();
    if (const QString cut = on_plate.warning(); !cut.isEmpty())
        result.warnings << cut;
    for (const QString& note : {side_lay.warning(), opa.warning()})
        if (!note.isEmpty())
            result.warnings << note;
    if (bar_left_out)
        result.warnings << colour_bar_left_out_warning();
    result.warnings << plate_line.warnings();
    result.sheets = page_count;
    result.ok = true;
    return true;
}

} // namespace imposition
