// Splitting one input into several files in a folder of their own.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/folder_helpers.h"
#include "core/text_helpers.h"
#include "engine/pdf_engine.h"
#include "pagetools/common/page_choice.h"
#include "pagetools/page/page_writer.h"
#include "toolkit/page_sizes.h"

namespace pagetools {

namespace {

const QString insufficient = QStringLiteral("Insufficient number of pages.");

std::vector<split_file> by_ranges(const QString& list, int pages, QString& error)
{
    // The item becomes part of a file name in the folder: one that would name another
    // folder, or that no file system takes, is refused.
    static const QRegularExpression unsafe(R"([/\\:*?"<>|\x00-\x1f\x7f])");
    std::vector<split_file> files;
    for (const QString& item : list.split(',')) {
        const double first = core::number_value(item.section('-', 0, 0));
        const double last = core::number_value(item.section('-', 1, 1));
        if (item.contains(unsafe) || !(first >= 1) || first > last || last > pages) {
            error = invalid_page_numbers;
            return {};
        }
        // The same item again names the same file with the same pages: it is written once.
        if (std::any_of(files.begin(), files.end(), [&](const split_file& f) { return f.suffix == item; }))
            continue;
        split_file file{item, {}};
        for (int p = int(first); p <= int(last); ++p)
            file.pages.push_back(p);
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace

std::vector<split_file> split_plan(const QString& spec, int pages, const std::function<bool(int page)>& landscape,
                                   QString& error)
{
    if (spec.startsWith('P', Qt::CaseInsensitive)) {
        split_file portrait{"Portrait", {}}, wide{"Landscape", {}};
        for (int p = 1; p <= pages; ++p)
            (landscape(p) ? wide : portrait).pages.push_back(p);
        std::vector<split_file> files;
        for (split_file* f : {&portrait, &wide})
            if (!f->pages.empty())
                files.push_back(std::move(*f));
        return files;
    }
    if (spec.startsWith('S', Qt::CaseInsensitive)) {
        const double value = std::trunc(core::number_value(spec.mid(1)));
        // No section, or fewer than one, deals no page anywhere.
        if (value < 1 || value > pages || pages % int(value) != 0) {
            error = insufficient;
            return {};
        }
        const int n = int(value);
        std::vector<split_file> files;
        for (int k = 1; k <= n; ++k) {
            split_file file{QString::number(k), {}};
            for (int p = k; p <= pages; p += n)
                file.pages.push_back(p);
            files.push_back(std::move(file));
        }
        return files;
    }
    if (spec.contains(','))
        return by_ranges(spec, pages, error);
    const double count = std::trunc(core::number_value(spec));
    if (count < 1) {
        error = "Please specify number of pages in each file";
        return {};
    }
    QStringList ranges;
    const qint64 n = qint64(std::min(count, 1e9));
    for (qint64 first = 1; first <= pages; first += n)
        ranges << QString("%1-%2").arg(first).arg(std::min<qint64>(first + n - 1, pages));
    return by_ranges(ranges.join(','), pages, error);
}

toolkit::write_result get_split_pages(const page_settings& s, engine::pdf_engine& pdf, const QString& input,
                                      const toolkit::reporter& report, const QStringList& run_inputs)
{
    toolkit::write_result result;
    result.output = input;
    const QFileInfo in(input);
    QString base = in.fileName();
    if (base.endsWith(".pdf", Qt::CaseInsensitive))
        base.chop(4);
    const QString folder = in.dir().filePath("Pages from " + base);
    bool made = false; // the folder was made by this call
    const auto failed = [&](const QString& why, bool cancelled = false) {
        // A cancelled run leaves nothing of its own behind: a folder it made goes again
        // (only while it is empty).
        if (cancelled && made)
            QDir().rmdir(folder);
        result.error = why;
        result.cancelled = cancelled;
        return result;
    };
    report.show_stage("Reading PDF");

    toolkit::writer_frame reader(pdf, QStringList{input}, QStringList{});
    QString error;
    if (!reader.open_all(run_inputs, error))
        return failed(error, reader.cancelled());
    report.show_file(QFileInfo(input).fileName());
    // An existing folder is asked about once the input is open, before the split is read;
    // on Yes it goes with everything in it, and the folder is made afresh.
    made = !QFileInfo::exists(folder);
    if (!made) {
        if (!report.ask("Over write " + QDir::toNativeSeparators(folder) + " ?")) {
            reader.abandon();
            return failed("");
        }
        if (!core::delete_folder_tree(folder, [&report](const QString& text) { report.warn(text); })) {
            reader.abandon();
            return failed("Unable to delete " + QDir::toNativeSeparators(folder));
        }
    }
    // Something in the way that is no folder (a file of the folder's name) is told here:
    // no part could be written.
    if (!QDir().mkpath(folder)) {
        reader.abandon();
        return failed("Unable to create " + QDir::toNativeSeparators(folder));
    }
    pdf.reopen_import_file(reader.input_file(0));
    const auto landscape = [&](int p) {
        const toolkit::page_size size = toolkit::read_page_size(pdf, p);
        return size.width > size.height;
    };
    // A refused split leaves the folder made and empty.
    const std::vector<split_file> plan = split_plan(s.ex_pages, reader.input_pages(0), landscape, error);
    reader.abandon();
    if (plan.empty())
        return failed(error);

    QStringList outputs;
    for (const split_file& file : plan)
        outputs << QDir(folder).filePath(base + "_" + file.suffix + ".pdf");
    toolkit::writer_frame frame(pdf, QStringList{input}, outputs);
    if (!frame.open_all(run_inputs, error))
        return failed(error, frame.cancelled());
    toolkit::build_result out;
    // A range's file is captioned with its range; the sections and the portrait file with
    // "Splitting pages" alone, and the landscape file keeps what the button shows.
    const QString& spec = s.ex_pages;
    const bool by_range = !spec.startsWith('P', Qt::CaseInsensitive) && !spec.startsWith('S', Qt::CaseInsensitive);
    for (int k = 0; k < outputs.size(); ++k) {
        const split_file& file = plan[size_t(k)];
        if (by_range)
            report.show_stage("Splitting pages " + file.suffix);
        else if (file.suffix != "Landscape")
            report.show_stage("Splitting pages");
        if (!frame.begin_output(k, error))
            return failed(error);
        frame.keep_input_pages();
        pdf.reopen_import_file(frame.input_file(0));
        // The bar runs over each file on its own: a range's by its page numbers (31 of 60
        // for 31-60), a section's by its count; the portrait and landscape files show none.
        const qint64 size = qint64(file.pages.size());
        for (qint64 i = 0; i < size; ++i) {
            const int p = file.pages[size_t(i)];
            if (by_range)
                report.show_progress(p, file.pages.back());
            else if (spec.startsWith('S', Qt::CaseInsensitive))
                report.show_progress(i, size - 1);
            if (toolkit::cancelled(report, out))
                return failed(out.error, out.cancelled);
            if (pdf.import_file_page(p) < 0 && !copy_failed(pdf, out))
                return failed(out.error, out.cancelled);
        }
        if (!frame.end_output(k, int(file.pages.size()), error))
            return failed(error);
    }
    if (!frame.commit(error))
        return failed(error);
    // The files written, the button rests at its own caption and the bar is hidden, in a
    // script as by hand.
    report.show_stage(page_tool_caption);
    report.show_bar_as_it_is(false);
    result.ok = true;
    // Every part goes on to the next step, in order.
    result.output = outputs.back();
    result.handed_on = outputs;
    result.warnings = frame.warnings();
    return result;
}

} // namespace pagetools
