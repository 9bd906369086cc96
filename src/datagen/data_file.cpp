#include "datagen/data_file.h"

#include "core/saved_file.h"
#include "core/text_helpers.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace datagen {

namespace {
constexpr qsizetype read_chunk = 1 << 16;
constexpr qsizetype write_chunk = 1 << 16;
} // namespace

line_reader::line_reader(const QString& path) : file_(path)
{
    if (file_.open(QIODevice::ReadOnly))
        start();
}

// Looks for the byte-order mark of a Unicode encoding whose line ends are not single bytes.
void line_reader::start()
{
    decoder_.reset();
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(file_.peek(4));
    if (marked && *marked != QStringConverter::Utf8)
        decoder_.emplace(*marked); // it skips the mark
}

bool line_reader::fill()
{
    if (pos_ < buffer_.size())
        return true;
    if (!file_.isOpen())
        return false;
    pos_ = 0;
    if (!decoder_) {
        buffer_ = file_.read(read_chunk);
        return !buffer_.isEmpty();
    }
    // A read may end inside a character: the decoder keeps its start for the next.
    buffer_.clear();
    while (buffer_.isEmpty()) {
        const QByteArray chunk = file_.read(read_chunk);
        if (chunk.isEmpty())
            return false;
        buffer_ = QString(decoder_->decode(chunk)).toUtf8();
    }
    return true;
}

bool line_reader::at_end()
{
    return !fill();
}

QByteArray line_reader::read_line()
{
    QByteArray line;
    while (fill()) {
        const char* data = buffer_.constData();
        const qsizetype size = buffer_.size();
        qsizetype i = pos_;
        while (i < size && data[i] != '\r' && data[i] != '\n')
            ++i;
        line.append(data + pos_, i - pos_);
        pos_ = i;
        if (i == size)
            continue;
        const char end = data[i];
        ++pos_;
        // A CR LF pair is one line end, also when the pair straddles two reads.
        if (end == '\r' && fill() && buffer_[pos_] == '\n')
            ++pos_;
        return line;
    }
    return line;
}

void line_reader::rewind()
{
    buffer_.clear();
    pos_ = 0;
    if (file_.isOpen() && file_.seek(0))
        start();
}

data_writer::data_writer(const QString& path) : file_(path) {}

data_writer::~data_writer()
{
    if (file_.isOpen())
        file_.cancelWriting();
}

bool data_writer::open()
{
    if (!file_.open(QIODevice::WriteOnly)) {
        error_ = write_failure(file_.fileName(), file_.errorString());
        return false;
    }
    return true;
}

bool data_writer::copy_from(const QString& path)
{
    QFile source(path);
    if (!source.exists())
        return true;
    if (!source.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("Unable to read ") + file_name(path) + QStringLiteral(" : ") + source.errorString();
        return false;
    }
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(write_chunk);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            error_ = QStringLiteral("Unable to read ") + file_name(path) + QStringLiteral(" : ") + source.errorString();
            return false;
        }
        write(chunk);
    }
    return true;
}

void data_writer::write(const QByteArray& bytes)
{
    buffer_ += bytes;
    if (buffer_.size() >= write_chunk)
        flush();
}

void data_writer::flush()
{
    if (!buffer_.isEmpty() && file_.isOpen())
        file_.write(buffer_);
    buffer_.clear();
}

bool data_writer::commit()
{
    flush();
    if (!core::commit_saved(file_)) {
        error_ = write_failure(file_.fileName(), file_.errorString());
        return false;
    }
    return true;
}

QString file_name(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString base_name(const QString& path)
{
    const QString name = file_name(path);
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

bool is_blank(const QByteArray& text)
{
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

qint64 whole_number(const QString& text)
{
    return whole_value(core::number_value(text));
}

qint64 whole_value(double value)
{
    const double whole = std::trunc(value);
    constexpr double limit = 9.2e18;
    if (std::isnan(whole))
        return 0;
    if (whole >= limit)
        return std::numeric_limits<qint64>::max();
    if (whole <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(whole);
}

namespace {
QString padded(QString digits, bool negative, qint64 zeros)
{
    if (zeros > digits.size())
        digits.prepend(QString(zeros - digits.size(), u'0'));
    return negative ? QStringLiteral("-") + digits : digits;
}
} // namespace

QString format_with_zeros(double value, qint64 zeros)
{
    const double rounded = std::round(value);
    if (std::fabs(rounded) < 9.0e18)
        return pad_with_zeros(static_cast<qint64>(rounded), zeros);
    return padded(QString::number(std::fabs(rounded), 'f', 0), rounded < 0, zeros);
}

QString pad_with_zeros(qint64 value, qint64 zeros)
{
    // The magnitude as unsigned, so that the smallest 64-bit value has one too.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    return padded(QString::number(magnitude), value < 0, zeros);
}

QString write_failure(const QString& path, const QString& reason)
{
    return QStringLiteral("Unable to write ") + file_name(path) + QStringLiteral(" : ") + reason;
}

} // namespace datagen
