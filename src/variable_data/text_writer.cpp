// The "Text", "Text Kern" and "Text Fit" fields: the text of the current record cut into
// lines, each line placed at its anchor, turned by the field's angle and aligned, then
// written in runs that follow the inline codes ("~$fs12~"), or character by character
// (Kern, Fit, a size step, random colours).
#include "variable_data/field_writers.h"
#include "variable_data/gradient_chain.h"
#include "variable_data/graphic_writers.h"
#include "variable_data/template_eval.h"
#include "variable_data/text_field_common.h"
#include "variable_data/text_measure.h"
#include "variable_data/text_number.h"
#include "imposition/common/text_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vd {

namespace {

enum class text_kind { text, kern, fit };

std::string utf8(const QString& s)
{
    return s.toStdString();
}

// The characters of a line as separate texts (a character outside the basic plane is one).
QStringList characters(const QString& line)
{
    QStringList out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            out << line.mid(i, 2);
            ++i;
        } else {
            out << QString(line[i]);
        }
    }
    return out;
}

QChar first_char(const QString& s)
{
    return s.isEmpty() ? QChar() : s.front().toUpper();
}

QChar last_char(const QString& s)
{
    return s.isEmpty() ? QChar() : s.back().toUpper();
}

class text_field {
public:
    explicit text_field(field_call& f) : f_(f) {}
    void draw();

private:
    void select(double size) { font_id_ = f_.pdf.set_font(utf8(font_name_), font_type_, size); }
    double string_width(const QString& line, double size, double scale = 1);
    void prepare_text();
    void measure_line(const QString& line);
    void set_up_line(const QString& line, bool plain);
    void draw_runs(const QString& line);
    void draw_characters(const QString& line);
    void draw_gradient(const QString& line);
    void write_characters(const QString& line, std::mt19937_64* rng);

    field_call& f_;
    text_kind kind_ = text_kind::text;
    QStringList text_lines;
    QString font_name_;
    engine::font_id font_id_ = -1; // the font selected last
    std::int64_t font_type_ = 0;
    double font_size_ = 0;
    double size_step_ = 0;
    double leading_ = 0;
    std::int64_t blank_count_ = 0;
    double text_width_ = 0;
    double decimal_offset_ = 0;
    double x_ = 0, y_ = 0;
    colour_items colours_;
    QString default_colour_; // the field's CMYK fill, which "$dc" returns to
};

double text_field::string_width(const QString& line, double size, double scale)
{
    const font_choice start{font_name_, font_type_, size};
    const font_choice defaults{f_.text.default_font, f_.text.default_type, f_.text.default_size};
    engine::pdf_engine& pdf = f_.pdf;
    return get_string_width(
               start, defaults, scale, line,
               [&](const font_choice& font, const QString& piece) {
        pdf.set_font(utf8(font.family), font.style, font.size);
        return pdf.text_width(utf8(piece));
               })
        .width;
}

