#include "script/runner.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include "core/program_state.h"
#include "script/script_file.h"
#include "toolkit/tool_window.h"
#include "ui/ui.h"

namespace script {

std::function<void(toolkit::tool_window&)> tool_step_opened;

namespace {

QString step_name(int step, const QString& word)
{
    return "Step " + QString::number(step) + " (" + word.toLower() + ")";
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

void tool_step(const QString& word, int step, run_outcome& out)
{
    const QString tool = word.toLower();
    if (core::open_windows.contains(tool, Qt::CaseInsensitive)) {
        core::fin->read_line(); // the user has the tool open: the step is skipped whole
        return;
    }
    if (!toolkit::has_tool(tool)) {
        core::fin->read_line();
        out.notes << step_name(step, tool) + " was skipped: the tool \"" + tool + "\" is not available.";
        return;
    }
    toolkit::last_step_failure() = {};
    core::open_windows << tool;
    QPointer<toolkit::tool_window> w = toolkit::open_tool_window(tool);
    if (w && !w->is_closed() && tool_step_opened)
        tool_step_opened(*w);
    if (w && !w->is_closed())
        w->show_blocking();
    if (!w)
        core::open_windows.removeAll(tool);
    const toolkit::step_failure failure = toolkit::last_step_failure();
    if (failure.failed) {
        out.failed = true;
        out.failed_step = step;
        out.failed_word = tool;
        out.failed_file = failure.file;
    }
}

} // namespace

run_outcome replay(const QString& path)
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
        out.notes << "Unable to open script file " + QFileInfo(path).fileName();
        return out;
    }
    const bool view = core::view_imposed;
    core::view_imposed = false;
    core::script_mode = "r";
    int line_number = 0;
    int step = 0;
    while (core::fin && !core::fin->at_end() && !out.failed) {
        const qsizetype before = line_number;
        const QString word = core::fin->read_line();
        ++line_number;
        if (!is_step_word(word)) {
            if (!word.trimmed().isEmpty() && !is_description_line(word))
                out.notes << "Line " + QString::number(before + 1) + " of " + QFileInfo(path).fileName() +
                                 " is not a step and was passed over: " + word;
            continue;
        }
        ++step;
        const QString w = word.toLower();
        if (w == "info" || w == "wait") {
            const QString message = core::fin->read_line();
            ++line_number;
            if (!message.isEmpty())
                ui::message(line_to_text(message));
            if (w == "wait")
                core::wait_flag = true;
        } else if (w == "continue") {
            out.has_continue = true;
            out.next_script = core::fin->read_line();
            ++line_number;
            out.continue_files = core::input_files;
        } else if (is_bare_step(w)) {
            bare_step(w, step, out);
        } else {
            tool_step(w, step, out);
            ++line_number;
        }
    }
    if (core::fin)
        core::fin->close();
    core::fin.reset();
    core::script_mode.clear();
    core::view_imposed = view;
    return out;
}

QString failure_text(const run_outcome& outcome)
{
    return step_name(outcome.failed_step, outcome.failed_word) + " could not process " +
           QFileInfo(outcome.failed_file).fileName() + "; the rest of that run was stopped.";
}

namespace {

void tell(execute_result& result, const QString& text)
{
    if (!result.messages.contains(text))
        result.messages << text;
}

QString value_of(const QString& name, const QStringList& names, const QStringList& values)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i < values.size() ? values[i] : QString();
    return {};
}

/// Runs one script of a chain; returns the request of the next one, if any.
std::optional<execute_request> run_one(const execute_request& request, execute_result& result)
{
    const QString path = request.script_file.isEmpty() ? script_path(request.script) : request.script_file;
    if (request.script_file.isEmpty()) {
        const QString problem = script_name_problem(request.script);
        if (!problem.isEmpty()) {
            tell(result, problem);
            result.ok = false;
            return std::nullopt;
        }
    }
    if (!QFileInfo(path).isFile()) {
        tell(result, "The script \"" + request.script + "\" does not exist.");
        result.ok = false;
        return std::nullopt;
    }
    core::script_var_names = request.var_names;
    core::script_var_values.clear();
    for (const QString& value : request.var_values)
        core::script_var_values << expand_repeat(value);
    while (core::script_var_values.size() < core::script_var_names.size())
        core::script_var_values << QString();
    if (request.files.size() == 1)
        core::base_file = request.files.first();

    QStringList present;
    for (const QString& file : request.files) {
        if (QFileInfo(file).isFile())
            present << file;
        else
            tell(result, "Input file not found: " + file);
    }
    if (present.size() < request.files.size())
        result.ok = false;
    if (!request.files.isEmpty() && present.isEmpty())
        return std::nullopt;
    const auto batches = plan_batches(int(present.size()), request.per_run);
    if (!batches) {
        tell(result, "Files at a time must be a whole number of 1 or more.");
        result.ok = false;
        return std::nullopt;
    }
    result.outputs.clear();
    QString next;
    QStringList continue_files;
    for (const batch& b : *batches) {
        if (b.count == 0 && !present.isEmpty())
            continue;
        core::input_files = present.mid(b.first, b.count);
        core::saved_files.clear();
        core::wait_flag = false;
        const run_outcome outcome = replay(path);
        ++result.runs;
        for (const QString& note : outcome.notes)
            tell(result, note);
        if (!outcome.opened) {
            result.ok = false;
            return std::nullopt;
        }
        if (outcome.failed) {
            result.ok = false;
            tell(result, failure_text(outcome));
            continue;
        }
        result.outputs << core::input_files;
        if (outcome.has_continue) {
            next = outcome.next_script;
            continue_files << outcome.continue_files;
        }
    }
    if (next.isEmpty())
        return std::nullopt;

    execute_request chained{.script = next.section('|', 0, 0),
                            .files = continue_files,
                            .per_run = next.section('|', 1, 1)};
    const QString chained_path = script_path(chained.script);
    if (script_name_problem(chained.script).isEmpty()) {
        if (const auto text = read_script(chained_path)) {
            chained.var_names = text->variables;
            for (const QString& name : text->variables)
                chained.var_values << value_of(name, request.var_names, request.var_values);
        }
    }
    return chained;
}

} // namespace

execute_result execute(const execute_request& request, const chain_hook& on_chain)
{
    execute_result result;
    QSet<QString> visited;
    std::optional<execute_request> current = request;
    while (current) {
        const QString name = current->script.toLower();
        if (visited.contains(name)) {
            tell(result, "The scripts chained by \"continue\" come back to \"" + current->script +
                             "\"; the chain was stopped there.");
            result.ok = false;
            break;
        }
        visited.insert(name);
        if (on_chain && current->script_file.isEmpty() && visited.size() > 1)
            on_chain(*current);
        current = run_one(*current, result);
    }
    for (const QString& text : result.messages)
        ui::message(text);
    return result;
}

} // namespace script
