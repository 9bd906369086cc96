// The "@@" template functions: text, number words, counting, arithmetic, if, random
// and formatting. Each takes the argument text of its call and gives the result text.
#include "core/number_words.h"
#include "core/text_helpers.h"
#include "variable_data/template_eval.h"
#include "variable_data/template_internal.h"
#include "variable_data/text_number.h"

#include <cmath>
#include <limits>
#include <string>

namespace vd {

namespace {

using detail::piece;
using std::optional;

// The functions count in whole code points: a character above 0xFFFF takes two places in a QString
// but only one here, so cuts never split a pair.
std::u32string chars_of(const QString& s)
{
    return s.toStdU32String();
}
QString text_of(const std::u32string& s)
{
    return QString::fromStdU32String(s);
}

// Clamping comes before the cast to size_t, where a negative count would turn into a huge one; -3
// reads as 0.
int64_t clamp_count(int64_t n)
{
    return std::clamp<int64_t>(n, 0, std::numeric_limits<int32_t>::max());
}

QString left_chars(const QString& s, int64_t n)
{
    const std::u32string c = chars_of(s);
    // substr stops at the end of the text, so a count beyond the length returns all of it.
    return text_of(c.substr(0, static_cast<size_t>(clamp_count(n))));
}

QString right_chars(const QString& s, int64_t n)
{
    const std::u32string c = chars_of(s);
    // The count is limited to the length because c.size() - k is unsigned and would wrap around
    // for a larger k.
    const size_t k = std::min<size_t>(c.size(), static_cast<size_t>(clamp_count(n)));
    return text_of(c.substr(c.size() - k));
}

// Positions count from 1, and a start of 0 or below reads as 1: "abcdef" with 2 and 3 gives "bcd".
QString mid_chars(const QString& s, int64_t p, int64_t n)
{
    const std::u32string c = chars_of(s);
    const int64_t start = std::max<int64_t>(p, 1) - 1;
    // A start past the end has to be caught here, because substr throws for it.
    if (start >= static_cast<int64_t>(c.size()))
        return {};
    return text_of(c.substr(static_cast<size_t>(start), static_cast<size_t>(clamp_count(n))));
}

bool is_white(char32_t c)
{
    return QChar::isSpace(c);
}

// The back scan stops at b, so a text of nothing but white space ends as an empty range and not a
// negative one.
QString trim_chars(const QString& s, bool front, bool back)
{
    const std::u32string c = chars_of(s);
    size_t b = 0, e = c.size();
    if (front)
        while (b < e && is_white(c[b]))
            ++b;
    if (back)
        while (e > b && is_white(c[e - 1]))
            --e;
    return text_of(c.substr(b, e - b));
}

// A word is a run of letters and digits; any other character ends it. "o'neil 3RD" becomes "O'Neil
// 3rd": the apostrophe starts a new word, while the digit uses up the word start and the letters
// after it are lowered.
QString title_case(const QString& s)
{
    std::u32string c = chars_of(s);
    bool word_start = true;
    for (char32_t& ch : c) {
        if (QChar::isLetterOrNumber(ch)) {
            ch = word_start ? QChar::toTitleCase(ch) : QChar::toLower(ch);
            word_start = false;
        } else {
            word_start = true;
        }
    }
    return text_of(c);
}

// Codes outside Unicode and the surrogate range 0xD800 to 0xDFFF name no character and give an
// empty text.
QString char_text(int64_t code)
{
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    const char32_t c = static_cast<char32_t>(code);
    return QString::fromUcs4(&c, 1);
}

QString chr_hex(const QString& arg)
{
    const std::u32string c = chars_of(arg);
    // At most four digits are read, so the highest code this form can reach is 0xFFFF; a longer
    // argument gives no character.
    if (c.empty() || c.size() > 4)
        return {};
    // A character that is no hexadecimal digit counts as -1 in its place; a code that
    // comes out below 0 gives no character.
    static const QString digits = QStringLiteral("0123456789ABCDEF");
    int64_t code = 0;
    for (char32_t ch : c) {
        const int digit = ch > 0x7F ? -1 : static_cast<int>(digits.indexOf(QChar(ch), 0, Qt::CaseInsensitive));
        // "41" gives 4 * 16 + 1 = 65, the letter "A"; "4G" gives 64 - 1 = 63, a "?".
        code = code * 16 + digit;
    }
    return char_text(code);
}

// Looks at the first character only. "A" gives "65" in decimal or "0041" in hexadecimal, where
// shorter codes are padded to four digits.
QString first_code(const QString& arg, bool hexadecimal)
{
    const std::u32string c = chars_of(arg);
    if (c.empty())
        return {};
    if (!hexadecimal)
        return QString::number(static_cast<qulonglong>(c[0]));
    return QStringLiteral("%1").arg(static_cast<qulonglong>(c[0]), 4, 16, QLatin1Char('0')).toUpper();
}

QString single_space(QString s)
{
    // One replacement turns four blanks into two, so it repeats until no pair is left.
    while (s.contains(QLatin1String("  ")))
        s.replace(QLatin1String("  "), QLatin1String(" "));
    return s;
}

// Mixes a text by swapping randomly chosen neighbours n times. A missing or zero count means one
// swap, and a negative count leaves the text as it is.
QString spell(eval_context& ctx, const QStringList& args)
{
    std::u32string x = chars_of(piece(args, 1));
    int64_t n = whole_number(piece(args, 2));
    if (n == 0)
        n = 1;
    // A count past the cap still ends on the side it asks for: every swap turns the
    // text's order over once, so an odd count never gives back the text itself.
    if (n > max_count)
        n = max_count + n % 2;
    const int64_t length = static_cast<int64_t>(x.size());
    // Texts of fewer than two characters have no neighbours to swap, so the loop does not start
    // for them.
    for (int64_t i = 0; i < n && length >= 2; ++i) {
        // A draw of the last position is moved back to the last pair: with 4 characters, draws of
        // 3 and 4 both swap the third with the fourth.
        int64_t k = ctx.rng.in_range(1, length);
        if (k == length)
            k = length - 1;
        std::swap(x[static_cast<size_t>(k - 1)], x[static_cast<size_t>(k)]);
    }
    return text_of(x);
}

// Folds the arguments from left to right; op 0 adds, 1 multiplies and 2 divides. Division ignores
// `start` and begins with the first argument: "100~5~2" gives 100 / 5 / 2 = 10.
QString fold_numbers(const QStringList& args, double start, int op)
{
    double value = start;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const double v = number_value(args[i]);
        if (op == 0)
            value += v;
        else if (op == 1)
            value *= v;
        else
            value = (i == 0) ? v : value / v;
    }
    return number_text(value);
}

// The sign follows the dividend, so -7 and 3 give -1. With keep_divisor a remainder of 0 returns
// the second argument as typed, for numbering that runs 1 to b: 12 and 4 give "4", 13 and 4 give
// "1".
QString remainder(const QStringList& args, bool keep_divisor)
{
    const int64_t a = whole_number(piece(args, 1));
    const int64_t b = whole_number(piece(args, 2));
    // -1 divides everything; the 64-bit minimum would trap on it.
    const int64_t r = (b == 0 || b == -1) ? 0 : a % b;
    if (keep_divisor && r == 0)
        return piece(args, 2);
    return QString::number(r);
}

// Compares by value but returns the winning argument's own text, and on a tie the earlier one:
// "007~7" gives "007".
QString extreme(const QStringList& args, bool smallest)
{
    qsizetype best = 0;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const double b = number_value(args[best]);
        const double v = number_value(args[i]);
        if (smallest ? b > v : v > b)
            best = i;
    }
    return args.value(best);
}

