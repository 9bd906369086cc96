#include "toolkit/writer_frame.h"

#include "engine/file_beside.h"
#include "engine/file_reasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

namespace toolkit {

namespace {

QString file_name_of(const QString& path)
{
    return QFileInfo(path).fileName();
}

std::filesystem::path native(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

bool same_file(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    return QDir::cleanPath(ca) == QDir::cleanPath(cb);
}

// The temporary files of the frames open in this program, which no other frame removes as
// left over.
std::mutex live_mutex;
std::set<QString> live_temporaries;

void hold_temporary(const QString& path)
{
    const std::lock_guard lock(live_mutex);
    live_temporaries.insert(path);
}

void release_temporary(const QString& path)
{
    const std::lock_guard lock(live_mutex);
    live_temporaries.erase(path);
}

// The open_waiter of this thread's run, if any.
thread_local const open_waiter* current_waiter = nullptr;

// How often an open_waiter's wait is called while an input opens.
constexpr std::chrono::milliseconds wait_interval{33};

/// The frame's temporary file for the output named `output_name` (".NAME.<id>.tmp"),
/// hidden beside it; the engine writes it without a name until it is complete where the
/// file system allows (else through "<that>.part"), and rewrites it the same way.
QString temporary_file_name(const QString& output_name)
{
    return QStringLiteral(".") + output_name + QStringLiteral(".") + QString::fromStdString(engine::temporary_id()) +
           QStringLiteral(".tmp");
}

/// Removes what runs that were killed left in the output's folder: the temporary files of
/// this program's naming whose process has ended, for any output (engine/file_beside.h),
/// and those of this process for this output that no frame open now holds.
void remove_left_over_temporaries(const QFileInfo& output)
{
    const QDir folder = output.dir();
    const std::string own_output = QFile::encodeName(output.fileName()).toStdString();
    const std::lock_guard lock(live_mutex);
    engine::remove_stale_temporaries(native(folder.path()), [&](const std::string& name, const std::string& for_output) {
        if (for_output != own_output)
            return false;
        // The frame's own name, without the engine's ".part" or ".group" after it.
        QString temporary = QFile::decodeName(name.c_str());
        for (const QString& extra : {QStringLiteral(".part"), QStringLiteral(".group")})
            if (temporary.endsWith(extra))
                temporary.chop(extra.size());
        return !live_temporaries.count(folder.absoluteFilePath(temporary));
    });
}

} // namespace

void take_engine_warnings(engine::pdf_engine& pdf, QStringList& warnings)
{
    for (const std::string& note : pdf.take_warnings())
        if (const QString text = QString::fromStdString(note); !warnings.contains(text))
            warnings << text;
}

QString write_refused(std::error_code why)
{
    return QString::fromStdString(engine::refusal_words(why)) + QStringLiteral(".");
}

QString write_refused(std::error_code why, const QString& target)
{
    const QString folder = QFileInfo(target).absolutePath();
    if ((why == std::errc::permission_denied || why == std::errc::operation_not_permitted) &&
        !QFileInfo(folder).isWritable())
        return QStringLiteral("permission to write in the folder ") + QDir::toNativeSeparators(folder) +
               QStringLiteral(" is denied.");
    return write_refused(why);
}

QString open_refusal(const QString& name, const std::string& why)
{
    const QString start = QStringLiteral("Unable to open ") + name;
    // What the file itself refused (engine/file_reasons.h), told as it is.
    for (const char* reason :
         {"the file does not exist", "it is a folder, not a file", "permission to read it is denied", "the file is empty"})
        if (why.find(std::string(": ") + reason) != std::string::npos)
            return start + QStringLiteral(": ") + QString::fromLatin1(reason) + QStringLiteral(".");
    if (why.find("protected by a password") != std::string::npos)
        return start + QStringLiteral(": it is protected by a password.");
    if (why.find("could not be repaired") != std::string::npos)
        return start + QStringLiteral(": the file is damaged and could not be repaired.");
    return start + QStringLiteral(": it is not a readable PDF file.");
}

QString input_refusal(const QString& path)
{
    const std::string why = engine::unreadable_reason(native(path));
    if (why.empty())
        return {};
    return QStringLiteral("Unable to open ") + file_name_of(path) + QStringLiteral(": ") + QString::fromStdString(why) +
           QStringLiteral(".");
}

QString delete_refused(const QString& name, int code, const QString& reason)
{
    QString text = QStringLiteral("Unable to delete existing ") + name + QStringLiteral("\rI/O Error Code : ") +
                   QString::number(code);
    if (!reason.isEmpty())
        text += QStringLiteral("\r") + reason;
    return text;
}

QString delete_refused(const QString& name, std::error_code why)
{
    QString reason = QString::fromStdString(engine::refusal_words(why));
    if (!reason.isEmpty())
        reason[0] = reason[0].toUpper();
    return delete_refused(name, why.value(), reason + QStringLiteral("."));
}

QString replace_refusal(const QString& target, int code)
{
    const QString name = file_name_of(target);
    switch (engine::what_blocks_replacing(native(target))) {
    case engine::replace_block::none: return {};
    case engine::replace_block::folder:
        return QStringLiteral("Unable to write ") + name + QStringLiteral(": a folder of that name stands in its place.");
    case engine::replace_block::read_only:
        return delete_refused(name, code, QStringLiteral("The file is read-only."));
    case engine::replace_block::folder_locked:
        return delete_refused(name, code,
                              QStringLiteral("Permission to change the folder ") +
                                  QDir::toNativeSeparators(QFileInfo(target).absolutePath()) +
                                  QStringLiteral(" is denied."));
    }
    return {};
}

QString output_file_name(const QString& input, const QString& suffix)
{
    const QFileInfo info(input);
    QString name = info.fileName();
    if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name.chop(4);
    return info.dir().filePath(name + suffix);
}

QString page_limit_error(qint64 pages, qint64 job_pages)
{
    const qint64 most = std::max(max_output_pages, job_pages);
    if (pages <= most)
        return {};
    const QLocale english(QLocale::English);
    return QStringLiteral("The output would have ") + english.toString(pages) +
           QStringLiteral(" pages; an output may have at most ") + english.toString(most) +
           QStringLiteral(" pages.");
}

open_waiter::open_waiter(std::function<bool()> wait) : wait_(std::move(wait)), outer_(current_waiter)
{
    current_waiter = this;
}

open_waiter::~open_waiter()
{
    current_waiter = outer_;
}

// The thread the frame's long steps run on while an open_waiter keeps the window answering
// (opening the input, writing the output and reading it back take seconds on a large
// file), one step after another. They share one thread because glibc keeps a thread in the
// heap arena it first took: the input is read into the arena of the thread that opens it,
// and the engine frees what only the page loop read of it before the write, so the writer
// takes that memory when it runs on the same thread; on a thread of its own it could be
// given the other arena and grow that one while the freed memory stayed resident.
class writer_frame::worker {
public:
    worker() : thread_([this] { run(); }) {}
    ~worker()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    worker(const worker&) = delete;
    worker& operator=(const worker&) = delete;

