#pragma once
// Reading records from data files: five encodings, any field separator or
// comma-separated lines with quotes, an optional heading line, several lines per
// record and grouping by a key field. Also the sort of the records and the other
// small text-file readers of the data tab.
#include "variable_data/record_list.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vd {

/// The entries of the encoding menus, in menu order: "UTF8", "UTF16", "ASCII",
/// "MacRoman", "WindowsLatin1".
const QStringList& encoding_names();

/// Decodes file contents in the named encoding (an unknown name reads as UTF-8), or in the
/// one a byte-order mark they begin with names where it contradicts it.
QString decode_text(const QByteArray& bytes, const QString& encoding);

/// Lines of a text; CR, LF and CR LF end a line; a final line end adds no empty line.
QStringList text_lines(const QString& text);

/// One comma-separated line as TAB-separated fields; the quote is '"' when text_sep is
/// exactly '"', otherwise the apostrophe. A quoted field cannot span lines.
QString csv_to_tsv(const QString& line, const QString& text_sep);

/// A line in the record store's form: unchanged for an empty separator, csv_to_tsv for
/// ",", otherwise every occurrence of the separator becomes one TAB.
QString convert_line(const QString& line, const QString& field_sep, const QString& text_sep);

/// "[" held as "((" and "]" as "))", so that a value never forms a field marker.
QString escape_brackets(const QString& record);

/// The most fields a line or record of a data file may have (a spreadsheet has at most
/// 16,384 columns): each field of a record is a text of its own when a card is drawn, and
/// each column a name of the heading. A file with a wider one is refused, the line named.
inline constexpr qsizetype max_record_fields = 65536;

struct data_read_options {
    QString encoding = QStringLiteral("UTF8");
    QString field_sep;
    QString text_sep;
    QString group = QStringLiteral("1");
    /// Asked before each piece of the file is read; once it says true the read is given
    /// up (data_read_result::stopped), so that a window reading a large file hears that the
    /// program is to end.
    std::function<bool()> stop{};
};

/// Asked once per read with the converted first line, CR and "Is this a heading ?";
/// true for Yes.
using heading_question = std::function<bool(const QString& question)>;

struct data_read_result {
    QString error;   // shown to the user; nothing was read
    QString message; // shown after a grouped read ("Maximum Lines : 3")
    QStringList head;
    record_list filedata;
    bool stopped = false; // the stop asked ended the read: nothing was read, nothing to tell
};

/// "Invalid group info" when a "*" has nothing before or after it, else empty.
QString check_group_text(const QString& group);

/// Plain reader: one line per record, or L lines when the group text begins with L >= 2.
data_read_result read_data_file(const QString& path, const data_read_options& options, const heading_question& ask);

/// Grouping reader: "N*F" joins consecutive lines with the same key field F, at most N
/// (N < 1: no limit); "N" joins every N lines.
data_read_result group_data_file(const QString& path, const data_read_options& options, const heading_question& ask);

/// The reader the data tab's select button uses: plain for the group text "1",
/// grouping otherwise.
data_read_result read_records(const QString& path, const data_read_options& options, const heading_question& ask);

/// Sorts records by "field[,pad];field[,pad]…" keys and appends each key as a last field
/// named "sort_column".
void sort_records(QStringList& head, QStringList& filedata, const QString& sort_fields);
void sort_records(QStringList& head, record_list& filedata, const QString& sort_fields);

/// The end marker that goes with a start marker: reversed, with "(", "{", "[" closed.
QString mirror_marker(const QString& start);

/// The first line of a text file without a byte-order mark; nullopt when unreadable.
std::optional<QString> read_first_line(const QString& path, const QString& encoding);

} // namespace vd
