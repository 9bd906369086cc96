// The run of the Resize Pages tool over core::input_files.
#include <QFileInfo>
#include <algorithm>
#include <vector>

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
                  core::view_margins_4.size(), core::view_page_align.size(), core::view_page_value.size()});
    for (qsizetype i = 0; i < pages; ++i)
        table.push_back({core::view_margins_1[i], core::view_margins_2[i], core::view_margins_3[i],
                         core::view_margins_4[i], core::view_page_align[i], core::view_page_value[i]});
    return table;
}

bool same_file(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// The viewer holds the file being processed: its margin table is that file's.
bool viewer_holds(const QString& file)
{
    return !core::view_file.isEmpty() && same_file(core::view_file, file);
}

} // namespace

toolkit::write_result resize::write_mode(resize_mode mode, const toolkit::reporter& report,
                                         const QStringList& inputs) const
{
    resize_settings s = settings();
    if (viewer_holds(pdf_in))
        s.view_table = viewer_table();
    return write_resize(s, mode, core::shared_pdf_engine(), report, inputs);
}

toolkit::write_result resize::write_pdf(const toolkit::reporter& report, const QStringList& inputs) const
{
    return write_mode(resize_mode::margins, report, inputs);
}

toolkit::write_result resize::write_pdf_set(const toolkit::reporter& report, const QStringList& inputs) const
{
    return write_mode(resize_mode::set_size, report, inputs);
}

toolkit::write_result resize::write_pdf_bleed_pdf(const toolkit::reporter& report, const QStringList& inputs) const
{
    return write_mode(resize_mode::bleed_pdf, report, inputs);
}

toolkit::write_result resize::write_pdf_bleed_jpeg(const toolkit::reporter& report, const QStringList& inputs) const
{
    return write_mode(resize_mode::bleed_jpeg, report, inputs);
}

void resize::do_action()
{
    run_files(
        [this](const toolkit::reporter& report, const QStringList& inputs) -> toolkit::write_result {
            const resize_settings s = settings();
            const resize_mode mode = s.mode();
            // Margins taken from the viewer ("W", "M", "R") need the viewer to hold this file.
            const auto fields = margin_fields();
            const bool letters = std::any_of(fields.begin(), fields.end(), [](ui::text_field* f) {
                return f->text().contains('W') || f->text().contains('M') || f->text().contains('R');
            });
            if (letters && mode == resize_mode::margins && !viewer_holds(pdf_in)) {
                // The refusal comes before the file is taken up: the file field stays empty.
                show_current_file({});
                toolkit::write_result refused;
                refused.stop_run = true;
                refused.error = core::view_file.isEmpty()
                                    ? QString("Details not available")
                                    : pdf_in + "\r\r" + core::view_file + "\r\r" + "Invalid details";
                return refused;
            }
            report.show_stage(QStringLiteral("Reading PDF"));
            // The window keeps one mode box ticked at most; a record may tick more, and
            // then each ticked box's writer writes the file in turn, the last one's result
            // standing for the file. An earlier writer's error or warnings are told with it.
            using writer = toolkit::write_result (resize::*)(const toolkit::reporter&, const QStringList&) const;
            std::vector<writer> writers;
            if (s.set_size)
                writers.push_back(&resize::write_pdf_set);
            if (s.as_bleed_pdf)
                writers.push_back(&resize::write_pdf_bleed_pdf);
            if (s.as_bleed_jpeg)
                writers.push_back(&resize::write_pdf_bleed_jpeg);
            if (writers.empty())
                writers.push_back(&resize::write_pdf);
            QStringList earlier;
            toolkit::write_result result;
            for (std::size_t i = 0; i < writers.size(); ++i) {
                if (i > 0)
                    earlier += result.ok ? result.warnings : QStringList{result.error};
                result = (this->*writers[i])(report, inputs);
                if (result.cancelled || result.stop_run)
                    break;
            }
            result.warnings = earlier + result.warnings;
            return result;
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
