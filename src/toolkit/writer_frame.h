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

    // ---- what the output keeps of its inputs (the engine carries it when it writes)
    /// The output's pages stand for the input's pages (a page tool, not imposition): it
    /// keeps the input's metadata, outlines, named destinations, page labels, links and
    /// page boxes as well as the output intents every output keeps. Call after open.
    void keep_input_pages();
    /// Notes on what the written output could not keep as the inputs had it (different
    /// output intents: the first is kept; a damaged outline left out), for the writer to
    /// tell; set by finish.
    const QStringList& warnings() const { return warnings_; }

private:
    void take_engine_warnings();

    engine::pdf_engine& pdf_;
    QString input_;
    QString output_;
    QString temporary_;
    bool open_ = false;
    bool input_open_ = false;
    QStringList warnings_;
};

} // namespace toolkit
