#include "imposition/signature/signature_writer.h"

#include "core/target_mark.h"
#include "core/text_helpers.h"
#include "imposition/common/colour_bar.h"
#include "imposition/common/printer_marks.h"
#include "imposition/common/sheet_marks.h"
#include "imposition/common/text_values.h"
#include "toolkit/writer_frame.h"

#include <QFileInfo>

#include <cmath>

namespace imposition {

namespace {

// A mark colour that draws nothing: empty, "None", "Gradient" or "Random".
bool no_mark(const QString& colour)
{
    return colour.trimmed().isEmpty() || draws_no_mark(colour);
}

// The job and plate descriptions' markers for one side; "[section]" only in the job's.
QString replace_description_markers(const QString& text, const signature_plan& p, const signature_side& side,
                                    const QString& file_name, const QString& date, bool with_section)
{
    // In this order, each on what the one before left, so a marker that the file's name
    // holds is filled in too.
    QString t = text;
    t.replace(QStringLiteral("[filename]"), file_name, Qt::CaseInsensitive);
    if (with_section)
        t.replace(QStringLiteral("[section]"), QString::number(side.section), Qt::CaseInsensitive);
    t.replace(QStringLiteral("[date]"), date, Qt::CaseInsensitive);
    t.replace(QStringLiteral("[page]"), QString::number(side.side_no), Qt::CaseInsensitive);
    const std::int64_t sheet = (side.side_no + 1) / 2;
    t.replace(QStringLiteral("[pagefb]"),
              QString::number(sheet) + (side.side_no % 2 == 1 ? QStringLiteral(" Front") : QStringLiteral(" Back")),
              Qt::CaseInsensitive);
    t.replace(QStringLiteral("[pageof]"),
              QString::number(side.side_no) + QStringLiteral(" of ") + QString::number(p.lines * p.sections),
              Qt::CaseInsensitive);
    return t;
}

// The cut marks of one cell through the shared routine, which marks a cell's outer sides
// by its column and row in the block: each edge the plan marks is given as an outer one.
void cell_cut_marks(engine::pdf_engine& pdf, const cut_mark_style& style, const signature_cell& c, double cw, double ch)
{
    const auto place = [](bool low, bool high, std::int64_t& at, std::int64_t& count) {
        count = low && high ? 1 : (low || high ? 2 : 3);
        at = low ? 1 : 2;
    };
    cut_cell cell{c.x, c.y, cw, ch};
    place(c.mark_left, c.mark_right, cell.column, cell.columns);
    place(c.mark_bottom, c.mark_top, cell.row, cell.rows);
    draw_cut_marks(pdf, style, cut_block::main_grid, cell);
}

// Places the pages of one side, with their page numbers, section marks and form labels,
// and the cut marks of each cell.
bool place_side_cells(engine::pdf_engine& pdf, const signature_settings& s, const signature_plan& p,
                      const signature_side& side, std::vector<engine::template_id>& templates, QString& error)
{
    const std::string font = s.default_font.toStdString();
    const cmyk cut_color = cmyk_from_text(s.cut_mark_color);
    cut_mark_style style;
    style.color = cut_color;
    style.bleed = p.bl;
    style.length = p.bll;
    style.offset = p.blo;
    const bool sec_marks = p.sec_marks.sec_mark_width > 0;
    const bool sec_stroke = sec_marks && !no_mark(s.sec_color);
    const cmyk sec_color = cmyk_from_text(s.sec_color);
    for (const signature_cell& c : side.cells) {
        engine::template_id& t = templates[static_cast<std::size_t>(c.page)];
        if (t < 0) {
            t = pdf.import_page(c.page);
            const int r = p.p_r[static_cast<std::size_t>(c.page)];
            if (r > 0 && t >= 0)
                t = pdf.rotate_template(t, r);
            if (t < 0) {
                error = QStringLiteral("Page %1 could not be read: %2")
                            .arg(c.page)
                            .arg(QString::fromStdString(pdf.last_error()));
                return false;
            }
        }
        const double w = c.width, h = c.height;
        pdf.save_state();
        pdf.translate(c.x, c.y);
        core::rotate_page_coords(pdf, c.turn, w, h);
        pdf.place_template(t, 0, 0, w, h);
        if (s.pageno) {
            pdf.set_font(font, 0, 7);
            pdf.set_fill_color({0, 0, 0, 1});
            pdf.write_text(mm_points(2), -mm_points(2), "Page " + std::to_string(c.page));
        }
        if (sec_marks) {
            const double base = side.sec_mark_base, top_y = base + p.sec_marks.sec_mark_height;
            if (sec_stroke)
                pdf.set_stroke_color(sec_color);
            pdf.set_fill_color({0, 0, 0, 1});
            if (c.section_first) {
                if (sec_stroke) {
                    pdf.set_line_width(p.sec_marks.sec_mark_width);
                    pdf.move_to(0, base);
                    pdf.line_to(0, top_y);
                    pdf.paint_path(engine::paint::stroke);
                }
                if (p.sec_marks.form_label) {
                    pdf.save_state();
                    pdf.translate(mm_points(2) + p.sec_marks.sec_mark_width, mm_points(10));
                    pdf.rotate(90, 0, 0);
                    pdf.set_font(font, 0, 10);
                    pdf.write_text(0, 0, "Form " + std::to_string(side.section));
                    pdf.restore_state();
                }
            }
            if (c.section_last && sec_stroke) {
                pdf.set_line_width(p.sec_marks.sec_mark_width);
                pdf.move_to(w, base);
                pdf.line_to(w, top_y);
                pdf.paint_path(engine::paint::stroke);
            }
        }
        pdf.restore_state();
        if (s.cut_marks && !no_mark(s.cut_mark_color))
            cell_cut_marks(pdf, style, c, p.cw, p.ch);
    }
    return true;
}

} // namespace

QString signature_output_name(const QString& input, bool last_section)
{
    return toolkit::output_file_name(input, last_section ? QStringLiteral("_last_signature.pdf")
                                                         : QStringLiteral("_signature.pdf"));
}

bool draw_signature_side(engine::pdf_engine& pdf, const signature_settings& s, const signature_plan& p,
                         const signature_side& side, std::vector<engine::template_id>& templates,
                         const QString& file_name, const QString& date, plate_line_check& plate_line,
                         QString& error)
{
    const double block_w = double(p.ocol) * p.cw + p.sgx, block_h = double(p.orow) * p.ch + p.sgy;
    open_sheet_page(pdf, p.plate, p.osx, p.osy);
    const cmyk cut_color = cmyk_from_text(s.cut_mark_color);
    if (s.draw_sheet && !no_mark(s.cut_mark_color))
        draw_sheet_outline(pdf, cut_color, p.osx, p.osy);
    if (s.r_mark) {
        const double d = s.r_offset.value_or(0);
        draw_registration_marks(pdf, p.plm - d, block_w + p.plm + d, block_h / 2 + p.pbm);
    }
    const double top = block_h + p.pbm;
    if (s.top_strip && top + mm_points(5) <= p.osy)
        core::draw_target_mark(pdf, p.osx / 2, top + mm_points(3), 0, p.plm);
    if (s.side_lay)
        draw_side_lay(pdf, {1, 1, 1, 1}, p.osx, p.pbm, s.default_font);

    // The job description: up the sheet right of the block, across the row gap, or up the
    // sheet's middle, by the gaps typed.
    const QString job = replace_description_markers(s.job_desc, p, side, file_name, date, true);
    if (!job.isEmpty()) {
        const double h_gap = s.h_gap.value_or(0), v_gap = s.v_gap.value_or(0);
        const job_text_place place = (h_gap == 0 && v_gap == 0) ? job_text_place::right_of_grid
                                     : v_gap > 0                ? job_text_place::in_grid_gap
                                                                : job_text_place::up_sheet_middle;
        const job_text_frame frame{p.plm + block_w, p.pbm, 0, p.osx, p.plm, block_h / 2 + p.pbm};
        // Written wherever it falls, also past the page's edge.
        draw_job_description(pdf, s.default_font, s.job_desc_size.value_or(0), job, place, frame);
    }

    if (!place_side_cells(pdf, s, p, side, templates, error))
        return false;

    // Below the sheet, on the plate: the colour bar and the plate description, in the
    // registration colour. Without a plate the description hangs from the sheet's foot,
    // or from the middle of the side registration marks' circles when they are drawn, and
    // falls below the page: a line the page does not hold whole is counted (the run tells
    // it).
    const double size = s.plate_desc_size.value_or(0);
    double y = s.r_mark ? mm_points(3) / 2 : 0;
    if (p.plate.width > 0) {
        y = -p.plate.gripper;
        draw_colour_bar(pdf, s.default_font, size, p.osx / 2, y);
    }
    const QString plate = replace_description_markers(s.plate_desc, p, side, file_name, date, false);
    if (!plate.isEmpty())
        plate_line.add(draw_plate_line(pdf, s.default_font, size, plate, p.osx, y - 1.2 * size, {1, 1, 1, 1}), p.osx,
                       p.osy);
    return true;
}

bool write_signature(const signature_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& reporter,
                     const QString& input, signature_result& result, const QStringList& run_inputs,
                     std::optional<std::int64_t> last_sec_start)
{
    result = signature_result{};
    result.output = signature_output_name(input, s.last_section);
    toolkit::writer_frame frame(pdf, input, result.output);
    const int page_count = frame.open(run_inputs, result.error);
    if (page_count < 1)
        return false;
    frame.write_pages_as_made();

    reporter.show_stage(QStringLiteral("Reading page sizes."));
    std::vector<toolkit::page_size> pages;
    pages.reserve(static_cast<std::size_t>(page_count));
    for (int i = 1; i <= page_count; ++i)
        pages.push_back(toolkit::read_page_size(pdf, i));
    signature_plan plan;
    const bool planned = plan_signature(s, pages, last_sec_start, plan, result.error);
    result.sec_pages = plan.osecpages; // known once the grid is read, also when the plan fails later
    if (!planned)
        return false;
    if (plan.blank_pages > 0 &&
        !reporter.ask(QStringLiteral("Add %1 blank pages and proceed ?").arg(plan.blank_pages))) {
        reporter.hide_progress(0, 0);
        return false;
    }
    if (!plan.odd_warning.isEmpty())
        reporter.warn(plan.odd_warning);
    if (!plan.placement_warning.isEmpty())
        reporter.warn(plan.placement_warning);
    if (!plan.plate_warning.isEmpty())
        reporter.warn(plan.plate_warning);
    if (!plan.inner_marks_warning.isEmpty())
        reporter.warn(plan.inner_marks_warning);

    reporter.show_stage(QStringLiteral("Laying out pages."));
    const QString file_name = QFileInfo(input).fileName(), date = core::date_stamp();
    std::vector<engine::template_id> templates(static_cast<std::size_t>(page_count) + 1, -1);
    const auto total = static_cast<qint64>(plan.sides.size());
    plate_line_check plate_line(plan.plate);
    // The stage captions tell how far the run is; the progress bar is left alone.
    for (const signature_side& side : plan.sides) {
        if (!draw_signature_side(pdf, s, plan, side, templates, file_name, date, plate_line, result.error))
            return false;
        if (reporter.cancelled()) {
            result.cancelled = true;
            return false;
        }
    }
    for (const QString& note : plate_line.warnings())
        reporter.warn(note);
    reporter.show_stage(QStringLiteral("Wrting Imposed PDF"));
    reporter.hide_progress(0, total);
    const bool finished = frame.finish(static_cast<int>(total), result.error);
    for (const QString& note : frame.warnings())
        reporter.warn(note);
    if (!finished)
        return false;
    result.sheets = total;
    result.last_sec_start = plan.last_sec_start;
    result.ok = true;
    return true;
}

} // namespace imposition