void text_field::draw()
{
    const QString type = f_.type;
    kind_ = type.compare(QLatin1String("Text Kern"), Qt::CaseInsensitive) == 0  ? text_kind::kern
            : type.compare(QLatin1String("Text Fit"), Qt::CaseInsensitive) == 0 ? text_kind::fit
                                                                                : text_kind::text;
    const QStringList size = f_.cell(9).split(u'+');
    font_size_ = number_value(size.value(0));
    size_step_ = number_value(size.value(1));
    const QStringList font = f_.cell(8).split(u'*');
    font_name_ = font.value(0);
    font_type_ = font_style(font.value(1));

    // The field's base font, which "$df" and each line's fresh start return to.
    f_.text.default_font = font_name_;
    f_.text.default_type = font_type_;
    f_.text.default_size = font_size_;
    f_.text.fscale = 1;
    select(font_size_);

    const QStringList spacing = f_.cell(6).split(u',');
    f_.text.new_line = spacing.value(2).isEmpty() ? QStringLiteral("|") : spacing.value(2);
    leading_ = f_.length(spacing.value(0));
    const bool skip_blank = !spacing.value(1).isEmpty();
    const double blank_gap = f_.length(spacing.value(1));

    if (f_.cell(7).isEmpty())
        text_lines = {plain_text(
            get_text(f_.ctx, QStringLiteral("[$number]").replace(u'[', f_.ctx.v_start).replace(u']', f_.ctx.v_end)))};
    else
        text_lines = f_.evaluated_code_text(f_.cell(7)).split(f_.text.new_line);
    // At no size the lines print as nothing: said, and left out (the markers above have
    // been filled in all the same, so the counters they move move on).
    if (!text_lines.join(QString()).isEmpty() && !usable_size(f_, font_size_))
        return;

    const QString y_cell = f_.cell(2);
    y_ = y_cell.isEmpty() ? f_.ph / 2 : f_.length(y_cell);
    if (!y_cell.isEmpty() && (y_ < 0 || y_cell.startsWith(u'-')))
        y_ += f_.ph;

    // A line of blanks counts as blank; a tab or a no-break space is text.
    if (skip_blank)
        for (const QString& l : text_lines)
            if (std::all_of(l.cbegin(), l.cend(), [](QChar c) { return c == u' '; }))
                ++blank_count_;
    if (leading_ < 0) {
        leading_ = -leading_;
        y_ += static_cast<double>(text_lines.size() - 1 - blank_count_) * leading_;
    }
    if (kind_ == text_kind::text)
        prepare_text();

    colours_ = colours_of(f_, f_.cell(10));
    const bool plain = kind_ == text_kind::text && size_step_ == 0 && !is_random(colours_.fill) &&
                       !is_random(colours_.stroke);
    const QString x_cell = f_.cell(1);
    for (const QString& line : text_lines) {
        if (skip_blank && line.isEmpty()) {
            y_ -= blank_gap;
            continue;
        }
        x_ = x_cell.isEmpty() ? f_.pw / 2 : f_.length(x_cell);
        if (!x_cell.isEmpty() && (x_ < 0 || x_cell.startsWith(u'-')))
            x_ += f_.pw;
        if (f_.cell(5).startsWith(u'-'))
            font_size_ = number_value(size.value(0));
        font_name_ = f_.text.default_font;
        font_type_ = f_.text.default_type;
        select(font_size_);
        // A plain line drawn in runs is measured again at the field's own size when it is
        // set up; of this measure it takes only a decimal alignment's offset.
        const bool gradient = colours_.fill.startsWith(QLatin1String("Linear"), Qt::CaseInsensitive);
        if (!plain || gradient || first_char(f_.cell(3)) == u'D')
            measure_line(line);

        f_.text.fscale = 1;
        f_.pdf.save_state();
        // Only the runs read inline codes; the other paths draw every character, and a
        // value's "~" is a "~" on all of them.
        if (gradient) {
            draw_gradient(drawn_text(line));
        } else {
            set_up_line(line, plain);
            if (plain)
                draw_runs(line);
            else
                draw_characters(drawn_text(line));
        }
        f_.pdf.restore_state();
        y_ -= leading_;
    }
    // The shrink of this field's last line is not the next field's.
    f_.text.fscale = 1;
}

// Fits a Text field to its maximum width: one line with a leading wraps at blanks,
// otherwise the font shrinks until the widest line fits; no leading gives 1.2 x size.
void text_field::prepare_text()
{
    const double max_width = std::abs(f_.length(f_.cell(5)));
    if (max_width > 0) {
        font_size_ = f_.text.default_size;
        font_name_ = f_.text.default_font;
        font_type_ = f_.text.default_type;
        select(font_size_);
        if (text_lines.size() == 1 && leading_ > 0) {
            if (string_width(text_lines[0], font_size_) > max_width) {
                const QStringList words = text_lines[0].split(u' ');
                const double space = string_width(QStringLiteral(" "), font_size_);
                QString current = words[0];
                double width = string_width(current, font_size_);
                text_lines.clear();
                for (qsizetype i = 1; i < words.size(); ++i) {
                    const double w = string_width(words[i], font_size_);
                    if (max_width > width + space + w) {
                        current += u' ' + words[i];
                        width += space + w;
                    } else {
                        text_lines << current;
                        current = words[i];
                        width = w;
                    }
                }
                if (!current.isEmpty())
                    text_lines << current;
            }
        } else {
            for (const QString& line : text_lines) {
                const double w = string_width(line, font_size_);
                if (w > max_width) {
                    font_size_ = font_size_ * max_width / w;
                    select(font_size_);
                }
            }
        }
    }
    if (leading_ == 0 && !text_lines.isEmpty())
        leading_ = 1.2 * font_size_;
}