optional<QString> if_function(const QString& held_args)
{
    static const char* const operators[] = {"=>", ">=", "=<", "<=", "<>", "=", ">", "<"};
    // The split works on the held text, so a "~" or an operator inside a value neither ends an
    // argument nor counts as the comparison.
    const QStringList held = held_args.split(u'~');
    const auto c = detail::split_comparison(held.value(0), operators, 8);
    if (!c)
        return std::nullopt; // no operator: the call stays as written
    // The second piece is the result when the comparison holds, the third otherwise; a missing one
    // gives an empty text and further pieces are ignored.
    return plain_text(detail::compare_holds(*c, false) ? held.value(1) : held.value(2));
}

bool unique_flag(const QString& flag)
{
    return flag.compare(QLatin1String("u"), Qt::CaseInsensitive) == 0;
}

// Draws values until one has not been handed out in unique mode; gives up after a
// bounded number of tries (every value already used) with the empty text.
template <typename Draw>
QString draw_value(eval_context& ctx, bool unique, Draw draw)
{
    // Ordinary draws neither consult nor record the values already used.
    if (!unique)
        return draw();
    for (int64_t attempt = 0; attempt < max_count; ++attempt) {
        QString v = draw();
        // Keys ignore letter case, and all unique draws share this one set in ctx: a number handed
        // out by "randomr" will not come from a unique "randomn" later, until the set is cleared.
        const QString key = v.toCaseFolded();
        if (!ctx.u_set.contains(key)) {
            ctx.u_set.insert(key);
            ctx.u_array << v;
            return v;
        }
    }
    return {};
}

