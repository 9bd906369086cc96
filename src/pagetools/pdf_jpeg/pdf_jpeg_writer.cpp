#include "pagetools/pdf_jpeg/pdf_jpeg_writer.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "core/folder_helpers.h"
#include "engine/cores.h"
#include "engine/file_beside.h"
#include "engine/pdf_engine.h"
#include "engine/render.h"
#include "pagetools/common/page_choice.h"
#include "toolkit/writer_frame.h"

namespace pagetools {

namespace {

// The quality of every JPEG: the program sets none of its own per run.
constexpr int jpeg_quality = 85;
// The memory all workers may hold at once, whatever the CPU count: each holds a page, the
// photos drawn on it and its cache, so fewer workers take a large page. With the rest of the
// program, within 400 MiB.
constexpr double worker_memory_budget = 300.0 * 1024 * 1024;

std::filesystem::path native(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

QString file_name(const QString& path)
{
    return QFileInfo(path).fileName();
}

engine::pixel_format format_of(jpeg_colour c)
{
    switch (c) {
    case jpeg_colour::cmyk: return engine::pixel_format::cmyk;
    case jpeg_colour::gray: return engine::pixel_format::gray;
    default: return engine::pixel_format::rgb;
    }
}

int components_of(jpeg_colour c)
{
    return c == jpeg_colour::cmyk ? 4 : c == jpeg_colour::gray ? 1 : 3;
}

// An input refused once its pictures were due: none of them is there to be viewed.
toolkit::write_result failed(const QString& output, const QString& error)
{
    toolkit::write_result r;
    r.output = output;
    r.error = error;
    r.nothing_to_view = true;
    return r;
}

// The renderer's reason for a page it did not draw, without its own "cannot render page N: ".
QString render_reason(const std::string& error, int page)
{
    const std::string prefix = "cannot render page " + std::to_string(page) + ": ";
    return QString::fromStdString(error.starts_with(prefix) ? error.substr(prefix.size()) : error);
}

// Removes what a stopped run began: its temporary files or folder.
void remove_all(const std::vector<std::filesystem::path>& files)
{
    std::error_code ignored;
    for (const auto& f : files)
        std::filesystem::remove(f, ignored);
}

} // namespace

QString pages_written_note(const std::vector<int>& written)
{
    QStringList ranges;
    for (std::size_t i = 0; i < written.size();) {
        std::size_t last = i;
        while (last + 1 < written.size() && written[last + 1] == written[last] + 1)
            ++last;
        ranges << (last == i ? QString::number(written[i])
                             : QString::number(written[i]) + QStringLiteral("-") + QString::number(written[last]));
        i = last + 1;
    }
    return (written.size() == 1 ? QStringLiteral("Page ") : QStringLiteral("Pages ")) + ranges.join(QStringLiteral(", ")) +
           (written.size() == 1 ? QStringLiteral(" was written.") : QStringLiteral(" were written."));
}

QString drawn_in_part_message(int page, const QString& reason)
{
    return QStringLiteral("Page ") + QString::number(page) + QStringLiteral(" was converted in part, without what could not be drawn: ") +
           reason + QStringLiteral(".");
}

QStringList failed_pages_messages(const std::vector<int>& failed)
{
    QStringList messages;
    for (const int page : failed)
        messages << QStringLiteral("Page ") + QString::number(page) + QStringLiteral(" Error");
    return messages;
}

QString jpeg_stem(const QString& input)
{
    QString name = file_name(input);
    if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString own_jpeg_folder(const QString& input)
{
    const QFileInfo info(input);
    return info.absoluteDir().filePath(QStringLiteral("JPEGS from ") + info.completeBaseName());
}

QString jpeg_name(const QString& input, int page, int page_count)
{
    const int digits = static_cast<int>(QString::number(std::max(page_count, 1)).size());
    return jpeg_stem(input) + QStringLiteral("_") + QStringLiteral("%1").arg(page, digits, 10, QLatin1Char('0')) +
           QStringLiteral(".jpg");
}

toolkit::write_result write_page_jpegs(const pdf_jpeg_settings& s, const QString& input, const QString& chosen_folder,
                                       const toolkit::reporter& report)
{
    const int dpi = static_cast<int>(std::trunc(std::clamp(s.jpeg_res.value_or(0.0), -1.0, 1e6)));
    if (dpi < 1)
        return failed({}, QStringLiteral("The JPEG resolution must be at least 1 dpi."));
    if (s.cspace == jpeg_colour::none)
        return failed({}, QStringLiteral("Choose the colour space of the JPEG files."));

    // The input: its page count and sizes, from a reader that is closed again at once.
    engine::page_renderer reader;
    if (const QString refused = toolkit::input_refusal(input); !refused.isEmpty())
        return failed({}, refused);
    if (!reader.open(native(input)) || reader.page_count() < 1) {
        // The renderer tells its failure in its own words; the engine's reader says what is
        // wrong with the file (damaged, protected by a password) as every tool tells it.
        engine::pdf_engine probe;
        const bool opened = probe.open_import_file(native(input)) >= 0;
        return failed({}, toolkit::open_refusal(file_name(input), opened ? reader.last_error() : probe.last_error()));
    }
    const int count = reader.page_count();
    const page_choice chosen(s.pg_no.trimmed().isEmpty(), s.pg_no, count);
    toolkit::build_result refusal;
    if (chosen.refuses(input, refusal))
        return failed({}, refusal.error);
    std::vector<int> pages;
    double largest = 0;
    for (int page = 1; page <= count; ++page) {
        if (!chosen(page))
            continue;
        const auto size = reader.page_size(page);
        if (!size)
            return failed({}, QStringLiteral("Unable to open ") + file_name(input) + QStringLiteral(": page ") +
                                  QString::number(page) + QStringLiteral(" cannot be read."));
        const double w = size->width / 72.0 * dpi, h = size->height / 72.0 * dpi;
        if (w > max_jpeg_side || h > max_jpeg_side)
            return failed({}, QStringLiteral("Page ") + QString::number(page) + QStringLiteral(" of ") +
                                  file_name(input) + QStringLiteral(" would be ") + QString::number(std::lround(w)) +
                                  QStringLiteral(" x ") + QString::number(std::lround(h)) +
                                  QStringLiteral(" pixels at ") + QString::number(dpi) +
                                  QStringLiteral(" dpi; a JPEG file holds at most ") + QString::number(max_jpeg_side) +
                                  QStringLiteral(" pixels a side."));
        largest = std::max(largest, w * h * components_of(s.cspace));
        pages.push_back(page);
    }
    reader.close();
    // A page whose content does not decode would come out blank or cut short: it fails as a
    // page that cannot be rendered does ("Page N Error"), judged as every tool that writes
    // pages judges them. A file read only by repairing it is drawn as the renderer repairs
    // it, and said so. A file that only the renderer can read is rendered as it reads it.
    // The user's stop is heard between pages: a long check ends there, before anything is
    // written.
    std::set<int> damaged;
    QString repaired;
    {
        engine::pdf_engine judge;
        if (judge.open_import_file(native(input)) >= 0) {
            const auto judged = judge.in_damaged_content(pages, [&report] { return report.cancelled(); });
            if (!judged) {
                toolkit::write_result r = failed({}, {});
                r.cancelled = true;
                return r;
            }
            damaged.insert(judged->begin(), judged->end());
            repaired = QString::fromStdString(judge.in_repair_note());
        }
    }

    // Where the files go. An own folder that is there already goes, with everything in it,
    // once the user agrees; it is then made afresh.
    QString folder;
    bool emptied = false;
    switch (s.folder_choice) {
    case jpeg_folder::current: folder = QFileInfo(input).absolutePath(); break;
    case jpeg_folder::chosen: folder = chosen_folder; break;
    default: {
        const QString own = own_jpeg_folder(input);
        // What a run that was killed left in it goes first: a folder that held only that is
        // no folder of pictures to ask about.
        bool held_only_temporaries = false;
        if (QFileInfo(own).isDir() && !QDir(own).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                           QDir::NoDotAndDotDot)) {
            engine::remove_stale_temporaries(native(own));
            held_only_temporaries = QDir(own).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                      QDir::NoDotAndDotDot);
        }
        if (held_only_temporaries) {
            emptied = true;
        } else if (QFileInfo::exists(own)) {
            // Declined, the input names no picture: the one named before it stays the
            // one to view.
            if (!report.ask(QStringLiteral("Over write ") + QDir::toNativeSeparators(own) + QStringLiteral(" ?")))
                return {};
            if (!core::delete_folder_tree(own, [&report](const QString& text) { report.warn(text); })) {
                toolkit::write_result r;
                r.error = QStringLiteral("Unable to delete ") + QDir::toNativeSeparators(own);
                return r;
            }
            emptied = true;
        }
        folder = own;
        break;
    }
    }
    // A folder this run makes anew is removed again when the run writes nothing into it; one
    // emptied on the user's word stays, empty.
    const bool made_folder = !folder.isEmpty() && !emptied && !QFileInfo::exists(folder);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return failed({}, QStringLiteral("Unable to create the folder ") + QDir::toNativeSeparators(folder));
    const auto drop_work = [&] {
        if (made_folder)
            QDir().rmdir(folder); // only while it is empty
    };
    // An older picture of a page's name that may not be replaced (a folder of that name, a
    // file marked read-only) stops the run before any page is drawn: nothing is written.
    for (int page : pages)
        if (const QString refused = toolkit::replace_refusal(QDir(folder).filePath(jpeg_name(input, page, count)));
            !refused.isEmpty()) {
            drop_work();
            return failed({}, refused);
        }

