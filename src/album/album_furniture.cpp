/*
 * Writes what surrounds the photos of an album page: description lines, cover texts, variable
 * barcodes, crop marks and registration marks. A text runs from a "^"-separated job field through
 * get_text, which turns bracketed markers into coloured runs, to a writer that measures the plain
 * string, works out a baseline and prints the runs. The furniture context carries the job, the
 * geometry, the page counters and an optional list of notes, to which a message is added once.
 * Measuring depends on the font selected in the engine, so a font must be set before ascent,
 * descent or width is asked for.
 */
#include "album/album_furniture.h"

#include "engine/barcode.h"
#include "imposition/common/printer_marks.h"
#include "imposition/common/text_values.h"

#include <algorithm>
#include <array>

namespace album {

namespace {

// A length of the job's unit in points, two decimals.
double pts(const furniture_context& ctx, double v)
{
    return imposition::number_points(v, ctx.job->unit);
}

double mm(double v)
{
    return imposition::mm_points(v);
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Finds the plan's row for the current page. Page 1 gives row 0 without a transparent sheet, and
// with one it is c_page 0 that does. A page outside the plan gives null, which get_text turns into
// empty values.
const album_page_info* page_row(const furniture_context& ctx)
{
    // With a transparent sheet c_page is one less than the page's number in the plan.
    const std::int64_t row = ctx.job->m_trans ? ctx.c_page : ctx.c_page - 1;
    if (row < 0 || row >= static_cast<std::int64_t>(ctx.job->pages.size()))
        return nullptr;
    return &ctx.job->pages[static_cast<std::size_t>(row)];
}

// Builds a run that carries a colour and no text: four values for CMYK, otherwise three for RGB.
// The caller passes the choice that matches the engine's colour space.
text_run colour_run(bool cmyk, std::array<double, 4> c, std::array<double, 3> rgb)
{
    text_run run;
    run.colour = true;
    if (cmyk)
        run.values.assign(c.begin(), c.end());
    else
        run.values.assign(rgb.begin(), rgb.end());
    return run;
}

text_run plain(const QString& text)
{
    text_run run;
    run.text = text;
    return run;
}

// Writes the runs along a baseline from (x, y); colour switches do not move it.
void write_runs(engine::pdf_engine& pdf, const converted_text& line, double x, double y)
{
    // What of the line the font cannot show is told of the whole line, not of its pieces.
    if (line.string_parts.size() > 1) {
        // The pieces are joined first, so that one check covers the full line. A line from
        // get_text opens with a colour run, hence a single part means that there is nothing to
        // check.
        std::string whole;
        for (const auto& run : line.string_parts)
            if (!run.colour)
                whole += utf8(run.text);
        pdf.check_text(whole);
    }
    // The "|" of "[|]" is drawn like any run, though the line's width leaves it out.
    for (const auto& run : line.string_parts) {
        if (run.colour) {
            pdf.set_fill_color(run.values);
        } else if (!run.text.isEmpty()) {
            const std::string text = utf8(run.text);
            pdf.write_text(x, y, text);
            // The next run starts where this one ended, so a line cut up by colour markers still
            // reads as one. The width is that of the font selected now, which must be the one the
            // caller measured with.
            x += pdf.text_width(text);
        }
    }
}

// The same runs turned a quarter anticlockwise about (x, y), running up the page.
void write_runs_turned(engine::pdf_engine& pdf, const converted_text& line, double x, double y)
{
    // The origin moves to (x, y) before the turn, so the runs are written from (0, 0) along an
    // axis that now points up the page. Restoring the state keeps the turn from reaching later
    // drawing.
    pdf.save_state();
    pdf.translate(x, y);
    pdf.rotate(90, 0, 0);
    write_runs(pdf, line, 0, 0);
    pdf.restore_state();
}

QString field(const QString& joined, int n) // n from 1
{
    // A position past the end of the list gives an empty string, so a job with fewer fields than
    // expected prints nothing there.
    return joined.split(QLatin1Char('^')).value(n - 1);
}

// The result is added to the first field of a group of three; -1 marks an unknown alignment, on
// which the writers return.
int align_index(const QString& align)
{
    return same_text(align, "L") ? 0 : same_text(align, "C") ? 1 : same_text(align, "R") ? 2 : -1;
}

void select_desc_font(engine::pdf_engine& pdf, const furniture_context& ctx, bool sheet_line)
{
    if (sheet_line)
        pdf.set_font(utf8(ctx.job->default_font), 0x19000000, 10);
    else
        pdf.set_font(utf8(ctx.job->m_font_name), font_style_code(ctx.job->m_font_type), ctx.job->m_font_size);
}

// Writes one description text of a horizontal album. The job's fields come in threes for left,
// centre and right: 1 to 3 serve the bottom and the binding margin, 4 to 6 the top, 7 to 9 the
// sheet line. The top's centre text is therefore field 4 + 1 = 5.
void write_desc_text(engine::pdf_engine& pdf, const furniture_context& ctx, double x, double y, const QString& align,
                     const QString& side, const QString& edge)
{
    const layout& g = *ctx.geometry;
    const bool sheet_line = same_text(side, "s");
    select_desc_font(pdf, ctx, sheet_line);
    const int a = align_index(align);
    int first = 0;
    if (same_text(edge, "b") || same_text(edge, "m"))
        first = 1;
    else if (same_text(edge, "t"))
        first = 4;
    else if (same_text(edge, "s"))
        first = 7;
    if (a < 0 || first == 0)
        return;
    const QString text = field(ctx.job->m_desc, first + a);
    if (text.isEmpty())
        return;
    const double ascent = pdf.ascent(), descent = -pdf.descent(); // descent as a depth
    const bool odd = same_text(side, "o");
    const auto line = get_text(ctx, text, pdf.color_space() == engine::device_space::cmyk);
    const double w = pdf.text_width(utf8(line.actual_string));
    if (same_text(edge, "m")) {
        // After a quarter turn anticlockwise the letters' tops point left. On an odd page the
        // ascent therefore separates the baseline from the left edge, and on an even page the
        // descent separates it from the right edge, each with 1 mm to spare.
        const double base_x = odd ? x + mm(1) + ascent : x + pts(ctx, g.ps_w) - mm(1) - descent;
        const double start = a == 0 ? y + mm(2) : a == 1 ? y + pts(ctx, g.ps_h / 2) - w / 2 : y + pts(ctx, g.ps_h) - w;
        write_runs_turned(pdf, line, base_x, start);
        return;
    }
    double base_y = 0, start = 0;
    if (same_text(edge, "s")) {
        // The sheet line is placed along the sheet's width from the left edge, so x plays no part;
        // only its height comes from y.
        const double sheet = leading_number(g.sh_wd);
        base_y = y + mm(2) + descent;
        start = a == 0 ? mm(5) : a == 1 ? pts(ctx, sheet / 2) - w / 2 : pts(ctx, sheet) - mm(5) - w;
        // The sheet line is the sheet's, at its foot: a text of it that would print over an
        // album page is left out (and told).
        const engine::rect line_box{start, base_y - descent, start + w, base_y + ascent};
        // Two boxes overlap when each begins before the other ends, both across and upwards. The
        // comparisons are strict, so a line that merely touches a page's edge is still printed.
        const auto over = [&](const engine::rect& page) {
            return line_box.left < page.right && page.left < line_box.right && line_box.bottom < page.top &&
                   page.bottom < line_box.top;
        };
        if (std::any_of(ctx.pages_on_sheet.begin(), ctx.pages_on_sheet.end(), over)) {
            if (ctx.notes != nullptr && !ctx.notes->contains(sheet_line_left_out_note()))
                *ctx.notes << sheet_line_left_out_note();
            return;
        }
    } else {
        // At the bottom the letters' tops stay 1 mm below the inner edge of the bottom margin; at
        // the top their descenders stay 1 mm above the inner edge of the top margin.
        base_y = same_text(edge, "b") ? y + pts(ctx, g.dm) - mm(1) - ascent
                                 : y + pts(ctx, g.ps_h) - pts(ctx, g.tdm) + mm(1) + descent;
        // The binding margin is on the left of an odd page and on the right of an even one, so it
        // shifts the left text of odd pages and the right text of even pages. The centred text
        // uses the full page width.
        if (a == 0)
            start = x + mm(2) + (odd ? pts(ctx, g.bm) : 0);
        else if (a == 1)
            start = x + pts(ctx, g.ps_w / 2) - w / 2;
        else
            start = x + pts(ctx, g.ps_w) - mm(2) - w - (odd ? 0 : pts(ctx, g.bm));
    }
    write_runs(pdf, line, start, base_y);
}

// The counterpart for a vertical album, with the same fields. The bottom margin lies along the
// page's left side and the top margin along its right, so those texts run up the page, while the
// binding margin's text is written level.
void write_desc_text_ver(engine::pdf_engine& pdf, const furniture_context& ctx, double x, double y,
                         const QString& align, const QString& side, const QString& edge)
{
    const layout& g = *ctx.geometry;
    // The vertical album writes in the description font too (a font must be selected).
    select_desc_font(pdf, ctx, false);
    const int a = align_index(align);
    const int first = (same_text(edge, "b") || same_text(edge, "m")) ? 1 : same_text(edge, "t") ? 4 : 0;
    if (a < 0 || first == 0)
        return;
    const QString text = field(ctx.job->m_desc, first + a);
    if (text.isEmpty())
        return;
    const double ascent = pdf.ascent(), descent = -pdf.descent();
    const bool odd = same_text(side, "o");
    const auto line = get_text(ctx, text, pdf.color_space() == engine::device_space::cmyk);
    const double w = pdf.text_width(utf8(line.actual_string));
    if (same_text(edge, "m")) {
        // The binding margin is at the head of an odd page and at the foot of an even one, so the
        // text hangs 1 mm under the upper edge or stands 1 mm over the lower one.
        const double base_y = odd ? y + pts(ctx, g.ps_h) - mm(1) - ascent : y + mm(1) + descent;
        const double start = a == 0   ? x + pts(ctx, g.dm) + mm(2)
                             : a == 1 ? x + pts(ctx, g.ps_w / 2) - w / 2
                                      : x + pts(ctx, g.ps_w) - pts(ctx, g.tdm) - mm(2) - w;
        write_runs(pdf, line, start, base_y);
        return;
    }
    // The turned letters have their tops to the left. In the left margin the descent therefore
    // faces the margin's inner edge, and in the right margin the ascent does.
    const double base_x = same_text(edge, "b") ? x + pts(ctx, g.dm) - mm(1) - descent
                                          : x + pts(ctx, g.ps_w) - pts(ctx, g.tdm) + mm(1) + ascent;
    double start = 0;
    // Left now means the lower end of the page and right the upper end. The binding margin is kept
    // clear at the foot of even pages and at the head of odd ones.
    if (a == 0)
        start = y + mm(2) + (odd ? 0 : pts(ctx, g.bm));
    else if (a == 1)
        start = y + pts(ctx, g.ps_h / 2) - w / 2;
    else
        start = y + pts(ctx, g.ps_h) - mm(2) - w - (odd ? pts(ctx, g.bm) : 0);
    write_runs_turned(pdf, line, base_x, start);
}

// Writes one cover text, of the front or the back face, which have their own fields and font
// sizes. Fields 1 to 3 stand above the bottom margin and 4 to 6 under the top margin, each 10 mm
// in; other edges write nothing.
void write_default_text(engine::pdf_engine& pdf, const furniture_context& ctx, double x, double y,
                        const QString& align, const QString& side, const QString& face, const QString& edge)
{
    const layout& g = *ctx.geometry;
    const bool front = same_text(face, "f");
    const QString& all = front ? ctx.job->m_dp_textf : ctx.job->m_dp_textb;
    const double size = front ? ctx.job->m_dp_sizef : ctx.job->m_dp_sizeb;
    // The font is chosen once: text lines after a barcode line are written in the font the
    // barcode's readable text left set.
    pdf.set_font(utf8(ctx.job->m_font_name), font_style_code(ctx.job->m_font_type), size);
    const int a = align_index(align);
    int slot = 0;
    double y0 = 0;
    if (same_text(edge, "b")) {
        slot = 1;
        y0 = y + pts(ctx, g.dm) + mm(10);
    } else if (same_text(edge, "t")) {
        slot = 4;
        y0 = y + pts(ctx, g.ps_h) - pts(ctx, g.tdm) - mm(10);
    }
    if (a < 0 || slot == 0)
        return;
    const QString text = field(all, slot + a);
    if (text.isEmpty())
        return;
    const QStringList lines = text.split(QLatin1Char('|'));
    // The block is built upwards so that its last line rests on y0. Three text lines of size 12
    // start at y0 + 24, followed by y0 + 12 and y0.
    double base = y0 + (lines.size() - 1) * size;
    const bool odd = same_text(side, "o");
    const bool cmyk = pdf.color_space() == engine::device_space::cmyk;
    for (const auto& line : lines) {
        const QString prefix = line.left(4);
        if (same_text(prefix, "[bc]") || same_text(prefix, "[qr]")) {
            // The markers in the barcode's data are replaced as in printed text, but only the
            // plain string is passed on, so colour markers in it have no effect.
            const auto data = get_text(ctx, line.mid(4), cmyk);
            write_var_barcode(pdf, ctx, same_text(prefix, "[bc]") ? 20 : 58, data.actual_string, align);
            continue;
        }
        const auto converted = get_text(ctx, line, cmyk);
        const double w = pdf.text_width(utf8(converted.actual_string));
        double start = 0;
        if (a == 0)
            start = x + (odd ? pts(ctx, g.bm) : 0) + mm(2);
        else if (a == 1)
            start = x + pts(ctx, g.ps_w / 2) - w / 2;
        else
            start = x + pts(ctx, g.ps_w) - (odd ? 0 : pts(ctx, g.bm)) - mm(2) - w;
        write_runs(pdf, converted, start, base);
        base -= size;
    }
}

} // namespace

// Gives the style code that set_font takes for a named type. The BoldItalic code is the Bold code
// plus 1, and 1 alone is Italic; a name that is not listed gives 0.
std::int64_t font_style_code(const QString& type)
{
    if (same_text(type, "Normal"))
        return 0x500;
    if (same_text(type, "Bold"))
        return 0x2BC00000;
    if (same_text(type, "Italic"))
        return 1;
    if (same_text(type, "BoldItalic"))
        return 0x2BC00001;
    return 0;
}

// Splits a line into runs, and collects in actual_string the text that is measured. On page 3,
// outside a running selection, "Page [page][r]!" gives black, "Page ", "3", red, "!" and the plain
// string "Page 3!". The opening black run keeps a colour left by earlier drawing out of the line.
converted_text get_text(const furniture_context& ctx, const QString& line, bool cmyk)
{
    converted_text out;
    const album_job& job = *ctx.job;
    out.string_parts.push_back(colour_run(cmyk, {0, 0, 0, 1}, {0, 0, 0}));
    const auto add = [&](const QString& value) {
        out.string_parts.push_back(plain(value));
        out.actual_string += value;
    };
    const album_page_info* row = page_row(ctx);
    // The position within the selection is worth printing only when part of the album was
    // selected; with "All" the markers show the plain page number.
    const bool running = job.m_running && !same_text(job.m_select_pages_actual, "All");
    const QString c = QString::number(ctx.c_page), t = QString::number(job.total_pages());
    const QString r = QString::number(ctx.r_page);
    QString rest = line;
    for (;;) {
        const auto open = rest.indexOf(QLatin1Char('['));
        // The search for "]" begins at the "[", so a "]" that comes earlier stays ordinary text.
        const auto close = open < 0 ? -1 : rest.indexOf(QLatin1Char(']'), open);
        if (open < 0 || close < 0) { // an "[" that nothing closes is plain text
            add(rest);
            return out;
        }
        // Text before a marker is taken off first, so the next pass finds the "[" at position 0
        // and can cut the marker from the left. Each pass shortens the rest, which ends the loop.
        if (open > 0) {
            add(rest.left(open));
            rest = rest.mid(open);
            continue;
        }
        // Markers match in either case because they are lowered here; the values put in their
        // place keep their own case.
        const QString marker = rest.left(close + 1).toLower();
        rest = rest.mid(close + 1);
        // Each marker has its colour in both spaces, CMYK first and then RGB, so the same text can
        // be written whichever space the engine uses.
        static const std::array<std::pair<const char*, std::pair<std::array<double, 4>, std::array<double, 3>>>, 8>
            colours{{{"[r]", {{0, 1, 1, 0}, {1, 0, 0}}},
                     {"[g]", {{1, 0, 1, 0}, {0, 1, 0}}},
                     {"[b]", {{1, 1, 0, 0}, {0, 0, 1}}},
                     {"[c]", {{1, 0, 0, 0}, {0, 1, 1}}},
                     {"[m]", {{0, 1, 0, 0}, {1, 0, 1}}},
                     {"[y]", {{0, 0, 1, 0}, {1, 1, 0}}},
                     {"[k]", {{0, 0, 0, 1}, {0, 0, 0}}},
                     {"[w]", {{0, 0, 0, 0}, {1, 1, 1}}}}};
        const auto colour = std::find_if(colours.begin(), colours.end(),
                                         [&](const auto& entry) { return marker == QLatin1String(entry.first); });
        if (colour != colours.end()) {
            out.string_parts.push_back(colour_run(cmyk, colour->second.first, colour->second.second));
        } else if (marker == QLatin1String("[co_name]")) {
            add(job.m_co_name);
        } else if (marker == QLatin1String("[album]")) {
            add(ctx.names.album);
        } else if (marker == QLatin1String("[order]")) {
            add(ctx.names.order);
        } else if (marker == QLatin1String("[customer]")) {
            add(ctx.names.customer);
        } else if (marker == QLatin1String("[substrate]")) {
            add(row ? row->m_v2 : QString());
        } else if (marker == QLatin1String("[lamination]")) {
            add(row ? row->m_v3 : QString());
        } else if (marker == QLatin1String("[remarks]")) {
            add(row ? row->m_v6 : QString());
        } else if (marker == QLatin1String("[filename]")) {
            if (!ctx.c_file.isEmpty())
                add(ctx.c_file);
        } else if (marker == QLatin1String("[date]")) {
            // A job may supply its own date text; the current stamp is used only when it does not.
            add(job.date_text ? job.date_text() : core::date_stamp());
        } else if (marker == QLatin1String("[pageof]")) {
            // In a running selection, page 7 of 40 that is second of 5 selected reads "7 of 40 (2
            // of 5)"; otherwise it reads "7 of 40".
            add(running ? c + QStringLiteral(" of ") + t + QStringLiteral(" (") + r + QStringLiteral(" of ") +
                              QString::number(ctx.selected) + QLatin1Char(')')
                        : c + QStringLiteral(" of ") + t);
        } else if (marker == QLatin1String("[page]")) {
            add(running ? c + QStringLiteral(" (") + r + QLatin1Char(')') : c);
        } else if (marker == QLatin1String("[pages]")) {
            add(t);
        } else if (marker == QLatin1String("[sheet]")) {
            add(QString::number(ctx.ip + 1));
        } else if (marker == QLatin1String("[sheets]")) {
            add(QString::number(ctx.sheets));
        } else if (marker == QLatin1String("[|]")) {
            // The bar goes into the runs but not into actual_string, so it does not count when the
            // line is centred or set to the right.
            text_run bar;
            bar.separator = true;
            bar.text = QStringLiteral("|");
            out.string_parts.push_back(bar);
        }
        // Any other marker adds nothing.
    }
}

// The note is also its own key: the writer looks for this exact text in the list before adding it,
// so a job with many sheets is told once.
QString sheet_line_left_out_note()
{
    return QStringLiteral("Sheet line texts are left out where they would print over album pages at the sheet's "
                          "foot: a larger sheet, or a bottom margin, leaves room for them.");
}

QString cut_marks_off_sheet_note()
{
    return QStringLiteral("Cut marks of album pages that reach the sheet's edge lie off the sheet and do not print: "
                          "a larger sheet, or margins, leave room for them.");
}

QString extension_cut_note()
{
    return QStringLiteral("Extend Image is wider than the Binding Margin: the photos of spreads are cut at the "
                          "outer edge of their binding margin.");
}

void write_desc(engine::pdf_engine& pdf, const furniture_context& ctx, double x, double y, const QString& side)
{
    // The sheet line is handled before the description's location is read, so it is written
    // whichever location the job has.
    if (same_text(side, "s")) {
        for (const char* a : {"L", "C", "R"})
            write_desc_text(pdf, ctx, x, y, QLatin1String(a), side, QStringLiteral("s"));
        return;
    }
    // Any value other than "Hor" takes the vertical writer.
    const bool hor = same_text(ctx.job->m_hor_ver, "Hor");
    const QString& loc = ctx.job->m_desc_loc;
    const auto edge = [&](const char* e) {
        for (const char* a : {"L", "C", "R"}) {
            if (hor)
                write_desc_text(pdf, ctx, x, y, QLatin1String(a), side, QLatin1String(e));
            else
                write_desc_text_ver(pdf, ctx, x, y, QLatin1String(a), side, QLatin1String(e));
        }
    };
    // "At Top & Bottom" passes both of the first two tests, while a location that matches none of
    // the three writes nothing.
    if (same_text(loc, "At Bottom") || same_text(loc, "At Top & Bottom"))
        edge("b");
    if (same_text(loc, "At Top") || same_text(loc, "At Top & Bottom"))
        edge("t");
    if (same_text(loc, "In Binding Margin"))
        edge("m");
}

// Writes the cover texts at the bottom, the top or both. The binding margin location has no cover
// text, so nothing is written for it.
void write_default(engine::pdf_engine& pdf, const furniture_context& ctx, double x, double y, const QString& side,
                   const QString& face)
{
    const QString& loc = ctx.job->m_desc_loc;
    const auto edge = [&](const char* e) {
        for (const char* a : {"L", "C", "R"})
            write_default_text(pdf, ctx, x, y, QLatin1String(a), side, face, QLatin1String(e));
    };
    if (same_text(loc, "At Bottom") || same_text(loc, "At Top & Bottom"))
        edge("b");
    if (same_text(loc, "At Top") || same_text(loc, "At Top & Bottom"))
        edge("t");
}

// Draws a QR Code or a Code 128 barcode on a white box, scaled to the size set in the job. The
// position picks the left, centre or right place; empty data draws nothing, not even the box.
void write_var_barcode(engine::pdf_engine& pdf, const furniture_context& ctx, int symbology, const QString& data,
                       const QString& position)
{
    if (data.isEmpty())
        return;
    const layout& g = *ctx.geometry;
    const bool qr = symbology == engine::barcode::qr_code;
    QString text = data;
    // An asterisk stands for a line break inside a QR Code. The note about a failure quotes the
    // data as it was before this change.
    if (qr)
        text.replace(QLatin1Char('*'), QLatin1Char('\n'));
    const auto symbol = engine::barcode::encode(symbology, utf8(text));
    const double w = pts(ctx, qr ? ctx.job->m_bc_s : ctx.job->m_bc_w);
    const double h = pts(ctx, qr ? ctx.job->m_bc_s : ctx.job->m_bc_h);
    // Ten points are kept under the bars for the readable text; a QR Code has none, so its box is
    // the symbol with 1 mm on each side.
    const double t = qr ? 0 : 10;
    const double y0 = mm(20), m = mm(1);
    double x0 = 0;
    if (same_text(position, "L"))
        x0 = mm(20);
    else if (same_text(position, "C"))
        x0 = pts(ctx, g.ps_w / 2) - w / 2;
    else if (same_text(position, "R"))
        x0 = pts(ctx, g.ps_w) - mm(20) - w;
    const double cx = x0 + w / 2;
    // The white box comes before the check of the symbol, so a failed barcode leaves the empty box
    // that its note speaks of.
    pdf.set_fill_color({0, 0, 0, 0});
    pdf.rectangle(x0 - m, y0 - t - m, w + 2 * m, h + 2 * m + t, engine::paint::fill);
    engine::ext_gstate opaque;
    opaque.fill_alpha = 1.0;
    opaque.stroke_alpha = 1.0;
    pdf.set_ext_gstate(pdf.create_ext_gstate(opaque));
    if (!symbol.ok()) {
        // The page number is part of the note, so the same bad data is told once for each page it
        // occurs on.
        const QString note = QStringLiteral("The ") + (qr ? QStringLiteral("QR Code") : QStringLiteral("Code 128 barcode")) +
                             QStringLiteral(" \"") + data + QStringLiteral("\" on page ") + QString::number(ctx.c_page) +
                             QStringLiteral(" could not be drawn (") + QString::fromStdString(symbol.error_text) +
                             QStringLiteral("); its box was left empty.");
        if (ctx.notes && !ctx.notes->contains(note))
            *ctx.notes << note;
        return;
    }
    // The scaling below reads the first and last bars, which must exist.
    if (symbol.bars.empty())
        return;
    const auto& bars = symbol.bars;
    double sx = 0, sy = 0;
    if (qr) {
        // One scale serves both directions, so the modules of a QR Code stay square.
        sx = sy = w / symbol.width;
    } else {
        // The extent runs from the first bar's left side to the last bar's right side. With the
        // first at 0 and the last at 99, 1 wide, it is 100, and a width of 200 points gives a
        // scale of 2.
        const double extent = (bars.back().x - bars.front().x) + bars.back().width;
        sx = w / extent;
        // The height scale comes from the third bar from the end, or from the first when there are
        // fewer than three, which keeps the index in range.
        sy = h / bars[bars.size() >= 3 ? bars.size() - 3 : 0].height;
    }
    // The symbol's lowest bar stands on Y0; rows keep their order (a QR Code reads upright).
    double lowest = bars.front().y;
    for (const auto& bar : bars)
        lowest = std::min(lowest, bar.y);
    pdf.set_fill_color({0, 0, 0, 1});
    // Positions are taken relative to the first bar and the lowest one, so the symbol starts at x0
    // and y0 whatever its own origin. The extra 0.1 point makes adjoining bars overlap slightly.
    for (const auto& bar : bars)
        pdf.rectangle((bar.x - bars.front().x) * sx + x0, (bar.y - lowest) * (qr ? sx : sy) + y0,
                      bar.width * sx + 0.1, bar.height * (qr ? sx : sy) + 0.1, engine::paint::fill);
    if (t > 0) {
        std::string joined;
        for (const auto& piece : symbol.texts)
            joined += piece.utf8;
        if (!joined.empty()) {
            pdf.set_fill_color({0, 0, 0, 1});
            pdf.set_font(utf8(ctx.job->default_font), 0x500, t);
            pdf.write_text(cx - pdf.text_width(joined) / 2, y0 - t, joined);
        }
    }
}

namespace {

// One line of a crop mark, from (x1, y1) to (x2, y2). With when false it is skipped, so optional
// marks can stand in the same list as the fixed ones.
struct segment {
    bool when;
    double x1, y1, x2, y2;
};

void stroke_marks(engine::pdf_engine& pdf, const std::vector<segment>& segments)
{
    // The width is set before the path is built: a PDF path takes no state changes.
    pdf.set_stroke_color({0, 1, 1, 0});
    pdf.set_line_width(0.5);
    for (const auto& s : segments) {
        if (!s.when)
            continue;
        pdf.move_to(s.x1, s.y1);
        pdf.line_to(s.x2, s.y2);
    }
    pdf.paint_path(engine::paint::stroke);
}

} // namespace

// Draws the crop marks of a horizontal page whose lower left corner is (x, y). They start on the
// page's edges and run outwards by the given length, so nothing is drawn inside the page. Marks
// for the bottom and top margins appear only where those margins are above zero.
void draw_crop_marks(engine::pdf_engine& pdf, const furniture_context& ctx, double x, double y, const QString& side,
                     double length)
{
    const layout& g = *ctx.geometry;
    const double W = pts(ctx, g.ps_w), H = pts(ctx, g.ps_h), B = pts(ctx, g.bm), D = pts(ctx, g.dm),
                 T = pts(ctx, g.tdm), L = length;
    const bool odd = same_text(side, "o");
    // The centre marks stand in the middle of the part outside a binding margin on the
    // left; the JPEG-only album's stand in the middle of the whole page.
    const double C = ctx.job->jpeg_only ? W / 2 : B + (W - B) / 2;
    // The binding margin's mark is measured from the left edge on odd pages and from the right
    // edge on even ones. With no binding margin it falls on the corner's mark.
    const double bx = odd ? x + B : x + W - B;
    const bool centre = ctx.job->m_centre_mark;
    stroke_marks(pdf, {{true, x, y, x, y - L},
                       {true, x, y, x - L, y},
                       {true, bx, y, bx, y - L},
                       {true, x + W, y, x + W, y - L},
                       {centre, x + C, y, x + C, y - L},
                       {true, x + W, y, x + W + L, y},
                       {g.dm > 0, x, y + D, x - L, y + D},
                       {g.dm > 0, x + W, y + D, x + W + L, y + D},
                       {g.tdm > 0, x, y + H - T, x - L, y + H - T},
                       {g.tdm > 0, x + W, y + H - T, x + W + L, y + H - T},
                       {true, x, y + H, x, y + H + L},
                       {true, x, y + H, x - L, y + H},
                       {true, bx, y + H, bx, y + H + L},
                       {true, x + W, y + H, x + W, y + H + L},
                       {centre, x + C, y + H, x + C, y + H + L},
                       {true, x + W, y + H, x + W + L, y + H}});
}

// The vertical album's crop marks: the bottom and top margins are measured across the page from
// its left and right edges, and the binding margin up the page. The centre marks stand at half the
// full height.
void draw_crop_marks_ver(engine::pdf_engine& pdf, const furniture_context& ctx, double x, double y,
                         const QString& side, double length)
{
    const layout& g = *ctx.geometry;
    const double W = pts(ctx, g.ps_w), H = pts(ctx, g.ps_h), B = pts(ctx, g.bm), D = pts(ctx, g.dm),
                 T = pts(ctx, g.tdm), L = length, M = H / 2;
    const bool odd = same_text(side, "o");
    // The binding edge is the head of an odd page and the foot of an even one, as in the vertical
    // description texts.
    const double by = odd ? y + H - B : y + B;
    const bool centre = ctx.job->m_centre_mark;
    stroke_marks(pdf, {{true, x, y, x, y - L},
                       {true, x, y, x - L, y},
                       {g.dm > 0, x + D, y, x + D, y - L},
                       {g.dm > 0, x + D, y + H, x + D, y + H + L},
                       {g.tdm > 0, x + W - T, y, x + W - T, y - L},
                       {g.tdm > 0, x + W - T, y + H, x + W - T, y + H + L},
                       {true, x + W, y, x + W, y - L},
                       {true, x + W, y, x + W + L, y},
                       {g.bm > 0, x, by, x - L, by},
                       {true, x, y + H, x, y + H + L},
                       {true, x, y + H, x - L, y + H},
                       {centre, x, y + M, x - L, y + M},
                       {g.bm > 0, x + W, by, x + W + L, by},
                       {true, x + W, y + H, x + W, y + H + L},
                       {true, x + W, y + H, x + W + L, y + H},
                       {centre, x + W, y + M, x + W + L, y + M}});
}

// Draws registration marks near the chosen corners of the sheet: circles for kind 1, right angles
// for kind 2, crosses for kind 3 and nothing for other kinds.
void draw_reg_marks(engine::pdf_engine& pdf, const album_job& job, const layout& geometry)
{
    const auto p = [&](double v) { return imposition::number_points(v, job.unit); };
    const double sw = p(leading_number(geometry.sh_wd)), sh = p(leading_number(geometry.sh_ht));
    const double s = p(job.m_s_margin), t = p(job.m_t_margin), r = p(job.m_opa_dia / 2.0), w = p(job.m_w_margin);
    // Bottom left, bottom right, top left, top right.
    const std::array<int, 4> side_code{1, 2, 1, 2}, end_code{2, 2, 1, 1};
    std::array<bool, 4> chosen{};
    const std::int64_t lr = job.mark_lr(), tb = job.mark_tb();
    // Zero means both sides or both ends. Side 1 is left and 2 right; end 1 is top and 2 bottom. A
    // side of 2 with an end of 1 leaves only the top right corner, and a side of 1 with an end of
    // 0 gives both left corners.
    for (std::size_t i = 0; i < 4; ++i)
        chosen[i] = (lr == 0 || lr == side_code[i]) && (tb == 0 || tb == end_code[i]);
    const std::array<std::array<double, 2>, 4> corners{{{s, t}, {sw - s, t}, {s, sh - t}, {sw - s, sh - t}}};
    const std::int64_t kind = job.mark_kind();
    if (kind == 1) {
        imposition::opa_spec spec;
        spec.kind = imposition::opa_kind::circle;
        spec.sheet_width = sw;
        spec.sheet_height = sh;
        spec.side_margin = s;
        spec.top_margin = t;
        spec.half_size = r;
        spec.white_margin = w;
        spec.corners = chosen;
        imposition::draw_opa(pdf, spec);
        return;
    }
    if (kind != 2 && kind != 3)
        return;
    pdf.set_stroke_color({0, 0, 0, 1});
    // The value that is a circle's white margin serves here as the line width of the angles and
    // crosses.
    pdf.set_line_width(w);
    // A cross reaches q to each side of its centre, so it spans r in total. A diameter of 6 gives
    // angle arms of 3 and crosses 3 across, in the job's unit.
    const double q = r / 2.0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!chosen[i])
            continue;
        const double x = corners[i][0], y = corners[i][1];
        // Even indexes are the left corners and the first two are the bottom ones, so the signs
        // turn the arms right and up from the bottom left corner, and left and down from the top
        // right.
        const double ix = i % 2 == 0 ? 1 : -1; // arms point into the sheet
        const double iy = i < 2 ? 1 : -1;
        if (kind == 2) {
            pdf.move_to(x, y);
            pdf.line_to(x + ix * r, y);
            pdf.move_to(x, y);
            pdf.line_to(x, y + iy * r);
        } else {
            pdf.move_to(x - q, y);
            pdf.line_to(x + q, y);
            pdf.move_to(x, y - iy * q);
            pdf.line_to(x, y + iy * q);
        }
    }
    // The loop only gathers the lines into one path, which is painted here in a single stroke.
    pdf.paint_path(engine::paint::stroke);
}

} // namespace album
