// Editing the album's image list: dropped images, sizes that follow an edited cell,
// default pages, the Split column and its page total, "Split Images", "+Blank" and
// "Combine Images", on the album window over the scripted services.
#include "album_window/album_defaults.h"
#include "album_window/album_intake.h"
#include "album_window/album_list_edit.h"
#include "album_window/album_window.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "engine/photo_fixtures.h"
#include "engine/picture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTableWidgetItem>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using album_ui::album_window;
using album_ui::image_pdf;
using album_ui::jpeg_pdf;
using namespace vexa_test;

// A photograph of `w` x `h` pixels that records `dpi`.
void write_photo(const fs::path& file, int w, int h, int dpi)
{
    std::string error;
    ASSERT_TRUE(engine::write_jpeg(photo_test::solid(w, h, {90, 80, 160}), file, 90, &error, dpi)) << error;
}

QString path_of(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// A row of the list as the intake makes it: measured size and resolution in columns 6 to 8.
QStringList row(const QString& w, const QString& h, const QString& res)
{
    return {"a.jpg", w, h, res, "1", "", w, h, res, "/a.jpg", ""};
}

TEST(album_list_edit, an_edited_size_keeps_the_pictures_pixels)
{
    struct edit {
        int column;
        QString typed;
        QString width, height, res;
    };
    // Width 100.00, Height 50.00 at 300 dpi as first measured.
    const edit cases[] = {
        {1, "150", "150", "75.00", "200"},
        {1, "70", "70", "34.97", "429"}, // the height follows the rounded resolution
        {2, "25", "50.00", "25", "600"},
        {3, "600", "50.00", "25.00", "600"},
        {3, "150", "200.00", "100.00", "150"},
        {1, "0", "0", "50.00", "300"}, // no size to divide by: the others stay
        {3, "abc", "100.00", "50.00", "abc"},
    };
    for (const edit& e : cases) {
        QStringList r = row("100.00", "50.00", "300");
        r[e.column] = e.typed;
        album_ui::follow_edited_size(r, e.column);
        EXPECT_EQ((QStringList{r[1], r[2], r[3]}), (QStringList{e.width, e.height, e.res}))
            << e.column << " " << e.typed.toStdString();
    }
}

// The size check reads each cell by the number it begins with: a width typed with its
// unit counts by its number.
TEST(album_list_edit, the_size_check_reads_cells_by_their_leading_number)
{
    std::vector<QStringList> rows = {
        {"photo.jpg", "100mm", "150mm", "300", "1", "", "100mm", "150 mm", "300dpi", "/photo.jpg", ""}};
    const album_ui::size_warnings w = album_ui::check_sizes(rows, album_ui::page_target(true, 200, 300, 2, false, 100));
    EXPECT_EQ(rows[0][album_ui::c_split], "1");
    EXPECT_EQ(rows[0][album_ui::c_width], "200.00");
    EXPECT_EQ(rows[0][album_ui::c_height], "300.00");
    EXPECT_EQ(rows[0][album_ui::c_res], "150");
    EXPECT_TRUE(w.proportion.isEmpty());
    EXPECT_TRUE(w.low_res.isEmpty());
}

// "Sort by File name" orders the photographs among themselves; a page with no file of
// its own (blank, or the "D" a drop on the single-page list puts for a default page)
// and a default page keep their places.
TEST(album_list_edit, the_name_sort_moves_photographs_only)
{
    std::vector<QStringList> rows = {{"m.jpg", "", "", "", "1", "", "", "", "", "/m.jpg", ""},
                                     {"", "", "", "", "1", "", "", "", "", "", ""},
                                     {"e.jpg", "", "", "", "1", "", "", "", "", "/e.jpg", ""},
                                     {"D", "", "", "", "1", "", "", "", "", "", ""},
                                     {"a.jpg", "", "", "", "1", "", "", "", "", "/a.jpg", "Defaultb"}};
    EXPECT_EQ(album_ui::sort_images_by_name(rows), (std::vector<int>{2, 1, 0, 3, 4}));
    QStringList names;
    for (const QStringList& r : rows)
        names << r[0];
    EXPECT_EQ(names, (QStringList{"e.jpg", "", "m.jpg", "D", "a.jpg"}));
}

// A folder's images are its own files of the three image types, hidden ones too, by
// extension alone; its subfolders and other files are passed over.
TEST(album_list_edit, a_folder_gives_every_file_of_an_image_type_it_holds)
{
    temp_dir folder;
    fs::create_directories(folder.path() / "sub");
    for (const char* name : {".hidden.jpg", "a.jfif", "b.jpe", "c.jfx", "d.png", "e.txt", "f.pdf", "sub/g.jpg"})
        std::ofstream(folder.path() / name) << "x";
    QStringList names;
    for (const QString& file : album_ui::images_in_folder(path_of(folder.path()), false))
        names << QFileInfo(file).fileName();
    names.sort();
    EXPECT_EQ(names, (QStringList{".hidden.jpg", "a.jfif", "b.jpe", "c.jfx", "d.png"}));
    EXPECT_EQ(album_ui::images_in_folder(path_of(folder.path()), true).size(), 3);
}

TEST(album_list_edit, the_split_column_adds_up_and_blank_pages_go_in_where_asked)
{
    const auto splits = [](const QStringList& values) {
        std::vector<QStringList> rows;
        for (const QString& v : values) {
            QStringList r = row("1", "1", "72");
            r[album_ui::c_split] = v;
            rows.push_back(r);
        }
        return rows;
    };
    EXPECT_EQ(album_ui::split_total(splits({"1", "1", "1", "-1"})), 2);
    EXPECT_EQ(album_ui::split_total(splits({"2", "2.9", "abc", ""})), 4);
    EXPECT_EQ(album_ui::split_total({}), 0);

    // The recount reads each Split cell by its leading number, cut to a whole number;
    // a row of less than one page makes none and keeps its Pages text.
    {
        std::vector<QStringList> rows = splits({"1.5", "2.9", "0", "-1", "", "abc", "2x"});
        rows[2][album_ui::c_pages] = "kept";
        EXPECT_EQ(album_ui::recount(rows), 5);
        QStringList pages;
        for (const QStringList& r : rows)
            pages << r[album_ui::c_pages];
        EXPECT_EQ(pages, (QStringList{"1", "2,3", "kept", "", "", "", "4,5"}));
    }

    struct insert {
        int at;
        bool at_end;
        int expected; // the blank row's index; -1: nothing added
    };
    for (const insert& i : {insert{-1, false, -1}, insert{-1, true, -1}, insert{0, false, 0}, insert{1, false, 1},
                            insert{1, true, 3}, insert{7, false, 3}}) {
        std::vector<QStringList> rows = splits({"1", "1", "1"});
        EXPECT_EQ(album_ui::insert_blank(rows, i.at, i.at_end, 210, 297), i.expected) << i.at;
        if (i.expected < 0) {
            EXPECT_EQ(rows.size(), 3u);
            continue;
        }
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[static_cast<std::size_t>(i.expected)], album_ui::blank_row(210, 297));
    }
    EXPECT_EQ(album_ui::blank_row(210, 297),
              (QStringList{"", "210.00", "297.00", "72", "1", "", "210.00", "297.00", "72", "", ""}));

    struct pair_case {
        QString w0, h0, w1, h1;
        int direction;
    };
    for (const pair_case& p : {pair_case{"100.00", "70.00", "200.00", "70.00", 0},
                               pair_case{"100.00", "150.00", "150.00", "300.00", 1},
                               pair_case{"100.00", "50.00", "200.00", "100.00", 0},
                               pair_case{"100.01", "70.00", "200.00", "70.00", -1}}) {
        const std::vector<QStringList> rows = {row(p.w0, p.h0, "300"), row(p.w1, p.h1, "300")};
        EXPECT_EQ(album_ui::spread_direction(rows), p.direction) << p.w0.toStdString() << " " << p.w1.toStdString();
    }
    EXPECT_EQ(album_ui::spread_direction({row("1", "1", "1")}), -1);
    EXPECT_EQ(album_ui::leading_number("12.5mm"), 12.5);
    EXPECT_EQ(album_ui::leading_number("-1"), -1);
    EXPECT_EQ(album_ui::leading_number("x2"), 0);
}

