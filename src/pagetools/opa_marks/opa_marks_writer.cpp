#include "pagetools/opa_marks/opa_marks_writer.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <future>
#include <system_error>

#include "core/page_selection.h"
#include "engine/pdf_engine.h"
#include "toolkit/page_choice.h"
#include "toolkit/writer_frame.h"

namespace pagetools {

namespace {

// A damaged input read as every other tool reads it (qpdf repairs it, within the time a
// repair is given, or refuses it) and written anew for the marks tool's own reader. The
// open runs beside this thread, so that the user's cancel is heard while a large file is
// repaired.
pdf_reader::repaired_input repaired(const std::filesystem::path& file, const toolkit::reporter& report)
{
    pdf_reader::repaired_input out;
    engine::pdf_engine pdf;
    std::atomic<bool> cancel{false};
    engine::import_id id = -1;
    try {
        pdf.set_open_cancel(&cancel);
        std::future<engine::import_id> opening =
            std::async(std::launch::async, [&pdf, &file] { return pdf.open_import_file(file); });
        while (opening.wait_for(std::chrono::milliseconds(30)) != std::future_status::ready)
            if (!cancel && report.cancelled())
                cancel = true;
        id = opening.get();
    } catch (const std::system_error&) {
        // No thread to be had: the open runs here.
        pdf.set_open_cancel(nullptr);
        id = pdf.open_import_file(file);
    }
    pdf.set_open_cancel(nullptr);
    if (cancel) {
        out.cancelled = true;
        return out;
    }
    const QString name = QString::fromStdString(file.filename().string());
    if (id < 0) {
        const std::string why = pdf.last_error();
        out.error = why.find("has no pages") != std::string::npos ? std::string(pdf_reader::marks_text::no_pages)
                                                                  : toolkit::open_refusal(name, why).toStdString();
        return out;
    }
    std::optional<std::string> bytes = pdf.in_file_bytes();
    if (!bytes) {
        out.error = toolkit::open_refusal(name, "could not be repaired").toStdString();
        return out;
    }
    out.bytes = std::move(*bytes);
    out.pages = pdf.in_page_count();
    out.note = pdf.in_repair_note();
    return out;
}

} // namespace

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
        // A list of none of the pages copies them all without marks, told.
        settings.check_pages = [ex_pages, input](int64_t count, std::vector<std::string>& notes) {
            const toolkit::page_choice chosen(false, ex_pages, int(std::min<int64_t>(count, INT_MAX)));
            toolkit::build_result told;
            chosen.tells(input, told, QStringLiteral("no page is marked"));
            for (const QString& warning : told.warnings)
                notes.push_back(warning.toStdString());
            return std::string();
        };
    }
    settings.proceed = [&report](const std::string& question) { return report.ask(QString::fromStdString(question)); };
    settings.replace_check = [](const std::filesystem::path& output) {
        return toolkit::writer_frame::output_not_replaceable(QString::fromStdString(output.string())).toStdString();
    };
    settings.cancelled = [&report] { return report.cancelled(); };
    settings.repair = [&report](const std::filesystem::path& file) { return repaired(file, report); };
    settings.progress = [&report](int64_t value, int64_t maximum) { report.show_progress(value, maximum); };
    settings.stage = [&report](const std::string& stage) { report.show_stage(QString::fromStdString(stage)); };
    const pdf_reader::marks_result written = pdf_reader::write_marked(input.toStdString(), settings);
    result.ok = written.ok;
    result.cancelled = written.cancelled;
    // The batch file goes with the marked file: the finishing device reads both.
    if (written.ok && !written.csv_out.empty())
        result.handed_on = {result.output, QString::fromStdString(written.csv_out.string())};
    // An input that could not be read as a PDF never got as far as its marked file.
    result.input_unreadable = !written.ok && written.pdf_out.empty();
    for (const std::string& note : written.warnings)
        result.warnings << QString::fromStdString(note);
    // Declining the size question leaves the file unmarked with nothing to
    // tell (the run shows no empty message); the run goes on with the next file.
    result.error = QString::fromStdString(written.error);
    // A write the system refused (a full disk) is told in its words, as every tool tells it.
    if (written.write_refused)
        result.error = QStringLiteral("Unable to write ") +
                       QString::fromStdString(written.unwritten.filename().string()) + QStringLiteral(": ") +
                       toolkit::write_refused(written.write_refused);
    return result;
}

} // namespace pagetools
