/*
 * Writes the window's settings as one line of key~value| items under a line with the tool word,
 * and reads such a line back. Writing runs from write_settings_file through
 * settings_parameter_line, which refuses texts that the line's separators would break and says
 * where they are. Reading runs from read_settings_file, which hands over the undecoded line, to
 * settings_from_line, which splits it into items and decodes each value by its key. Separators
 * nest: | ends an item, ~ follows its key, # parts rows, and a tab or ^ parts cells. An escape
 * changed in the writer must change in the check and the reader too.
 */
#include "variable_data/settings_file.h"

#include "core/program_state.h"
#include "core/saved_file.h"

#include <QFileInfo>
#include <QSaveFile>

namespace vd {

namespace {

// Index of "Text" in field_column_names, the one field cell that is written with escapes.
constexpr int text_column = 7;

// Written as the file's first line; read_settings_file refuses a file that does not start with it,
// in any letter case.
const QString tool_word = QStringLiteral("variable_data");

// The Text cell's escapes, in the order they are written and read.
QString encode_text_cell(const QString& cell)
{
    QString s = cell;
    // The pair goes first: with the lone \r replaced before it, one line break would be written as
    // two escapes, ^1^^3^, instead of ^2^.
    s.replace(QLatin1String("\r\n"), QLatin1String("^2^"));
    s.replace(u'\r', QLatin1String("^1^"));
    s.replace(u'\n', QLatin1String("^3^"));
    s.replace(u'|', QLatin1String("&&"));
    s.replace(u'~', QLatin1String("^^"));
    return s;
}

// Read left to right, one escape at a time: "~1~" is written "^^1^^", which a
// replace-all of "^1^" first would turn into a line break.
QString decode_text_cell(const QString& cell)
{
    QString out;
    out.reserve(cell.size());
    const qsizetype n = cell.size();
    for (qsizetype p = 0; p < n;) {
        const QChar c = cell[p];
        // The three-character escape needs a digit in its middle, so it cannot be confused with
        // ^^: "^^1^^" reads as ~, 1, ~. A ^ or & that begins no escape is kept as it stands.
        if (c == u'^' && p + 2 < n && cell[p + 2] == u'^' && cell[p + 1] >= u'1' && cell[p + 1] <= u'3') {
            const char16_t kind = cell[p + 1].unicode();
            out += kind == u'1' ? QStringLiteral("\r") : kind == u'2' ? QStringLiteral("\r\n") : QStringLiteral("\n");
            p += 3;
        } else if (c == u'&' && p + 1 < n && cell[p + 1] == u'&') {
            out += u'|';
            p += 2;
        } else if (c == u'^' && p + 1 < n && cell[p + 1] == u'^') {
            out += u'~';
            p += 2;
        } else {
            out += c;
            ++p;
        }
    }
    return out;
}

QString shown(const QString& c)
{
    // Tabs and line breaks are put into words, since they would not be visible between quotes in a
    // message.
    if (c == QLatin1String("\t"))
        return QStringLiteral("a tab");
    if (c == QLatin1String("\r") || c == QLatin1String("\n"))
        return QStringLiteral("a line break");
    return u'"' + c + u'"';
}

// The first of the texts that the value holds, or the empty text.
QString first_held(const QString& value, std::initializer_list<const char*> texts)
{
    // When the value holds several of the texts, the order of the list decides which one the
    // message names.
    for (const char* t : texts)
        if (value.contains(QLatin1String(t)))
            return QLatin1String(t);
    return {};
}

QString refusal(const QString& where, const QString& what)
{
    // Gives for example: Row 2, column Type: "#" cannot be saved in a settings file.
    return where + u' ' + shown(what) + QStringLiteral(" cannot be saved in a settings file.");
}

QString check_field_cell(const QString& cell, int column)
{
    if (cell == QLatin1String("*"))
        return cell; // would read back as an empty cell
    // These cells are written without escapes, so a separator or line break in them would split
    // the line in the wrong place.
    if (column != text_column) {
        return first_held(cell, {"#", "\t", "|", "~", "\r", "\n"});
    }
    // Typed escapes are refused because they would read back as other characters; |, ~ and line
    // breaks are missing from the list because encode_text_cell handles them. The round trip below
    // catches what the list cannot: "^~" holds no escape, yet it is written "^^^" and reads back
    // as "~^".
    QString bad = first_held(cell, {"#", "\t", "^1^", "^2^", "^3^", "&&", "^^"});
    // An "&" before a "|" is written "&&&", which reads back as "|&"; what else does not
    // read back is a "^" next to an escape.
    if (bad.isEmpty() && decode_text_cell(encode_text_cell(cell)) != cell)
        bad = cell.contains(QLatin1String("&|")) ? QStringLiteral("&|") : QStringLiteral("^");
    return bad;
}

QList<QStringList> split_rows(const QString& value, QChar cell_separator, bool old_layout)
{
    QList<QStringList> rows;
    // Splitting an empty text gives one empty piece, which would become a blank row.
    if (value.isEmpty())
        return rows;
    for (const QString& row_text : value.split(u'#')) {
        // The row starts with all its cells empty, so a short row is padded, cells past the last
        // column are dropped, and a "*" only has to be skipped to stay empty.
        QStringList row(field_columns);
        const QStringList cells = row_text.split(cell_separator);
        for (int k = 0; k < field_columns && k < cells.size(); ++k) {
            const QString& cell = cells[k];
            if (cell == QLatin1String("*"))
                continue;
            // The old layout parts its cells with ^, so no escape there can contain one: ~ is
            // written $$, and the ^1^ to ^3^ line breaks do not exist.
            if (k != text_column)
                row[k] = cell;
            else if (old_layout)
                row[k] = QString(cell)
                             .replace(QLatin1String("&&"), QLatin1String("|"))
                             .replace(QLatin1String("$$"), QLatin1String("~"));
            else
                row[k] = decode_text_cell(cell);
        }
        rows << row;
    }
    return rows;
}

} // namespace

const QStringList& field_column_names()
{
    // A name's index is the index of its cell in a row, so the order here is part of the file
    // format.
    static const QStringList names = {"Type",    "X",    "Y",    "Align", "Angle", "Kern",
                                      "Leading", "Text", "Font", "Size",  "Color", "If"};
    return names;
}

QString settings_data::value(const QString& key) const
{
    // A key that is absent and one with an empty value both give the empty text.
    for (const auto& [k, v] : values)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

void settings_data::set(const QString& key, const QString& text)
{
    // A key already held in another letter case is overwritten and keeps its first spelling, so
    // set never adds a second entry that value could not reach.
    for (auto& [k, v] : values)
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = text;
            return;
        }
    values.append({key, text});
}

const QStringList& settings_keys()
{
    // The order is the one settings_parameter_line writes in, except for orientation and
    // konstants, which follow the loop there. A key added here is written and also accepted on
    // reading; unless it is added to the list in is_old_settings_key as well, it is accepted from
    // old lines too.
    static const QStringList keys = {"variable_box",
                                     "num_start",
                                     "digits",
                                     "skip",
                                     "of_pages",
                                     "prefix_text",
                                     "suffix_text",
                                     "group",
                                     "font_name",
                                     "text_color_picker",
                                     "text_col",
                                     "over_print",
                                     "fill_opacity",
                                     "stroke_color_picker",
                                     "stroke_col",
                                     "stroke_width",
                                     "use_as_template",
                                     "place_template",
                                     "pg_no",
                                     "qty_field_name",
                                     "multiples",
                                     "reverse",
                                     "start",
                                     "colrow",
                                     "layout",
                                     "auto_rotate",
                                     "sheetx",
                                     "sheety",
                                     "printx",
                                     "printy",
                                     "cols",
                                     "rows",
                                     "cardx",
                                     "cardy",
                                     "gutterx",
                                     "guttery",
                                     "marginl",
                                     "marginb",
                                     "cut_stack",
                                     "qty_per_file",
                                     "pg_set",
                                     "bleed",
                                     "reg_mark",
                                     "rm_width",
                                     "rm_height",
                                     "rm_offset",
                                     "rm_align",
                                     "rm_stroke",
                                     "var_start",
                                     "var_end",
                                     "missing_glyph",
                                     "ignore_linebreak",
                                     "pref_unit",
                                     "orientation",
                                     "konstants"};
    return keys;
}

bool is_settings_key(const QString& key)
{
    // Older lines also carry "data_heading" (the data file's first line a heading): the
    // question is asked at every pick now, so it is read and passed over. The data tab's
    // reading of the data file, the record filter and the numbering switches are the
    // window's own: a line that holds them is passed over there too.
    static const QStringList read_only = {"stroke_opacity", "data_heading"};
    return read_only.contains(key, Qt::CaseInsensitive) || settings_keys().contains(key, Qt::CaseInsensitive);
}

bool is_old_settings_key(const QString& key)
{
    // Old keys are found by exclusion: num_start is taken from an old line, while cut_stack is
    // passed over even if the line holds it.
    static const QStringList newer = {"qty_per_file",     "cut_stack",   "pg_set",      "rm_stroke", "missing_glyph",
                                      "ignore_linebreak", "orientation", "pref_unit", "data_heading"};
    return is_settings_key(key) && !newer.contains(key, Qt::CaseInsensitive);
}

parameter_line settings_parameter_line(const settings_data& settings)
{
    // After a refusal the line holds only what was built up to that point, so callers must look at
    // error before using it.
    parameter_line out;
    QString& line = out.line;

    QStringList rows;
    for (qsizetype r = 0; r < settings.variable_box.size(); ++r) {
        const QStringList& row = settings.variable_box[r];
        QStringList cells;
        for (int k = 0; k < field_columns; ++k) {
            // value(k) gives the empty text past the row's end, so a short row is still written
            // with every column.
            const QString cell = row.value(k);
            const QString bad = check_field_cell(cell, k);
            if (!bad.isEmpty()) {
                out.error = refusal(QStringLiteral("Row %1, column %2:").arg(r + 1).arg(field_column_names()[k]), bad);
                return out;
            }
            // A row with Type "a", an empty X and Text "b|c" starts with a, a tab and *, and its
            // Text goes out as b&&c.
            cells << (cell.isEmpty() ? QStringLiteral("*") : k == text_column ? encode_text_cell(cell) : cell);
        }
        rows << cells.join(u'\t');
    }
    line += QStringLiteral("variable_box~") + rows.join(u'#') + u'|';

    for (const QString& key : settings_keys()) {
        // These three are lists with fields of their own and are written outside this loop;
        // without the skip their keys would stand in the line twice.
        if (key == QLatin1String("variable_box") || key == QLatin1String("orientation") ||
            key == QLatin1String("konstants"))
            continue;
        const QString v = settings.value(key);
        // A "#" is allowed here, unlike in the lists, because these values are not split into
        // rows. A setting that was never set is still written, with an empty value.
        const QString bad = first_held(v, {"|", "~", "\r", "\n"});
        if (!bad.isEmpty()) {
            out.error = refusal(QStringLiteral("Setting %1:").arg(key), bad);
            return out;
        }
        line += key + u'~' + v + u'|';
    }

    for (qsizetype r = 0; r < settings.orientation.size(); ++r) {
        // The angles are joined with # and have no escapes, so a # inside one would read back as
        // two rows.
        const QString bad = first_held(settings.orientation[r], {"#", "|", "~", "\r", "\n"});
        if (!bad.isEmpty()) {
            out.error = refusal(QStringLiteral("Orientation row %1, column Angle:").arg(r + 1), bad);
            return out;
        }
    }
    line += QStringLiteral("orientation~") + settings.orientation.join(u'#') + u'|';

    QStringList konstants;
    for (qsizetype r = 0; r < settings.konstants.size(); ++r) {
        const konstant_row& k = settings.konstants[r];
        QString bad = first_held(k.name, {"^", "#", "|", "~", "\r", "\n"});
        QString column = QStringLiteral("Name");
        if (bad.isEmpty()) {
            // A ~ is allowed in a value because it is swapped for ` below; a ` typed by the user
            // would come back as ~, so it is refused. Names have no such swap, which is why their
            // list holds ~ instead.
            bad = first_held(k.value, {"^", "#", "|", "`", "\r", "\n"});
            column = QStringLiteral("Value");
        }
        if (!bad.isEmpty()) {
            out.error = refusal(QStringLiteral("Konstant row %1, column %2:").arg(r + 1).arg(column), bad);
            return out;
        }
        // Name A with value 5~6 is written A^5`6. Left as it was, the ~ would end the value early
        // in parse_parameter_line.
        konstants << k.name + u'^' + QString(k.value).replace(u'~', u'`');
    }
    line += QStringLiteral("konstants~") + konstants.join(u'#') + u'|';
    return out;
}

QString write_settings_file(const QString& path, const settings_data& settings)
{
    const parameter_line p = settings_parameter_line(settings);
    // Checked before the file is opened, so a refused setting leaves an existing file untouched.
    if (!p.error.isEmpty())
        return p.error;
    // Written beside the target and renamed over it when complete, with the line ends of
    // the program's other text files.
    QSaveFile file(path);
    const QByteArray bytes = (tool_word + QStringLiteral("\r\n") + p.line + QStringLiteral("\r\n")).toUtf8();
    // The order matters: the commit, which puts the new file in the target's place, is reached
    // only when the file opened and took every byte.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !core::commit_saved(file))
        return QStringLiteral("Unable to write ") + QFileInfo(path).fileName() + core::unsaved_suffix(file);
    return {};
}

QList<settings_item> parse_parameter_line(const QString& line)
{
    QList<settings_item> items;
    for (const QString& item : line.split(u'|')) {
        // The writer ends each item with |, so the split always leaves an empty last piece.
        if (item.isEmpty())
            continue;
        const qsizetype first = item.indexOf(u'~');
        if (first < 0) {
            // An item without ~ is a bare key with an empty value.
            items.append({item, QString()});
            continue;
        }
        const qsizetype second = item.indexOf(u'~', first + 1);
        // The value stops before a second ~, and the last member records that there was one:
        // "a~b~c" has first = 1 and second = 3, so the length is 1 and the item is a, b, true.
        // Without a second ~, the -1 takes all the rest.
        items.append({item.left(first), item.mid(first + 1, second < 0 ? -1 : second - first - 1), second >= 0});
    }
    return items;
}

QList<QStringList> decode_field_rows(const QString& value)
{
    return split_rows(value, u'\t', false);
}

QList<QStringList> decode_old_field_rows(const QString& value)
{
    return split_rows(value, u'^', true);
}

QList<konstant_row> decode_konstants(const QString& value)
{
    QList<konstant_row> rows;
    if (value.isEmpty())
        return rows;
    for (const QString& row : value.split(u'#')) {
        const QStringList parts = row.split(u'^');
        // value() gives the empty text for a missing part, so "A" reads as the name A without a
        // value; anything after a second ^ is dropped.
        rows.append({parts.value(0), parts.value(1).replace(u'`', u'~')});
    }
    return rows;
}

QStringList decode_orientation(const QString& value)
{
    // An empty value means no rows, where a plain split would give one empty angle.
    return value.isEmpty() ? QStringList() : value.split(u'#');
}

settings_file_text read_settings_file(const QString& path)
{
    settings_file_text out;
    const auto stream = core::text_file_stream::open_read(path);
    if (!stream) {
        out.error = QStringLiteral("Unable to read ") + QFileInfo(path).fileName();
        return out;
    }
    QString first = stream->read_line();
    // A byte order mark at the start would make the comparison with the tool word fail.
    if (first.startsWith(QChar(0xFEFF)))
        first.remove(0, 1);
    if (first.compare(tool_word, Qt::CaseInsensitive) != 0) {
        out.error = QStringLiteral("Invalid file.");
        return out;
    }
    // Only the second line is taken, and it is not decoded here: settings_from_line needs to be
    // told which layout it is in.
    out.parameter_line = stream->read_line();
    return out;
}

settings_data settings_from_line(const QString& line, bool old_layout)
{
    settings_data s;
    for (const settings_item& item : parse_parameter_line(line)) {
        const QString key = item.key.toLower();
        // Unknown keys are passed over without an error, so a line that holds other settings still
        // loads.
        if (old_layout ? !is_old_settings_key(key) : !is_settings_key(key))
            continue;
        // When a key appears twice the later item wins, for the lists as well as for the single
        // settings.
        if (key == QLatin1String("variable_box"))
            s.variable_box = old_layout ? decode_old_field_rows(item.value) : decode_field_rows(item.value);
        else if (key == QLatin1String("konstants"))
            s.konstants = decode_konstants(item.value);
        else if (key == QLatin1String("orientation"))
            s.orientation = decode_orientation(item.value);
        else
            s.set(key, item.value);
    }
    return s;
}

QList<QStringList> appended_field_rows(const QString& line)
{
    QList<QStringList> rows;
    // Rows from several variable_box items add up here, where settings_from_line would keep only
    // the last item's. Other settings in the line are ignored, and the cells are read in the
    // current, tab-separated layout.
    for (const settings_item& item : parse_parameter_line(line))
        if (item.key.compare(QLatin1String("variable_box"), Qt::CaseInsensitive) == 0)
            rows += decode_field_rows(item.value);
    return rows;
}

} // namespace vd
