// "Text Swing" (letters turned and lifted at random about their places), "Text Split"
// (each line split across the join of the right and left trim lines), "Text Vertical"
// (each line a column of letters) and "Text Para" (a formatted paragraph, with the
// field's paragraph codes turned into the engine's commands and missing glyphs replaced).
#include "variable_data/text_field_common.h"
#include "variable_data/text_measure.h"
#include "variable_data/text_number.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vd {

namespace {

// The formatted writers know the four styles of the style menu only.
field_font formatted_font(const QString& font_cell)
{
    field_font font = font_of_cell(font_cell);
    font.style = menu_style(font_cell.section(u'*', 1, 1));
    return font;
}

// The field font set on the engine at `size`.
engine::font_id set_field_font(field_call& f, const field_font& font, double size)
{
    return f.pdf.set_font(to_utf8(font.family), font.style, size);
}

QChar first_upper(const QString& s)
{
    return s.isEmpty() ? QChar() : s.front().toUpper();
}

QChar last_upper(const QString& s)
{
    return s.isEmpty() ? QChar() : s.back().toUpper();
}

// Width of a line that may hold inline font codes, every size times `scale`; the font of
// the last measured piece stays current. "$df" returns to the base font the last Text
// field left; before any has, to the field's own (a size of 0 would print nothing).
double line_width(field_call& f, const field_font& font, double size, const QString& line, double scale = 1)
{
    const font_choice own{font.family, font.style, size};
    return get_string_width(own, base_font(f, own), scale, line,
                            [&](const font_choice& c, const QString& piece) {
        f.pdf.set_font(to_utf8(c.family), c.style, c.size);
        return f.pdf.text_width(to_utf8(piece));
    }).width;
}

} // namespace

void write_var_stext(field_call& f)
{
    const field_font font = formatted_font(f.cell(8));
    const double column_size = number_value(f.cell(9));
    // A field not drawn still fills in its markers: the counters they move move on.
    const QStringList lines = get_field_lines(f);
    if (!usable_size(f, column_size))
        return;
    const double y = field_anchor(f, f.cell(2), f.ph, far_edge::either);
    const double x = field_anchor(f, f.cell(1), f.pw, far_edge::either);
    const double max_width = f.length(f.cell(5));
    const QStringList variation = f.cell(6).split(u',');
    const double a = number_value(variation.value(0)), v = number_value(variation.value(1));
    const colour_items& c = colours_of(f, f.cell(10));
    const QChar align = first_upper(f.cell(3));
    for (const QString& line : lines) {
        double size = column_size;
        log_missing_glyphs(f, set_field_font(f, font, size), font.family, line);
        double w = line_width(f, font, size, line);
        if (max_width > 0 && w > max_width) {
            size *= max_width / w;
            set_field_font(f, font, size);
            w = f.pdf.text_width(to_utf8(line));
        }
        f.pdf.save_state();
        f.pdf.translate(x, y);
        f.pdf.rotate(number_value(f.cell(4)));
        if (align == u'C')
            f.pdf.translate(-w / 2, 0);
        else if (align == u'R')
            f.pdf.translate(-w, 0);
        set_field_paint(f, c);
        std::mt19937_64 rng = field_random(f);
        double advance = 0;
        for (const QString& ch : text_characters(line)) {
            random_letter_colours(f, c, rng);
            // Moved to its place, lifted and turned: one matrix for the three.
            const double dv = static_cast<double>(random_between(rng, -v, v));
            const double turn = static_cast<double>(random_between(rng, -a, a)) * std::numbers::pi / 180;
            f.pdf.save_state();
            f.pdf.concat({std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn), advance, dv});
            const std::string s = to_utf8(ch);
            f.pdf.write_text(0, 0, s);
            f.pdf.restore_state();
            advance += f.pdf.text_width(s);
        }
        f.pdf.restore_state();
    }
}

