#include "imposition/manual/manual_layout.h"

#include "core/text_helpers.h"

#include <algorithm>
#include <cmath>

namespace imposition {

namespace {

const QString oversize_marker = QStringLiteral("X");

QString fixed(double v)
{
    return core::fixed_decimal_text(v, 2);
}

QString plain(double v)
{
    return core::short_number_text(v, 6);
}

// A text that begins with a number (optional blanks and sign, then a digit or a point
// followed by a digit).
bool begins_with_number(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    if (i < t.size() && t[i] == u'.')
        ++i;
    return i < t.size() && t[i].isDigit();
}

bool is_whole_number(const QString& text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// The whole part of a cell's value, held within the range of an int: a sheet or page
// number typed or loaded with more digits than any layout has stays a number.
int whole_value(const QString& text)
{
    return static_cast<int>(std::clamp(std::trunc(core::number_value(text)), -1e9, 1e9));
}

} // namespace

double manual_layout::value(const QString& text)
{
    return core::number_value(text);
}

double manual_layout::right_margin() const
{
    return value(right_m);
}

double manual_layout::bottom_margin() const
{
    return value(bottom_m);
}

void manual_layout::derive_right_margin()
{
    right_m = fixed(value(sh_wd) - value(left_m) - value(prt_wd));
}

void manual_layout::derive_bottom_margin()
{
    bottom_m = fixed(value(sh_ht) - value(top_m) - value(prt_ht));
}

manual_row* manual_layout::current()
{
    if (current_page < 0 || current_page >= static_cast<int>(rows.size()))
        return nullptr;
    return &rows[static_cast<std::size_t>(current_page)];
}

const manual_row* manual_layout::current() const
{
    return const_cast<manual_layout*>(this)->current();
}

bool manual_layout::on_current_sheet(const manual_row& row) const
{
    return row[col_sheet] == sheet_no;
}

bool manual_layout::shown(const manual_row& row) const
{
    return on_current_sheet(row) && !row[col_x].isEmpty() && !row[col_y].isEmpty() && row[col_r] != oversize_marker;
}

std::optional<sheet_rect> manual_layout::footprint(const manual_row& row)
{
    const QString& r = row[col_r];
    const double scale = value(row[col_scale]);
    const double w = value(row[col_width]) * scale, h = value(row[col_height]) * scale;
    const double x = value(row[col_x]), y = value(row[col_y]);
    if (r.isEmpty())
        return sheet_rect{x, y - h, x + w, y};
    if (r == u"90")
        return sheet_rect{x, y, x + h, y + w};
    if (r == u"180")
        return sheet_rect{x - w, y, x, y + h};
    if (r == u"270")
        return sheet_rect{x - h, y - w, x, y};
    return std::nullopt;
}

QString oversize_message(const QStringList& pages)
{
    if (pages.isEmpty())
        return {};
    if (pages.size() == 1)
        return QStringLiteral("Page ") + pages.front() +
               QStringLiteral(" exceeds the print size. You can ignore them or scale them.\r");
    return QStringLiteral("Pages ") + pages.join(u',') +
           QStringLiteral(" exceed the print size. You can ignore them or scale them.\r");
}

QString manual_layout::load_pages(const std::vector<page_size_mm>& pages)
{
    if (back_side)
        return {};
    rows.clear();
    page_array.clear();
    width_array.clear();
    height_array.clear();
    const double pw = value(prt_wd), ph = value(prt_ht);
    QStringList oversize;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const double w = std::round(pages[i].width * 100) / 100, h = std::round(pages[i].height * 100) / 100;
        const bool over = w == h ? (w > pw || w > ph) : (std::max(w, h) > pw && std::max(w, h) > ph);
        manual_row row;
        row[col_page] = QString::number(i + 1);
        row[col_width] = plain(w);
        row[col_height] = plain(h);
        row[col_scale] = QStringLiteral("1");
        if (over) {
            row[col_r] = oversize_marker;
            oversize << row[col_page];
        } else if (w > pw || h > ph) {
            row[col_r] = QStringLiteral("90");
        }
        rows.push_back(row);
        page_array.append(static_cast<int>(i) + 1);
        width_array.append(w);
        height_array.append(h);
    }
    return oversize_message(oversize);
}

void manual_layout::clear_pages()
{
    rows.clear();
    page_array.clear();
    width_array.clear();
    height_array.clear();
}

void manual_layout::select(int row)
{
    prev_page = current_page;
    current_page = row;
}

void manual_layout::write_xy(manual_row& row, double x, double y)
{
    row[col_x] = fixed(x);
    row[col_y] = fixed(y);
}

bool manual_layout::point_current(double x, double y)
{
    manual_row* row = current();
    if (!row || (*row)[col_r] == oversize_marker)
        return false;
    (*row)[col_x] = plain(x);
    (*row)[col_y] = plain(y);
    return true;
}

bool manual_layout::align(bool horizontal, bool far_side)
{
    manual_row* row = current();
    if (!row)
        return false;
    const auto fp = footprint(*row);
    if (!fp)
        return false;
    // The anchor corner keeps its place in the footprint; the footprint's edge goes to
    // the margin.
    QString& cell = (*row)[horizontal ? col_x : col_y];
    const double at = value(cell);
    double target = 0;
    if (horizontal)
        target = far_side ? value(sh_wd) - right_margin() - (fp->right - at) : value(left_m) + (at - fp->left);
    else
        target = far_side ? value(sh_ht) - bottom_margin() - (fp->bottom - at) : value(top_m) + (at - fp->top);
    cell = fixed(target);
    return true;
}

bool manual_layout::align_x(bool right_margin_side)
{
    return align(true, right_margin_side);
}

bool manual_layout::align_y(bool bottom_margin_side)
{
    return align(false, bottom_margin_side);
}

void manual_layout::shift(bool horizontal, double by, bool all)
{
    // Only the coordinate of the arrow is written (a step of 0 too); the other keeps its
    // text, an empty one included.
    const int column = horizontal ? col_x : col_y;
    auto move = [&](manual_row& row) { row[column] = plain(value(row[column]) + by); };
    if (!all) {
        if (manual_row* row = current())
            move(*row);
        return;
    }
    for (manual_row& row : rows)
        if (on_current_sheet(row))
            move(row);
}

void manual_layout::turn(double d_angle, bool free_rotate)
{
    manual_row* row = current();
    if (row && free_rotate)
        (*row)[col_r] = plain(value((*row)[col_r]) + d_angle);
}

void manual_layout::rescale(double d_scale)
{
    if (manual_row* row = current())
        (*row)[col_scale] = plain(value((*row)[col_scale]) + d_scale);
}

int manual_layout::add_copies(const QString& times)
{
    const manual_row* row = current();
    if (!row)
        return 0;
    long long n = static_cast<long long>(std::trunc(value(times)));
    if (n == 0)
        n = 1;
    n = std::min<long long>(n, most_copies);
    if (n < 0)
        return 0;
    manual_row copy;
    for (int c : {col_page, col_width, col_height, col_r, col_scale})
        copy[c] = (*row)[c];
    rows.insert(rows.begin() + current_page + 1, static_cast<std::size_t>(n), copy);
    return static_cast<int>(n);
}

void manual_layout::pass_to_backs()
{
    // An odd last row has no back row: it keeps its placement.
    for (std::size_t i = 0; i + 1 < rows.size(); i += 2) {
        for (int c : {col_sheet, col_r, col_x, col_y, col_scale}) {
            rows[i + 1][c] = rows[i][c];
            rows[i][c].clear();
        }
    }
}

bool manual_layout::layer(bool up)
{
    if (!current())
        return false;
    const int n = static_cast<int>(rows.size());
    const int step = up ? 1 : -1;
    for (int i = current_page + step; i >= 0 && i < n; i += step) {
        if (on_current_sheet(rows[static_cast<std::size_t>(i)])) {
            std::swap(rows[static_cast<std::size_t>(i)], rows[static_cast<std::size_t>(current_page)]);
            select(i); // the moved page stays selected in its new row
            return true;
        }
    }
    return false;
}

void manual_layout::centre()
{
    const double sw = value(sh_wd), sh = value(sh_ht);
    double min_left = sw, min_right = sw, min_top = sh, min_bottom = sh;
    for (const manual_row& row : rows) {
        if (!on_current_sheet(row))
            continue;
        const auto fp = footprint(row);
        if (!fp)
            continue;
        min_left = std::min(min_left, fp->left - value(left_m));
        min_right = std::min(min_right, sw - fp->right - right_margin());
        min_top = std::min(min_top, fp->top - value(top_m));
        min_bottom = std::min(min_bottom, sh - fp->bottom - bottom_margin());
    }
    const double dx = (min_right - min_left) / 2, dy = (min_top - min_bottom) / 2;
    for (manual_row& row : rows) {
        if (!on_current_sheet(row))
            continue;
        row[col_x] = plain(value(row[col_x]) + dx);
        row[col_y] = plain(value(row[col_y]) - dy);
    }
}

bool manual_layout::fill_sheets(int from, bool all_pages, bool centre_each, const std::function<bool()>& clear_sheet)
{
    if (from < 0 || from >= static_cast<int>(rows.size()))
        return true;
    const bool has_contents =
        std::any_of(rows.begin(), rows.end(), [this](const manual_row& row) { return on_current_sheet(row); });
    if (has_contents) {
        if (!clear_sheet())
            return false;
        for (manual_row& row : rows)
            if (on_current_sheet(row))
                row[col_sheet].clear();
    }
    const double scale = value(rows[static_cast<std::size_t>(from)][col_scale]);
    const double left = value(left_m), bottom_line = value(sh_ht) - bottom_margin();
    const double right_edge = value(prt_wd) + left, top = value(top_m);
    const double gap_x = value(g_x), gap_y = value(g_y);
    double fill_x = left, line = bottom_line, row_height = 0;
    const std::size_t step = duplex ? 2 : 1;
    for (std::size_t i = static_cast<std::size_t>(from); i < rows.size(); i += step) {
        manual_row& row = rows[i];
        if (row[col_r] == oversize_marker)
            continue;
        const QString& r = row[col_r];
        const bool upright = r.isEmpty() || r == u"180";
        const double w = value(row[upright ? col_width : col_height]) * scale;
        const double h = value(row[upright ? col_height : col_width]) * scale;
        if (fill_x + w > right_edge) {
            fill_x = left;
            line = line - gap_y - row_height;
            row_height = 0;
        }
        if (top > line - h) {
            if (centre_each)
                centre();
            if (!all_pages)
                return true;
            fill_x = left;
            line = bottom_line;
            // The next sheet is the number shown plus one, as typed: "2.5" goes on to "3.5".
            const double sheet = value(sheet_no);
            if (sheet == sheet_count)
                ++sheet_count;
            sheet_no = plain(sheet + 1);
        }
        row[col_sheet] = sheet_no;
        if (r.isEmpty() || r == u"90" || r == u"180" || r == u"270") {
            const bool right_anchor = r == u"180" || r == u"270";
            const bool top_anchor = r == u"90" || r == u"180";
            row[col_x] = plain(right_anchor ? fill_x + w : fill_x);
            row[col_y] = plain(top_anchor ? line - h : line);
        }
        fill_x += w + gap_x;
        row_height = std::max(row_height, h);
    }
    if (centre_each)
        centre();
    return true;
}

void manual_layout::sheet_cell_click(int row, const std::function<bool(const QString& question)>& ask)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    manual_row& r = rows[static_cast<std::size_t>(row)];
    if (on_current_sheet(r)) {
        if (ask(QStringLiteral("Remove from Sheet ") + sheet_no + QStringLiteral(" ?")))
            for (int c : {col_sheet, col_x, col_y})
                r[c].clear();
    } else if (ask(QStringLiteral("Change sheet number ?"))) {
        r[col_sheet] = sheet_no;
    }
}

