#include "album_window/album_list_edit.h"

#include "album/album_plan.h"
#include "album_window/album_intake.h"
#include "album_window/album_window.h"
#include "core/program_state.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidgetItem>


#include <cmath>

namespace album_ui {

double leading_number(const QString& text)
{
    return album::leading_number(text);
}

void follow_edited_size(QStringList& row, int column)
{
    while (row.size() < column_count)
        row << QString();
    const auto v = [&](int c) { return leading_number(row[c]); };
    const auto whole = [](double x) { return QString::number(std::round(x), 'f', 0); };
    const auto usable = [](double x) { return std::isfinite(x) && x != 0; };
    switch (column) {
    case c_width:
        if (!usable(v(c_width)))
            return;
        row[c_res] = whole(v(c_measured_width) / v(c_width) * v(c_measured_res));
        if (usable(v(c_res)))
            row[c_height] = two_decimals(v(c_measured_res) / v(c_res) * v(c_measured_height));
        return;
    case c_height:
        if (!usable(v(c_height)))
            return;
        row[c_res] = whole(v(c_measured_height) / v(c_height) * v(c_measured_res));
        if (usable(v(c_res)))
            row[c_width] = two_decimals(v(c_measured_res) / v(c_res) * v(c_measured_width));
        return;
    case c_res:
        if (!usable(v(c_res)))
            return;
        row[c_width] = two_decimals(v(c_measured_res) / v(c_res) * v(c_measured_width));
        row[c_height] = two_decimals(v(c_measured_res) / v(c_res) * v(c_measured_height));
        return;
    default:
        return;
    }
}

long long split_total(const std::vector<QStringList>& rows)
{
    long long total = 0;
    for (const QStringList& row : rows)
        total = static_cast<long long>(std::trunc(leading_number(row.value(c_split)) + static_cast<double>(total)));
    return total;
}

int insert_blank(std::vector<QStringList>& rows, int at, bool at_end, double width, double height)
{
    if (at < 0)
        return -1;
    // A current row that the list no longer holds (emptied by a template, rows removed)
    // takes the blank page at the end, as "At End" does.
    if (at_end || at >= static_cast<int>(rows.size())) {
        rows.push_back(blank_row(width, height));
        return static_cast<int>(rows.size()) - 1;
    }
    rows.insert(rows.begin() + at, blank_row(width, height));
    return at;
}

int spread_direction(const std::vector<QStringList>& rows)
{
    if (rows.size() < 2)
        return -1;
    const auto v = [&](std::size_t r, int c) { return leading_number(rows[r].value(c)); };
    if (v(1, c_width) == 2 * v(0, c_width))
        return 0;
    if (v(1, c_height) == 2 * v(0, c_height))
        return 1;
    return -1;
}

void set_splits(std::vector<QStringList>& rows, bool spreads)
{
    for (QStringList& row : rows) {
        while (row.size() < column_count)
            row << QString();
        row[c_split] = spreads ? "2" : "1";
    }
}

// ---- the window's list handlers ----------------------------------------------------------

void album_window::wire_list_editing()
{
    auto* list = list_box("file_list");
    // The columns keep their laid-out widths: the user sizes none of them, in either list.
    for (auto* shown : {list, list_box("file_list_single")})
        shown->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every extension the intake takes may be dragged in; what else comes with them is
    // refused by name.
    list->accept_files(image_extensions(jpeg_));
    list->hand_on_every_file(true);
    list->on_drop_object = [this](const QStringList& files) { file_list_DropObject(files); };
    list->on_cell_click = [this](int row, int column, int, int) {
        file_list_CellClick(row, column);
        return false; // the clicked row is selected as usual
    };
    list->on_cell_text_change = [this](int row, int column) { file_list_CellTextChange(row, column); };
    list->on_cell_return = [this](int row, int column) { file_list_CellKeyDown(row, column); };
    // The Split total follows the Split cell as it is typed, not only once it is left.
    list->report_typing = true;
    // A row chosen with the keyboard is the current row as a clicked one is.
    list->on_change = [this, list] {
        if (list->list_index() >= 0)
            crow = list->list_index();
    };
    // The single-page list lies under the image list and takes no file type: a drop
    // that reaches it anyway is handled as the list's own.
    list_box("file_list_single")->on_drop_object = [this](const QStringList& files) {
        file_list_single_DropObject(files);
    };
    list_box("file_list_single")->on_cell_click = [this](int row, int column, int, int) {
        return file_list_single_CellClick(row, column);
    };
    list_box("file_list_single")->on_cell_text_change = [this](int row, int column) {
        file_list_single_CellTextChange(row, column);
    };
    list_box("file_list_single")->on_cell_return = [this](int row, int column) {
        file_list_single_CellKeyDown(row, column);
    };
    check_box("split_jpeg")->on_action = [this] { split_jpeg_Action(); };
    check_box("combine_jpegs")->on_action = [this] { combine_jpegs_Action(); };
    push_button("PushButton17")->on_action = [this] { PushButton17_Action(); };
}

void album_window::file_list_DropObject(const QStringList& files)
{
    QStringList images;
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (info.isFile() && is_image_file(file, jpeg_))
            images << file;
        else
            ui::message("Ignoring file " + info.fileName());
    }
    // The front and back pages the menu asks for come with every drop, also one whose
    // files were all refused. A drop that carries no file keeps the album's output folder.
    const QString folder_before = default_folder;
    take_images(images, true);
    if (files.isEmpty())
        default_folder = folder_before;
}