void write_var_sptext(field_call& f)
{
    double max_width = f.length(f.cell(5));
    if (max_width == 0)
        max_width = f.pw;
    double leading = f.length(f.cell(6));
    const field_font font = formatted_font(f.cell(8));
    const double size = number_value(f.cell(9));
    std::mt19937_64 rng = field_random(f);
    const QStringList lines = get_field_lines(f);
    if (!usable_size(f, size))
        return;
    // The Bleed as the cell holds it, its sign dropped: a blank one is 0, the half-way
    // marks on the page's edges (a repeat suffix has already put a blank one in the
    // middle of the page).
    const double bleed = f.length(f.cell(1), false);
    double y = field_anchor(f, f.cell(2), f.ph, far_edge::either);
    if (leading < 0) {
        leading = -leading;
        y += static_cast<double>(lines.size() - 1) * leading;
    }
    const bool fitted = !f.cell(5).trimmed().isEmpty();
    const colour_items& c = colours_of(f, f.cell(10));
    const double angle = number_value(f.cell(4));
    for (const QString& line : lines) {
        log_missing_glyphs(f, set_field_font(f, font, size), font.family, line);
        // Measuring leaves current the font the line is scanned and drawn in.
        double scale = 1;
        double w = line_width(f, font, size, line);
        if (fitted && w > max_width) {
            scale = max_width / w;
            if (!usable_size(f, size * scale))
                return;
            w = line_width(f, font, size, line, scale);
        }
        // The head: the characters whose widths first pass half the line, and one more,
        // so that it runs on past the right trim line into the bleed.
        const QStringList chars = text_characters(line);
        qsizetype head = 0;
        for (double run = 0; run <= w / 2 && head < chars.size(); ++head)
            run += f.pdf.text_width(to_utf8(chars[head]));
        head = std::min(head + 1, chars.size());
        // One random colour per character position, the same at both edges.
        std::vector<std::array<double, 4>> fills, strokes;
        if (is_random(c.fill))
            for (qsizetype k = 0; k < chars.size(); ++k)
                fills.push_back(random_cmyk(rng));
        if (is_random(c.stroke))
            for (qsizetype k = 0; k < chars.size(); ++k)
                strokes.push_back(random_cmyk(rng));
        const auto draw = [&](qsizetype count) {
            double pen = 0;
            for (qsizetype k = 0; k < count; ++k) {
                if (!fills.empty())
                    f.pdf.set_fill_color(fills[static_cast<std::size_t>(k)]);
                if (!strokes.empty())
                    f.pdf.set_stroke_color(strokes[static_cast<std::size_t>(k)]);
                const std::string s = to_utf8(chars[k]);
                f.pdf.write_text(pen, 0, s);
                pen += f.pdf.text_width(s);
            }
        };
        f.pdf.save_state();
        set_field_paint(f, c);
        f.pdf.save_state();
        f.pdf.translate(f.pw, y);
        f.pdf.rotate(angle);
        f.pdf.translate(-w / 2 - bleed, 0);
        draw(head);
        f.pdf.restore_state();
        f.pdf.translate(0, y);
        f.pdf.rotate(angle);
        f.pdf.translate(-w / 2 + bleed, 0);
        draw(chars.size());
        f.pdf.restore_state();
        y -= leading;
    }
}

void write_var_vtext(field_call& f)
{
    double leading = f.cell(6).isEmpty() ? number_value(f.cell(9)) : f.length(f.cell(6));
    double max_height = f.length(f.cell(4));
    if (max_height == 0)
        max_height = f.ph;
    const field_font font = formatted_font(f.cell(8));
    // The columns are set at the whole Size cell read as a number ("+10" is 10); the
    // field's first font takes what stands before a "+", and when that is no size it is
    // left out: every column sets its own font before it draws.
    const double size = number_value(f.cell(9));
    if (const double first = number_value(f.cell(9).split(u'+').value(0)); std::isfinite(first) && first > 0)
        set_field_font(f, font, first);
    const QStringList lines = field_text(f).split(u'|');
    if (!usable_size(f, size))
        return;
    double y = field_anchor(f, f.cell(2), f.ph, far_edge::either);
    double x = field_anchor(f, f.cell(1), f.pw, far_edge::either);
    const double columns = static_cast<double>(lines.size() - 1);
    if (leading < 0) {
        leading = -leading;
        y += columns * leading;
    }
    const double pitch = f.length(f.cell(5), false);
    const QChar across = first_upper(f.cell(3)), up = last_upper(f.cell(3));
    if (across == u'C')
        x -= pitch * columns / 2;
    else if (across == u'R')
        x -= pitch * columns;
    const double kern = f.length(f.cell(5));
    const colour_items& c = colours_of(f, f.cell(10));
    for (const QString& line : lines) {
        const QStringList chars = text_characters(line);
        const double n = static_cast<double>(chars.size());
        // A column taller than the maximum height is set smaller to fit it.
        const double s = max_height >= n * leading ? 1.0 : max_height / (n * leading);
        if (!usable_size(f, size * s))
            return;
        log_missing_glyphs(f, set_field_font(f, font, size * s), font.family, line);
        f.pdf.save_state();
        f.pdf.translate(x, y);
        if (up == u'C')
            f.pdf.translate(0, (n - 1) * leading / 2);
        else if (up == u'B')
            f.pdf.translate(0, (n - 1) * leading);
        set_field_paint(f, c);
        std::mt19937_64 rng = field_random(f);
        double offset = 0;
        for (const QString& ch : chars) {
            random_letter_colours(f, c, rng);
            const std::string t = to_utf8(ch);
            const double w = across == u'C' || across == u'R' ? f.pdf.text_width(t) : 0;
            f.pdf.write_text(across == u'C' ? -w / 2 : across == u'R' ? -w : 0, offset, t);
            offset -= leading * s;
        }
        f.pdf.restore_state();
        x += kern;
    }
}

