// The album's script step "jpeg_pdf": the record line its window writes while a script
// is recorded and reads when a replay opens it.
//
//   jpeg_pdf
//   sh_wd~320.00mm|sh_ht~450.00mm|unit_menu~mm|combine_jpegs~1|split_jpeg~0|hor_ver~0|
//   fill_col~0 0 0 1|fill_color_picker~0|desc_margin~6.00mm|font_size~10|desc~...|
//   bind_margin~10.00mm|extend_image~3.00mm|desc_loc~0|opa_mark~1|s_margin~3.00mm|
//   t_margin~12.50mm|w_margin~2.00mm|ex_pages~All|alb_wd~...|alb_ht~...|max_res~200|
//   max_quality~90|opa_dia~4.00mm|left_right~0|top_bottom~0|
//   album_name~Smith Wedding|order_no~1234|cust_name~Smith
//
// (one line; wrapped here). The nineteen items up to "ex_pages" are the step's own;
// the album size, the resolutions, the first mark length and the mark sides follow,
// since the run uses them too, and the album's name, order number and customer, which a
// replay cannot ask for. The output choice and its folders are not recorded: a replayed
// album goes into its images' folder, with no print copy, and the "output" and
// "output_folder_name" items of older records are passed over. Each length carries the unit it was recorded
// in, which its field converts to the unit preferred at the replay; "unit_menu" is
// written and never applied. Lines whose lengths have no unit still read, their numbers
// taken in the unit preferred then. Values go through the record codec's escapes; no
// "|" follows the last item.
#include "album_window/album_window.h"

#include "album/album_plan.h"
#include "core/program_state.h"
#include "core/script_values.h"

#include <QRegularExpression>

namespace album_ui {

namespace {

enum class item_kind { text, length, flag, row, member, unit };

// When an item is applied: the step's own items in the line's order; what the run uses
// besides either before them, as the window's opening would have set it, or after the
// mark type whose choice fills it.
enum class item_turn { before, own, after };

struct step_item {
    const char* key;
    const char* control; // the control: a text field, check box, popup menu (`row`) or radio set (`member`)
    item_kind kind;
    item_turn turn = item_turn::own;
};

const step_item step_items[] = {
    {"sh_wd", "sh_wd", item_kind::length},
    {"sh_ht", "sh_ht", item_kind::length},
    {"unit_menu", "", item_kind::unit},
    {"combine_jpegs", "combine_jpegs", item_kind::flag},
    {"split_jpeg", "split_jpeg", item_kind::flag},
    {"hor_ver", "hor_ver", item_kind::row},
    {"fill_col", "fill_col", item_kind::text},
    {"fill_color_picker", "fill_color_picker", item_kind::row},
    {"desc_margin", "desc_margin", item_kind::length},
    {"font_size", "font_size", item_kind::text},
    {"desc", "desc", item_kind::text},
    {"bind_margin", "bind_margin", item_kind::length},
    {"extend_image", "extend_image", item_kind::length},
    {"desc_loc", "desc_loc", item_kind::row},
    {"opa_mark", "opa_cnc", item_kind::member},
    {"s_margin", "s_margin", item_kind::length},
    {"t_margin", "t_margin", item_kind::length},
    {"w_margin", "w_margin", item_kind::length},
    {"ex_pages", "ex_pages", item_kind::text},
    // What the run uses besides.
    {"alb_wd", "alb_wd", item_kind::length, item_turn::before},
    {"alb_ht", "alb_ht", item_kind::length, item_turn::before},
    {"max_res", "max_res", item_kind::text, item_turn::before},
    {"max_quality", "max_quality", item_kind::text, item_turn::before},
    {"opa_dia", "opa_dia", item_kind::length, item_turn::after},
    {"left_right", "left_right", item_kind::row, item_turn::after},
    {"top_bottom", "top_bottom", item_kind::row, item_turn::after},
};

// The index of the chosen member of a radio set (0 when none is).
int chosen_member(const album_window& w, const char* set)
{
    const auto members = w.members<ui::radio_button>(set);
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i]->value())
            return static_cast<int>(i);
    return 0;
}