    // Each page into a temporary file beside its final name; what a run that was killed
    // left there goes first.
    engine::remove_stale_temporaries(native(folder));
    const QString id = QString::fromStdString(engine::temporary_id());
    std::vector<engine::jpeg_page> jobs;
    std::vector<std::filesystem::path> temporaries;
    for (int page : pages) {
        const QString name = jpeg_name(input, page, count);
        const auto temporary = native(
            QDir(folder).filePath(QStringLiteral(".") + name + QStringLiteral(".") + id + QStringLiteral(".tmp")));
        jobs.push_back({page, temporary});
        temporaries.push_back(temporary);
    }

    // The bar runs over every page of the input, those left out of the choice too: it
    // shows the page the conversion has come to.
    const auto page_reached = [&](std::size_t rendered) {
        return static_cast<qint64>(rendered < pages.size() ? pages[rendered] : count);
    };
    report.show_stage(QStringLiteral("Converting Pages to JPEG"));
    report.show_progress(page_reached(0), count);
    const int cores = engine::usable_cores();
    const int workers = engine::jpeg_workers(largest, std::min(cores, 64), worker_memory_budget);
    std::atomic<std::size_t> done{0};
    // The system's request to end the program (kill -TERM, a logout) stops the run as the
    // user's cancel does; it is heard from the signal itself, also while the event loop
    // that would tell the run of it waits for this one.
    std::atomic<bool> stop{false};
    const auto stopped = [&stop, &report] { return stop.load() || report.ending(); };
    auto rendering = std::async(std::launch::async, [&] {
        return engine::render_pages_to_jpeg(native(input), jobs, dpi, format_of(s.cspace), jpeg_quality, workers,
                                            [&](std::size_t) { ++done; }, stopped);
    });
    // This thread shows the progress and takes the user's cancel while the workers render.
    while (rendering.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready) {
        report.show_progress(page_reached(done.load()), count);
        if (!stop && (report.cancelled() || report.ending()))
            stop = true;
    }
    std::vector<engine::jpeg_page_result> results = rendering.get();
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (damaged.contains(pages[i]))
            results[i].ok = false;
    report.show_progress(page_reached(done.load()), count);
    if (stop) {
        remove_all(temporaries);
        drop_work();
        toolkit::write_result r = failed({}, {});
        r.cancelled = true;
        return r;
    }