void manual_layout::copy_rotations(int selected)
{
    const int n = static_cast<int>(rows.size());
    if (selected >= n)
        return;
    const int unit = std::max(selected, 0) + 1;
    for (int k = unit; k < n; ++k)
        rows[static_cast<std::size_t>(k)][col_r] = rows[static_cast<std::size_t>((k - unit) % unit)][col_r];
}

QString manual_layout::repeat_every(const QString& every)
{
    if (value(every) < 1)
        return QStringLiteral("Please enter repeat count");
    const std::size_t n = static_cast<std::size_t>(std::min(value(every), 1e9));
    // A unit of the whole table, or more, leaves no row to repeat it over: the table stays
    // as it is and the sheet count falls to 0.
    int m = 0;
    for (std::size_t i = 0; i < std::min(n, rows.size()); ++i)
        m = std::max(m, whole_value(rows[i][col_sheet]));
    int highest = 0;
    for (std::size_t i = n, j = 0; i < rows.size(); ++i, j = (j + 1) % n) {
        for (int c : {col_sheet, col_r, col_x, col_y, col_scale})
            rows[i][c] = rows[j][c];
        // A sheet typed with a fraction keeps it: "1.5" goes on to "2.5".
        const double sheet = value(rows[i - n][col_sheet]) + m;
        if (!rows[i][col_sheet].isEmpty())
            rows[i][col_sheet] = plain(sheet);
        highest = std::max(highest, static_cast<int>(std::clamp(std::trunc(sheet), -1e9, 1e9)));
    }
    sheet_count = highest;
    sheet_no = QString::number(sheet_count);
    return {};
}