// A length as recorded: a number followed by the unit the window's lengths are in, so a
// replay under another preferred unit converts it; an empty field or a word stays as typed.
QString recorded_length(const album_window& w, const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*-?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    return number.match(text).hasMatch() ? text.trimmed() + w.cunit : text;
}

QString control_value(const album_window& w, const step_item& item)
{
    switch (item.kind) {
    case item_kind::text: return w.text_field(item.control)->text();
    case item_kind::length: return recorded_length(w, w.text_field(item.control)->text());
    case item_kind::flag: return core::one_zero(w.check_box(item.control)->value());
    case item_kind::row: return QString::number(w.popup(item.control)->list_index());
    case item_kind::member: return QString::number(chosen_member(w, item.control));
    case item_kind::unit: return core::pref_unit.isEmpty() ? QStringLiteral("mm") : core::pref_unit;
    }
    return {};
}

// A menu row or set member as recorded: the number's whole part; a text that does not
// begin with a number reads 0.
int recorded_index(const QString& value)
{
    QString digits;
    for (const QChar c : value.trimmed()) {
        if (!c.isDigit() && !(digits.isEmpty() && c == '-'))
            break;
        digits += c;
    }
    return digits.toInt();
}

// Sets one control as a user's change would (its handler runs). A row or member the
// control does not have leaves it as it is.
void apply_item(album_window& w, const step_item& item, const QString& value)
{
    switch (item.kind) {
    case item_kind::text:
    case item_kind::length: w.text_field(item.control)->set_text(value); return; // its handler converts a unit
    case item_kind::flag: w.check_box(item.control)->set_value(core::true_false(value)); return;
    case item_kind::row: {
        auto* menu = w.popup(item.control);
        const int row = recorded_index(value);
        if (row >= 0 && row < menu->row_count())
            menu->set_list_index(row);
        return;
    }
    case item_kind::member: {
        const auto members = w.members<ui::radio_button>(item.control);
        const int index = recorded_index(value);
        if (index >= 0 && index < static_cast<int>(members.size()) &&
            !members[static_cast<std::size_t>(index)]->value())
            members[static_cast<std::size_t>(index)]->set_value(true);
        return;
    }
    case item_kind::unit: return;
    }
}

const step_item* find_item(const QString& key)
{
    for (const step_item& item : step_items)
        if (key.compare(item.key, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

// The album's name, order number and customer, as the album name dialog gave them when
// the step was recorded; a replay names its album by them, as nobody answers the dialog.
const char* const name_keys[] = {"album_name", "order_no", "cust_name"};

} // namespace

void album_window::write_record(toolkit::script_record& record) const
{
    for (const step_item& item : step_items)
        record.add(item.key, control_value(*this, item));
    // Without "Combine Images" the album is named after its first image, in a replay too.
    const album::album_names names = job_.m_combine_jpegs ? album::split_user_text(job_.user_text)
                                                          : album::album_names{};
    record.add(name_keys[0], names.album);
    record.add(name_keys[1], names.order);
    record.add(name_keys[2], names.customer);
}

void album_window::read_record(const toolkit::script_record& record)
{
    QStringList names = {QString(), QString(), QString()};
    for (const toolkit::record_item& it : record.items())
        for (int i = 0; i < 3; ++i)
            if (it.key.compare(name_keys[i], Qt::CaseInsensitive) == 0)
                names[i] = it.value;
    step_names_ = names[0].isEmpty() ? QString() : names.join('~');
    // Each item is set once, as a user's change: its handling runs at once, so a later
    // item's may change what an earlier one set (the picker's "Custom" empties the colour,
    // which no dialog gives in a replay; the font size recomputes the description margin).
    for (const item_turn turn : {item_turn::before, item_turn::own, item_turn::after})
        for (const toolkit::record_item& it : record.items())
            if (const step_item* item = find_item(it.key); item && item->turn == turn)
                if (item->kind != item_kind::unit && control_value(*this, *item) != it.value)
                    apply_item(*this, *item, it.value);
}

void album_window::write_script() const
{
    if (!core::script_file_out)
        return;
    toolkit::script_record record;
    write_record(record);
    core::script_file_out->write_line("jpeg_pdf"); // the word of both album windows
    core::script_file_out->write_line(record.line(tool().record_end));
}

} // namespace album_ui
