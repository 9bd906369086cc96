// The album windows on Qt's offscreen platform: their tabs laid out as drawn, the intake
// by dialog and by folder, and a whole album made from the window with its questions
// answered, against the same job run headless.
#include "album/album_run.h"
#include "album_window/album_intake.h"
#include "album_window/album_name_dialog.h"
#include "album_window/page_description_dialog.h"
#include "album_window/album_window.h"
#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "dialogs/help_texts.h"
#include "dialogs/help_window.h"
#include "dialogs/input_dialogs.h"
#include "toolkit/tool_registry.h"
#include "engine/photo_fixtures.h"
#include "engine/picture.h"

#include <QAbstractButton>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QApplication>
#include <QTableWidgetItem>
#include <QTest>
#include <QTimer>

#include <fstream>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using album_ui::album_window;
using album_ui::image_pdf;
using namespace vexa_test;
using album_ui::jpeg_pdf;

// A photograph of `w` x `h` pixels that records `dpi`.
void write_photo(const fs::path& file, int w, int h, int dpi, std::uint8_t shade)
{
    std::string error;
    ASSERT_TRUE(engine::write_jpeg(photo_test::solid(w, h, {shade, 80, 160}), file, 90, &error, dpi)) << error;
}

// A customer's folder: four 600 x 400 photographs at 150 dpi (101.60 x 67.73 mm), a PNG,
// a PDF and a subfolder of photographs that an intake by folder passes over.
void make_folder(const fs::path& folder)
{
    fs::create_directories(folder / "more");
    for (int i = 1; i <= 4; ++i)
        write_photo(folder / ("p0" + std::to_string(i) + ".jpg"), 600, 400, 150, static_cast<std::uint8_t>(50 * i));
    write_photo(folder / "more" / "skip.jpg", 600, 400, 150, 10);
    engine::picture png;
    png.from_raster(photo_test::solid(300, 200, {0, 200, 0}));
    png.set_resolution(150, 150);
    ASSERT_TRUE(png.write((folder / "p05.png").string()));
    std::ofstream(folder / "notes.pdf") << "%PDF-1.4\n";
}

QStringList files_in(const fs::path& folder)
{
    QStringList out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            out << QString::fromStdString(entry.path().filename().string());
    out.sort();
    return out;
}

class album_window_test : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::pref_unit = "mm";
        core::user_text.clear();
        make_folder(in.path());
    }

    // The album of the tests: 100 x 68 pages on a 320 x 450 sheet, into `out`.
    void set_album(album_window* w)
    {
        answers.folder_answers.push_back(QString::fromStdString(in.path().string()));
        w->PushButton19_Action();
        w->text_field("sh_wd")->set_text("320");
        w->text_field("sh_ht")->set_text("450");
        w->text_field("alb_wd")->set_text("100");
        w->text_field("alb_ht")->set_text("68");
        w->check_box("duplex")->set_value(false);
        w->text_field("bind_margin")->set_text("5");
        w->text_field("gutter_x")->set_text("5");
        w->text_field("gutter_y")->set_text("5");
        w->text_field("desc")->set_text("[album]^[customer]^[order]");
        w->text_field("desc_margin")->set_text("8");
        w->radio_button("output", 2)->set_value(true);
        w->text_field("output_folder_name")->set_text(QString::fromStdString(out.path().string()));
    }

    // Saved by substrate: pages 1 and 2 on Gloss, the others on Matt.
    static void set_substrates(album_window* w)
    {
        for (const char* name : {"Gloss", "Matt"})
            w->list_box("substrate_list")->add_row(QString(name));
        w->take_paper_lists();
        ui::list_box* info = w->list_box("var_list");
        for (int r = 0; r < info->row_count(); ++r)
            info->set_cell(r, 2, r < 2 ? "Gloss" : "Matt");
        w->check_box("separate_substrate")->set_value(true);
    }

    // Answers "Album Name" with the three texts, or presses CANCEL.
    void name_album(const QString& name, const QString& order, const QString& customer, bool ok = true)
    {
        answers.modal_actions.push_back([=](ui::window& dialog) {
            auto& d = dynamic_cast<album_ui::get_album_name&>(dialog);
            EXPECT_EQ(d.album_name()->text(), "album");
            save_screenshot(d.frame(), "album_name_dialog"); // for the eye
            d.album_name()->set_text(name);
            d.order_no()->set_text(order);
            d.cust_name()->set_text(customer);
            (ok ? d.PushButton1() : d.PushButton2())->push();
        });
    }

    temp_dir in, out;
};

TEST_F(album_window_test, both_windows_are_laid_out_as_drawn)
{
    for (const bool jpeg : {false, true}) {
        album_window* w = jpeg ? static_cast<album_window*>(open<jpeg_pdf>()) : open<image_pdf>();
        EXPECT_EQ(w->build_problems().join('\n'), "");
        EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
        EXPECT_EQ(w->title(), jpeg ? "JPEG to PDF" : "IMAGE to PDF");
        EXPECT_EQ(w->frame()->size(), QSize(900, 600));
        auto* tabs = w->tab_panel("TabPanel1");
        ASSERT_EQ(tabs->page_count(), 5);
        for (int page = 0; page < 5; ++page) { // for the eye, with VEXA_SCREENSHOT_DIR set
            tabs->set_value(page);
            save_screenshot(w->frame(), QString(jpeg ? "jpeg_pdf_tab_%1" : "image_pdf_tab_%1").arg(page + 1));
        }
        tabs->set_value(0);
        // The default page texts, longer than their fields, read from their start.
        for (const char* name : {"dp_textf", "dp_textb"})
            EXPECT_EQ(w->text_field(name)->cursorPosition(), 0) << name;
        EXPECT_EQ(w->action_button()->text(), jpeg ? "Convert JPEG to PDF" : "Convert IMAGES to PDF");
        EXPECT_EQ(w->push_button("PushButton19")->text(), jpeg ? "Select JPEG folder" : "Select IMAGE folder");
        EXPECT_EQ(w->find("Label47") == nullptr, jpeg);
        EXPECT_EQ(w->find("PushButton22") != nullptr, jpeg);
        EXPECT_EQ(w->text_field("desc")->isHidden(), !jpeg);
        // The single-page list under the image list shows a 5 px strip above it, no more.
        QWidget* single = w->list_box("file_list_single");
        QWidget* images = w->list_box("file_list");
        const QRect over(images->mapTo(w->frame(), QPoint(0, 0)), images->size());
        const QRect under(single->mapTo(w->frame(), QPoint(0, 0)), single->size());
        EXPECT_EQ(under, QRect(over.left(), over.top() - (jpeg ? 0 : 5), over.width(), over.height()))
            << "the single-page list's strip above the image list";
    }
    // A few places of the drawing, in window coordinates ("Sort by File name", the page
    // example, "Empty Blanks", "Sheet Outline" and the PLUS-MARK button larger than drawn
    // by what their text needs to show whole; the page count as drawn, its digits' ink
    // inside it).
    struct place {
        const char* name;
        int index;
        int left, top, width, height;
    };
    const place places[] = {
        {"help_button", ui::no_index, 785, 19, 50, 20},     {"TabPanel1", ui::no_index, 46, 23, 800, 525},
        {"action_button", ui::no_index, 249, 435, 396, 78}, {"file_list", ui::no_index, 221, 201, 457, 141},
        {"total", ui::no_index, 723, 316, 100, 33},         {"GroupBox1", ui::no_index, 66, 75, 320, 362},
        {"GroupBox3", ui::no_index, 402, 324, 427, 113},    {"var_list", ui::no_index, 66, 142, 762, 396},
        {"opa_cnc", 3, 525, 116, 91, 20},                   {"output", 2, 283, 444, 121, 20},
        {"bc_s", ui::no_index, 484, 499, 40, 22},           {"unit_label", 12, 311, 499, 30, 20},
        {"centre_mark", ui::no_index, 746, 434, 100, 20},   {"sheet_outline", ui::no_index, 78, 346, 104, 20},
        {"name_sort", ui::no_index, 74, 194, 141, 20},     {"opalabel7", ui::no_index, 432, 413, 143, 20},
        {"empty", ui::no_index, 657, 454, 104, 20},
    };
    const auto& rows = album_window::layout(false);
    for (const place& p : places) {
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const ui::control_record& r) { return r.name == p.name && r.index == p.index; });
        ASSERT_NE(row, rows.end()) << p.name;
        EXPECT_EQ(QRect(row->left, row->top, row->width, row->height), QRect(p.left, p.top, p.width, p.height))
            << p.name;
    }
    // The fill picker is laid out with nine rows of its own, which the picker replaces by
    // its colours when the window opens.
    const auto picker = std::find_if(rows.begin(), rows.end(),
                                     [](const ui::control_record& r) { return r.name == "fill_color_picker"; });
    ASSERT_NE(picker, rows.end());
    EXPECT_EQ(picker->rows, (QStringList{"Stretch", "Black", "White", "Red", "Green", "Blue", "Cyan", "Magenta",
                                         "Yellow"}));
    album_window* w = open<image_pdf>();
    EXPECT_EQ(w->popup("fill_color_picker")->row_count(), 15);
    EXPECT_EQ(w->popup("fill_color_picker")->text(), "Black");
    EXPECT_EQ(w->text_field("fill_col")->text(), "0 0 0 1");
}

