// The page-information window: page sizes, rotations and boxes read through
// the PDF engine, the page report, the box table and the window around them.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <fstream>

#include "common/damaged_pdfs.h"
#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "dialogs/help_window.h"
#include "pdftools/page_info.h"
#include "pdftools/page_info_window.h"
#include "pdftools/page_view_queue.h"
#include "reader_fixture.h"

using pdftools::page_info;

namespace {

// One page's dictionary entries (boxes, rotation) as PDF text.
std::string pdf_with_pages(const std::vector<std::string>& pages)
{
    std::map<int64_t, std::string> objects;
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto n = static_cast<int64_t>(3 + i);
        objects[n] = "<< /Type /Page /Parent 2 0 R " + pages[i] + " >>";
        kids += std::to_string(n) + " 0 R ";
    }
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return reader_test::classic_file(objects);
}

std::filesystem::path write(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

const std::string all_boxes = "/MediaBox [0 0 612 792] /CropBox [36 36 576 756] /ArtBox [72 72 540 720] "
                              "/TrimBox [18 18 594 774] /BleedBox [9 9 603 783]";
const std::string a4_turned = "/MediaBox [0 0 595.2756 841.8898] /Rotate 90";

page_info pages_of(std::vector<std::tuple<double, double, double>> sizes)
{
    // Kept values as the analysis leaves them: width, height, rotation per page.
    page_info info;
    info.pg_w = {0};
    info.pg_h = {0};
    info.pg_r = {0};
    bool first = true;
    for (auto [w, h, r] : sizes) {
        if ((r == 90 || r == 270 || r == -90 || r == -270))
            std::swap(w, h);
        info.pg_w.push_back(w);
        info.pg_h.push_back(h);
        info.pg_r.push_back(r);
        info.mediabox.push_back(engine::rect{0, 0, w, h});
        if (first) {
            info.min_wd = info.max_wd = w;
            info.min_ht = info.max_ht = h;
        } else {
            info.diff_size = info.diff_size || w != info.pg_w[1] || h != info.pg_h[1];
            info.diff_rot = info.diff_rot || r != info.pg_r[1];
            info.min_wd = std::min(info.min_wd, w);
            info.max_wd = std::max(info.max_wd, w);
            info.min_ht = std::min(info.min_ht, h);
            info.max_ht = std::max(info.max_ht, h);
        }
        first = false;
    }
    info.pc = info.page_count = static_cast<int64_t>(sizes.size());
    return info;
}

} // namespace

