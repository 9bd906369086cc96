/*
 * Turns the cells of a field into checked values the text writers can draw with: anchors, fonts,
 * sizes, counts, paint and evaluated lines. The missing-font, missing-glyph and card-limit guards
 * keep their memory in f.text, so what one field logs or uses up affects the fields after it. The
 * random helpers work as a pair: a writer takes one generator from field_random and passes it
 * through its letters. Paint goes in two steps, set_field_paint for the fixed sides and then
 * random_letter_colours before each letter for the others.
 */
#include "variable_data/text_field_common.h"

#include "engine/fonts.h"
#include "variable_data/template_eval.h"
#include "variable_data/text_measure.h"
#include "variable_data/text_number.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vd {

double field_anchor(const field_call& f, const QString& cell, double extent, far_edge rule)
{
    if (cell.isEmpty())
        return extent / 2;
    // With an extent of 500, a cell that converts to -20 gives 480 under each rule. "-0" converts
    // to a zero that is not below 0, so only the test of the typed sign can send it to 500.
    const double v = f.length(cell);
    const bool minus = cell.startsWith(u'-');
    const bool far = rule == far_edge::minus_sign ? minus : rule == far_edge::below_zero ? v < 0 : (minus || v < 0);
    return far ? v + extent : v;
}

font_choice base_font(const field_call& f, const font_choice& own)
{
    return f.text.default_size > 0 ? font_choice{f.text.default_font, f.text.default_type, f.text.default_size} : own;
}

QStringList text_characters(const QString& text)
{
    QStringList out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate without its partner becomes a piece of its own, so no input is dropped and
        // the index never passes the end.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        out << text.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
    }
    return out;
}

field_font font_of_cell(const QString& font_cell)
{
    const QStringList parts = font_cell.split(u'*');
    return {parts.value(0), font_style(parts.value(1))};
}

void log_missing_font(const field_call& f, const QString& family)
{
    if (family.isEmpty() || f.text.checked_fonts.contains(family))
        return;
    // Noted before the lookup, so an installed family is also looked up only once.
    f.text.checked_fonts.insert(family);
    if (!engine::installed_family(family.toStdString()))
        f.log_row(QStringLiteral("Font ") + family + QStringLiteral(" is not installed; ") +
                  QString::fromStdString(engine::default_font_family()) + QStringLiteral(" used instead"));
}

void log_missing_glyphs(const field_call& f, engine::font_id font, const QString& family, const QString& text)
{
    if (text.isEmpty())
        return;
    log_missing_font(f, family);
    if (font < 0)
        return;
    const std::u32string points = text.toStdU32String();
    std::size_t done = 0;
    while (done < points.size()) {
        const int r = f.pdf.first_missing_glyph(font, to_utf8(QString::fromStdU32String(points.substr(done))));
        if (r < 0)
            return;
        // The index r counts from the start of the remaining text, so done is added back: with
        // done at 4 and r at 2 the missing character is points[6], and the scan resumes at 7.
        const auto code = static_cast<std::uint32_t>(points[done + static_cast<std::size_t>(r)]);
        const QString key = family + u'\n' + QString::number(code);
        if (!f.text.missing_glyphs.contains(key)) {
            f.text.missing_glyphs.insert(key);
            f.log_row(QStringLiteral("ASCII ") + QString::number(code) + QStringLiteral(" Glyph missing in ") + family);
        }
        done += static_cast<std::size_t>(r) + 1;
    }
}

bool usable_size(const field_call& f, double size, const QString& what)
{
    // Infinity is above 0, so the finite test is needed as well.
    if (std::isfinite(size) && size > 0)
        return true;
    f.log_row(what + QStringLiteral(" ") + number_text(size) + QStringLiteral(" is not usable; field not drawn"));
    return false;
}

