// "Text Transform" (lines drawn through a matrix of rise, slant and height, fitted to a
// maximum width, with inline codes, letter by letter or gradient-filled), "Text Clip"
// (lines whose outlines clip what follows), "Text Fill" (a box filled with the text) and
// "Text Repeat" (a band of lines of the text repeated).
#include "variable_data/gradient_chain.h"
#include "variable_data/text_field_common.h"
#include "variable_data/template_eval.h"
#include "variable_data/text_measure.h"
#include "variable_data/text_number.h"
#include "imposition/common/text_values.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vd {

namespace {

class transform_field {
public:
    explicit transform_field(field_call& f) : f_(f) {}
    void draw();

private:
    engine::font_id select(double size) { return f_.pdf.set_font(to_utf8(font_.family), font_.style, size); }
    double measure(const QString& line, double size, const field_font& defaults, double default_size);
    void draw_inline(const QString& line);
    void draw_letters(const QString& line);
    void draw_gradient(const QString& line, double x, double y);
    void with_matrix(const std::function<void()>& write);

    field_call& f_;
    field_font font_;
    double size_ = 0, step_ = 0, width_ = 0;
    engine::matrix matrix_;
    colour_items colours_;
    field_font line_font_;
    double line_size_ = 0;
    QString default_colour_; // the field's CMYK fill, which "$dc" returns to
};

double transform_field::measure(const QString& line, double size, const field_font& defaults, double default_size)
{
    // The field's own scale: nothing another field fitted carries over.
    double scale = 1;
    engine::pdf_engine& pdf = f_.pdf;
    return get_string_width({font_.family, font_.style, size}, {defaults.family, defaults.style, default_size}, scale,
                            line, [&](const font_choice& c, const QString& piece) {
        pdf.set_font(to_utf8(c.family), c.style, c.size);
        return pdf.text_width(to_utf8(piece));
    }).width;
}

void transform_field::draw()
{
    const QStringList size_cell = f_.cell(9).split(u'+');
    const double column_size = number_value(size_cell.value(0));
    size_ = column_size;
    font_ = font_of_cell(f_.cell(8));
    const bool usable = usable_size(f_, size_);
    const engine::font_id base = usable ? select(size_) : -1;
    const QStringList m = f_.cell(6).split(u',');
    matrix_ = {1, number_value(m.value(0)), number_value(m.value(1)), number_value(m.value(2)), 0, 0};
    const bool finite = std::isfinite(matrix_.b) && std::isfinite(matrix_.c) && std::isfinite(matrix_.d);
    if (usable && !finite)
        f_.log_row(QStringLiteral("T,Sk.,Ht. ") + f_.cell(6) + QStringLiteral(" is not usable; field not drawn"));

    const bool skip_empty = f_.cell(7).startsWith(QLatin1String("-|"));
    // With records, empty record fields leave no empty line at the start or between two
    // lines; the functions act line by line. Each line's markers are filled in again
    // whenever it is measured for the fit and when it is drawn.
    const QStringList lines =
        f_.cell(7).isEmpty()
            ? QStringList{running_number(f_)}
            : line_functions_run(f_.ctx, marked_lines(f_.ctx, f_.cell(7), f_.ctx.records->count() != 0));
    const auto line_text = [this](const QString& held) { return restore_brackets(code_line_text(f_.ctx, held)); };
    // A field that is not drawn still fills in its markers: their counters move on.
    if (!usable || !finite)
        return;
    double y = field_anchor(f_, f_.cell(2), f_.ph, far_edge::either);
    const qsizetype first = skip_empty ? 1 : 0;

    // A Max.Wd of either sign is fitted; a "-" only makes each line start again below.
    const double max_width = std::abs(f_.length(f_.cell(5)));
    if (max_width > 0)
        for (qsizetype i = first; i < lines.size(); ++i) {
            const double w = measure(line_text(lines[i]), size_, font_, size_);
            if (w > max_width) {
                size_ *= max_width / w;
                select(size_);
            }
        }
    const double spacing = 1.2 * size_;
    colours_ = colours_of(f_, f_.cell(10));
    step_ = number_value(size_cell.value(1));
    const bool gradient = colours_.fill.startsWith(QLatin1String("Linear"), Qt::CaseInsensitive);
    const bool by_letter = is_random(colours_.fill) || is_random(colours_.stroke) || step_ != 0;

    for (qsizetype i = first; i < lines.size(); ++i) {
        const QString line = line_text(lines[i]);
        if (skip_empty && line.isEmpty())
            continue;
        const double x = field_anchor(f_, f_.cell(1), f_.pw, far_edge::either);
        if (f_.cell(5).startsWith(u'-'))
            size_ = column_size;
        if (!usable_size(f_, size_))
            return;
        select(size_);
        if (step_ == 0) {
            width_ = measure(line, size_, font_, size_);
            if (max_width > 0 && width_ > max_width) {
                size_ *= max_width / width_;
                // Measured again as it is drawn: inline codes take no width.
                width_ = measure(line, size_, font_, size_);
                select(size_);
            }
        } else {
            // Measured from the size its letters are drawn from: Max.Wd does not fit a
            // line whose letters grow.
            size_ = column_size;
            select(size_);
            width_ = 0;
            for (const QString& ch : text_characters(drawn_text(line))) {
                width_ += f_.pdf.text_width(to_utf8(ch));
                if (size_ + step_ > 0)
                    size_ += step_;
                select(size_);
            }
            size_ = column_size;
            select(size_);
        }
        line_font_ = font_;
        line_size_ = size_;

        f_.pdf.save_state();
        f_.pdf.translate(x, y);
        f_.pdf.rotate(number_value(f_.cell(4)));
        const QChar align = f_.cell(3).isEmpty() ? QChar() : f_.cell(3).front().toUpper();
        if (align == u'C')
            f_.pdf.translate(-width_ / 2, 0);
        else if (align == u'R')
            f_.pdf.translate(-width_, 0);
        // Only the runs read inline codes; a value's "~" is a "~" on every path.
        if (gradient || by_letter)
            log_missing_glyphs(f_, base, font_.family, drawn_text(line));
        if (gradient)
            draw_gradient(drawn_text(line), x, y);
        else if (!by_letter)
            draw_inline(line);
        else
            draw_letters(drawn_text(line));
        f_.pdf.restore_state();
        y -= spacing;
    }
}

// The field's matrix on top of the line's placement, around one write.
void transform_field::with_matrix(const std::function<void()>& write)
{
    f_.pdf.save_state();
    f_.pdf.concat(matrix_);
    write();
    f_.pdf.restore_state();
}

// Runs between the inline codes ("$fn", "$fs", "$ft", "$df" font; "$cc" a CMYK fill,
// "$dc" the field's fill), each written through the matrix.
void transform_field::draw_inline(const QString& line)
{
    set_text_colours(f_, colours_);
    // Only a CMYK fill is the colour "$dc" goes back to; "None" and a spot colour leave it.
    if (!is_none(colours_.fill) && !colours_.fill.startsWith(QLatin1String("S-"), Qt::CaseInsensitive))
        default_colour_ = colours_.fill;
    const font_choice defaults{line_font_.family, line_font_.style, line_size_};
    font_choice font{font_.family, font_.style, size_};
    double pen = 0;
    // A colour code's four numbers fill the next run ("None" or a name reads 0 0 0 0).
    QString colour;
    bool colour_changed = false;
    for (const QString& piece : line.split(u'~')) {
        if (piece.isEmpty())
            continue;
        const inline_piece kind = read_inline_piece(piece, font, defaults, colour);
        if (kind == inline_piece::colour) {
            colour_changed = true;
        } else if (kind == inline_piece::default_colour) {
            colour = default_colour_;
            colour_changed = true;
        } else if (kind == inline_piece::text) {
            if (!std::isfinite(font.size) || font.size <= 0)
                continue; // a "$fs0" run has nothing to show
            if (colour_changed) {
                f_.pdf.set_fill_color(imposition::cmyk_from_text(colour));
                colour_changed = false;
            }
            const engine::font_id id = f_.pdf.set_font(to_utf8(font.family), font.style, font.size);
            const QString shown = drawn_text(piece);
            log_missing_glyphs(f_, id, font.family, shown);
            const std::string run = to_utf8(shown);
            with_matrix([&] { f_.pdf.write_text(pen, 0, run); });
            pen += f_.pdf.text_width(run);
        }
    }
    // The size the codes left is where the next line starts ("$fn", "$ft" and the
    // colours end with their line).
    size_ = font.size;
}

// One character at a time: random colours and a growing size.
void transform_field::draw_letters(const QString& line)
{
    set_text_colours(f_, colours_);
    std::mt19937_64 rng = field_random(f_);
    double size = size_;
    with_matrix([&] {
        double pen = 0;
        for (const QString& ch : text_characters(line)) {
            random_letter_colours(f_, colours_, rng);
            select(size);
            const std::string c = to_utf8(ch);
            f_.pdf.write_text(pen, 0, c);
            pen += f_.pdf.text_width(c);
            // No lower limit: letters a falling step has brought to nothing are not seen.
            size += step_;
        }
    });
}

// The letters as a clip (outlined in the stroke colour, or clip only), shadings painted
// through them. The shadings are made in the frame the letters are written in, so they
// land on the line whatever its anchor, angle and alignment.
void transform_field::draw_gradient(const QString& line, double x, double y)
{
    const gradient_items g(colours_.fill);
    const QString align = f_.cell(3);
    const text_line_geometry geometry{x,      y, width_, size_, -f_.pdf.descent(), number_value(f_.cell(4)),
                                      align.isEmpty() ? QChar() : align.front().toUpper()};
    const std::vector<engine::shading_id> shadings = text_line_shadings(f_.pdf, g, geometry);
    // Only "None" and an opacity of 0 leave the letters unoutlined: an outline colour that
    // names no colour (an empty item among them) strokes in no ink, 0 0 0 0.
    const QString outline = g.value(6);
    // Only the opacities, as written (one written empty is 0 %): the outline is drawn in
    // the line width in force, and nothing is overprinted.
    colour_items c;
    c.fill_alpha = g.written_opacity(8);
    c.stroke_alpha = g.written_opacity(9);
    const bool outlined = outline_drawn(outline, c.stroke_alpha);
    if (outlined)
        apply_colour(f_, outline, false);
    f_.pdf.set_ext_gstate(opacity_gstate(f_, stroked_only_if(c, outlined)));
    f_.pdf.set_text_render(outlined ? engine::text_render::stroke_clip : engine::text_render::clip);
    with_matrix([&] {
        double pen = 0;
        for (const QString& ch : text_characters(line)) {
            const std::string s = to_utf8(ch);
            f_.pdf.write_text(pen, 0, s);
            pen += f_.pdf.text_width(s);
        }
        for (const engine::shading_id id : shadings)
            f_.pdf.apply_shading(id);
    });
}

} // namespace

