#pragma once
// Script files: where they live, the lines of a script, and the small rules that
// the runner, the script window and the recorder share.
//
// A script is a text file "<name>.sts" in the "scripts" folder of the data
// folder. Its lines: an optional description line "Description~text" (any letter
// case, "|" for a line break), then steps. A step is its word on a line; every
// word but "save", "recall", "base" and "new" is followed by one further line: a
// tool's record line, a "wait" or "info" message ("|" for a line break), or a
// "continue" line "name|files at a time".
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace script {

/// The 25 step words of the tools, in lower case.
const QStringList& tool_words();
/// True for a tool's step word (letter case ignored; blanks around it do not match).
bool is_tool_word(const QString& word);
/// True for a word that earlier versions recorded as a step and that is no step now
/// ("labels"): the runner passes it and its record line over and says so.
bool is_former_step(const QString& word);
/// True for "save", "recall", "base" and "new", the steps without a further line.
bool is_bare_step(const QString& word);
/// True for every word the runner acts on: tool words, "wait", "info",
/// "continue" and the bare steps.
bool is_step_word(const QString& word);

/// The data folder's "scripts" folder.
QString scripts_folder_path();
/// Why a script name cannot be used ("" when it can): an empty name, a name with a
/// path separator, a name that is or holds "..", or characters a file name cannot hold.
QString script_name_problem(const QString& name);
/// The file of the script `name` in the scripts folder.
QString script_path(const QString& name);

/// True when the line can be a tool's record line: empty, or items "key~value"
/// separated by "|". An item without its "~" is what is left of a line cut short,
/// or a line that is no record at all.
bool is_record_line(const QString& line);

/// Why the script file cannot be read as a script ("" when it can): it does not open,
/// or it is UTF-16 text. `name` is the script's name as the user gave it.
QString script_text_problem(const QString& path, const QString& name);
/// True when the script file holds at least one step word.
bool holds_steps(const QString& path);

/// True when the line is a description line: its text before the first "~" (the whole
/// line when it has none) is "Description" in any letter case.
bool is_description_line(const QString& line);
/// The description of a description line: the text between its first and second "~".
QString description_of(const QString& line);
/// A description as one line: each line break (CR LF, CR or LF) becomes "|".
QString description_to_line(const QString& text);
/// A description as the rewrite of a script stores it: each line break becomes "||",
/// then each "||" becomes "|" in one pass from the left, so a line break and a typed
/// "|" beside it, or a typed "||", fold into one "|" ("a||b" is written "a|b").
QString description_to_rewritten_line(const QString& text);
/// A message line for showing: each "|" becomes a line feed and a carriage return.
QString line_to_text(const QString& line);
/// A description line as the editor's description shows it: each "|" becomes CR LF.
QString description_to_text(const QString& line);

struct script_step {
    QString word;
    QString line; // the further line; empty for the bare steps
};

/// A script as the editor holds it.
struct script_text {
    bool has_description = false;
    QString description; // as written, "|" for line breaks (the last description line)
    QList<script_step> steps;
    QStringList variables; // names in "{...}" of the further lines, each once (case ignored)
};

/// Reads a script file; nothing when it cannot be read.
std::optional<script_text> read_script(const QString& path);

/// The lines of a script: `description_line` first unless it is empty, then every
/// step's word and, for all but the bare steps, its further line (also when empty).
QStringList script_lines(const QString& description_line, const QList<script_step>& steps);

/// Writes lines (CR LF ends) to a file through a temporary file that replaces it only
/// when complete. False when the file could not be written; the old file is then kept.
bool write_lines(const QString& path, const QStringList& lines);

/// A variable value as Execute gives it to the script: "repeat(text,count)" (the
/// word in any letter case) becomes text written count times joined by ","; any
/// other value is kept.
QString expand_repeat(const QString& value);

/// One run of the script: `count` files of the list from row `first`.
struct batch {
    int first = 0;
    int count = 0;
};

/// The runs of one Execute over `files` rows: all in one run when `per_run` is
/// empty. Otherwise its leading number n says how many: files / n runs (the quotient
/// cut to a whole number), each of the whole part of n files from where the last one
/// stopped, so the files left over after the last run are not run. "2.5" over five
/// files gives two runs of two; "0.5" gives ten runs of no file; 0, a negative value
/// or a text that is no number gives no run.
QList<batch> plan_batches(int files, const QString& per_run);

} // namespace script
