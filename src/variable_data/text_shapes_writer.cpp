// "Text Circle" (characters along circles, each further line nearer the centre) and
// "Text Random" (one character per cell of a grid, each turned by a random angle).
#include "variable_data/field_writers.h"
#include "variable_data/text_field_common.h"
#include "variable_data/text_measure.h"
#include "variable_data/text_number.h"

#include <QSet>
#include <cmath>

namespace vd {

// Sets each "|"-separated line on its own circle around (x, y). The coordinate system is turned
// step by step and every character is written at the same point, (0, radius), so the turning alone
// spreads them along the arc.
void write_var_ctext(field_call& f)
{
    const QString text = f.cell(7).isEmpty() ? QString() : f.evaluated_text(f.cell(7));
    const double y = field_anchor(f, f.cell(2), f.ph, far_edge::either);
    double radius = f.length(f.cell(5));
    // The cell holds the direction and an optional spread in degrees, as in "C,90". Any direction
    // other than "C" runs counterclockwise, and d flips the sign of the turns to match.
    const QStringList dir = f.cell(6).split(u',');
    const bool clockwise = dir.value(0).compare(QLatin1String("C"), Qt::CaseInsensitive) == 0;
    const double d = clockwise ? 1 : -1;
    const double spread = number_value(dir.value(1));
    const double size = number_value(f.cell(9));
    // At no size the characters print as nothing: said, and left out.
    if (!text.isEmpty() && !usable_size(f, size))
        return;
    const QStringList font = f.cell(8).split(u'*');
    std::int64_t style = 0;
    inline_style(font.value(1), style);
    const QString align = f.cell(3);
    const colour_items colours = colours_of(f, f.cell(10));
    // Created once, before the loop, so that later lines carry on the random sequence instead of
    // restarting it.
    std::mt19937_64 rng = field_random(f);
    qsizetype line_number = 0;
    for (const QString& line : text.split(u'|')) {
        ++line_number;
        const double x = field_anchor(f, f.cell(1), f.pw, far_edge::either);
        // The field's font first; measuring then leaves selected the font the line's
        // inline codes end on, and the characters are drawn in it.
        const engine::font_id id = f.pdf.set_font(to_utf8(font.value(0)), style, size);
        const font_choice start{font.value(0), style, size};
        // The field starts at its own size: no shrink another field was given applies.
        double scale = 1;
        // The callback selects fonts in the document as a side effect, so the character widths
        // read further down depend on this call having run.
        const double width =
            get_string_width(start, base_font(f, start), scale, line, [&](const font_choice& c, const QString& piece) {
                f.pdf.set_font(to_utf8(c.family), c.style, c.size);
                return f.pdf.text_width(to_utf8(piece));
            }).width;
        // A circle with no radius has no arc to set characters on: the line is left out,
        // and the log says so when it had something to show.
        if (std::abs(radius) < 0.01) {
            if (!line.isEmpty())
                f.log_row(QStringLiteral("Radius 0 is not usable; line ") + QString::number(line_number) +
                          QStringLiteral(" not drawn"));
            // A line left out still uses up its circle; otherwise the lines after it would meet
            // the same zero radius.
            radius -= 1.2 * size;
            continue;
        }
        log_missing_glyphs(f, id, font.value(0), line);
        const QStringList chars = text_characters(line);
        // Degrees of arc covered by a width, with 6.28 for two pi: a width of 62.8 at radius 100
        // is 36 degrees.
        const auto arc = [&](double w) { return w / (6.28 * radius) * 360; };
        const double natural = arc(width);
        double sweep = natural, gap = 0;
        if (spread > 0) {
            sweep = spread;
            // The difference is shared among the spaces between characters: 5 characters covering
            // 36 degrees with a spread of 90 get (90 - 36) / 4 = 13.5 extra degrees each. A spread
            // below the natural arc gives a negative gap and pulls them together. A single
            // character has no space to widen, and the test avoids dividing by zero.
            if (chars.size() >= 2)
                gap = (spread - natural) / static_cast<double>(chars.size() - 1);
        }
        // Paired with the restore after the characters, so that the turns of one line do not add
        // to those of the next.
        f.pdf.save_state();
        set_field_paint(f, colours);
        f.pdf.translate(x, y);
        f.pdf.rotate(number_value(f.cell(4)));
        // Turns back against the writing direction before the first character: a clockwise sweep
        // of 36 starts at +18 when centred and at +36 when right-aligned. Other values start at
        // the angle of cell 4.
        if (align.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
            f.pdf.rotate(sweep / 2 * d);
        else if (align.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0)
            f.pdf.rotate(sweep * d);
        for (const QString& ch : chars) {
            random_letter_colours(f, colours, rng);
            const std::string c = to_utf8(ch);
            if (clockwise) {
                f.pdf.write_text(0, radius, c);
            } else {
                // Counterclockwise characters are turned half round, upside down compared with the
                // clockwise ones. The inner state undoes this move before the turn to the next
                // character.
                f.pdf.save_state();
                f.pdf.translate(0, radius);
                f.pdf.rotate(180);
                f.pdf.write_text(0, 0, c);
                f.pdf.restore_state();
            }
            f.pdf.rotate(-(arc(f.pdf.text_width(c)) + gap) * d);
        }
        f.pdf.restore_state();
        radius -= 1.2 * size;
    }
}

// Cell 4 reads "angle,ROWSxCOLUMNS,R". The grid is worked out first, then the box is placed, and
// characters are drawn only if they all fit in the whole cells.
void write_var_rtext(field_call& f)
{
    const double size = number_value(f.cell(9));
    const QStringList font = f.cell(8).split(u'*');
    std::int64_t style = 0;
    inline_style(font.value(1), style);
    const engine::font_id id = f.pdf.set_font(to_utf8(font.value(0)), style, size);

    const QStringList items = f.cell(4).split(u',');
    const double box_w = f.length(f.cell(5)), box_h = f.length(f.cell(6));
    double rows = 0, cols = 0, cell_w = 0, cell_h = 0;
    bool random_place = false;
    if (!items.value(1).isEmpty()) {
        // Rows come first: "30,4x6" in a box 120 wide and 80 high gives cells of 20 by 20. A zero
        // count leaves its cell size at 0 instead of dividing by it.
        const QStringList grid = items[1].split(u'x', Qt::KeepEmptyParts, Qt::CaseInsensitive);
        rows = number_value(grid.value(0));
        cols = number_value(grid.value(1));
        cell_w = cols != 0 ? box_w / cols : 0;
        cell_h = rows != 0 ? box_h / rows : 0;
        random_place = items.value(2).compare(QLatin1String("R"), Qt::CaseInsensitive) == 0;
    } else if (size > 0) {
        // Without a grid the cells follow the font size: size 10 in a 120 by 80 box gives cells of
        // 30 by 15, so 4 columns and 5 rows.
        cell_w = 3 * size;
        cell_h = 1.5 * size;
        cols = std::floor(box_w / cell_w);
        rows = std::floor(box_h / cell_h);
    }
    // The cells a character can take: a fractional count gives whole cells only.
    const auto distinct = [](double n) { return n >= 1 ? whole_number(std::floor(n - 1)) + 1 : std::int64_t(0); };
    const std::int64_t whole_cols = distinct(cols);
    const std::int64_t whole_rows = distinct(rows);
    // For 2.5 columns by 2 rows this is min(2 * 2, 5) = 4. A count below 1 gives no whole cells,
    // so two negative counts do not pass as a positive product.
    const std::int64_t capacity = std::min(whole_cols * whole_rows, whole_number(std::max(cols * rows, 0.0)));

    double x = field_anchor(f, f.cell(1), f.pw, far_edge::either);
    double y = field_anchor(f, f.cell(2), f.ph, far_edge::either);
    const QString align = f.cell(3);
    // The first letter aligns across and the last one up and down, so a single "C" centres both
    // ways, while a single "R" moves only x.
    const QChar h = align.isEmpty() ? QChar() : align.front().toUpper();
    const QChar v = align.isEmpty() ? QChar() : align.back().toUpper();
    const double width = f.length(f.cell(5), false), height = f.length(f.cell(6), false);
    if (h == u'C')
        x -= width / 2;
    else if (h == u'R')
        x -= width;
    if (v == u'C')
        y -= height / 2;
    else if (v == u'T')
        y -= height;

    const QString text = f.evaluated_text(f.cell(7));
    const QStringList chars = text_characters(text);
    f.pdf.save_state();
    // Besides refusing long texts, this keeps the random placement below from searching for a free
    // cell in a full grid. Both early returns must restore the state saved just above.
    if (static_cast<std::int64_t>(chars.size()) > capacity) {
        f.log_row(QStringLiteral("Text length exceeds ") + QString::number(capacity));
        f.pdf.restore_state();
        return;
    }
    if (!chars.isEmpty() && !usable_size(f, size)) {
        f.pdf.restore_state();
        return;
    }
    log_missing_glyphs(f, id, font.value(0), text);
    f.pdf.translate(x, y);
    const colour_items colours = colours_of(f, f.cell(10));
    set_field_paint(f, colours);
    std::mt19937_64 rng = field_random(f);
    // The absolute value keeps the lower bound of the range from exceeding the upper one; -30 and
    // 30 mean the same.
    const std::int64_t a = std::abs(whole_number(items.value(0)));
    std::uniform_int_distribution<std::int64_t> angle(-a, a);
    // Half the ascent is taken off the cell's middle, so that the letter and not its baseline sits
    // near the centre.
    const double lift = f.pdf.ascent() / 2;
    QSet<std::int64_t> used;
    // Ordered filling starts at the row with the greatest y and works down: in a 4x6 grid the
    // seventh character goes to column 1 of row 3.
    std::int64_t c = 1, r = whole_number(rows);
    for (const QString& ch : chars) {
        random_letter_colours(f, colours, rng);
        double cx, cy;
        if (random_place) {
            std::uniform_int_distribution<std::int64_t> col_of(0, whole_cols - 1), row_of(0, whole_rows - 1);
            std::int64_t ci, ri;
            // Draws again until the cell is free. The key numbers cells row by row, so with 4
            // columns row 1, column 2 is 6 and no two cells share a number.
            do {
                ci = col_of(rng);
                ri = row_of(rng);
            } while (used.contains(ri * whole_cols + ci));
            used.insert(ri * whole_cols + ci);
            cx = static_cast<double>(ci) * cell_w + cell_w / 2;
            cy = static_cast<double>(ri) * cell_h + cell_h / 2 - lift;
        } else {
            cx = static_cast<double>(c - 1) * cell_w + cell_w / 2;
            cy = static_cast<double>(r - 1) * cell_h + cell_h / 2 - lift;
            if (static_cast<double>(++c) > cols) {
                c = 1;
                --r;
            }
        }
        f.pdf.save_state();
        f.pdf.translate(cx, cy);
        f.pdf.rotate(static_cast<double>(angle(rng)));
        const std::string s = to_utf8(ch);
        // Starting half a width to the left makes the character turn about the middle of its
        // baseline.
        f.pdf.write_text(-f.pdf.text_width(s) / 2, 0, s);
        f.pdf.restore_state();
    }
    f.pdf.restore_state();
}

} // namespace vd