// With `letters`, each place is first decided between letter and digit; codes 64 + 1 to 64 + 26
// are "A" to "Z". A count of 0 or below gives an empty text.
QString random_digits(eval_context& ctx, int64_t count, bool letters)
{
    QString s;
    for (int64_t i = 0; i < count; ++i) {
        if (letters && ctx.rng.number() >= 0.5)
            s += QChar(static_cast<char16_t>(64 + ctx.rng.in_range(1, 26)));
        else
            s += QChar(static_cast<char16_t>(u'0' + ctx.rng.in_range(0, 9)));
    }
    return s;
}

// A number's default text without an exponent, for cutting off decimals.
QString positional_text(double n)
{
    // format_function splits this text at the ".", which would go wrong with an exponent such as
    // "1e-07".
    QString t = number_text(n);
    if (!t.contains(u'e'))
        return t;
    t = QString::number(n, 'f', 20);
    // Zeros are removed only while a "." is present. "1000.000" therefore shrinks to "1000." and
    // then "1000", and the zeros of the whole part survive.
    while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.')))
        t.chop(1);
    return t;
}

QString zeros(int64_t k)
{
    return core::repeat_text(QStringLiteral("0"), std::min<int64_t>(k, max_count));
}

// Arguments are the number, the digits before the point, the digits after it and an optional "r".
// With "r" the work is left to format_number and a mask; otherwise surplus decimals are cut, not
// rounded, so 2.679 with 2 decimals keeps ".67".
QString format_function(const QStringList& args)
{
    const double n = number_value(piece(args, 1));
    const int64_t m = whole_number(piece(args, 2));
    const double d_value = number_value(piece(args, 3));
    const int64_t d = std::min<int64_t>(whole_number(d_value), max_count);
    if (piece(args, 4).compare(QLatin1String("r"), Qt::CaseInsensitive) == 0) {
        QString pattern = u'-' + zeros(m);
        if (d_value != 0)
            pattern += u'.' + zeros(d);
        return format_number(n, pattern);
    }
    const QString t = positional_text(n);
    const QStringList parts = t.split(u'.');
    QString text = format_number(number_value(parts.value(0)), zeros(m));
    if (d_value != 0) {
        // value(1) is empty for a number without a point. The lower bound of 0 matters because
        // left returns the entire text for a negative length.
        QString decimals = parts.value(1).left(std::max<int64_t>(d, 0));
        // Short decimals are filled up with zeros: "5" with d = 4 becomes "5000".
        if (decimals.size() < d)
            decimals += zeros(d - decimals.size());
        text += u'.' + decimals;
    }
    return n < 0 ? u'-' + text : text;
}

// ---- functions over all records (results kept per run and argument) ----

QString total_function(const eval_context& ctx, const QStringList& args)
{
    const record_store& records = *ctx.records;
    const qsizetype column = records.column_of(piece(args, 1));
    const int64_t s = whole_number(piece(args, 2));
    // Records count from 1 in the call and from 0 here: a range of 2 to 4 reads indexes 1, 2 and
    // 3.
    int64_t first = s > 0 ? s - 1 : s;
    // A positive end is the last record of the range; an end of 0 or below (also none
    // given, which reads 0) is the last index itself: "@@total{x}" sums record 1.
    const int64_t e = whole_number(piece(args, 3));
    int64_t last = e > 0 ? e - 1 : e;
    first = std::max<int64_t>(first, 0);
    // The limit is -1 when there are no records, so the loop does not run and the sum is 0.
    last = std::min<int64_t>(last, records.count() - 1);
    double sum = 0;
    for (int64_t i = first; i <= last; ++i)
        sum += number_value(record_store::field(records.filedata()[i], column));
    return number_text(sum);
}

