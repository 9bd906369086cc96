#include "pagetools/optimize/optimize_writer.h"

#include <QFileInfo>

#include <cmath>
#include <utility>

#include "engine/pdf_engine.h"
#include "pagetools/common/page_choice.h"

namespace pagetools {

namespace {

int whole(const std::optional<double>& value)
{
    return static_cast<int>(std::trunc(std::clamp(value.value_or(0.0), -1e6, 1e6)));
}

// A size as the message gives it: in KB, rounded up; in bytes beside one of the same KB.
QString size_text(qint64 bytes, bool in_bytes)
{
    return in_bytes ? QString::number(bytes) + QStringLiteral(" bytes")
                    : QString::number((bytes + 1023) / 1024) + QStringLiteral(" KB");
}

} // namespace

QString larger_message(const QString& input, const QString& output, qint64 input_size, qint64 output_size)
{
    const bool in_bytes = (input_size + 1023) / 1024 == (output_size + 1023) / 1024;
    return QFileInfo(output).fileName() + QStringLiteral(" is ") + size_text(output_size, in_bytes) +
           QStringLiteral(", larger than ") + QFileInfo(input).fileName() + QStringLiteral(" (") +
           size_text(input_size, in_bytes) + QStringLiteral(").");
}

QString optimized_message(const QString& input, const QString& output)
{
    return QFileInfo(input).fileName() + QStringLiteral(" optimized and saved as ") + QFileInfo(output).fileName();
}

toolkit::write_result optimize_pages(const optimize_settings& s, engine::pdf_engine& pdf, const QString& input,
                                     const toolkit::reporter& report, const QStringList& run_inputs)
{
    report.show_stage(QStringLiteral("Reading PDF"));
    // The file's name shows once it has been opened; one that cannot be opened leaves the
    // field empty.
    bool named = false;
    const auto name_file = [&] {
        if (!std::exchange(named, true))
            report.show_file(QFileInfo(input).fileName());
    };
    toolkit::write_result r = toolkit::write_whole_document(
        pdf, input, QStringLiteral("_Optimized.pdf"), run_inputs,
        [&](engine::pdf_engine& pdf, int pages, toolkit::build_result& out) {
        name_file();
        report.show_stage(QStringLiteral("Optimizing PDF"));
        report.show_progress(0, pages);
        if (pdf.import_file_pages(1, 1.0, 1.0) < 0)
            return copy_failed(pdf, out);
        if (toolkit::cancelled(report, out))
            return false;
        if (s.flatten && (!pdf.flatten_annotations() || !pdf.flatten_forms())) {
            out.error = QString::fromStdString(pdf.last_error());
            return false;
        }
        engine::optimize_options o;
        o.to_gray = s.convert_gray;
        o.text_to_outlines = s.text_outline;
        o.downsample = s.low_res;
        if (s.low_res) {
            o.min_color_res = o.res_color_images = whole(s.image_res);
            o.jpeg_quality = o.jp2k_quality = whole(s.jpeg_quality);
        }
        // Ghostscript works off this thread; the window answers meanwhile and a cancel stops it.
        o.stop = [&report] { return report.cancelled(); };
        if (!pdf.optimize(o)) {
            if (toolkit::cancelled(report, out))
                return false;
            out.error = QString::fromStdString(pdf.last_error());
            return false;
        }
        out.pages = pages;
        return true;
    });
    if (!r.ok && !r.cancelled && !r.input_unreadable)
        name_file(); // opened, yet refused before its pages were copied (none to copy)
    report.show_stage(QStringLiteral("Optimize PDF"));
    report.hide_progress(0, 0);
    if (r.ok) {
        r.warnings.prepend(optimized_message(input, r.output));
        // Written whatever it costs, the file is optimised; one that came out larger is told.
        if (const qint64 before = QFileInfo(input).size(), after = QFileInfo(r.output).size(); after > before)
            r.warnings.insert(1, larger_message(input, r.output, before, after));
    } else if (!r.cancelled) {
        r.error = QStringLiteral("Unable to Optimize ") + QFileInfo(input).fileName() +
                  (r.error.isEmpty() ? QString() : QStringLiteral("\r") + r.error);
    }
    return r;
}

} // namespace pagetools
