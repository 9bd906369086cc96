/*
 * Turns a set of code settings into random values, one per call, and works out beforehand whether
 * and how many different ones exist. The three public methods take the same branch first: a number
 * from a range, or a code built character by character. refusal() has to come back empty before
 * the other two are used, because the count and the redraw loops rely on the limits it checks.
 * Apart from the settings copied at construction, the only state is the caller's random source,
 * which must outlive the object.
 */
#include "datagen/random_codes.h"

#include "datagen/data_file.h"

#include <limits>

namespace datagen {

namespace {
constexpr qint64 digit_count = 10;
constexpr qint64 mixed_count = 36;
constexpr qint64 most = std::numeric_limits<qint64>::max();

qint64 saturating_multiply(qint64 a, qint64 b)
{
    qint64 product = 0;
    // The builtin reports an overflow instead of wrapping, so a count too large for 64 bits
    // becomes `most`.
    return __builtin_mul_overflow(a, b, &product) ? most : product;
}

// Codes of `length` characters drawn from `set` characters, with or without repeats.
qint64 arrangements(qint64 set, qint64 length, bool distinct)
{
    qint64 total = 1;
    // Two mixed characters give 36 * 36 = 1296 codes, or 36 * 35 = 1260 without repeats. The test
    // on `total` ends the loop once the count is saturated.
    for (qint64 i = 0; i < length && total < most; ++i)
        total = saturating_multiply(total, distinct ? set - i : set);
    return total;
}
} // namespace

code_maker::code_maker(const code_settings& settings, core::random_source& source)
    : settings_(settings), source_(source)
{
}

std::optional<QString> code_maker::refusal() const
{
    const bool range = settings_.random_numbers && !settings_.unique_digits;
    if (range) {
        if (settings_.lower > settings_.upper)
            return QStringLiteral("The Start Number is larger than the largest number of %1 digits.")
                .arg(settings_.zeros);
        return std::nullopt;
    }
    if (!settings_.unique_digits)
        return std::nullopt;
    const qint64 set = settings_.random_numbers ? digit_count : mixed_count;
    if (settings_.length > set)
        return QStringLiteral("A code of %1 characters cannot be made without repeating a character: "
                              "there are only %2 different characters.")
            .arg(settings_.length)
            .arg(set);
    return std::nullopt;
}

qint64 code_maker::distinct_codes() const
{
    if (settings_.random_numbers && !settings_.unique_digits) {
        qint64 span = 0;
        // From 1 to 9999 the span is 9998, so 9999 codes. A span equal to `most` is caught here
        // because adding 1 would overflow.
        if (__builtin_sub_overflow(settings_.upper, settings_.lower, &span) || span == most)
            return most;
        return span + 1;
    }
    const qint64 set = settings_.random_numbers ? digit_count : mixed_count;
    return arrangements(set, settings_.length, settings_.unique_digits);
}

QChar code_maker::draw_mixed()
{
    if (source_.in_range(1, 2) == 1)
        return QChar(u'0' + static_cast<char16_t>(source_.in_range(0, 9)));
    return QChar(static_cast<char16_t>(source_.in_range(65, 90)));
}

QString code_maker::get_number()
{
    if (settings_.random_numbers && !settings_.unique_digits)
        return pad_with_zeros(source_.in_range(settings_.lower, settings_.upper), settings_.zeros);
    QString code;
    for (qint64 i = 0; i < settings_.length; ++i) {
        QChar c;
        if (settings_.random_numbers) {
            // Redraws until the digit is new to the code. This ends only because refusal() limits
            // the length to 10, so an unused digit is left at every position.
            do
                c = QChar(u'0' + static_cast<char16_t>(source_.in_range(0, 9)));
            while (code.contains(c));
        } else {
            c = draw_mixed();
            while (settings_.unique_digits && code.contains(c))
                c = draw_mixed();
        }
        code += c;
    }
    return code;
}

} // namespace datagen