// Counts the records whose cell stands in the given relation to x. by_value decides how they are
// compared: for ">" and "9", a cell "10" counts as a number but not as text.
QString count_function(const eval_context& ctx, const QStringList& args, bool by_value)
{
    const record_store& records = *ctx.records;
    const qsizetype column = records.column_of(piece(args, 1));
    const QString op = piece(args, 2);
    const QString x = piece(args, 3);
    static const QStringList operators = {"=", "<>", ">", "<", ">=", "<="};
    const qsizetype which = operators.indexOf(op);
    // Only the six spellings in the list are known; "=<", which conditions accept, gives "0" here
    // like any other unknown text.
    if (which < 0)
        return QStringLiteral("0");
    const double xv = number_value(x);
    int64_t counter = 0;
    for (const QString& record : records.filedata()) {
        const QString cell = record_store::field(record, column);
        int order = 0;
        if (by_value) {
            const double v = number_value(cell);
            // Both ways of comparing reduce to an order below, at or above 0, so a single set of
            // tests serves them.
            order = v < xv ? -1 : (v > xv ? 1 : 0);
        } else {
            order = detail::compare_text(cell, x);
        }
        const bool match = (which == 0 && order == 0) || (which == 1 && order != 0) || (which == 2 && order > 0) ||
                           (which == 3 && order < 0) || (which == 4 && order >= 0) || (which == 5 && order <= 0);
        counter += match ? 1 : 0;
    }
    return QString::number(counter);
}

// Lists the distinct cells of a column in order of first appearance, each with its count. Cells
// that differ only in letter case count together under the first spelling: "Red", "blue", "RED"
// with ": " as third argument gives "Red: 2|blue: 1".
QString count_all_function(const eval_context& ctx, const QStringList& args)
{
    const record_store& records = *ctx.records;
    const qsizetype column = records.column_of(piece(args, 1));
    QStringList distinct;
    QList<int64_t> counts;
    // Maps a folded cell to its index in `distinct` and `counts`; the two lists must grow together
    // for that index to fit both.
    QHash<QString, qsizetype> position;
    for (const QString& record : records.filedata()) {
        const QString cell = record_store::field(record, column);
        const QString key = cell.toCaseFolded();
        const auto it = position.constFind(key);
        if (it == position.constEnd()) {
            position.insert(key, distinct.size());
            distinct << cell;
            counts << 1;
        } else {
            ++counts[it.value()];
        }
    }
    QString result;
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        if (i > 0)
            result += u'|';
        result += piece(args, 2) + distinct[i] + piece(args, 3) + QString::number(counts[i]) + piece(args, 4);
    }
    return result;
}

// Identifies a function after the name lookup; its number is also part of the key in scan_cached.
enum class fn {
    date,
    right,
    upper,
    lower,
    title,
    chr,
    chr_hex,
    asc_hex,
    hex,
    trim,
    ltrim,
    rtrim,
    single_space,
    reverse_text,
    no_space,
    in_words,
    in_words_upper,
    in_words_lower,
    in_digits,
    in_digits_upper,
    in_digits_lower,
    mid,
    left,
    field,
    replace,
    if_,
    spell,
    sum,
    mul,
    div,
    mod,
    modv,
    abs,
    floor,
    ceil,
    min,
    max,
    randomr,
    randomn,
    randoma,
    format,
    total,
    count,
    count_val,
    count_all
};

struct fn_entry {
    QLatin1String name;
    fn id;
};

