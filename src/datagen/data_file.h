#pragma once
// Reading and writing the data files of the data generator.
//
// A data file is plain text, one record per line, fields separated by TAB. Lines read
// end at CR LF, LF or a lone CR and do not include the line end; a line end at the very
// end of a file starts no further line. Lines are kept as the bytes that were read:
// no text encoding is converted, so what is read is written back unchanged; only a file
// that begins with a UTF-16 or UTF-32 byte-order mark (a spreadsheet's "Unicode text"),
// whose bytes are no lines of text, is read as the text it holds, in UTF-8. Texts typed
// into the window (prefix, suffix, field name) are written as UTF-8.
//
// Every output is written to a temporary file in the target's folder and renamed over
// the target only when complete: a failed run never leaves a truncated file and never
// loses the file that was there before.
#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringDecoder>

#include <functional>
#include <memory>
#include <optional>

#include "toolkit/reporter.h"

namespace datagen {

/// What an operation reports. `ok` is true when its output was written. `message` is the
/// text to show in a message box: the report after a complete run, the reason after a
/// refused or failed one; an empty message means nothing is to be shown.
struct result {
    bool ok = false;
    QString message;
};

/// How an operation reaches the user while it runs: the kit's reporter. Its question is
/// asked through ask() (an unanswered one counts as "No"); progress is records, lines or
/// files done so far, and the total when it is known (else -1). Its cancel_check is asked
/// where progress is shown and once more before an output is put in place: once it says
/// true the operation gives up (stopped()), its outputs are not written.
using reporter = toolkit::reporter;

/// What an operation given up at the reporter's cancel returns: nothing written, nothing
/// to tell.
inline result stopped()
{
    return {false, {}};
}

/// Streams the lines of a text file, one at a time.
class line_reader {
public:
    explicit line_reader(const QString& path);
    bool is_open() const { return file_.isOpen(); }
    /// True when no byte is left to read (also for a file that could not be opened).
    bool at_end();
    /// The next line without its line end; the empty line when nothing is left.
    QByteArray read_line();
    /// Starts again from the first line.
    void rewind();

private:
    bool fill();
    void start();

    QFile file_;
    std::optional<QStringDecoder> decoder_; // a UTF-16 or UTF-32 file's, from its mark
    QByteArray buffer_;
    qsizetype pos_ = 0;
};

/// Writes one output file atomically. Until `commit` succeeds the target is untouched.
class data_writer {
public:
    explicit data_writer(const QString& path);
    ~data_writer();
    data_writer(const data_writer&) = delete;
    data_writer& operator=(const data_writer&) = delete;

    /// Opens the temporary file. False when it cannot be created (see `error`).
    bool open();
    /// Starts the output with the whole content of an existing file, byte for byte
    /// (for appending to a file). A missing file adds nothing and is no error.
    bool copy_from(const QString& path);
    void write(const QByteArray& bytes);
    void write(const QString& text) { write(text.toUtf8()); }
    /// The line end written between lines: CR LF.
    void line_end() { write(QByteArrayLiteral("\r\n")); }
    /// Finishes the file and renames it over the target.
    bool commit();
    /// Why opening, copying or committing failed.
    QString error() const { return error_; }

private:
    void flush();

    QSaveFile file_;
    QByteArray buffer_;
    QString error_;
};

/// The name of a file without its folder.
QString file_name(const QString& path);
/// A file's name up to its first "." (the whole name when it holds none): cards.2024.txt
/// gives cards.
QString base_name(const QString& path);
/// True when the text holds nothing but blanks, tabs, carriage returns and line feeds.
bool is_blank(const QByteArray& text);
/// The number a field's text begins with, cut toward zero to a whole number (0 when the
/// text does not begin with a number; limited to the range of a 64-bit integer).
qint64 whole_number(const QString& text);
/// A number cut toward zero to a whole number, limited to the range of a 64-bit integer.
qint64 whole_value(double value);
/// A number written with a pattern of `zeros` zeros: rounded to a whole number and
/// padded on the left with zeros to at least that many digits (42 with 4 gives 0042,
/// 1234 with 3 gives 1234, -5 with 3 gives -005).
QString format_with_zeros(double value, qint64 zeros);
/// A whole number padded on the left with zeros to at least `zeros` digits.
QString pad_with_zeros(qint64 value, qint64 zeros);
/// The message of a failed write: "Unable to write " and the file's name, with the reason.
QString write_failure(const QString& path, const QString& reason);

} // namespace datagen