// How the captions and fields read: where their text sits in its box, which buttons are
// bold and which captions are coloured, in both windows.
TEST_F(album_window_test, captions_sit_and_show_as_drawn)
{
    enum class at { left, centre, right };
    struct placed {
        const char* name;
        at where;
    };
    const placed placings[] = {
        {"Label37", at::right},       {"fit_page", at::left},       {"Label18", at::centre},
        {"Label19", at::centre},      {"Label36", at::centre},      {"Label20", at::centre},
        {"margin_label4", at::centre}, {"margin_label5", at::centre}, {"Label38", at::left},
        {"Label16", at::left},        {"Label42", at::right},       {"Label44", at::right},
        {"margin_label1", at::right}, {"margin_label", at::right},  {"font_size", at::right},
        {"desc_margin", at::right},   {"Label21", at::centre},      {"opalabel1", at::right},
        {"opalabel2", at::right},     {"opalabel3", at::right},     {"opalabel6", at::right},
        {"opalabel4", at::centre},    {"opalabel5", at::centre},    {"Label17", at::right},
        {"olap_label3", at::right},   {"olap_label4", at::right},   {"Label39", at::right},
        {"Label40", at::right},       {"Label43", at::right},       {"Label41", at::left},
        {"bc_w", at::left},           {"bc_h", at::left},           {"bc_s", at::left},
        {"dp_sizef", at::right},      {"dp_sizeb", at::right},
    };
    const auto where = [](Qt::Alignment a) {
        return (a & Qt::AlignHCenter) ? at::centre : (a & Qt::AlignRight) ? at::right : at::left;
    };
    for (const bool jpeg : {false, true}) {
        album_window* w = jpeg ? static_cast<album_window*>(open<jpeg_pdf>()) : open<image_pdf>();
        for (const placed& p : placings) {
            ui::control* c = w->find(p.name);
            ASSERT_NE(c, nullptr) << p.name;
            Qt::Alignment a;
            if (auto* label = dynamic_cast<QLabel*>(c->widget()))
                a = label->alignment();
            else if (auto* field = dynamic_cast<QLineEdit*>(c->widget()))
                a = field->alignment();
            EXPECT_TRUE(where(a) == p.where) << p.name << (jpeg ? " (JPEG window)" : "");
        }
        // The unit labels after a field read from its left; those between two fields
        // and the bar code's are centred.
        const at unit_at[] = {at::centre, at::centre, at::centre, at::left, at::left,   at::left, at::centre,
                              at::left,   at::left,   at::left,   at::left, at::left,   at::centre};
        for (int i = 0; i < 13; ++i)
            EXPECT_TRUE(where(w->label("unit_label", i)->alignment()) == unit_at[i])
                << "unit_label " << i << (jpeg ? " (JPEG window)" : "");
        for (const char* name : {"PushButton20", "PushButton21"})
            EXPECT_TRUE(w->push_button(name)->font().bold()) << name;
        const auto colour = [w](const char* name) {
            QWidget* c = w->find(name)->widget();
            return c->palette().color(dynamic_cast<QLineEdit*>(c) ? QPalette::Text : QPalette::WindowText);
        };
        EXPECT_EQ(colour("Label42"), QColor(255, 0, 0));
        EXPECT_EQ(colour("max_res"), QColor(255, 0, 0));
        EXPECT_EQ(colour("Label44"), QColor(0, 107, 49));
        EXPECT_EQ(colour("max_quality"), QColor(0, 106, 48));
        EXPECT_EQ(colour("opalabel1"), QColor(0, 0, 130));
        EXPECT_EQ(colour("opalabel6"), QColor(0, 0, 130));
        EXPECT_EQ(colour("olap_label3"), QColor(0, 138, 57));
        // The (hidden) logo frame is filled white.
        auto* frame = w->find<ui::shape>("Rectangle1");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->fill(), QColor(Qt::white));
        EXPECT_EQ(w->label("opalabel5")->font().pixelSize(), ui::form_font_pixels(10));
        w->close();
        flush();
    }
}

// Tab leads through each tab's controls in the form's order, in both windows; on the
// SETTINGS tab the three output choices go left to right before the two folders.
TEST_F(album_window_test, tab_leads_through_each_tab_in_its_order)
{
    struct stop {
        const char* name;
        int index = ui::no_index;
    };
    const std::vector<std::vector<stop>> tabs = {
        {{"PushButton5"}, {"sh_wd"}, {"sh_ht"}, {"set_names"}, {"alb_wd"}, {"alb_ht"}, {"file_list_single"},
         {"PushButton4"}, {"name_sort"}, {"PushButton9"}, {"select_pages"}, {"PushButton1"}, {"PushButton19"},
         {"combine_jpegs"}, {"split_jpeg"}, {"hor_ver"}, {"check_size"}, {"PushButton17"}, {"at_end"}, {"trans"},
         {"blanks"}, {"cut_marks"}, {"top_down"}, {"empty"}, {"running"}, {"save_split"}, {"auto_rotate"},
         {"even_start"}, {"bind_margin"}, {"extend_image"}, {"duplex"}, {"one_side"}, {"centre_mark"},
         {"PushButton23"}, {"update_frequency"}},
        {{"output", 0}, {"output", 1}, {"output", 2}, {"output_folder_name"}, {"print_folder_name"}},
        {{"substrate_picker"}, {"lamination_picker"}, {"var_list"}, {"PushButton10"}, {"change_fb"},
         {"separate_substrate"}, {"separate_lamination"}, {"fill_col"}, {"fill_color_picker"}, {"all_pages"},
         {"bg_name"}},
        {{"s_margin"}, {"t_margin"}, {"w_margin"}, {"ex_pages"}, {"opa_dia"}, {"save_opa_button"}, {"opa_cnc", 1},
         {"opa_cnc", 2}, {"opa_cnc", 0}, {"left_right"}, {"top_bottom"}, {"opa_cnc", 3}},
        {{"co_name"}, {"logo_image"}, {"save_button"}, {"dp_textf"}, {"dp_sizef"}, {"export_button"},
         {"import_button"}, {"substrate_list"}, {"default_back"}, {"lamination_list"}, {"PushButton11"},
         {"PushButton12"}, {"PushButton13"}, {"PushButton14"}, {"PushButton15"}, {"PushButton16"}, {"dp_textb"},
         {"dp_sizeb"}, {"default_front"}, {"PushButton18"}, {"bc_w"}, {"bc_h"}, {"bc_s"}},
    };
    for (const bool jpeg : {false, true}) {
        SCOPED_TRACE(jpeg ? "JPEG window" : "IMAGE window");
        album_window* w = jpeg ? static_cast<album_window*>(open<jpeg_pdf>()) : open<image_pdf>();
        for (const std::vector<stop>& tab : tabs) {
            std::vector<QWidget*> order;
            for (const stop& s : tab) {
                order.push_back(w->find<QWidget>(s.name, s.index));
                ASSERT_NE(order.back(), nullptr) << s.name;
            }
            expect_focus_order(order);
        }
        w->close();
        flush();
    }
}

// The album name dialog: Tab goes OK, name, CANCEL, order number, customer, rows, columns;
// the rows and columns of the album window show under their captions, not to be edited.
TEST_F(album_window_test, the_album_name_dialog_takes_the_keyboard_in_its_order)
{
    auto* d = open<album_ui::get_album_name>("3", "4");
    expect_focus_order({d->PushButton1(), d->album_name(), d->PushButton2(), d->order_no(), d->cust_name(),
                        d->nrows(), d->ncols()});
    EXPECT_EQ(d->nrows()->text(), "3");
    EXPECT_EQ(d->ncols()->text(), "4");
    EXPECT_TRUE(d->nrows()->isReadOnly() && d->ncols()->isReadOnly());
    const std::pair<ui::label*, const char*> captions[] = {{d->Label1(), "Album Name"}, {d->Label2(), "Order Number"},
                                                           {d->Label3(), "Customer Name"}, {d->Label4(), "Rows"},
                                                           {d->Label5(), "Columns"}};
    for (const auto& [label, caption] : captions)
        EXPECT_EQ(label->text(), caption);
}

