// The run of the Document Pages tool over core::input_files.
#include <QFileInfo>

#include "core/program_state.h"
#include "pagetools/page/page_orders.h"
#include "pagetools/page/page_window.h"

namespace pagetools {

namespace {

QString base_name(const QString& file)
{
    QString name = QFileInfo(file).fileName();
    if (name.endsWith(".pdf", Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

} // namespace

QString page_summary(page_operation operation, int files, const QString& input, const QString& output)
{
    // One file is named; several are counted.
    const QString name = files == 1 ? input : QString::number(files) + " PDFs";
    switch (operation) {
    case page_operation::even: return name + " created with even pages.";
    case page_operation::odd: return name + " created with odd pages.";
    case page_operation::reverse: return name + " created with pages in reverse order.";
    case page_operation::interleave: return name + " created with interleaved pages.";
    case page_operation::delete_pages: return name + " created with pages deleted.";
    case page_operation::calendar: return name + " created with re-ordered pages.";
    case page_operation::split:
        return files == 1 ? input + " split and saved as separated PDFs in a folder named 'Pages from " +
                                base_name(input) + "'"
                          : name + " split and saved as separated PDFs.";
    case page_operation::black_and_colour: return name + " separated into B&W and Color pages.";
    case page_operation::none:
    case page_operation::select: break;
    }
    const bool centre_pin = !output.endsWith("_Selected.pdf");
    if (files != 1)
        return name + (centre_pin ? " created with pages reordered for Centre Pin binding."
                                  : " created with selected pages.");
    // The file written, named without its ".pdf" ("a_Selected", "a_CP4").
    return base_name(output) + (centre_pin ? " created with pages reordered for Centre Pin binding."
                                           : " created with selected pages.");
}

QString page_failure(const page_settings& s, const QString& input)
{
    switch (s.even_odd) {
    case page_operation::even: return "Unable to extract Even pages in " + input;
    case page_operation::odd: return "Unable to extract Odd pages in " + input;
    case page_operation::reverse: return "Unable to reverse pages in " + input;
    case page_operation::interleave: return "Unable to interleave pages in " + input;
    case page_operation::delete_pages: return "Unable to delete pages in " + input;
    case page_operation::split: return "Unable to split pages in " + input;
    case page_operation::calendar: return "Unable to re-order pages in calendar format in " + input;
    case page_operation::black_and_colour: return "Unable to separate B&W and Color pages in " + input;
    case page_operation::none:
    case page_operation::select: break;
    }
    return is_centre_pin_code(s.ex_pages) ? QString("Unable to reorder pages for Centre Pin binding.")
                                          : "Unable to select pages in " + input;
}

void page::do_action()
{
    const page_settings s = settings();
    QString last_input;
    run_files(
        [&](const toolkit::reporter& report, const QStringList& inputs) {
        toolkit::write_result r = write_page_operation(s, core::shared_pdf_engine(), pdf_in, report, inputs);
        if (r.ok)
            last_input = QFileInfo(pdf_in).fileName();
        else if (!r.cancelled)
            r.error = (r.error.isEmpty() ? QString() : r.error + "\r") + page_failure(s, QFileInfo(pdf_in).fileName());
        return r;
        },
        [&](int files, const QString& output) { return page_summary(s.even_odd, files, last_input, output); });
}

} // namespace pagetools