void album_window::file_list_single_DropObject(const QStringList& files)
{
    check_box("combine_jpegs")->set_value(true);
    if (check_box("check_size")->value())
        check_box("split_jpeg")->set_value(true); // its handler makes the rows there spreads
    const bool split = check_box("split_jpeg")->value();
    const QString unit = core::pref_unit.isEmpty() ? QStringLiteral("mm") : core::pref_unit;
    // The album size is read as it stands (nothing is completed); a drop without files
    // keeps the page size of the intake before.
    if (!files.isEmpty()) {
        cor_wd = leading_number(text_field("alb_wd")->text());
        cor_ht = leading_number(text_field("alb_ht")->text());
    }
    const bool hor = popup("hor_ver")->text().compare("Hor", Qt::CaseInsensitive) == 0;
    cor_wd2 = hor ? 2 * cor_wd : cor_wd;
    cor_ht2 = hor ? cor_ht : 2 * cor_ht;

    intake in;
    in.files = files;
    in.unit = unit;
    in.split = split;
    in.blanks = popup("blanks")->list_index() > 0 ? popup("blanks")->text() : QString();
    in.page_width = cor_wd;
    in.page_height = cor_ht;
    const intake_rows made = single_page_rows(in);
    for (const QString& file : made.unreadable)
        ui::message(unreadable_message(file));
    std::vector<QStringList> rows = image_rows();
    const std::vector<int> bold_before = bold_rows();
    rows.insert(rows.end(), made.rows.begin(), made.rows.end());

    size_warnings warnings;
    if (check_box("check_size")->value() && !rows.empty()) {
        // The picture's proportion alone makes a spread.
        const fit_target t =
            page_target(hor, cor_wd, cor_ht, 2, true, leading_number(text_field("min_res")->text()));
        // The pictures out of proportion stay out of the white-fill list: that list is
        // the last intake by dialog, folder or image-list drop.
        warnings = check_sizes(rows, t);
        QStringList shown = warnings.low_res;
        if (!warnings.proportion.isEmpty()) {
            ui::message(warnings.proportion.size() < 20
                            ? warnings.proportion.join('\r')
                            : QString::number(warnings.proportion.size()) + " images not in Proportion.");
            if (ui::ask_yes_no("Do you want to maintain Album size ?")) {
                // Every row takes the size of its page or spread; the measured values,
                // the resolution and the bold marks stay.
                for (QStringList& row : rows) {
                    const bool single = row[c_split] == "1";
                    row[c_width] = two_decimals(single ? cor_wd : cor_wd2);
                    row[c_height] = two_decimals(single ? cor_ht : cor_ht2);
                }
            } else {
                shown = warnings.proportion + warnings.low_res;
            }
        }
        if (!shown.isEmpty())
            ui::message(warnings.low_res.size() < 20
                            ? shown.join('\r')
                            : QString::number(warnings.low_res.size()) + " images have Low Resolution.");
    }
    finish_intake(rows, warnings, bold_before, split);
}

void album_window::set_row_style(int row, bool italic)
{
    auto* list = list_box("file_list");
    for (int c = 0; c < list->columnCount(); ++c) {
        QTableWidgetItem* item = list->item(row, c);
        if (item == nullptr) {
            item = new QTableWidgetItem;
            list->setItem(row, c, item);
        }
        QFont font = item->font();
        font.setItalic(italic);
        item->setFont(font);
    }
}

void album_window::show_split_total()
{
    show_pages();
    total_pages = split_total(image_rows());
    label("total")->set_text(QString::number(total_pages));
}

