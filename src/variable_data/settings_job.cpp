/*
 * Turns the parsed items of a settings file, plus the caller's inputs, into a filled run_job.
 * Texts are copied over as written, check values become bools, and menu numbers become the entry
 * names held in the lists here. The card orientations are worked out once the layout, columns and
 * rows are in place. The caller's template, records, quantity, filter and numbering switches go in
 * after that, and the unit is settled last.
 */
#include "variable_data/settings_job.h"

#include "core/script_values.h"
#include "core/units.h"
#include "variable_data/text_number.h"

#include <QRegularExpression>

namespace vd {

// An entry's position is its stored number, here and in the three lists below: "BL" is 2.
// Reordering or inserting entries would change what existing settings files select.
const QStringList& start_corner_names()
{
    static const QStringList names = {"TL", "TR", "BL", "BR"};
    return names;
}

const QStringList& fill_order_names()
{
    static const QStringList names = {"Row Wise", "Column Wise"};
    return names;
}

const QStringList& reg_mark_names()
{
    static const QStringList names = {"None", "Outer Cut", "Cut Marks", "Rectangle", "Circle", "Cross Hair"};
    return names;
}

const QStringList& rm_align_names()
{
    static const QStringList names = {"Die Top", "Design Top", "Die Bottom", "Design Bottom"};
    return names;
}

// "2 x" gives index 2 and " 1" gives 1. Text without a leading number gives 0, and so does a
// number too large for int, because toInt then returns 0. Negative numbers fail the range check
// and give the first entry; an empty menu gives an empty string.
QString menu_entry(const QStringList& entries, const QString& stored_index)
{
    static const QRegularExpression leading_number(QStringLiteral("^\\s*[-+]?\\d+"));
    const QRegularExpressionMatch m = leading_number.match(stored_index);
    const int index = m.hasMatch() ? m.captured().trimmed().toInt() : 0;
    return index >= 0 && index < entries.size() ? entries[index] : entries.value(0);
}

bool stored_check(const QString& value)
{
    return core::true_false(value);
}

run_job job_from_settings(const settings_data& s, const job_inputs& in)
{
    run_job job;
    // Copies the first item whose key matches, ignoring case. An absent key leaves the job's own
    // default in place, while an item that is present but empty overwrites it with empty text.
    auto text = [&](const char* key, QString& into) {
        const QString k = QLatin1String(key);
        for (const auto& item : s.values)
            if (item.first.compare(k, Qt::CaseInsensitive) == 0) {
                into = item.second;
                return;
            }
    };
    auto check = [&](const char* key) { return stored_check(s.value(QLatin1String(key))); };

    text("num_start", job.m_num_start);
    text("digits", job.m_digits);
    text("skip", job.m_skip);
    job.m_of_pages = check("of_pages");
    text("prefix_text", job.m_prefix_text);
    text("suffix_text", job.m_suffix_text);
    job.m_use_as_template = check("use_as_template");
    job.m_place_template = check("place_template");
    text("pg_no", job.m_pg_no);
    text("qty_field_name", job.m_qty_field_name);
    text("multiples", job.m_multiples);
    text("qty_per_file", job.m_qty_per_file);
    text("pg_set", job.m_pg_set);

    job.m_layout = check("layout");
    job.m_reverse = check("reverse");
    job.m_start = menu_entry(start_corner_names(), s.value(QStringLiteral("start")));
    job.m_colrow = menu_entry(fill_order_names(), s.value(QStringLiteral("colrow")));
    text("sheetx", job.m_sheetx);
    text("sheety", job.m_sheety);
    text("printx", job.m_printx);
    text("printy", job.m_printy);
    text("cols", job.m_cols);
    text("rows", job.m_rows);
    text("cardx", job.m_cardx);
    text("cardy", job.m_cardy);
    text("gutterx", job.m_gutterx);
    text("guttery", job.m_guttery);
    text("marginl", job.m_marginl);
    text("marginb", job.m_marginb);
    job.m_cut_stack = check("cut_stack");
    text("bleed", job.m_bleed);
    job.m_reg_mark = menu_entry(reg_mark_names(), s.value(QStringLiteral("reg_mark")));
    text("rm_width", job.m_rm_width);
    text("rm_height", job.m_rm_height);
    text("rm_offset", job.m_rm_offset);
    job.m_rm_align = menu_entry(rm_align_names(), s.value(QStringLiteral("rm_align")));
    // The line width is the number the text begins with ("2 pt" is 2, "1,5" is 1).
    job.m_rm_stroke = number_value(s.value(QStringLiteral("rm_stroke")));

    text("var_start", job.m_var_start);
    text("var_end", job.m_var_end);
    job.m_ignore_linebreak = check("ignore_linebreak");
    text("missing_glyph", job.m_missing_glyph);

    job.m_var = s.variable_box;
    for (const konstant_row& k : s.konstants)
        job.add_konstant(k.name, k.value);
    // Reads m_layout, m_cols and m_rows from the job, so it must stay below the lines that set
    // them.
    job.m_orient = card_orientations(job.m_layout, job.m_cols, job.m_rows, s.orientation);

    job.input_file = in.template_pdf;
    job.data_file = in.data_file;
    // A null pointer becomes an empty store, as the quantity below calls count() on it.
    job.records = in.records ? in.records : std::make_shared<record_store>();
    // The filter and the numbering switches are no settings: the caller's hold.
    job.m_filter = in.filter;
    job.m_number_selected = in.number_selected;
    job.m_save_number = in.save_number;
    // A quantity from the caller is taken as written, even "0"; only an empty one is replaced by
    // the record count, with 0 records giving "1".
    if (!in.pg_qty.isEmpty())
        job.m_pg_qty = in.pg_qty;
    else
        job.m_pg_qty = QString::number(job.records->count() > 0 ? job.records->count() : 1);
    // The lengths are in the unit they were written in, whatever the preference is now.
    const QString stored_unit = s.value(QStringLiteral("pref_unit")).trimmed();
    // A missing or unrecognised stored unit falls back to the caller's, which is used unchanged,
    // then to "mm".
    job.pref_unit = core::is_unit_word(stored_unit) ? stored_unit.toLower()
                    : !in.pref_unit.isEmpty()       ? in.pref_unit
                                                    : QStringLiteral("mm");
    return job;
}

} // namespace vd