namespace {

// The field's paragraph codes "\XX(value)" as the engine's "\XX[value]" commands; "\FT("
// takes "name,style,size" and gives a font command by the style and a size command.
QString paragraph_commands(const QString& text, const QString& field_family)
{
    QString out = text;
    for (const char* code : {"FT", "CS", "LD", "FC", "FS", "TL", "TR"}) {
        const QString opener = QStringLiteral("\\") + QLatin1String(code) + QStringLiteral("(");
        // Each time the first opener left in the whole text: a value may hold another
        // opener, and a code that gives no command joins the text around it.
        for (qsizetype at; (at = out.indexOf(opener, 0, Qt::CaseInsensitive)) >= 0;) {
            const qsizetype start = at + opener.size();
            const qsizetype close = out.indexOf(u')', start);
            if (close < 0) { // an opener without its ")" is dropped, the text after it kept
                out.remove(at, opener.size());
                continue;
            }
            const QString value = out.mid(start, close - start);
            QString command;
            if (QLatin1String(code) == QLatin1String("FT")) {
                const QStringList items = value.split(u',');
                const QString name = items.value(0).isEmpty() ? field_family : items.value(0);
                const QString style = items.value(1);
                const auto is = [&](const char* word) {
                    return style.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
                };
                const char* bits = style.isEmpty() || is("Regular") ? "0"
                                   : is("Italic")                   ? "1"
                                   : is("Bold")                     ? "734003200"
                                   : is("BoldItalic")               ? "734003201"
                                                                    : nullptr;
                if (bits)
                    command = QStringLiteral("\\FT[") + name + QStringLiteral(": ") + QLatin1String(bits) +
                              QStringLiteral("]");
                if (number_value(items.value(2)) > 0)
                    command += QStringLiteral("\\FS[") + items.value(2) + QStringLiteral("]");
            } else {
                command = QStringLiteral("\\") + QLatin1String(code) + QStringLiteral("[") + value +
                          QStringLiteral("]");
            }
            out.replace(at, close + 1 - at, command);
        }
    }
    return out;
}

} // namespace

void write_var_ptext(field_call& f)
{
    // An empty Text cell is an empty paragraph: no font is chosen and nothing is drawn.
    if (f.cell(7).isEmpty())
        return;
    const double width = f.length(f.cell(5));
    const QStringList size_align = f.cell(9).split(u',');
    const double size = number_value(size_align.value(0));
    const double leading = number_value(f.cell(6)) == 0 ? size * 1.2 : f.length(f.cell(6), false);
    QString text = f.evaluated_text(f.cell(7));
    if (!usable_size(f, size))
        return;
    // The width goes to the paragraph as typed: 0 breaks no line, a negative width lays
    // the paragraph out leftwards from the anchor.
    const field_font font = formatted_font(f.cell(8));
    const engine::font_id handle = set_field_font(f, font, size);
    if (!f.job.m_ignore_linebreak)
        text.replace(u'|', u'\r');
    if (!text.isEmpty())
        log_missing_font(f, font.family);

    // Each character the font lacks becomes the replacement and is logged once; the
    // replacement itself is not tested again, so a replacement the font also lacks
    // cannot keep the test going.
    if (handle >= 0) {
        const std::u32string points = text.toStdU32String();
        QString tested;
        std::size_t done = 0;
        while (done < points.size()) {
            const QString rest = QString::fromStdU32String(points.substr(done));
            const int r = f.pdf.first_missing_glyph(handle, to_utf8(rest));
            if (r < 0) {
                tested += rest;
                break;
            }
            const auto code = static_cast<std::uint32_t>(points[done + static_cast<std::size_t>(r)]);
            tested += QString::fromStdU32String(points.substr(done, static_cast<std::size_t>(r))) +
                      f.job.m_missing_glyph;
            f.log_row(QStringLiteral("ASCII ") + QString::number(code) + QStringLiteral(" Glyph missing in ") +
                      font.family);
            done += static_cast<std::size_t>(r) + 1;
        }
        text = tested;
    }

    const double y = field_anchor(f, f.cell(2), f.ph, far_edge::either);
    const double x = field_anchor(f, f.cell(1), f.pw, far_edge::either);
    const colour_items& c = colours_of(f, f.cell(10));
    f.pdf.save_state();
    apply_colour(f, c.fill, true);
    apply_colour(f, c.stroke, false);
    f.pdf.translate(x, y);
    f.pdf.rotate(number_value(f.cell(4)));
    apply_draw_state(f, c);
    // The whole item after the comma is the letter: "Left" or " C" is none of the four.
    const QString letter = size_align.value(1).toUpper();
    const int align = letter == u"L" ? 0 : letter == u"C" ? 1 : letter == u"R" ? 2 : letter == u"J" ? 3 : -1;
    if (align >= 0)
        f.pdf.write_paragraph(0, 0, width, -1, static_cast<engine::para_align>(align),
                              to_utf8(QStringLiteral("\\LD[") + QString::number(leading) + QStringLiteral("]") +
                                      paragraph_commands(text, font.family)));
    else
        f.log_row(QStringLiteral("Paragraph alignment ") + size_align.value(1) +
                  QStringLiteral(" is not L, C, R or J; field not drawn"));
    f.pdf.restore_state();
}

} // namespace vd
