#include "imposition/labels/labels_writer.h"

#include "core/target_mark.h"
#include "imposition/common/printer_marks.h"
#include "toolkit/page_sizes.h"
#include "toolkit/writer_frame.h"

namespace imposition {

namespace {

design_size page_one(const engine::pdf_engine& pdf)
{
    const toolkit::page_size size = toolkit::read_page_size(pdf, 1);
    return {size.width, size.height};
}

void draw_mark(engine::pdf_engine& pdf, const placed_mark& m)
{
    switch (m.kind) {
    case label_mark::rectangle: pdf.rectangle(m.x, m.y, m.width, m.height, engine::paint::fill); break;
    case label_mark::circle: pdf.chord(m.x, m.y, m.width, m.height, 0, 360, engine::paint::fill); break;
    case label_mark::cross_hair: cross_hair(pdf, m.x, m.y, m.width, m.height); break;
    default: break;
    }
}

// One label: an upright design straight at its rectangle; a turned one turned about it.
void place_label(engine::pdf_engine& pdf, engine::template_id t, const placed_label& l, const design_size& d)
{
    if (l.rotate == 0) {
        pdf.place_template(t, l.x, l.y, d.width, d.height);
        return;
    }
    pdf.save_state();
    pdf.translate(l.x, l.y);
    core::rotate_page_coords(pdf, l.rotate, d.width, d.height);
    pdf.place_template(t, 0, 0, d.width, d.height);
    pdf.restore_state();
}

cut_mark_style label_cut_style(const label_plan& plan)
{
    cut_mark_style style;
    style.bleed = plan.cut_bleed;
    style.offset = plan.cut_offset;
    style.length = plan.cut_length;
    style.inner = true; // every label is marked all round
    style.order = cut_stroke_order::by_corner;
    style.set_color = false;
    style.line_width = 0.25;
    style.width_after = 1.0;
    return style;
}

// The registration marks of one row, before its labels; `next` moves past them.
void draw_row_reg_marks(engine::pdf_engine& pdf, const label_plan& plan, std::int64_t row, std::size_t& next)
{
    for (; next < plan.marks.size() && plan.marks[next].row == row; ++next)
        draw_mark(pdf, plan.marks[next]);
}

// The eight strokes on the trim lines' extensions around the rectangle (x, y, w, h), with
// the style's bleed, offset and length, in one stroke.
void cut_marks(engine::pdf_engine& pdf, const cut_mark_style& style, double x, double y, double w, double h)
{
    draw_cut_marks(pdf, style, cut_block::main_grid, {x, y, w, h});
}

// The cut marks all round one placed label, drawn at 0.25 pt and leaving 1 pt.
void draw_label_cut_marks(engine::pdf_engine& pdf, const cut_mark_style& style, const placed_label& l)
{
    cut_marks(pdf, style, l.x, l.y, l.width, l.height);
}

} // namespace

QString labels_output_name(const QString& first_design)
{
    return toolkit::output_file_name(first_design, "_labels.pdf");
}

std::vector<design_size> measure_designs(engine::pdf_engine& pdf, const QStringList& files, QStringList* unreadable)
{
    std::vector<design_size> sizes;
    for (const QString& file : files) {
        const engine::import_id id = pdf.open_import_file(file.toStdString());
        if (id < 0 || pdf.in_page_count() < 1) {
            sizes.push_back({});
            if (unreadable != nullptr)
                unreadable->append(file);
        } else {
            sizes.push_back(page_one(pdf));
        }
        if (id >= 0)
            pdf.close_import_file(id);
    }
    return sizes;
}

labels_result impose_labels(const labels_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report,
                            const QStringList& run_inputs)
{
    labels_result result;
    report.show_stage("Reading PDF");
    if (s.designs.empty()) {
        result.error = plan_labels(s, {}).error;
        return result;
    }
    QStringList inputs;
    for (const label_design& d : s.designs)
        inputs.append(d.path);
    result.output = labels_output_name(inputs.first());
    toolkit::writer_frame frame(pdf, inputs, {result.output});
    QString error;
    const auto failed = [&](const QString& why) {
        // Every refusal reads as the failed run it is, its reason on the next line.
        result.error = why.isEmpty() || why.startsWith(labels_failure_text()) ? why : labels_failure_text() + "\r" + why;
        result.cancelled = result.cancelled || frame.cancelled();
        result.failed_input = frame.failed_input();
        return result;
    };
    // Both captions stand before a file is read.
    report.show_stage("Imposing Labels");
    if (!frame.open_all(run_inputs, error))
        return failed(error);
    for (int k = 0; k < inputs.size(); ++k) {
        pdf.reopen_import_file(frame.input_file(k));
        result.sizes.push_back(page_one(pdf));
    }
    result.total_width = labels_total_width(s, result.sizes);
    const label_plan plan = plan_labels(s, result.sizes);
    if (!plan.ok())
        return failed(plan.error);
    if (!frame.begin_output(0, error))
        return failed(error);
    frame.write_pages_as_made();

    pdf.append_page();
    pdf.set_page_width(plan.page_width);
    pdf.set_page_height(plan.page_height);
    // Each design is imported once and placed as often as the sheet holds it.
    std::vector<engine::template_id> templates;
    for (int k = 0; k < inputs.size(); ++k) {
        pdf.reopen_import_file(frame.input_file(k));
        const engine::template_id t = pdf.import_page_upright(1);
        if (t < 0) {
            failed("Unable to read " + inputs[k] + "\r" + QString::fromStdString(pdf.last_error()));
            result.failed_input = inputs[k];
            return result;
        }
        templates.push_back(t);
    }
    const cut_mark_style cut_style = label_cut_style(plan);
    // Row by row (lane by lane): the cancel asked before each, a row's registration
    // marks down before its labels, which cover them where they meet.
    std::size_t next_mark = 0;
    std::int64_t row = -1;
    for (const placed_label& l : plan.labels) {
        if (l.row != row) {
            row = l.row;
            if (report.cancelled()) {
                result.cancelled = true;
                return failed({});
            }
            draw_row_reg_marks(pdf, plan, row, next_mark);
        }
        place_label(pdf, templates[l.design], l, result.sizes[l.design]);
        if (plan.cut_marks)
            draw_label_cut_marks(pdf, cut_style, l);
    }
    if (!frame.end_output(0, 1, error) || !frame.commit(error))
        return failed(error);
    report.hide_progress(0, 100);
    result.ok = true;
    result.rows = plan.rows;
    result.labels = static_cast<std::int64_t>(plan.labels.size());
    result.warnings = frame.warnings();
    result.warnings = plan.notes + result.warnings;
    return result;
}

labels_result impose_labels_random(const labels_settings& settings, engine::pdf_engine& pdf,
                                   const toolkit::reporter& report, const QStringList& run_inputs)
{
    labels_settings s = settings;
    s.row_align = label_alignment::random;
    return impose_labels(s, pdf, report, run_inputs);
}

} // namespace imposition