std::int64_t bounded_count(const field_call& f, double wanted, const QString& what, std::int64_t bound)
{
    if (!std::isfinite(wanted)) {
        f.log_row(what + QStringLiteral(" ") + number_text(wanted) + QStringLiteral(" is not usable; field not drawn"));
        return 0;
    }
    if (wanted <= 0)
        return 0;
    // Compared as a double before the cast, because converting a value beyond the integer's range
    // is undefined. What passes is cut toward zero: 2.9 gives 2 and 0.5 gives 0.
    if (wanted > static_cast<double>(bound)) {
        f.log_row(what + QStringLiteral(" ") + number_text(wanted) + QStringLiteral(" cut to ") +
                  QString::number(bound));
        return bound;
    }
    return static_cast<std::int64_t>(wanted);
}

bool fits_on_card(const field_call& f, std::int64_t characters)
{
    text_state& t = f.text;
    // Subtracting from the limit avoids the overflow that adding a huge count to the total could
    // cause. Once card_full is set, even a field small enough for the room left is refused.
    if (!t.card_full && characters <= max_card_characters - t.card_characters) {
        t.card_characters += characters;
        return true;
    }
    if (!t.card_full)
        f.log_row(QStringLiteral("The card would hold more than ") + QString::number(max_card_characters) +
                  QStringLiteral(" repeated characters; this field and the rest of its repeats are not drawn"));
    t.card_full = true;
    return false;
}

std::mt19937_64 field_random(field_call& f)
{
    // Each call takes a draw from the run's shared source, so adding, dropping or reordering calls
    // changes the random results of later fields.
    return std::mt19937_64(static_cast<std::uint64_t>(f.ctx.rng.in_range(0, std::numeric_limits<std::int64_t>::max())));
}

std::int64_t random_between(std::mt19937_64& rng, double a, double b)
{
    const auto cut = [](double v) {
        // The clamp keeps the cast within range, and a value that is not finite counts as 0.
        return std::isfinite(v) ? static_cast<std::int64_t>(std::clamp(std::trunc(v), -1e6, 1e6)) : std::int64_t(0);
    };
    std::int64_t lo = cut(a), hi = cut(b);
    // The distribution requires lo <= hi. For 2.9 and -2.9 the cuts are 2 and -2, swapped to give
    // -2 to 2, both ends included.
    if (lo > hi)
        std::swap(lo, hi);
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
}

void set_field_paint(field_call& f, const colour_items& c)
{
    if (!is_random(c.fill))
        apply_colour(f, c.fill, true);
    if (!is_random(c.stroke))
        apply_colour(f, c.stroke, false);
    apply_draw_state(f, c);
}

void random_letter_colours(field_call& f, const colour_items& c, std::mt19937_64& rng)
{
    // Only a random side uses the generator, fill before stroke, so the Color cell also shifts the
    // swings write_var_stext draws from the same generator.
    if (is_random(c.fill))
        f.pdf.set_fill_color(random_cmyk(rng));
    if (is_random(c.stroke))
        f.pdf.set_stroke_color(random_cmyk(rng));
}

QString running_number(const field_call& f)
{
    // The marker is built with the context's own delimiters, so it is recognised whatever they are
    // set to.
    return plain_text(get_text(f.ctx, f.ctx.v_start + QStringLiteral("$number") + f.ctx.v_end));
}

QString field_text(const field_call& f)
{
    return f.cell(7).isEmpty() ? running_number(f) : f.evaluated_text(f.cell(7));
}

QString prepare_field_line(const field_call& f, const QString& line)
{
    return restore_brackets(line_text(f.ctx, line));
}

QStringList get_field_lines(const field_call& f)
{
    if (f.cell(7).isEmpty())
        return {running_number(f)};
    // Without records the Text is cut as typed. Each line's functions run, and then its
    // markers are filled in (again): a marker a function formed is replaced as well.
    const QStringList held = line_functions_run(
        f.ctx, f.ctx.records->count() == 0 ? f.cell(7).split(u'|') : marked_lines(f.ctx, f.cell(7), false));
    QStringList lines;
    for (const QString& line : held)
        lines << prepare_field_line(f, line);
    return lines;
}

QString field_code_text(const field_call& f)
{
    return f.cell(7).isEmpty() ? running_number(f) : f.evaluated_code_text(f.cell(7));
}

} // namespace vd