TEST(page_info, engine_reading_keeps_boxes_sizes_and_rotations)
{
    vexa_test::temp_dir dir;
    const auto file = write(dir / "two.pdf", pdf_with_pages({all_boxes, a4_turned,
                                                             "/MediaBox [0 0 400 500] "
                                                             "/CropBox [0 0 0.5 300]"}));
    engine::pdf_engine pdf;
    page_info info;
    ASSERT_EQ(pdftools::read_page_info(pdf, file, info), "");
    EXPECT_EQ(info.pc, 3);
    EXPECT_EQ(info.page_count, 3);
    ASSERT_EQ(info.pg_w.size(), 4u);
    ASSERT_EQ(info.mediabox.size(), 3u);
    // Page 1 is measured by its crop box, page 2 turned a quarter, page 3 by its
    // media box because its crop box is under a point wide (height included).
    EXPECT_EQ(info.pg_w, (std::vector<double>{0, 540, 841.8898, 400}));
    EXPECT_EQ(info.pg_h, (std::vector<double>{0, 720, 595.2756, 500}));
    EXPECT_EQ(info.pg_r, (std::vector<double>{0, 0, 90, 0}));
    EXPECT_TRUE(info.artbox[0].has_value());
    EXPECT_FALSE(info.artbox[1].has_value());
    EXPECT_FALSE(info.bleedbox[1].has_value());
    EXPECT_TRUE(info.diff_size);
    EXPECT_TRUE(info.diff_rot);
    EXPECT_EQ(info.min_wd, 400);
    EXPECT_EQ(info.max_ht, 720);

    // A file the engine cannot open: a message and nothing of the earlier file.
    const auto broken = write(dir / "broken.pdf", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog");
    EXPECT_EQ(pdftools::read_page_info(pdf, broken, info),
              "broken.pdf could not be opened as a PDF file; no page sizes are shown.");
    EXPECT_EQ(info.pc, 0);
    EXPECT_EQ(info.max_wd, 0);
    EXPECT_TRUE(info.mediabox.empty());
    // A folder of a PDF's name is told as what it is.
    std::filesystem::create_directory(dir / "folder.pdf");
    EXPECT_EQ(pdftools::read_page_info(pdf, dir / "folder.pdf", info),
              "folder.pdf could not be opened (it is a folder, not a file); no page sizes are shown.");
    EXPECT_EQ(info.pc, 0);
    EXPECT_EQ(pdftools::page_report(info, "mm"), "Page Count : 0");
    EXPECT_TRUE(pdftools::box_rows(info, "", "mm").empty());
    EXPECT_TRUE(pdftools::box_rows(info, "1", "mm").empty());

    // A file that needs a password to be opened says so.
    const auto locked = dir / "locked.pdf";
    ASSERT_EQ(
        vexa_test::run_command({"qpdf", "--encrypt", "user", "owner", "256", "--", file.string(), locked.string()})
            .exit_code,
        0);
    EXPECT_EQ(pdftools::read_page_info(pdf, locked, info),
              "locked.pdf is protected by a password; no page sizes are shown.");
    EXPECT_EQ(info.pc, 0);
}

// A page tree 20,000 levels deep: both pages, measured by the crop box they inherit.
TEST(page_info, a_page_tree_twenty_thousand_levels_deep_is_read)
{
    vexa_test::temp_dir dir;
    const auto file = write(dir / "deep.pdf", vexa_test::deep_page_tree(20000));
    engine::pdf_engine pdf;
    page_info info;
    ASSERT_EQ(pdftools::read_page_info(pdf, file, info), "");
    EXPECT_EQ(info.page_count, 2);
    EXPECT_EQ(info.pg_w, (std::vector<double>{0, 575, 575}));
    EXPECT_EQ(info.pg_h, (std::vector<double>{0, 822, 822}));
    EXPECT_FALSE(info.diff_size);
}

// A read asked to stop (the program is to end) gives up within a few hundred pages: no page
// is described and nothing is to be told; the engine is left with no file open.
TEST(page_info, a_read_asked_to_stop_describes_no_pages)
{
    vexa_test::temp_dir dir;
    const auto file = write(dir / "pages.pdf", pdf_with_pages(std::vector<std::string>(2000, all_boxes)));
    engine::pdf_engine pdf;
    page_info info;
    int asked = 0;
    EXPECT_EQ(pdftools::read_page_info(pdf, file, info, [&] { return ++asked >= 2; }), "");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(info.page_count, 0);
    EXPECT_TRUE(info.mediabox.empty());
    EXPECT_EQ(info.pg_w, std::vector<double>{0});
    EXPECT_LT(pdf.current_import_file(), 0);
    EXPECT_EQ(pdftools::page_report(info, "mm"), "Page Count : 0");

    ASSERT_EQ(pdftools::read_page_info(pdf, file, info, [] { return false; }), "");
    EXPECT_EQ(info.page_count, 2000);
}

TEST(page_info, report_of_uniform_and_differing_pages)
{
    const page_info letter = pages_of({{612, 792, 0}, {612, 792, 0}, {612, 792, 0}});
    const struct {
        const char* unit;
        const char* w;
        const char* h;
    } units[] = {{"mm", "215.900", "279.400"},
                 {"in", "8.500", "11.000"},
                 {"cm", "21.590", "27.940"},
                 {"pt", "612.000", "792.000"}};
    for (const auto& u : units) {
        bool differing = true;
        EXPECT_EQ(pdftools::page_report(letter, u.unit, &differing),
                  QString("Page Size : %1 x %2 %3     Rotation : 0\r\rPage Count : 3").arg(u.w, u.h, u.unit));
        EXPECT_FALSE(differing);
    }

    const page_info a4 = pages_of({{595.2756, 841.8898, 0}, {595.2756, 841.8898, 90}});
    bool differing = false;
    EXPECT_EQ(pdftools::page_report(a4, "mm", &differing),
              "Page Size - Min : 210.000 x 210.000 mm     Max : 297.000 x 297.000 mm\r"
              "Page Count : 2     Different Page Orientation\r\r"
              "Page\tSize (mm) & Orientation\r"
              "1\t\t210.000 x 297.000\t0\r"
              "2\t\t297.000 x 210.000\t90\r");
    EXPECT_TRUE(differing);

    // Equal sizes turned 0 and 180: the differing report with the rotations.
    EXPECT_EQ(pdftools::page_report(pages_of({{612, 792, 0}, {612, 792, 180}}), "pt"),
              "Page Size - Min : 612.000 x 792.000 pt     Max : 612.000 x 792.000 pt\r"
              "Page Count : 2     Different Page Orientation\r\r"
              "Page\tSize (pt) & Orientation\r1\t\t612.000 x 792.000\t0\r2\t\t612.000 x 792.000\t180\r");
    // Sizes that read the same in inches still differ.
    EXPECT_EQ(pdftools::page_report(pages_of({{612, 792, 0}, {612.01, 792, 0}}), "in"),
              "Page Size - Min : 8.500 x 11.000 in     Max : 8.500 x 11.000 in\r"
              "Page Count : 2\r\rPage\tSize (in)\r1\t\t8.500 x 11.000\r2\t\t8.500 x 11.000\r");
    EXPECT_EQ(pdftools::page_report(page_info{}, "mm"), "Page Count : 0");
    // Lengths far below a thousandth of a point, or far beyond any sheet, read as what they are.
    EXPECT_EQ(pdftools::page_report(pages_of({{612, 0.00001, 0}}), "pt"),
              "Page Size : 612.000 x 0.000 pt     Rotation : 0\r\rPage Count : 1");
    EXPECT_EQ(pdftools::page_report(pages_of({{2e17, 792, 0}}), "pt"),
              "Page Size : 200000000000000000.000 x 792.000 pt     Rotation : 0\r\rPage Count : 1");
}

TEST(page_info, box_table_rows)
{
    page_info info = pages_of({{612, 792, 0}, {612, 792, 0}});
    info.cropbox = {engine::rect{36, 36, 576, 756}, engine::rect{36, 36, 576, 756}};
    info.artbox = {engine::rect{0, 0, 10, 10}, std::nullopt};
    info.trimbox = {engine::rect{50, 0, 40, 10}, engine::rect{0, 0, 1, 1}};
    info.bleedbox = {engine::rect{0, 0, 612, 792}, std::nullopt};

    const auto all = pdftools::box_rows(info, "", "in");
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[0], (QStringList{"Media Box", "1", "0.00", "0.00", "8.50", "11.00"}));
    EXPECT_EQ(all[1], (QStringList{"Crop Box", "1", "0.50", "0.50", "7.50", "10.00"}));
    EXPECT_EQ(all[3], (QStringList{"Trim Box", "1", "0.69", "0.00", "-0.14", "0.14"})); // width kept negative
    EXPECT_EQ(all[5], QStringList(6, QString()));
    // Page 2 lacks its art and bleed boxes: media, crop, trim, then the empty row.
    EXPECT_EQ(all[6][0], "Media Box");
    EXPECT_EQ(all[7][0], "Crop Box");
    EXPECT_EQ(all[8][0], "Trim Box");
    EXPECT_EQ(all[9], QStringList(6, QString()));

    const struct {
        const char* page_no;
        std::size_t rows;
    } choices[] = {{"2", 4}, {"2.9", 4}, {"1", 6}, {"0", 0},
                   {"3", 0}, {"-1", 0},  {"x", 0}, {"99999999999999999999", 0}};
    for (const auto& c : choices) {
        const auto rows = pdftools::box_rows(info, c.page_no, "mm");
        EXPECT_EQ(rows.size(), c.rows) << c.page_no;
        if (c.rows == 4) {
            EXPECT_EQ(rows[0], (QStringList{"Media Box", "2", "0.00", "0.00", "215.90", "279.40"}));
        }
    }
}

