#include "album_window/album_window.h"

#include "album/album_run.h"
#include "album/album_start.h"
#include "album_window/album_intake.h"
#include "album_window/album_relay.h"
#include "album_window/album_defaults.h"
#include "album_window/album_list_edit.h"
#include "album_window/album_name_dialog.h"
#include "album_window/album_page_info.h"
#include "album_window/album_preferences.h"
#include "core/color_pickers.h"
#include "core/file_types.h"
#include "core/page_list_fields.h"
#include "core/page_selection.h"
#include "core/program_state.h"
#include "core/units.h"
#include "toolkit/tool_registry.h"
#include "ui/list_columns.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTableWidgetItem>

#include <algorithm>
#include <cmath>

namespace album_ui {

namespace {

// Numbers as the start check and the run read them: the number a text begins with
// ("85%" is 85, "12xy" 12), 0 when it begins with none.
double number(const QString& text)
{
    return leading_number(text);
}

// Whole numbers as the run takes them: the fraction dropped toward zero.
std::int64_t whole(const QString& text)
{
    return static_cast<std::int64_t>(std::trunc(leading_number(text)));
}

QString desktop_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace

image_pdf::image_pdf() : album_window(false) {}
jpeg_pdf::jpeg_pdf() : album_window(true) {}

album_window::album_window(bool jpeg)
    : toolkit::tool_window({.word = jpeg ? "jpeg_pdf" : "image_pdf",
                            .open_dialog_title = {},
                            .progress_bar = "progress",
                            .needs_input_files = false,
                            .opens_file_dialog = false}),
      jpeg_(jpeg)
{
    build({.title = jpeg ? "JPEG to PDF" : "IMAGE to PDF", .width = 900, .height = 600}, layout(jpeg));
    run_ = std::make_unique<ui::background_run>(*this);
    // The tick shows progress; the album's end is taken as soon as the worker returns
    // (unless a tick has taken it already and stopped the timer).
    run_->on_end = [this] {
        if (timer("thread_timer")->mode() != ui::timer_mode::off)
            thread_timer_Action();
    };
}

void album_window::wire()
{
    tool_window::wire();
    // The action button starts the album; it takes no dropped PDF files.
    action_button()->accept_files({});
    action_button()->on_action = [this] { action_button_Action(); };
    push_button("script_button")->on_action = [this] { script_button_Action(); };
    push_button("PushButton4")->on_action = [this] { PushButton4_Action(); };
    push_button("PushButton19")->on_action = [this] { PushButton19_Action(); };
    push_button("PushButton23")->on_action = [this] { PushButton23_Action(); };
    timer("thread_timer")->on_action = [this] { thread_timer_Action(); };
    push_button("PushButton1")->on_action = [this] { PushButton1_Action(); };
    up_down("UpDownArrows1")->on_up = [this] { UpDownArrows1_Up(); };
    up_down("UpDownArrows1")->on_down = [this] { UpDownArrows1_Down(); };
    push_button("PushButton9")->on_action = [this] { PushButton9_Action(); };
    text_field("select_pages")->on_text_change = [this] { select_pages_TextChange(); };
    core::page_list_only::attach(text_field("select_pages")); // "a" gives "All", "o" "Others"
    bevel_button("edit_button")->on_action = [this] { edit_button_Action(); };
    if (auto* standard = find<ui::push_button>("PushButton22"))
        standard->on_action = [this] { PushButton22_Action(); };
    check_box("duplex")->on_action = [this] { duplex_Action(); };
    text_field("bind_margin")->on_text_change = [this] { bind_margin_TextChange(); };
    text_field("sh_wd")->on_text_change = [this] { sh_wd_TextChange(text_field("sh_wd")); };
    text_field("sh_ht")->on_text_change = [this] { sh_ht_TextChange(text_field("sh_ht")); };
    text_field("alb_wd")->on_text_change = [this] { alb_wd_TextChange(text_field("alb_wd")); };
    text_field("alb_ht")->on_text_change = [this] { alb_ht_TextChange(text_field("alb_ht")); };
    for (auto* member : members<ui::radio_button>("opa_cnc"))
        member->on_action = [this] { opa_cnc_Action(); };
    popup("left_right")->on_change = [this] { left_right_Change(); };
    popup("top_bottom")->on_change = [this] { top_bottom_Change(); };
    // The five lists draw the program's shared cell lines, their only grid.
    using cell_painter = bool (album_window::*)(QPainter&, int, int, const QRect&);
    const std::pair<const char*, cell_painter> painters[] = {
        {"var_list", &album_window::var_list_CellBackgroundPaint},
        {"substrate_list", &album_window::substrate_list_CellBackgroundPaint},
        {"lamination_list", &album_window::lamination_list_CellBackgroundPaint},
        {"file_list_single", &album_window::file_list_single_CellBackgroundPaint},
        {"file_list", &album_window::file_list_CellBackgroundPaint},
    };
    for (const auto& [name, painter] : painters) {
        list_box(name)->setShowGrid(false);
        list_box(name)->on_cell_background_paint = [this, painter](QPainter& p, int row, int column,
                                                                   const QRect& cell) {
            return (this->*painter)(p, row, column, cell);
        };
    }
    wire_list_editing();
    wire_templates();
    wire_descriptions();
    wire_settings();
    wire_marks_tab(*this);
    wire_defaults_tab(*this);
    wire_page_info_tab(*this);
    wire_output_folders(*this);
    // A print folder chosen while an album is written is the one that album goes to.
    text_field("print_folder_name")->on_text_change = [this] {
        print_folder_now_->set(text_field("print_folder_name")->text());
    };
}

bool album_window::file_list_CellBackgroundPaint(QPainter& p, int, int, const QRect& cell)
{
    return ui::paint_cell_hairlines(p, cell);
}

void album_window::open_tool()
{
    timer("thread_timer")->set_mode(ui::timer_mode::off);
    progress_bar("progress")->hide();
    label("copyright_label")->set_text(core::copyright_text);
    check_box("combine_jpegs")->set_value(true);
    check_box("split_jpeg")->set_value(false);
    const QString unit = core::pref_unit.isEmpty() ? QStringLiteral("mm") : core::pref_unit;
    for (auto* l : members<ui::label>("unit_label"))
        l->set_text(unit);
    cunit = unit;
    text_field("bind_margin")->set_text({});
    text_field("desc_margin")->set_text({});
    check_box("centre_image")->set_value(false);
    const double per_mm = unit == "in" ? 1 / 25.4 : unit == "cm" ? 0.1 : unit == "pt" ? 72 / 25.4 : 1;
    text_field("bc_w")->set_text(two_decimals(30 * per_mm));
    text_field("bc_h")->set_text(two_decimals(10 * per_mm));
    text_field("bc_s")->set_text(two_decimals(25 * per_mm));
    text_field("max_quality")->set_text(QString::number(default_quality));
    radio_button("opa_cnc", 0)->set_value(true);
    auto* fonts = popup("font_name");
    {
        // Filling the menu is no choice of a family: the default font stays.
        const QSignalBlocker quiet(fonts);
        fonts->delete_all_rows();
        for (const QString& family : core::font_names)
            fonts->add_row(family);
    }
    fonts->set_list_index(static_cast<int>(core::font_names.indexOf(core::default_font)));
    auto* styles = popup("font_type");
    styles->delete_all_rows();
    for (const QString& style : core::style_names)
        styles->add_row(style);
    styles->set_list_index(styles->row_count() > 0 ? 0 : -1);
    last_folder = desktop_folder();
    // A new album's settings, as NEW gives them; the company defaults then apply over
    // them, so their default description stays.
    show_template_picker();
    set_names_Change();
    read_defaults();
    take_paper_lists();
    // A new album: the size check and the mark types stay as the layout gives them until
    // the album or sheet size is first changed.
    if (jpeg_)
        label("Label13")->setWordWrap(true);
    show_template_picker();
    // The lists' working columns (measured sizes, paths, marks) are data, not shown.
    for (const auto& [name, first] : {std::pair{"file_list", 6}, {"file_list_single", 6}, {"var_list", 7}}) {
        auto* list = list_box(name);
        for (int c = first; c < list->columnCount(); ++c)
            list->setColumnHidden(c, true);
    }
}

void album_window::close_tool()
{
    // The worker is cancelled and joined by the window's close; nothing is shown.
    timer("thread_timer")->set_mode(ui::timer_mode::off);
}

// ---- intake -------------------------------------------------------------------------

void album_window::PushButton4_Action()
{
    list_box("file_list")->delete_all_rows();
    const QString word = jpeg_ ? "JPEG" : "IMAGE";
    const QStringList chosen = ui::open_files({.title = "Select " + word + " files to convert to PDF",
                                               .types = core::dialog_types(image_type_names(jpeg_)),
                                               .start_folder = last_folder,
                                               .multiple = true});
    if (chosen.isEmpty())
        return;
    last_folder = QFileInfo(chosen.first()).absolutePath();
    take_images(chosen);
}

void album_window::PushButton19_Action()
{
    list_box("file_list")->delete_all_rows();
    const QString word = jpeg_ ? "JPEG" : "IMAGE";
    const QString folder =
        ui::choose_folder({.title = "Select folder containging " + word + " files to convert to PDF",
                           .start_folder = last_folder});
    if (folder.isEmpty())
        return;
    last_folder = folder;
    take_images(images_in_folder(folder, jpeg_));
}

void album_window::take_images(const QStringList& files, bool append)
{
    const QString unit = core::pref_unit.isEmpty() ? QStringLiteral("mm") : core::pref_unit;
    const bool split = check_box("split_jpeg")->value();
    // A half-typed album size is completed in the first image's proportion.
    auto* wd = text_field("alb_wd");
    auto* ht = text_field("alb_ht");
    if (!files.isEmpty() && wd->text().isEmpty() != ht->text().isEmpty()) {
        const measured m = measure_picture(files.first(), unit);
        if (m.ok) {
            if (wd->text().isEmpty())
                wd->set_text(two_decimals(number(ht->text()) / m.height * m.width));
            else
                ht->set_text(two_decimals(number(wd->text()) / m.width * m.height));
        }
    }
    cor_wd = number(wd->text());
    cor_ht = number(ht->text());
    const bool hor = popup("hor_ver")->text() == "Hor";
    const double split_value = split ? 2 : 1;
    cor_wd2 = hor ? split_value * cor_wd : cor_wd;
    cor_ht2 = hor ? cor_ht : split_value * cor_ht;

    intake in;
    in.files = files;
    in.unit = unit;
    in.split = split;
    in.trans = check_box("trans")->value();
    in.blanks = popup("blanks")->list_index() > 0 ? popup("blanks")->text() : QString();
    in.page_width = cor_wd;
    in.page_height = cor_ht;
    in.default_front = core::default_front_image;
    in.default_back = core::default_back_image;
    const intake_rows made = make_rows(in);
    default_folder = made.default_folder;
    if (!append)
        left_out_.clear();
    for (const QString& file : made.unreadable) {
        album_warning(unreadable_message(file), file);
        left_out_ << file;
    }
    // A drop adds its rows after the list's; the size check then goes over them all,
    // and rows warned about before stay bold.
    std::vector<QStringList> rows = append ? image_rows() : std::vector<QStringList>{};
    const std::vector<int> bold_before = append ? bold_rows() : std::vector<int>{};
    rows.insert(rows.end(), made.rows.begin(), made.rows.end());
    size_warnings warnings;
    if (check_box("check_size")->value() && !rows.empty()) {
        const fit_target t = page_target(hor, cor_wd, cor_ht, split_value, split,
                                         number(text_field("min_res")->text()));
        warnings = check_sizes(rows, t);
        opf.clear();
        for (const int r : warnings.flagged)
            if (warnings.proportion.contains("WARNING : " + rows[static_cast<std::size_t>(r)][c_name] +
                                             " not in Proportion."))
                opf << rows[static_cast<std::size_t>(r)][c_name];
        const QString proportion = proportion_message(warnings.proportion);
        if (!proportion.isEmpty())
            album_warning(proportion, {});
        const QString low = low_res_message(warnings.low_res);
        if (!low.isEmpty())
            album_warning(low, {});
    }
    finish_intake(rows, warnings, bold_before, split);
}

void album_window::finish_intake(std::vector<QStringList>& rows, size_warnings& warnings,
                                 const std::vector<int>& bold_before, bool split)
{
    warnings.flagged.insert(warnings.flagged.end(), bold_before.begin(), bold_before.end());
    if (check_box("name_sort")->value()) {
        const std::vector<int> moved = sort_images_by_name(rows);
        for (int& r : warnings.flagged)
            r = moved[static_cast<std::size_t>(r)];
        if (warnings.first_flagged >= 0)
            warnings.first_flagged = moved[static_cast<std::size_t>(warnings.first_flagged)];
    }
    set_rows(rows);
    // Rows with warnings are bold, and the run asks about them.
    auto* list = list_box("file_list");
    for (int r : warnings.flagged)
        for (int c = 0; c < list->columnCount(); ++c)
            if (QTableWidgetItem* item = list->item(r, c)) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
    // The first row with a warning, else the row added last, is the one shown and acted on.
    set_current_row(warnings.first_flagged >= 0 ? warnings.first_flagged : static_cast<int>(rows.size()) - 1);
    // Two rows that make one spread tell how the pages lie.
    if (const int direction = spread_direction(rows); split && direction >= 0)
        popup("hor_ver")->set_list_index(direction);
}

std::vector<int> album_window::bold_rows() const
{
    const auto* list = list_box("file_list");
    std::vector<int> bold;
    for (int r = 0; r < list->row_count(); ++r)
        if (const QTableWidgetItem* item = list->item(r, 0); item != nullptr && item->font().bold())
            bold.push_back(r);
    return bold;
}

int album_window::warning_rows() const
{
    return static_cast<int>(bold_rows().size());
}

void album_window::sh_wd_TextChange(ui::text_field* field)
{
    if (convert_typed_unit(field))
        return; // the converted text runs this handler again
    const bool sheet = number(text_field("sh_wd")->text()) > 0 && number(text_field("sh_ht")->text()) > 0;
    for (auto* member : members<ui::radio_button>("opa_cnc"))
        member->setEnabled(sheet);
    push_button("save_opa_button")->setEnabled(false);
    if (sheet)
        popup("fill_color_picker")->setEnabled(true);
}

void album_window::alb_wd_TextChange(ui::text_field* field)
{
    if (convert_typed_unit(field))
        return;
    const QString wd = text_field("alb_wd")->text(), ht = text_field("alb_ht")->text();
    auto* check = check_box("check_size");
    if (number(wd) > 0 || number(ht) > 0) {
        if (list_box("file_list")->row_count() == 0) {
            check->set_value(true);
            check_box("split_jpeg")->set_value(true);
        }
        check->setEnabled(true);
    } else {
        check->set_value(false);
        check->setEnabled(false);
    }
    auto* blanks = popup("blanks");
    if (!wd.isEmpty() && !ht.isEmpty()) {
        blanks->setEnabled(true);
    } else {
        blanks->set_list_index(0);
        blanks->setEnabled(false);
    }
}

bool album_window::convert_typed_unit(ui::text_field* field)
{
    const QString tail = field->text().right(2).toLower();
    if (tail != "in" && tail != "mm" && tail != "cm" && tail != "pt")
        return false;
    field->set_text(core::convert_measure_text(field->text()));
    return true;
}

std::vector<QStringList> album_window::image_rows() const
{
    std::vector<QStringList> rows;
    const auto* list = list_box("file_list");
    for (int r = 0; r < list->row_count(); ++r) {
        QStringList row;
        for (int c = 0; c < column_count; ++c)
            row << list->cell(r, c);
        rows.push_back(row);
    }
    return rows;
}

void album_window::set_rows(const std::vector<QStringList>& rows)
{
    auto* list = list_box("file_list");
    list->delete_all_rows();
    for (const QStringList& row : rows) {
        list->add_row(row);
        set_row_style(list->row_count() - 1, !row.value(c_default).isEmpty()); // default pages in italics
    }
    show_pages();
}

void album_window::show_pages()
{
    std::vector<QStringList> rows = image_rows();
    const int pages = recount(rows);
    auto* list = list_box("file_list");
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        list->set_cell(r, c_pages, rows[static_cast<std::size_t>(r)][c_pages]);
    total_pages = pages;
    label("total")->set_text(QString::number(total_pages));
    // The page information: one row per album page.
    auto* info = list_box("var_list");
    info->delete_all_rows();
    // A picture out of proportion gets a white fill around it; the transparent sheet
    // is page 1 while "Transparent Sheet" is ticked.
    const bool trans = check_box("trans")->value();
    int page = 0;
    for (const QStringList& row : rows)
        for (int part = 0; part < pages_of_row(row); ++part) {
            ++page;
            if (page == 1 && trans)
                info->add_row(QStringList{row[c_name], "1", "Transparent"});
            else
                info->add_row(QStringList{row[c_name], QString::number(page), substrates().value(0),
                                          laminations().value(0), opf.contains(row[c_name]) ? "White" : ""});
        }
    core::input_files.clear();
    for (const QStringList& row : rows)
        core::input_files << row[c_path];
}

QStringList album_window::substrates() const
{
    return paper;
}

QStringList album_window::laminations() const
{
    return lamination;
}

void album_window::take_paper_lists(bool substrates, bool laminations)
{
    const auto rows = [this](const char* name) {
        QStringList out;
        const auto* list = list_box(name);
        for (int r = 0; r < list->row_count(); ++r)
            out << list->cell(r, 0);
        return out;
    };
    if (substrates)
        paper = rows("substrate_list");
    if (laminations)
        lamination = rows("lamination_list");
}

// ---- small handlers -------------------------------------------------------------------

void album_window::set_current_row(int row)
{
    crow = row;
    auto* list = list_box("file_list");
    list->set_list_index(row);
    if (row >= 0 && row < list->row_count())
        list->scrollTo(list->model()->index(row, 0));
}

void album_window::PushButton1_Action()
{
    auto* list = list_box("file_list");
    if (crow < 0 || crow > list->row_count() - 1)
        return;
    // The row that takes its place is the current one; after the last row none is, until
    // a row is chosen again (the list's own move of its selection does not count).
    const int removed = crow;
    list->remove_row(removed);
    set_current_row(removed);
    show_pages();
}

void album_window::move_row(int step)
{
    auto* list = list_box("file_list");
    const int other = crow + step;
    if (crow < 0 || crow > list->row_count() - 1 || other < 0 || other > list->row_count() - 1)
        return;
    // The cells move with their styles: a bold or italic row stays bold or italic.
    for (int c = 0; c < list->columnCount(); ++c) {
        QTableWidgetItem* a = list->takeItem(crow, c);
        QTableWidgetItem* b = list->takeItem(other, c);
        list->setItem(crow, c, b);
        list->setItem(other, c, a);
    }
    set_current_row(other);
    show_pages();
}

void album_window::PushButton9_Action()
{
    pdf_pages_saved.clear();
    text_field("select_pages")->set_text("All");
}

void album_window::select_pages_TextChange()
{
    auto* pages = text_field("select_pages");
    if (pages->text().compare("All", Qt::CaseInsensitive) != 0 || pdf_pages_saved.isEmpty())
        return;
    if (pdf_pages_saved.size() < total_pages)
        pages->set_text("Others");
}

void album_window::edit_button_Action()
{
    edit_mode_ = !edit_mode_;
    bevel_button("edit_button")->set_text_color(edit_mode_ ? QColor(255, 0, 0) : QColor(0, 0, 0));
}

void album_window::duplex_Action()
{
    auto* one_side = check_box("one_side");
    if (check_box("duplex")->value()) {
        one_side->setEnabled(true);
        check_box("change_fb")->set_value(true);
    } else {
        check_box("change_fb")->set_value(false);
        one_side->set_value(false);
        one_side->setEnabled(false);
    }
}

void album_window::bind_margin_TextChange()
{
    auto* margin = text_field("bind_margin");
    if (convert_typed_unit(margin))
        return; // the converted text runs this handler again
    auto* extend = text_field("extend_image");
    if (margin->text().isEmpty()) {
        extend->set_text({});
        extend->setEnabled(false);
    } else {
        extend->setEnabled(true);
    }
}

int album_window::chosen_mark_kind() const
{
    return static_cast<int>(opa_mark);
}

void album_window::opa_cnc_Action()
{
    opa_mark = 0;
    for (int i = 0; i < 4; ++i)
        if (radio_button("opa_cnc", i)->value())
            opa_mark = i;
    // A kind chosen while an album is written marks its following sheets.
    opa_cnc_now_->set(opa_mark);
    mark_type_chosen(*this);
}

// The album goes where the output field says (empty: the images' folder), whichever choice
// put the path there: "Desktop" and "Custom Folder" differ only in how it was picked, and a
// template brings its own path.
QString album_window::output_folder() const
{
    return text_field("output_folder_name")->text();
}

// ---- the job and its run ---------------------------------------------------------------

album::album_job album_window::job_from_controls() const
{
    album::album_job job;
    job.unit = core::pref_unit.isEmpty() ? QStringLiteral("mm") : core::pref_unit;
    job.m_sh_wd = text_field("sh_wd")->text();
    job.m_sh_ht = text_field("sh_ht")->text();
    job.m_alb_wd = text_field("alb_wd")->text();
    job.m_alb_ht = text_field("alb_ht")->text();
    job.m_bind_margin = number(text_field("bind_margin")->text());
    job.m_extend_image = number(text_field("extend_image")->text());
    job.m_max_quality = whole(text_field("max_quality")->text());
    job.m_max_res = whole(text_field("max_res")->text());
    job.m_repeat_pages = check_box("repeat_pages")->value();
    job.m_rows = text_field("rows")->text();
    job.m_columns = text_field("columns")->text();
    job.m_auto_fit = check_box("auto_fit")->value();
    job.m_gutter_x = number(text_field("gutter_x")->text());
    job.m_gutter_y = number(text_field("gutter_y")->text());
    job.m_left_margin = text_field("left_margin")->text();
    job.m_top_margin = text_field("top_margin")->text();
    job.m_cut_stack = check_box("cut_stack")->value();
    job.m_centre_page = check_box("centre_page")->value();
    job.m_sheet_outline = check_box("sheet_outline")->value();
    job.m_head = check_box("head")->value();
    job.m_row_col = popup("row_col")->text();
    job.m_render = popup("render")->text();
    job.m_desc = text_field("desc")->text();
    job.m_desc_margin = number(text_field("desc_margin")->text());
    job.m_desc_loc = popup("desc_loc")->text();
    job.m_separate_substrate = check_box("separate_substrate")->value();
    job.m_separate_lamination = check_box("separate_lamination")->value();
    job.m_co_name = text_field("co_name")->text();
    job.m_dp_textf = text_field("dp_textf")->text();
    job.m_dp_textb = text_field("dp_textb")->text();
    job.m_dp_sizef = number(text_field("dp_sizef")->text());
    job.m_dp_sizeb = number(text_field("dp_sizeb")->text());
    job.m_bc_w = number(text_field("bc_w")->text());
    job.m_bc_h = number(text_field("bc_h")->text());
    job.m_bc_s = number(text_field("bc_s")->text());
    job.m_combine_jpegs = check_box("combine_jpegs")->value();
    job.m_hor_ver = popup("hor_ver")->text();
    job.m_save_split = check_box("save_split")->value();
    job.m_trans = check_box("trans")->value();
    job.m_auto_rotate = check_box("auto_rotate")->value();
    job.m_opa_cnc = chosen_mark_kind();
    opa_cnc_now_->set(job.m_opa_cnc);
    job.opa_cnc_now = opa_cnc_now_;
    job.m_opa_dia = number(text_field("opa_dia")->text());
    job.m_s_margin = number(text_field("s_margin")->text());
    job.m_t_margin = number(text_field("t_margin")->text());
    job.m_w_margin = number(text_field("w_margin")->text());
    job.m_left_right = popup("left_right")->text();
    job.m_top_bottom = popup("top_bottom")->text();
    lr->set(std::max(0, popup("left_right")->list_index()));
    tb->set(std::max(0, popup("top_bottom")->list_index()));
    job.lr_now = lr;
    job.tb_now = tb;
    job.m_duplex = check_box("duplex")->value();
    job.m_one_side = check_box("one_side")->value();
    job.m_top_down = check_box("top_down")->value();
    job.m_cut_marks = check_box("cut_marks")->value();
    job.m_empty = check_box("empty")->value();
    job.m_font_name = popup("font_name")->text();
    job.m_font_type = popup("font_type")->text();
    job.m_font_size = number(text_field("font_size")->text());
    job.default_font = core::default_font;
    job.m_running = check_box("running")->value();
    job.m_centre_mark = check_box("centre_mark")->value();
    job.m_split_jpeg = check_box("split_jpeg")->value();
    job.m_even_start = check_box("even_start")->value();
    job.m_centre_image = check_box("centre_image")->value();
    job.m_fit_page = whole(text_field("fit_page")->text());
    job.custom_layout = !job.m_rows.isEmpty() || !job.m_columns.isEmpty();
    job.jpeg_only = jpeg_only();
    job.priority = popup("update_frequency")->text() == "HIGH" ? 1 : 5;

    for (const QStringList& row : image_rows()) {
        // A row that makes no album page (Split below 1) gives the run no page either.
        if (pages_of_row(row) < 1)
            continue;
        album::album_image image;
        image.file = row[c_path];
        image.m_width = number(row[c_width]);
        image.m_height = number(row[c_height]);
        image.m_res = whole(row[c_res]);
        image.m_parts = pages_of_row(row);
        image.m_default = row[c_default];
        image.m_pages = row[c_pages];
        job.images.push_back(image);
    }
    const std::int64_t pages = job.total_pages();
    const auto* info = list_box("var_list");
    QList<album::page_row> page_rows;
    for (std::int64_t p = 0; p < pages; ++p) {
        album::album_page_info page;
        const int r = static_cast<int>(p);
        if (r < info->row_count()) {
            page.m_v2 = info->cell(r, 2);
            page.m_v3 = info->cell(r, 3);
            page.m_v4 = info->cell(r, 4);
            page.m_v5 = info->cell(r, 5);
            page.m_v6 = info->cell(r, 6);
            page.m_v7 = info->cell(r, 7);
            page.m_v8 = info->cell(r, 8);
        }
        job.pages.push_back(page);
        page_rows << album::page_row{QString::number(p + 1), page.m_v2, page.m_v3};
    }
    // Sides alternate from "Even Start" in a duplex album, and in a JPEG album whether
    // duplex or not; the transparent sheet and the page after it lie on the same side.
    QString side = job.m_even_start ? "e" : "o";
    for (std::int64_t p = 1; p <= pages; ++p) {
        job.pgo << (job.m_duplex || jpeg_ ? side : QStringLiteral("o"));
        if (!(p == 1 && job.m_trans))
            side = side == "o" ? "e" : "o";
    }
    album::make_groups(job, page_rows, substrates(), laminations());
    // The sheets look themselves up by the page number their texts show, which is 0 on a
    // transparent first sheet: a list that names 0 ("0-12") marks that sheet too.
    job.m_ex_pages = core::page_list_pages(text_field("ex_pages")->text(), pages, 0);
    job.m_select_pages_actual = text_field("select_pages")->text();
    job.m_select_pages = core::page_list_only_pages(job.m_select_pages_actual, pages);
    // The fill colours the page information names, as the page-info colour picker lists them.
    if (const core::color_picker* picker = core::color_picker::of(popup("fill_color_picker"))) {
        job.colour_names = picker->cname;
        job.colour_values = picker->cvalue;
    }
    job.pdf_pages_saved = pdf_pages_saved;
    job.m_output_folder_name = output_folder();
    job.default_folder = default_folder;
    job.m_print_folder_name = text_field("print_folder_name")->text();
    print_folder_now_->set(job.m_print_folder_name);
    job.print_folder_now = print_folder_now_;
    return job;
}

bool album_window::action_button_Action()
{
    // The button checks the window's settings first; a replayed step goes to do_action()
    // without them.
    const std::vector<QStringList> rows = image_rows();
    album::start_state state;
    state.image_rows = static_cast<std::int64_t>(rows.size());
    state.pages = 0;
    for (const QStringList& row : rows)
        state.pages += std::max(0, pages_of_row(row));
    state.trans = check_box("trans")->value();
    state.substrates = substrates();
    state.first_split = rows.empty() ? QString() : rows.front()[c_split];
    state.duplex = check_box("duplex")->value();
    state.separate_substrate = check_box("separate_substrate")->value();
    const auto* info = list_box("var_list");
    for (int r = 0; r < info->row_count(); ++r)
        state.page_substrates << info->cell(r, 2);
    state.sh_wd = text_field("sh_wd")->text();
    state.sh_ht = text_field("sh_ht")->text();
    state.quality = text_field("max_quality")->text();
    state.output_folder = output_folder().isEmpty() ? default_folder : output_folder();
    if (const QString refusal = album::check_start(state); !refusal.isEmpty()) {
        ui::message(refusal);
        return false;
    }
    do_action();
    return job_started_;
}

void album_window::do_action()
{
    job_started_ = start_job();
}

bool album_window::start_job()
{
    // Everything the run reads is copied below: a second start would share nothing with
    // the first, but two runs writing into one folder are refused all the same.
    if (album_running()) {
        ui::message(run_going_on);
        return false;
    }
    const std::vector<QStringList> rows = image_rows();
    std::int64_t pages = 0;
    for (const QStringList& row : rows)
        pages += std::max(0, pages_of_row(row));
    // Nothing to make an album of (a replayed step skips the button's checks).
    if (rows.empty()) {
        ui::message(QStringLiteral("Please select IMAGES to convert"));
        return false;
    }
    // The page information is the user's (substrates, laminations, fills, remarks): it is
    // made afresh only when it no longer has one row per album page.
    if (list_box("var_list")->row_count() != pages)
        show_pages();

    if (const QString question = album::warnings_question(warning_rows());
        !question.isEmpty() && !ui::ask_yes_no(question))
        return false;
    if (album::needs_blank_page(check_box("duplex")->value(), check_box("trans")->value(), QString::number(total_pages))) {
        // Either answer ends a press: No starts nothing, Yes adds the page for the user to
        // check before pressing again. A replayed step ends the same way, and the runner
        // hears that it made no album.
        if (ui::ask_yes_no(album::blank_page_question)) {
            const QStringList before = rows.back();
            QStringList row = blank_row(cor_wd, cor_ht);
            // Without a recorded album size the page takes the last row's sizes as written.
            if (cor_wd <= 0)
                row[c_width] = row[c_measured_width] = before[c_width];
            if (cor_ht <= 0)
                row[c_height] = row[c_measured_height] = before[c_height];
            // Appended below the rows as they stand: rows warned about stay bold, so the
            // next press asks about them again.
            list_box("file_list")->add_row(row);
            show_pages();
            ui::message(album::blank_page_added);
            return false;
        }
        return false;
    }

    const QString first_image = [&] {
        for (const QStringList& row : rows)
            if (!row[c_path].isEmpty()) // a blank page names nothing
                return row[c_path];
        return QString();
    }();
    if (replaying()) {
        // Nobody answers a dialog in a replay: the step names the album, or its first image does.
        core::user_text = step_names_.isEmpty() ? album::first_image_name(first_image) : step_names_;
    } else if (check_box("combine_jpegs")->value()) {
        core::user_text.clear();
        ui::run_modal(*get_album_name_instance(text_field("rows")->text(), text_field("columns")->text()));
    } else {
        core::user_text = album::first_image_name(first_image);
    }
    // The texts are asked for also after a cancelled album name: they keep what was typed.
    fill_description_variables();
    // A cancelled album name writes nothing, so no run is started for it.
    if (core::user_text.isEmpty())
        return false;

    job_ = job_from_controls();
    job_.user_text = core::user_text;
    // The run asks nothing: its questions are asked now, and the job carries the answers. A
    // vertical album asks, group by group, for the placeholders its texts still hold, in a
    // replay as by hand: whoever answers the replay's questions answers these too.
    album::ask_before_run(job_, [](const QString& question) { return ui::ask_yes_no(question); },
                          &album_window::filled_placeholders);
    result_ = std::make_shared<album::album_result>();
    bar_maximum_ = job_.total_pages();
    auto* bar = progress_bar("progress");
    bar->set_maximum(static_cast<int>(std::max<long long>(1, bar_maximum_)));
    bar->set_value(0);
    bar->show();
    // The end is shown as soon as the run has it; the timer's ticks show the progress.
    const auto ended = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                dispatch([this] {
                    if (timer("thread_timer")->mode() != ui::timer_mode::off)
                        thread_timer_Action();
                });
            },
            Qt::QueuedConnection);
    };
    if (!start_album_run(*run_, job_, result_, {}, ended)) {
        bar->hide();
        ui::message(run_going_on);
        return false;
    }
    timer("thread_timer")->set_mode(ui::timer_mode::repeating);
    if (recording())
        write_script();
    return true;
}