// Names must be in lower case, since run_function lowers the name it looks up. A new function
// needs a value in fn, a row here and a case in run_function; without the case its calls stay in
// the text as written.
const fn_entry function_table[] = {
    {QLatin1String("date"), fn::date},
    {QLatin1String("right"), fn::right},
    {QLatin1String("upper"), fn::upper},
    {QLatin1String("lower"), fn::lower},
    {QLatin1String("title"), fn::title},
    {QLatin1String("chr"), fn::chr},
    {QLatin1String("chr_hex"), fn::chr_hex},
    {QLatin1String("asc_hex"), fn::asc_hex},
    {QLatin1String("hex"), fn::hex},
    {QLatin1String("trim"), fn::trim},
    {QLatin1String("ltrim"), fn::ltrim},
    {QLatin1String("rtrim"), fn::rtrim},
    {QLatin1String("single_space"), fn::single_space},
    {QLatin1String("reverse_text"), fn::reverse_text},
    {QLatin1String("no_space"), fn::no_space},
    {QLatin1String("in_words"), fn::in_words},
    {QLatin1String("in_words_upper"), fn::in_words_upper},
    {QLatin1String("in_words_lower"), fn::in_words_lower},
    {QLatin1String("in_digits"), fn::in_digits},
    {QLatin1String("in_digits_upper"), fn::in_digits_upper},
    {QLatin1String("in_digits_lower"), fn::in_digits_lower},
    {QLatin1String("mid"), fn::mid},
    {QLatin1String("left"), fn::left},
    {QLatin1String("field"), fn::field},
    {QLatin1String("replace"), fn::replace},
    {QLatin1String("if"), fn::if_},
    {QLatin1String("spell"), fn::spell},
    {QLatin1String("sum"), fn::sum},
    {QLatin1String("mul"), fn::mul},
    {QLatin1String("div"), fn::div},
    {QLatin1String("mod"), fn::mod},
    {QLatin1String("modv"), fn::modv},
    {QLatin1String("abs"), fn::abs},
    {QLatin1String("floor"), fn::floor},
    {QLatin1String("ceil"), fn::ceil},
    {QLatin1String("min"), fn::min},
    {QLatin1String("max"), fn::max},
    {QLatin1String("randomr"), fn::randomr},
    {QLatin1String("randomn"), fn::randomn},
    {QLatin1String("randoma"), fn::randoma},
    {QLatin1String("format"), fn::format},
    {QLatin1String("total"), fn::total},
    {QLatin1String("count"), fn::count},
    {QLatin1String("count_val"), fn::count_val},
    {QLatin1String("count_all"), fn::count_all},
};

// Functions that scan every record give the same result for the same argument
// throughout a run, so each is computed once.
template <typename Compute>
QString scan_cached(eval_context& ctx, fn id, const QStringList& args, Compute compute)
{
    // The id keeps "count" and "count_val" apart for equal arguments, and the separator keeps
    // "ab", "c" apart from "a", "bc".
    const QString key = QString::number(static_cast<int>(id)) + u'\x1f' + args.join(u'\x1f');
    const auto it = ctx.record_scan_cache.constFind(key);
    if (it != ctx.record_scan_cache.constEnd())
        return it.value();
    QString value = compute();
    ctx.record_scan_cache.insert(key, value);
    return value;
}

} // namespace

const QStringList& function_names()
{
    // Built from the table on the first call and kept, so the returned reference stays valid and
    // the order is that of the table.
    static const QStringList names = [] {
        QStringList n;
        for (const fn_entry& e : function_table)
            n << e.name;
        return n;
    }();
    return names;
}

