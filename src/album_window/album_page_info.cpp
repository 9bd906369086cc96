/*
 * Connects the page table, the colour and background controls and the output folder fields to
 * handlers of album_window, and holds those handlers. The two wire functions install the
 * callbacks; after that a cell click or heading press reads the current menu choices and writes
 * them into var_list, mostly through fill_row and colour_entry. The background path in bg_folder
 * and the colour text in fill_col are set by their own handlers first and copied into cells only
 * by a later click. Row order carries meaning, since front and back of a sheet are found from row
 * numbers alone.
 */
#include "album_window/album_page_info.h"

#include "album_window/album_intake.h"
#include "album_window/album_window.h"
#include "core/color_pickers.h"
#include "core/file_types.h"
#include "core/program_state.h"
#include "ui/focus_order.h"
#include "ui/press_filter.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QStandardPaths>

namespace album_ui {

namespace {

// Cell numbers in var_list. Cells 0 and 1 hold the image name and page, and 7 and 8 the background
// file paths that belong to the fill and sheet colours.
enum page_column { p_substrate = 2, p_lamination = 3, p_fill = 4, p_sheet = 5, p_remarks = 6 };

bool same(const QString& a, const char* b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A press on a read-only field runs `pressed` as a handler of the window.
void on_press(album_window& w, ui::text_field* field, std::function<void()> pressed)
{
    ui::on_press(field, [&w, pressed = std::move(pressed)] { w.dispatch(pressed); });
}

// The current fill choice into cell (row, column) of a colour column.
void colour_entry(album_window& w, int row, int column)
{
    ui::list_box* info = w.list_box("var_list");
    const QString choice = w.popup("fill_color_picker")->text();
    if (same(choice, "Jpeg")) {
        // Without a background image the cell takes the empty name and its path cell,
        // having no file to name, stays as it is.
        const QString file = w.bg_folder;
        info->set_cell(row, column, w.text_field("bg_name")->text());
        if (!file.isEmpty())
            info->set_cell(row, column == p_fill ? 7 : 8, file);
    } else if (same(choice, "Custom")) {
        // The parentheses set a custom colour's text apart from the plain menu names that the last
        // branch writes.
        info->set_cell(row, column, "(" + w.text_field("fill_col")->text() + ")");
    } else {
        info->set_cell(row, column, choice);
    }
}

// Column `column` of row i takes the current choice, as a heading press (`heading`) or a
// click with "All Pages" does. The transparent sheet keeps its substrate; a heading
// press fills only the pages that have a fill colour and only those without a sheet
// colour.
void fill_row(album_window& w, int i, int column, bool heading)
{
    ui::list_box* info = w.list_box("var_list");
    switch (column) {
    case p_substrate:
        if (!same(info->cell(i, p_substrate), "Transparent"))
            info->set_cell(i, p_substrate, w.popup("substrate_picker")->text());
        break;
    case p_lamination: info->set_cell(i, p_lamination, w.popup("lamination_picker")->text()); break;
    case p_fill:
        if (!heading || !info->cell(i, p_fill).isEmpty())
            colour_entry(w, i, p_fill);
        break;
    case p_sheet:
        if (!heading || info->cell(i, p_sheet).isEmpty())
            colour_entry(w, i, p_sheet);
        break;
    // The source is the remark of row 0, whichever row was clicked. Row 0 gets its own text back,
    // so running over all rows loses nothing there.
    case p_remarks: info->set_cell(i, p_remarks, info->cell(0, p_remarks)); break;
    default: break;
    }
}

void set_background(album_window& w, const QString& file)
{
    // Despite its name, bg_folder takes the full path of the file, while the field shows only the
    // file name. Both change together here, and an empty path clears both.
    w.bg_folder = file;
    w.text_field("bg_name")->set_text(file.isEmpty() ? QString() : QFileInfo(file).fileName());
}

bool is_jpeg(const QString& file)
{
    // Only the part after the last dot counts, in any case: "Cover.Final.JPG" gives "jpg" and
    // passes. An empty path has no suffix and fails, which is how a drag without a local file is
    // turned down.
    static const QStringList types = {"jpg", "jpeg", "jpe", "jfif"};
    return types.contains(QFileInfo(file).suffix().toLower());
}

// The first file a drag carries, or nothing.
QString first_file(const QMimeData* data)
{
    return data != nullptr && data->hasUrls() && !data->urls().isEmpty() ? data->urls().first().toLocalFile()
                                                                         : QString();
}

// "Background Image" takes a JPEG dropped on it: the first file of the drop only.
class background_drop : public QObject {
public:
    // The text field is the parent, so the filter is deleted along with it and needs no other
    // owner.
    explicit background_drop(album_window& w) : QObject(w.text_field("bg_name")), w_(w) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Enter and move events both derive from QDropEvent, so one cast serves them. The answer
        // has to be given here, because Qt delivers a drop only where the drag was accepted.
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(e);
            if (is_jpeg(first_file(drag->mimeData())))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        if (e->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(e);
            const QString file = first_file(drop->mimeData());
            if (is_jpeg(file)) {
                drop->acceptProposedAction();
                w_.dispatch([this, file] { w_.bg_name_DropObject(file); });
            }
            // The event is consumed even when the file is no JPEG, so the field's own drop
            // handling never puts the dropped text into it.
            return true;
        }
        return false;
    }

private:
    album_window& w_;
};

} // namespace

// Without a transparent sheet the pairs are 0 and 1, 2 and 3; with one, row 3 gives 4 and row 4
// gives 3. A last row without a back has no partner: row 4 of 5 works out as 5, which is out of
// range and becomes -1.
int partner_row(int row, int rows, bool trans)
{
    int partner = -1;
    if (trans) {
        if (row == 0)
            return -1;
        partner = row % 2 == 1 ? row + 1 : row - 1;
    } else {
        partner = row % 2 == 0 ? row + 1 : row - 1;
    }
    return partner >= 0 && partner < rows ? partner : -1;
}

bool album_window::var_list_CellClick(int row, int column)
{
    ui::list_box* info = list_box("var_list");
    const int rows = info->row_count();
    if (row < 0 || row >= rows)
        return false;
    const QString substrate = popup("substrate_picker")->text();
    const QString lamination = popup("lamination_picker")->text();
    // Every row takes the choice here, so front and back need no pairing and the "Change Front &
    // Back" box is not looked at.
    if (check_box("all_pages")->value()) {
        for (int i = 0; i < rows; ++i)
            fill_row(*this, i, column, false);
        return false;
    }
    const bool change_fb = check_box("change_fb")->value();
    switch (column) {
    case p_substrate: {
        if (row == 0 && same(info->cell(0, p_substrate), "Transparent"))
            return false;
        info->set_cell(row, p_substrate, substrate);
        if (!change_fb)
            return false;
        const int partner = partner_row(row, rows, check_box("trans")->value());
        // A partner below the clicked row is at least row 1 and is written at once. An earlier
        // partner may be row 0, as when row 1 is clicked with "trans" off, and it keeps its
        // substrate if the table still marks it "Transparent".
        if (partner > row || (partner >= 0 && !same(info->cell(partner, p_substrate), "Transparent")))
            info->set_cell(partner, p_substrate, substrate);
        return false;
    }
    case p_lamination: {
        info->set_cell(row, p_lamination, lamination);
        if (const int partner = partner_row(row, rows, false); change_fb && partner >= 0)
            info->set_cell(partner, p_lamination, lamination);
        return false;
    }
    case p_fill:
    // Colours go into the clicked cell only; the other side of the sheet is not touched, whatever
    // the box says.
    case p_sheet: colour_entry(*this, row, column); return false;
    case p_remarks: info->edit_cell(row, p_remarks); return false;
    default: return false;
    }
}

bool album_window::var_list_HeaderPressed(int column)
{
    ui::list_box* info = list_box("var_list");
    for (int i = 0; i < info->row_count(); ++i)
        fill_row(*this, i, column, true);
    return true;
}

void album_window::PushButton10_Action()
{
    album_window& w = *this;
    ui::list_box* info = w.list_box("var_list");
    // The table must be emptied before the loop, because the first page is recognised by a row
    // count of 0. Choices already made in the cells are lost.
    info->delete_all_rows();
    const bool trans = w.check_box("trans")->value();
    // An image row gives one table row for each page in its comma list, and empty parts are
    // skipped: "3,4,,5" makes three rows.
    for (const QStringList& row : w.image_rows())
        for (const QString& page : row[c_pages].split(',', Qt::SkipEmptyParts)) {
            // The transparent sheet is the album's first page.
            const bool sheet = trans && info->row_count() == 0;
            info->add_row(QStringList{row[c_name], page, sheet ? QStringLiteral("Transparent") : QString()});
        }
}

void wire_page_info_tab(album_window& w)
{
    ui::list_box* info = w.list_box("var_list");
    info->on_cell_click = [&w](int row, int column, int, int) { return w.var_list_CellClick(row, column); };
    info->on_header_pressed = [&w](int column) { w.var_list_HeaderPressed(column); };
    // Sorting would break the pairing of front and back and move the transparent sheet away from
    // row 0, as both go by row position.
    info->setSortingEnabled(false);
    // The page information keeps its columns as laid out: none can be widened or narrowed.
    info->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    w.push_button("PushButton10")->on_action = [&w] { w.PushButton10_Action(); };
    w.check_box("separate_substrate")->on_action = [&w] { w.separate_substrate_Action(); };
    w.check_box("separate_lamination")->on_action = [&w] { w.separate_lamination_Action(); };
    ui::popup_menu* picker = w.popup("fill_color_picker");
    picker->on_change = [&w] { w.fill_color_picker_Change(); };
    core::album_color_picker::attach(picker);
    w.text_field("bg_name")->setAcceptDrops(true);
    w.text_field("bg_name")->installEventFilter(new background_drop(w));
    on_press(w, w.text_field("bg_name"), [&w] { w.bg_name_MouseDown(); });
}

void album_window::fill_color_picker_Change()
{
    ui::popup_menu* picker = popup("fill_color_picker");
    const core::color_picker* p = core::color_picker::of(picker);
    if (p == nullptr || picker->list_index() < 0)
        return;
    // "Custom" gives what the colour dialog hands back; a cancelled dialog keeps the
    // colour chosen before. A replay shows no dialog and gives nothing.
    const QString value = p->color_value(picker->list_index());
    if (value.isEmpty() && picker->text() == QLatin1String("Custom") &&
        core::script_mode.compare(QLatin1String("r"), Qt::CaseInsensitive) != 0)
        return;
    // During a replay an empty "Custom" value gets this far and empties the field.
    text_field("fill_col")->set_text(value);
}

void album_window::separate_substrate_Action()
{
    // Only switching a box on clears the other, so both may be off. Clearing cannot bounce back,
    // since the other handler does nothing for an unticked box.
    if (check_box("separate_substrate")->value())
        check_box("separate_lamination")->set_value(false);
}

void album_window::separate_lamination_Action()
{
    if (check_box("separate_lamination")->value())
        check_box("separate_substrate")->set_value(false);
}

bool album_window::bg_name_MouseDown()
{
    const QStringList chosen =
        ui::open_files({.types = core::dialog_types(core::jpeg_file_type().name), .own_folder = true});
    // An empty selection gives an empty string from value(0), which removes the background image
    // chosen before.
    set_background(*this, chosen.value(0));
    return false;
}

void album_window::bg_name_DropObject(const QString& file)
{
    set_background(*this, file);
}

void wire_output_folders(album_window& w)
{
    for (int i = 0; i < 3; ++i)
        w.radio_button("output", i)->on_action = [&w, i] { w.output_Action(i); };
    // Tab goes along the three choices as they stand, left to right, then to the two folders
    // ("Desktop" is made after the output folder's field).
    ui::set_focus_order({w.radio_button("output", 0), w.radio_button("output", 1), w.radio_button("output", 2),
                         w.text_field("output_folder_name"), w.text_field("print_folder_name")});
    on_press(w, w.text_field("output_folder_name"), [&w] { w.output_folder_name_MouseDown(); });
    on_press(w, w.text_field("print_folder_name"), [&w] { w.print_folder_name_MouseDown(); });
}

void album_window::output_Action(int index)
{
    // Kept for the press on the folder field, which acts only for choice 2. That choice leaves the
    // field's text alone until a folder is picked.
    m_output = index;
    if (index == 0)
        text_field("output_folder_name")->set_text({});
    else if (index == 1)
        text_field("output_folder_name")->set_text(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

bool album_window::output_folder_name_MouseDown()
{
    if (m_output != 2)
        return false;
    // The chooser starts from the folder now shown, so going from "Desktop" to "Custom Folder"
    // begins at the Desktop; an empty field falls back on last_folder.
    const QString now = text_field("output_folder_name")->text();
    const QString folder = ui::choose_folder(
        {.title = "Select Destination Folder for PDF", .start_folder = now.isEmpty() ? last_folder : now});
    if (folder.isEmpty()) {
        radio_button("output", 0)->set_value(true);
        text_field("output_folder_name")->set_text({});
    } else {
        text_field("output_folder_name")->set_text(folder);
    }
    return false;
}

bool album_window::print_folder_name_MouseDown()
{
    // The search starts at the output folder and not at the print folder chosen earlier. The
    // result is stored even when empty, which clears the print field.
    const QString output = text_field("output_folder_name")->text();
    const QString folder = ui::choose_folder(
        {.title = "Select Print Folder for PDF", .start_folder = output.isEmpty() ? last_folder : output});
    text_field("print_folder_name")->set_text(folder);
    return false;
}

} // namespace album_ui