void write_var_text_transform(field_call& f)
{
    transform_field(f).draw();
}

namespace {

// A Text Fill evaluates its functions on the Text cell as typed, before the markers are
// filled in: a function sees "[Name]", not the record's value. A text that comes out of
// the functions empty (an empty cell among them) fills with the running number; one
// that comes out empty only from its markers (an empty record value) fills with nothing.
QString fill_text(const field_call& f)
{
    QString text = call_function(f.ctx, f.cell(7));
    if (text.isEmpty())
        text = f.ctx.v_start + QStringLiteral("$number") + f.ctx.v_end;
    return restore_brackets(plain_text(get_text(f.ctx, text)));
}

enum class placed_text { clip, fill, repeat };

// What the preamble of a Text Clip, Text Fill or Text Repeat field hands on.
struct text_preamble {
    double x0 = 0, y0 = 0; // the field origin, now (0, 0) of the turned system
    double angle = 0;
    double size = 0;
    field_font font;
    engine::font_id font_id = -1;
    QStringList lines; // Text Clip: its lines; Text Fill and Text Repeat: the field text alone
};

// The field text as each writer makes it.
QStringList preamble_text(const field_call& f, placed_text kind)
{
    switch (kind) {
    case placed_text::clip:
        // The running number, which an empty Text clips to, is one line whatever it holds.
        return f.cell(7).isEmpty() ? QStringList{running_number(f)} : field_text(f).split(u'|');
    case placed_text::fill: return {fill_text(f)};
    case placed_text::repeat:
        // The running number, repeated when the Text is empty, is finished as a Text is:
        // its functions run and its "((" "))" print as brackets.
        return {f.cell(7).isEmpty() ? f.finished_text(running_number(f)) : field_text(f)};
    }
    return {};
}

// The preamble these three writers share: the field origin (a coordinate counts from the
// far edge when its value is below 0 for Text Clip, when its cell begins with "-" for the
// other two), a saved state for Text Fill and Text Repeat, the move and turn onto the
// origin, the field font at the Size (Text Repeat: the piece before its ","), then the
// field text. A size the engine cannot take is logged and nothing is placed; the text is
// made all the same, so that its markers' counters move on as when it is drawn.
std::optional<text_preamble> prepare_text_field(field_call& f, placed_text kind)
{
    text_preamble p;
    const far_edge rule = kind == placed_text::clip ? far_edge::below_zero : far_edge::minus_sign;
    p.x0 = field_anchor(f, f.cell(1), f.pw, rule);
    p.y0 = field_anchor(f, f.cell(2), f.ph, rule);
    p.size = number_value(kind == placed_text::repeat ? f.cell(9).section(u',', 0, 0) : f.cell(9));
    if (!usable_size(f, p.size)) {
        preamble_text(f, kind);
        return std::nullopt;
    }
    p.font = font_of_cell(f.cell(8));
    p.angle = number_value(f.cell(4));
    if (kind != placed_text::clip)
        f.pdf.save_state();
    f.pdf.translate(p.x0, p.y0);
    f.pdf.rotate(p.angle);
    p.font_id = f.pdf.set_font(to_utf8(p.font.family), p.font.style, p.size);
    p.lines = preamble_text(f, kind);
    return p;
}

} // namespace