class album_list_window_test : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::pref_unit = "mm";
        core::default_front_image.clear();
        core::default_back_image.clear();
        // 600 x 400 px at 150 dpi: 101.60 x 67.73 mm.
        for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"})
            write_photo(in.path() / name, 600, 400, 150);
        write_photo(in.path() / "front.jpg", 300, 200, 100); // 76.20 x 50.80 mm
        std::ofstream(in.path() / "x.pdf") << "%PDF-1.4\n";
    }
    void TearDown() override
    {
        core::default_front_image.clear();
        core::default_back_image.clear();
        window_test::TearDown();
    }

    QStringList names(album_window* w) const
    {
        QStringList out;
        for (const QStringList& r : w->image_rows())
            out << r[album_ui::c_name] + ":" + r[album_ui::c_split] + ":" + r[album_ui::c_default];
        return out;
    }

    static bool italic(album_window* w, int r)
    {
        const QTableWidgetItem* item = w->list_box("file_list")->item(r, 0);
        return item != nullptr && item->font().italic();
    }
    static bool bold(album_window* w, int r)
    {
        const QTableWidgetItem* item = w->list_box("file_list")->item(r, 0);
        return item != nullptr && item->font().bold();
    }

    void drop(album_window* w, const QStringList& files)
    {
        QStringList paths;
        for (const QString& f : files)
            paths << path_of(in.path() / f.toStdString());
        w->list_box("file_list")->on_drop_object(paths);
    }

    void drop_single(album_window* w, const QStringList& files)
    {
        QStringList paths;
        for (const QString& f : files)
            paths << path_of(in.path() / f.toStdString());
        w->list_box("file_list_single")->on_drop_object(paths);
    }

    temp_dir in;
};