TEST_F(album_window_test, opens_in_the_state_of_a_new_album)
{
    auto* w = open<image_pdf>();
    EXPECT_EQ(w->text_field("max_quality")->text(), "90");
    EXPECT_TRUE(w->check_box("combine_jpegs")->value());
    EXPECT_FALSE(w->check_box("split_jpeg")->value());
    EXPECT_EQ(w->text_field("bind_margin")->text(), "");
    EXPECT_FALSE(w->text_field("extend_image")->isEnabled());
    EXPECT_TRUE(w->radio_button("opa_cnc", 0)->value());
    EXPECT_FALSE(w->text_field("opa_dia")->isEnabled());
    EXPECT_EQ(w->text_field("bc_w")->text(), "30.00");
    // Without company defaults the default pages carry the sample text: the order number,
    // and the company's name over two address lines.
    for (const char* name : {"dp_textf", "dp_textb"})
        EXPECT_EQ(w->text_field(name)->text(), "Order No. [order]^[m][co_name]|Address line 1|Address line 2^^^^^^^")
            << name;
    EXPECT_TRUE(w->progress_bar("progress")->isHidden());
    EXPECT_EQ(w->tab_panel("TabPanel1")->value(), 0);
}

// The five lists of both windows draw the thin black grid: each cell's left and top
// edge, under the list's own drawing (the handler reports the cell as not painted). The
// list's painting and the window's member of the list's name draw alike.
TEST_F(album_window_test, every_list_draws_the_thin_grid)
{
    using painter = bool (album_window::*)(QPainter&, int, int, const QRect&);
    const std::pair<const char*, painter> lists[] = {
        {"var_list", &album_window::var_list_CellBackgroundPaint},
        {"substrate_list", &album_window::substrate_list_CellBackgroundPaint},
        {"lamination_list", &album_window::lamination_list_CellBackgroundPaint},
        {"file_list_single", &album_window::file_list_single_CellBackgroundPaint},
        {"file_list", &album_window::file_list_CellBackgroundPaint},
    };
    for (const bool jpeg : {false, true}) {
        album_window* w = jpeg ? static_cast<album_window*>(open<jpeg_pdf>()) : open<image_pdf>();
        for (const auto& [name, member] : lists) {
            ui::list_box* box = w->list_box(QLatin1String(name));
            EXPECT_FALSE(box->showGrid()) << name << ": the cell lines are its only grid";
            ASSERT_TRUE(bool(box->on_cell_background_paint)) << jpeg << " " << name;
            for (const bool by_list : {true, false}) {
                QImage cell(20, 10, QImage::Format_RGB32);
                cell.fill(Qt::white);
                QPainter p(&cell);
                EXPECT_FALSE(by_list ? box->on_cell_background_paint(p, 0, 0, cell.rect())
                                     : (w->*member)(p, 0, 0, cell.rect()))
                    << name;
                p.end();
                EXPECT_LT(cell.pixelColor(0, 5).lightness(), 200) << name << ": the left edge";
                EXPECT_LT(cell.pixelColor(10, 0).lightness(), 200) << name << ": the top edge";
                EXPECT_EQ(cell.pixelColor(10, 5), QColor(Qt::white)) << name << ": nothing inside";
            }
        }
        w->close();
    }
}

// The image lists and the page information keep their laid-out column widths.
TEST_F(album_window_test, the_lists_columns_cannot_be_resized)
{
    const std::vector<std::pair<const char*, int>> lists = {{"var_list", 7}, {"file_list", 6}, {"file_list_single", 6}};
    for (const bool jpeg : {false, true}) {
        album_window* w = jpeg ? static_cast<album_window*>(open<jpeg_pdf>()) : open<image_pdf>();
        for (const auto& [name, shown] : lists) {
            const QHeaderView* header = w->list_box(name)->horizontalHeader();
            for (int c = 0; c < shown; ++c)
                EXPECT_NE(header->sectionResizeMode(c), QHeaderView::Interactive)
                    << jpeg << " " << name << " column " << c;
        }
        w->close();
    }
}

TEST_F(album_window_test, intake_by_folder_and_by_dialog)
{
    auto* w = open<image_pdf>();
    w->text_field("alb_ht")->set_text("67.73");
    answers.folder_answers.push_back(QString::fromStdString(in.path().string()));
    w->PushButton19_Action();
    // The images of the folder itself, PNG included; the subfolder and the PDF are passed over.
    auto rows = w->image_rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (QStringList{"p01.jpg", "101.60", "67.73", "150", "1", "1", "101.60", "67.73", "150",
                                    QString::fromStdString((in.path() / "p01.jpg").string()), ""}));
    EXPECT_EQ(rows[4][0], "p05.png");
    EXPECT_EQ(rows[4][5], "5");
    // The half-typed album size is completed in the first image's proportion.
    EXPECT_EQ(w->text_field("alb_wd")->text(), "101.60");
    EXPECT_EQ(w->label("total")->text(), "5");
    EXPECT_EQ(w->list_box("var_list")->row_count(), 5);

    // By dialog, split in two, with a blank page before and after and the transparent sheet.
    w->check_box("check_size")->set_value(false);
    w->check_box("split_jpeg")->set_value(true);
    w->check_box("trans")->set_value(true);
    w->popup("blanks")->set_list_index(3); // "Blank+Blank"
    answers.open_answers.push_back({QString::fromStdString((in.path() / "p02.jpg").string()),
                                    QString::fromStdString((in.path() / "p03.jpg").string())});
    w->PushButton4_Action();
    // The dialog offers the program's JPEG, PNG and TIFF types with all their extensions,
    // and the list takes the same files when they are dropped.
    {
        const ui::file_request& asked = answers.calls().back().request;
        EXPECT_EQ(asked.title, "Select IMAGE files to convert to PDF");
        QStringList offered;
        for (const ui::file_type& t : asked.types)
            offered << t.name + ":" + t.extensions.join(',');
        EXPECT_EQ(offered, (QStringList{"image/jpeg:jfif,jpe,jpeg,jpg", "image/png:png", "image/tiff:jfx,tif,tiff"}));
        const auto& layout = album_window::layout(false);
        const auto list = std::find_if(layout.begin(), layout.end(),
                                       [](const ui::control_record& r) { return r.name == "file_list"; });
        ASSERT_NE(list, layout.end());
        EXPECT_EQ(list->drop_types, (QStringList{"jfif", "jpe", "jpeg", "jpg", "png", "jfx", "tif", "tiff"}));
    }
    rows = w->image_rows();
    ASSERT_EQ(rows.size(), 5u);
    const QStringList names = {rows[0][0], rows[1][0], rows[2][0], rows[3][0], rows[4][0]};
    EXPECT_EQ(names, (QStringList{"", "p02.jpg", "", "p03.jpg", ""}));
    EXPECT_EQ(rows[1][4], "2");
    EXPECT_EQ(rows[2][1], "101.60"); // a blank page has the album size
    EXPECT_EQ(rows[3][5], "5,6");
    EXPECT_EQ(w->label("total")->text(), "7");

    // Sorted by name, the image rows change places among themselves; the blank pages
    // and the transparent sheet keep theirs.
    w->check_box("name_sort")->set_value(true);
    answers.open_answers.push_back({QString::fromStdString((in.path() / "p04.jpg").string()),
                                    QString::fromStdString((in.path() / "p02.jpg").string()),
                                    QString::fromStdString((in.path() / "p03.jpg").string())});
    w->PushButton4_Action();
    QStringList sorted;
    for (const QStringList& row : w->image_rows())
        sorted << row[0] + ":" + row[5];
    EXPECT_EQ(sorted, (QStringList{":1", "p02.jpg:2,3", ":4", "p03.jpg:5,6", "p04.jpg:7,8", ":9"}));

    // A cancelled dialog leaves the list empty.
    answers.open_answers.push_back({});
    w->PushButton4_Action();
    EXPECT_TRUE(w->image_rows().empty());
}