void write_var_textclip(field_call& f)
{
    const double leading = f.length(f.cell(6), false);
    const std::optional<text_preamble> p = prepare_text_field(f, placed_text::clip);
    if (!p)
        return;
    f.pdf.set_text_render(engine::text_render::clip);
    const QChar align = f.cell(3).isEmpty() ? QChar() : f.cell(3).front().toUpper();
    double dy = 0;
    for (const QString& line : p->lines) {
        const std::string s = to_utf8(line);
        const double w = f.pdf.text_width(s);
        // Only a line that is written can lack a glyph on the page.
        if (align == u'L' || align == u'C' || align == u'R')
            log_missing_glyphs(f, p->font_id, p->font.family, line);
        if (align == u'L')
            f.pdf.write_text(0, dy, s);
        else if (align == u'C')
            f.pdf.write_text(-w / 2, dy, s);
        else if (align == u'R')
            f.pdf.write_text(-w, dy, s);
        dy -= leading;
    }
    // Undone by inverse moves, not a restore: the clip stays for the fields that follow.
    f.pdf.rotate(-p->angle);
    f.pdf.translate(-p->x0, -p->y0);
}

void write_var_textfill(field_call& f)
{
    const double w = f.length(f.cell(5), false), h = f.length(f.cell(6), false);
    const std::optional<text_preamble> p = prepare_text_field(f, placed_text::fill);
    if (!p)
        return;
    const double size = p->size;
    const QString text = p->lines.value(0);
    const double tw = f.pdf.text_width(to_utf8(text));
    const std::int64_t copies =
        tw > 0 ? bounded_count(f, std::ceil(w / tw), QStringLiteral("Repeat count")) : 0;
    const std::int64_t rows = bounded_count(f, std::ceil(h / size), QStringLiteral("Row count"));
    if (!fits_on_card(f, rows * copies * text.size())) {
        f.pdf.restore_state();
        return;
    }
    // Only text that is written can lack a glyph on the page.
    if (rows > 0 && copies > 0)
        log_missing_glyphs(f, p->font_id, p->font.family, text);
    const std::string repeated = to_utf8(text.repeated(copies));
    const QString align = f.cell(3);
    const QChar across = align.isEmpty() ? QChar() : align.front().toUpper();
    const QChar up = align.isEmpty() ? QChar() : align.back().toUpper();
    const double bx = across == u'C' ? -w / 2 : across == u'R' ? -w : 0;
    const double by = up == u'C' ? -h / 2 : up == u'T' ? -h : 0;
    const colour_items& c = colours_of(f, f.cell(10));
    set_text_colours(f, c);
    f.pdf.rectangle(bx, by, w, h, engine::paint::none);
    f.pdf.clip(engine::clip_rule::even_odd);
    std::mt19937_64 rng = field_random(f);
    for (std::int64_t r = 0; r < rows && !repeated.empty(); ++r) {
        random_letter_colours(f, c, rng);
        f.pdf.write_text(bx, by + static_cast<double>(r) * size, repeated);
    }
    f.pdf.restore_state();
}

