/*
 * Ties the window's controls to the members of the settings structure and turns the section-mark
 * text into sizes in points. The table is plain data: a row names a control, its record key, how
 * its text is read and the member that receives it, so code that walks the table needs no
 * knowledge of single controls. The section-mark text travels through the table as raw text and is
 * measured separately, since its numbers depend on the window's unit.
 */
#include "imposition/signature/signature_settings.h"

#include "imposition/common/text_values.h"

#include <QStringList>

#include <cmath>

namespace imposition {

const toolkit::settings_table<signature_settings>& signature_table()
{
    using k = toolkit::setting_kind;
    using s = signature_settings;
    // Fills the index position in the rows that must go on to name a reading, the last field.
    constexpr int none = ui::no_index;
    // Row order is the script record's order, so a row moved or inserted shifts the items after
    // it. "rows" and "columns" appear twice, once as a count and once as a second reading that
    // keeps the fraction: 40 rows here, 38 record items.
    static const toolkit::settings_table<s> table = {
        {"plate_names", "plate_names", k::menu_row, &s::plate_names},
        {"set_names", "set_names", k::menu_row, &s::set_names},
        {"sh_wd", "sh_wd", k::length, &s::sh_wd},
        {"sh_ht", "sh_ht", k::length, &s::sh_ht},
        {"prt_wd", "prt_wd", k::length, &s::prt_wd},
        {"prt_ht", "prt_ht", k::length, &s::prt_ht},
        {"bleed", "bleed", k::length, &s::bleed},
        {"bleed_length", "bleed_length", k::length, &s::bleed_length},
        {"bleed_offset", "bleed_offset", k::signed_length, &s::bleed_offset},
        {"cut_color_picker", "cut_color_picker", k::menu_row, &s::cut_color_picker},
        {"cut_mark_color", "cut_mark_color", k::text, &s::cut_mark_color},
        {"sec_color_picker", "sec_color_picker", k::menu_row, &s::sec_color_picker},
        {"sec_color", "sec_color", k::text, &s::sec_color},
        {"draw_sheet", "draw_sheet", k::check, &s::draw_sheet},
        {"signature_type", "signature_type", k::menu_row, &s::signature_type},
        {"sides", "sides", k::count, &s::sides},
        {"rows", "rows", k::count, &s::rows},
        {"rows", "rows", k::number, &s::rows_typed, none, 0, toolkit::reading::second},
        {"columns", "columns", k::count, &s::columns},
        {"columns", "columns", k::number, &s::columns_typed, none, 0, toolkit::reading::second},
        {"sec_pages", "sec_pages", k::count, &s::sec_pages},
        {"last_section", "last_section", k::check, &s::last_section},
        {"odd_section", "odd_section", k::text, &s::odd_section},
        {"custom", "custom", k::text, &s::custom},
        {"h_gap", "h_gap", k::signed_length, &s::h_gap},
        {"v_gap", "v_gap", k::signed_length, &s::v_gap},
        {"align_gripper", "align_gripper", k::check, &s::align_gripper},
        {"r_mark", "r_mark", k::check, &s::r_mark},
        {"r_offset", "r_offset", k::signed_length, &s::r_offset},
        {"top_strip", "top_strip", k::check, &s::top_strip},
        {"job_desc", "job_desc", k::text, &s::job_desc},
        {"job_desc_size", "job_desc_size", k::number, &s::job_desc_size},
        {"plate_desc", "plate_desc", k::text, &s::plate_desc},
        {"plate_desc_size", "plate_desc_size", k::number, &s::plate_desc_size},
        {"cut_marks", "cut_marks", k::check, &s::cut_marks},
        {"inner", "inner", k::check, &s::inner},
        {"pageno", "pageno", k::check, &s::pageno},
        {"sec_width", "sec_width", k::text, &s::sec_width},
        {"side_lay", "side_lay", k::check, &s::side_lay},
        {"add_blanks", "add_blanks", k::check, &s::add_blanks},
    };
    return table;
}

// With unit "mm", "3.00,12.00,F" gives a line about 8.5 points wide, a mark about 34 points long
// and the form label.
section_mark_size read_section_marks(const QString& text, const QString& unit)
{
    const QStringList items = text.split(u',');
    const auto item_points = [&](int i) {
        // Splitting an empty text still yields one empty item, so only the items after it are
        // caught here; the empty one falls to the number check below.
        if (i >= items.size())
            return 0.0;
        const QString item = items[i].trimmed();
        const bool has_unit = item.contains(QStringLiteral("in"), Qt::CaseInsensitive) ||
                              item.contains(QStringLiteral("mm"), Qt::CaseInsensitive) ||
                              item.contains(QStringLiteral("cm"), Qt::CaseInsensitive);
        // Only in, mm and cm are units here: "2pt" is 2 in the window's unit.
        const std::optional<double> n = has_unit ? toolkit::parse_length(item, unit) : toolkit::parse_number(item);
        // An unreadable item counts as 0 by itself and leaves the other items as they were read.
        if (!n)
            return 0.0;
        // An item with its own unit is already in points and only loses its sign; a bare number
        // still has to be converted from the window's unit.
        return has_unit ? std::abs(*n) : number_points(*n, unit);
    };
    section_mark_size m;
    m.sec_mark_width = item_points(0);
    m.sec_mark_height = item_points(1);
    m.form_label = items.size() > 2 && items[2].compare(QStringLiteral("f"), Qt::CaseInsensitive) == 0;
    return m;
}

} // namespace imposition