void album_window::file_list_CellClick(int row, int column)
{
    crow = row;
    ccol = column;
    if (!edit_mode_)
        return;
    auto* list = list_box("file_list");
    if (column == c_name) {
        if (ui::ask_yes_no("Set as Front default page ?")) {
            list->set_cell(row, c_default, "Defaultf");
            set_row_style(row, true);
        } else if (ui::ask_yes_no("Set as Back default page ?")) {
            list->set_cell(row, c_default, "Defaultb");
            set_row_style(row, true);
        } else {
            list->set_cell(row, c_default, {});
            set_row_style(row, false);
            ask_reset_sizes(row);
        }
    }
    open_size_cell(row, column);
    if (column == c_split)
        show_split_total();
}

void album_window::ask_reset_sizes(int row)
{
    auto* list = list_box("file_list");
    if (ui::ask_yes_no("Reset sizes to original ?")) {
        list->set_cell(row, c_width, list->cell(row, c_measured_width));
        list->set_cell(row, c_height, list->cell(row, c_measured_height));
        list->set_cell(row, c_res, list->cell(row, c_measured_res));
    }
}

void album_window::open_size_cell(int row, int column)
{
    if ((column >= c_width && column <= c_res) || (column == c_split && check_box("split_jpeg")->value()))
        list_box("file_list")->edit_cell(row, column);
}

bool album_window::file_list_single_CellClick(int row, int column)
{
    // A row the image list lacks is none to act on, nor the current row.
    if (row < 0 || row >= list_box("file_list")->row_count())
        return false;
    crow = row;
    if (column == c_name)
        ask_reset_sizes(row);
    open_size_cell(row, column);
    return false;
}

void album_window::file_list_CellTextChange(int row, int column)
{
    auto* list = list_box("file_list");
    if (row < 0 || row >= list->row_count())
        return;
    // An edited row is the user's choice now: its warning mark goes. The picture stays
    // among those out of proportion, so its pages keep their white fill.
    if (const QTableWidgetItem* item = list->item(row, column); item != nullptr && item->font().bold())
        for (int c = 0; c < list->columnCount(); ++c)
            if (QTableWidgetItem* cell = list->item(row, c)) {
                QFont font = cell->font();
                font.setBold(false);
                cell->setFont(font);
            }
    if (column == c_split)
        show_split_total();
}

void album_window::file_list_CellKeyDown(int row, int column)
{
    // Return in a size cell: the other sizes follow it, the picture's pixels staying.
    auto* list = list_box("file_list");
    if (row < 0 || row >= list->row_count() || column < c_width || column > c_res)
        return;
    QStringList cells;
    for (int c = 0; c < column_count; ++c)
        cells << list->cell(row, c);
    follow_edited_size(cells, column);
    for (int c = c_width; c <= c_res; ++c)
        list->set_cell(row, c, cells[c]);
}

void album_window::split_jpeg_Action()
{
    std::vector<QStringList> rows = image_rows();
    if (rows.empty())
        return;
    const bool spreads = check_box("split_jpeg")->value();
    set_splits(rows, spreads);
    auto* list = list_box("file_list");
    for (int r = 0; r < list->row_count(); ++r)
        list->set_cell(r, c_split, rows[static_cast<std::size_t>(r)][c_split]);
    show_pages();
    if (const int direction = spread_direction(rows); spreads && direction >= 0)
        popup("hor_ver")->set_list_index(direction);
    total_pages = split_total(rows);
    label("total")->set_text(QString::number(total_pages));
}

void album_window::PushButton17_Action()
{
    std::vector<QStringList> rows = image_rows();
    const int at = insert_blank(rows, crow, check_box("at_end")->value(), cor_wd, cor_ht);
    if (at < 0)
        return;
    auto* list = list_box("file_list");
    // Inserted as one row, so the other rows keep their bold and italic marks.
    if (at >= list->row_count())
        list->add_row(rows[static_cast<std::size_t>(at)]);
    else
        list->insert_row(at, rows[static_cast<std::size_t>(at)]);
    set_current_row(at);
    show_pages(); // also one entry of the input files per row, empty for a blank page
}

void album_window::combine_jpegs_Action()
{
    auto* duplex = check_box("duplex");
    if (check_box("combine_jpegs")->value()) {
        if (jpeg_)
            duplex->setEnabled(true);
        return;
    }
    check_box("centre_page")->set_value(false);
    check_box("head")->set_value(false);
    duplex->set_value(false);
    if (jpeg_) {
        duplex->setEnabled(false);
        return;
    }
    duplex->setEnabled(true);
    check_box("cut_marks")->set_value(false);
    check_box("cut_marks")->setEnabled(true);
}

} // namespace album_ui