void write_var_textrepeat(field_call& f)
{
    const double w = f.length(f.cell(5), false);
    const double n = number_value(f.cell(6));
    const std::optional<text_preamble> p = prepare_text_field(f, placed_text::repeat);
    if (!p)
        return;
    const double s = p->size;
    double step = f.length(f.cell(9).section(u',', 1, 1), false);
    if (step == 0)
        step = s;
    std::int64_t lines = bounded_count(f, std::floor(n), QStringLiteral("Lines"));
    const QString text = p->lines.value(0);
    log_missing_glyphs(f, p->font_id, p->font.family, text);
    const double tw = f.pdf.text_width(to_utf8(text));
    const std::int64_t copies =
        tw > 0 ? bounded_count(f, std::ceil(w / tw), QStringLiteral("Repeat count")) : 0;
    if (!fits_on_card(f, lines * copies * text.size())) {
        f.pdf.restore_state();
        return;
    }
    const std::string repeated = to_utf8(text.repeated(copies));
    const QString align = f.cell(3);
    const QChar across = align.isEmpty() ? QChar() : align.front().toUpper();
    const QChar up = align.isEmpty() ? QChar() : align.back().toUpper();
    const double x0 = across == u'C' ? -w / 2 : across == u'R' ? -w : 0;
    // The band is its clip box, s per line: the last letter of Align centres it on the
    // anchor ("C") or hangs it from there ("T").
    const double band = s * std::clamp(n, 0.0, double(max_count));
    double y0 = up == u'C' ? -band / 2 : up == u'T' ? -band : 0;
    const colour_items& c = colours_of(f, f.cell(10));
    set_text_colours(f, c);
    // The band's clip box reaches from the descenders of the first line up s per line.
    f.pdf.rectangle(x0, y0 + f.pdf.descent(), w, band, engine::paint::none);
    f.pdf.clip(engine::clip_rule::even_odd);
    std::mt19937_64 rng = field_random(f);
    for (std::int64_t j = 0; j < lines && !repeated.empty(); ++j) {
        random_letter_colours(f, c, rng);
        f.pdf.write_text(x0, y0, repeated);
        y0 += step;
    }
    f.pdf.restore_state();
}

} // namespace vd