void text_field::measure_line(const QString& line)
{
    decimal_offset_ = 0;
    if (kind_ == text_kind::kern) {
        const double pitch = f_.length(f_.cell(5), false);
        text_width_ = pitch * static_cast<double>(characters(drawn_text(line)).size() - 1);
        return;
    }
    if (kind_ == text_kind::fit) {
        text_width_ = f_.length(f_.cell(5), false);
        return;
    }
    if (size_step_ == 0) {
        text_width_ = string_width(line, font_size_);
        if (first_char(f_.cell(3)) == u'D') {
            const qsizetype dot = line.indexOf(u'.');
            decimal_offset_ = string_width((dot < 0 ? line : line.left(dot)) + u'.', font_size_);
        }
        const double max_width = std::abs(f_.length(f_.cell(5)));
        if (max_width > 0 && text_width_ > max_width) {
            font_size_ = max_width / text_width_ * font_size_;
            select(font_size_);
            text_width_ = f_.pdf.text_width(utf8(drawn_text(line)));
        }
        select(font_size_);
        return;
    }
    // Each character one step larger than the one before, never at 0 or below.
    const double base = number_value(f_.cell(9).split(u'+').value(0));
    double size = base;
    text_width_ = 0;
    for (const QString& ch : characters(drawn_text(line))) {
        select(size);
        text_width_ += f_.pdf.text_width(utf8(ch));
        if (size + size_step_ > 0)
            size += size_step_;
    }
    font_size_ = base;
    select(font_size_);
}

// Colours, place, turn, alignment and draw state of one line.
void text_field::set_up_line(const QString& line, bool plain)
{
    if (!is_random(colours_.fill) && apply_colour(f_, colours_.fill, true) && plain &&
        !colours_.fill.startsWith(QLatin1String("S-"), Qt::CaseInsensitive))
        default_colour_ = colours_.fill;
    if (!is_random(colours_.stroke))
        apply_colour(f_, colours_.stroke, false);
    f_.pdf.translate(x_, y_);
    f_.pdf.rotate(number_value(f_.cell(4)));

    const QString align = f_.cell(3);
    if (plain) {
        // Shrunk to the maximum width by a scale on every run of the line.
        const double max_width = std::abs(f_.length(f_.cell(5)));
        text_width_ = string_width(line, f_.text.default_size);
        if (max_width > 0 && text_width_ > max_width) {
            f_.text.fscale = max_width / text_width_;
            text_width_ = string_width(line, f_.text.default_size, f_.text.fscale);
        }
    }
    const QChar h = first_char(align);
    if (h == u'C')
        f_.pdf.translate(-text_width_ / 2, 0);
    else if (h == u'R')
        f_.pdf.translate(-text_width_, 0);
    else if (h == u'D' && plain)
        f_.pdf.translate(-decimal_offset_, 0);
    const double n = static_cast<double>(text_lines.size() - 1 - blank_count_);
    const QChar v = last_char(align);
    if (v == u'C')
        f_.pdf.translate(0, n * leading_ / 2);
    else if (v == u'B')
        f_.pdf.translate(0, n * leading_);
    apply_draw_state(f_, colours_);
}

// Runs between the inline codes: "$fn" font, "$fs" size, "$ft" style, "$df" the field's
// font, "$cc" a CMYK fill, "$dc" the field's fill. Font and colour are set only when a
// code changed them, just before the next run.
void text_field::draw_runs(const QString& line)
{
    const font_choice defaults{f_.text.default_font, f_.text.default_type, f_.text.default_size};
    font_choice font = defaults;
    QString colour;
    bool font_changed = true;
    bool colour_changed = false;
    double pen = 0;
    const double scale = f_.text.fscale;
    engine::font_id current = -1;
    for (const QString& piece : line.split(u'~')) {
        if (piece.isEmpty())
            continue;
        const inline_piece kind = read_inline_piece(piece, font, defaults, colour);
        if (kind == inline_piece::font) {
            font_changed = true;
        } else if (kind == inline_piece::colour) {
            colour_changed = true;
        } else if (kind == inline_piece::default_colour) {
            colour = default_colour_;
            colour_changed = true;
        } else {
            if (font_changed) {
                current = f_.pdf.set_font(utf8(font.family), font.style, font.size * scale);
                font_changed = false;
            }
            if (colour_changed) {
                f_.pdf.set_fill_color(imposition::cmyk_from_text(colour));
                colour_changed = false;
            }
            const QString shown = drawn_text(piece);
            log_missing_glyphs(f_, current, font.family, shown);
            const std::string run = utf8(shown);
            f_.pdf.write_text(pen, 0, run);
            pen += f_.pdf.text_width(run);
        }
    }
}