void album_window::thread_timer_Action()
{
    // A message the run waits on is shown first; the run goes on, and the next tick shows it.
    if (run_->channel().answer_pending())
        return;
    const tick t = timer_tick(run_->channel(), bar_maximum_);
    // The pages of every output the run wrote count as printed, also when a later group
    // stopped it.
    const auto register_printed = [this] {
        for (const QString& page : result_->printed_added)
            if (!pdf_pages_saved.contains(page))
                pdf_pages_saved << page;
    };
    switch (t.what) {
    case tick::idle:
        // No job has a status yet: the bar goes back to its rest.
        reset_progress();
        return;
    case tick::progress:
        progress_bar("progress")->set_value(static_cast<int>(t.value));
        return;
    case tick::error:
        timer("thread_timer")->set_mode(ui::timer_mode::off);
        run_->wait_for_worker();
        register_printed();
        if (replaying()) {
            // The runner hears of the photos that stopped the album (or of its first image)
            // and why; only what was written goes on to the next step.
            name_failed_files(result_->failed_photos);
            core::input_files = result_->written;
        }
        ui::message(t.text);
        reset_progress();
        finish_run();
        return;
    case tick::end:
        // The report is shown over the run's last count; the bar goes after it.
        progress_bar("progress")->set_value(static_cast<int>(t.value));
        timer("thread_timer")->set_mode(ui::timer_mode::off);
        run_->wait_for_worker();
        register_printed();
        // The album takes its images' place for the script's next step: exactly what this
        // run wrote.
        if (replaying() || (recording() && !result_->written.isEmpty()))
            core::input_files = result_->written;
        // Photos left out (each on a sheet of its own) fail a replayed step, named with the
        // reason; so does a run that wrote nothing.
        const bool failed = replaying() && (!result_->failed_photos.isEmpty() || result_->written.isEmpty());
        if (failed)
            name_failed_files(result_->failed_photos);
        if (!close_when_done_ || failed)
            ui::message(album::completion_report(job_, *result_));
        else
            for (const QString& note : result_->notes)
                album_warning(note, {});
        reset_progress();
        finish_run();
        return;
    }
}

