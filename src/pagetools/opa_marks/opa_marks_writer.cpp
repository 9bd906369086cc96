#include "pagetools/opa_marks/opa_marks_writer.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>

#include "core/page_selection.h"
#include "toolkit/page_choice.h"
#include "toolkit/writer_frame.h"

namespace pagetools {

toolkit::write_result write_opa_marks(pdf_reader::marks_settings settings, const QString& ex_pages,
                                      const QString& input, const toolkit::reporter& report,
                                      const QStringList& run_inputs)
{
    toolkit::write_result result;
    result.output = QString::fromStdString(pdf_reader::marked_name(input.toStdString(), settings.opa).string());
    QStringList outputs{result.output};
    if (settings.opa == 0 && settings.bar_code)
        outputs << QString::fromStdString(pdf_reader::batch_name(input.toStdString()).string());
    for (const QString& output : outputs) {
        result.error = toolkit::writer_frame::output_refused(output, {input}, run_inputs);
        if (!result.error.isEmpty())
            return result;
    }
    // An input that is missing, a folder, or not the user's to read is told so.
    if (const QString refused = toolkit::input_refusal(input); !refused.isEmpty()) {
        result.error = refused;
        result.input_unreadable = true;
        return result;
    }
    if (!ex_pages.trimmed().isEmpty()) {
        settings.selected_pages = [ex_pages](int64_t count) {
            std::vector<int64_t> pages;
            for (const QString& item : core::page_list_pages(ex_pages, count).split(',', Qt::SkipEmptyParts))
                pages.push_back(item.toLongLong());
            return pages;
        };
        settings.check_pages = [ex_pages, input](int64_t count, std::vector<std::string>& notes) {
            const toolkit::page_choice chosen(false, ex_pages, int(std::min<int64_t>(count, INT_MAX)));
            if (const QString warning = chosen.left_out_warning(input); !warning.isEmpty())
                notes.push_back(warning.toStdString());
            return chosen.refusal(input).toStdString();
        };
    }
    settings.proceed = [&report](const std::string& question) { return report.ask(QString::fromStdString(question)); };
    settings.replace_check = [](const std::filesystem::path& output) {
        return toolkit::writer_frame::output_not_replaceable(QString::fromStdString(output.string())).toStdString();
    };
    settings.cancelled = [&report] { return report.cancelled(); };
    settings.progress = [&report](int64_t value, int64_t maximum) { report.show_progress(value, maximum); };
    settings.stage = [&report](const std::string& stage) { report.show_stage(QString::fromStdString(stage)); };
    const pdf_reader::marks_result written = pdf_reader::write_marked(input.toStdString(), settings);
    result.ok = written.ok;
    result.cancelled = written.cancelled;
    // The batch file goes with the marked file: the finishing device reads both.
    if (written.ok && !written.csv_out.empty())
        result.also_written << QString::fromStdString(written.csv_out.string());
    // An input that could not be read as a PDF never got as far as its marked file.
    result.input_unreadable = !written.ok && written.pdf_out.empty();
    for (const std::string& note : written.warnings)
        result.warnings << QString::fromStdString(note);
    // Declining the size question leaves the file unmarked with nothing to
    // tell (the run shows no empty message); the run goes on with the next file.
    result.error = QString::fromStdString(written.error);
    return result;
}

} // namespace pagetools