TEST_F(album_list_window_test, a_drop_on_the_single_page_list_appends_pictures_and_page_rows)
{
    // 3000 x 2000 px at 300 dpi (254.00 x 169.33 mm) and 1000 x 500 px with no resolution
    // (352.78 x 176.39 mm at 72 dpi).
    write_photo(in.path() / "big.jpg", 3000, 2000, 300);
    write_photo(in.path() / "nodpi.jpg", 1000, 500, 0);
    auto* w = open<image_pdf>();
    // The single-page list takes no file type of its own: it lies under the image list.
    EXPECT_TRUE(w->list_box("file_list_single")->accepted_files().isEmpty());
    w->text_field("alb_wd")->set_text("200");
    w->text_field("alb_ht")->set_text("300");
    w->set_current_row(0);
    w->PushButton17_Action();
    w->PushButton17_Action(); // two rows there before
    w->check_box("check_size")->set_value(false);
    w->check_box("split_jpeg")->set_value(true);
    w->check_box("combine_jpegs")->set_value(false);
    w->popup("blanks")->set_list_index(4); // "Blank+Default"
    drop_single(w, {"big.jpg", "nodpi.jpg"});
    EXPECT_TRUE(w->check_box("combine_jpegs")->value());
    const std::vector<QStringList> rows = w->image_rows();
    ASSERT_EQ(rows.size(), 6u);
    // The Pages column is the recount's; the rest is the drop's.
    const auto cells = [](QStringList r) {
        r[album_ui::c_pages].clear();
        return r.mid(0, 10);
    };
    EXPECT_EQ(cells(rows[2]), (QStringList{"", "200.00", "300.00", "72", "1", "", "200.00", "300.00", "72", ""}));
    EXPECT_EQ(cells(rows[3]), (QStringList{"big.jpg", "254.00", "169.33", "300", "2", "", "254.00", "169.33",
                                           "300", path_of(in.path() / "big.jpg")}));
    EXPECT_EQ(cells(rows[4]).mid(1, 4), (QStringList{"352.78", "176.39", "72", "2"}));
    EXPECT_EQ(rows[4][8], "72");
    // A default page asked for is a blank row marked "D": no picture, no italics.
    EXPECT_EQ(rows[5][0], "D");
    EXPECT_EQ(rows[5][9], "");
    EXPECT_EQ(rows[5][10], "");
    EXPECT_FALSE(italic(w, 5));
    EXPECT_EQ(w->label("total")->text(), "8");
    EXPECT_EQ(w->total_pages, 8); // the count the fitting and the page selection read

    // A drop with no file still adds the back page, sized as the drop before.
    w->popup("blanks")->set_list_index(3); // "Blank+Blank"
    drop_single(w, {});
    ASSERT_EQ(w->image_rows().size(), 7u);
    EXPECT_EQ(w->image_rows()[6][1], "200.00");

    // A file that is no picture is left out, and said so.
    drop_single(w, {"x.pdf"});
    EXPECT_EQ(answers.messages(), QStringList{"Unable to read the image x.pdf. It is left out."});
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(album_list_window_test, a_single_page_drop_asks_whether_the_album_size_is_kept)
{
    // 300 x 300 px at 100 dpi: 76.20 square, not the proportion of a 200 x 150 page, and
    // 51 dpi once fitted; 2000 x 1500 px at 254 dpi is the page exactly.
    write_photo(in.path() / "square.jpg", 300, 300, 100);
    write_photo(in.path() / "fit.jpg", 2000, 1500, 254);
    const QString proportion = "WARNING : square.jpg not in Proportion.";
    const QString low = "WARNING : square.jpg has a Low Resolution of 51";
    struct answer_case {
        bool yes;
        QStringList messages;
    };
    for (const answer_case& c :
         {answer_case{true, {proportion, low}}, answer_case{false, {proportion, proportion + "\r" + low}}}) {
        const qsizetype messages_before = answers.messages().size();
        const qsizetype questions_before = answers.texts("yes_no").size();
        auto* w = open<image_pdf>();
        w->text_field("alb_wd")->set_text("200");
        w->text_field("alb_ht")->set_text("150");
        w->text_field("min_res")->set_text("150");
        w->check_box("split_jpeg")->set_value(false);
        answers.yes_no_answers = {c.yes};
        drop_single(w, {"square.jpg", "fit.jpg"});
        // "Check Sizes" ticks "Split Images"; the proportion alone decides a spread.
        EXPECT_TRUE(w->check_box("split_jpeg")->value());
        EXPECT_EQ(answers.messages().mid(messages_before), c.messages) << c.yes;
        EXPECT_EQ(answers.texts("yes_no").mid(questions_before),
                  QStringList{"Do you want to maintain Album size ?"});
        const std::vector<QStringList> rows = w->image_rows();
        ASSERT_EQ(rows.size(), 2u);
        // Yes: every row, the first too, takes its page's size; the resolution and the
        // bold mark stay.
        EXPECT_EQ(rows[0][1], c.yes ? "200.00" : "150.00");
        EXPECT_EQ(rows[0][2], "150.00");
        EXPECT_EQ(rows[0][3], "51");
        EXPECT_EQ(rows[1][1], "200.00");
        EXPECT_TRUE(bold(w, 0));
        EXPECT_FALSE(bold(w, 1));
        // The white fill belongs to the intakes by dialog, folder and image-list drop.
        EXPECT_NE(w->list_box("var_list")->cell(0, 4), "White");
        w->close();
    }
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(album_list_window_test, dropped_images_are_added_after_the_list_with_their_default_pages)
{
    auto* w = open<image_pdf>();
    w->text_field("alb_ht")->set_text("67.73");
    // The default front page is set, the back one is not: "Default" there is a blank page.
    core::default_front_image = path_of(in.path() / "front.jpg");
    w->popup("blanks")->set_list_index(7); // "Default+Default"
    w->check_box("split_jpeg")->set_value(false);
    w->text_field("min_res")->set_text({});
    w->check_box("trans")->set_value(true);
    drop(w, {"p1.jpg", "x.pdf", "p2.jpg"});
    EXPECT_EQ(answers.messages(), QStringList{"Ignoring file x.pdf"});
    // The half-typed album size is completed from the first dropped image, which ticks
    // "Check Sizes" on the empty list: the default page is fitted to the album page.
    EXPECT_EQ(w->text_field("alb_wd")->text(), "101.60");
    EXPECT_TRUE(w->check_box("check_size")->value());
    EXPECT_EQ(names(w), (QStringList{"front.jpg:1:Defaultf", "p1.jpg:1:", ":1:", "p2.jpg:1:", ":1:"}));
    const std::vector<QStringList> rows = w->image_rows();
    EXPECT_EQ(rows[0], (QStringList{"front.jpg", "101.60", "67.73", "75", "1", "1", "76.20", "50.80", "100",
                                    path_of(in.path() / "front.jpg"), "Defaultf"}));
    EXPECT_EQ(rows[2][album_ui::c_width], "101.60"); // the transparent sheet has the album size
    EXPECT_TRUE(italic(w, 0));
    EXPECT_FALSE(italic(w, 1));
    EXPECT_EQ(w->label("total")->text(), "5");
    EXPECT_EQ(w->current_row(), 4);
    ASSERT_EQ(core::input_files.size(), 5);
    EXPECT_EQ(core::input_files[1], path_of(in.path() / "p1.jpg"));
    EXPECT_EQ(core::input_files[2], "");

    // A second drop appends; the default page keeps its italics.
    w->popup("blanks")->set_list_index(0);
    w->check_box("trans")->set_value(false);
    drop(w, {"p3.jpg"});
    EXPECT_EQ(names(w).size(), 6);
    EXPECT_EQ(names(w).last(), "p3.jpg:1:");
    EXPECT_TRUE(italic(w, 0));
    EXPECT_EQ(w->label("total")->text(), "6");
    // The album goes by default into the folder of the drop's first image; a drop that
    // carries no file at all leaves that folder.
    const QString folder = QFileInfo(path_of(in.path() / "p3.jpg")).absolutePath();
    EXPECT_EQ(w->job_from_controls().default_folder, folder);
    drop(w, {});
    EXPECT_EQ(w->job_from_controls().default_folder, folder);

    // A drop of refused files only still brings the pages the menu asks for.
    w->popup("blanks")->set_list_index(3); // "Blank+Blank"
    drop(w, {"x.pdf"});
    EXPECT_EQ(answers.messages().last(), "Ignoring file x.pdf");
    EXPECT_EQ(names(w).size(), 8);

    // The JPEG-only window refuses a PNG by name.
    auto* j = open<jpeg_pdf>();
    engine::picture png;
    png.from_raster(photo_test::solid(30, 20, {0, 200, 0}));
    ASSERT_TRUE(png.write((in.path() / "g.png").string()));
    drop(j, {"g.png", "p4.jpg"});
    EXPECT_EQ(answers.messages().last(), "Ignoring file g.png");
    EXPECT_EQ(names(j), QStringList{"p4.jpg:1:"});
}

TEST_F(album_list_window_test, a_drop_on_the_list_reaches_the_intake)
{
    auto* w = open<image_pdf>();
    w->check_box("check_size")->set_value(false);
    auto* list = w->list_box("file_list");
    EXPECT_TRUE(list->accepted_files().contains("jfif"));
    fs::copy_file(in.path() / "p1.jpg", in.path() / "p9.JFIF");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path_of(in.path() / "p9.JFIF")), QUrl::fromLocalFile(path_of(in.path() / "p2.jpg")),
                  QUrl::fromLocalFile(path_of(in.path() / "x.pdf"))});
    const QPoint at = list->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &event);
    EXPECT_EQ(names(w), (QStringList{"p9.JFIF:1:", "p2.jpg:1:"}));
    // What is not an image comes with the drop and is refused by name.
    EXPECT_EQ(answers.messages(), QStringList{"Ignoring file x.pdf"});
}

