#pragma once
// The frame every imposition and page-tool writer runs in: name the output beside the
// input, refuse to touch an input of the same run, open the input on the engine, write
// the output to a temporary file in the same folder, check that it reads back as a PDF,
// then put it in place of the old output with one rename. A failed run leaves the old
// output (if any) as it was, no temporary file behind, and the engine with no document
// and no import file.
//
// Tools that read several files or write several (joining, combining, gang back sides,
// signatures) use the frame with lists: every input is opened as an import file, the
// outputs are written one after the other (the engine holds one output document at a
// time), each to its own temporary file and checked, and commit() puts them all in place
// together, so a failure or a cancel before that leaves none of them.
//
//   toolkit::writer_frame frame(pdf, {fronts, backs}, {sheets_out, backs_out});
//   if (!frame.open_all(run_inputs, error)) return ...;
//   for (int k = 0; k < 2; ++k) {
//       if (!frame.begin_output(k, error)) return ...;
//       pdf.reopen_import_file(frame.input_file(0)); ... add pages ...
//       if (!frame.end_output(k, pages, error)) return ...;
//   }
//   if (!frame.commit(error)) return ...;
#include "engine/pdf_engine.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace toolkit {

/// The input's name with a final ".pdf" (any case) removed and `suffix` added, in the
/// input's folder: "report.pdf" -> "report_ups.pdf", "scan" -> "scan_ups.pdf".
QString output_file_name(const QString& input, const QString& suffix);

/// The most pages a count the user types (copies, repeats, multiples, blank pages added,
/// duplicates, sheets) may make one output have: a mistyped count must not fill the disk.
/// An output whose size comes from its inputs or records has no such limit: its pages are
/// written as they are made, and a full disk is told.
inline constexpr qint64 max_output_pages = 100000;

/// Empty when an output of `pages` pages is within max_output_pages or within the
/// `job_pages` its inputs alone would give it (every typed count at its least); else the
/// message that refuses it, with the count and the limit. A writer asks before it makes
/// its pages.
QString page_limit_error(qint64 pages, qint64 job_pages = 0);

/// Why the system refused to write a file, as the user is told: a full disk, a denied
/// permission, a read-only disk in plain words ("the disk is full."), any other refusal in
/// the system's own (engine/file_reasons.h).
QString write_refused(std::error_code why);
/// The same for a write of `target` refused: a permission denied by the folder it goes
/// in says so, with the folder.
QString write_refused(std::error_code why, const QString& target);

/// What the user is told of an input `name` (a file name) that the engine could not open,
/// from the engine's reason (last_error): a file that is missing, a folder, or one the user
/// may not read, a file protected by a password, or damaged beyond repair, is said to be
/// so; any other is not a readable PDF file.
QString open_refusal(const QString& name, const std::string& why);

/// "Unable to open NAME: " and why `path` cannot be read as a file (it does not exist, it
/// is a folder, permission to read it is denied); empty when it can be read. Asked of an
/// input before anything is made of it.
QString input_refusal(const QString& path);

/// "Unable to delete existing NAME", a carriage return, "I/O Error Code : " and `code`, and
/// when given, `reason` on a line of its own: an older output that stays as it was.
QString delete_refused(const QString& name, int code, const QString& reason = {});
/// The same for the system's refusal `why`: its code, and its reason in words.
QString delete_refused(const QString& name, std::error_code why);

/// Why an older file at `target` may not be replaced by a new one, as the user is told,
/// or empty when it may (or none is there): a folder of that name stands there; a file
/// marked read-only (approved proofs are) or one in a folder the user may not change is
/// refused as a file that cannot be deleted, with the reason. `code` is the error code
/// the refusal shows.
QString replace_refusal(const QString& target, int code = 9);

/// Takes the engine's notes on the outputs it wrote (engine::pdf_engine::take_warnings)
/// into `warnings`, those not there already: an output tells of a damaged input it was
/// made of, and the user hears of it once, however many outputs it fed.
void take_engine_warnings(engine::pdf_engine& pdf, QStringList& warnings);

/// While one lives, the writer frames on its thread open their inputs on a worker thread
/// (a damaged input's repair may take seconds) and call `wait` about 30 times a second
/// until the open ends: the window stays responsive, and `wait` returning true (the
/// user's cancel) stops the open, which then fails as cancelled. The run loop holds one
/// through a run; the engine is not used by this thread while the worker opens.
class open_waiter {
public:
    explicit open_waiter(std::function<bool()> wait);
    ~open_waiter();
    open_waiter(const open_waiter&) = delete;
    open_waiter& operator=(const open_waiter&) = delete;

private:
    std::function<bool()> wait_;
    const open_waiter* outer_;
    friend class writer_frame;
};

class writer_frame {
public:
    writer_frame(engine::pdf_engine& pdf, QString input, QString output);
    ~writer_frame(); // abandons an unfinished output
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
    /// The last open, or the writing of an output and the checks after it, ended because the
    /// open_waiter's wait asked for it (the user's cancel): nothing of the output stays.
    bool cancelled() const { return cancelled_; }
    /// The last open failed because the input is missing or could not be read as a PDF.
    bool input_unreadable() const { return input_unreadable_; }