    // Failed pages are told in page order; the others go in place. The renderer may have had
    // to repair the file where qpdf did not (an object found wrong only as a page was drawn).
    toolkit::write_result result;
    result.warnings = refusal.warnings; // pages of the list past the end, left out
    if (repaired.isEmpty() && std::ranges::any_of(results, &engine::jpeg_page_result::repaired))
        repaired = QString::fromStdString(engine::pdf_engine::repair_note(file_name(input).toStdString()));
    if (!repaired.isEmpty())
        result.warnings << repaired;
    // Each page that failed is told, in page order, with the reason where the page met the
    // bounds of a render (too long, too large); when none was written the input is refused
    // as well, with the system's reason for a refused write (a full disk). Only the files
    // written are handed on. A page the system would not let be written (the disk filled
    // up) fails the run too, with that reason and the pages that were written: the run
    // stopped there, so the pages it did not write are told by that one message, not each
    // by its own; the pages written stay, complete, but the job is not all there.
    QStringList told;
    QString cause;
    int last_written = -1;
    int first_refused = -1;
    std::vector<int> written;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (results[i].ok) {
            last_written = pages[i];
            written.push_back(pages[i]);
            // Written, but without what the renderer could not draw: told with the page.
            if (!results[i].in_part.empty())
                told << drawn_in_part_message(pages[i], QString::fromStdString(results[i].in_part));
            continue;
        }
        std::error_code ignored;
        std::filesystem::remove(temporaries[i], ignored);
        if (results[i].refused) {
            if (cause.isEmpty()) {
                cause = toolkit::write_refused(results[i].refused);
                first_refused = pages[i];
            }
            continue;
        }
        if (!results[i].begun)
            continue; // not begun after the disk was found full
        QString message = failed_pages_messages({pages[i]}).front();
        if (results[i].bound_met)
            message += QStringLiteral(": ") + render_reason(results[i].error, pages[i]);
        told << message;
    }
    result.warnings << told;
    if (last_written < 0) {
        drop_work();
        result.output.clear();
        result.nothing_to_view = true;
        result.error = QStringLiteral("No page of ") + file_name(input) + QStringLiteral(" could be converted to JPEG") +
                       (cause.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + cause);
        return result;
    }
    result.output = QDir(folder).filePath(jpeg_name(input, last_written, count));
    // The picture to view is the last page's; when that page was not made, none is.
    result.nothing_to_view = last_written != pages.back();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (!results[i].ok)
            continue;
        const QString name = jpeg_name(input, pages[i], count);
        std::error_code renamed;
        std::filesystem::rename(temporaries[i], native(QDir(folder).filePath(name)), renamed);
        if (renamed) {
            std::vector<std::filesystem::path> rest(temporaries.begin() + static_cast<std::ptrdiff_t>(i),
                                                    temporaries.end());
            remove_all(rest);
            drop_work();
            result.output = QDir(folder).filePath(name); // the file in the way is the one to view
            result.nothing_to_view = false;
            result.error = toolkit::delete_refused(name, renamed);
            return result;
        }
    }
    if (first_refused > 0) {
        result.output.clear();
        result.nothing_to_view = true;
        result.error = QStringLiteral("Unable to write ") + jpeg_name(input, first_refused, count) +
                       QStringLiteral(": ") + cause + QStringLiteral(" ") + pages_written_note(written);
        return result;
    }
    // Every picture written goes on to the next step, in page order.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (results[i].ok)
            result.handed_on << QDir(folder).filePath(jpeg_name(input, pages[i], count));
    result.ok = true;
    return result;
}

} // namespace pagetools
