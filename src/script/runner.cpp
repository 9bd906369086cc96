#include "script/runner.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <optional>

#include "core/saved_file.h"
#include "core/file_types.h"
#include "core/program_state.h"
#include "script/script_file.h"
#include "toolkit/tool_window.h"
#include "ui/ui.h"

namespace script {

std::function<void(toolkit::tool_window&)> tool_step_opened;

namespace {

// The lines passed over that a run tells one by one; the rest are counted. A
// binary file read as a script would otherwise give one message per line.
constexpr int told_passed_lines = 5;

QString step_name(int step, const QString& word)
{
    return "Step " + QString::number(step) + " (" + word.toLower() + ")";
}

/// "a.pdf", "a.pdf and b.pdf", "a.pdf, b.pdf and c.pdf"; past `named` names, "and N more".
QString file_names(const QStringList& files)
{
    constexpr int named = 5;
    QStringList names;
    for (qsizetype i = 0; i < files.size() && i < named; ++i)
        names << QFileInfo(files[i]).fileName();
    if (files.size() > named)
        names << QString::number(files.size() - named) + " more";
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(", ") + " and " + names.last();
}

// The files of core::script_run_inputs, each once, for finding one in constant time.
QSet<QString> protected_set;

// The run in progress: how deep execute() is, whether it was asked to stop, and the
// window of the tool step at work.
int execute_depth = 0;
bool stop_asked = false;
QPointer<toolkit::tool_window> step_at_work;

/// Adds files to the inputs of the script run that no output may replace.
void protect(const QStringList& files)
{
    // Room for them all at once: a set grown one file at a time hashes every file again
    // each time it doubles, which costs more per file the longer the list.
    protected_set.reserve(protected_set.size() + files.size());
    for (const QString& file : files) {
        if (file.isEmpty())
            continue;
        const QString key = QFileInfo(file).absoluteFilePath();
        if (!protected_set.contains(key)) {
            protected_set.insert(key);
            core::script_run_inputs << key;
        }
    }
}

void forget_protected()
{
    protected_set.clear();
    core::script_run_inputs.clear();
}

/// The steps that are not tools, as the start window's recorder buttons do them
/// during a replay.
void bare_step(const QString& word, int step, run_outcome& out)
{
    const QString w = word.toLower();
    if (w == "save") {
        core::saved_files.append(core::input_files);
        core::input_files.clear();
    } else if (w == "recall") {
        core::input_files = core::saved_files + core::input_files;
        core::saved_files.clear();
        core::wait_flag = false;
    } else if (w == "base") {
        if (core::base_file.isEmpty())
            out.notes << step_name(step, w) + ": no base file has been kept; nothing was added.";
        else
            core::input_files.prepend(core::base_file);
        core::wait_flag = false;
    } else if (w == "new") {
        if (core::input_files.isEmpty())
            out.notes << step_name(step, w) + ": there is no file to keep as the base file.";
        else
            core::base_file = core::input_files.first();
        core::wait_flag = false;
    }
}

/// The text of a damaged record line's items, for telling: a few, each cut short.
QString quoted_items(const QStringList& items)
{
    constexpr int told_items = 3;
    constexpr int told_chars = 40;
    QStringList quoted;
    for (qsizetype i = 0; i < items.size() && i < told_items; ++i)
        quoted << "\"" + (items[i].size() > told_chars ? items[i].left(told_chars) + "..." : items[i]) + "\"";
    if (items.size() > told_items)
        quoted << QString::number(items.size() - told_items) + " more";
    return quoted.join(", ");
}

/// Warns of a tool step whose record line is not whole. The tool reads the next line as
/// its record line whatever it holds, takes the settings it names and leaves the others
/// as its window sets them up on opening; the user is told which case it was: the file
/// ends after the word (the tool reads an empty line), or the next line is a step word
/// (read as the record line, so that step is not done). Returns the line's items that
/// hold no "~" (a line cut short or damaged), which warn_of_bare_items tells once the
/// tool has read them.
QStringList warn_of_record_line(const QString& tool, int step, run_outcome& out)
{
    const QString head = step_name(step, tool);
    const QString opening = "the settings its window sets up on opening";
    QString text;
    if (core::fin->at_end()) {
        text = head + " has no record line: the file ends after its word, so the tool ran with " + opening + ".";
    } else if (const QString record = core::fin->peek_line(); is_step_word(record)) {
        text = head + " has no record line: the line after its word is the step word \"" + record +
               "\", which the tool read as its record line, so that step was not done and the tool ran with " +
               opening + ".";
    } else {
        QStringList bare;
        for (const QString& item : record.split('|'))
            if (!item.isEmpty() && !item.contains('~'))
                bare << item;
        return bare;
    }
    out.warnings.append({text, text});
    return {};
}

/// Tells the items of a record line that hold no "~". Read by the record's rule, such an
/// item is its key with an empty value: the tool applied those whose key it reads, and
/// passed over the others, text that names no setting of it.
void warn_of_bare_items(const QStringList& bare, const toolkit::tool_window* tool_w, const QString& tool, int step,
                        run_outcome& out)
{
    if (bare.isEmpty())
        return;
    const toolkit::tool_entry* entry = toolkit::find_tool(tool);
    const auto reads = [&](const QString& key) {
        if (tool_w != nullptr)
            return tool_w->reads_record_key(key);
        return entry != nullptr && entry->reads_record_key && entry->reads_record_key(key);
    };
    QStringList applied, passed;
    for (const QString& item : bare)
        (reads(item) ? applied : passed) << item;
    const QString head = step_name(step, tool) + ": its record line holds ";
    const QString rest = " keeps the settings its window sets up on opening.";
    const QString as_empty = applied.size() == 1 ? "that setting with an empty value" : "those settings with empty values";
    QString text;
    if (passed.isEmpty())
        text = head + quoted_items(applied) + " with no \"~\" and no value, cut short or damaged; the tool applied " +
               (applied.size() == 1 ? "it" : "them") + " as " + as_empty + ", and what the line does not set" + rest;
    else if (applied.isEmpty())
        text = head + "text that is no setting (" + quoted_items(passed) +
               "), cut short or damaged; it was passed over, and what the line does not set" + rest;
    else
        text = head + quoted_items(applied) + " with no \"~\" and no value, which the tool applied as " + as_empty +
               ", and text that is no setting (" + quoted_items(passed) +
               "), which was passed over: the line is cut short or damaged, and what it does not set" + rest;
    out.warnings.append({text, text});
}

/// Unattended: true, with the run noted as ended, when the opened step window would wait
/// for someone, who is not there.
bool waits_for_person(ui::window* w, const QString& tool, int step, run_outcome& out)
{
    auto* tool_w = dynamic_cast<toolkit::tool_window*>(w);
    const bool needs_files = tool_w == nullptr || tool_w->tool().needs_input_files;
    if (!needs_files || !core::input_files.isEmpty())
        return false;
    out.notes << step_name(step, tool) +
                     " has no file to work on and would wait for someone to choose one; the run was stopped there.";
    out.waits_for_person = true;
    return true;
}

/// A step that handed on its inputs instead of its outputs (toolkit::step_outputs_aside()),
/// until a later step has been told of it.
struct aside_step {
    int step = 0;
    QString word;
    QStringList inputs, outputs;
};
std::optional<aside_step> pending_aside;

/// Warns, once, that step `step` works on the files the aside step handed on, without
/// what that step wrote.
void warn_of_aside(int step, const QString& word, const QString& verb, run_outcome& out)
{
    if (!pending_aside)
        return;
    const QString text = step_name(step, word) + " " + verb + " " + file_names(pending_aside->inputs) +
                         " without the marks of " + step_name(pending_aside->step, pending_aside->word).toLower() +
                         ", which are in " + file_names(pending_aside->outputs) + " only.";
    out.warnings.append({text, text});
    pending_aside.reset();
}

/// The files a run that was stopped had finished: those its stopped step wrote from the
/// inputs it finished, or, when the stop came between steps or after the last one, what
/// the steps handed on (`files`) that is none of the run's `inputs`; with what steps that
/// hand on their inputs wrote aside. Only files that exist.
QStringList finished_before_stop(const run_outcome& outcome, const QStringList& files, const QStringList& inputs)
{
    QStringList finished;
    for (const QString& file : outcome.aside + (outcome.failed ? outcome.written : files))
        if (!file.isEmpty() && !inputs.contains(file) && !finished.contains(file) && QFileInfo(file).isFile())
            finished << file;
    return finished;
}

void tool_step(const QString& word, int step, run_outcome& out, bool unattended)
{
    const QString tool = word.toLower();
    if (core::open_windows.contains(tool, Qt::CaseInsensitive)) {
        // The user has the tool open: the step is skipped whole, and the steps after it
        // work on the files as they were. The run went on without it, which is told.
        core::fin->read_line();
        out.notes << step_name(step, tool) + " was skipped: the " + tool +
                         " window was open already, so the step did not run on " +
                         (core::input_files.isEmpty() ? QString("any file") : file_names(core::input_files)) + ".";
        return;
    }
    if (!toolkit::has_tool(tool)) {
        core::fin->read_line();
        out.notes << step_name(step, tool) + " was skipped: the tool \"" + tool + "\" is not available.";
        return;
    }
    const QStringList bare_items = warn_of_record_line(tool, step, out);
    toolkit::last_step_failure() = {};
    toolkit::step_warnings().clear();
    toolkit::step_outputs_aside().clear();
    warn_of_aside(step, tool, "works on", out);
    const QStringList step_inputs = core::input_files;
    protect(core::input_files);
    core::open_windows << tool;
    QPointer<ui::window> w = toolkit::open_step_window(tool);
    auto* tool_w = dynamic_cast<toolkit::tool_window*>(w.data());
    warn_of_bare_items(bare_items, tool_w, tool, step, out);
    if (unattended && w && !w->is_closed() && waits_for_person(w, tool, step, out)) {
        w->close();
        return;
    }
    if (tool_w && !tool_w->is_closed() && tool_step_opened)
        tool_step_opened(*tool_w);
    step_at_work = tool_w;
    if (w && !w->is_closed() && !stop_asked)
        w->show_blocking();
    step_at_work = nullptr;
    if (!w)
        core::open_windows.removeAll(tool);
    for (const toolkit::step_warning& warning : toolkit::step_warnings()) {
        const QString about = warning.file.isEmpty() ? QString() : ", " + QFileInfo(warning.file).fileName();
        out.warnings.append({warning.text, step_name(step, tool) + about + ": " + warning.text});
    }
    toolkit::step_warnings().clear();
    const QStringList aside = toolkit::step_outputs_aside();
    toolkit::step_outputs_aside().clear();
    out.ends_aside = !aside.isEmpty();
    if (!aside.isEmpty()) {
        out.aside << aside;
        // The marks are in the PDF files; a batch file written with them is an output too,
        // but holds no marks.
        QStringList marked;
        for (const QString& file : aside)
            if (QFileInfo(file).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0)
                marked << file;
        pending_aside = aside_step{step, tool, step_inputs, marked.isEmpty() ? aside : marked};
    }
    const toolkit::step_failure failure = toolkit::last_step_failure();
    if (failure.failed) {
        out.failed = true;
        out.failed_step = step;
        out.failed_word = tool;
        out.failed_file = failure.file;
        out.failed_files = failure.files.isEmpty() ? QStringList{failure.file} : failure.files;
        // A tool that could not process one file may have gone on with the others: what
        // it wrote is kept and listed, though the later steps do not run on it.
        for (const QString& file : aside + core::input_files)
            if (!file.isEmpty() && !step_inputs.contains(file) && !out.failed_files.contains(file) &&
                !out.written.contains(file) && QFileInfo(file).isFile())
                out.written << file;
    }
}

} // namespace

run_outcome replay(const QString& path, bool unattended)
{
    run_outcome out;
    if (!core::script_mode.isEmpty()) {
        out.opened = false;
        out.notes << "A script is running already; wait until it has ended.";
        return out;
    }
    core::fin = core::text_file_stream::open_read(path);
    if (!core::fin) {
        out.opened = false;
        out.notes << "Unable to open script file " + QFileInfo(path).fileName() + core::unreadable_suffix(path);
        return out;
    }
    const bool view = core::view_imposed;
    core::view_imposed = false;
    core::script_mode = "r";
    pending_aside.reset();
    const QString file_name = QFileInfo(path).fileName();
    int step = 0;
    int passed_over = 0;
    while (core::fin && !core::fin->at_end() && !out.failed && !out.waits_for_person) {
        if (stop_asked) {
            out.stopped = true;
            break;
        }
        const QString word = core::fin->read_line();
        if (is_former_step(word)) {
            const int line = core::fin->lines_read();
            if (!core::fin->at_end() && !is_step_word(core::fin->peek_line()) && is_record_line(core::fin->peek_line()))
                core::fin->read_line();
            out.notes << "Line " + QString::number(line) + " of " + file_name + " names the step \"" + word +
                             "\", which was skipped: the " + word.toLower() +
                             " tool is no script step (it runs by hand only).";
            continue;
        }
        if (!is_step_word(word)) {
            if (!word.trimmed().isEmpty() && !is_description_line(word) && ++passed_over <= told_passed_lines)
                out.notes << "Line " + QString::number(core::fin->lines_read()) + " of " + file_name +
                                 " is not a step and was passed over: " + word;
            continue;
        }
        ++step;
        const QString w = word.toLower();
        if (w == "info" || w == "wait") {
            const QString message = core::fin->read_line();
            if (!message.isEmpty())
                ui::message(line_to_text(message));
            if (w == "wait" && unattended) {
                out.notes << step_name(step, w) +
                                 " would wait for someone to press RESUME; the run was stopped there.";
                out.waits_for_person = true;
            } else if (w == "wait") {
                core::wait_flag = true;
            }
        } else if (w == "continue") {
            const QString next = core::fin->read_line();
            if (out.has_continue)
                out.notes << step_name(step, w) + ": " + file_name + " already continued with \"" +
                                 out.next_script.section('|', 0, 0) + "\"; only its last \"continue\" step, to \"" +
                                 next.section('|', 0, 0) + "\", is followed.";
            warn_of_aside(step, w, "hands on", out);
            out.has_continue = true;
            out.next_script = next;
            out.continue_files = core::input_files;
        } else if (is_bare_step(w)) {
            bare_step(w, step, out);
        } else {
            tool_step(w, step, out, unattended);
        }
    }
    if (stop_asked)
        out.stopped = true;
    if (passed_over > told_passed_lines)
        out.notes << QString::number(passed_over - told_passed_lines) + " more lines of " + file_name +
                         " are not steps and were passed over.";
    if (core::fin)
        core::fin->close();
    core::fin.reset();
    core::script_mode.clear();
    core::view_imposed = view;
    return out;
}

QString failure_text(const run_outcome& outcome)
{
    const QString failed =
        file_names(outcome.failed_files.isEmpty() ? QStringList{outcome.failed_file} : outcome.failed_files);
    const QString head = step_name(outcome.failed_step, outcome.failed_word) + " could not process " + failed;
    if (outcome.written.isEmpty())
        return head + "; the rest of that run was stopped.";
    return head + "; it wrote " + file_names(outcome.written) +
           " from its other files, and the steps after it were not done in that run.";
}

namespace {

/// What Execute has told so far, each text once.
struct told_texts {
    execute_result& result;
    QSet<QString> seen;
};

void tell(told_texts& told, const QString& text)
{
    if (!told.seen.contains(text)) {
        told.seen.insert(text);
        told.result.messages << text;
    }
}

/// Runs one script of a chain; returns the request of the next one, if any.
std::optional<execute_request> run_one(const execute_request& request, told_texts& told)
{
    execute_result& result = told.result;
    const QString path = request.script_file.isEmpty() ? script_path(request.script) : request.script_file;
    if (request.script_file.isEmpty()) {
        const QString problem = script_name_problem(request.script);
        if (!problem.isEmpty()) {
            tell(told, problem);
            result.ok = false;
            return std::nullopt;
        }
    }
    if (!QFileInfo(path).isFile()) {
        tell(told, "The script \"" + request.script + "\" does not exist.");
        result.ok = false;
        return std::nullopt;
    }
    const QString unreadable = script_text_problem(path, request.script);
    if (!unreadable.isEmpty()) {
        tell(told, unreadable);
        result.ok = false;
        return std::nullopt;
    }
    if (!holds_steps(path)) {
        // A valid script of no step: its runs end at once and hand the files on as they are.
        const QString text = "The script \"" + request.script + "\" holds no steps: nothing was done to the files.";
        if (!told.seen.contains(text))
            result.warnings << text;
        tell(told, text);
    }
    protect(request.files);
    core::script_var_names = request.var_names;
    core::script_var_values.clear();
    for (const QString& value : request.var_values)
        core::script_var_values << expand_repeat(value);
    while (core::script_var_values.size() < core::script_var_names.size())
        core::script_var_values << QString();
    if (request.files.size() == 1)
        core::base_file = request.files.first();

    // The batches are the rows as listed: a file that is not found leaves a gap in its
    // own batch, told, and never pulls the next file forward into it.
    // No run at all (0, a negative count or no number) does nothing.
    const QList<batch> batches = plan_batches(int(request.files.size()), request.per_run);
    qsizetype batched = 0;
    for (const batch& b : batches)
        batched += b.count;
    if (!batches.isEmpty() && batched < request.files.size()) {
        const QStringList left = request.files.mid(batched);
        tell(told, QString::number(left.size()) + (left.size() == 1 ? " file was" : " files were") +
                       " not run: the script runs " + QString::number(batches.first().count) +
                       (batches.first().count == 1 ? " file" : " files") + " at a time, and " + file_names(left) +
                       (left.size() == 1 ? " is" : " are") + " left over after the last of them.");
    }
    result.outputs.clear();
    told.seen.reserve(told.seen.size() + request.files.size()); // a message a file at most, as a rule
    QString next;
    QStringList continue_files;
    for (const batch& b : batches) {
        const QStringList listed = request.files.mid(b.first, b.count);
        QStringList present;
        for (const QString& file : listed) {
            if (QFileInfo(file).isFile())
                present << file;
            else
                tell(told, core::missing_file_text(file));
        }
        if (present.size() < listed.size()) {
            result.ok = false;
            const bool in_batches = !request.per_run.isEmpty() && listed.size() > 1;
            if (present.isEmpty()) {
                if (in_batches)
                    tell(told, "The batch of " + file_names(listed) + " was not run: none of its files was found.");
                continue;
            }
            if (in_batches)
                tell(told, "The batch of " + file_names(listed) + " was run on " + file_names(present) + " only.");
        }
        core::input_files = present;
        core::saved_files.clear();
        core::wait_flag = false;
        const run_outcome outcome = replay(path, request.unattended);
        ++result.runs;
        for (const QString& note : outcome.notes)
            tell(told, note);
        if (outcome.stopped) {
            // What the tool at work had begun is gone; what the run had finished is there,
            // and told as the run's outputs.
            result.ok = false;
            result.stopped = true;
            result.outputs << finished_before_stop(outcome, core::input_files, present.mid(b.first, b.count));
            return std::nullopt;
        }
        if (outcome.waits_for_person) {
            result.ok = false;
            continue;
        }
        if (!outcome.opened) {
            result.ok = false;
            return std::nullopt;
        }
        for (const replay_warning& warning : outcome.warnings) {
            if (!told.seen.contains(warning.line))
                result.warnings << warning.text;
            tell(told, warning.line);
        }
        if (outcome.failed) {
            result.ok = false;
            tell(told, failure_text(outcome));
            result.outputs << outcome.written;
            continue;
        }
        result.outputs << outcome.aside;
        if (!outcome.ends_aside)
            result.outputs << core::input_files;
        if (outcome.has_continue) {
            next = outcome.next_script;
            continue_files << outcome.continue_files;
        }
    }
    if (next.isEmpty())
        return std::nullopt;

    execute_request chained{
        .script = next.section('|', 0, 0), .files = continue_files, .per_run = next.section('|', 1, 1)};
    chained.unattended = request.unattended;
    // The chained script is loaded as a choice in the list loads it: its own variables,
    // with no values.
    const QString chained_path = script_path(chained.script);
    if (script_name_problem(chained.script).isEmpty()) {
        if (const auto text = read_script(chained_path)) {
            chained.var_names = text->variables;
            for (qsizetype i = 0; i < text->variables.size(); ++i)
                chained.var_values << QString();
        }
    }
    return chained;
}

} // namespace

execute_result execute(const execute_request& request, const chain_hook& on_chain)
{
    execute_result result;
    told_texts told{result, {}};
    forget_protected();
    if (execute_depth++ == 0)
        stop_asked = false;
    // Script names are compared ignoring letter case, as where the names began; but
    // "x" and "X" are two scripts where the file system holds two files for them.
    struct visit {
        QString name; // lower case
        QString file; // canonical; empty when there is no file
    };
    QList<visit> visited;
    const auto comes_back = [&](const visit& next) {
        for (const visit& v : visited)
            if ((!next.file.isEmpty() && next.file == v.file) ||
                (next.name == v.name && (next.file.isEmpty() || v.file.isEmpty() || next.file == v.file)))
                return true;
        return false;
    };
    std::optional<execute_request> current = request;
    while (current) {
        const QFileInfo file(current->script_file.isEmpty() ? script_path(current->script) : current->script_file);
        const visit next{current->script.toLower(), file.isFile() ? file.canonicalFilePath() : QString()};
        if (comes_back(next)) {
            tell(told, "The scripts chained by \"continue\" come back to \"" + current->script +
                           "\"; the chain was stopped there.");
            result.ok = false;
            break;
        }
        visited << next;
        if (on_chain && current->script_file.isEmpty() && visited.size() > 1)
            on_chain(*current);
        current = run_one(*current, told);
    }
    forget_protected();
    --execute_depth;
    for (const QString& text : result.messages)
        ui::message(text);
    return result;
}

void stop_script_run()
{
    if (execute_depth == 0)
        return;
    stop_asked = true;
    if (step_at_work) {
        if (step_at_work->running())
            step_at_work->cancel_run();
        else
            step_at_work->close(); // a step that waits for the user
    }
}

bool script_run_in_progress()
{
    return execute_depth > 0;
}

} // namespace script
