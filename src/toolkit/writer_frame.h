#pragma once
// The frame every imposition and page-tool writer runs in: name the output beside the
// input, refuse to touch an input of the same run, open the input on the engine, write
// the output to a temporary file in the same folder, check that it reads back as a PDF,
// then put it in place of the old output with one rename. A failed run leaves the old
// output (if any) as it was, no temporary file behind, and the engine with no document
// and no import file.
#include "engine/pdf_engine.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace toolkit {

/// The input's name with a final ".pdf" (any case) removed and `suffix` added, in the
/// input's folder: "report.pdf" -> "report_ups.pdf", "scan" -> "scan_ups.pdf".
QString output_file_name(const QString& input, const QString& suffix);

/// The most pages one output may have, for every tool: a mistyped count must not fill
/// the disk or the memory. A writer refuses a larger output before it makes its pages.
inline constexpr qint64 max_output_pages = 100000;

/// Empty when an output of `pages` pages is within max_output_pages; else the message
/// that refuses it, with the count and the limit.
QString page_limit_error(qint64 pages);

class writer_frame {
public:
    writer_frame(engine::pdf_engine& pdf, QString input, QString output);
    ~writer_frame();   // abandons an unfinished output
    writer_frame(const writer_frame&) = delete;
    writer_frame& operator=(const writer_frame&) = delete;

    /// A step on the written file before it is checked (the opacity tool's groups);
    /// false with `error` set when it failed.
    using written_step = std::function<bool(const QString& written_file, QString& error)>;

    /// Checks the output against the run's inputs and its folder, creates the output
    /// document and opens the input as the engine's import file. Returns the input's page
    /// count (at least 1) or 0 with `error` set.
    int open(const QStringList& run_inputs, QString& error);
    /// Writes the document, runs `after_write` on it, checks that it reads back with
    /// `expected_pages` pages and puts it in place of the old output. False with `error`
    /// set otherwise.
    bool finish(int expected_pages, QString& error, const written_step& after_write = {});
    /// Releases the output document and the import file and removes the temporary file.
    void abandon();

    const QString& input() const { return input_; }
    const QString& output() const { return output_; }

private:
    engine::pdf_engine& pdf_;
    QString input_;
    QString output_;
    QString temporary_;
    bool open_ = false;
    bool input_open_ = false;
};

} // namespace toolkit
