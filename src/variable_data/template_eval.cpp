/*
 * Turns a template text into printable text in steps: get_text fills in the markers, call_function
 * runs the "@@" calls that remain, and plain_text takes the result out of its held form. The steps
 * share one eval_context, which supplies variables, konstants, records and numbering. Some markers
 * change it, so the order in which texts are evaluated affects counters and page numbers. Symbols
 * from values travel as surrogate pairs, so the parsing steps can search for ordinary characters
 * without tripping over data. For text drawn in lines, marked_lines, line_functions_run and
 * line_text spread the same work over separate calls, in that order.
 */
#include "variable_data/template_eval.h"

#include "core/number_words.h"
#include "core/text_helpers.h"
#include "variable_data/template_internal.h"
#include "variable_data/text_number.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <utility>

namespace vd {

namespace {

// A text whose markers keep expanding (a konstant holding its own marker) stops here.
constexpr int max_marker_passes = 10000;
// Each pass replaces one call, so this bounds the calls evaluated in one text, including those
// that earlier results form.
constexpr int max_call_passes = 100000;
// Counted in UTF-16 units (1,048,576) and tested after a replacement, so a text returned because
// of its length is longer than this and may still hold markers or calls.
constexpr qsizetype max_text_length = 1 << 20;

// A held character is its own code plus held_base, for codes 0 to 0xFFFD; subtracting the base
// gives the character back.
bool is_held(char32_t c)
{
    return c >= detail::held_base && c <= detail::held_base + 0xFFFD;
}

// The characters of a function's result that its arguments held as literal (they came
// from a record value) are held again; the rest is plain text.
QString hold_as_in(const QString& result, const QString& held_args)
{
    // This is a set of characters, not of positions: once one "-" in the arguments is held, every
    // "-" in the result becomes held, even one typed in the template. Functions cut and reorder
    // text, so the origin of a single character is no longer known here.
    QSet<char16_t> held;
    for (char32_t c : held_args.toStdU32String())
        if (is_held(c))
            held.insert(static_cast<char16_t>(c - detail::held_base));
    if (held.isEmpty())
        return result;
    QString out;
    out.reserve(result.size());
    for (QChar c : result) {
        if (held.contains(c.unicode())) {
            const char32_t h = detail::held_base + c.unicode();
            out += QChar(QChar::highSurrogate(h));
            out += QChar(QChar::lowSurrogate(h));
        } else {
            out += c;
        }
    }
    return out;
}

// What a "$" marker asks for. Two spellings can share one value: "$auto" is "$number" and "$eauto"
// is "$enumber".
enum class system_variable {
    infile,
    outfile,
    datafile,
    counter,
    card,
    page,
    pagefb,
    set,
    setpage,
    skip_back,
    skip,
    plus_one,
    minus_one,
    stack,
    save,
    restore,
    prefix,
    suffix,
    number,
    enumber,
    row,
    col,
    all,
    reset
};

struct system_name {
    QLatin1String name;
    system_variable var;
};

// Names stand in lower case because marker_value lowers a name before it searches here. Forms with
// a step, such as "$number+2" or "$counter=5", are cut to their base name first and need no row of
// their own.
const system_name system_names[] = {
    {QLatin1String("$infile"), system_variable::infile},
    {QLatin1String("$outfile"), system_variable::outfile},
    {QLatin1String("$datafile"), system_variable::datafile},
    {QLatin1String("$counter"), system_variable::counter},
    {QLatin1String("$card"), system_variable::card},
    {QLatin1String("$page"), system_variable::page},
    {QLatin1String("$pagefb"), system_variable::pagefb},
    {QLatin1String("$set"), system_variable::set},
    {QLatin1String("$setpage"), system_variable::setpage},
    {QLatin1String("$skip-"), system_variable::skip_back},
    {QLatin1String("$skip"), system_variable::skip},
    {QLatin1String("$+1"), system_variable::plus_one},
    {QLatin1String("$-1"), system_variable::minus_one},
    {QLatin1String("$stack"), system_variable::stack},
    {QLatin1String("$save"), system_variable::save},
    {QLatin1String("$restore"), system_variable::restore},
    {QLatin1String("$prefix"), system_variable::prefix},
    {QLatin1String("$suffix"), system_variable::suffix},
    {QLatin1String("$number"), system_variable::number},
    {QLatin1String("$auto"), system_variable::number},
    {QLatin1String("$enumber"), system_variable::enumber},
    {QLatin1String("$eauto"), system_variable::enumber},
    {QLatin1String("$row"), system_variable::row},
    {QLatin1String("$col"), system_variable::col},
    {QLatin1String("$all"), system_variable::all},
    {QLatin1String("$reset"), system_variable::reset},
};

QString file_name(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

// A number padded to the job's digit count ("Digits" 4 gives 0007).
QString padded_number(const eval_context& ctx, double n)
{
    // The cap keeps a huge digit count from building an equally huge mask.
    const int64_t digits = std::min<int64_t>(whole_number(ctx.numbering.digits), max_count);
    const QString number_mask = core::repeat_text(QStringLiteral("0"), digits);
    return format_number(n, number_mask);
}

// Builds the "$number" text in one of three layouts: Roman numerals when the digits setting is "R"
// or "r", "n of total" when of_pages is set, else the zero-padded number. The offset affects only
// the printed value; page_no itself stays. With page_no 7, offset 2 and pg_qty 50 the second
// layout gives "9 of 50 " between prefix and suffix, without padding.
QString running_number(const eval_context& ctx, double offset)
{
    const numbering_settings& m = ctx.numbering;
    const double n = static_cast<double>(ctx.page_no) + offset;
    const double q = number_value(m.pg_qty);
    if (m.digits == QLatin1String("R") || m.digits == QLatin1String("r")) {
        const QString numeral = core::roman_numeral(whole_number(n), m.digits);
        // Going past the limit is only reported through the optional callback; the text is still
        // built from what roman_numeral returns.
        if (ctx.beyond_roman && (whole_number(n) > core::roman_numeral_limit ||
                                 (m.of_pages && whole_number(q) > core::roman_numeral_limit)))
            ctx.beyond_roman();
        if (m.of_pages)
            return m.prefix_text + numeral + QStringLiteral(" of ") + core::roman_numeral(whole_number(q), m.digits) +
                   u' ' + m.suffix_text;
        return m.prefix_text + numeral + m.suffix_text;
    }
    if (m.of_pages)
        return m.prefix_text + number_text(n) + QStringLiteral(" of ") + number_text(q) + u' ' + m.suffix_text;
    return m.prefix_text + padded_number(ctx, n) + m.suffix_text;
}

// The last number of a block of `skip` numbers that starts at page_no: page_no 1 with skip 100
// gives 100, hence the -1.
QString end_number(const eval_context& ctx)
{
    const numbering_settings& m = ctx.numbering;
    const double e = static_cast<double>(ctx.page_no) + number_value(m.skip) - 1;
    if (m.of_pages)
        return m.prefix_text + number_text(e) + QStringLiteral(" of ") + number_text(number_value(m.pg_qty)) + u' ' +
               m.suffix_text;
    return m.prefix_text + padded_number(ctx, e) + m.suffix_text;
}

// Gives the plain text of a system variable; marker_value puts it in held form. Several cases
// exist for their effect on ctx and return an empty text, so that their marker vanishes from the
// output. `step` matters only to the counter and number cases.
QString system_value(eval_context& ctx, system_variable var, double step)
{
    const numbering_settings& m = ctx.numbering;
    switch (var) {
    case system_variable::infile: return file_name(ctx.input_file);
    case system_variable::outfile: return file_name(ctx.pdf_out);
    case system_variable::datafile: return file_name(ctx.data_file);
    case system_variable::counter:
        // The step is added before printing, so a counter at 0 shows 1 for "$counter+1", while a
        // bare "$counter" has step 0 and repeats the current value.
        ctx.counter = whole_number(static_cast<double>(ctx.counter) + step);
        return QString::number(ctx.counter);
    case system_variable::card: return QString::number(ctx.cv);
    case system_variable::page: return QString::number(ctx.sheet_no);
    case system_variable::pagefb:
        // Two sides share a number: sheet_no 1 and 2 give "1 Front" and "1 Back", and 3 gives "2
        // Front".
        return number_text(std::ceil(static_cast<double>(ctx.sheet_no) / 2)) +
               (ctx.sheet_no % 2 != 0 ? QStringLiteral(" Front") : QStringLiteral(" Back"));
    case system_variable::set: {
        const double per_set = number_value(m.pg_set);
        // With 4 per set, sheet_no 4 is in set 1 and 5 in set 2 (1.25 rounded up). A size of 0
        // gives no text instead of a division by zero.
        return per_set != 0 ? number_text(std::ceil(static_cast<double>(ctx.sheet_no) / per_set)) : QString();
    }
    case system_variable::setpage: {
        const int64_t k = whole_number(m.pg_set);
        // The position within the set runs from 1 to k: with k = 4, sheet_no 5 gives 1 and 8 gives
        // 4, because a remainder of 0 stands for the last place. 0 and -1 are kept away from "%",
        // where 0 is undefined and -1 overflows for the smallest 64-bit value.
        const int64_t r = (k == 0 || k == -1) ? 0 : ctx.sheet_no % k;
        return QString::number(r == 0 ? k : r);
    }
    case system_variable::skip_back:
        ctx.page_no = whole_number(static_cast<double>(ctx.page_no) - number_value(m.skip));
        return {};
    case system_variable::skip:
        ctx.page_no = whole_number(static_cast<double>(ctx.page_no) + number_value(m.skip));
        return {};
    case system_variable::plus_one: ctx.page_no = saturating_add(ctx.page_no, 1); return {};
    case system_variable::minus_one: ctx.page_no = saturating_add(ctx.page_no, -1); return {};
    case system_variable::stack:
        // cv counts from 1, while auto_number is indexed from 0. Outside the list not even the
        // prefix and suffix are printed. cmp_greater compares the signed cv with the unsigned size
        // by value, without a conversion.
        if (ctx.cv < 1 || std::cmp_greater(ctx.cv, ctx.auto_number.size()))
            return {};
        return m.prefix_text +
               number_with_mask(ctx.auto_number[static_cast<std::size_t>(ctx.cv - 1)], whole_number(m.digits)) +
               m.suffix_text;
    // There is a single slot: a second save overwrites the first, and a restore leaves it filled,
    // so it can be repeated.
    case system_variable::save: ctx.saved_page_number = ctx.page_no; return {};
    case system_variable::restore: ctx.page_no = ctx.saved_page_number; return {};
    case system_variable::prefix: return m.prefix_text;
    case system_variable::suffix: return m.suffix_text;
    case system_variable::number: return running_number(ctx, step);
    case system_variable::enumber: return end_number(ctx);
    case system_variable::row:
        // Starts at the bottom print shr as it is; other starts mirror it: with 5 rows, shr 2
        // becomes 5 - 2 + 1 = 4.
        if (m.start == QLatin1String("BL") || m.start == QLatin1String("BR"))
            return QString::number(ctx.shr);
        return number_text(number_value(m.rows) - static_cast<double>(ctx.shr) + 1);
    case system_variable::col:
        // The same mirroring for columns, where the starts on the left print shc unchanged: with 4
        // columns and another start, shc 1 becomes 4.
        if (m.start == QLatin1String("BL") || m.start == QLatin1String("TL"))
            return QString::number(ctx.shc);
        return number_text(number_value(m.cols) - static_cast<double>(ctx.shc) + 1);
    case system_variable::all: {
        QStringList values;
        const QStringList& head = ctx.records->head();
        for (qsizetype i = 0; i < head.size(); ++i) {
            // A column that is itself called "$all" is left out of the list.
            if (head[i].compare(QLatin1String("$all"), Qt::CaseInsensitive) == 0)
                continue;
            // A record shorter than the head still gives one value per listed column, empty at the
            // end, so the positions between the bars stay aligned with the head.
            values << (i < ctx.record_fields().size() ? ctx.record_fields()[i] : QString());
        }
        return values.join(u'|');
    }
    case system_variable::reset: ctx.reset_unique(); return {};
    }
    return {};
}

// The value of the name between a start and an end marker, in held form.
QString marker_value(eval_context& ctx, const QString& name)
{
    // The order of lookup decides which meaning wins when names clash: variables, then system
    // variables, konstants, and record fields last. Variables come back unchanged because
    // variable_value already stores them in held form.
    if (const QString* v = ctx.vars.find(name))
        return *v;
    QString base = name;
    double step = 0;
    if (name.startsWith(QLatin1String("$number+"), Qt::CaseInsensitive) ||
        name.startsWith(QLatin1String("$number-"), Qt::CaseInsensitive)) {
        // The character after "$number" only selects the form: "-2" adds 2 as "+2" does.
        step = number_value(name.mid(8));
        base = QStringLiteral("$number");
    } else if (name.startsWith(QLatin1String("$counter+"), Qt::CaseInsensitive) ||
               name.startsWith(QLatin1String("$counter-"), Qt::CaseInsensitive) ||
               name.startsWith(QLatin1String("$counter="), Qt::CaseInsensitive)) {
        // Likewise after "$counter": "$counter-1" counts on by 1 as "$counter+1" does.
        step = number_value(name.mid(9));
        // "$counter=5" clears the counter here and lets system_value add the 5, so the marker
        // prints 5 and counting goes on from there.
        if (name.at(8) == u'=')
            ctx.counter = 0;
        base = QStringLiteral("$counter");
    }
    // A "$" name that the table lacks falls through and is looked up as a konstant or a field
    // under its full spelling.
    if (base.startsWith(u'$')) { // every system variable's name begins with "$"
        if (const system_name* var = detail::find_named(system_names, base.toLower()))
            return detail::hold(system_value(ctx, var->var, step), ctx.v_start, ctx.v_end);
    }
    // Returned without being held, unlike a field: markers inside a konstant are expanded when
    // get_text reads the text again.
    if (const QString* k = ctx.konstant.find(name))
        return *k;
    if (ctx.records->count() == 0)
        return {}; // no records: a field reads as the empty text
    // Columns count from 1, so a result below 1 means the head has no such name. That is reported
    // if a callback is set, and the field reads as empty.
    const qsizetype column = ctx.records->column_of(name);
    if (column < 1) {
        if (ctx.missing_field)
            ctx.missing_field(name);
        return {};
    }
    // The head knows the column, but the current record is empty or ends before it. This has a
    // callback of its own, so that a short record can be told from a misspelled name.
    if (column > ctx.record_fields().size() || ctx.var_data().isEmpty()) {
        if (ctx.field_beyond_record)
            ctx.field_beyond_record(name);
        return {};
    }
    return detail::hold(ctx.record_fields()[column - 1], ctx.v_start, ctx.v_end);
}

} // namespace

namespace detail {

// Holds printable ASCII symbols and the characters of the markers. Blanks stay plain, so trimming
// still works on held text. "A-1" keeps "A" and "1" and holds the "-", growing from 3 to 4 UTF-16
// units. Surrogates pass through, so text that is already held can be held again without change.
QString hold(const QString& value, const QString& v_start, const QString& v_end)
{
    QString out;
    out.reserve(value.size() + 8);
    for (QChar c : value) {
        const char16_t u = c.unicode();
        // Letters and digits stay as they are, so that functions can change their case.
        const bool symbol = !c.isLetterOrNumber() && !c.isSurrogate() &&
                            ((u < 0x80 && u > 0x20) || v_start.contains(c) || v_end.contains(c));
        if (symbol) {
            const char32_t held = held_base + u;
            out += QChar(QChar::highSurrogate(held));
            out += QChar(QChar::lowSurrogate(held));
        } else {
            out += c;
        }
    }
    return out;
}

// Ignores letter case and compares characters, not numbers: "10" sorts before "9".
int compare_text(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Splitting comes before plain_text: a held "~" from a value must not break an argument, and after
// the conversion it could not be told from a typed one.
QStringList plain_pieces(const QString& held_args)
{
    QStringList pieces = held_args.split(u'~');
    for (QString& p : pieces)
        p = plain_text(p);
    return pieces;
}

// Pieces count from 1, and any number outside the list reads as empty, which is how functions see
// omitted arguments.
QString piece(const QStringList& pieces, qsizetype n)
{
    return (n >= 1 && n <= pieces.size()) ? pieces[n - 1] : QString();
}

// Tries the operators in list order, not by their place in the text, so a list must name "<="
// before "<" and "=", or "a<=b" would be cut at the wrong place. The right side ends at a second
// occurrence of the same operator: "a=b=c" compares "a" with "b" and drops the rest. Held symbols
// from values do not match, and both sides are trimmed.
std::optional<comparison> split_comparison(const QString& held, const char* const* operators, int count)
{
    for (int i = 0; i < count; ++i) {
        const QLatin1String op(operators[i]);
        const qsizetype first = held.indexOf(op);
        if (first < 0)
            continue;
        const qsizetype after = first + op.size();
        const qsizetype second = held.indexOf(op, after);
        comparison c;
        c.op = op;
        c.left = held.left(first).trimmed();
        c.right = held.mid(after, second < 0 ? -1 : second - after).trimmed();
        return c;
    }
    return std::nullopt;
}

// `alternatives` changes only "=" and "<>"; the ordering operators compare with the entire right
// side, any "^" included.
bool compare_holds(const comparison& c, bool alternatives)
{
    const QString left = plain_text(c.left);
    auto equal = [&]() {
        if (!alternatives)
            return compare_text(left, plain_text(c.right)) == 0;
        // "^" written in the condition separates alternatives; a "^" from a value does not.
        // Left matches one alternative, or several neighbouring ones with the "^" between
        // them ("a^b" is found in "a^b^c", as "^a^b^" is in "^a^b^c^").
        const QStringList alts = c.right.split(u'^');
        // Tries every run of neighbours: for left "b^c" and right "a^b^c", the run starting at the
        // second alternative grows from "b" to "b^c" and matches. A run stops growing once it is
        // longer than the left side, since it can no longer be equal.
        for (qsizetype i = 0; i < alts.size(); ++i) {
            QString run;
            for (qsizetype j = i; j < alts.size() && run.size() <= left.size(); ++j) {
                if (j > i)
                    run += u'^';
                run += plain_text(alts[j]);
                if (compare_text(left, run) == 0)
                    return true;
            }
        }
        return false;
    };
    // "<>" is the exact opposite of "=", so with alternatives it holds only when no run matches.
    if (c.op == QLatin1String("=") || c.op == QLatin1String("<>"))
        return (c.op == QLatin1String("=")) == equal();
    const int order = compare_text(left, plain_text(c.right));
    if (c.op == QLatin1String("<=") || c.op == QLatin1String("=<"))
        return order <= 0;
    if (c.op == QLatin1String(">=") || c.op == QLatin1String("=>"))
        return order >= 0;
    if (c.op == QLatin1String(">"))
        return order > 0;
    return order < 0;
}

} // namespace detail

QString literal_text(const QString& value)
{
    // With empty markers only the ASCII symbols are held; other marker characters stay plain.
    return detail::hold(value, QString(), QString());
}

QString plain_text(const QString& held)
{
    bool any = false;
    // Held characters occupy surrogate pairs, so a text without a high surrogate has nothing to
    // convert and skips the round trip through UTF-32.
    for (QChar c : held)
        if (c.isHighSurrogate()) {
            any = true;
            break;
        }
    if (!any)
        return held;
    std::u32string chars = held.toStdU32String();
    // Real characters above 0xFFFF outside the held range also arrive as surrogate pairs and are
    // left alone.
    for (char32_t& c : chars)
        if (is_held(c))
            c -= detail::held_base;
    return QString::fromStdU32String(chars);
}

QString restore_brackets(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("(("), QLatin1String("["));
    out.replace(QLatin1String("))"), QLatin1String("]"));
    return out;
}

QString get_text(eval_context& ctx, const QString& input)
{
    const QString& v_start = ctx.v_start;
    const QString& v_end = ctx.v_end;
    if (v_start.isEmpty() || v_end.isEmpty())
        return input; // with an empty marker no text holds a reference: printed as it is
    const bool same_markers = v_start.compare(v_end, Qt::CaseInsensitive) == 0;
    // Markers without letters are found faster with an exact search, to the same effect.
    auto has_letter = [](const QString& m) {
        for (QChar c : m)
            if (c.isLetter())
                return true;
        return false;
    };
    const Qt::CaseSensitivity cs = has_letter(v_start) || has_letter(v_end) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString text = input;
    qsizetype from = 0;
    for (int pass = 0; pass < max_marker_passes; ++pass) {
        // Taking the first end marker and then the last start marker before it finds the innermost
        // reference. In "[A[B]]" B is replaced first; if its value is 1, the next pass looks up
        // "A1".
        qsizetype e = text.indexOf(v_end, from, cs);
        if (e < 0)
            return text;
        qsizetype s = -1;
        if (same_markers) {
            // One marker text on both sides ("<" mirrors to "<"): the first is the start,
            // the next the end.
            s = e;
            e = text.indexOf(v_end, s + v_start.size(), cs);
            if (e < 0)
                return text;
        } else if (e >= v_start.size()) {
            // The start marker must end at or before e. With less room than that no start can fit,
            // and s stays -1.
            s = text.lastIndexOf(v_start, e - v_start.size(), cs);
        }
        if (s >= 0) {
            const QString name = text.mid(s + v_start.size(), e - s - v_start.size());
            const QString value = marker_value(ctx, name);
            // The search resumes just far enough back to catch an end marker longer than one
            // character that the text before s and the new value form together. With equal markers
            // it resumes at s, where a marker in the value counts as a start.
            text = text.left(s) + value + text.mid(e + v_end.size());
            // Nothing before s holds an end marker; a value may bring new markers.
            from = same_markers ? s : std::max<qsizetype>(0, s - v_end.size() + 1);
        } else {
            // An end marker with no start marker before it drops everything up to it.
            text = text.mid(e + v_end.size());
            from = 0;
        }
        if (text.size() > max_text_length)
            return text;
    }
    // After the last allowed pass the remaining markers stay in the text as written.
    return text;
}

QString call_function(eval_context& ctx, const QString& input)
{
    QString text = input;
    for (int pass = 0; pass < max_call_passes; ++pass) {
        if (!text.contains(QLatin1String("@@")))
            return text;
        // The first "}" and the last "@@" before it enclose the innermost call.
        // "@@upper{@@left{abc~2}}" becomes "@@upper{ab}" and then "AB", so a function sees
        // arguments that are already evaluated.
        const qsizetype e = text.indexOf(u'}');
        // A "}" needs at least the two characters "@@" before it. Without this test e - 2 could be
        // negative, which lastIndexOf counts from the end of the text.
        if (e < 2)
            return text;
        const qsizetype s = text.lastIndexOf(QLatin1String("@@"), e - 2);
        if (s < 0)
            return text; // a "}" that closes no call stops the evaluation
        const qsizetype b = text.indexOf(u'{', s + 2);
        if (b < 0 || b > e)
            return text; // a call without "{" names no function
        const QString name = text.mid(s + 2, b - s - 2);
        bool known = false;
        // The arguments go in held form, because splitting at "~" and at operators must still tell
        // typed symbols from those of values.
        const std::optional<QString> result = detail::run_function(ctx, name, text.mid(b + 1, e - b - 1), &known);
        if (!known || !result)
            return text; // the call stays as written, and so do all later ones
        // A result is read again like any other text, so it may form a call, a marker or
        // an operator; what came from a record value stays literal.
        const QString args = text.mid(b + 1, e - b - 1);
        // The values count_all returns come from a whole column and are absent from its arguments,
        // so hold_as_in could not recognise their symbols; here every symbol is held.
        const QString value = name.compare(QLatin1String("count_all"), Qt::CaseInsensitive) == 0
                                  ? detail::hold(*result, ctx.v_start, ctx.v_end) // record values only
                                  : hold_as_in(*result, args);
        text = text.left(s) + value + text.mid(e + 1);
        if (text.size() > max_text_length)
            return text;
    }
    return text;
}

bool get_filter(eval_context& ctx, const QString& condition)
{
    // Two-character operators come first, as split_comparison needs, and the count passed below
    // must equal the length of this list.
    static const char* const operators[] = {"<=", "=<", ">=", "=>", "<>", "=", ">", "<"};
    QString held = get_text(ctx, condition);
    if (held.contains(QLatin1String("@@")))
        held = call_function(ctx, held);
    const auto c = detail::split_comparison(held, operators, 8);
    // Conditions allow "^" alternatives; the "@@if" function passes false and treats "^" as an
    // ordinary character.
    return !c || detail::compare_holds(*c, true);
}

QString variable_value(eval_context& ctx, const QString& text)
{
    const QString held = get_text(ctx, text);
    return held.contains(QLatin1String("@@")) ? call_function(ctx, held) : held;
}

// Markers are not searched again after the functions, so a marker that a function's result forms
// stays as written here, whereas line_text fills it in.
QString evaluate(eval_context& ctx, const QString& text)
{
    QString held = get_text(ctx, text);
    if (held.contains(QLatin1String("@@")))
        held = call_function(ctx, held);
    return plain_text(held);
}

namespace {

QString held_char(char32_t c)
{
    return QString::fromStdU32String(std::u32string(1, detail::held_base + c));
}

// A "~" of a value is a character to draw, never the edge of an inline code.
QString code_text(QString held)
{
    // The swap must precede plain_text, which would turn a held "~" into the same character that
    // starts an inline code.
    static const QString held_tilde = held_char(U'~');
    held.replace(held_tilde, QString(QChar(data_tilde)));
    return plain_text(held);
}

} // namespace

QString evaluate_text(eval_context& ctx, const QString& text)
{
    QString held = get_text(ctx, text);
    if (held.contains(QLatin1String("@@")))
        held = call_function(ctx, held);
    return code_text(held);
}

QStringList marked_lines(eval_context& ctx, const QString& text, bool close_up)
{
    static const QString held_bar = held_char(U'|');
    // The bars of values leave the held form before the split, so they break lines just as typed
    // ones do.
    QString held = get_text(ctx, text).replace(held_bar, QStringLiteral("|"));
    if (close_up) {
        while (held.startsWith(u'|'))
            held.remove(0, 1);
        // One replacement pass halves a run of bars, so "||||" needs two passes to become "|". A
        // single bar at the end stays and gives an empty last line.
        while (held.contains(QLatin1String("||")))
            held.replace(QLatin1String("||"), QLatin1String("|"));
    }
    return held.split(u'|');
}

// A call must open and close within one line, since each line is evaluated alone. A "|" in a
// function's result no longer splits anything, so the number of lines stays the same.
QStringList line_functions_run(eval_context& ctx, QStringList lines)
{
    for (QString& line : lines)
        if (line.contains(QLatin1String("@@")))
            line = call_function(ctx, line);
    return lines;
}

QString line_text(eval_context& ctx, const QString& held_line)
{
    // Only markers are filled in here; no function runs, so a call that a marker brings in at this
    // point is drawn as text.
    return plain_text(get_text(ctx, held_line));
}

QString code_line_text(eval_context& ctx, const QString& held_line)
{
    return code_text(get_text(ctx, held_line));
}

} // namespace vd