TEST_F(album_list_window_test, dropped_images_are_checked_with_the_rows_before_them)
{
    auto* w = open<image_pdf>();
    w->text_field("alb_wd")->set_text("203.20"); // twice the pictures' size
    w->text_field("alb_ht")->set_text("135.46");
    w->check_box("split_jpeg")->set_value(false);
    w->text_field("min_res")->set_text({});
    ASSERT_TRUE(w->check_box("check_size")->value());
    drop(w, {"p1.jpg"});
    drop(w, {"p2.jpg"});
    // Both rows are fitted to the page: the resolution halves, nothing is warned about.
    for (const QStringList& r : w->image_rows())
        EXPECT_EQ((QStringList{r[1], r[2], r[3]}), (QStringList{"203.20", "135.46", "75"}));
    // A minimum resolution above 75 warns about every row at the next drop.
    w->text_field("min_res")->set_text("100");
    drop(w, {"p3.jpg"});
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0], "WARNING : p1.jpg has a Low Resolution of 75\rWARNING : p2.jpg has a Low "
                                     "Resolution of 75\rWARNING : p3.jpg has a Low Resolution of 75");
    EXPECT_TRUE(bold(w, 0));
    EXPECT_TRUE(bold(w, 2));
    // Without the check, a later drop leaves the rows warned about bold.
    w->check_box("check_size")->set_value(false);
    drop(w, {"p4.jpg"});
    EXPECT_TRUE(bold(w, 0));
    EXPECT_TRUE(bold(w, 2));
    EXPECT_FALSE(bold(w, 3));
}

