// The run of the Resize Pages tool over core::input_files.
#include <QFileInfo>
#include <algorithm>

#include "core/program_state.h"
#include "pagetools/resize/resize_window.h"

namespace pagetools {

namespace {

// The viewer's per-page table, as the viewer holds it for its file.
std::vector<view_page> viewer_table()
{
    std::vector<view_page> table;
    const qsizetype pages =
        std::min({core::view_margins_1.size(), core::view_margins_2.size(), core::view_margins_3.size(),
                  core::view_margins_4.size(), core::view_margins_align.size(), core::view_margins_angle.size()});
    for (qsizetype i = 0; i < pages; ++i)
        table.push_back({core::view_margins_1[i], core::view_margins_2[i], core::view_margins_3[i],
                         core::view_margins_4[i], core::view_margins_align[i], core::view_margins_angle[i]});
    return table;
}

bool same_file(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

void resize::do_action()
{
    run_files(
        [this](const toolkit::reporter& report, const QStringList& inputs) -> toolkit::write_result {
            resize_settings s = settings();
            // Margins taken from the viewer ("W", "M", "R") need the viewer to hold this file.
            const auto fields = margin_fields();
            const bool letters = std::any_of(fields.begin(), fields.end(), [](ui::text_field* f) {
                return f->text().contains('W') || f->text().contains('M') || f->text().contains('R');
            });
            const bool viewer_file = !core::view_file.isEmpty() && same_file(core::view_file, pdf_in);
            if (letters && s.mode() == resize_mode::margins && !viewer_file) {
                // The refusal comes before the file is taken up: the file field stays empty.
                show_current_file({});
                toolkit::write_result refused;
                refused.stop_run = true;
                refused.error = core::view_file.isEmpty()
                                    ? QString("Details not available")
                                    : pdf_in + "\r\r" + core::view_file + "\r\r" + "Invalid details";
                return refused;
            }
            if (viewer_file)
                s.view_table = viewer_table();
            report.show_stage(QStringLiteral("Reading PDF"));
            return write_resize(s, core::shared_pdf_engine(), report, inputs);
        },
        [](int files, const QString& output) {
        return files == 1 ? "Resized " + output + " file created." : QString::number(files) + " files resized";
        },
        // The summary comes while the writer's last stage still shows; a script's run
        // leaves that stage to the end.
        {.summary_needs_last_file = true,
         .last_stage_stays_when_scripted = true,
         .summary_before_rest = true,
         .view = toolkit::viewed_output::last_named});
}

} // namespace pagetools