    template <class T>
    std::future<T> add(std::function<T()> work)
    {
        std::packaged_task<T()> task(std::move(work));
        std::future<T> done = task.get_future();
        {
            const std::lock_guard lock(mutex_);
            tasks_.emplace_back([task = std::move(task)]() mutable { task(); });
        }
        wake_.notify_one();
        return done;
    }

private:
    void run()
    {
        for (;;) {
            std::packaged_task<void()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                if (tasks_.empty())
                    return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

template <class T>
std::optional<std::future<T>> writer_frame::start_off_this_thread(std::function<T()> work)
{
    try {
        if (!worker_)
            worker_ = std::make_unique<worker>();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    return worker_->add<T>(std::move(work));
}

template <class T>
T writer_frame::off_this_thread(const std::function<bool()>& wait, std::function<T()> work)
{
    if (!wait)
        return work();
    std::optional<std::future<T>> running = start_off_this_thread<T>(work);
    if (!running)
        return work();
    while (running->wait_for(wait_interval) != std::future_status::ready)
        wait();
    return running->get();
}

writer_frame::writer_frame(engine::pdf_engine& pdf, QString input, QString output)
    : pdf_(pdf), input_(std::move(input)), output_(std::move(output))
{
}

writer_frame::~writer_frame()
{
    abandon();
}

int writer_frame::open(const QStringList& run_inputs, QString& error)
{
    error = output_refused(output_, {input_}, run_inputs);
    if (!error.isEmpty())
        return 0;
    input_unreadable_ = false;
    error = input_refusal(input_);
    if (!error.isEmpty()) {
        input_unreadable_ = true;
        return 0;
    }
    error = output_not_replaceable(output_);
    if (!error.isEmpty())
        return 0;
    const QString name = file_name_of(output_);
    temporary_ = claim_temporary(output_);
    if (!pdf_.create_document(native(temporary_))) {
        error = QStringLiteral("Unable to create ") + name + QStringLiteral(": ") +
                QString::fromStdString(pdf_.last_error());
        return 0;
    }
    open_ = true;
    pdf_.set_import_flags(0x0FFFFFFEu | 0x80000000u);
    pdf_.set_global_import_files(true);
    pdf_.set_gstate_flags(0x400, false);
    const bool opened = open_input(input_) >= 0;
    input_open_ = opened;
    if (cancelled_) {
        error.clear();
        abandon();
        return 0;
    }
    const bool no_pages = opened ? pdf_.in_page_count() < 1
                                 : pdf_.last_error().find("has no pages") != std::string::npos;
    if (!opened && !no_pages) {
        error = open_refusal(file_name_of(input_), pdf_.last_error());
        input_unreadable_ = true;
        abandon();
        return 0;
    }
    const int pages = opened ? pdf_.in_page_count() : 0;
    if (no_pages) {
        error = file_name_of(input_) + QStringLiteral(" has no pages.");
        abandon();
        return 0;
    }
    return pages;
}

bool writer_frame::finish(int expected_pages, QString& error, const written_step& after_write)
{
    if (pdf_.page_count() < 1) {
        error = QStringLiteral("No pages to write for ") + file_name_of(input_) + QStringLiteral(".");
        abandon();
        return false;
    }
    // A page the sheets were to show that could not be taken from the input would leave a
    // hole where it belongs: the output is not written, whatever the tool did after.
    if (const std::string& why = pdf_.page_not_taken(); !why.empty()) {
        error = QStringLiteral("Unable to copy the pages of the input.\r") + QString::fromStdString(why);
        abandon();
        return false;
    }
    // Nothing more is taken from the input once its output is written: closed first, it
    // lets the engine free what only the making of the pages read of it before the write.
    if (input_open_) {
        pdf_.close_import_file();
        input_open_ = false;
    }
    // A cancel asked before the file takes its name leaves nothing of it.
    if (!write_checked(temporary_, output_, expected_pages, error, after_write) || cancel_asked(error) ||
        !put_in_place(temporary_, output_, error)) {
        abandon();
        return false;
    }
    release_temporary(temporary_);
    temporary_.clear();
    abandon();
    return true;
}

// ---- what the output keeps of its inputs

void writer_frame::keep_input_pages()
{
    if (open_)
        pdf_.keep_input_pages();
}

void writer_frame::write_pages_as_made()
{
    if (open_ && pdf_.write_pages_as_they_finish())
        pdf_.compress_pages_in_background();
}


engine::import_id writer_frame::open_input(const QString& input)
{
    cancelled_ = false;
    const open_waiter* waiter = current_waiter;
    if (!waiter)
        return pdf_.open_import_file(native(input));
    std::atomic<bool> cancel{false};
    pdf_.set_open_cancel(&cancel);
    std::optional<std::future<engine::import_id>> opening = start_off_this_thread<engine::import_id>(
        [this, file = native(input)] { return pdf_.open_import_file(file); });
    if (!opening) {
        // No thread to be had: the open runs here, as outside a run.
        pdf_.set_open_cancel(nullptr);
        return pdf_.open_import_file(native(input));
    }
    while (opening->wait_for(wait_interval) != std::future_status::ready)
        if (!cancel && waiter->wait_())
            cancel = true;
    engine::import_id id = opening->get();
    pdf_.set_open_cancel(nullptr);
    if (cancel) {
        // Cancelled after the worker had read everything: the file is not kept either.
        if (id >= 0)
            pdf_.close_import_file(id);
        cancelled_ = true;
        id = -1;
    }
    return id;
}

void writer_frame::close_inputs()
{
    for (const engine::import_id id : imports_)
        pdf_.close_import_file(id);
    imports_.clear();
}

void writer_frame::abandon()
{
    if (open_) {
        pdf_.free_document();
        open_ = false;
    }
    if (input_open_) {
        pdf_.close_import_file();
        input_open_ = false;
    }
    if (!temporary_.isEmpty()) {
        QFile::remove(temporary_);
        release_temporary(temporary_);
        temporary_.clear();
    }
    close_inputs();
    pages_.clear();
    for (QString& file : temporaries_) {
        if (!file.isEmpty()) {
            QFile::remove(file);
            release_temporary(file);
        }
        file.clear();
    }
    written_.fill(false);
}

QString writer_frame::output_refused(const QString& output, const QStringList& own_inputs,
                                     const QStringList& run_inputs)
{
    const QString name = file_name_of(output);
    for (const QString& input : own_inputs)
        if (same_file(output, input))
            return QStringLiteral("Unable to write ") + name + QStringLiteral(": it is the input file itself.");
    for (const QString& other : run_inputs)
        if (!other.isEmpty() && same_file(output, other))
            return QStringLiteral("Unable to write ") + name + QStringLiteral(": it is an input file of this run.");
    return {};
}

QString writer_frame::output_not_replaceable(const QString& output)
{
    return replace_refusal(output, static_cast<int>(QFileDevice::RemoveError));
}

QString writer_frame::claim_temporary(const QString& output)
{
    const QFileInfo out_info(output);
    remove_left_over_temporaries(out_info);
    const QString path = out_info.dir().absoluteFilePath(temporary_file_name(out_info.fileName()));
    hold_temporary(path);
    return path;
}

bool writer_frame::cancel_asked(QString& error)
{
    if (!cancelled_ && (current_waiter == nullptr || !current_waiter->wait_()))
        return false;
    cancelled_ = true;
    error.clear();
    return true;
}

bool writer_frame::write_checked(const QString& temporary, const QString& output, int expected_pages, QString& error,
                                 const written_step& after_write)
{
    const QString name = file_name_of(output);
    // The writing, the step after it and the read-back run off this thread while the
    // window answers; the user's cancel stops the engine's write between two objects, and
    // nothing of the file stays.
    std::atomic<bool> stop{false};
    std::function<bool()> wait;
    if (current_waiter != nullptr)
        wait = [this, &stop] {
            if (!stop && current_waiter->wait_())
                stop = true;
            return stop.load();
        };
    const auto stopped = [&] {
        cancelled_ = cancelled_ || stop;
        return cancel_asked(error);
    };
    struct write_cancel_set {
        engine::pdf_engine& pdf;
        ~write_cancel_set() { pdf.set_write_cancel(nullptr); }
    } cancel_set{pdf_};
    if (wait)
        pdf_.set_write_cancel(&stop);
    const bool written = off_this_thread<bool>(wait, [this] { return pdf_.close_document(); });
    const std::string why = pdf_.last_error();
    take_engine_warnings(pdf_, warnings_);
    pdf_.free_document();
    open_ = false;
    if (stopped())
        return false;
    // An input whose page content does not decode is refused as a file that cannot be read.
    if (!written && pdf_.refused_damaged_input()) {
        error = QString::fromStdString(why);
        return false;
    }
    // A write the system refused (a full disk, a file size limit) is told in its words.
    if (!written) {
        const std::error_code refused = pdf_.last_write_error();
        error = QStringLiteral("Unable to write ") + name + QStringLiteral(": ") +
                (refused ? write_refused(refused, output) : QString::fromStdString(why));
        return false;
    }
    if (after_write) {
        QString step_error;
        const bool stepped =
            off_this_thread<bool>(wait, [&after_write, &temporary, &step_error] { return after_write(temporary, step_error); });
        if (stopped())
            return false;
        if (!stepped) {
            const std::error_code refused = pdf_.last_write_error();
            error = QStringLiteral("Unable to write ") + name + QStringLiteral(": ") +
                    (refused ? write_refused(refused, output) : step_error);
            return false;
        }
    }
    // The written file opens as a PDF and holds the pages it should.
    const auto file = native(temporary);
    const int pages = off_this_thread<int>(wait, [this, &file] { return pdf_.read_back_page_count(file); });
    if (stopped())
        return false;
    if (pages != expected_pages) {
        error = QStringLiteral("Unable to write ") + name +
                QStringLiteral(": the written file does not read back as a PDF.");
        return false;
    }
    return true;
}

// One rename puts the new file in place of an existing output: the old one stays whole
// until the new one is there.
bool writer_frame::put_in_place(const QString& temporary, const QString& output, QString& error)
{
    std::error_code failed;
    std::filesystem::rename(native(temporary), native(output), failed);
    if (failed) {
        error = QStringLiteral("Unable to replace existing ") + file_name_of(output) + QStringLiteral("\r") +
                QString::fromStdString(failed.message());
        return false;
    }
    return true;
}

// ---- several inputs and outputs ------------------------------------------------------

writer_frame::writer_frame(engine::pdf_engine& pdf, QStringList inputs, QStringList outputs)
    : pdf_(pdf), inputs_(std::move(inputs)), outputs_(std::move(outputs))
{
    temporaries_.resize(outputs_.size());
    written_.resize(outputs_.size());
}

bool writer_frame::open_all(const QStringList& run_inputs, QString& error)
{
    for (qsizetype k = 0; k < outputs_.size(); ++k) {
        error = output_refused(outputs_[k], inputs_, run_inputs);
        for (qsizetype j = 0; j < k && error.isEmpty(); ++j)
            if (same_file(outputs_[k], outputs_[j]))
                error = QStringLiteral("Unable to write ") + file_name_of(outputs_[k]) +
                        QStringLiteral(": it is another output of this run.");
        if (error.isEmpty())
            error = output_not_replaceable(outputs_[k]);
        if (!error.isEmpty())
            return false;
    }
    pdf_.set_global_import_files(true);
    failed_input_.clear();
    const auto refused = [&](const QString& input) {
        failed_input_ = input;
        abandon();
        return false;
    };
    for (const QString& input : inputs_) {
        const QString name = file_name_of(input);
        error = input_refusal(input);
        if (!error.isEmpty())
            return refused(input);
        const engine::import_id id = open_input(input);
        if (cancelled_) {
            error.clear();
            abandon();
            return false;
        }
        if (id < 0) {
            const std::string why = pdf_.last_error();
            error = why.find("has no pages") != std::string::npos ? name + QStringLiteral(" has no pages.")
                                                                  : open_refusal(name, why);
            return refused(input);
        }
        imports_.push_back(id);
        pages_.push_back(pdf_.in_page_count());
        if (pages_.back() < 1) {
            error = name + QStringLiteral(" has no pages.");
            return refused(input);
        }
    }
    return true;
}

bool writer_frame::begin_output(int k, QString& error)
{
    const auto at = static_cast<qsizetype>(k);
    temporaries_[at] = claim_temporary(outputs_[at]);
    if (!pdf_.create_document(native(temporaries_[at]))) {
        error = QStringLiteral("Unable to create ") + file_name_of(outputs_[at]) + QStringLiteral(": ") +
                QString::fromStdString(pdf_.last_error());
        abandon();
        return false;
    }
    open_ = true;
    pdf_.set_import_flags(0x0FFFFFFEu | 0x80000000u);
    pdf_.set_gstate_flags(0x400, false);
    return true;
}

bool writer_frame::end_output(int k, int expected_pages, QString& error, const written_step& after_write)
{
    const auto at = static_cast<qsizetype>(k);
    if (pdf_.page_count() < 1) {
        error = QStringLiteral("No pages to write for ") + file_name_of(outputs_[at]) + QStringLiteral(".");
        abandon();
        return false;
    }
    // Nothing more is taken from the inputs once the last output is written: closed first,
    // they let the engine free what only the making of the pages read of them before the
    // write, as a single output's input is (finish).
    if (at + 1 == outputs_.size())
        close_inputs();
    if (!write_checked(temporaries_[at], outputs_[at], expected_pages, error, after_write)) {
        abandon();
        return false;
    }
    written_[at] = true;
    return true;
}

bool writer_frame::commit(QString& error)
{
    for (qsizetype k = 0; k < outputs_.size(); ++k) {
        if (!written_[k]) {
            error = QStringLiteral("Unable to write ") + file_name_of(outputs_[k]) +
                    QStringLiteral(": it was not made.");
            abandon();
            return false;
        }
    }
    // A cancel asked before the files take their names leaves none of them.
    if (cancel_asked(error)) {
        abandon();
        return false;
    }
    for (qsizetype k = 0; k < outputs_.size(); ++k) {
        if (!put_in_place(temporaries_[k], outputs_[k], error)) {
            abandon();
            return false;
        }
        release_temporary(temporaries_[k]);
        temporaries_[k].clear();
    }
    abandon();
    return true;
}

} // namespace toolkit