// A click in the single-page list (which holds no rows in use) acts on the image list's
// row of that index, edit mode or not: through the list's own click, and by the window's
// member of its name.
TEST_F(album_list_window_test, the_single_page_lists_click_reaches_its_member_and_acts_on_the_image_list)
{
    auto* w = open<image_pdf>();
    w->check_box("check_size")->set_value(false);
    answers.folder_answers.push_back(path_of(in.path()));
    w->PushButton19_Action();
    auto* list = w->list_box("file_list");
    const QString measured = list->cell(1, album_ui::c_width);
    list->set_cell(1, album_ui::c_width, "99");
    answers.yes_no_answers = {true};
    EXPECT_FALSE(w->list_box("file_list_single")->on_cell_click(1, 0, 2, 2));
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Reset sizes to original ?"});
    EXPECT_EQ(list->cell(1, album_ui::c_width), measured);
    EXPECT_EQ(w->current_row(), 1);

    EXPECT_FALSE(w->file_list_single_CellClick(2, album_ui::c_height));
    EXPECT_EQ(w->current_row(), 2);
    EXPECT_NE(list->indexWidget(list->model()->index(2, album_ui::c_height)), nullptr) << "the size cell opens";
    // A row the image list lacks changes nothing.
    EXPECT_FALSE(w->file_list_single_CellClick(list->row_count(), 0));
    EXPECT_EQ(w->current_row(), 2);
    EXPECT_EQ(answers.texts("yes_no").size(), 1);
}