    // ---- several inputs and outputs ------------------------------------------------
    writer_frame(engine::pdf_engine& pdf, QStringList inputs, QStringList outputs);

    /// Checks every output against the inputs, the run's inputs, the other outputs and
    /// its folder, and opens every input as an import file (the last one opened is
    /// current). False with `error` set.
    bool open_all(const QStringList& run_inputs, QString& error);
    /// The input open_all could not open (missing, unreadable, damaged, of no page); empty
    /// when every input opened or the refusal was an output's.
    const QString& failed_input() const { return failed_input_; }
    /// Input `k`'s import file (make it current with the engine's reopen_import_file) and
    /// its page count.
    engine::import_id input_file(int k) const { return imports_.at(static_cast<std::size_t>(k)); }
    int input_pages(int k) const { return pages_.at(static_cast<std::size_t>(k)); }
    /// Creates output `k`'s document, in its temporary file. One output at a time.
    bool begin_output(int k, QString& error);
    /// Writes output `k`, runs `after_write` on it and checks that it reads back with
    /// `expected_pages` pages. It stays in its temporary file until commit(). Before the last
    /// output is written the inputs are closed: no input_file() after it.
    bool end_output(int k, int expected_pages, QString& error, const written_step& after_write = {});
    /// Puts every output in place of its old file. False with `error` set when an output
    /// was not written or could not be put in place (those put in place before stay).
    bool commit(QString& error);

    const QStringList& inputs() const { return inputs_; }
    const QStringList& outputs() const { return outputs_; }

    // ---- what the output keeps of its inputs (the engine carries it when it writes)
    /// The output's pages stand for the input's pages (a page tool, not imposition): it
    /// keeps the input's metadata, outlines, named destinations, page labels, links and
    /// page boxes as well as the output intents every output keeps. Call after open.
    void keep_input_pages();
    /// Each output page goes to the file as soon as it is finished, its content compressed
    /// on the engine's worker thread while the next ones are made: for a writer that makes
    /// its pages one after another, never goes back to one and copies no input page as it
    /// is. Where the file cannot be written so (the output is the input's own document),
    /// the document is written at the end as before. Call after open or begin_output (and
    /// keep_input_pages), before the first page.
    void write_pages_as_made();
    /// Notes on what the written output could not keep as the inputs had it (different
    /// output intents: the first is kept; a damaged outline left out), for the writer to
    /// tell; set by finish.
    const QStringList& warnings() const { return warnings_; }

    /// The output's refusal ("it is an input file of this run"...), empty when it may be
    /// written; `own_inputs` are the files the writer reads. Writers that do not write
    /// through the frame (the marks tool's own writer) use it too.
    static QString output_refused(const QString& output, const QStringList& own_inputs, const QStringList& run_inputs);

    /// Why an existing output cannot be replaced (replace_refusal), empty when it can (or
    /// there is none).
    static QString output_not_replaceable(const QString& output);

private:
    // Removes what a killed run left for this output and names (and holds) a new
    // temporary file beside it.
    static QString claim_temporary(const QString& output);
    // Writes the current document to `temporary`, runs `after_write` and checks it reads
    // back with `expected_pages`; removes nothing.
    bool write_checked(const QString& temporary, const QString& output, int expected_pages, QString& error,
                       const written_step& after_write);
    static bool put_in_place(const QString& temporary, const QString& output, QString& error);
    // True, with `error` emptied, once the run has been cancelled (the open_waiter's wait
    // says so, now or before): the output is not to be put in place.
    bool cancel_asked(QString& error);
    // Closes the inputs a frame of several opened (imports_).
    void close_inputs();
    // The engine's open_import_file of `input`, on the frame's thread while an open_waiter
    // lives on this one; -1 and cancelled_ set when its wait cancelled it.
    engine::import_id open_input(const QString& input);
    // `work` begun on the frame's thread (made the first time); nullopt when no thread is
    // to be had.
    template <class T>
    std::optional<std::future<T>> start_off_this_thread(std::function<T()> work);
    // Runs `work` on the frame's thread while `wait` (the open_waiter's, empty when this
    // thread has none) keeps the window answering. Without a waiter, or without a thread
    // to be had, it runs here. The engine is not used by this thread meanwhile; a cancel
    // asked meanwhile is seen by the writer once the work has ended.
    template <class T>
    T off_this_thread(const std::function<bool()>& wait, std::function<T()> work);

    engine::pdf_engine& pdf_;
    QString input_;
    QString output_;
    QString temporary_;
    bool open_ = false;
    bool input_open_ = false;
    bool cancelled_ = false;
    bool input_unreadable_ = false;

    // Several inputs and outputs.
    QStringList inputs_, outputs_;
    QString failed_input_;    // the input open_all refused
    QStringList temporaries_; // per output; empty before its document is made
    QList<bool> written_;     // per output: written and checked
    std::vector<engine::import_id> imports_;
    std::vector<int> pages_;
    QStringList warnings_;

    // Declared last: it is joined before the rest goes (nothing of it runs by then).
    class worker;
    std::unique_ptr<worker> worker_;
};

} // namespace toolkit
