/*
 * Holds the item lists of the insert menus and moves what is chosen there, or a file's first line,
 * into column 7 of the field list. insert_from_menus reads the three menus, has insert_into_text
 * build the new text without touching the window, then writes the cell and resets the menus whose
 * used flags came back set. The reading of a file goes by `crow`, the field list's row, while the
 * konstants handlers share `ccrow`, set by a click in their own list. wire_insert_menus must run
 * before the konstants and file controls reach these handlers.
 */
#include "variable_data_window/insert_menus.h"

#include "core/file_types.h"

#include "variable_data/data_file.h"
#include "variable_data_window/variable_data_window.h"

#include <QFileInfo>

namespace vd {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. An item is inserted exactly as spelled here, placeholder letters included: choosing
// "@@left{x~i}" puts that very text in the cell for the user to fill in. The title must stay
// first, because `chosen` takes row 0 as no choice.
const QStringList& function_menu_items()
{
    // "@@asc{x}" and "@@randomd{n~u}" stay offered although the evaluator knows no such
    // function: a text holding them is left as it stands.
    static const QStringList items = {"Select Function",
                                      "@@date{}",
                                      "@@trim{x}",
                                      "@@ltrim{x}",
                                      "@@rtrim{x}",
                                      "@@single_space{x}",
                                      "@@reverse_text{x}",
                                      "@@chr{i}",
                                      "@@chr_hex{h}",
                                      "@@asc{x}",
                                      "@@asc_hex{x}",
                                      "@@in_words{x}",
                                      "@@in_words_upper{x}",
                                      "@@in_words_lower{x}",
                                      "@@in_digits{x}",
                                      "@@in_digits_upper{x}",
                                      "@@in_digits_lower{x}",
                                      "@@left{x~i}",
                                      "@@mid{x~i~j}",
                                      "@@right{x~i}",
                                      "@@field{x~y~i}",
                                      "@@upper{x}",
                                      "@@lower{x}",
                                      "@@title{x}",
                                      "@@replace{x~y~z}",
                                      "@@if{c~x~y}",
                                      "@@spell{x~i}",
                                      "@@sum{i~j}",
                                      "@@mul{i~j}",
                                      "@@div{i~j}",
                                      "@@min{i~j~d}",
                                      "@@max{i~j~d}",
                                      "@@mod{i~j}",
                                      "@@modv{i~j}",
                                      "@@abs{n}",
                                      "@@floor{n~m}",
                                      "@@ceil{n~m}",
                                      "@@randomr{r1~r2~u}",
                                      "@@randomn{u}",
                                      "@@randomd{n~u}",
                                      "@@randoma{n~u}",
                                      "@@format{n~m~d~r}",
                                      "@@total{x~s~e}",
                                      "@@count{c~=~x}",
                                      "@@count_val{c~=~x}",
                                      "@@count_all{c~tp~ti~ts}"};
    return items;
}

// Unlike a data field name, an item is appended without `v_start` and `v_end`, so the brackets
// written here are the ones that reach the cell.
const QStringList& system_variable_menu_items()
{
    // The items carry the square brackets whatever markers the job uses.
    static const QStringList items = {"Sys. Variables", "[$number]", "[$enumber]", "[$page]",   "[$pagefb]",
                                      "[$stack]",       "[$row]",    "[$col]",     "[$infile]", "[$datafile]",
                                      "[$outfile]",     "[$set]",    "[$setpage]", "[$save]",   "[$restore]",
                                      "[$all]",         "[$reset]"};
    return items;
}

// Besides style examples the list holds an empty row and headings such as "Para Style" further
// down, so a row above 0 is not proof of a style here. insert_from_menus does not read this list.
const QStringList& text_style_menu_items()
{
    static const QStringList items = {"Text Style   e.g",
                                      "~$fnArial~",
                                      "~$fs18~",
                                      "~$ftNormal~",
                                      "~$df~",
                                      "~$cc1010~",
                                      "~$dc~",
                                      "~$fnArial~$fs18~$cc1010~",
                                      "",
                                      "Para Style",
                                      "Alignment",
                                      "\\le#",
                                      "\\re#",
                                      "\\ce#",
                                      "\\ju#",
                                      "formats",
                                      "\\ul#",
                                      "\\st#",
                                      "\\us#",
                                      "\\CS(float)",
                                      "\\FT(Helvetica,Regular,18)",
                                      "\\LD(t or 12)",
                                      "\\FC(100)",
                                      "\\FS(float)",
                                      "\\TL(5)",
                                      "\\TR(100)"};
    return items;
}

// New text goes to the end of the cell, not to a cursor position. With markers "[" and "]", the
// cell "Dear " and the field "Name" give "Dear [Name]".
text_insert insert_into_text(const QString& cell, const QString& field, const QString& function,
                             const QString& system_variable, const QString& v_start, const QString& v_end)
{
    text_insert r{cell};
    // Returning here leaves the other two flags false, which is what makes the caller keep those
    // menus. With "Name" and "@@upper{x}" both chosen, the first click adds the field and the next
    // one the function.
    if (!field.isEmpty()) {
        r.text += v_start + field + v_end;
        r.field_used = true;
        return r;
    }
    if (!function.isEmpty()) {
        r.text += function;
        r.function_used = true;
    }
    // Not an else branch: "No " with "@@date{}" and "[$page]" chosen becomes "No @@date{}[$page]"
    // in one click.
    if (!system_variable.isEmpty()) {
        r.text += system_variable;
        r.system_variable_used = true;
    }
    return r;
}

namespace {

// The chosen item of an insert menu: empty while the title item (row 0) shows.
QString chosen(const ui::popup_menu* menu)
{
    // The test goes by position, not by wording, so a data field that happens to be named "Select
    // Field" still counts as chosen. A negative index also gives an empty text.
    return menu->list_index() > 0 ? menu->text() : QString();
}

void fill(ui::popup_menu* menu, const QStringList& items)
{
    menu->delete_all_rows();
    for (const QString& item : items)
        menu->add_row(item);
    menu->set_list_index(0);
}

} // namespace

void fill_field_names(variable_data_window& w, const QStringList& heading, bool after_read)
{
    ui::popup_menu* names = w.field_names();
    // An empty heading after a read takes the other path: the menu then holds its title alone but
    // is enabled.
    if (heading.isEmpty() && !after_read) {
        fill(names, {QStringLiteral("Select Fields")});
        names->setEnabled(false);
        return;
    }
    fill(names, QStringList{QStringLiteral("Select Field")} + heading);
    names->setEnabled(true);
}

bool insert_from_menus(variable_data_window& w, int row)
{
    ui::list_box* box = w.variable_box();
    // Covers both no row (-1) and a row past the end before any cell is read.
    if (row < 0 || row >= box->row_count())
        return false;
    ui::popup_menu* names = w.field_names();
    ui::popup_menu* functions = w.function_names();
    ui::popup_menu* system = w.system_variables();
    const text_insert r = insert_into_text(box->cell(row, 7), chosen(names), chosen(functions), chosen(system),
                                           w.v_start, w.v_end);
    // Leaving before set_cell means that a click with nothing chosen does not write to the cell at
    // all.
    if (!r.inserted())
        return false;
    box->set_cell(row, 7, r.text);
    if (r.field_used)
        names->set_list_index(0);
    if (r.function_used)
        functions->set_list_index(0);
    if (r.system_variable_used)
        system->set_list_index(0);
    return true;
}

// The line replaces the cell's whole text, unlike the menus, which append. The row is checked
// before the file is opened, and on either error the cell keeps its text.
QString read_text_into_field(variable_data_window& w, const QString& path)
{
    ui::list_box* box = w.variable_box();
    if (w.crow < 0 || w.crow >= box->row_count())
        return QStringLiteral("Please select a field.");
    const std::optional<QString> line = read_first_line(path, w.read_file_encoding()->text());
    // This tests whether a line came back, not whether it has text: an empty line that was read
    // still overwrites the cell.
    if (!line)
        return QStringLiteral("Unable to read ") + QFileInfo(path).fileName();
    box->set_cell(w.crow, 7, *line);
    return {};
}

// The handlers hold the window by reference, so it must outlive every call to them.
void wire_insert_menus(variable_data_window& w)
{
    // The handler selects the row and opens the cell, then the list goes on with the click.
    w.konstants()->on_cell_click = [&w](int row, int column, int, int) { return w.konstants_CellClick(row, column); };
    w.PushButton9()->on_action = [&w] { w.PushButton9_Action(); };
    w.PushButton10()->on_action = [&w] { w.PushButton10_Action(); };
    w.PushButton11()->on_action = [&w] { w.PushButton11_Action(); };
    w.reat_text()->on_action = [&w] { w.reat_text_Action(); };
}

bool variable_data_window::konstants_CellClick(int row, int column)
{
    ui::list_box* k = konstants();
    ccrow = row;
    k->set_list_index(row);
    k->edit_cell(row, column);
    return false;
}

void variable_data_window::PushButton9_Action()
{
    ui::list_box* k = konstants();
    k->add_row(QStringList{QString(), QString()});
    // The index is taken after the row is added: a list that had three rows now counts four, and
    // row 3 opens for editing.
    k->edit_cell(k->row_count() - 1, 0);
}

void variable_data_window::PushButton10_Action()
{
    // The row last clicked, while the list still has a row there (the first row before
    // any click); the rows below move up into its place.
    ui::list_box* k = konstants();
    // `ccrow` is not moved by a removal, so pressing again takes the row that slid up. With four
    // rows and `ccrow` 3, the first press removes the last row and the second does nothing.
    if (ccrow >= 0 && ccrow < k->row_count())
        k->remove_row(ccrow);
}

void variable_data_window::PushButton11_Action()
{
    konstants()->delete_all_rows();
}

void variable_data_window::reat_text_Action()
{
    const QStringList files = ui::open_files({.types = core::dialog_types(core::text_file_type().name)});
    // With no file picked, the field is left as it was and no message appears. Of several files,
    // the first is read.
    if (files.isEmpty())
        return;
    const QString error = read_text_into_field(*this, files.first());
    if (!error.isEmpty())
        ui::message(error);
}

} // namespace vd
