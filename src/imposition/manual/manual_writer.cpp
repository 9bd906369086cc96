#include "imposition/manual/manual_writer.h"

#include "imposition/common/text_values.h"
#include "toolkit/page_sizes.h"
#include "toolkit/placement_check.h"
#include "toolkit/writer_frame.h"

#include <QLocale>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <map>

#include <QFileInfo>

namespace imposition {

QString manual_output_name(const QString& input, bool back_side)
{
    return toolkit::output_file_name(input, back_side ? QStringLiteral("_manual_back.pdf")
                                                      : QStringLiteral("_manual.pdf"));
}

namespace {

// Draws one placement on the open sheet page; false when the page cannot be taken from
// the input (nothing is drawn). Positions keep their sign: a page the operator pushed past
// an edge is placed past that edge, as the editor shows it.
bool place(engine::pdf_engine& pdf, const manual_write_settings& s, const manual_placement& p)
{
    const engine::template_id t = pdf.import_page_upright(p.page);
    if (t < 0)
        return false;
    const double w = mm_points(p.width) * p.scale, h = mm_points(p.height) * p.scale;
    pdf.save_state();
    if (!s.back_side) {
        pdf.translate(mm_points(p.x), mm_points(s.sheet_height - p.y));
        if (p.angle != 0)
            pdf.rotate(-p.angle);
    } else {
        // The mirror image of the front: the anchor corner becomes the page's lower-right
        // corner and the turn runs the other way.
        pdf.translate(mm_points(s.sheet_width - p.x), mm_points(s.sheet_height - p.y));
        if (p.angle != 0)
            pdf.rotate(p.angle);
        pdf.translate(-w, 0);
    }
    pdf.place_template(t, 0, 0, w, h);
    pdf.restore_state();
    return true;
}

// Why page `page` of `input` cannot be placed.
QString unplaceable_page(const engine::pdf_engine& pdf, int page, const QString& input)
{
    const QString name = QFileInfo(input).fileName();
    if (const int turn = pdf.in_rotation(page); turn % 90 != 0)
        return QStringLiteral("Page %1 of %2 is turned by %3 degrees, which is no quarter turn: it cannot be placed.")
            .arg(page)
            .arg(name)
            .arg(turn);
    return QStringLiteral("Page %1 of %2 cannot be placed: %3").arg(page).arg(name, QString::fromStdString(pdf.last_error()));
}

// The box a placement covers on the sheet page, in points: its four corners turned as
// place() turns them.
toolkit::sheet_box footprint(const manual_write_settings& s, const manual_placement& p)
{
    const double w = mm_points(p.width) * p.scale, h = mm_points(p.height) * p.scale;
    double ox = mm_points(p.x), turn = -p.angle, left = 0;
    if (s.back_side) {
        ox = mm_points(s.sheet_width - p.x);
        turn = p.angle;
        left = -w;
    }
    const double oy = mm_points(s.sheet_height - p.y);
    const double a = qDegreesToRadians(turn), c = std::cos(a), n = std::sin(a);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool first = true;
    for (const double u : {left, left + w}) {
        for (const double v : {0.0, h}) {
            const double x = ox + u * c - v * n, y = oy + u * n + v * c;
            x0 = first ? x : std::min(x0, x);
            x1 = first ? x : std::max(x1, x);
            y0 = first ? y : std::min(y0, y);
            y1 = first ? y : std::max(y1, y);
            first = false;
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// A placement drawn at no size, or at a negative one (which would turn or mirror the page
// about its anchor), shows nothing right: it is not drawn.
bool has_size(const manual_placement& p)
{
    return p.width * p.scale > 0 && p.height * p.scale > 0;
}

QString row_name(const manual_placement& p)
{
    return p.row > 0 ? QStringLiteral("row %1").arg(p.row) : QString();
}

// "1 page <one> (row 3)", "2 pages <many> (row 3, row 5)", as the sheet's own test names
// rows; empty for none.
QString rows_sentence(int count, const QStringList& rows, const QString& one, const QString& many)
{
    if (count == 0)
        return {};
    QString text = QString::number(count) + (count == 1 ? QStringLiteral(" page ") + one : QStringLiteral(" pages ") + many);
    if (!rows.isEmpty())
        text += QStringLiteral(" (") + rows.join(QStringLiteral(", ")) + QStringLiteral(")");
    return text;
}

// Positions keep their sign and are not tested as they are typed: what lies off the sheet
// is counted, and the rows wholly off it named. So are the rows not drawn for want of a
// size, and those whose page is not the size the row gives (a layout kept for another
// file, or backs of another size): such a page is stretched to the row's size, as the
// editor shows it.
QStringList placement_warnings(const manual_write_settings& s, const engine::pdf_engine& pdf)
{
    toolkit::placement_check check(QStringLiteral("page"), QStringLiteral("pages"));
    const double sw = mm_points(s.sheet_width), sh = mm_points(s.sheet_height);
    QStringList no_size, other_size;
    int no_size_count = 0, other_size_count = 0;
    std::map<int, toolkit::page_size> shown; // by page: measured once
    for (const manual_placement& p : s.placements) {
        if (p.sheet < 1 || p.sheet > s.sheets)
            continue;
        if (!has_size(p)) {
            ++no_size_count;
            if (p.row > 0)
                no_size << row_name(p);
            continue;
        }
        check.add(footprint(s, p), sw, sh, row_name(p));
        auto at = shown.find(p.page);
        if (at == shown.end())
            at = shown.emplace(p.page, toolkit::read_page_size(pdf, p.page)).first;
        // The table gives sizes to hundredths of a millimetre.
        constexpr double tolerance = 0.01;
        if (std::abs(at->second.width / 72 * 25.4 - p.width) > tolerance ||
            std::abs(at->second.height / 72 * 25.4 - p.height) > tolerance) {
            ++other_size_count;
            if (p.row > 0)
                other_size << row_name(p);
        }
    }
    QStringList unplaced;
    for (const manual_placement& p : s.unplaced)
        if (p.row > 0)
            unplaced << row_name(p);
    QStringList warnings;
    if (const QString text = rows_sentence(static_cast<int>(s.unplaced.size()), unplaced,
                                           QStringLiteral("has no place on its sheet and is not drawn"),
                                           QStringLiteral("have no place on their sheets and are not drawn"));
        !text.isEmpty())
        warnings << text;
    if (const QString outside = check.warning(); !outside.isEmpty())
        warnings << outside;
    if (const QString text = rows_sentence(no_size_count, no_size, QStringLiteral("has no size and is not drawn"),
                                           QStringLiteral("have no size and are not drawn"));
        !text.isEmpty())
        warnings << text;
    if (const QString text =
            rows_sentence(other_size_count, other_size, QStringLiteral("is drawn at its row's size, not its own"),
                          QStringLiteral("are drawn at their rows' size, not their own"));
        !text.isEmpty())
        warnings << text;
    return warnings;
}

} // namespace

bool manual_draws_a_page(const manual_write_settings& settings)
{
    return std::ranges::any_of(settings.placements, [&](const manual_placement& p) {
        return p.sheet >= 1 && p.sheet <= settings.sheets && has_size(p);
    });
}

QString manual_written_text(const manual_write_settings& settings, const QString& output_name)
{
    if (manual_draws_a_page(settings))
        return output_name + QStringLiteral(" Created.");
    return output_name + (settings.sheets == 1 ? QStringLiteral(" written with 1 blank sheet")
                                               : QStringLiteral(" written with %1 blank sheets").arg(settings.sheets)) +
           QStringLiteral(": no page is placed on any sheet.");
}

bool write_manual(const manual_write_settings& settings, engine::pdf_engine& pdf, const toolkit::reporter& reporter,
                  const QString& input, toolkit::write_result& result, const QStringList& run_inputs)
{
    result = toolkit::write_result{};
    result.output = manual_output_name(input, settings.back_side);
    if (settings.sheets < 1) {
        result.error = QStringLiteral("The layout has no sheet to write.");
        return false;
    }
    if (settings.sheet_width <= 0 || settings.sheet_height <= 0) {
        result.error = QStringLiteral("The sheet size must be greater than 0.");
        return false;
    }
    for (const double side : {mm_points(settings.sheet_width), mm_points(settings.sheet_height)}) {
        if (side < manual_min_sheet_side || side > manual_max_sheet_side) {
            result.error = QStringLiteral("The sheet size must be from %1 to %2 mm.")
                               .arg(QString::number(manual_min_sheet_side / 72 * 25.4, 'f', 2),
                                    QString::number(manual_max_sheet_side / 72 * 25.4, 'f', 2));
            return false;
        }
    }
    result.error = toolkit::page_limit_error(settings.sheets);
    if (!result.error.isEmpty()) {
        // The first row that puts its page on so high a sheet is named, placed there or not:
        // it is what asks for them.
        const manual_placement* named = nullptr;
        for (const auto* rows : {&settings.placements, &settings.unplaced})
            for (const manual_placement& p : *rows)
                if (p.sheet == settings.sheets && p.row > 0 && (named == nullptr || p.row < named->row))
                    named = &p;
        if (named != nullptr)
            result.error += QStringLiteral(" Row %1 places its page on sheet %2.")
                                .arg(named->row)
                                .arg(QLocale(QLocale::English).toString(named->sheet));
        return false;
    }
    toolkit::writer_frame frame(pdf, input, result.output);
    const int page_count = frame.open(run_inputs, result.error);
    if (page_count < 1)
        return false;
    for (const manual_placement& p : settings.placements) {
        if (p.page < 1 || p.page > page_count) {
            result.error = QStringLiteral("The layout names page %1, but %2 has only %3 pages.")
                               .arg(p.page)
                               .arg(QFileInfo(input).fileName())
                               .arg(page_count);
            return false;
        }
    }
    reporter.show_progress(0, settings.sheets);
    const double sw = mm_points(settings.sheet_width), sh = mm_points(settings.sheet_height);
    for (int sheet = 1; sheet <= settings.sheets; ++sheet) {
        pdf.append_page();
        pdf.set_page_width(sw);
        pdf.set_page_height(sh);
        for (const manual_placement& p : settings.placements) {
            if (p.sheet == sheet && has_size(p) && !place(pdf, settings, p)) {
                result.error = unplaceable_page(pdf, p.page, input);
                return false;
            }
        }
        reporter.show_progress(sheet, settings.sheets);
        if (reporter.cancelled()) {
            result.cancelled = true;
            return false;
        }
    }
    // Measured while the input is still open.
    const QStringList warnings = placement_warnings(settings, pdf);
    const bool finished = frame.finish(settings.sheets, result.error);
    for (const QString& note : frame.warnings())
        reporter.warn(note);
    if (finished)
        result.warnings << warnings;
    result.ok = finished;
    return finished;
}

} // namespace imposition