TEST_F(album_list_window_test, edit_mode_sets_default_pages_and_sizes_follow_an_edit)
{
    auto* w = open<image_pdf>();
    w->check_box("check_size")->set_value(false);
    answers.folder_answers.push_back(path_of(in.path()));
    w->PushButton19_Action(); // front, p1 .. p4
    auto* list = w->list_box("file_list");
    // Edit mode off: a click only records the cell.
    const std::size_t calls = answers.calls().size();
    list->on_cell_click(1, 0, 2, 2);
    EXPECT_EQ(w->current_row(), 1);
    EXPECT_EQ(answers.calls().size(), calls);

    w->edit_button_Action();
    answers.yes_no_answers = {true};
    list->on_cell_click(1, 0, 2, 2);
    EXPECT_EQ(w->image_rows()[1][album_ui::c_default], "Defaultf");
    EXPECT_TRUE(italic(w, 1));
    answers.yes_no_answers = {false, true};
    list->on_cell_click(2, 0, 2, 2);
    EXPECT_EQ(w->image_rows()[2][album_ui::c_default], "Defaultb");

    // A size typed into its cell and left with Tab stands alone; Return makes the
    // resolution and the other side follow, the pixels staying the same.
    const auto type_into = [&](int column, const QString& text, Qt::Key key) {
        list->on_cell_click(2, column, 2, 2); // edit mode: the size cell opens
        auto* editor = qobject_cast<QLineEdit*>(list->indexWidget(list->model()->index(2, column)));
        ASSERT_NE(editor, nullptr) << column;
        if (!text.isEmpty()) {
            editor->selectAll();
            QTest::keyClicks(editor, text);
        }
        QTest::keyClick(editor, key);
        QCoreApplication::processEvents();
        // Tab opens the next cell; it is left as it is.
        if (auto* next = qobject_cast<QLineEdit*>(list->indexWidget(list->model()->index(2, column + 1))))
            QTest::keyClick(next, Qt::Key_Escape);
        QCoreApplication::processEvents();
    };
    type_into(1, "203.20", Qt::Key_Tab);
    EXPECT_EQ((QStringList{w->image_rows()[2][1], w->image_rows()[2][2], w->image_rows()[2][3]}),
              (QStringList{"203.20", "67.73", "150"}));
    type_into(1, {}, Qt::Key_Return);
    EXPECT_EQ(w->image_rows()[2][2], "135.46");
    EXPECT_EQ(w->image_rows()[2][3], "75");
    type_into(3, "300", Qt::Key_Return);
    EXPECT_EQ(w->image_rows()[2][3], "300");
    EXPECT_EQ(w->image_rows()[2][1], "50.80");
    EXPECT_EQ(w->image_rows()[2][2], "33.87");

    // No to both: the tag and the italics go; Yes to the reset restores the measured sizes.
    answers.yes_no_answers = {false, false, true};
    list->on_cell_click(2, 0, 2, 2);
    EXPECT_EQ(answers.texts("yes_no").mid(3),
              (QStringList{"Set as Front default page ?", "Set as Back default page ?", "Reset sizes to original ?"}));
    EXPECT_EQ(w->image_rows()[2][album_ui::c_default], "");
    EXPECT_FALSE(italic(w, 2));
    EXPECT_EQ((QStringList{w->image_rows()[2][1], w->image_rows()[2][2], w->image_rows()[2][3]}),
              (QStringList{"101.60", "67.73", "150"}));
    EXPECT_TRUE(answers.unexpected.isEmpty());
    save_screenshot(w->frame(), "image_pdf_list_editing");
}