namespace detail {

// Finds the function by name without regard to case and runs it. `known` is set before any return,
// because call_function reads it along with the result. The result is plain text, and
// call_function puts the symbols of values back into held form.
optional<QString> run_function(eval_context& ctx, const QString& name, const QString& held_args, bool* known)
{
    const fn_entry* entry = find_named(function_table, name.toLower());
    *known = entry != nullptr;
    if (!*known)
        return std::nullopt;
    const fn id = entry->id;
    // "if" must see the held text to tell its own operators from those inside values, so it runs
    // before the arguments are made plain.
    if (id == fn::if_)
        return if_function(held_args);
    // Functions of one text use `whole`, where a "~" is an ordinary character: "upper" of "a~b"
    // gives "A~B". The others use the separate pieces.
    const QString whole = plain_text(held_args);
    const QStringList args = plain_pieces(held_args);
    switch (id) {
    case fn::date: return ctx.date_text();
    case fn::left: return left_chars(piece(args, 1), whole_number(piece(args, 2)));
    case fn::right: return right_chars(piece(args, 1), whole_number(piece(args, 2)));
    case fn::mid: return mid_chars(piece(args, 1), whole_number(piece(args, 2)), whole_number(piece(args, 3)));
    case fn::field: {
        const QString sep = piece(args, 2);
        const int64_t i = whole_number(piece(args, 3));
        // An empty separator would split between all characters, so it gives no field. Otherwise
        // "a-b-c" with "-" and 2 gives "b", and an index past the last field gives an empty text.
        if (sep.isEmpty() || i < 1)
            return QString();
        // The separator is found as every text is found here, letter case ignored.
        return piece(piece(args, 1).split(sep, Qt::KeepEmptyParts, Qt::CaseInsensitive), i);
    }
    case fn::replace: {
        const QString sought = piece(args, 2);
        QString s = piece(args, 1);
        // Replacing an empty text would insert the third argument between all characters, so the
        // text is left alone then. Without a third argument the matches are removed.
        if (!sought.isEmpty())
            s.replace(sought, piece(args, 3), Qt::CaseInsensitive);
        return s;
    }
    case fn::upper: return whole.toUpper();
    case fn::lower: return whole.toLower();
    case fn::title: return title_case(whole);
    case fn::chr: return char_text(whole_number(whole));
    case fn::chr_hex: return chr_hex(whole);
    case fn::asc_hex: return first_code(whole, false);
    case fn::hex: return first_code(whole, true);
    case fn::trim: return trim_chars(whole, true, true);
    case fn::ltrim: return trim_chars(whole, true, false);
    case fn::rtrim: return trim_chars(whole, false, true);
    case fn::single_space: return single_space(whole);
    case fn::no_space: return QString(whole).remove(u' ');
    case fn::reverse_text: return core::reverse_text(whole);
    case fn::in_words: return core::number_in_words(whole, QStringLiteral("Title"));
    case fn::in_words_upper: return core::number_in_words(whole, QStringLiteral("Upper"));
    case fn::in_words_lower: return core::number_in_words(whole, QStringLiteral("Lower"));
    case fn::in_digits: return core::digits_in_words(whole, QStringLiteral("Title"));
    case fn::in_digits_upper: return core::digits_in_words(whole, QStringLiteral("Upper"));
    case fn::in_digits_lower: return core::digits_in_words(whole, QStringLiteral("Lower"));
    case fn::spell: return spell(ctx, args);
    case fn::sum: return fold_numbers(args, 0, 0);
    case fn::mul: return fold_numbers(args, 1, 1);
    case fn::div: return fold_numbers(args, 0, 2);
    case fn::mod: return remainder(args, false);
    case fn::modv: return remainder(args, true);
    case fn::abs: return number_text(std::fabs(number_value(whole)));
    // Rounds the quotient of two arguments, not a single number: 7 and 2 give 3 here and 4 with
    // "ceil".
    case fn::floor: return number_text(std::floor(number_value(piece(args, 1)) / number_value(piece(args, 2))));
    case fn::ceil: return number_text(std::ceil(number_value(piece(args, 1)) / number_value(piece(args, 2))));
    case fn::min: return extreme(args, true);
    case fn::max: return extreme(args, false);
    case fn::randomr: {
        const int64_t low = whole_number(piece(args, 1));
        const int64_t high = whole_number(piece(args, 2));
        return draw_value(ctx, unique_flag(piece(args, 3)),
                          [&] { return QString::number(ctx.rng.in_range(low, high)); });
    }
    case fn::randomn:
    case fn::randoma: {
        // The cap bounds the length of the drawn text, as a count in a template can be any number.
        const int64_t count = std::min<int64_t>(whole_number(whole), max_count);
        const bool letters = id == fn::randoma;
        return draw_value(ctx, unique_flag(piece(args, 2)), [&] { return random_digits(ctx, count, letters); });
    }
    case fn::format: return format_function(args);
    // The lambdas capture by reference, which is sound because scan_cached calls them before it
    // returns or not at all.
    case fn::total: return scan_cached(ctx, id, args, [&] { return total_function(ctx, args); });
    case fn::count: return scan_cached(ctx, id, args, [&] { return count_function(ctx, args, false); });
    case fn::count_val: return scan_cached(ctx, id, args, [&] { return count_function(ctx, args, true); });
    case fn::count_all: return scan_cached(ctx, id, args, [&] { return count_all_function(ctx, args); });
    // Already answered before the switch; the case is there so that the switch names every value
    // of fn.
    case fn::if_: break;
    }
    return std::nullopt;
}

} // namespace detail

} // namespace vd