TEST_F(album_window_test, size_check_fits_the_rows_and_warns)
{
    temp_dir shop;
    write_photo(shop.path() / "a1.jpg", 1500, 1000, 150, 40); // 254.00 x 169.33: fits exactly
    write_photo(shop.path() / "a2.jpg", 1500, 1000, 150, 90);
    write_photo(shop.path() / "small.jpg", 600, 400, 72, 140);
    write_photo(shop.path() / "tall.jpg", 1000, 1500, 150, 190);
    auto* w = open<image_pdf>();
    EXPECT_TRUE(w->check_box("check_size")->isEnabled()) << "enabled until the album size is first changed";
    EXPECT_FALSE(w->popup("blanks")->isEnabled());
    EXPECT_TRUE(w->radio_button("opa_cnc", 1)->isEnabled());
    // Typed with its unit, the width is converted; with an empty list the size check and
    // the split are ticked.
    w->text_field("alb_wd")->set_text("254mm");
    EXPECT_EQ(w->text_field("alb_wd")->text(), "254.00");
    EXPECT_TRUE(w->check_box("check_size")->value());
    EXPECT_TRUE(w->check_box("split_jpeg")->value());
    EXPECT_FALSE(w->popup("blanks")->isEnabled());
    w->text_field("alb_ht")->set_text("169.33");
    EXPECT_TRUE(w->popup("blanks")->isEnabled());
    w->check_box("split_jpeg")->set_value(false);

    answers.folder_answers.push_back(QString::fromStdString(shop.path().string()));
    w->PushButton19_Action();
    EXPECT_EQ(answers.messages(), (QStringList{"WARNING : tall.jpg not in Proportion.\rSelect Fill Color option in Page Info",
                                               "WARNING : small.jpg has a Low Resolution of 60"}));
    const auto rows = w->image_rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].mid(1, 4), (QStringList{"254.00", "169.33", "150", "1"}));
    EXPECT_EQ(rows[2].mid(1, 4), (QStringList{"254.00", "169.33", "60", "1"}));
    EXPECT_EQ(rows[3].mid(1, 4), (QStringList{"112.88", "169.33", "225", "1"}));
    EXPECT_EQ(w->label("total")->text(), "4");
    EXPECT_EQ(w->list_box("file_list")->list_index(), 3); // a row out of proportion comes first
    // Its page is filled white around the picture; the others are stretched.
    EXPECT_EQ(w->list_box("var_list")->cell(3, 4), "White");
    EXPECT_EQ(w->list_box("var_list")->cell(2, 4), "");

    // Two warnings: the run asks first; No starts nothing.
    w->text_field("sh_wd")->set_text("320");
    w->text_field("sh_ht")->set_text("450");
    EXPECT_TRUE(w->radio_button("opa_cnc", 1)->isEnabled());
    w->check_box("duplex")->set_value(false);
    answers.yes_no_answers.push_back(false);
    EXPECT_FALSE(w->action_button_Action());
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"There are 2 warnings. Proceed ?"});
    EXPECT_FALSE(w->album_running());
}

// An intake that completes a half-typed album size ticks "Split Images" on the way; the
// pictures of that intake are still taken as "Split Images" stood when it began, so a
// panorama becomes one page fitted to the page, never two pages sized as one.
TEST_F(album_window_test, completing_the_album_size_leaves_the_intakes_split_choice)
{
    temp_dir shop;
    write_photo(shop.path() / "a1.jpg", 600, 400, 150, 40);   // 101.60 x 67.73
    write_photo(shop.path() / "wide.jpg", 1200, 400, 150, 90); // 203.20 x 67.73
    auto* w = open<image_pdf>();
    w->text_field("alb_ht")->set_text("67.73");
    w->check_box("split_jpeg")->set_value(false);
    answers.open_answers.push_back({QString::fromStdString((shop.path() / "a1.jpg").string()),
                                    QString::fromStdString((shop.path() / "wide.jpg").string())});
    w->PushButton4_Action();
    EXPECT_EQ(w->text_field("alb_wd")->text(), "101.60");
    EXPECT_TRUE(w->check_box("split_jpeg")->value()) << "completing the size ticks it";
    const auto rows = w->image_rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].mid(1, 4), (QStringList{"101.60", "67.73", "150", "1"}));
    EXPECT_EQ(rows[1].mid(1, 4), (QStringList{"101.60", "33.87", "300", "1"}));
    EXPECT_EQ(w->label("total")->text(), "2");
    EXPECT_EQ(answers.messages(),
              QStringList{"WARNING : wide.jpg not in Proportion.\rSelect Fill Color option in Page Info"});
}

TEST_F(album_window_test, the_row_the_buttons_act_on_is_the_row_shown_selected_and_in_view)
{
    // Forty photographs: the last rows lie below the list's visible part.
    for (int i = 10; i < 45; ++i)
        write_photo(in.path() / ("q" + std::to_string(i) + ".jpg"), 60, 40, 150, 90);
    auto* w = open<image_pdf>();
    w->frame()->show();
    answers.folder_answers.push_back(QString::fromStdString(in.path().string()));
    w->PushButton19_Action();
    auto* list = w->list_box("file_list");
    const auto shown = [&] {
        const int row = list->list_index();
        return row == w->current_row() &&
               list->viewport()->rect().intersects(list->visualRect(list->model()->index(row, 0)));
    };
    ASSERT_GE(w->current_row(), 0);
    EXPECT_TRUE(shown()) << "after the intake: row " << w->current_row() << ", selected " << list->list_index();
    // "x" takes the row shown selected, and the row after it is shown next.
    list->set_list_index(30);
    const QString doomed = list->cell(list->list_index(), 0);
    const int rows = list->row_count();
    w->PushButton1_Action();
    EXPECT_EQ(list->row_count(), rows - 1);
    for (const QStringList& row : w->image_rows())
        EXPECT_NE(row[0], doomed);
    EXPECT_EQ(w->current_row(), 30);
    EXPECT_TRUE(shown());
    // A row chosen in the list, by click or keyboard, is the current one; the arrows and
    // "+Blank" keep the row they moved or made shown.
    list->set_list_index(3);
    EXPECT_EQ(w->current_row(), 3);
    w->move_row(1);
    EXPECT_EQ(w->current_row(), 4);
    EXPECT_TRUE(shown());
    w->text_field("alb_wd")->set_text("100");
    w->text_field("alb_ht")->set_text("68");
    w->PushButton17_Action();
    EXPECT_EQ(w->current_row(), 4);
    EXPECT_EQ(w->image_rows()[4][0], "");
    EXPECT_TRUE(shown());
}

TEST_F(album_window_test, row_buttons_move_and_remove_the_current_row)
{
    auto* w = open<image_pdf>();
    answers.folder_answers.push_back(QString::fromStdString(in.path().string()));
    w->PushButton19_Action();
    const auto names = [&] {
        QStringList out;
        for (const QStringList& row : w->image_rows())
            out << row[0] + ":" + row[5];
        return out;
    };
    EXPECT_EQ(w->current_row(), 4);
    w->move_row(1); // the last row goes no further down
    EXPECT_EQ(names(), (QStringList{"p01.jpg:1", "p02.jpg:2", "p03.jpg:3", "p04.jpg:4", "p05.png:5"}));
    w->set_current_row(0);
    w->move_row(-1); // nor the first up
    w->move_row(1);
    EXPECT_EQ(w->current_row(), 1);
    EXPECT_EQ(names(), (QStringList{"p02.jpg:1", "p01.jpg:2", "p03.jpg:3", "p04.jpg:4", "p05.png:5"}));
    EXPECT_EQ(core::input_files.value(1), QString::fromStdString((in.path() / "p01.jpg").string()));
    w->PushButton1_Action();
    EXPECT_EQ(names(), (QStringList{"p02.jpg:1", "p03.jpg:2", "p04.jpg:3", "p05.png:4"}));
    EXPECT_EQ(w->label("total")->text(), "4");
    w->set_current_row(-1);
    w->PushButton1_Action();
    EXPECT_EQ(w->image_rows().size(), 4u);
    // "x" on the last row leaves no row current: a second "x" and the arrows do nothing.
    w->set_current_row(3);
    w->PushButton1_Action();
    EXPECT_EQ(names(), (QStringList{"p02.jpg:1", "p03.jpg:2", "p04.jpg:3"}));
    EXPECT_EQ(w->list_box("file_list")->list_index(), -1);
    w->PushButton1_Action();
    w->move_row(-1);
    w->move_row(1);
    EXPECT_EQ(names(), (QStringList{"p02.jpg:1", "p03.jpg:2", "p04.jpg:3"}));

    w->edit_button_Action();
    EXPECT_TRUE(w->edit_mode());
    w->edit_button_Action();
    EXPECT_FALSE(w->edit_mode());
}

TEST_F(album_window_test, without_combine_the_album_is_named_after_the_first_image_default_page_or_not)
{
    ui::timer::time_scale = 0.02;
    auto* w = open<image_pdf>();
    set_album(w);
    w->check_box("combine_jpegs")->set_value(false);
    // The first image marked as the default front page in the list's edit mode.
    w->edit_button_Action();
    answers.yes_no_answers.push_back(true);
    w->file_list_CellClick(0, 0);
    w->edit_button_Action();
    ASSERT_EQ(w->image_rows()[0][album_ui::c_default], "Defaultf");
    ASSERT_TRUE(w->action_button_Action());
    ASSERT_TRUE(wait_until([&] { return !w->album_running() && w->timer("thread_timer")->mode() == ui::timer_mode::off; },
                           60000));
    EXPECT_EQ(w->job().user_text, "p01");
}

