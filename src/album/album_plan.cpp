/*
 * Computes where each page of an album goes, from the job's texts and numbers to a list of sheets.
 * For a group laid out on a grid, set_up_group sets the margins, lay_out_grid fixes sizes, counts
 * and position, select_pages picks the pages, and planning_counts, complete_pages and plan_sheets
 * turn them into sheet entries. The caller's layout carries the results between these steps, so
 * their order matters. Sizes and counts stay as text there, because an empty text means that a
 * value is still to be derived. The remaining functions build output names and work out which
 * pixels of an image belong to a part.
 */
#include "album/album_plan.h"

#include "core/text_helpers.h"

#include <algorithm>
#include <cmath>

namespace album {

namespace {

// Cuts towards zero: "3.9" gives 3, and a text without a number gives 0.
std::int64_t whole(const QString& text)
{
    return static_cast<std::int64_t>(std::trunc(leading_number(text)));
}

} // namespace

bool same_text(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

double leading_number(const QString& text)
{
    return core::number_value(text);
}

QString two_decimals(double value)
{
    // Sizes stored this way are read back with leading_number, so later sums see them rounded to
    // hundredths: 12.346 goes on as 12.35.
    return QString::number(value, 'f', 2);
}

std::int64_t layout::column_count() const
{
    return whole(columns);
}

std::int64_t layout::row_count() const
{
    return whole(rows);
}

layout initial_layout(const album_job& job)
{
    layout l;
    l.alb_wd = job.m_alb_wd;
    l.alb_ht = job.m_alb_ht;
    l.sh_wd = job.m_sh_wd;
    l.sh_ht = job.m_sh_ht;
    l.rows = job.m_rows;
    l.columns = job.m_columns;
    // Anything but "Hor" counts as vertical, an empty text included.
    l.vertical = !same_text(job.m_hor_ver, "Hor");
    return l;
}

QString normalise_group(const QString& entry)
{
    // Trimmed first, so that blanks at the ends do not become commas. Pages are expected one blank
    // apart: two blanks would leave an empty entry between the commas.
    QString text = entry.trimmed();
    text.replace(QLatin1Char(' '), QLatin1Char(','));
    return QLatin1Char(',') + text + QLatin1Char(',');
}

void set_up_group(const album_job& job, layout& l)
{
    // Set again for each group, because lay_out_grid replaces the gutters when the page is
    // centred.
    l.g_x = job.m_gutter_x;
    l.g_y = job.m_gutter_y;
    if (same_text(job.m_desc_loc, "At Bottom") || same_text(job.m_desc_loc, "In Binding Margin")) {
        l.dm = job.m_desc_margin;
        l.tdm = 0;
    } else if (same_text(job.m_desc_loc, "At Top")) {
        l.dm = 0;
        l.tdm = job.m_desc_margin;
    } else if (same_text(job.m_desc_loc, "At Top & Bottom")) {
        l.dm = job.m_desc_margin;
        l.tdm = job.m_desc_margin;
    }
    l.bm = job.m_bind_margin;
    // The description shares the binding margin here, so the larger of the two depths counts: a
    // description of 12 and a binding of 10 give bm 12, with dm back at 0 so that the depth is not
    // added twice.
    if (same_text(job.m_desc_loc, "In Binding Margin")) {
        if (l.dm > l.bm)
            l.bm = l.dm;
        l.dm = 0;
    }
}

bool no_album_size(const layout& l)
{
    // Both must be empty. With only one given, lay_out_grid takes the other from the first image.
    return l.alb_wd.isEmpty() && l.alb_ht.isEmpty();
}

QStringList one_sheet_per_page(const album_job& job, layout& l)
{
    QStringList plan;
    for (std::int64_t n = 1; n <= job.total_pages(); ++n)
        plan << QString::number(n);
    // The drawing counts cells as rows times columns, so the grid has to match entries of one page
    // each.
    l.rows = QStringLiteral("1");
    l.columns = QStringLiteral("1");
    return plan;
}

void cell_size(layout& l)
{
    const double w = leading_number(l.alb_wd), h = leading_number(l.alb_ht);
    // The binding margin adds to the height of a vertical album and to the width of a horizontal
    // one; the description depths add to the other side. A page of 200 x 100 with bm 10 and dm 5
    // gives a cell of 205 x 110 when vertical, 210 x 105 otherwise.
    if (l.vertical) {
        l.ps_w = w + l.dm + l.tdm;
        l.ps_h = h + l.bm;
    } else {
        l.ps_w = w + l.bm;
        l.ps_h = h + l.dm + l.tdm;
    }
}

// Each step needs the one before: page size, cell, sheet, counts, position. The layout has already
// been changed when this returns false.
bool lay_out_grid(const album_job& job, layout& l, QString* why)
{
    // Album page size from the first image where the job leaves it open.
    if (!job.images.empty()) {
        const auto& first = job.images.front();
        // At least 1, so that an image with no part count is not divided by zero.
        const double parts = static_cast<double>(std::max<std::int64_t>(1, first.m_parts));
        if (l.alb_wd.isEmpty())
            l.alb_wd = two_decimals(l.vertical ? first.m_width : first.m_width / parts);
        // Only a "Ver" album stacks an image's parts: with no layout chosen the vertical
        // run takes the whole image height, as the horizontal one does.
        if (l.alb_ht.isEmpty())
            l.alb_ht = same_text(job.m_hor_ver, "Ver") ? two_decimals(first.m_height / parts)
                                                       : QString::number(first.m_height);
    }
    cell_size(l);
    // One missing side replaces both: the sheet becomes exactly one cell.
    if (l.sh_wd.isEmpty() || l.sh_ht.isEmpty()) {
        l.sh_wd = two_decimals(l.ps_w);
        l.sh_ht = two_decimals(l.ps_h);
    }
    const double left = leading_number(job.m_left_margin), top = leading_number(job.m_top_margin);
    if (job.m_auto_fit) {
        const auto c = static_cast<double>(l.column_count()), r = static_cast<double>(l.row_count());
        // Three columns of 100 with a gutter of 5 and a left margin of 10 need 20 + 300 + 10 =
        // 330. The counts must be given for this; an empty one reads as 0 and is refused below.
        l.sh_wd = two_decimals(2 * left + c * l.ps_w + (c - 1) * l.g_x);
        l.sh_ht = two_decimals(2 * top + r * l.ps_h + (r - 1) * l.g_y);
    } else {
        const double w = leading_number(l.sh_wd), h = leading_number(l.sh_ht);
        // The last cell needs no gap after it, so one gap is added to the room: 330 with gap 5 and
        // cell 100 gives 335 / 105, so 3 cells. A cell and gap that add up to nothing give 0
        // instead of a division by zero.
        const auto fit = [](double room, double gap, double cell) {
            return cell + gap > 0 ? static_cast<std::int64_t>(std::floor((room + gap) / (gap + cell))) : 0;
        };
        const std::int64_t c = l.columns.isEmpty() ? fit(w, l.g_x, l.ps_w) : l.column_count();
        const std::int64_t r = l.rows.isEmpty() ? fit(h, l.g_y, l.ps_h) : l.row_count();
        l.columns = QString::number(c);
        l.rows = QString::number(r);
        if (job.m_auto_rotate) {
            // Tries the sheet turned, with its height taking the columns. Without gutters, a 300 x
            // 210 sheet holds 3 x 1 cells of 100 x 140, but 2 x 2 once turned, so the sheet
            // becomes 210 x 300.
            const std::int64_t c2 = fit(h, l.g_x, l.ps_w), r2 = fit(w, l.g_y, l.ps_h);
            if (c2 * r2 >= c * r) { // a tie turns the sheet
                l.columns = QString::number(c2);
                l.rows = QString::number(r2);
                std::swap(l.sh_wd, l.sh_ht);
            }
        }
    }
    const auto c = l.column_count(), r = l.row_count();
    if (c < 1 || r < 1) {
        if (why)
            *why = QStringLiteral("The sheet is too small for one album page: ") + QString::number(c) +
                   QStringLiteral(" columns and ") + QString::number(r) + QStringLiteral(" rows.");
        return false;
    }
    // Read again from the text, since the steps above may have filled in, computed or swapped the
    // sheet sizes.
    const double w = leading_number(l.sh_wd), h = leading_number(l.sh_ht);
    if (job.m_centre_page) {
        // Every cell gets an equal share of free space on both sides, so the gap between two cells
        // is two shares. On a 330 sheet with three columns of 100 the share is 30 / 6 = 5 and the
        // gutter 10, replacing the job's own.
        l.grid_left = (w - c * l.ps_w) / (2.0 * c);
        l.g_x = c > 1 ? 2 * l.grid_left : 0;
        l.grid_bottom = (h - r * l.ps_h) / (2.0 * r);
        l.g_y = r > 1 ? 2 * l.grid_bottom : 0;
    } else {
        l.grid_left = job.m_left_margin.isEmpty() ? (w - c * l.ps_w - (c - 1) * l.g_x) / 2 : left;
        // Positions count from the sheet's lower edge, so a given top margin is taken off the
        // height: 300 high, margin 10, two rows of 100 and a gutter of 5 leave 85 below. Without a
        // margin the grid is centred.
        l.grid_bottom = job.m_top_margin.isEmpty() ? (h - r * l.ps_h - (r - 1) * l.g_y) / 2
                                                   : h - top - (r * l.ps_h + (r - 1) * l.g_y);
    }
    if (job.m_opa_cnc != 0)
        l.s_pages = job.m_ex_pages;
    return true;
}

selection select_pages(const QString& select_pages, const QString& actual, const QStringList& printed)
{
    selection out;
    // Drops the first and last character, the commas that normalise_group puts around the list; a
    // text shorter than two characters selects nothing.
    const QString inner = select_pages.size() >= 2 ? select_pages.mid(1, select_pages.size() - 2) : QString();
    if (!inner.isEmpty())
        out.pages = inner.split(QLatin1Char(','));
    if (same_text(actual, "Others"))
        for (const auto& page : printed)
            out.pages.removeOne(page);
    // Grows with the loop, so a page selected twice counts as printed the second time. With 5 in
    // the register, 3,5,3 registers 3 and reports "5,3"; all three stay in the page list.
    QStringList known = printed;
    QStringList again;
    for (const auto& page : out.pages) {
        if (known.contains(page)) {
            again << page;
        } else {
            known << page;
            out.registered << page;
        }
    }
    out.already_printed = again.join(QLatin1Char(','));
    return out;
}

plan_counts planning_counts(const album_job& job, const layout& l, const QString& substrate)
{
    plan_counts counts;
    counts.duplex = job.m_duplex && !same_text(substrate, "Transparent") && !job.m_one_side;
    counts.cells = static_cast<std::int64_t>(std::trunc(leading_number(l.rows) * leading_number(l.columns)));
    counts.sides = counts.duplex ? 2 : 1;
    return counts;
}

void complete_pages(const album_job& job, const plan_counts& counts, QStringList& pages)
{
    const std::int64_t capacity = counts.cells * counts.sides;
    if (capacity < 1)
        return;
    // Adds only what the last press sheet lacks: 10 pages at a capacity of 8 get 6 more. An empty
    // list or one that already fits is left alone.
    const auto fill_up = [&](auto next) {
        const std::int64_t r = pages.size() % capacity;
        if (r >= 1)
            for (std::int64_t i = 0; i < capacity - r; ++i)
                pages << next(i);
    };
    if (!job.m_repeat_pages) {
        fill_up([](std::int64_t) { return QStringLiteral("0"); });
    } else if (job.m_combine_jpegs && pages.isEmpty()) {
        // Nothing to repeat: the group writes nothing.
    } else if (job.m_combine_jpegs && !counts.duplex && !same_text(job.m_hor_ver, "Hor")) {
        // A vertical album gives each page a whole side of its own, in the pages' order. Also
        // when the pages already fill whole sides: repeated pages then still fill their sides.
        QStringList each;
        // Pages 1,2 on three cells become 1,1,1,2,2,2.
        for (const auto& page : pages)
            for (std::int64_t i = 0; i < counts.cells; ++i)
                each << page;
        pages = each;
    } else if (job.m_combine_jpegs && !counts.duplex) {
        QStringList exact;
        // Makes exactly one sheet: pages 3,4 on five cells become 3,4,3,4,3. The modulo relies on
        // the empty list having been handled above.
        for (std::int64_t i = 0; i < counts.cells; ++i)
            exact << pages[static_cast<int>(i % pages.size())];
        pages = exact;
    } else if (job.m_combine_jpegs) {
        // A copy, because fill_up appends to pages while the repeats are read; the modulo must
        // keep the original length.
        const QStringList before = pages;
        fill_up([&](std::int64_t i) { return before[static_cast<int>(i % before.size())]; });
    }
}

QStringList plan_sheets(const album_job& job, const layout& l, const plan_counts& counts, const QStringList& pages)
{
    QStringList plan;
    const std::int64_t rows = l.row_count(), columns = l.column_count();
    if (counts.cells < 1 || rows < 1 || columns < 1)
        return plan;
    const auto entry = [&](std::int64_t k) {
        // Page positions count from 1; one outside the list gives "0", an empty cell.
        return k >= 1 && k <= pages.size() ? pages[static_cast<int>(k - 1)] : QStringLiteral("0");
    };
    // One sheet: rows from the first; a back's rows read from the last column to the first.
    const auto sheet = [&](std::int64_t k, std::int64_t step, bool back) {
        QStringList cells;
        for (std::int64_t row = 0; row < rows; ++row) {
            QStringList line;
            for (std::int64_t col = 0; col < columns; ++col, k += step) {
                // Reversing the columns puts each back behind its own front when the sheet is
                // turned over sideways.
                if (back)
                    line.prepend(entry(k));
                else
                    line << entry(k);
            }
            cells << line;
        }
        return cells.join(QLatin1Char(' '));
    };
    // The first page alone fills every cell of a single sheet: page 7 on four cells gives "7 7 7
    // 7".
    if (job.m_repeat_pages && !job.m_combine_jpegs) {
        if (!pages.isEmpty()) {
            QStringList same_page;
            for (std::int64_t i = 0; i < counts.cells; ++i)
                same_page << pages.front();
            plan << same_page.join(QLatin1Char(' '));
        }
        return plan;
    }
    const std::int64_t sheets = pages.size() / counts.cells;
    if (!job.m_cut_stack) {
        // Rounded up, so that a front without a back still gets its press sheet.
        const std::int64_t press_sheets = (sheets + counts.sides - 1) / counts.sides;
        for (std::int64_t p = 1; p <= press_sheets; ++p) {
            // In duplex, fronts take the odd positions and backs the even ones. Six pages on one
            // row of three columns give "1 3 5" and then "6 4 2".
            plan << sheet((p - 1) * counts.cells * counts.sides + 1, counts.sides, false);
            if (counts.duplex)
                plan << sheet((p - 1) * counts.cells * 2 + 2, 2, true);
        }
    } else {
        // Neighbouring cells lie a whole stack apart, so the cut piles can be laid on each other
        // in page order. Six pages on two cells make three sheets: "1 4", "2 5", "3 6".
        for (std::int64_t s = 1; s <= sheets; ++s)
            plan << sheet(s, sheets, counts.duplex && s % 2 == 0);
    }
    return plan;
}

album_names split_user_text(const QString& user_text)
{
    const QStringList fields = user_text.split(QLatin1Char('~'));
    album_names names;
    // A field the text does not have comes back empty; fields after the third are ignored.
    names.album = fields.value(0);
    names.order = fields.value(1);
    names.customer = fields.value(2);
    return names;
}

QString clean_file_name(QString name)
{
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            c = QLatin1Char('_');
    return name;
}

QString group_output_name(const album_job& job, const QString& album, const QString& substrate)
{
    QString part;
    if (job.m_separate_substrate || job.m_separate_lamination) {
        part = substrate;
    } else {
        // The selection becomes part of the name: "1,2:5" turns into "1_2 to 5".
        part = job.m_select_pages_actual;
        part.replace(QLatin1Char(','), QLatin1Char('_'));
        part.replace(QLatin1Char(':'), QStringLiteral(" to "));
    }
    return clean_file_name(album + QLatin1Char('_') + part + QStringLiteral(".pdf"));
}

QString sheet_output_name(const album_image& image, std::int64_t part)
{
    QString base = image.file.section(QLatin1Char('/'), -1);
    const auto dot = base.lastIndexOf(QLatin1Char('.'));
    // A name that starts with its only dot is kept whole, so the base never becomes empty here.
    if (dot > 0)
        base.truncate(dot);
    if (image.m_parts > 1)
        base += QLatin1Char('_') + QString::number(part);
    return clean_file_name(base + QStringLiteral(".pdf"));
}

part_box spread_part(int width, int height, std::int64_t parts, std::int64_t part, double extension_px,
                     bool vertical)
{
    const double length = vertical ? height : width;
    // The whole image, which is also the answer for fewer than two parts.
    part_box box{0, 0, width, height};
    double size = length, offset = 0;
    if (parts >= 3) {
        // Equal strips without extension: an extension would only stretch them.
        size = length / static_cast<double>(parts);
        // Parts count from 1. The offset is multiplied from the unrounded size, so rounding does
        // not add up: 1000 pixels in three parts start at 0, 333 and 666.
        offset = size * static_cast<double>(part - 1);
    } else if (parts == 2) {
        // An extension of half the picture or more would move the second half off it.
        const double e = std::clamp(extension_px, 0.0, std::max(0.0, length / 2 - 1));
        // Both halves reach past the middle by the extension. For 1000 pixels and an extension of
        // 20 each is 520 long, the second starting at 480, so the 40 pixels around the fold appear
        // in both.
        size = length / 2 + e;
        offset = part == 1 ? 0 : length / 2 - e;
    }
    if (vertical) {
        // Cutting both values down keeps offset plus size within the image.
        box.height = static_cast<int>(size);
        box.y = static_cast<int>(offset);
    } else {
        box.width = static_cast<int>(size);
        box.x = static_cast<int>(offset);
    }
    return box;
}

double extension_pixels(double extension, std::int64_t res, const QString& unit)
{
    // A unit other than the three below is taken as inches. 5 mm at a resolution of 300 gives
    // about 59 pixels.
    double inches = extension;
    if (same_text(unit, "mm"))
        inches = extension / 25.4;
    else if (same_text(unit, "cm"))
        inches = extension / 2.54;
    else if (same_text(unit, "pt"))
        inches = extension / 72;
    return static_cast<double>(res) * inches;
}

} // namespace album
