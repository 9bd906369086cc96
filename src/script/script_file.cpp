/*
 * Reads, writes and checks the text lines that make up a script, and works out which files each
 * run takes. read_script pairs a step's word with its further line by asking is_bare_step, and
 * script_lines asks the same function when it lays the lines out again, so reading and writing
 * mirror each other. The description helpers turn line breaks into "|" for the file and back for
 * display. Nothing is remembered between calls, but script_path joins a name as given, so typed
 * names go through script_name_problem first.
 */
#include "script/script_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

#include "core/saved_file.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "dialogs/input_dialogs.h"

namespace script {

const QStringList& tool_words()
{
    static const QStringList words = {
        "ups",       "centre_pin",    "single_copy", "combine",      "split",      "join",      "tile",
        "add_text",  "scale",         "resize",      "page",         "blank_page", "signature", "duplicate",
        "rotate",    "ss_perfect",    "gang",        "shapes",       "jpeg_pdf",   "pdf_jpeg",  "opacity",
        "opa_marks", "variable_data", "blank_pdf",   "optimize_pdf",
    };
    return words;
}

bool is_tool_word(const QString& word)
{
    return tool_words().contains(word, Qt::CaseInsensitive);
}

bool is_former_step(const QString& word)
{
    // Scripts recorded by earlier versions of the program may still hold a "labels" step;
    // the label tool runs by hand only.
    return word.compare("labels", Qt::CaseInsensitive) == 0;
}

bool is_bare_step(const QString& word)
{
    // read_script and script_lines both rely on this list to know whether a second line follows. A
    // word added here would make the further lines of existing files read as step words.
    static const QStringList bare = {"save", "recall", "base", "new"};
    return bare.contains(word, Qt::CaseInsensitive);
}

bool is_step_word(const QString& word)
{
    static const QStringList others = {"wait", "info", "continue"};
    return is_tool_word(word) || is_bare_step(word) || others.contains(word, Qt::CaseInsensitive);
}

QString scripts_folder_path()
{
    const QString product = core::product_name.isEmpty() ? QString("Vexa PDF PRO") : core::product_name;
    return QDir(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(product))
        .filePath("scripts");
}

QString script_name_problem(const QString& name)
{
    if (name.isEmpty())
        return "Please type a name for the script.";
    // Without a separator no name reaches outside the scripts folder: "..", "v1..2" and a
    // name of blanks are file names like any other.
    static const QString forbidden = "/\\:*?\"<>|";
    // Line breaks and tabs are below 32, so a name also stays on one line when it goes into a
    // "continue" step.
    for (const QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 32)
            return "A script name cannot hold the character \"" + QString(c) + "\".";
    return {};
}

QString script_path(const QString& name)
{
    return QDir(scripts_folder_path()).filePath(name + ".sts");
}

bool is_record_line(const QString& line)
{
    // "a~1||b~2" passes because the empty middle item is skipped; "a~1|b" fails on "b".
    for (const QStringView item : QStringView(line).split(u'|'))
        if (!item.isEmpty() && !item.contains(u'~'))
            return false;
    return true;
}

QString script_text_problem(const QString& path, const QString& name)
{
    const auto in = core::text_file_stream::open_read(path);
    if (!in)
        return "Unable to open script file " + QFileInfo(path).fileName() + core::unreadable_suffix(path);
    if (in->is_utf16())
        return "The script \"" + name + "\" is UTF-16 text; scripts are UTF-8 text, so it holds no steps that can run.";
    return {};
}

bool holds_steps(const QString& path)
{
    const auto in = core::text_file_stream::open_read(path);
    while (in && !in->at_end())
        if (is_step_word(in->read_line()))
            return true;
    return false;
}

bool is_description_line(const QString& line)
{
    return line.section('~', 0, 0).compare("Description", Qt::CaseInsensitive) == 0;
}

QString description_of(const QString& line)
{
    return line.section('~', 1, 1);
}

QString description_to_line(const QString& text)
{
    QString line = text;
    // CR LF is replaced before the single characters, or one such line break would leave two "|".
    line.replace("\r\n", "|").replace('\r', '|').replace('\n', '|');
    return line;
}

QString description_to_rewritten_line(const QString& text)
{
    QString line = text;
    // "a", a blank line and "b" become "a||||b" and then "a||b", so a blank line survives the
    // folding.
    line.replace("\r\n", "||").replace('\r', "||").replace('\n', "||");
    return line.replace("||", "|");
}

QString line_to_text(const QString& line)
{
    QString text = line;
    return text.replace(QStringLiteral("|"), QStringLiteral("\n\r"));
}

QString description_to_text(const QString& line)
{
    QString text = line;
    return text.replace(u'|', QStringLiteral("\r\n"));
}

std::optional<script_text> read_script(const QString& path)
{
    const auto in = core::text_file_stream::open_read(path);
    if (!in)
        return std::nullopt;
    script_text script;
    while (!in->at_end()) {
        const QString line = in->read_line();
        // Looked for only where a step word is due: a further line has already been consumed with
        // its word, so one that begins with "Description~" stays a parameter.
        if (is_description_line(line)) {
            script.has_description = true;
            script.description = description_of(line);
            continue;
        }
        script_step step{line, {}};
        // A word that ends the file keeps an empty further line instead of reading past the end.
        if (!is_bare_step(line) && !in->at_end()) {
            step.line = in->read_line();
            for (const QString& name : dialogs::variable_names(step.line))
                if (!script.variables.contains(name, Qt::CaseInsensitive))
                    script.variables << name;
        }
        script.steps << step;
    }
    in->close();
    return script;
}

QStringList script_lines(const QString& description_line, const QList<script_step>& steps)
{
    QStringList lines;
    if (!description_line.isEmpty())
        lines << description_line;
    for (const script_step& step : steps) {
        lines << step.word;
        // An empty further line is written too; without it the next step's word would be read back
        // as this step's parameter.
        if (!is_bare_step(step.word))
            lines << step.line;
    }
    return lines;
}

bool write_lines(const QString& path, const QStringList& lines)
{
    const auto out = core::text_file_stream::open_write(path);
    if (!out)
        return false;
    for (const QString& line : lines)
        out->write_line(line);
    return out->close();
}

QString expand_repeat(const QString& value)
{
    if (!value.startsWith("repeat(", Qt::CaseInsensitive))
        return value;
    // 7 is the length of "repeat(". "repeat(ab,3)" gives the argument "ab,3" and then "ab,ab,ab";
    // without a closing bracket the rest of the value is the argument.
    const qsizetype close = value.indexOf(')', 7);
    const QString argument = close < 0 ? value.mid(7) : value.mid(7, close - 7);
    const QString text = argument.section(',', 0, 0);
    const double count = core::number_value(argument.section(',', 1, 1));
    QStringList copies;
    // The count is compared as a fraction, so 2.5 gives two copies and a count below 1 an empty
    // text; 100000 caps the loop.
    for (int i = 1; i <= count && i <= 100000; ++i)
        copies << text;
    return copies.join(',');
}

QList<batch> plan_batches(int files, const QString& per_run)
{
    QList<batch> runs;
    if (per_run.isEmpty()) {
        runs.append({0, files});
        return runs;
    }
    const double n = core::number_value(per_run);
    // Written as a negation so that a NaN is refused along with 0 and negative numbers.
    if (!(n > 0))
        return runs;
    // A list of billions of runs (a tiny fraction per run) would exhaust the memory.
    constexpr double most_runs = 100000;
    // Ten files at "3" give trunc(3.33) = 3 runs starting at rows 0, 3 and 6; row 9 is left over.
    const double count = std::min(std::trunc(files / n), most_runs);
    // count >= 1 only when n <= files, so the whole part fits.
    const int size = count >= 1 ? int(std::floor(n)) : 0;
    for (int b = 0; b < int(count); ++b)
        runs.append({b * size, size});
    return runs;
}

} // namespace script