class page_info_window : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::pref_unit = "mm";
        core::open_windows.clear();
    }
};

// A file read only by repairing it is read as repaired and the user is warned; damage
// only in what page information does not read (a page's content, a font) gives no word,
// nor does a sound file.
TEST(page_info, a_file_read_only_by_repairing_it_is_read_and_the_user_warned)
{
    vexa_test::temp_dir dir;
    for (const vexa_test::damaged_pdf& d : vexa_test::repairable_damages(dir / "work")) {
        const auto file = write(dir / "job.pdf", d.pdf);
        engine::pdf_engine pdf;
        page_info info;
        const QString warning = d.repaired && !d.found_late ? pdftools::repair_notice::text("job.pdf") : QString();
        EXPECT_EQ(pdftools::read_page_info(pdf, file, info).toStdString(), warning.toStdString()) << d.name;
        EXPECT_EQ(info.page_count, 3) << d.name;
        ASSERT_EQ(info.pg_w.size(), 4u) << d.name;
        EXPECT_DOUBLE_EQ(info.pg_w[3], 595) << d.name;
        EXPECT_DOUBLE_EQ(info.pg_h[3], 842) << d.name;
    }
}

TEST_F(page_info_window, reports_pages_lists_boxes_and_clears_a_damaged_file)
{
    vexa_test::temp_dir dir;
    const auto file = write(dir / "mixed.pdf", pdf_with_pages({all_boxes, a4_turned}));
    const auto broken = write(dir / "broken.pdf", "%PDF-1.4\ntruncated");
    core::copyright_text = "notice";
    auto* w = open<pdftools::pdf_info>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->title(), "PDF Information");
    EXPECT_EQ(w->copyright_label()->text(), "notice");
    EXPECT_TRUE(w->content()->isVisible());
    EXPECT_FALSE(w->property_list()->isVisible());
    EXPECT_EQ(w->page_no()->text(), "1");

    // Before any analysis: no page to show anywhere.
    w->view_page()->push();
    EXPECT_EQ(w->content()->text(), "Page Count : 0");
    w->page_no()->set_text("");
    w->view_bbox()->push();
    EXPECT_EQ(w->property_list()->row_count(), 0);

    // A uniform report shows centred until the first report of differing pages.
    const auto letter = write(dir / "letter.pdf",
                              pdf_with_pages({"/MediaBox [0 0 612 792]", "/MediaBox [0 0 612 792]"}));
    const auto alignment = [&] { return w->content()->document()->defaultTextOption().alignment(); };
    w->view_page()->push();
    w->action_button_DropObject({QString::fromStdString(letter.string())});
    EXPECT_EQ(w->content()->text(), "Page Size : 215.900 x 279.400 mm     Rotation : 0\n\nPage Count : 2");
    EXPECT_EQ(alignment(), Qt::AlignHCenter);
    vexa_test::save_screenshot(w->frame(), "pdf_info_uniform");
    w->view_bbox()->push();

    answers.open_answers.push_back({QString::fromStdString(file.string())});
    w->PushButton16()->push();
    EXPECT_EQ(w->pdf_file()->text(), "mixed.pdf");
    // Select does not switch the view: the (empty) table stays until View Page.
    EXPECT_TRUE(w->property_list()->isVisible());
    w->view_page()->push();
    EXPECT_EQ(w->content()->text(), "Page Size - Min : 190.500 x 210.000 mm     Max : 297.000 x 254.000 mm\n"
                                    "Page Count : 2     Different Page Orientation\n\n"
                                    "Page\tSize (mm) & Orientation\n"
                                    "1\t\t190.500 x 254.000\t0\n"
                                    "2\t\t297.000 x 210.000\t90\n");
    EXPECT_EQ(w->info().pg_w.size(), 3u);
    EXPECT_EQ(alignment(), Qt::AlignLeft);
    EXPECT_EQ(w->info().cropbox.size(), 2u);

    // Every page's boxes, then one page's.
    w->view_bbox()->push();
    EXPECT_FALSE(w->content()->isVisible());
    // Page 2 has only its media box.
    ASSERT_EQ(w->property_list()->row_count(), 6 + 2);
    EXPECT_EQ(w->property_list()->cell(4, 0), "Bleed Box");
    EXPECT_EQ(w->property_list()->cell(6, 0), "Media Box");
    EXPECT_EQ(w->property_list()->cell(6, 4), "210.00"); // 595.2756 pt, not turned
    w->page_no()->set_text("2");
    w->view_bbox()->push();
    w->view_bbox()->push();
    EXPECT_EQ(w->property_list()->row_count(), 2);

    // The list draws its grid: the left edge of the first body cell is dark.
    w->page_no()->set_text("");
    w->view_bbox()->push();
    auto* list = w->property_list();
    const QImage grab = list->viewport()->grab().toImage();
    const QRect cell = list->visualItemRect(list->item(1, 2));
    const QRgb edge = grab.pixel(cell.left(), cell.center().y());
    const QRgb inside = grab.pixel(cell.center().x(), cell.center().y() - cell.height() / 2 + 2);
    EXPECT_LT(qGray(edge), 100);
    EXPECT_GT(qGray(inside), 200);
    vexa_test::save_screenshot(w->frame(), "pdf_info_boxes");

    // A file that cannot be read: one message, and no sizes of the file before.
    answers.open_answers.push_back({QString::fromStdString(broken.string())});
    w->PushButton16()->push();
    EXPECT_EQ(answers.messages(),
              QStringList{"broken.pdf could not be opened as a PDF file; no page sizes are shown."});
    w->view_page()->push();
    EXPECT_EQ(w->content()->text(), "Page Count : 0");
    w->view_bbox()->push();
    EXPECT_EQ(w->property_list()->row_count(), 0);

    // A cancelled Select empties the name and keeps the report.
    w->action_button_DropObject({QString::fromStdString(file.string()), "/tmp/other.pdf", "/tmp/third.pdf"});
    EXPECT_TRUE(w->content()->isVisible());
    EXPECT_EQ(w->pdf_file()->text(), "mixed.pdf");
    const QString report = w->content()->text();
    answers.open_answers.push_back({});
    w->PushButton16()->push();
    EXPECT_TRUE(answers.calls().back().request.own_folder) << "no start folder is given";
    EXPECT_EQ(w->pdf_file()->text(), "");
    EXPECT_EQ(w->content()->text(), report);
    w->view_page()->push();
    EXPECT_FALSE(w->property_list()->isVisible());
    vexa_test::save_screenshot(w->frame(), "pdf_info_report");
    w->action_button_DropObject({QString::fromStdString(letter.string())});
    EXPECT_EQ(alignment(), Qt::AlignLeft); // stays left for later reports
}

