/*
 * Writes a calendar as tab-separated records, one for each day from a start date to an end date,
 * both included. Each typed date is split into day, month and year; surplus months are carried
 * into the year, and the days are then counted from the first of that month, so an overlong day
 * runs on into later months. The check and the writer share this path and accept the same dates.
 * The writer repeats the test itself and then produces the header alone.
 */
#include "datagen/calendar_data.h"

#include "core/text_helpers.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace datagen {

namespace {
using namespace std::chrono;

// Indexed by chrono's weekday encoding, so Sunday has to stay first.
const std::array<const char*, 7> weekday_names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
const std::array<const char*, 12> month_names = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};

// The years that the calendar accepts after carrying.
constexpr long long first_year = -30000;
constexpr long long last_year = 30000;

// The numbers as typed, not yet a valid date: day 31 of April or month 14 may stand here until
// carried.
struct typed_date {
    long long day = 0, month = 0, year = 0;
};

long long field(const QStringList& fields, int index)
{
    // A missing field counts as 0, which the carrying takes as one before the first: month 0 is
    // December of the year before.
    if (index >= fields.size())
        return 0;
    const double value = std::trunc(core::number_value(fields[index]));
    // Far beyond any calendar; keeps the carrying arithmetic inside 64 bits.
    return static_cast<long long>(std::clamp(value, -1.0e12, 1.0e12));
}

typed_date read_date(const QString& text)
{
    // Every "-" separates, so a sign cannot be typed: "-5-3-2024" reads as day 0, month 5, year 3.
    const QStringList fields = text.split(u'-');
    return {field(fields, 0), field(fields, 1), field(fields, 2)};
}

// The first of the month after carrying months beyond 1..12 into the year; nothing when
// the year falls outside the accepted range.
std::optional<sys_days> first_of_month(const typed_date& date)
{
    // Months are counted from zero: month 14 of 2023 is 2023 * 12 + 13 = 24289, which splits into
    // year 2024 and index 1, February.
    const long long months = date.year * 12 + (date.month - 1);
    long long year_number = months / 12;
    long long month_index = months % 12;
    // Division truncates towards zero, so a negative remainder is moved up into 0..11 and the year
    // down by one.
    if (month_index < 0) {
        month_index += 12;
        year_number -= 1;
    }
    if (year_number < first_year || year_number > last_year)
        return std::nullopt;
    return sys_days{year{static_cast<int>(year_number)} / month{static_cast<unsigned>(month_index + 1)} / 1};
}

std::optional<sys_days> build_date(const QString& text)
{
    const typed_date date = read_date(text);
    const std::optional<sys_days> first = first_of_month(date);
    if (!first)
        return std::nullopt;
    // "31-4-2024" is 1 April plus 30 days, 1 May; day 0 gives the last day of the month before.
    const sys_days result = *first + days{date.day - 1};
    // The days can push the year past the limit: "32-12-30000" falls in 30001 and is refused.
    const int year_number = static_cast<int>(year_month_day{result}.year());
    if (year_number < first_year || year_number > last_year)
        return std::nullopt;
    return result;
}
} // namespace

std::optional<QString> calendar_refusal(const QString& start, const QString& end)
{
    // Each date is tested alone, the start first; an end before the start is not refused.
    for (const QString& text : {start, end})
        if (!build_date(text))
            return QStringLiteral("The date ") + text + QStringLiteral(" is out of range.");
    return std::nullopt;
}

qint64 write_calendar(data_writer& out, const QString& start, const QString& end, const reporter& report)
{
    out.write(QByteArrayLiteral("date\tday\tday_num\tmonth\tmon_num\tyear"));
    const std::optional<sys_days> first = build_date(start);
    const std::optional<sys_days> last = build_date(end);
    if (!first || !last)
        return 0;
    // Both ends count: 1 to 31 January is 30 + 1 = 31 records. With the end before the start the
    // total is 0 or less and the loop does not run.
    const qint64 total = (*last - *first).count() + 1;
    sys_days current = *first;
    for (qint64 k = 1; k <= total; ++k, current += days{1}) {
        const year_month_day date{current};
        const unsigned weekday_index = weekday{current}.c_encoding(); // 0 for Sunday
        const unsigned month_number = static_cast<unsigned>(date.month());
        QByteArray record;
        record += QByteArray::number(static_cast<unsigned>(date.day()));
        record += '\t';
        record += weekday_names[weekday_index];
        record += '\t';
        record += QByteArray::number(weekday_index + 1);
        record += '\t';
        record += month_names[month_number - 1];
        record += '\t';
        record += QByteArray::number(month_number);
        record += '\t';
        record += QByteArray::number(static_cast<int>(date.year()));
        // The line end goes before each record, so the output closes with the last record.
        out.line_end();
        out.write(record);
        if (k % 4096 == 0) {
            report.show_progress(k, total);
            // Record k is already written at this point, so k is the true count on cancelling.
            if (report.cancelled())
                return k;
        }
    }
    report.show_progress(total > 0 ? total : 0, total > 0 ? total : 0);
    return total > 0 ? total : 0;
}

} // namespace datagen