// A tick that finds no job's status (none has started yet) puts the progress bar back at
// rest: value 0, hidden.
TEST_F(album_window_test, a_tick_without_a_job_status_resets_the_bar)
{
    auto* w = open<image_pdf>();
    ui::progress_bar* bar = w->progress_bar("progress");
    bar->set_maximum(10);
    bar->set_value(4);
    bar->show();
    w->thread_timer_Action();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(answers.messages(), QStringList{});
}

TEST_F(album_window_test, makes_the_album_the_headless_run_makes)
{
    ui::timer::time_scale = 0.02;
    auto* w = open<image_pdf>();
    set_album(w);
    name_album("Smith Wedding", "1234", "Smith");
    ASSERT_TRUE(w->action_button_Action());
    EXPECT_FALSE(w->progress_bar("progress")->isHidden());
    EXPECT_EQ(w->progress_bar("progress")->maximum(), 5);
    // A second start while the run goes on is refused.
    EXPECT_FALSE(w->action_button_Action());
    ASSERT_TRUE(wait_until([&] { return !w->album_running() && w->timer("thread_timer")->mode() == ui::timer_mode::off; },
                           60000));
    const QStringList told = answers.messages();
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], album_ui::run_going_on);
    EXPECT_TRUE(told[1].contains("Smith Wedding_All.pdf")) << told[1].toStdString();
    EXPECT_TRUE(w->progress_bar("progress")->isHidden());
    EXPECT_EQ(w->job().user_text, "Smith Wedding~1234~Smith");
    EXPECT_EQ(files_in(out.path()), QStringList{"Smith Wedding_All.pdf"});
    const fs::path made = out.path() / "Smith Wedding_All.pdf";
    EXPECT_EQ(run_command({"qpdf", "--check", made.string()}).exit_code, 0);

    // The job the window ran, run headless into another folder, writes the same PDF.
    temp_dir again;
    album::album_job job = w->job();
    job.m_output_folder_name = QString::fromStdString(again.path().string());
    album::kept_report report;
    album::album_result result;
    album::run_album(job, report, result);
    ASSERT_EQ(report.status(), album::kept_report::state::finished) << report.message().toStdString();
    EXPECT_EQ(read_pdf_without_id(made), read_pdf_without_id(again.path() / "Smith Wedding_All.pdf"));

    // The same pages again: the window asks about the pages printed before as it starts,
    // before the run does anything; No stops the run there, and the album stays as it was.
    const std::string before = read_file(made);
    name_album("Smith Wedding", "1234", "Smith");
    answers.yes_no_answers.push_back(false);
    ASSERT_TRUE(w->action_button_Action());
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"1,2,3,4,5 already printed. Continue with the Job ?"});
    ASSERT_TRUE(wait_until([&] { return !w->album_running() && w->timer("thread_timer")->mode() == ui::timer_mode::off; },
                           60000));
    EXPECT_EQ(answers.messages().last(), "Job Aborted by user.");
    EXPECT_EQ(read_file(made), before);
    EXPECT_EQ(files_in(out.path()), QStringList{"Smith Wedding_All.pdf"});
}

// The page information the user set is what the album is made of: a start does not make
// it afresh.
TEST_F(album_window_test, a_start_keeps_the_page_information)
{
    ui::timer::time_scale = 0.02;
    auto* w = open<image_pdf>();
    set_album(w);
    set_substrates(w);
    w->list_box("var_list")->set_cell(4, 4, "Black");
    name_album("Smith Wedding", "1234", "Smith");
    ASSERT_TRUE(w->action_button_Action());
    ASSERT_TRUE(wait_until([&] { return !w->album_running() && w->timer("thread_timer")->mode() == ui::timer_mode::off; },
                           60000));
    EXPECT_EQ(w->job().groups, (QStringList{"1 2 ", "3 4 5 "}));
    EXPECT_EQ(w->list_box("var_list")->cell(3, 2), "Matt");
    EXPECT_EQ(w->list_box("var_list")->cell(4, 4), "Black");
}

// A run stopped in a later page group: the pages of the groups it wrote count as printed.
TEST_F(album_window_test, the_pages_of_groups_written_before_a_stop_count_as_printed)
{
    ui::timer::time_scale = 0.02;
    auto* w = open<image_pdf>();
    set_album(w);
    set_substrates(w);
    fs::create_directories(out.path() / "Smith Wedding_Matt.pdf"); // no file: cannot be replaced
    name_album("Smith Wedding", "1234", "Smith");
    ASSERT_TRUE(w->action_button_Action());
    ASSERT_TRUE(wait_until([&] { return !w->album_running() && w->timer("thread_timer")->mode() == ui::timer_mode::off; },
                           60000));
    // Told as it stands: the file's name and that a folder has it.
    EXPECT_EQ(answers.messages().last(), "Unable to write Smith Wedding_Matt.pdf: a folder of that name stands in its place.");
    EXPECT_TRUE(fs::exists(out.path() / "Smith Wedding_Gloss.pdf"));
    EXPECT_EQ(w->pdf_pages_saved, (QStringList{"1", "2"}));
}

// An old Split_Jpegs folder with a file that cannot go: the window shows which one, then
// the run's stop with the folder's path.
TEST_F(album_window_test, an_old_split_folder_that_cannot_go_is_told_item_first)
{
    ui::timer::time_scale = 0.02;
    auto* w = open<image_pdf>();
    set_album(w);
    w->check_box("save_split")->set_value(true);
    const fs::path locked = out.path() / "Split_Jpegs" / "old" / "kept.jpg";
    fs::create_directories(locked.parent_path());
    std::ofstream(locked) << "x";
    if (run_command({"chattr", "+i", locked.string()}).exit_code != 0)
        GTEST_SKIP() << "cannot lock a file here";
    name_album("Smith Wedding", "1234", "Smith");
    const bool started = w->action_button_Action();
    const bool ended =
        started && wait_until([&] { return !w->album_running() && w->timer("thread_timer")->mode() == ui::timer_mode::off; },
                              60000);
    run_command({"chattr", "-i", locked.string()});
    ASSERT_TRUE(ended);
    EXPECT_EQ(answers.messages(), (QStringList{"Aborting process. Unable to delete kept.jpg",
                                               QString::fromStdString("Unable to delete " +
                                                                      (out.path() / "Split_Jpegs").string())}));
}

TEST_F(album_window_test, the_end_of_a_run_is_shown_without_waiting_for_the_timer)
{
    ui::timer::time_scale = 1000; // the timer's next tick would come after many minutes
    auto* w = open<image_pdf>();
    set_album(w);
    name_album("Smith Wedding", "1234", "Smith");
    ASSERT_TRUE(w->action_button_Action());
    ASSERT_TRUE(wait_until([&] { return w->timer("thread_timer")->mode() == ui::timer_mode::off; }, 60000));
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].contains("Smith Wedding_All.pdf")) << answers.messages()[0].toStdString();
    EXPECT_TRUE(w->progress_bar("progress")->isHidden());
    EXPECT_FALSE(w->album_running());
}

TEST_F(album_window_test, cancel_in_the_album_name_starts_nothing)
{
    auto* w = open<image_pdf>();
    set_album(w);
    w->text_field("dp_textb")->set_text("Back for {client}");
    name_album("x", "y", "z", false);
    // The texts' values are still asked for, and stay in their fields.
    answers.modal_actions.push_back([](ui::window& dialog) {
        auto& d = dynamic_cast<dialogs::get_variables&>(dialog);
        EXPECT_EQ(d.frame()->windowTitle(), "Data for Default Page Back");
        d.var_list()->set_cell(0, 1, "Jones");
        d.PushButton1_Action();
    });
    EXPECT_FALSE(w->action_button_Action());
    EXPECT_EQ(w->text_field("dp_textb")->text(), "Back for Jones");
    EXPECT_TRUE(answers.unexpected.isEmpty());
    EXPECT_FALSE(w->album_running());
    EXPECT_TRUE(w->progress_bar("progress")->isHidden());
    EXPECT_EQ(w->timer("thread_timer")->mode(), ui::timer_mode::off);
    EXPECT_TRUE(files_in(out.path()).isEmpty());
}

