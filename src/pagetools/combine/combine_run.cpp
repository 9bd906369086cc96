// The run of the Combine PDF tool: the chosen operation over the listed files at once.
#include <QFileInfo>
#include <QTableWidgetItem>

#include "core/program_state.h"
#include "pagetools/combine/combine_window.h"

namespace pagetools {

QString combine_summary(const combine_settings& s, int files, const QString& output)
{
    switch (combine_choice(s)) {
    case 8: return "Placed PDF named " + output + " created.";
    case 7:
    case 6: return "Joined PDF named " + output + " created.";
    case 4: return "Replaced PDF named " + output + " created.";
    case 3: return "Inserted PDF named " + output + " created.";
    case 2: return QString::number(files - 1) + " combined PDFs created.";
    case 1: return "Interleaved PDF named " + output + " created.";
    default: return QString::number(files) + " PDFs combined in " + output;
    }
}

QString combine_failure(const combine_settings& s)
{
    switch (combine_choice(s)) {
    case 8: return "Unable to place PDFs";
    case 7:
    case 6: return "Unable to join PDFs";
    case 4: return "Unable to replace pages in PDF";
    case 3: return "Unable to insert pages PDF";
    case 2: return "Unable to interleave last PDF";
    case 1: return "Unable to interleave PDFs";
    default: return "Unable to combine PDFs";
    }
}

void combine::do_action()
{
    const combine_settings s = settings();
    choice = combine_choice(s);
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
    // The run's files are the list's: only what the operation wrote goes on to the next
    // step (every file of an operation that writes several), and after a failed one no file does.
    core::input_files = written ? context.expanded({pdf_out}) : QStringList{};
    file_list()->delete_all_rows();
    do_clear();
}

} // namespace pagetools
