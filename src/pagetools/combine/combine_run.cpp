// The run of the Combine PDF tool: the chosen operation over the listed files at once.
#include <QFileInfo>
#include <QTableWidgetItem>

#include "core/program_state.h"
#include "pagetools/combine/combine_window.h"

namespace pagetools {

QString combine_summary(const combine_settings& s, int files, const QString& output)
{
    if (s.place)
        return "Placed PDF named " + output + " created.";
    if (s.join_hor || s.join_ver || s.left_side || s.top_side || s.right_side || s.bottom_side)
        return "Joined PDF named " + output + " created.";
    if (s.last_replace)
        return "Replaced PDF named " + output + " created.";
    if (s.last_insert)
        return "Inserted PDF named " + output + " created.";
    if (s.last_pdf)
        return QString::number(files - 1) + " combined PDFs created.";
    if (s.odd_even)
        return "Interleaved PDF named " + output + " created.";
    return QString::number(files) + " PDFs combined in " + output;
}

QString combine_failure(const combine_settings& s)
{
    if (s.place)
        return "Unable to place PDFs";
    if (s.join_hor || s.join_ver || s.left_side || s.top_side || s.right_side || s.bottom_side)
        return "Unable to join PDFs";
    if (s.last_replace)
        return "Unable to replace pages in PDF";
    if (s.last_insert)
        return "Unable to insert pages PDF";
    if (s.last_pdf)
        return "Unable to interleave last PDF";
    if (s.odd_even)
        return "Unable to interleave PDFs";
    return "Unable to combine PDFs";
}

void combine::do_action()
{
    const combine_settings s = settings();
    const QStringList files = listed_files();
    file_names.clear();
    if (recording()) {
        for (int r = 0; r < file_list()->row_count(); ++r)
            file_names << (bold(r, 0) ? file_list()->cell(r, 0) + "^" + file_list()->cell(r, 1) : QString("^^"));
    }
    // One run over the whole list: the loop's one entry stands for it, and its output
    // alone goes on to the next step.
    toolkit::run_context context = program_run_context();
    if (!context.by_hand())
        context.protected_files += context.files; // the script run's inputs

    context.files = QStringList{files.value(0)};
    bool written = false;
    // Each listed file's row turns bold once the operation works on it.
    const auto turned = [this](int file) {
        QTableWidgetItem* cell = file_list()->item(file, 0);
        if (cell == nullptr || cell->font().bold())
            return;
        QFont font = cell->font();
        font.setBold(true);
        cell->setFont(font);
    };
    if (files.isEmpty()) {
        file_failed({});
        tell("No PDF files to combine.\r" + combine_failure(s));
        run_finished({});
    } else {
        run_files(
            context,
            [&](const toolkit::reporter& report, const QStringList& run_inputs) {
            toolkit::write_result r =
                write_combine_operation(s, core::shared_pdf_engine(), files, report, run_inputs, turned);
            written = r.ok;
            // The operation's own reason in a box of its own, then what the run could
            // not do (once).
            if (!r.ok && !r.cancelled && r.error != combine_failure(s)) {
                if (!r.error.isEmpty())
                    tell(r.error);
                r.error = combine_failure(s);
            }
            return r;
            },
            [&](int, const QString& output) { return combine_summary(s, int(files.size()), output); },
            // A failed operation leaves its stage on the button and the bar, in every mode;
            // a written one rests, in every mode.
            {.missing_files_fail = true, .failure_keeps_stage = true, .rest_in_every_mode = true});
    }
    core::input_files = written ? QStringList{pdf_out} : QStringList{};
    file_list()->delete_all_rows();
    do_clear();
}

} // namespace pagetools