TEST_F(album_window_test, variables_in_the_descriptions_are_asked_for_once_at_the_start)
{
    ui::timer::time_scale = 0.02;
    auto* w = open<image_pdf>();
    set_album(w);
    w->text_field("desc")->set_text("[album]^{client}^[order]");
    w->text_field("dp_textf")->set_text("Front for {client}");
    name_album("Album", "77", "Jones");
    QStringList titles;
    for (const QString value : {"Jones & Co", "J. Jones"})
        answers.modal_actions.push_back([&titles, value](ui::window& dialog) {
            auto& d = dynamic_cast<dialogs::get_variables&>(dialog);
            titles << d.frame()->windowTitle();
            ASSERT_EQ(d.var_list()->row_count(), 1);
            EXPECT_EQ(d.var_list()->cell(0, 0), "client");
            d.var_list()->set_cell(0, 1, value);
            d.PushButton1_Action();
        });
    ASSERT_TRUE(w->action_button_Action());
    EXPECT_EQ(titles, (QStringList{"Data for Job Description", "Data for Default Page Front"}));
    // The run has the filled-in texts, and the fields keep them: the next album asks nothing.
    EXPECT_EQ(w->job().m_desc, "[album]^Jones & Co^[order]");
    EXPECT_EQ(w->job().m_dp_textf, "Front for J. Jones");
    EXPECT_EQ(w->text_field("desc")->text(), "[album]^Jones & Co^[order]");
    ASSERT_TRUE(wait_until([&] { return !w->album_running() && w->timer("thread_timer")->mode() == ui::timer_mode::off; },
                           60000));
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

// A vertical album asks again, for each page group on its grid, for a placeholder the first
// asking left; the run draws that group with the filled text, the field keeps what the first
// asking left.
TEST_F(album_window_test, a_vertical_album_asks_again_for_placeholders_left_in_its_texts)
{
    ui::timer::time_scale = 0.02;
    auto* w = open<image_pdf>();
    set_album(w);
    w->popup("hor_ver")->setCurrentText("Ver");
    w->text_field("desc")->set_text("[album]^{client}^[order]");
    name_album("Album", "77", "Jones");
    QStringList titles;
    answers.modal_actions.push_back([&titles](ui::window& dialog) {
        titles << dialog.frame()->windowTitle();
        dynamic_cast<dialogs::get_variables&>(dialog).PushButton2_Action(); // Cancel
    });
    answers.modal_actions.push_back([&titles](ui::window& dialog) {
        auto& d = dynamic_cast<dialogs::get_variables&>(dialog);
        titles << d.frame()->windowTitle();
        d.var_list()->set_cell(0, 1, "Jones & Co");
        d.PushButton1_Action();
    });
    ASSERT_TRUE(w->action_button_Action());
    EXPECT_EQ(titles, (QStringList{"Data for Job Description", "Data for Job Description"}));
    ASSERT_EQ(w->job().filled_from_group.count(0), 1u);
    EXPECT_EQ(w->job().filled_from_group.at(0).desc, "[album]^Jones & Co^[order]");
    EXPECT_EQ(w->text_field("desc")->text(), "[album]^{client}^[order]");
    ASSERT_TRUE(wait_until([&] { return !w->album_running() && w->timer("thread_timer")->mode() == ui::timer_mode::off; },
                           60000));
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(album_window_test, refusals_and_questions_come_before_the_name)
{
    auto* w = open<image_pdf>();
    // No images.
    EXPECT_FALSE(w->action_button_Action());
    set_album(w);
    w->text_field("sh_ht")->set_text("");
    EXPECT_FALSE(w->action_button_Action());
    w->text_field("sh_ht")->set_text("450");
    // Duplex with five pages: Yes adds a blank page and starts nothing.
    w->check_box("duplex")->set_value(true);
    answers.yes_no_answers.push_back(true);
    EXPECT_FALSE(w->action_button_Action());
    EXPECT_EQ(w->label("total")->text(), "6");
    EXPECT_EQ(answers.messages(), (QStringList{"Please select IMAGES to convert", "Invalid Sheet Size",
                                               "Blank page added. Please check all Page Information and proceed"}));
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Number of pages are not even. Add blank page at the end ?"});
}

// The button checks the settings and then calls do_action(); a replayed step calls
// do_action() itself, which asks its questions without those checks.
TEST_F(album_window_test, do_action_goes_on_without_the_buttons_checks)
{
    auto* w = open<image_pdf>();
    set_album(w);
    w->text_field("sh_ht")->set_text("");
    w->check_box("duplex")->set_value(true);
    EXPECT_FALSE(w->action_button_Action());
    EXPECT_EQ(answers.messages(), QStringList{"Invalid Sheet Size"});
    EXPECT_TRUE(answers.texts("yes_no").isEmpty());
    answers.yes_no_answers.push_back(false);
    w->do_action();
    EXPECT_FALSE(w->job_started());
    EXPECT_EQ(answers.messages(), QStringList{"Invalid Sheet Size"});
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Number of pages are not even. Add blank page at the end ?"});
}

// Without an album size recorded, the blank page takes the last row's width and height
// texts as they stand. It is added below the rows as they stand: a row warned about stays
// bold, and the next press asks about it again.
TEST_F(album_window_test, the_blank_page_takes_the_last_rows_sizes_as_written)
{
    auto* w = open<image_pdf>();
    set_album(w);
    w->check_box("duplex")->set_value(true);
    auto* list = w->list_box("file_list");
    const int last = list->row_count() - 1;
    list->set_cell(last, 1, "200.5");
    list->set_cell(last, 2, "300.25");
    for (int c = 0; c < list->columnCount(); ++c)
        if (QTableWidgetItem* item = list->item(0, c)) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
    answers.yes_no_answers.push_back(true); // the warning
    answers.yes_no_answers.push_back(true); // the blank page
    EXPECT_FALSE(w->action_button_Action());
    ASSERT_EQ(list->row_count(), last + 2);
    EXPECT_EQ(list->cell(last + 1, 1), "200.5");
    EXPECT_EQ(list->cell(last + 1, 2), "300.25");
    EXPECT_EQ(list->cell(last + 1, 6), "200.5");
    EXPECT_EQ(list->cell(last + 1, 7), "300.25");
    EXPECT_TRUE(list->item(0, 0)->font().bold());
    answers.yes_no_answers.push_back(false);
    EXPECT_FALSE(w->action_button_Action());
    EXPECT_EQ(answers.texts("yes_no"), (QStringList{"There is one warning. Proceed ?",
                                                    "Number of pages are not even. Add blank page at the end ?",
                                                    "There is one warning. Proceed ?"}));
}

// No to the blank page ends the press as quietly: no page is added and no album starts.
TEST_F(album_window_test, no_to_the_blank_page_starts_nothing)
{
    auto* w = open<image_pdf>();
    set_album(w);
    w->check_box("duplex")->set_value(true);
    answers.yes_no_answers.push_back(false);
    EXPECT_FALSE(w->action_button_Action());
    EXPECT_FALSE(w->album_running());
    EXPECT_EQ(w->label("total")->text(), "5");
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Number of pages are not even. Add blank page at the end ?"});
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

// A replayed step asks the same question and takes either answer as a press does: no
// album starts, and the step tells the runner it made none.
TEST_F(album_window_test, a_replayed_step_ends_at_the_blank_page_question_whatever_the_answer)
{
    const std::pair<bool, const char*> cases[] = {{false, "5"}, {true, "6"}};
    for (const auto& [yes, total] : cases) {
        auto* w = open<image_pdf>();
        set_album(w);
        w->check_box("duplex")->set_value(true);
        core::script_mode = "r";
        answers.yes_no_answers.push_back(yes);
        const bool started = w->action_button_Action();
        core::script_mode.clear();
        EXPECT_FALSE(started) << yes;
        EXPECT_FALSE(w->album_running()) << yes;
        EXPECT_EQ(w->label("total")->text(), total);
        w->close();
        flush();
    }
    EXPECT_EQ(answers.texts("yes_no"), QStringList(2, "Number of pages are not even. Add blank page at the end ?"));
    EXPECT_EQ(answers.messages(), QStringList{"Blank page added. Please check all Page Information and proceed"});
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(album_window_test, closing_mid_run_cancels_and_leaves_nothing)
{
    auto* w = open<image_pdf>();
    set_album(w);
    name_album("Smith Wedding", "1234", "Smith");
    ASSERT_TRUE(w->action_button_Action());
    w->close();
    flush();
    // The worker was joined by the close and no box was shown. A run stopped on its way
    // leaves nothing; one that ended first left its whole album, never a part of it.
    const QStringList left = files_in(out.path());
    EXPECT_TRUE(left.isEmpty() || left == QStringList{"Smith Wedding_All.pdf"}) << left.join(", ").toStdString();
    if (!left.isEmpty()) {
        EXPECT_EQ(run_command({"qpdf", "--check", (out.path() / "Smith Wedding_All.pdf").string()}).exit_code, 0);
    }
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(album_window_test, the_question_comes_before_the_run_and_a_close_after_no_keeps_the_old_album)
{
    ui::timer::time_scale = 0.02;
    auto* w = open<image_pdf>();
    set_album(w);
    name_album("Smith Wedding", "1234", "Smith");
    ASSERT_TRUE(w->action_button_Action());
    ASSERT_TRUE(wait_until([&] { return w->timer("thread_timer")->mode() == ui::timer_mode::off; }, 60000));
    const fs::path made = out.path() / "Smith Wedding_All.pdf";
    const std::string first = read_file(made);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(w->pdf_pages_saved.size(), 5);
    // The second run's question about the pages printed before is asked as it starts, not
    // at a later tick of the timer (which does not come here); its No stops the run before
    // it writes anything, and the close finds nothing to show.
    ui::timer::time_scale = 1000;
    name_album("Smith Wedding", "1234", "Smith");
    answers.yes_no_answers.push_back(false);
    ASSERT_TRUE(w->action_button_Action());
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"1,2,3,4,5 already printed. Continue with the Job ?"});
    w->close();
    flush();
    EXPECT_EQ(read_file(made), first);
    EXPECT_EQ(files_in(out.path()), QStringList{"Smith Wedding_All.pdf"});
    EXPECT_EQ(answers.messages().size(), 1) << "only the first album's report";
}

TEST_F(album_window_test, a_new_album_or_a_template_waits_for_the_run_to_end)
{
    ui::timer::time_scale = 0.02;
    auto* w = open<image_pdf>();
    set_album(w);
    w->popup("set_names")->add_row("Some template");
    name_album("Smith Wedding", "1234", "Smith");
    ASSERT_TRUE(w->action_button_Action());
    ASSERT_TRUE(wait_until([&] { return w->timer("thread_timer")->mode() == ui::timer_mode::off; }, 60000));
    // The second run makes the album again (its question had Yes); the timer that would
    // show its end does not tick here.
    ui::timer::time_scale = 1000;
    name_album("Smith Wedding", "1234", "Smith");
    answers.yes_no_answers.push_back(true);
    ASSERT_TRUE(w->action_button_Action());
    ASSERT_TRUE(w->album_running());
    const std::vector<QStringList> rows = w->image_rows();
    w->popup("set_names")->set_list_index(1);
    w->PushButton5_Action();
    EXPECT_EQ(answers.messages().mid(1), (QStringList{album_ui::run_going_on, album_ui::run_going_on}));
    EXPECT_EQ(w->popup("set_names")->list_index(), 0);
    EXPECT_EQ(w->image_rows(), rows);
    EXPECT_EQ(w->text_field("sh_wd")->text(), "320");
    w->close();
    flush();
}

TEST_F(album_window_test, cancel_ends_the_run_with_process_aborted)
{
    ui::timer::time_scale = 0.02;
    auto* w = open<image_pdf>();
    set_album(w);
    name_album("Smith Wedding", "1234", "Smith");
    ASSERT_TRUE(w->action_button_Action());
    w->PushButton23_Action();
    ASSERT_TRUE(wait_until([&] { return w->timer("thread_timer")->mode() == ui::timer_mode::off; }, 60000));
    // The run may have ended before the press reached it; if it was stopped, nothing is left.
    const QStringList told = answers.messages();
    ASSERT_EQ(told.size(), 1);
    if (told[0] == "Process aborted.")
        EXPECT_TRUE(files_in(out.path()).isEmpty());
    else
        EXPECT_TRUE(told[0].contains("Smith Wedding_All.pdf"));
}

TEST_F(album_window_test, the_jpeg_window_takes_jpeg_only_and_makes_the_album)
{
    ui::timer::time_scale = 0.02;
    auto* w = open<jpeg_pdf>();
    set_album(w);
    const auto rows = w->image_rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3][0], "p04.jpg");
    name_album("Jones", "7", "Jones");
    ASSERT_TRUE(w->action_button_Action());
    ASSERT_TRUE(wait_until([&] { return w->timer("thread_timer")->mode() == ui::timer_mode::off; }, 60000));
    EXPECT_EQ(files_in(out.path()), QStringList{"Jones_All.pdf"});
    EXPECT_EQ(run_command({"qpdf", "--check", (out.path() / "Jones_All.pdf").string()}).exit_code, 0);
}

TEST_F(album_window_test, the_jpeg_windows_default_description)
{
    auto* w = open<jpeg_pdf>();
    w->text_field("desc")->set_text("mine");
    answers.yes_no_answers = {false, true};
    w->PushButton22_Action();
    EXPECT_EQ(w->text_field("desc")->text(), "mine");
    w->PushButton22_Action();
    EXPECT_EQ(w->text_field("desc")->text().size(), 101);
    EXPECT_EQ(w->text_field("desc")->text(), album_ui::default_description);
    EXPECT_EQ(answers.texts("yes_no"), QStringList(2, "Replace description with default description ?"));
}

TEST_F(album_window_test, a_replayed_step_runs_to_its_end_and_then_closes)
{
    ui::timer::time_scale = 0.02;
    core::script_mode = "r";
    core::input_files = {QString::fromStdString((in.path() / "p01.jpg").string()),
                         QString::fromStdString((in.path() / "p02.jpg").string())};
    auto* w = open<image_pdf>();
    QPointer<image_pdf> alive(w);
    const bool closed = wait_until([&] { return alive.isNull() || w->is_closed(); }, 60000);
    core::script_mode.clear();
    core::input_files.clear();
    ASSERT_TRUE(closed);
    // The rows came from the step's inputs; the album went to their folder, named after its
    // first image, since nobody answers the album name in a replay; nothing was shown.
    EXPECT_TRUE(fs::exists(in.path() / "p01_All.pdf"));
    EXPECT_TRUE(answers.calls().empty()) << answers.messages().join('|').toStdString();
}

// The two page fields: a key stands for a whole word (the marks' pages "o", "e", "r" and
// "b", the output's pages "a" and "o").
TEST_F(album_window_test, the_page_fields_take_their_key_words)
{
    for (const bool jpeg : {false, true}) {
        album_window* w = jpeg ? static_cast<album_window*>(open<jpeg_pdf>()) : open<image_pdf>();
        w->text_field("sh_wd")->set_text("300");
        w->text_field("sh_ht")->set_text("200");
        w->radio_button("opa_cnc", 1)->set_value(true);
        auto* marks = w->text_field("ex_pages");
        ASSERT_TRUE(marks->isEnabled());
        const struct {
            char key;
            const char* word;
        } mark_keys[] = {{'o', "Odd"}, {'E', "Even"}, {'r', "Right,Left"}, {'b', "Bottom,Top"}};
        for (const auto& k : mark_keys) {
            marks->set_text("");
            QTest::keyClick(marks, k.key);
            EXPECT_EQ(marks->text(), k.word) << k.key << (jpeg ? " jpeg_pdf" : " image_pdf");
        }
        auto* output = w->text_field("select_pages");
        output->set_text("");
        QTest::keyClick(output, 'o');
        EXPECT_EQ(output->text(), "Others");
        output->set_text("");
        QTest::keyClick(output, 'A');
        EXPECT_EQ(output->text(), "All");
        w->close();
        flush();
    }
}

TEST_F(album_window_test, escape_presses_save_template)
{
    // "Save / Replace Template" is the cancel button: Escape typed in a field presses it,
    // which asks for the template's name.
    QStringList told;
    for (const bool jpeg : {false, true}) {
        album_window* w = jpeg ? static_cast<album_window*>(open<jpeg_pdf>()) : open<image_pdf>();
        w->frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w->frame()));
        w->text_field("sh_wd")->setFocus();
        QTest::keyClick(w->text_field("sh_wd"), Qt::Key_Escape);
        told << "Please enter name of template to be added/updated.";
        EXPECT_EQ(answers.messages(), told) << (jpeg ? "jpeg_pdf" : "image_pdf");
        w->close();
        flush();
    }
}

