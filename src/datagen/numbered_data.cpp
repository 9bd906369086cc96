#include "datagen/numbered_data.h"

#include "core/text_helpers.h"
#include "datagen/calendar_data.h"
#include "datagen/random_codes.h"

#include <QSet>

#include <cmath>
#include <memory>
#include <optional>

// Both generators share one frame: refuse what cannot be met before anything is written;
// open the merge input (the chosen file itself: the output is written to a temporary file
// and renamed over it only at the end, so the old lines stay readable until then and
// survive any failure); open the output, starting with the old content for "Add Rows";
// write the heading; write the records; commit.

namespace datagen {

namespace {

// In a merge run the end of the merged file ends the run, not the count.
constexpr double merge_limit = 999999999;
// Digits beyond this would make each record a text of that many zeros.
constexpr double most_digits = 1000;
// The largest number of digits a random range number can have (the range must fit 64 bits).
constexpr qint64 most_range_digits = 18;
constexpr qint64 progress_step = 4096;

bool merging(const numbered_settings& s)
{
    return s.add_column || s.add_to_data;
}

QByteArray utf8_characters_joined(const QString& text, char separator)
{
    QByteArray cells;
    bool first = true;
    for (const char32_t c : text.toUcs4()) {
        if (!first)
            cells += separator;
        first = false;
        cells += QString::fromUcs4(&c, 1).toUtf8();
    }
    return cells;
}

qint64 count_lines(const QString& path)
{
    line_reader reader(path);
    qint64 lines = 0;
    while (!reader.at_end()) {
        reader.read_line();
        ++lines;
    }
    return lines;
}

// The output of one run: the merge input, the output file, the record forms.
class run_frame {
public:
    run_frame(const numbered_settings& settings, const QString& path, const reporter& report)
        : s_(settings), path_(path), out_(path), report_(report)
    {
    }

    // Steps before the records: merge input, output, heading. Empty on success.
    std::optional<QString> open()
    {
        if (merging(s_)) {
            merge_ = std::make_unique<line_reader>(path_);
            if (!merge_->is_open())
                return QStringLiteral("Unable to read ") + file_name(path_) + QStringLiteral(".");
        }
        if (!out_.open())
            return out_.error();
        if (s_.add_rows) {
            if (!out_.copy_from(path_))
                return out_.error();
            out_.line_end();
        }
        if (!s_.field_name.isEmpty()) {
            if (s_.add_column) {
                out_.write(merge_->read_line());
                out_.write(QByteArrayLiteral("\t"));
            }
            out_.write(s_.field_name);
            out_.line_end();
        }
        return std::nullopt;
    }

    data_writer& out() { return out_; }
    bool merge_run() const { return merge_ != nullptr; }

    // Writes one record in its form. False when a merge run has used the file's last line.
    bool put(const QString& text)
    {
        if (merge_) {
            out_.write(merge_->read_line());
            if (s_.add_column)
                out_.write(QByteArrayLiteral("\t"));
            out_.write(text);
            return !merge_->at_end();
        }
        if (s_.digit_column)
            out_.write(utf8_characters_joined(text, '\t'));
        else
            out_.write(text);
        return true;
    }

