/*
 * Fills popup menus with named colours and turns the chosen row into a colour text. A picker is a
 * child object of its menu, so of() finds it again from the menu alone and no window has to store
 * it. install() creates the picker and then runs Event_Open(), which builds cname and cvalue as
 * parallel lists in the order of the menu's rows; color_value() and set_color() rely on that
 * match. The Custom row has no fixed value: it runs the CMYK dialog and reads the shared
 * cmyk_text.
 */
#include "core/color_pickers.h"

#include "core/attached_behaviour.h"
#include "core/cmyk_values.h"
#include "core/program_state.h"
#include "ui/ui.h"

namespace core {

namespace {

// The value of every named colour; "Custom" is never handed out as it is.
QString named_color_value(const QString& name)
{
    static const std::pair<const char*, const char*> values[] = {
        {"None", "None"},         {"Black", "0 0 0 1"},    {"White", "0 0 0 0"},    {"Red", "0 1 1 0"},
        {"Green", "1 0 1 0"},     {"Blue", "1 1 0 0"},     {"Cyan", "1 0 0 0"},     {"Magenta", "0 1 0 0"},
        {"Yellow", "0 0 1 0"},    {"Gray 20", "0 0 0 .2"}, {"Gray 50", "0 0 0 .5"}, {"Custom", "0 0 0 0"},
        {"Gradient", "Gradient"}, {"Random", "Random"},    {"Jpeg", "Jpeg"}};
    // The match is exact, letter case included. An unknown name gives an empty value instead of
    // being skipped, which keeps cvalue as long as cname.
    for (const auto& [n, v] : values)
        if (name == QLatin1String(n))
            return QLatin1String(v);
    return {};
}

} // namespace

color_picker::color_picker(ui::popup_menu* menu) : QObject(menu), menu_(menu) {}

template <class T>
T* color_picker::install(ui::popup_menu* menu)
{
    if (menu == nullptr)
        return nullptr;
    // An earlier picker goes first, since of() returns the first one it finds among the menu's
    // children. Deleting nullptr does nothing.
    delete of(menu);
    T* picker = new T(menu);
    // Called here and not in the constructor, where the virtual row_names() would still give the
    // base class's rows for an album picker.
    picker->Event_Open();
    return picker;
}

color_picker* color_picker::attach(ui::popup_menu* menu)
{
    return install<color_picker>(menu);
}

album_color_picker* album_color_picker::attach(ui::popup_menu* menu)
{
    return install<album_color_picker>(menu);
}

color_picker* color_picker::of(ui::popup_menu* menu)
{
    return attached<color_picker>(menu);
}

QStringList color_picker::row_names() const
{
    return {"None",    "Black",  "White",   "Red",     "Green",  "Blue",     "Cyan",
            "Magenta", "Yellow", "Gray 20", "Gray 50", "Custom", "Gradient", "Random"};
}

QStringList album_color_picker::row_names() const
{
    return {"Black",   "White",   "Red",    "Green",    "Blue",   "Cyan", "Magenta", "Yellow",
            "Gray 20", "Gray 50", "Custom", "Gradient", "Random", "Jpeg", "None"};
}

void color_picker::Event_Open()
{
    // Both lists are complete before row 0 is selected, because the selection raises the menu's
    // change and its handler may already ask for the row's value.
    cname = row_names();
    cvalue.clear();
    for (const QString& name : std::as_const(cname))
        cvalue << named_color_value(name);
    menu_->delete_all_rows();
    for (const QString& name : std::as_const(cname))
        menu_->add_row(name);
    menu_->set_list_index(0);
}

QString color_picker::color_value(std::int64_t row) const
{
    if (row < 0 || row >= cname.size() || row >= cvalue.size())
        return {};
    const QString& name = cname[static_cast<qsizetype>(row)];
    if (name != QLatin1String("Custom"))
        return cvalue[static_cast<qsizetype>(row)];
    // A script replay must not stop at a modal dialog, so the answer is empty without one.
    if (script_mode.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0)
        return {};
    ui::run_modal(*cmyk_values_instance());
    return cmyk_text;
}

void color_picker::set_color(const QString& value)
{
    for (qsizetype i = 0; i < cname.size(); ++i) {
        if (cname[i].compare(value, Qt::CaseInsensitive) == 0) {
            menu_->set_list_index(static_cast<int>(i));
            return;
        }
    }
    menu_->set_list_index(-1);
}

void show_chosen_color(ui::popup_menu* menu, ui::text_field* color_text)
{
    const int row = menu->list_index();
    if (row < 0)
        return;
    // The menu must have a picker attached already; the result of of() is used unchecked.
    const QString value = color_picker::of(menu)->color_value(row);
    // An empty value for Custom means the dialog was cancelled, and the old text stays. In a
    // replay the empty text is written.
    if (value.isEmpty() && menu->text() == "Custom" && script_mode.compare("r", Qt::CaseInsensitive) != 0)
        return;
    color_text->set_text(value);
}

} // namespace core