TEST_F(album_list_window_test, split_cells_and_split_images_recount_the_pages)
{
    auto* w = open<image_pdf>();
    w->check_box("check_size")->set_value(false);
    answers.folder_answers.push_back(path_of(in.path()));
    w->PushButton19_Action();
    ASSERT_EQ(w->image_rows().size(), 5u);
    auto* list = w->list_box("file_list");
    // Split Images: every row a spread, and back.
    w->check_box("split_jpeg")->set_value(true);
    EXPECT_EQ(names(w), (QStringList{"front.jpg:2:", "p1.jpg:2:", "p2.jpg:2:", "p3.jpg:2:", "p4.jpg:2:"}));
    EXPECT_EQ(w->label("total")->text(), "10");
    EXPECT_EQ(w->image_rows()[4][album_ui::c_pages], "9,10");
    EXPECT_EQ(w->list_box("var_list")->row_count(), 10);
    w->check_box("split_jpeg")->set_value(false);
    EXPECT_EQ(w->label("total")->text(), "5");

    // In edit mode a Split cell edit recounts; a negative Split takes a page off the total.
    w->edit_button_Action();
    list->on_cell_click(0, 4, 2, 2); // "Split Images" is clear: no editor, a recount all the same
    EXPECT_EQ(list->indexWidget(list->model()->index(0, 4)), nullptr);
    list->on_cell_click(0, 1, 2, 2); // a size cell opens
    EXPECT_NE(list->indexWidget(list->model()->index(0, 1)), nullptr);
    list->set_cell(0, 4, "-1");
    list->on_cell_text_change(0, 4);
    EXPECT_EQ(w->label("total")->text(), "3");
    EXPECT_EQ(w->list_box("var_list")->row_count(), 4);
    list->set_cell(0, 4, "2");
    list->on_cell_text_change(0, 4);
    EXPECT_EQ(w->label("total")->text(), "6");

    // The direction of a spread from the first two rows.
    w->check_box("split_jpeg")->set_value(false);
    w->popup("hor_ver")->set_list_index(0);
    list->set_cell(0, 1, "60.00");
    list->set_cell(1, 2, "135.46"); // twice row 0's height
    list->set_cell(0, 2, "67.73");
    w->check_box("split_jpeg")->set_value(true);
    EXPECT_EQ(w->popup("hor_ver")->text(), "Ver");
}

TEST_F(album_list_window_test, typing_into_a_split_cell_recounts_at_each_keystroke)
{
    auto* w = open<image_pdf>();
    w->check_box("check_size")->set_value(false);
    answers.folder_answers.push_back(path_of(in.path()));
    w->PushButton19_Action(); // five pictures
    auto* list = w->list_box("file_list");
    w->check_box("split_jpeg")->set_value(true); // two pages a row
    ASSERT_EQ(w->label("total")->text(), "10");
    w->edit_button_Action();
    list->on_cell_click(0, 4, 2, 2);
    auto* editor = qobject_cast<QLineEdit*>(list->indexWidget(list->model()->index(0, 4)));
    ASSERT_NE(editor, nullptr);
    // Each keystroke recounts, before the cell is left: emptied, the row makes no page.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(w->label("total")->text(), "8");
    QTest::keyClicks(editor, "31");
    EXPECT_EQ(w->label("total")->text(), "39");
    // The caret stays where the user types: a minus before the number.
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_Minus);
    EXPECT_EQ(editor->text(), "-31");
    EXPECT_EQ(w->label("total")->text(), "-23");
    EXPECT_EQ(w->list_box("var_list")->row_count(), 8);
    QTest::keyClick(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->image_rows()[0][4], "-31");
    EXPECT_EQ(w->label("total")->text(), "-23");
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(album_list_window_test, blank_pages_go_in_at_the_current_row_or_at_the_end)
{
    auto* w = open<image_pdf>();
    // A new window's current row is the first: the blank page goes there, sized as the
    // album size last taken in ("0.00" before any image came in).
    w->PushButton17_Action();
    QStringList first = album_ui::blank_row(0, 0);
    first[album_ui::c_pages] = "1";
    EXPECT_EQ(w->image_rows(), std::vector<QStringList>{first});
    EXPECT_EQ(w->current_row(), 0);
    // No row chosen: nothing, also with "At End".
    w->set_current_row(-1);
    w->check_box("at_end")->set_value(true);
    w->PushButton17_Action();
    EXPECT_EQ(w->image_rows().size(), 1u);
    w->check_box("at_end")->set_value(false);

    w->text_field("alb_wd")->set_text("101.60");
    w->text_field("alb_ht")->set_text("67.73");
    w->check_box("split_jpeg")->set_value(false);
    answers.open_answers.push_back({path_of(in.path() / "p1.jpg"), path_of(in.path() / "p2.jpg"),
                                    path_of(in.path() / "p3.jpg")});
    w->PushButton4_Action();
    w->set_current_row(1);
    w->PushButton17_Action();
    w->PushButton17_Action(); // the second goes above the first
    EXPECT_EQ(names(w), (QStringList{"p1.jpg:1:", ":1:", ":1:", "p2.jpg:1:", "p3.jpg:1:"}));
    EXPECT_EQ(w->current_row(), 1);
    QStringList blank = album_ui::blank_row(101.60, 67.73);
    blank[album_ui::c_pages] = "2";
    EXPECT_EQ(w->image_rows()[1], blank);
    EXPECT_EQ(w->image_rows()[3][album_ui::c_pages], "4");
    w->check_box("at_end")->set_value(true);
    w->PushButton17_Action();
    EXPECT_EQ(names(w).last(), ":1:");
    EXPECT_EQ(w->current_row(), 5);
    EXPECT_EQ(w->label("total")->text(), "6");
    ASSERT_EQ(core::input_files.size(), 6);
    EXPECT_EQ(core::input_files[0], path_of(in.path() / "p1.jpg"));
    EXPECT_EQ(core::input_files[1], "");
    EXPECT_EQ(core::input_files[5], "");
    // A current row the list no longer holds takes the blank page at the end.
    w->check_box("at_end")->set_value(false);
    w->set_current_row(40);
    w->PushButton17_Action();
    EXPECT_EQ(w->image_rows().size(), 7u);
    EXPECT_EQ(w->current_row(), 6);
}