QString manual_layout::cut_stack(const QString& every)
{
    const QStringList parts = every.split(u'x', Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return QStringLiteral("Please enter rows x columns");
    const long long r = static_cast<long long>(std::clamp(value(parts[0]), 0.0, 1e6));
    const long long c = static_cast<long long>(std::clamp(value(parts[1]), 0.0, 1e6));
    const long long n = r * c;
    if (n == 0)
        return {};
    const long long sides = static_cast<long long>(rows.size()) / n;
    std::size_t k = 0;
    for (long long side = 1; side <= sides; ++side) {
        const bool back = duplex && side % 2 == 0;
        for (long long gr = 1; gr <= r; ++gr)
            for (long long gc = 1; gc <= c; ++gc) {
                const long long v = back ? gr * c - (gc - 1) : (gr - 1) * c + gc;
                rows[k++][col_page] = QString::number((v - 1) * sides + side);
            }
    }
    return {};
}

QString manual_layout::centre_pin(const QString& every)
{
    const long long m = every.isEmpty() ? static_cast<long long>(rows.size())
                                        : static_cast<long long>(std::clamp(value(every), 0.0, 1e9));
    if (m == 0)
        return {};
    // A booklet is folded from sheets of four pages: any other count would leave its
    // middle pages without a place.
    if (m % 4 != 0)
        return QStringLiteral("The pages per booklet must be a multiple of 4.");
    const long long booklets = static_cast<long long>(rows.size()) / m;
    std::size_t k = 0;
    for (long long b = 1; b <= booklets; ++b) {
        long long hi = b * m, lo = hi - m + 1;
        for (long long sheet = 0; sheet < m / 4; ++sheet, hi -= 2, lo += 2)
            for (long long page : {hi, lo, lo + 1, hi - 1})
                rows[k++][col_page] = QString::number(page);
    }
    return {};
}

void manual_layout::sort_rows(sort_key key)
{
    const int column = key == sort_key::page ? col_page : key == sort_key::width ? col_width : col_height;
    // Largest first, each row moved whole.
    std::stable_sort(rows.begin(), rows.end(), [column](const manual_row& a, const manual_row& b) {
        return value(a[static_cast<std::size_t>(column)]) > value(b[static_cast<std::size_t>(column)]);
    });
}

void manual_layout::clear_sheet()
{
    for (manual_row& row : rows)
        if (on_current_sheet(row))
            for (int c : {col_sheet, col_x, col_y})
                row[c].clear();
}

bool manual_layout::set_position(const QString& x, const QString& y)
{
    manual_row* row = current();
    if (!row)
        return false;
    (*row)[col_x] = x;
    (*row)[col_y] = y;
    return true;
}

bool manual_layout::r_cell_click(int row, const std::function<bool(const QString& question)>& ask)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return false;
    manual_row& r = rows[static_cast<std::size_t>(row)];
    QString& turn = r[col_r];
    if (turn == oversize_marker) {
        if (!ask(QStringLiteral("Include oversize page ?")))
            return false;
        current_page = row;
        turn.clear();
        if (!ask(QStringLiteral("Fit to page ?"))) {
            r[col_scale] = QStringLiteral("1");
            return true;
        }
        const double w = value(r[col_width]), h = value(r[col_height]);
        const double pw = value(prt_wd), ph = value(prt_ht);
        const bool auto_rotate = ask(QStringLiteral("Auto Rotate ?"));
        // A page of no size has nothing to fit: it keeps full size.
        if (w <= 0 || h <= 0) {
            r[col_scale] = QStringLiteral("1");
            return true;
        }
        const double upright = std::min(pw / w, ph / h), turned = std::min(ph / w, pw / h);
        if (auto_rotate && turned > upright) {
            r[col_scale] = plain(turned);
            turn = QStringLiteral("90");
        } else {
            r[col_scale] = plain(upright);
        }
        return true;
    }
    static const QString cycle[] = {QString(), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")};
    for (int i = 0; i < 4; ++i)
        if (turn == cycle[i]) {
            turn = cycle[(i + 1) % 4];
            return true;
        }
    return false;
}

void manual_layout::start_new(bool clear_rows)
{
    if (clear_rows)
        rows.clear();
    for (manual_row& row : rows)
        for (int c : {col_sheet, col_x, col_y})
            row[c].clear();
    sheet_count = 1;
    sheet_no = QStringLiteral("1");
    back_side = false;
    // A new layout starts with no gutters, a bleed of 1 and no offset, and the left and
    // bottom margins to be given again.
    left_m.clear();
    derive_right_margin();
    bottom_m.clear();
    g_x = QStringLiteral("0");
    g_y = QStringLiteral("0");
    bleed = QStringLiteral("1");
    bleed_offset = QStringLiteral("0");
}

int manual_layout::sheets_to_write() const
{
    // A row on a sheet past the most an output may have counts as it stands: the writer
    // refuses such a layout as it refuses a sheet count past it, rather than write the
    // sheets up to the limit without the page.
    int highest = sheet_count;
    for (const manual_row& row : rows)
        if (row[col_r] != oversize_marker)
            highest = std::max(highest, whole_value(row[col_sheet]));
    return highest;
}

manual_write_settings manual_layout::write_settings() const
{
    manual_write_settings s;
    s.sheet_width = value(sh_wd);
    s.sheet_height = value(sh_ht);
    s.back_side = back_side;
    s.sheets = sheets_to_write();
    for (const manual_row& row : rows) {
        const int sheet = whole_value(row[col_sheet]);
        // As the editor shows it: a row on no sheet, not positioned, or oversize is not
        // drawn; one on a sheet without its place is kept to be told.
        if (sheet < 1 || row[col_r] == oversize_marker)
            continue;
        manual_placement p;
        p.row = static_cast<int>(&row - rows.data()) + 1;
        p.page = whole_value(row[col_page]);
        p.width = value(row[col_width]);
        p.height = value(row[col_height]);
        p.sheet = sheet;
        p.angle = value(row[col_r]);
        p.x = value(row[col_x]);
        p.y = value(row[col_y]);
        p.scale = value(row[col_scale]);
        (row[col_x].isEmpty() || row[col_y].isEmpty() ? s.unplaced : s.placements).push_back(p);
    }
    return s;
}

QString manual_layout::save_text() const
{
    QString text;
    for (const QString* field : {&sh_wd, &sh_ht, &prt_wd, &prt_ht, &left_m, &top_m, &g_x, &g_y, &bleed, &bleed_offset})
        text += *field + u'\n';
    text += (duplex ? QStringLiteral("1") : QStringLiteral("0")) + u'\n';
    text += QString::number(sheet_count) + u'\n';
    QStringList row_texts;
    for (const manual_row& row : rows)
        row_texts << QStringList(row.begin(), row.end()).join(u'~');
    text += row_texts.join(u'^');
    return text;
}

int manual_layout::row_with_separator() const
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::ranges::any_of(rows[i], [](const QString& cell) { return cell.contains(u'~') || cell.contains(u'^'); }))
            return static_cast<int>(i) + 1;
    return 0;
}

