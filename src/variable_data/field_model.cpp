/*
 * Turns the type text in cell 0 of a field row into what the editor shows for it, and applies
 * edits to the rows. Selecting a row strips the header prefix, looks the type up in one constant
 * headings table and returns labels, hints and font parts. Editing goes the other way: changes are
 * written into the row or the list, and menu positions come back as optional indexes. The list
 * object alone holds changing state, its rows and the current index; the other functions work from
 * their arguments.
 */
#include "variable_data/field_model.h"

#include "core/units.h"
#include "variable_data/text_number.h"

#include <algorithm>
#include <cmath>

namespace vd {

const QStringList& field_type_names()
{
    static const QStringList names = {
        "Next Page",     "Add Pages",    "Variable",   "Text",        "Text Kern", "Text Fit",       "Text Circle",
        "Text Vertical", "Text Split",   "Text Swing", "Text Random", "Text Para", "Text Transform", "Text Repeat",
        "Text Fill",     "Text Clip",    "Start Clip", "Clip",        "Set Clip",  "End Clip",       "Image",
        "PDF",           "PDF Function", "Code 128",   "EAN 13",      "UPC A",     "Code 39",        "Code i25",
        "QR Code",       "Data Matrix",  "Line",       "Rectangle",   "Circle",    "Tick",           "PDF 417",
        "VERTEX",        "OPA",          "L MARK",     "TOYO"};
    return names;
}

bool is_header_field(const QString& type_cell)
{
    return type_cell.startsWith(QLatin1String("H_"), Qt::CaseInsensitive);
}

QString field_kind(const QString& type_cell)
{
    // Cuts a single two-character prefix: "H_Text" and "h_Text" both give "Text", and "Text"
    // passes unchanged. headings_for needs this form, as its table lists no prefixed types.
    return is_header_field(type_cell) ? type_cell.mid(2) : type_cell;
}

namespace {

// One row of the headings table: the types it applies to, columns 1 to 11 ("X" and "Y"
// take the unit, "Bleed" too; "" is a blank heading), and what it shows.
struct heading_row {
    QStringList types;
    // The clip markers list ten entries instead of 11, so their headings end one short.
    QStringList columns;
    second_alignment alignment = second_alignment::none;
    bool barcode_hint = false;
    // A "|" marks where the closing variable delimiter goes; headings_for reads the parts on both
    // sides of it, so each hint needs one.
    const char* hint_file = nullptr; // "filename.jpg" style hint
};

const QList<heading_row>& heading_table()
{
    using a = second_alignment;
    // Searched from the top, and the first row listing the type wins, so a type belongs in one row
    // only. Names match whole, so "Text" and "Text Kern" can stand in either order.
    static const QList<heading_row> table = {
        {{"Next Page", "Add Pages"},
         {"X", "Y", "Align", "Angle", "Max.Wd", "Leading", "Template Page", "Font", "Size", "Color", "If"}},
        {{"Variable"}, {"Variable", "", "", "", "", "", "Value", "Font", "Size", "Color", "If"}},
        {{"Text"},
         {"X", "Y", "Align", "Angle", "Max.Wd", "Leading", "Text", "Font", "Size", "Color", "If"},
         a::vertical},
        {{"Text Kern"},
         {"X", "Y", "Align", "Angle", "Kern", "Leading", "Text", "Font", "Size", "Color", "If"},
         a::horizontal},
        {{"Text Fit"}, {"X", "Y", "Align", "Angle", "Width", "Leading", "Text", "Font", "Size", "Color", "If"}},
        {{"Text Circle"}, {"X", "Y", "Align", "Angle", "Radius", "Dir,Ang", "Text", "Font", "Size", "Color", "If"}},
        {{"Text Vertical"},
         {"X", "Y", "Align", "Max.Ht.", "Kern", "Leading", "Text", "Font", "Size", "Color", "If"},
         a::vertical},
        {{"Text Split"}, {"Bleed", "Y", "Align", "Angle", "Max.Wd", "Leading", "Text", "Font", "Size", "Color", "If"}},
        {{"Text Swing"}, {"X", "Y", "Align", "Angle", "Max.Wd", "Ang.Var", "Text", "Font", "Size", "Color", "If"}},
        {{"Text Random"},
         {"X", "Y", "Align", "Ang,Gr,R", "Width", "Height", "Text", "Font", "Size", "Color", "If"},
         a::vertical},
        {{"Text Para"},
         {"X", "Y", "Align", "Angle", "Width", "Leading", "Text", "Font", "S,Align", "Outline", "If"},
         a::vertical},
        {{"Text Transform"},
         {"X", "Y", "Align", "Angle", "Max.Wd", "T,Sk.,Ht.", "Text", "Font", "Size", "Color", "If"}},
        {{"Text Repeat"},
         {"X", "Y", "Align", "Angle", "Width", "Lines", "Text", "Font", "Size", "Color", "If"},
         a::vertical},
        {{"Text Fill"},
         {"X", "Y", "Align", "Angle", "Width", "Height", "Text", "Font", "Size,G", "Color", "If"},
         a::vertical},
        {{"Text Clip"}, {"X", "Y", "Align", "Angle", "Width", "Leading", "Text", "Font", "Size", "Outline", "If"}},
        {{"Start Clip", "Set Clip", "End Clip"}, {"", "", "", "", "", "", "", "", "", ""}},
        {{"Clip"},
         {"X", "Y", "Align", "Radius", "Width", "Height", "Start,End Angle", "", "C/R/T/P", "Outline", "If"},
         a::vertical},
        {{"Image"},
         {"X", "Y", "Align", "Angle", "Width", "Height", "Text", "Pro.", "Radius", "Outline", "If"},
         a::vertical,
         false,
         "filename|.jpg"},
        {{"PDF", "PDF Function"},
         {"X", "Y", "Align", "Angle", "Width", "Height", "Text", "Pro.", "Radius", "Outline", "If"},
         a::vertical,
         false,
         "filename|.pdf(1)"},
        {{"QR Code"},
         {"X", "Y", "Align", "Angle", "Wd./Ht.", "EC (1-4)", "Text", "Font", "S,B,G", "Color", "If"},
         a::vertical,
         true},
        {{"Data Matrix"},
         {"X", "Y", "Align", "Angle", "Width", "Height", "Text", "Font", "S,B,G", "Color", "If"},
         a::vertical,
         true},
        {{"Line"},
         {"X", "Y", "Align", "Angle", "Width", "D G,S", "Text", "Font", "Size", "Outline", "If"},
         a::vertical},
        {{"Rectangle", "Tick"},
         {"X", "Y", "Align", "Angle", "Width", "Height", "Text", "Font", "S,Rad", "Outline", "If"},
         a::vertical},
        {{"Circle"},
         {"X", "Y", "Align", "Angle", "X-Axis", "Y-Axis", "Text", "Font", "Size", "Outline", "If"},
         a::vertical},
        {{"VERTEX"}, {"Side", "Top", "", "", "Size", "White", "Grid HxV", "Font", "Type", "Outline", "If"}},
        {{"OPA"}, {"Side", "Top", "", "", "Dia", "White", "Text", "Font", "Size", "Outline", "If"}},
        {{"Code 128", "EAN 13", "UPC A", "Code 39", "Code i25"},
         {"X", "Y", "Align", "Angle", "Width", "Height", "Text", "Font", "S,B,G", "Bar Code Color", "If"},
         a::vertical,
         true},
        {{"PDF 417"},
         {"X", "Y", "Align", "Angle", "Width", "", "Text", "Font", "S,B,G", "Bar Code Color", "If"},
         a::vertical,
         true},
        {{"Q_Paper"},
         {"X", "Y", "Align", "Angle", "Width", "Count", "Text", "Font", "S,Align", "Outline", "If"},
         a::vertical},
    };
    return table;
}

QString with_unit(const QString& heading, const QString& unit)
{
    // Only whole headings match: "X" becomes "X (mm)" for the unit "mm", while "X-Axis" stays as
    // it is.
    if (heading == QLatin1String("X") || heading == QLatin1String("Y") || heading == QLatin1String("Bleed"))
        return heading + QStringLiteral(" (") + unit + u')';
    return heading.isEmpty() ? QStringLiteral(" ") : heading;
}

} // namespace

std::optional<type_headings> headings_for(const QString& type, const QString& unit, const QString& v_start,
                                          const QString& v_end)
{
    for (const heading_row& r : heading_table()) {
        if (!r.types.contains(type, Qt::CaseInsensitive))
            continue;
        type_headings h;
        h.headings << QStringLiteral("Type");
        for (const QString& c : r.columns)
            h.headings << with_unit(c, unit);
        h.alignment = r.alignment;
        h.barcode_hint = r.barcode_hint;
        // With "[" and "]" as delimiters, "filename|.jpg" gives "e.g. [filename].jpg". Types
        // without a hint leave text_hint empty, which makes select_field use the general one.
        if (r.hint_file) {
            const QStringList parts = QString::fromLatin1(r.hint_file).split(u'|');
            h.text_hint = QStringLiteral("e.g. ") + v_start + parts[0] + v_end + parts[1];
        }
        return h;
    }
    return std::nullopt;
}

QStringList new_headings(const QString& unit)
{
    // The same headings that headings_for gives for "Text Kern", written out separately: a change
    // to one does not reach the other.
    return {"Type",
            with_unit("X", unit),
            with_unit("Y", unit),
            "Align",
            "Angle",
            "Kern",
            "Leading",
            "Text",
            "Font",
            "Size",
            "Color",
            "If"};
}

cell_correction correct_cell(field_row& row, int column, const QString& unit)
{
    // Short rows are filled up first, as the branches below index cells directly. It also has to
    // happen before the reference to cell 0 is taken, since appending can move the cells.
    while (row.size() < 12)
        row << QString();
    cell_correction c;
    const QString& type = row[0];
    // Turns a position into a menu index: an empty cell gives 1 (centre), "-5" gives 2 (right or
    // top), "5" gives 0 (left or bottom). A menu that is not to change stays nullopt.
    const auto place = [](const QString& cell) { return cell.isEmpty() ? 1 : cell.startsWith(u'-') ? 2 : 0; };
    if (column == 1) {
        c.mtext_align = place(row[1]);
    } else if (column == 2) {
        static const QStringList vertical = {"Text Kern", "QR Code", "Data Matrix", "Rectangle", "Circle"};
        if (vertical.contains(type))
            c.vtext_align = place(row[2]);
    } else if (column == 5 && (type == QLatin1String("EAN 13") || type == QLatin1String("UPC A"))) {
        // The human-readable digits follow the symbol's width.
        const double width = number_value(core::to_points_signed_text(number_value(row[5]), unit));
        // A width of 100 pt gives 100 / 95 * 7 * 1.35 = 9.95, so the size becomes 10.
        const std::int64_t size = static_cast<std::int64_t>(std::llround(width / 95 * 7 * 1.35));
        // Only the first item is replaced: with a new size of 10, "8,1,2" becomes "10,1,2". An
        // empty cell still splits into one empty item, so items[0] exists.
        QStringList items = row[9].split(u',');
        items[0] = QString::number(size);
        row[9] = items.join(u',');
    } else if (column == 5 && type == QLatin1String("Data Matrix") && !row[6].isEmpty()) {
        // Width and height copy each other, but only while the height cell holds something: with
        // it empty the width can be typed alone, and clearing the height leaves the width
        // standing.
        row[6] = row[5];
    } else if (column == 6 && type == QLatin1String("Data Matrix") && !row[6].isEmpty()) {
        row[5] = row[6];
    }
    return c;
}

void field_list::remove_rows(QList<int> selected)
{
    // Highest index first, so that a removal does not shift the rows still to go: with rows 1 and
    // 3 selected, removing 1 first would turn 3 into 2. Each index should occur once, as a repeat
    // would hit the row that moved up.
    std::sort(selected.begin(), selected.end(), std::greater<int>());
    for (const int r : selected)
        if (r >= 0 && r < rows.size())
            rows.removeAt(r);
    // The old index may now name another row or none, so it is dropped even when nothing was
    // removed.
    crow = -1;
}

bool field_list::move_down()
{
    // Refuses when there is no current row, or when it is the last and has nothing below to swap
    // with.
    if (crow < 0 || crow >= rows.size() - 1)
        return false;
    rows.swapItemsAt(crow, crow + 1);
    ++crow;
    return true;
}

bool field_list::move_up()
{
    if (crow < 1 || crow > rows.size() - 1)
        return false;
    rows.swapItemsAt(crow - 1, crow);
    --crow;
    return true;
}

void field_list::set_font(const QString& family, const QString& style, bool var_add)
{
    if (var_add || crow < 0 || crow >= rows.size())
        return;
    while (rows[crow].size() < 12)
        rows[crow] << QString();
    // select_field splits at the first "*", so a family name must not contain one; a style may.
    rows[crow][8] = family + u'*' + style;
}

field_selection select_field(const field_row& row, const QString& unit, const QString& v_start, const QString& v_end)
{
    field_selection s;
    const QString type_cell = row.value(0);
    s.header = is_header_field(type_cell);
    s.type = field_kind(type_cell);
    // The family before the first "*", the style all that follows it.
    s.font_family = row.value(8).section(u'*', 0, 0);
    s.font_style = row.value(8).section(u'*', 1);
    static const QStringList barcodes = {"Code 128", "EAN 13",  "UPC A",       "Code 39",
                                         "Code i25", "QR Code", "Data Matrix", "PDF 417"};
    // The same eight types set barcode_hint in heading_table, so a new barcode type has to be
    // entered in both places. The prefix is already gone here, so header rows get the barcode
    // labels too.
    const bool barcode = barcodes.contains(s.type, Qt::CaseInsensitive);
    s.stroke_label = barcode ? QStringLiteral("Barcode Color") : QStringLiteral("Stroke Color");
    s.fill_label = barcode ? QStringLiteral("Background") : QStringLiteral("Text Color");
    s.headings = headings_for(s.type, unit, v_start, v_end);
    s.text_hint = s.headings && !s.headings->text_hint.isEmpty()
                      ? s.headings->text_hint
                      : QStringLiteral("e.g. ABC ") + v_start + QStringLiteral("Var. Field") + v_end;
    static const QStringList markers = {"Start Clip", "Set Clip", "Start Text Clip", "End Text Clip"};
    s.marker_row = markers.contains(type_cell);
    return s;
}

QString alignment_code(const QString& horizontal, const QString& second, second_alignment shown)
{
    // "Left" with "Top" gives "LT", or "L" when no second menu is shown. "Centre" gives "C" in
    // either menu, so the letter's place tells which one it came from.
    QString code = horizontal.left(1);
    if (shown != second_alignment::none)
        code += second.left(1);
    return code;
}

} // namespace vd