void text_field::draw_characters(const QString& line)
{
    std::mt19937_64 rng(f_.ctx.rng.in_range(0, std::numeric_limits<std::int64_t>::max()));
    write_characters(line, &rng);
}

// One character at a time: at the Kern pitch, spread over the Fit width, growing by the
// size step, or one after the other; random colours when `rng` is given and asked for.
void text_field::write_characters(const QString& line, std::mt19937_64* rng)
{
    log_missing_glyphs(f_, font_id_, font_name_, line);
    const QStringList chars = characters(line);
    const double line_width = f_.pdf.text_width(utf8(line));
    const QChar place = last_char(f_.cell(3));
    const double pitch = f_.length(f_.cell(5), false);
    double size = font_size_;
    double pen = 0;
    for (const QString& ch : chars) {
        if (rng && is_random(colours_.fill))
            f_.pdf.set_fill_color(random_cmyk(*rng));
        if (rng && is_random(colours_.stroke))
            f_.pdf.set_stroke_color(random_cmyk(*rng));
        const std::string c = utf8(ch);
        if (kind_ == text_kind::kern) {
            const double w = f_.pdf.text_width(c);
            if (place == u'L')
                f_.pdf.write_text(pen, 0, c);
            else if (place == u'C')
                f_.pdf.write_text(pen - w / 2, 0, c);
            else if (place == u'R')
                f_.pdf.write_text(pen - w, 0, c);
            pen += pitch;
        } else if (kind_ == text_kind::fit) {
            f_.pdf.write_text(pen, 0, c);
            pen += f_.pdf.text_width(c);
            // One character has nothing to spread over.
            if (chars.size() > 1)
                pen += (pitch - line_width) / static_cast<double>(chars.size() - 1);
        } else if (rng && size_step_ != 0) {
            select(size);
            f_.pdf.write_text(pen, 0, c);
            pen += f_.pdf.text_width(c);
            if (size + size_step_ > 0)
                size += size_step_;
        } else {
            f_.pdf.write_text(pen, 0, c);
            pen += f_.pdf.text_width(c);
        }
    }
}

// A line filled with a gradient: the line is written as a clip (outlined in the stroke
// colour, or clip only) and the shadings are painted through it, laid out by the one
// rule every text writer's gradient follows (text_line_shadings).
void text_field::draw_gradient(const QString& line)
{
    const gradient_items g(colours_.fill);
    const text_line_geometry geometry{x_, y_, text_width_, font_size_, -f_.pdf.descent(), number_value(f_.cell(4)),
                                      first_char(f_.cell(3))};
    const std::vector<engine::shading_id> shadings = text_line_shadings(f_.pdf, g, geometry);
    text_line_frame(geometry).apply(f_.pdf);
    const QString outline = g.value(6);
    // The opacities are read as a flat colour's are: an item written empty is 0, a
    // specification without its opacity items is fully opaque. An outline of opacity 0
    // draws nothing and is not stroked.
    const double stroke_alpha = g.written_opacity(9);
    const bool outlined = outline_drawn(outline, stroke_alpha);
    if (outlined) {
        f_.pdf.set_stroke_color(imposition::cmyk_from_text(outline));
        f_.pdf.set_text_render(engine::text_render::stroke_clip);
    } else {
        f_.pdf.set_text_render(engine::text_render::clip);
    }
    engine::ext_gstate state;
    state.fill_alpha = g.written_opacity(8);
    state.stroke_alpha = outlined ? stroke_alpha : 1; // no stroke opacity for a line that strokes nothing
    f_.pdf.set_ext_gstate(f_.pdf.create_ext_gstate(state));
    write_characters(line, nullptr);
    for (const engine::shading_id id : shadings)
        f_.pdf.apply_shading(id);
}

} // namespace

void write_var_text(field_call& f)
{
    text_field(f).draw();
}

} // namespace vd
