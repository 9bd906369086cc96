#include "toolkit/run_loop.h"

#include <QFileInfo>
#include <QSet>

#include <filesystem>

#include "core/file_types.h"
#include "engine/file_beside.h"
#include "toolkit/writer_frame.h"
#include "ui/end_signals.h"

namespace toolkit {

QStringList run_context::expanded(const QStringList& list) const
{
    if (handed_on.isEmpty())
        return list;
    QStringList out;
    out.reserve(list.size());
    for (const QString& file : list) {
        const auto it = handed_on.constFind(file);
        if (it == handed_on.constEnd())
            out << file;
        else
            out << *it;
    }
    return out;
}

run_loop::run_loop(run_view& view, run_context& context) : view_(view), context_(context)
{
    report_.stage = [this](const QString& caption) { stage(caption); };
    report_.progress = [this](qint64 value, qint64 maximum, bool visible) { progress(value, maximum, visible); };
    report_.warning = [this](const QString& text) {
        flush();
        view_.warn(text, current_input_);
    };
    report_.ask_yes_no = [this](const QString& question) {
        flush();
        return view_.ask(question);
    };
    report_.cancel_check = [this] { return poll_cancel(); };
    report_.end_requested = ui::end_signals::arrived_flag();
    report_.file = [this](const QString& name) {
        flush();
        view_.show_current_file(name);
    };
}

void run_loop::run(const file_writer& write, const summary_text& summary, run_rules rules)
{
    since_update_.start();
    // An input's open may take seconds (a damaged file's repair): it runs off this thread
    // while the window keeps answering, and the user's cancel stops it.
    const open_waiter waiting([this] { return poll_cancel(); });
    const QStringList run_inputs = context_.files + context_.protected_files;
    int written = 0;
    bool last_ok = false;
    QString last_output;
    QString named_output;  // the output the last file opened was to get
    bool summary_told = false;
    const auto summary_due = [&] { return rules.summary_needs_last_file ? last_ok : written > 0; };
    QSet<QString> cleaned; // folders whose left-overs are gone
    // After each file: the resting state again, by hand or in every mode where the tool
    // says so; nothing coming back after the last file may keep the writer's last stage.
    bool stage_left = false;
    const bool as_by_hand = context_.by_hand() || rules.rest_in_every_mode;
    const auto file_ended = [&](bool ok) {
        const bool rests = as_by_hand && (ok || !rules.failure_keeps_stage);
        if (rests)
            view_.file_done();
        stage_left = !rests;
    };
    for (qsizetype i = 0; i < context_.files.size(); ++i) {
        const QString input = context_.files[i];
        // What runs that were killed left beside the inputs (their temporary files) goes
        // when a run first comes to that folder.
        if (const QString folder = QFileInfo(input).absolutePath(); !input.isEmpty() && !cleaned.contains(folder)) {
            cleaned.insert(folder);
            engine::remove_stale_temporaries(std::filesystem::path(folder.toStdU16String()));
        }
        current_input_ = input;
        view_.file_started(input);
        view_.show_current_file({});
        // A name that is not valid UTF-8 reached us with stand-in characters: no path we
        // can make opens it, and the user is told so rather than the file being missing.
        if (const QString problem = core::file_name_problem(input); !problem.isEmpty()) {
            view_.file_failed(input);
            view_.tell(problem);
            if (!rules.missing_files_fail) {
                view_.run_stopped();
                return;
            }
            last_ok = false;
            file_ended(false);
            continue;
        }
        if (rules.missing_files_fail ? input.isEmpty() : !QFileInfo(input).isFile()) {
            // An empty entry ends the run as it stands; a file that has gone (deleted or
            // moved since it was chosen) ends it too, but told and counted as failed, so
            // that neither the user nor a replay takes the run for done.
            if (!input.isEmpty()) {
                view_.file_failed(input);
                view_.tell(core::missing_file_text(input));
                view_.run_stopped();
            }
            return;
        }
        if (cancelled_) {
            view_.file_failed(input);
            view_.run_stopped();
            return;
        }
        if (!rules.writer_shows_file)
            view_.show_current_file(QFileInfo(input).fileName());
        visible_ = false; // between files by hand the window hides its bar
        const write_result result = write(report_, input, run_inputs);
        flush();
        // What the output could not keep as the input had it (a second output intent).
        for (const QString& note : result.warnings)
            report_.warn(note);
        last_ok = result.ok;
        if (result.nothing_to_view)
            named_output.clear();
        else if (result.ok || (!result.output.isEmpty() &&
                               !(result.input_unreadable && rules.view == viewed_output::last_named_once_open)))
            named_output = result.output;
        if (result.ok) {
            ++written;
            last_output = result.output;
            if (!result.handed_on.isEmpty())
                context_.handed_on[result.output] = result.handed_on;
            if (context_.replaying() || context_.recording() || rules.hand_on_by_hand)
                context_.files[i] = result.output;
        } else if (result.cancelled || cancelled_) {
            // The user asked for it: nothing to tell, but a replay stops here.
            view_.file_failed(input);
            view_.run_stopped();
            return;
        } else {
            view_.file_failed(result.failed_input.isEmpty() ? input : result.failed_input);
            if (rules.tell_empty_errors || !result.error.isEmpty())
                view_.tell(result.error);
            if (result.stop_run) {
                view_.run_stopped();
                return;
            }
        }
        if (rules.summary_before_rest && i == context_.files.size() - 1 && summary_due()) {
            view_.tell_summary(summary(written, QFileInfo(last_output).fileName()));
            summary_told = true;
        }
        file_ended(result.ok);
    }
    if (context_.by_hand() || rules.field_empties_in_every_mode)
        view_.show_current_file({});
    if (stage_left && (as_by_hand || rules.last_stage_stays_when_scripted))
        view_.keep_last_stage();
    const bool told = !summary_told && summary_due();
    const QString to_view = rules.view == viewed_output::nothing        ? QString()
                            : rules.view == viewed_output::last_written ? last_output
                                                                        : named_output;
    view_.run_finished(told ? summary(written, QFileInfo(last_output).fileName()) : QString(),
                       !to_view.isEmpty() && QFileInfo(to_view).isFile() ? to_view : QString());
}

void run_loop::stage(const QString& caption)
{
    flush();
    view_.show_stage(caption);
    since_update_.start();
}

void run_loop::progress(qint64 value, qint64 maximum, bool visible)
{
    const bool reached_end = maximum >= 0 && value >= maximum && (value != value_ || maximum != maximum_);
    value_ = value;
    maximum_ = maximum;
    const bool shown_before = visible_;
    visible_ = visible;
    progress_pending_ = true;
    // The bar appearing or going, and its last value, are shown at once. A writer that
    // shows that last value again and again while its last page is made keeps the window
    // answering (and hears its cancel) as at every other value.
    if (visible != shown_before || reached_end)
        push();
    else
        tick();
}

bool run_loop::poll_cancel()
{
    tick();
    return cancelled_;
}

void run_loop::tick()
{
    if (since_update_.isValid() && since_update_.elapsed() < update_interval_ms)
        return;
    push();
    view_.keep_responsive();
}

void run_loop::flush()
{
    if (progress_pending_)
        push();
}

void run_loop::push()
{
    if (progress_pending_) {
        view_.show_bar(value_, maximum_, visible_);
        progress_pending_ = false;
    }
    since_update_.start();
}

} // namespace toolkit
