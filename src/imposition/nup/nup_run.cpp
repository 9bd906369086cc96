// The n-up run: the window's settings checked, then every input file imposed in
// turn by the writer the printing mode asks for.
#include "imposition/nup/nup_run.h"

#include <QFileInfo>

#include <cmath>

#include "core/program_state.h"
#include "core/text_helpers.h"
#include "engine/pdf_engine.h"
#include "imposition/nup/nup_writer.h"
#include "imposition/nup/ups_window.h"

namespace imposition {

QString nup_settings_problem(const nup_sheet_texts& s)
{
    using core::number_value;
    if (!s.auto_size) {
        const double sheet_w = number_value(s.sh_wd), sheet_h = number_value(s.sh_ht);
        const double print_w = number_value(s.prt_wd), print_h = number_value(s.prt_ht);
        if (sheet_w == 0 || sheet_h == 0 || print_w == 0 || print_h == 0)
            return "Please specify Sheet size and Print area";
        // The writer reads every size without its sign: a print area that is no larger
        // than the sheet only by its sign ("-330" on "-320", "-330" on "320") is larger
        // than the sheet the writer makes.
        if (print_w > sheet_w || print_h > sheet_h || std::abs(print_w) > std::abs(sheet_w) ||
            std::abs(print_h) > std::abs(sheet_h))
            return "Improper Print area";
    } else if (number_value(s.rows) == 0 || number_value(s.columns) == 0) {
        return "Auto Page Size requires both rows and columns to be specified.";
    }
    // A count that is no count ("-2", "0.5") reaches the writer, whose grid of no
    // copies stops the file with "Sheet size is small." before any sheet is made.
    return {};
}

QString nup_run_message(qsizetype files, const QString& output, qint64 columns, qint64 rows, bool mixed, qint64 cards)
{
    if (files > 1)
        return QString::number(files) + " files imposed.";
    const QString name = QFileInfo(output).fileName();
    if (mixed)
        return name + " file created with " + QString::number(cards) + " cards.";
    return name + " file created with " + QString::number(columns) + " columns and " + QString::number(rows) + " rows.";
}

bool ups::sheet_given() const
{
    if (auto_()->value())
        return true;
    for (const ui::text_field* f : {sh_wd(), sh_ht(), prt_wd(), prt_ht()})
        if (core::number_value(f->text()) == 0)
            return false;
    return true;
}

void ups::action_button_Action()
{
    // A press during a run stops it; otherwise the sheet comes first, also before a
    // paused replay's batch runs.
    if (!running() && !sheet_given()) {
        ui::message("Please specify Sheet size and Print area");
        return;
    }
    tool_window::action_button_Action();
}

void ups::action_button_DropObject(const QStringList& files)
{
    if (!sheet_given()) {
        action_button()->set_text_color(QColor(0, 0, 0));
        ui::message("Please specify Sheet size and Print area");
        return;
    }
    tool_window::action_button_DropObject(files);
}

void ups::do_action()
{
    toolkit::run_context context = program_run_context();
    run_nup(context);
    hand_back(context);
}

void ups::run_nup(toolkit::run_context& context)
{
    const QString problem = nup_settings_problem({auto_()->value(), sh_wd()->text(), sh_ht()->text(), prt_wd()->text(),
                                                  prt_ht()->text(), rows()->text(), columns()->text()});
    if (!problem.isEmpty()) {
        ui::message(problem);
        if (!context.files.isEmpty())
            file_failed(context.files.first());
        return;
    }
    const nup_settings s = settings();
    engine::pdf_engine& pdf = core::shared_pdf_engine();
    const bool mixed = box("mixed")->value();
    run_files(
        context,
        [&](const toolkit::reporter& report, const QString&, const QStringList& run_inputs) {
        file_run_ = {&s, &report, &run_inputs, {}};
        if (s.turn)
            write_turn();
        else if (s.tumble)
            write_tumble();
        else
            write_pdf();
        nup_result result = file_run_.result;
        file_run_ = {};
        // Any file that fails ends an n-up run.
        result.stop_run = true;
        if (result.ok)
            pdf.close_import_file();
        return toolkit::write_result(result);
        },
        [&](int files, const QString& output_name) {
        return nup_run_message(files, output_name, ocol, orow, mixed, total);
    },
        // The summary comes while the writer's last stage still shows; a script's run
        // leaves that stage after each file (a recording rests once its step is written).
        {.missing_files_fail = true,
         .tell_empty_errors = false,
         .last_stage_stays_when_scripted = true,
         .summary_before_rest = true});
}

bool ups::write_pdf()
{
    return write_with(write_nup);
}

bool ups::write_turn()
{
    return write_with(imposition::write_turn);
}

bool ups::write_tumble()
{
    return write_with(imposition::write_tumble);
}

bool ups::write_with(const file_writer& own)
{
    // Called outside a run, the writer takes the window's settings as they stand.
    const nup_settings standing = file_run_.settings ? nup_settings{} : settings();
    const nup_settings& s = file_run_.settings ? *file_run_.settings : standing;
    const toolkit::reporter none;
    const QStringList no_inputs;
    nup_result& result = file_run_.result;
    result = nup_result{};
    result.ok = (writer ? writer : own)(s, core::shared_pdf_engine(), file_run_.report ? *file_run_.report : none,
                                        pdf_in, result, file_run_.run_inputs ? *file_run_.run_inputs : no_inputs);
    pdf_out = result.output;
    ocol = result.ocol;
    orow = result.orow;
    total = result.total;
    return result.ok;
}

void ups::file_done()
{
    show_ready();
    action_button()->set_text_color(QColor(0, 0, 0));
    progress()->set_value(0);
    progress()->setVisible(false);
}

void ups::run_finished(const QString& message, const QString& output_to_view)
{
    const bool recorded = recording();
    tool_window::run_finished(message, output_to_view);
    // A recorded run rests once its step is written.
    if (recorded)
        file_done();
}

} // namespace imposition