// The box table's columns keep the widths the window gives them; Tab runs through the
// controls in the order they are made, with the table shown.
TEST_F(page_info_window, box_columns_are_fixed_and_tab_follows_the_controls)
{
    auto* w = open<pdftools::pdf_info>();
    const QHeaderView* header = w->property_list()->horizontalHeader();
    for (int c = 0; c < 6; ++c)
        EXPECT_NE(header->sectionResizeMode(c), QHeaderView::Interactive) << c << ": the user cannot drag it";
    w->view_bbox()->push();
    // The five columns after "Property" share the rest equally, with and without a scroll bar.
    for (const int rows : {0, 40}) {
        while (w->property_list()->row_count() < rows)
            w->property_list()->add_row({"Media Box", "1", "0", "0", "595", "842"});
        const auto shared = [&] {
            const int share = w->property_list()->viewport()->width() - 100;
            for (int c = 1; c < 6; ++c)
                if (std::abs(header->sectionSize(c) - share / 5.0) > 1.0)
                    return false;
            return true;
        };
        const QScrollBar* bar = w->property_list()->verticalScrollBar();
        EXPECT_TRUE(wait_until([&] { return bar->isVisible() == (rows > 0) && shared(); }, 30000)) << rows << " rows";
        EXPECT_EQ(header->sectionSize(0), 100) << rows;
    }
    w->property_list()->delete_all_rows();
    vexa_test::expect_focus_order({w->help_button(), w->PushButton16(), w->view_bbox(), w->view_page(),
                                   w->property_list(), w->page_no()});
}