void album_window::reset_progress()
{
    progress_bar("progress")->set_value(0);
    progress_bar("progress")->hide();
}

void album_window::finish_run()
{
    if (close_when_done_) {
        close_when_done_ = false;
        close();
    }
}

void album_window::PushButton22_Action()
{
    if (ui::ask_yes_no("Replace description with default description ?"))
        text_field("desc")->set_text(default_description);
}

void album_window::PushButton23_Action()
{
    if (album_running())
        run_->channel().cancel();
}

void album_window::script_button_Action()
{
    if (album_running())
        return;
    // A replayed step takes the step's input images as an intake would, so its rows
    // have their sizes and resolutions and the album its default folder. An empty batch
    // leaves the window open with the step's settings.
    if (image_rows().empty()) {
        if (core::input_files.isEmpty())
            return;
        // Every image kind the album takes, whichever window replays; anything else is
        // told and left out, and the album is made of the rest.
        const QStringList inputs = core::input_files;
        QStringList images, not_images;
        for (const QString& file : inputs) {
            if (file.isEmpty())
                continue;
            if (is_image_file(file, false) && QFileInfo(file).isFile()) {
                images << file;
            } else {
                album_warning(QFileInfo(file).fileName() + " is not a JPEG, PNG or TIFF image; the album leaves it out.",
                              file);
                not_images << file;
            }
        }
        if (!images.isEmpty())
            take_images(images);
        left_out_ << not_images;
        if (image_rows().empty()) {
            // Nothing to make an album of: the step fails on its first input, and nothing
            // goes on to the next step.
            const auto named = std::find_if(inputs.begin(), inputs.end(), [](const QString& f) { return !f.isEmpty(); });
            file_failed(named == inputs.end() ? QString() : *named);
            ui::message("No image could be read for the album; nothing was made.");
            core::input_files.clear();
            close();
            return;
        }
    }
    if (core::wait_flag) {
        action_button()->setText("RESUME");
        return;
    }
    // A replayed step's window stays open until its run ends, never cancelling it.
    close_when_done_ = true;
    do_action();
    if (!job_started_) {
        // A question declined or a check that refused the start: no album, and nothing of
        // the images is passed on as if it were one.
        close_when_done_ = false;
        if (replaying()) {
            name_failed_files({});
            core::input_files.clear();
        }
        close();
    }
}

QString album_window::first_job_image() const
{
    for (const QStringList& row : image_rows())
        if (!row[c_path].isEmpty())
            return row[c_path];
    return {};
}

void album_window::name_failed_files(const QStringList& failed_photos)
{
    // A file left out can be why there is no album (the page count it leaves is odd), and
    // the step fails on it rather than on a sound photo; the reasons were told with each.
    QStringList named = failed_photos;
    for (const QString& file : left_out_)
        if (!named.contains(file))
            named << file;
    if (named.isEmpty())
        named << first_job_image();
    for (const QString& file : named)
        file_failed(file);
}

void album_window::album_warning(const QString& text, const QString& file)
{
    // One path for every tool's warnings: told by hand, handed to the runner in a replay.
    warn(text, file);
}

} // namespace album_ui
