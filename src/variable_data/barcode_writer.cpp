// The barcode fields: "Code 128", "EAN 13", "UPC A", "Code 39", "Code i25" (linear, the
// Height is that of the ordinary bars) and "QR Code", "Data Matrix", "PDF 417" (two-
// dimensional, the modules keep their proportions). Data the symbology cannot hold is
// logged with the generator's message and nothing is drawn for the field.
#include "variable_data/graphic_writers.h"
#include "variable_data/template_eval.h"
#include "variable_data/text_field_common.h"
#include "variable_data/text_number.h"

#include "engine/barcode.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vd {

namespace {

namespace bc = engine::barcode;

struct symbology_row {
    const char* type;
    int number;
    bool two_dimensional;
};

constexpr symbology_row symbologies[] = {
    {"Code 128", bc::code128, false},    {"EAN 13", bc::ean13, false},       {"UPC A", bc::upca, false},
    {"Code 39", bc::code39, false},      {"Code i25", bc::interleaved_2_of_5, false},
    {"QR Code", bc::qr_code, true},      {"Data Matrix", bc::data_matrix, true},
    {"PDF 417", bc::pdf417, true},
};

// EAN 13 and UPC A take their digits with or without the check digit. The generator reads
// fewer as another symbol (an EAN-8, or an add-on on its own) or fills them up with zeros,
// so a value cut short would print a code that is not the record's: it is refused instead.
// Anything else the generator judges itself.
QString check_digit_count(const symbology_row& s, const QString& data)
{
    if (s.number != bc::ean13 && s.number != bc::upca)
        return {};
    const QString main = data.section(u'+', 0, 0);
    const qsizetype full = s.number == bc::ean13 ? 13 : 12;
    if (main.isEmpty() || main.size() == full || main.size() == full - 1)
        return {};
    for (const QChar c : main)
        if (c < u'0' || c > u'9')
            return {};
    return QLatin1String(s.type) + QStringLiteral(" needs ") + QString::number(full - 1) + QStringLiteral(" or ") +
           QString::number(full) + QStringLiteral(" digits: ") + main + QStringLiteral(" has ") +
           QString::number(main.size());
}

const symbology_row* find_symbology(const QString& type)
{
    for (const symbology_row& s : symbologies)
        if (type.compare(QLatin1String(s.type), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// The height the ordinary bars of a linear symbol share: the most common bar height
// (the lowest when two are as common), so guard bars are measured against it.
std::pair<double, double> ordinary_bar(const bc::symbol& sym)
{
    std::map<std::pair<double, double>, int> counts; // (height, bottom) -> bars
    for (const bc::bar& b : sym.bars)
        ++counts[{b.height, b.y + b.height}];
    std::pair<double, double> best{0, 0};
    int most = 0;
    for (const auto& [key, n] : counts)
        if (n > most)
            most = n, best = key;
    // Bars hang from a common top line; the ordinary bottom is that top less the height.
    return {best.first, best.second - best.first};
}

void write_texts(field_call& f, const symbology_row& s, const QString& data, const bc::symbol& sym, double x0,
                 double y0, double w, double size, double border, double gap)
{
    QString t;
    if (s.two_dimensional) {
        t = data;
    } else {
        for (const bc::text& tx : sym.texts)
            t += QString::fromStdString(tx.utf8);
        if (s.number == bc::code39)
            t.remove(u'*');
    }
    if (t.isEmpty() || !(size > 0))
        return;
    const QString family = f.cell(8).section(u'*', 0, 0);
    log_missing_glyphs(f, f.pdf.set_font(family.toStdString(), 1280, size), family, t);
    auto put = [&](const QString& piece, double x) { f.pdf.write_text(x, y0 - size, piece.toStdString()); };
    auto width = [&](const QString& piece) { return f.pdf.text_width(piece.toStdString()); };
    if (s.number == bc::ean13 || s.number == bc::upca) {
        const bool ean = s.number == bc::ean13;
        const int group = ean ? 6 : 5;
        const QString first = t.left(1), left = t.mid(1, group), right = t.mid(1 + group, group);
        put(first, x0 - width(first));
        put(left, x0 + 0.25 * w - width(left) / 2);
        put(right, x0 + 0.75 * w - width(right) / 2);
        if (!ean)
            put(t.mid(11, 1), x0 + w);
        return;
    }
    const std::string all = t.toStdString();
    f.pdf.write_text(x0 + w / 2 - f.pdf.text_width(all) / 2, y0 - border - gap - f.pdf.ascent(), all);
}

} // namespace

void write_var_barcode(field_call& f)
{
    const symbology_row* s = find_symbology(f.type);
    if (!s)
        return;
    // QR Code and Data Matrix take "|" for a line break, in the template and in record
    // values, before the template functions run: a "|" that a function gives stays a "|".
    QString marked = f.marked_text(f.cell(7));
    if (s->number == bc::qr_code || s->number == bc::data_matrix) {
        static const QString held_bar = literal_text(QStringLiteral("|"));
        marked.replace(held_bar, QStringLiteral("\n"));
        marked.replace(u'|', u'\n');
    }
    const QString data = f.finished_text(marked);
    if (const QString refused = check_digit_count(*s, data); !refused.isEmpty()) {
        f.log_row(refused);
        return;
    }
    bc::options options;
    const double second = number_value(f.cell(6));
    if (s->number == bc::data_matrix && second != 0)
        options.option3 = 100;
    if (s->number == bc::qr_code && second >= 1 && second <= 4)
        options.option1 = static_cast<int>(whole_number(f.cell(6).section(u',', 0, 0)));
    // A value met before in the run is not encoded again.
    bc::symbol own;
    const std::string bytes = data.toStdString();
    const bc::symbol& sym =
        f.cache ? f.cache->barcodes.encode(s->number, bytes, options) : (own = bc::encode(s->number, bytes, options));
    // Warnings (such as data beyond Latin-1 given an ECI) still make a valid symbol.
    if (!sym.ok()) {
        f.log_row(QString::fromStdString(sym.error_text));
        return;
    }

    const QString x_cell = f.cell(1), x_part = x_cell.section(u'+', 0, 0), y_cell = f.cell(2);
    double x = x_part.isEmpty() ? f.pw / 2 : f.length(x_part);
    if (!x_part.isEmpty() && (x < 0 || x_part.startsWith(u'-')))
        x += f.pw;
    double y = y_cell.isEmpty() ? f.ph / 2 : f.length(y_cell);
    if (!y_cell.isEmpty() && (y < 0 || y_cell.startsWith(u'-')))
        y += f.ph;
    std::int64_t copies = 1;
    double step_x = 0, step_y = 0;
    const QString repeat = x_cell.section(u'+', 1, 1);
    if (!repeat.isEmpty()) {
        const QStringList parts = repeat.split(u',');
        copies = bounded_count(f, std::trunc(number_value(parts.value(0))), QStringLiteral("Copies"));
        step_x = f.length(parts.value(1), false);
        step_y = f.length(parts.value(2), false);
    }

    const double w = f.length(f.cell(5));
    double h = 0;
    if (!s->two_dimensional)
        h = f.length(f.cell(6));
    else if (s->number == bc::qr_code)
        h = w;
    else if (s->number == bc::data_matrix && second != 0)
        h = f.length(f.cell(6));
    else if (sym.width > 0)
        h = w * sym.height / sym.width;
    const QString align = f.cell(3).toUpper();
    const QChar a1 = align.size() > 0 ? align[0] : QChar(), a2 = align.size() > 1 ? align[1] : QChar();
    const QStringList size_items = f.cell(9).split(u',');
    const double text_size = number_value(size_items.value(0));
    const double border = f.length(size_items.value(1)), gap = f.length(size_items.value(2));
    const colour_items& c = colours_of(f, f.cell(10));
    const double angle = number_value(f.cell(4));

    for (std::int64_t copy = 0; copy < copies; ++copy) {
        double ax = x + static_cast<double>(copy) * step_x, ay = y + static_cast<double>(copy) * step_y;
        f.pdf.save_state();
        if (angle != 0) {
            f.pdf.translate(ax, ay);
            f.pdf.rotate(angle);
            ax = 0, ay = 0;
        }
        const double x0 = ax - (a1 == u'C' ? w / 2 : a1 == u'R' ? w : 0);
        const double y0 = ay - (a2 == u'C' ? h / 2 : a2 == u'T' ? h : 0);
        if (!is_none(c.fill)) {
            apply_colour(f, c.fill, true);
            f.pdf.rectangle(x0 - border, y0 - border, w + 2 * border, h + 2 * border, engine::paint::fill);
        }
        f.pdf.set_ext_gstate(opacity_gstate(f, c));
        // Bars and their text take the bar colour; "None" is no ink (0 0 0 0), which knocks
        // them out of a background, never the colour a field before left in force.
        auto bar_colour = [&] {
            if (is_none(c.stroke))
                f.pdf.set_fill_color({0, 0, 0, 0});
            else
                apply_colour(f, c.stroke, true);
        };
        if (!sym.bars.empty()) {
            bar_colour();
            if (s->two_dimensional) {
                const double scale = sym.width > 0 ? w / sym.width : 0;
                for (const bc::bar& b : sym.bars)
                    f.pdf.rectangle(x0 + (b.x - sym.bars.front().x) * scale,
                                    y0 + h - (sym.height - b.y) * scale, b.width * scale, b.height * scale,
                                    engine::paint::fill);
            } else {
                const bc::bar& first = sym.bars.front();
                const bc::bar& last = sym.bars.back();
                const double span = last.x - first.x + last.width;
                const double sx = span > 0 ? w / span : 0;
                const auto [ordinary_height, ordinary_bottom] = ordinary_bar(sym);
                const double sy = ordinary_height > 0 ? h / ordinary_height : 0;
                for (const bc::bar& b : sym.bars)
                    f.pdf.rectangle(x0 + (b.x - first.x) * sx, y0 + (b.y - ordinary_bottom) * sy, b.width * sx,
                                    b.height * sy, engine::paint::fill);
            }
        }
        bar_colour();
        write_texts(f, *s, data, sym, x0, y0, w, text_size, border, gap);
        f.pdf.restore_state();
    }
}

} // namespace vd