TEST_F(album_window_test, is_registered_and_its_help_does_nothing)
{
    toolkit::clear_tools();
    album_ui::register_album_tools();
    const toolkit::tool_entry* entry = toolkit::find_tool("image_pdf");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->caption, "IMAGE TO PDF");
    ui::window* opened = entry->open();
    keep(opened);
    EXPECT_NE(dynamic_cast<image_pdf*>(opened), nullptr);
    EXPECT_EQ(opened, album_ui::image_pdf_instance());
    // A replay's step word opens the JPEG-only window, the one its accessor gives.
    const toolkit::tool_entry* jpeg_entry = toolkit::find_tool("jpeg_pdf");
    ASSERT_NE(jpeg_entry, nullptr);
    EXPECT_TRUE(jpeg_entry->script_step);
    ui::window* jpeg_opened = jpeg_entry->open();
    keep(jpeg_opened);
    EXPECT_EQ(jpeg_opened, album_ui::jpeg_pdf_instance());
    toolkit::clear_tools();

    // HELP does nothing: the album windows have no help window (one that showed would be
    // closed again here, and named).
    for (const bool jpeg : {false, true}) {
        album_window* w = jpeg ? static_cast<album_window*>(open<jpeg_pdf>()) : open<image_pdf>();
        QStringList shown;
        QTimer::singleShot(0, [&shown] {
            for (const dialogs::help_entry& entry : dialogs::help_catalogue())
                if (dialogs::help_window* help = dialogs::open_help_window(entry.name)) {
                    shown << entry.name;
                    help->close();
                }
        });
        w->push_button("help_button")->push();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, QStringList{}) << (jpeg ? "jpeg_pdf" : "image_pdf");
        EXPECT_TRUE(answers.calls().empty());
    }
}