// Tab passes the report and the drop button by, with the report shown or the box table.
TEST_F(page_info_window, tab_passes_the_report_and_the_drop_button_by)
{
    auto* w = open<pdftools::pdf_info>();
    vexa_test::expect_tab_passes_by(w->PushButton16(), {w->content(), w->action_button()});
    w->view_bbox()->push();
    vexa_test::expect_tab_passes_by(w->PushButton16(), {w->content(), w->action_button()});
    w->view_page()->push();
    vexa_test::expect_tab_passes_by(w->PushButton16(), {w->content(), w->action_button()});
}

TEST_F(page_info_window, a_page_the_file_does_not_have_is_told_instead_of_an_empty_table)
{
    vexa_test::temp_dir dir;
    const auto file = write(dir / "doc10.pdf", pdf_with_pages(std::vector<std::string>(10, all_boxes)));
    auto* w = open<pdftools::pdf_info>();
    w->action_button_DropObject({QString::fromStdString(file.string())});
    struct asked {
        const char* page_no;
        QString told; // empty: the page's rows, nothing told
    };
    const asked cases[] = {
        {"50", "The page field reads \"50\", but doc10.pdf has 10 pages: type a page from 1 to 10, or leave the "
               "field empty for every page."},
        {"abc", "The page field reads \"abc\", but doc10.pdf has 10 pages: type a page from 1 to 10, or leave the "
                "field empty for every page."},
        {"0", "The page field reads \"0\", but doc10.pdf has 10 pages: type a page from 1 to 10, or leave the field "
              "empty for every page."},
        {"10", {}},
        {"", {}},
    };
    for (const asked& c : cases) {
        const qsizetype told = answers.messages().size();
        w->page_no()->set_text(c.page_no);
        w->view_bbox()->push();
        EXPECT_EQ(answers.messages().mid(told), c.told.isEmpty() ? QStringList{} : QStringList{c.told}) << c.page_no;
        EXPECT_EQ(w->property_list()->row_count() == 0, !c.told.isEmpty()) << c.page_no;
    }
}

