#include "pagetools/add_text/add_text_writer.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <cmath>
#include <random>

#include "core/number_words.h"
#include "core/text_helpers.h"
#include "engine/pdf_engine.h"
#include "pagetools/common/page_choice.h"

namespace pagetools {

QString stamp_number(const add_text_settings& s, std::int64_t number, double total)
{
    const digit_style& d = s.digits;
    if (d.what != digit_style::kind::digits) {
        const QString style = d.what == digit_style::kind::roman_upper ? QStringLiteral("R") : QStringLiteral("r");
        QString text = core::roman_numeral(number, style);
        if (s.of_pages)
            text += QLatin1String(" of ") + core::roman_numeral(static_cast<std::int64_t>(std::trunc(total)), style);
        return text;
    }
    if (s.of_pages)
        return QString::number(number) + QLatin1String(" of ") + core::short_number_text(total);
    const QString plain = QString::number(std::abs(number));
    const QString padded = plain.rightJustified(d.least, u'0');
    return number < 0 ? u'-' + padded : padded;
}

namespace {

QString with_placeholders(QString text, const stamp_page& page)
{
    // In this order, each replacement made only where its placeholder is (the text of one
    // may bring in another: a file named "[page].pdf").
    const auto put = [&](QLatin1String placeholder, auto replacement) {
        if (text.contains(placeholder))
            text.replace(placeholder, replacement());
    };
    put(QLatin1String("[filename]"), [&] { return page.input_name; });
    put(QLatin1String("[outfile]"), [&] { return page.output_name; });
    put(QLatin1String("[date]"), [] { return core::date_stamp(); });
    put(QLatin1String("[pageof]"),
        [&] { return QString::number(page.index) + QLatin1String(" of ") + core::short_number_text(page.total); });
    put(QLatin1String("[page]"), [&] { return QString::number(page.index); });
    return text;
}

QString record_field(const add_text_settings& s, const QStringList& record)
{
    const std::int64_t k = s.field.value_or(0);
    return k >= 1 && k <= record.size() ? record[static_cast<qsizetype>(k - 1)] : QString();
}

} // namespace

QString compose_stamp(const add_text_settings& s, const stamp_page& page, std::size_t& next_record)
{
    QString text;
    if (!s.prefix_text.isEmpty())
        text = with_placeholders(s.prefix_text, page);
    if (s.num_start)
        text += stamp_number(s, page.page_no, page.total);
    if (!s.records.empty()) {
        if (s.num_start)
            text += u' ';
        if (!s.d_page.isEmpty()) {
            for (std::size_t r = 0; r < s.records.size() && r < s.record_pages.size(); ++r)
                if (s.record_pages[r] == page.page_no) {
                    text += record_field(s, s.records[r]);
                    break;
                }
        } else if (next_record < s.records.size()) {
            text += record_field(s, s.records[next_record++]);
        }
    }
    if (!s.suffix_text.isEmpty())
        text += with_placeholders(s.suffix_text, page);
    return text;
}

namespace {

std::int64_t font_style_value(const QString& type, std::int64_t previous)
{
    if (type.compare(QLatin1String("Normal"), Qt::CaseInsensitive) == 0)
        return 0x500;
    if (type.compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0)
        return 0x2BC00000;
    if (type.compare(QLatin1String("Italic"), Qt::CaseInsensitive) == 0)
        return 1;
    if (type.compare(QLatin1String("BoldItalic"), Qt::CaseInsensitive) == 0)
        return 0x2BC00001;
    return previous;
}

bool same_words(const QString& typed, QLatin1String words)
{
    return typed.compare(words, Qt::CaseInsensitive) == 0;
}

// A place typed from the near edge, or from the far edge when negative ("-0" is the far
// edge itself).
double edge_place(double v, double extent)
{
    return std::signbit(v) ? extent + v : v;
}

// The letters of a line as a reader counts them: an accent written after its letter (a
// combining mark) stays with it, so that a line spaced letter by letter keeps the two together.
std::vector<QString> characters(const QString& line)
{
    std::vector<QString> out;
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0;
    for (qsizetype end = letters.toNextBoundary(); end > 0; end = letters.toNextBoundary()) {
        out.push_back(line.mid(start, end - start));
        start = end;
    }
    return out;
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

// The ink of a fixed colour: a colour word other than "None" and "Random" ("Gradient")
// is no colour of its own and paints in no ink, 0 0 0 0.
std::array<double, 4> ink(const paint_colour& c)
{
    return c.what == paint_colour::kind::cmyk ? c.cmyk : std::array<double, 4>{0, 0, 0, 0};
}

// One stamp drawn on one page.
class stamper {
public:
    stamper(const add_text_settings& s, engine::pdf_engine& pdf, std::int64_t& style) : s_(s), pdf_(pdf), style_(style)
    {
    }
    void draw(const QString& text, std::int64_t index, double w, double h);

private:
    void select(double size) { pdf_.set_font(utf8(s_.font_name), style_, size); }
    double measure(const std::vector<QString>& chars, const QString& line);
    void place(double width);
    bool outlined(bool gradient) const;
    void set_opacity(bool gradient);
    void write(const std::vector<QString>& chars, const QString& line, std::mt19937* random);
    void draw_plain(const std::vector<QString>& chars, const QString& line, double width, std::mt19937& random);
    void draw_gradient(const std::vector<QString>& chars, const QString& line, double width);

    const add_text_settings& s_;
    engine::pdf_engine& pdf_;
    std::int64_t& style_;
    double size_ = 0, step_ = 0, x_ = 0, y_ = 0;
    stamp_align align_ = stamp_align::left;
};

void stamper::draw(const QString& text, std::int64_t index, double w, double h)
{
    const bool even = index % 2 == 0;
    const bool mirror_y = even && same_words(s_.pg_no, QLatin1String("Bottom,Top"));
    const bool mirror_x = even && same_words(s_.pg_no, QLatin1String("Right,Left"));
    align_ = s_.text_align;
    y_ = s_.p_y ? edge_place(mirror_y ? -*s_.p_y : *s_.p_y, h) : h / 2;
    x_ = w / 2;
    if (s_.p_x) {
        x_ = edge_place(mirror_x ? -*s_.p_x : *s_.p_x, w);
        if (mirror_x && align_ == stamp_align::left)
            align_ = stamp_align::right;
        else if (mirror_x && align_ == stamp_align::right)
            align_ = stamp_align::left;
    }
    style_ = font_style_value(s_.font_type, style_);
    size_ = s_.text_size.value_or(0);
    step_ = s_.increase_by.value_or(0);
    const double lead = std::abs(s_.p_lead.value_or(0));
    std::mt19937 random(static_cast<std::mt19937::result_type>(index)); // a replay paints the same colours
    for (const QString& line : text.split(u'$')) {
        select(size_);
        const std::vector<QString> chars = characters(line);
        const double width = measure(chars, line);
        pdf_.save_state();
        // Only the two boxes ask for a gradient; a fill colour "Gradient" alone is no colour.
        if (s_.linear || s_.radial)
            draw_gradient(chars, line, width);
        else
            draw_plain(chars, line, width, random);
        pdf_.restore_state();
        y_ -= lead;
    }
}

double stamper::measure(const std::vector<QString>& chars, const QString& line)
{
    if (s_.p_kern)
        return *s_.p_kern * double(chars.size());
    if (step_ == 0)
        return pdf_.text_width(utf8(line));
    double width = 0, size = size_;
    for (const QString& c : chars) {
        width += pdf_.text_width(utf8(c));
        size += step_;
        select(size);
    }
    select(size_);
    return width;
}

void stamper::place(double width)
{
    pdf_.translate(x_, y_);
    pdf_.rotate(s_.rot.value_or(0));
    if (align_ == stamp_align::centre)
        pdf_.translate(-width / 2, 0);
    else if (align_ == stamp_align::right)
        pdf_.translate(-width, 0);
}

// Whether the outline draws anything: it has a colour and an opacity above 0 and, in flat
// colours, a width above 0 (a gradient line is outlined in the line width in force). An
// outline that draws nothing is not written: stroked invisibly with the letters it made the
// page transparent, and a renderer that knocks text out cut its outline out of each letter.
bool stamper::outlined(bool gradient) const
{
    return s_.stroke_col.painted() && s_.stroke_opacity.value_or(0) > 0 &&
           (gradient || s_.stroke_width.value_or(0) > 0);
}

void stamper::set_opacity(bool gradient)
{
    // An empty opacity field is no opacity at all; the fill alpha governs a gradient.
    set_paint_opacity(pdf_, gradient || s_.text_col.painted(), s_.fill_opacity.value_or(0), outlined(gradient),
                      s_.stroke_opacity.value_or(0));
}

// Writes the line: whole, or character by character when a kern distance, a growing size
// or random colours ask for it.
void stamper::write(const std::vector<QString>& chars, const QString& line, std::mt19937* random)
{
    if (!s_.p_kern && step_ == 0 && !random) {
        pdf_.write_text(0, 0, utf8(line));
        return;
    }
    // What of the line the font cannot show is told of the line, not of each letter.
    pdf_.check_text(utf8(line));
    double x = 0, size = size_;
    for (const QString& c : chars) {
        if (random) {
            if (s_.text_col.what == paint_colour::kind::random)
                pdf_.set_fill_color(random_cmyk(*random));
            if (s_.stroke_col.what == paint_colour::kind::random && outlined(false))
                pdf_.set_stroke_color(random_cmyk(*random));
        }
        const std::string text = utf8(c);
        if (s_.p_kern && random) {
            // In random colours each character starts at its kern point, at the start size.
            pdf_.write_text(x, 0, text);
            x += *s_.p_kern;
            continue;
        }
        if (s_.p_kern) {
            // A kerned character sits on its kern point as the kern alignment says; with
            // none chosen it has no place and is not written.
            if (s_.kern_align != stamp_align::none) {
                const double cw = pdf_.text_width(text);
                const double shift = s_.kern_align == stamp_align::centre  ? cw / 2
                                     : s_.kern_align == stamp_align::right ? cw
                                                                           : 0;
                pdf_.write_text(x - shift, 0, text);
            }
            x += *s_.p_kern;
        } else {
            pdf_.write_text(x, 0, text);
            x += pdf_.text_width(text);
        }
        if (step_ != 0) {
            size += step_;
            select(size);
        }
    }
}

void stamper::draw_plain(const std::vector<QString>& chars, const QString& line, double width, std::mt19937& random)
{
    const paint_colour& fill = s_.text_col;
    const paint_colour& stroke = s_.stroke_col;
    const bool outline = outlined(false);
    // With neither a fill nor an outline the line would show nothing.
    if (!fill.painted() && !outline)
        return;
    if (fill.painted() && fill.what != paint_colour::kind::random)
        pdf_.set_fill_color(ink(fill));
    if (outline && stroke.what != paint_colour::kind::random)
        pdf_.set_stroke_color(ink(stroke));
    place(width);
    pdf_.set_text_render(fill.painted() && outline ? engine::text_render::fill_stroke
                         : fill.painted()          ? engine::text_render::fill
                                                   : engine::text_render::stroke);
    set_opacity(false);
    if (outline)
        pdf_.set_line_width(*s_.stroke_width);
    const bool randomly = fill.what == paint_colour::kind::random || (outline && stroke.what == paint_colour::kind::random);
    write(chars, line, randomly ? &random : nullptr);
}

// The line is written as a clip (outlined too when it has a stroke colour, in the line
// width in force) and the gradient painted through it. The gradient is laid out in the line's own coordinates
// (its start at the origin, its baseline along x), so it turns and moves with the line.
void stamper::draw_gradient(const std::vector<QString>& chars, const QString& line, double width)
{
    place(width);
    if (outlined(true)) {
        pdf_.set_stroke_color(ink(s_.stroke_col));
        pdf_.set_text_render(engine::text_render::stroke_clip);
    } else {
        pdf_.set_text_render(engine::text_render::clip);
    }
    set_opacity(true);
    write(chars, line, nullptr);
    const gradient_stops& stops = s_.gradient_box;
    if (s_.radial && !s_.linear) {
        // Rings about the middle of the line, the first stop at half its width.
        paint_radial(pdf_, stops, width / 2, 0, width / 2);
        return;
    }
    // The angle is a word: 180 and 270 paint the mirrored stops from the axis start; an
    // empty field or any other word ("45", "90.0") names no direction and paints nothing.
    const double d = pdf_.descent();
    const QString& angle = s_.ang_word;
    if (angle == QLatin1String("0"))
        paint_axial(pdf_, stops, 0, 0, width, 0, true);
    else if (angle == QLatin1String("180"))
        paint_axial(pdf_, reversed_stops(stops), 0, 0, width, 0, false);
    else if (angle == QLatin1String("90"))
        paint_axial(pdf_, stops, 0, d, 0, d + size_, false);
    else if (angle == QLatin1String("270"))
        paint_axial(pdf_, reversed_stops(stops), 0, d, 0, d + size_, false);
}

} // namespace

toolkit::write_result write_text(const add_text_settings& s, engine::pdf_engine& pdf, const QString& input,
                                 const toolkit::reporter& report, const QStringList& run_inputs)
{
    const QString output = toolkit::output_file_name(input, text_suffix);
    // Written at the end: each page written as it was finished made a file a few bytes
    // larger (33,316 bytes against 33,286 for sixty page sizes).
    return toolkit::write_whole_document(pdf, input, text_suffix, run_inputs,
                                         [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
        // A page field without "," or "-", an empty one too, names the one page to copy.
        const QString typed = s.pg_no.trimmed();
        const bool quantity = s.odd_even == stamp_pages::selected && s.pg_qty && !typed.contains(u',') &&
                              !typed.contains(u'-');
        double total = n;
        std::int64_t copied = 0;
        if (quantity) {
            copied = std::trunc(core::number_value(typed));
            if (copied < 1 || copied > n) {
                out.error = "Page " + (typed.isEmpty() ? QStringLiteral("0") : typed) + " is not a page of " +
                            QFileInfo(input).fileName() + ".";
                return false;
            }
            total = *s.pg_qty;
            if (total < 1) {
                out.error = QStringLiteral("The quantity asks for no page.");
                return false;
            }
            if (const QString limit = toolkit::page_limit_error(qint64(std::min(total, 1e15))); !limit.isEmpty()) {
                out.error = limit;
                return false;
            }
        }
        const bool listed = s.odd_even == stamp_pages::selected && !quantity;
        const page_choice selected(!listed, s.pg_no, n);
        // A list of none of the pages copies them all without the text, told.
        if (listed)
            selected.tells(input, out, QStringLiteral("no page is stamped"));
        auto chosen = [&](std::int64_t index) {
            switch (s.odd_even) {
            case stamp_pages::odd: return index % 2 == 1;
            case stamp_pages::even: return index % 2 == 0;
            case stamp_pages::selected: return quantity || selected(int(index));
            default: return true;
            }
        };
        stamp_page page;
        page.total = total;
        page.input_name = QFileInfo(input).fileName();
        page.output_name = QFileInfo(output).fileName();
        if (s.num_start && !s.of_pages)
            if (const QString many = too_many_digits_warning(s.digits); !many.isEmpty())
                out.warnings << many;
        const std::int64_t start = s.num_start.value_or(1);
        std::int64_t stamped = 0, style = 0;
        bool beyond_roman = false; // a number written "?" for want of a numeral
        std::size_t next_record = 0;
        for (std::int64_t index = 1; index <= total; ++index) {
            report.show_progress(index, qint64(total));
            if (toolkit::cancelled(report, out))
                return false;
            toolkit::page_size shown;
            const engine::template_id t = begin_shown_page(pdf, int(quantity ? copied : index), shown);
            if (t < 0)
                return copy_failed(pdf, out);
            pdf.place_template(t, 0, 0, shown.width, shown.height);
            if (!chosen(index))
                continue;
            page.index = index;
            page.page_no = s.only_selected ? start + stamped : start + index - 1;
            ++stamped;
            if (s.digits.what != digit_style::kind::digits &&
                (page.page_no > core::roman_numeral_limit || (s.of_pages && std::trunc(total) > core::roman_numeral_limit)))
                beyond_roman = true;
            const QString text = compose_stamp(s, page, next_record);
            stamper(s, pdf, style).draw(text, index, shown.width, shown.height);
        }
        if (beyond_roman)
            out.warnings << core::beyond_roman_message();
        out.pages = int(std::trunc(total));
        return true;
    });
}

} // namespace pagetools