QString manual_layout::load_text(const QString& text)
{
    const QString damaged = QStringLiteral("The layout file is damaged (line %1). Nothing was changed.");
    QStringList lines = core::normalize_line_ends(text).split(u'\n');
    // Save ends line 12 with a line break, also under an empty table: a file that ends
    // within its first twelve lines was cut short.
    if (lines.size() < 13)
        return damaged.arg(lines.size());
    // No sheet counted (what "Repeat every" over the whole table leaves) is a layout too.
    if (!begins_with_number(lines[11]) || value(lines[11]) < 0)
        return damaged.arg(12);
    // The rows stand on line 13; a line after it adds its rows after those before it.
    std::vector<manual_row> loaded;
    for (qsizetype line = 12; line < lines.size(); ++line) {
        if (lines[line].isEmpty())
            continue;
        for (const QString& row_text : lines[line].split(u'^')) {
            const QStringList fields = row_text.split(u'~');
            // Every row the window keeps names its page.
            if (!is_whole_number(fields[0]) || fields[0].toLongLong() < 1)
                return damaged.arg(line + 1);
            // A row takes its first eight fields; a cell the row text lacks stays empty (a
            // row without its X or Y is not drawn, and the writer names it), and any
            // further field is passed over.
            manual_row row;
            for (int c = 0; c < static_cast<int>(std::min<qsizetype>(fields.size(), column_count)); ++c)
                row[static_cast<std::size_t>(c)] = fields[c];
            loaded.push_back(row);
        }
    }
    QString* fields[] = {&sh_wd, &sh_ht, &prt_wd, &prt_ht, &left_m, &top_m, &g_x, &g_y, &bleed, &bleed_offset};
    for (int i = 0; i < 10; ++i)
        *fields[i] = lines[i];
    derive_right_margin();
    derive_bottom_margin();
    duplex = lines[10] == u"1";
    sheet_count = whole_value(lines[11]);
    sheet_no = QString::number(sheet_count);
    rows = std::move(loaded);
    current_page = -1; // the table is replaced: no row of it is selected
    return {};
}

} // namespace imposition