TEST_F(page_info_window, drag_colours_help_and_closing)
{
    auto* w = open<pdftools::pdf_info>();
    const auto caption_colour = [&] { return w->action_button()->palette().color(QPalette::ButtonText); };
    w->action_button_DragEnter({"/tmp/A.PDF"});
    EXPECT_EQ(caption_colour(), QColor(0, 255, 0));
    w->action_button_DragExit();
    EXPECT_EQ(caption_colour(), QColor(Qt::black));
    w->action_button_DragEnter({"/tmp/a.txt"});
    EXPECT_EQ(caption_colour(), QColor(255, 0, 0));
    w->action_button_DragExit();

    // HELP waits until its window closes; closing the tool closes it too.
    bool help_shown = false;
    QTimer::singleShot(0, [&] {
        help_shown = dialogs::open_help_window("help_pdf_info") != nullptr;
        w->close();
    });
    core::open_windows = {"pdf_info"};
    w->help_button()->push();
    EXPECT_TRUE(help_shown);
    EXPECT_EQ(dialogs::open_help_window("help_pdf_info"), nullptr);
    EXPECT_TRUE(core::open_windows.isEmpty());
}

TEST_F(page_info_window, classic_object_stream_and_encrypted_files_report_alike)
{
    auto* w = open<pdftools::pdf_info>();
    w->page_no()->set_text("");
    for (const char* name : {"a.pdf", "b.pdf", "e.pdf", "e_stream.pdf"}) {
        w->action_button_DropObject(
            {QString::fromStdString(vexa_test::test_data(std::string("pdf_reader/") + name).string())});
        EXPECT_EQ(w->content()->text(), "Page Size : 210.000 x 297.000 mm     Rotation : 0\n\nPage Count : 3") << name;
        w->view_bbox()->push();
        // The media box each page inherits from the page tree, and the page's empty row.
        ASSERT_EQ(w->property_list()->row_count(), 6) << name;
        for (int page = 0; page < 3; ++page) {
            EXPECT_EQ(w->property_list()->cell(2 * page, 0), "Media Box");
            EXPECT_EQ(w->property_list()->cell(2 * page, 1), QString::number(page + 1));
            EXPECT_EQ(w->property_list()->cell(2 * page, 5), "297.00");
        }
        w->view_page()->push();
    }
    EXPECT_EQ(answers.messages(), QStringList{});
}

