// The manual imposition window's run: the first press loads the PDF into the page grid,
// later presses write the layout.
#include "imposition/manual/manual_window.h"

#include "core/program_state.h"
#include "pdftools/page_view_queue.h" // repair_notice
#include "toolkit/page_sizes.h"
#include "toolkit/writer_frame.h"

#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace imposition {

void manual::do_action()
{
    if (!load_next_) {
        write_pdf();
        return;
    }
    if (core::input_files.isEmpty())
        return;
    load_input(core::input_files.first());
}

// Reads the page sizes into the table. Loading a front side first deletes the earlier
// "_manual.pdf" of that input, so no output of an older layout stands beside the new one;
// a back side deletes nothing (its input may be the front's, whose output it would take).
void manual::load_input(const QString& path)
{
    if (!model_.back_side) {
        const QString earlier = manual_output_name(path, false);
        // A folder of that name, or a file marked read-only, is not the tool's to delete.
        if (const QString refused = toolkit::replace_refusal(earlier, EPERM); !refused.isEmpty()) {
            ui::message(refused);
            return;
        }
        std::error_code failed;
        if (QFileInfo::exists(earlier) && !std::filesystem::remove(earlier.toStdString(), failed) && failed) {
            ui::message(toolkit::delete_refused(QFileInfo(earlier).fileName(), failed));
            return;
        }
    }
    engine::pdf_engine pdf;
    if (pdf.open_import_file(path.toStdString()) < 0) {
        ui::message(QStringLiteral("Unable to open ") + QFileInfo(path).fileName() + QStringLiteral(": ") +
                    QString::fromStdString(pdf.last_error()));
        return;
    }
    const int pages = pdf.in_page_count();
    std::vector<page_size_mm> sizes;
    sizes.reserve(static_cast<std::size_t>(std::max(pages, 0)));
    for (int i = 1; i <= pages; ++i) {
        const toolkit::page_size size = toolkit::read_page_size(pdf, i);
        sizes.push_back({size.width / 72.0 * 25.4, size.height / 72.0 * 25.4});
    }
    // A file read only by repairing it may lack parts in what is written from it.
    const QString repaired = pdf.in_repair_note().empty()
                                 ? QString()
                                 : pdftools::repair_notice::text(QFileInfo(path).fileName());
    pdf.close_import_file();
    pdf_in = path;
    page_count_ = pages;
    const QString oversize = model_.load_pages(sizes);
    if (!model_.back_side)
        model_.current_page = 0;
    show_rows();
    if (!oversize.isEmpty())
        ui::message(oversize);
    set_caption(QStringLiteral("Create PDF"));
    if (!repaired.isEmpty())
        ui::message(repaired);
}

bool manual::write_pdf()
{
    if (pdf_in.isEmpty())
        return false;
    bool written = false;
    toolkit::run_context context = program_run_context();
    context.files = QStringList{pdf_in};
    const manual_write_settings settings = model_.write_settings();
    run_files(
        context,
        [&](const toolkit::reporter& report, const QString& input, const QStringList& run_inputs) {
        toolkit::write_result result;
        result.ok = writer(settings, core::shared_pdf_engine(), report, input, result, run_inputs);
        pdf_out = result.output;
        written = result.ok;
        result.stop_run = true;
        return result;
        },
        [&settings](int, const QString& output_name) { return manual_written_text(settings, output_name); },
        // The written file is not opened, whatever "View Imposed PDF" says.
        {.view = toolkit::viewed_output::nothing});
    return written;
}

} // namespace imposition