// The handlers and dialogs answer to their own names.
TEST_F(album_window_test, the_handlers_answer_to_their_names)
{
    image_pdf* w = open<image_pdf>();
    // With no replayed images the hidden OK does nothing.
    core::input_files.clear();
    w->script_button_Action();
    EXPECT_TRUE(w->is_open());
    // The mark kind's saved lengths, or its defaults, with its captions.
    w->radio_button("opa_cnc", 1)->set_value(true);
    EXPECT_EQ(w->opa_mark, 1);
    w->text_field("opa_dia")->set_text({});
    w->load_opa();
    EXPECT_FALSE(w->text_field("opa_dia")->text().isEmpty());
    // The mark pages are selected whole when the field is entered.
    w->text_field("ex_pages")->set_text("1-3");
    w->text_field("ex_pages")->deselect();
    w->ex_pages_GotFocus();
    EXPECT_EQ(w->text_field("ex_pages")->selectedText(), "1-3");
    // The layout's counts and margins take a typed unit as the other lengths do.
    for (auto member : {&album_window::rows_TextChange, &album_window::columns_TextChange,
                        &album_window::left_margin_TextChange, &album_window::top_margin_TextChange}) {
        ui::text_field* field = w->text_field("rows");
        {
            const QSignalBlocker quiet(field);
            field->set_text("1in");
        }
        (w->*member)(field);
        EXPECT_EQ(field->text(), "25.40");
    }
    for (const char* name : {"columns", "left_margin", "top_margin"}) {
        w->text_field(name)->set_text("1cm");
        EXPECT_EQ(w->text_field(name)->text(), "10.00") << name;
    }
    // The single-page list's edits are the image list's.
    answers.folder_answers.push_back(QString::fromStdString(in.path().string()));
    w->PushButton19_Action();
    ui::list_box* list = w->list_box("file_list");
    const QString height = list->cell(0, 2);
    list->set_cell(0, 1, "203.20");
    w->file_list_single_CellKeyDown(0, 1);
    EXPECT_EQ(list->cell(0, 2), "135.46") << height.toStdString();
    list->set_cell(0, 4, "2");
    w->file_list_single_CellTextChange(0, 4);
    EXPECT_EQ(w->label("total")->text(), QString::number(list->row_count() + 1));
    // The arrows move the current row.
    w->set_current_row(0);
    const QString first = list->cell(0, 0);
    w->UpDownArrows1_Down();
    EXPECT_EQ(w->current_row(), 1);
    EXPECT_EQ(list->cell(1, 0), first);
    w->UpDownArrows1_Up();
    EXPECT_EQ(w->current_row(), 0);
    EXPECT_EQ(list->cell(0, 0), first);

    // The output choice is kept as the buttons are selected; the field asks for a folder
    // only with "Custom Folder".
    EXPECT_EQ(w->m_output, 0);
    w->radio_button("output", 1)->set_value(true);
    EXPECT_EQ(w->m_output, 1);
    EXPECT_FALSE(w->output_folder_name_MouseDown());
    EXPECT_EQ(w->cunit, "mm");
    EXPECT_EQ(w->text_field("max_quality")->text(), QString::number(album_window::default_quality));
    // PAGE INFO: "Clear Data" makes a row per page; a colour chosen is kept as its text;
    // a background image dropped is kept whole and shown by its name.
    w->list_box("var_list")->delete_all_rows();
    w->PushButton10_Action();
    EXPECT_EQ(w->list_box("var_list")->row_count(), list->row_count() + 1);
    ui::popup_menu* fill = w->popup("fill_color_picker");
    for (int r = 0; r < fill->row_count(); ++r)
        if (fill->row(r) == "White")
            fill->set_list_index(r);
    w->fill_color_picker_Change();
    EXPECT_EQ(w->text_field("fill_col")->text(), "0 0 0 0");
    w->bg_name_DropObject("/photos/back.jpg");
    EXPECT_EQ(w->bg_folder, "/photos/back.jpg");
    EXPECT_EQ(w->text_field("bg_name")->text(), "back.jpg");
    // The substrate and lamination names the pages and the run go by.
    w->list_box("substrate_list")->add_row(QString("Gloss"));
    w->take_paper_lists();
    EXPECT_TRUE(w->paper.contains("Gloss"));
    EXPECT_EQ(w->lamination.size(), w->list_box("lamination_list")->row_count());
    // The company defaults' buttons: a cancelled export and import and a refused
    // deletion change nothing; Save writes the file and is disabled again.
    answers.save_answers.push_back({});
    w->export_button_Action();
    answers.open_answers.push_back({});
    w->import_button_Action();
    answers.yes_no_answers.push_back(false);
    w->PushButton18_Action();
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Delete all Default Jpegs ?"});
    core::album_format_file = QString::fromStdString((out.path() / "album_format.txt").string());
    w->co_name_TextChange();
    w->save_button_Action();
    EXPECT_FALSE(w->push_button("save_button")->isEnabled());
    EXPECT_TRUE(fs::exists(out.path() / "album_format.txt"));
    core::album_format_file.clear();

    // The small dialogs the album's descriptions go through.
    core::variables_title = "Data for Job Description";
    core::variables_text = "{who} and {who}";
    dialogs::get_variables* form = dialogs::get_variables_instance();
    EXPECT_EQ(form, dialogs::get_variables_instance());
    EXPECT_EQ(form->v, QStringList{"who"});
    form->close();
    core::input_text = "typed";
    dialogs::get_input* input = dialogs::get_input_instance();
    EXPECT_EQ(input->TextArea1()->text(), "typed");
    input->close();

    core::input_text = "one^two";
    album_ui::get_album_desc* desc = album_ui::get_album_desc_instance();
    EXPECT_EQ(desc, album_ui::get_album_desc_instance());
    EXPECT_EQ(desc->area(1)->text(), "two");
    desc->close();
    core::user_text.clear();
    album_ui::get_album_name* name = album_ui::get_album_name_instance("3", "4");
    EXPECT_EQ(name->album_name()->text(), "album");
    EXPECT_EQ(name->ncols()->text(), "4");
    name->PushButton2_Action();
    EXPECT_TRUE(name->is_closed());
}

} // namespace

// The sheet size switches the registration marks; the album size the size check, the
// split default and the blank-page menu. Both fields of a pair share one handler.
TEST_F(album_window_test, the_size_fields_switch_the_controls_that_depend_on_them)
{
    core::pref_unit = "mm";
    for (const bool jpeg : {false, true}) {
        SCOPED_TRACE(jpeg ? "jpeg_pdf" : "image_pdf");
        album_window* w = jpeg ? static_cast<album_window*>(open<jpeg_pdf>()) : open<image_pdf>();
        const auto marks = [w](bool enabled) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(w->radio_button("opa_cnc", i)->isEnabled(), enabled) << i;
            EXPECT_FALSE(w->push_button("save_opa_button")->isEnabled());
        };
        marks(true); // open until the sheet size is first changed
        w->text_field("sh_wd")->set_text("320");
        marks(false);
        w->text_field("sh_ht")->set_text("450");
        marks(true);
        EXPECT_TRUE(w->popup("fill_color_picker")->isEnabled());

        w->text_field("alb_wd")->set_text("300");
        EXPECT_TRUE(w->check_box("check_size")->value() && w->check_box("check_size")->isEnabled());
        EXPECT_TRUE(w->check_box("split_jpeg")->value());
        EXPECT_FALSE(w->popup("blanks")->isEnabled());
        w->text_field("alb_ht")->set_text("200");
        EXPECT_TRUE(w->popup("blanks")->isEnabled());
        w->text_field("alb_wd")->set_text("abc");
        EXPECT_TRUE(w->check_box("check_size")->isEnabled());
        w->text_field("alb_wd")->set_text("0");
        w->text_field("alb_ht")->set_text("0");
        EXPECT_FALSE(w->check_box("check_size")->value() || w->check_box("check_size")->isEnabled());
        EXPECT_TRUE(w->popup("blanks")->isEnabled()) << "both texts are there";

        // The height fields' handlers by their own names.
        for (const char* name : {"sh_ht", "alb_ht"}) {
            const QSignalBlocker quiet(w->text_field(name));
            w->text_field(name)->set_text({});
        }
        w->sh_ht_TextChange(w->text_field("sh_ht"));
        marks(false);
        w->popup("blanks")->set_list_index(3);
        w->alb_ht_TextChange(w->text_field("alb_ht"));
        EXPECT_EQ(w->popup("blanks")->list_index(), 0);
        EXPECT_FALSE(w->popup("blanks")->isEnabled());
        w->close();
        flush();
    }
}