TEST_F(page_info_window, without_a_file_its_views_say_so_a_click_on_the_drop_box_does_nothing_and_a_new_file_refreshes_the_view_shown)
{
    vexa_test::temp_dir dir;
    const auto letter = write(dir / "letter.pdf",
                              pdf_with_pages({"/MediaBox [0 0 612 792]", "/MediaBox [0 0 612 792]"}));
    const auto mixed = write(dir / "mixed.pdf", pdf_with_pages({all_boxes, a4_turned}));
    auto* w = open<pdftools::pdf_info>();
    const QString note = w->Label11()->text();

    // A click on Analyze PDF does nothing; View Page and Bounding Box say under the box
    // that no file was read.
    w->action_button()->push();
    EXPECT_EQ(answers.messages(), QStringList{});
    EXPECT_EQ(w->Label11()->text(), note);
    // With the page field empty the table of every page is shown, empty, and nothing is said.
    w->page_no()->set_text("");
    w->view_bbox()->push();
    EXPECT_TRUE(w->property_list()->isVisible());
    EXPECT_EQ(w->property_list()->row_count(), 0);
    EXPECT_EQ(w->Label11()->text(), note);
    w->page_no()->set_text("1");
    w->view_bbox()->push();
    EXPECT_EQ(w->Label11()->text(), "Please select a PDF file first.");
    w->Label11()->set_text(note);
    w->view_page()->push();
    EXPECT_EQ(w->Label11()->text(), "Please select a PDF file first.");

    // A file chosen puts the note back; a click on Analyze PDF reads nothing again.
    answers.open_answers.push_back({QString::fromStdString(letter.string())});
    w->PushButton16()->push();
    EXPECT_EQ(w->Label11()->text(), note);
    EXPECT_TRUE(w->content()->text().endsWith("Page Count : 2"));
    w->content()->set_text("kept");
    w->action_button()->push();
    EXPECT_EQ(w->content()->text(), "kept");
    EXPECT_EQ(answers.messages().size(), 0);

    // After Bounding Box, a newly selected file shows its boxes at once.
    w->page_no()->set_text("");
    w->view_bbox()->push();
    EXPECT_EQ(w->property_list()->row_count(), 2 * 2); // a media box and an empty row per page
    answers.open_answers.push_back({QString::fromStdString(mixed.string())});
    w->PushButton16()->push();
    EXPECT_TRUE(w->property_list()->isVisible());
    EXPECT_EQ(w->property_list()->row_count(), 6 + 2);
    EXPECT_EQ(w->property_list()->cell(6, 0), "Media Box");
    vexa_test::save_screenshot(w->frame(), "pdf_info_boxes_of_a_new_file");
    EXPECT_EQ(answers.messages().size(), 0);

    // A cancelled Select keeps the report: View Page shows it without asking for a file.
    answers.open_answers.push_back({});
    w->PushButton16()->push();
    w->view_page()->push();
    EXPECT_EQ(w->Label11()->text(), note);
    EXPECT_TRUE(w->content()->text().contains("Page Count : 2"));
    w->action_button()->push();
    EXPECT_EQ(answers.messages().size(), 0);
}