// The pages take the first substrate and lamination of the lists as they were when the
// window opened or the defaults were last saved: an edit of the lists counts once saved.
TEST_F(album_list_window_test, the_pages_take_the_substrate_lists_as_last_saved)
{
    auto* w = open<image_pdf>();
    for (const char* name : {"Gloss", "Matt"})
        w->list_box("substrate_list")->add_row(QString(name));
    w->list_box("lamination_list")->add_row(QString("Silk"));
    w->text_field("alb_wd")->set_text("101.60");
    w->text_field("alb_ht")->set_text("67.73");
    answers.open_answers.push_back({path_of(in.path() / "p1.jpg")});
    w->PushButton4_Action();
    auto* info = w->list_box("var_list");
    ASSERT_EQ(info->row_count(), 1);
    EXPECT_EQ(info->cell(0, 2), "") << "not saved yet";
    EXPECT_EQ(info->cell(0, 3), "");
    core::album_format_file = path_of(in.path() / "album_format.txt");
    w->push_button("save_button")->setEnabled(true);
    const bool saved = w->save_all_defaults();
    core::album_format_file.clear();
    ASSERT_TRUE(saved);
    answers.open_answers.push_back({path_of(in.path() / "p1.jpg")});
    w->PushButton4_Action();
    EXPECT_EQ(info->cell(0, 2), "Gloss");
    EXPECT_EQ(info->cell(0, 3), "Silk");
}

TEST_F(album_list_window_test, unticking_combine_images_clears_the_combined_albums_options)
{
    for (const bool jpeg : {false, true}) {
        album_window* w = jpeg ? static_cast<album_window*>(open<jpeg_pdf>()) : open<image_pdf>();
        for (const char* name : {"centre_page", "head", "duplex", "cut_marks"})
            w->check_box(name)->set_value(true);
        w->check_box("combine_jpegs")->set_value(false);
        EXPECT_FALSE(w->check_box("centre_page")->value());
        EXPECT_FALSE(w->check_box("head")->value());
        EXPECT_FALSE(w->check_box("duplex")->value());
        EXPECT_FALSE(w->check_box("one_side")->isEnabled()); // Duplex's own handler ran
        EXPECT_EQ(w->check_box("duplex")->isEnabled(), !jpeg);
        EXPECT_EQ(w->check_box("cut_marks")->value(), jpeg); // the JPEG window leaves Cut Marks alone
        w->check_box("combine_jpegs")->set_value(true);
        EXPECT_TRUE(w->check_box("duplex")->isEnabled());
        EXPECT_FALSE(w->check_box("duplex")->value());
    }
}

TEST_F(album_list_window_test, a_length_typed_in_points_converts_as_every_length_field)
{
    auto* w = open<image_pdf>();
    struct typed {
        const char* field;
        QString text, shown;
    };
    for (const typed& t : {typed{"sh_wd", "72pt", "25.40"}, typed{"sh_ht", "12pt", "4.23"},
                           typed{"alb_wd", "8.5in", "215.90"}, typed{"alb_ht", "210mm", "210.00"}}) {
        w->text_field(t.field)->set_text(t.text);
        EXPECT_EQ(w->text_field(t.field)->text(), t.shown) << t.field;
    }
}

} // namespace