    // Puts the output in place, unless the run was cancelled.
    result finish(bool with_message)
    {
        merge_.reset();
        if (report_.cancelled())
            return stopped();
        if (!out_.commit())
            return {false, out_.error()};
        return {true, with_message ? QStringLiteral("Data file ") + file_name(path_) + QStringLiteral(" created.")
                                   : QString()};
    }

private:
    const numbered_settings& s_;
    QString path_;
    data_writer out_;
    const reporter& report_;
    std::unique_ptr<line_reader> merge_;
};

std::optional<QString> digits_refusal(double digits)
{
    if (digits > most_digits)
        return QStringLiteral("Digits should not be more than %1.").arg(most_digits);
    return std::nullopt;
}

QString record_text(const numbered_settings& s, double digits, qint64 zeros, double n)
{
    if (digits == 0)
        return s.num_prefix + s.num_suffix;
    return s.num_prefix + format_with_zeros(n, zeros) + s.num_suffix;
}

// How many records a run makes: Count, or in a merge run one per line left in the file
// after the heading (at least one).
qint64 records_asked(const numbered_settings& s, const QString& path, double limit)
{
    if (!merging(s))
        return limit >= 1 ? whole_value(limit) : 0;
    qint64 lines = count_lines(path);
    if (s.add_column && !s.field_name.isEmpty() && lines > 0)
        --lines;
    return std::max<qint64>(1, lines);
}

code_settings random_code_settings(const numbered_settings& s, double digits)
{
    code_settings codes;
    codes.random_numbers = s.random_numbers;
    codes.unique_digits = s.unique_digits;
    codes.length = whole_value(digits);
    codes.zeros = codes.length;
    codes.lower = whole_number(s.start_num);
    // The largest number of that many digits: "9" written Digits times.
    qint64 upper = 0;
    for (qint64 i = 0; i < std::min(codes.length, most_range_digits); ++i)
        upper = upper * 10 + 9;
    codes.upper = upper;
    return codes;
}

std::optional<QString> random_refusal(const numbered_settings& s, const QString& path, double digits, double limit,
                                      const code_maker& maker)
{
    if (s.random_numbers && !s.unique_digits && std::trunc(digits) > most_range_digits)
        return QStringLiteral("Random numbers can have at most %1 digits.").arg(most_range_digits);
    if (const auto refused = maker.refusal())
        return refused;
    if (s.unique) {
        const qint64 asked = records_asked(s, path, limit);
        const qint64 possible = maker.distinct_codes();
        if (asked > possible)
            return QStringLiteral("Only %1 different codes can be made with these settings; %2 are asked for.")
                .arg(possible)
                .arg(asked);
    }
    return std::nullopt;
}

void write_sequential(run_frame& frame, const numbered_settings& s, double digits, qint64 zeros, double limit,
                      const reporter& report)
{
    const double start = core::number_value(s.start_num);
    const double repeat_each = core::number_value(s.repeat_each);
    const double repeat_after = core::number_value(s.repeat_after);
    double n = start - 1;
    double countdown = 0;
    double since = 0;
    const qint64 total = frame.merge_run() ? -1 : records_asked(s, {}, limit);
    for (double k = 1; k <= limit; k += 1) {
        if (countdown == 0) {
            n += 1;
            countdown = repeat_each + 1;
        }
        countdown -= 1;
        if (k > 1)
            frame.out().line_end();
        const bool more = frame.put(record_text(s, digits, zeros, n));
        since += 1;
        if (since == repeat_after) {
            n = start - 1;
            since = 0;
            countdown = 0;
        }
        const qint64 done = whole_value(k);
        if (done % progress_step == 0) {
            report.show_progress(done, total);
            if (report.cancelled())
                return;
        }
        if (!more)
            break;
    }
}

void write_random(run_frame& frame, const numbered_settings& s, code_maker& maker, double limit, const reporter& report)
{
    QSet<QString> used;
    const qint64 total = frame.merge_run() ? -1 : records_asked(s, {}, limit);
    for (double k = 1; k <= limit; k += 1) {
        QString code = maker.get_number();
        if (s.unique) {
            while (used.contains(code))
                code = maker.get_number();
            used.insert(code);
        }
        if (k > 1)
            frame.out().line_end();
        const bool more = frame.put(s.num_prefix + code + s.num_suffix);
        const qint64 done = whole_value(k);
        if (done % progress_step == 0) {
            report.show_progress(done, total);
            if (report.cancelled())
                return;
        }
        if (!more)
            break;
    }
}

} // namespace

bool uses_skip_generator(const numbered_settings& settings)
{
    return core::number_value(settings.skip_after) > 0;
}

result generate_data(const numbered_settings& s, const QString& path, core::random_source& source,
                     const reporter& report)
{
    const double digits = core::number_value(s.no_digits);
    const double limit = merging(s) ? merge_limit : core::number_value(s.num_count);
    const bool random = s.random_numbers || s.random_alpha;

    // Everything that cannot be met is refused before the file is touched.
    if (s.calendar) {
        if (merging(s))
            return {false, QStringLiteral("A calendar cannot be added to an existing data file: "
                                          "untick Add Column and Add to Data.")};
        if (const auto refused = calendar_refusal(s.num_prefix, s.num_suffix))
            return {false, *refused};
    } else if (const auto refused = digits_refusal(digits)) {
        return {false, *refused};
    }
    const code_settings codes = random_code_settings(s, digits);
    code_maker maker(codes, source);
    if (!s.calendar && random)
        if (const auto refused = random_refusal(s, path, digits, limit, maker))
            return {false, *refused};

    run_frame frame(s, path, report);
    if (const auto failed = frame.open())
        return {false, *failed};
    if (s.calendar) {
        write_calendar(frame.out(), s.num_prefix, s.num_suffix, report);
        return frame.finish(false);
    }
    if (random)
        write_random(frame, s, maker, limit, report);
    else
        write_sequential(frame, s, digits, codes.zeros, limit, report);
    return frame.finish(true);
}

result generate_skip_data(const numbered_settings& s, const QString& path, const reporter& report)
{
    const double digits = core::number_value(s.no_digits);
    const double limit = merging(s) ? merge_limit : core::number_value(s.num_count);
    const bool random = s.random_numbers || s.random_alpha;
    const double skip = core::number_value(s.skip);
    const double after = core::number_value(s.skip_after);

    if (const auto refused = digits_refusal(digits))
        return {false, *refused};
    if (random && merging(s))
        return {false,
                QStringLiteral("Random codes cannot be generated with a skip; the data file is left as it was.")};
    // Each group writes at least one number; when a gap takes back as many as a group
    // writes, the position never reaches Count.
    const double per_group = after >= 1 ? std::floor(after) : 1;
    if (!merging(s) && !random && per_group + skip <= 0 && limit >= 1)
        return {
            false,
            QStringLiteral("Skip should be more than -%1: the numbering would never reach the Count.").arg(per_group)};

    run_frame frame(s, path, report);
    if (const auto failed = frame.open())
        return {false, *failed};
    if (!random) {
        const qint64 zeros = whole_value(digits);
        const qint64 total = merging(s) ? -1 : records_asked(s, {}, limit);
        double n = core::number_value(s.start_num) - 1;
        double g = 0;
        double p = 1;
        qint64 written = 0;
        while (p <= limit) {
            g += 1;
            if (g > after) {
                p += skip;
                n += skip;
                g = 1;
                if (p > limit)
                    break;
            }
            n += 1;
            if (p > 1)
                frame.out().line_end();
            const bool more = frame.put(record_text(s, digits, zeros, n));
            if (++written % progress_step == 0) {
                report.show_progress(whole_value(p), total);
                if (report.cancelled())
                    break;
            }
            if (!more)
                break;
            p += 1;
        }
    }
    return frame.finish(true);
}

} // namespace datagen
