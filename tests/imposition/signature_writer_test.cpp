// The signature writer end to end: outputs rendered and probed, qpdf --check clean.
#include "imposition/signature/signature_writer.h"
#include "nup_writer_test_support.h"
#include "signature_test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cstring>

using namespace imposition;
using namespace nup_test;
using signature_test::with_template;

namespace {

// Page `page` lies in the cell at (x, y) of cw x ch turned by `turn`: the cell shows the
// page's colour and the page's corner marker where the turn takes its lower-left corner.
void expect_cell(const image& img, double x, double y, double cw, double ch, int page, int turn, const char* where)
{
    SCOPED_TRACE(std::string(where) + " page " + std::to_string(page) + " turn " + std::to_string(turn));
    EXPECT_TRUE(near(img.at(x + cw / 2, y + ch / 2), page_rgb(page)));
    double mx = x + 10, my = y + 10;
    if (turn == 90)
        mx = x + cw - 10;
    if (turn == 180) {
        mx = x + cw - 10;
        my = y + ch - 10;
    }
    if (turn == 270)
        my = y + ch - 10;
    EXPECT_TRUE(is_black(img.at(mx, my)));
    // The opposite corner holds no marker.
    EXPECT_FALSE(is_black(img.at(2 * x + cw - mx, 2 * y + ch - my)));
}

void expect_empty_cell(const image& img, double x, double y, double cw, double ch)
{
    EXPECT_TRUE(is_white(img.at(x + cw / 2, y + ch / 2)));
}

struct answering_reporter : recording_reporter {
    std::vector<QString> warnings, questions;
    bool answer = true;
    bool progress_shown = false;
    answering_reporter()
    {
        progress = [this](qint64, qint64, bool visible) { progress_shown = progress_shown || visible; };
        warning = [this](const QString& t) { warnings.push_back(t); };
        ask_yes_no = [this](const QString& q) {
            questions.push_back(q);
            return answer;
        };
    }
};

// A plate of 200 x 250 mm, the sheet 20 mm above its foot, a 12 mm gripper.
void on_plate(signature_settings& s)
{
    s.plate_names = 1;
    s.pl_x = 200; // mm
    s.pl_y = 250;
    s.pl_o = 20;
    s.pl_g = 12;
}

class signature_writer_test : public ::testing::Test {
protected:
    vexa_test::temp_dir dir;
    engine::pdf_engine pdf;
};

} // namespace

TEST_F(signature_writer_test, s1_eight_portrait_sixteen_a5_pages)
{
    const auto in = make_a5_input(dir / "book.pdf", 16);
    signature_settings s = with_template(signature_test::portrait_8);
    s.sh_wd = 907.09;
    s.sh_ht = 1346.46;
    s.sec_color = "0 0 0 1";
    answering_reporter report;
    signature_result r;
    ASSERT_TRUE(write_signature(s, pdf, report, qpath(in), r)) << r.error.toStdString();
    EXPECT_EQ(r.output, qpath(dir / "book_signature.pdf"));
    EXPECT_EQ(r.sheets, 4);
    EXPECT_EQ(report.stages, (std::vector<QString>{"Reading page sizes.", "Laying out pages.", "Wrting Imposed PDF"}));
    EXPECT_FALSE(report.progress_shown); // the run shows stages, never a progress count
    const auto out = dir / "book_signature.pdf";
    EXPECT_TRUE(qpdf_clean(out));
    const page_info info = read_back(out);
    EXPECT_EQ(info.count, 4);
    EXPECT_NEAR(info.media.width(), 1346.46, 0.01);
    EXPECT_NEAR(info.media.height(), 907.09, 0.01);

    const double cw = 595.28, ch = 419.53;
    const double xs[2] = {77.95, 673.23}, ys[2] = {34.015, 453.545};
    const int pages[4][4] = {{1, 4, 8, 5}, {3, 2, 6, 7}, {9, 12, 16, 13}, {11, 10, 14, 15}};
    for (int side = 0; side < 4; ++side) {
        const image img = render(out, side + 1);
        ASSERT_GT(img.width, 0);
        for (int i = 0; i < 4; ++i)
            expect_cell(img, xs[i % 2], ys[i / 2], cw, ch, pages[side][i], i % 2 == 0 ? 270 : 90, "S-1");
        const std::string text = page_text(out, side + 1);
        const char* job[4] = {"book.pdf Plate : 1 Front", "book.pdf Plate : 1 Back", "book.pdf Plate : 2 Front",
                              "book.pdf Plate : 2 Back"};
        EXPECT_NE(text.find(job[side]), std::string::npos) << text;
        if (side == 0) {
            EXPECT_NE(text.find("Form 1"), std::string::npos);
        }
        if (side == 2) {
            EXPECT_NE(text.find("Form 2"), std::string::npos);
        }
    }
    // The collating bars, 8.5 pt across the spine (y 453.545), step along it: section 1
    // over the first 34.02 pt of the cell, section 2 over the next. (Probed just above
    // the spine, clear of the pages' corner markers.)
    const image first = render(out, 1, 72), third = render(out, 3, 72);
    EXPECT_TRUE(is_black(first.at(77.95 + 17, 456.5)));
    EXPECT_FALSE(is_black(first.at(77.95 + 51, 456.5)));
    EXPECT_TRUE(is_black(third.at(77.95 + 51, 456.5)));
    EXPECT_FALSE(is_black(third.at(77.95 + 17, 456.5)));
}

namespace {

// The glyphs a page draws, in order, wherever they stand (beyond the page box too).
std::string glyphs_drawn(const std::filesystem::path& pdf, int page)
{
    const std::string trace = vexa_test::run_command({"mutool", "trace", pdf.string(), std::to_string(page)}).output;
    std::string text;
    for (std::size_t at = trace.find("unicode=\""); at != std::string::npos; at = trace.find("unicode=\"", at + 1))
        text += trace.substr(at + 9, trace.find('"', at + 9) - at - 9);
    return text;
}

} // namespace

TEST_F(signature_writer_test, s2_sixteen_portrait_with_the_window_defaults)
{
    const auto in = make_input(dir / "a4.pdf", std::vector<page_def>(16, page_def{a4_w, a4_h, 0}));
    const signature_settings s = with_template(signature_test::portrait_16);
    answering_reporter report;
    signature_result r;
    ASSERT_TRUE(write_signature(s, pdf, report, qpath(in), r)) << r.error.toStdString();
    const auto out = dir / "a4_signature.pdf";
    EXPECT_TRUE(qpdf_clean(out));
    const page_info info = read_back(out);
    EXPECT_EQ(info.count, 2);
    EXPECT_NEAR(info.media.width(), 2392.44, 0.01);
    EXPECT_NEAR(info.media.height(), 1695.10, 0.01);
    const double xs[4] = {5.66, 600.94, 1196.22, 1791.50}, ys[2] = {5.66, 847.55};
    const int pages[2][8] = {{4, 13, 16, 1, 5, 12, 9, 8}, {2, 15, 14, 3, 7, 10, 11, 6}};
    for (int side = 0; side < 2; ++side) {
        const image img = render(out, side + 1, 18);
        for (int i = 0; i < 8; ++i)
            expect_cell(img, xs[i % 4], ys[i / 4], a4_w, a4_h, pages[side][i], i < 4 ? 0 : 180, "S-2");
    }
    // The section colour "None" strokes no collating bar: page 1's spine edge keeps its
    // colour (a bar in no ink would paint it white).
    const image side1 = render(out, 1, 72);
    EXPECT_TRUE(near(side1.at(1791.5 + 2, 5.66 + 32), page_rgb(1)));
    const std::string text = page_text(out, 1);
    EXPECT_NE(text.find("Form 1"), std::string::npos);
    // The job description stands beyond the sheet sized from the grid: written all the
    // same, though no reader of the page finds it there.
    EXPECT_EQ(text.find("Plate :"), std::string::npos);
    EXPECT_NE(glyphs_drawn(out, 1).find("Plate"), std::string::npos);
}

// Mark colours of "None", "Gradient" and "Random" stroke nothing: no collating bar paints
// the spine white and no cut mark cuts white into the pages' corners.
TEST_F(signature_writer_test, mark_colours_that_draw_no_marks)
{
    const auto in = make_a5_input(dir / "book.pdf", 16);
    for (const char* colour : no_mark_colours) {
        SCOPED_TRACE(colour);
        signature_settings s = with_template(signature_test::portrait_8);
        s.sh_wd = 907.09;
        s.sh_ht = 1346.46;
        s.sec_color = s.cut_mark_color = colour;
        s.draw_sheet = true;
        s.bleed = 3;
        s.bleed_length = 10;
        s.bleed_offset = -5; // the marks begin 5 pt inside the pages
        answering_reporter report;
        signature_result r;
        ASSERT_TRUE(write_signature(s, pdf, report, qpath(in), r)) << r.error.toStdString();
        const auto out = dir / "book_signature.pdf";
        EXPECT_TRUE(qpdf_clean(out));
        const image img = render(out, 1, 144);
        EXPECT_FALSE(img.white_within(77.95 + 5, 77.95 + 60, 454, 460)) << "the spine";
        EXPECT_FALSE(img.white_within(78.45, 88, 34.5, 44)) << "the lower-left page's corner";
        EXPECT_FALSE(img.white_within(1258.5, 1268, 863, 872.5)) << "the upper-right page's corner";
        EXPECT_NE(page_text(out, 1).find("Form 1"), std::string::npos) << "the form label stays";
    }
}

TEST_F(signature_writer_test, odd_section_then_last)
{
    const auto in = make_input(dir / "long.pdf", std::vector<page_def>(100, page_def{100, 140, 0}));
    signature_settings s = with_template(signature_test::portrait_16);
    s.odd_section = "M";
    answering_reporter report;
    signature_result r;
    ASSERT_TRUE(write_signature(s, pdf, report, qpath(in), r)) << r.error.toStdString();
    EXPECT_EQ(report.warnings,
              (std::vector<QString>{"Warning : 4 pages in Section number 4",
                                    "Inner cut marks left out on 240 page edges: the gap and bleed there are narrower "
                                    "than the marks' offset and length."}));
    EXPECT_EQ(r.sheets, 12);
    ASSERT_TRUE(r.last_sec_start);
    EXPECT_EQ(*r.last_sec_start, 48);
    EXPECT_TRUE(qpdf_clean(dir / "long_signature.pdf"));

    s.last_section = true;
    signature_result last;
    ASSERT_TRUE(write_signature(s, pdf, report, qpath(in), last, {}, 96));
    EXPECT_EQ(last.output, qpath(dir / "long_last_signature.pdf"));
    EXPECT_EQ(last.sheets, 2);
    const auto out = dir / "long_last_signature.pdf";
    EXPECT_TRUE(qpdf_clean(out));
    // Side 1's bottom row holds section pages 4 13 16 1: input pages 100 and 97 are
    // placed, 109 and 112 do not exist and leave their cells empty.
    const image img = render(out, 1);
    const double m = 5.66;
    expect_cell(img, m, m, 100, 140, 100, 0, "last");
    expect_empty_cell(img, m + 100, m, 100, 140);
    expect_empty_cell(img, m + 200, m, 100, 140);
    expect_cell(img, m + 300, m, 100, 140, 97, 0, "last");
}

TEST_F(signature_writer_test, pages_turned_by_their_own_rotation_stand_upright)
{
    // Stored 200 x 140 and turned 90 or 270: both are seen as 140 x 200 portrait pages.
    std::vector<page_def> defs;
    for (int i = 0; i < 8; ++i)
        defs.push_back({200, 140, i % 2 == 0 ? 90 : 270});
    const auto in = make_input(dir / "turned.pdf", defs);
    signature_settings s = with_template(signature_test::landscape_8);
    s.cut_marks = false;
    answering_reporter report;
    signature_result r;
    ASSERT_TRUE(write_signature(s, pdf, report, qpath(in), r)) << r.error.toStdString();
    const auto out = dir / "turned_signature.pdf";
    const page_info info = read_back(out);
    EXPECT_NEAR(info.media.width(), 280, 0.01);
    EXPECT_NEAR(info.media.height(), 400, 0.01);
    // "8 Landscape" side 1: 8 1 upright below, 5 4 turned half a turn above.
    const image img = render(out, 1, 72);
    expect_cell(img, 0, 0, 140, 200, 8, 0, "turned");
    expect_cell(img, 140, 0, 140, 200, 1, 0, "turned");
    expect_cell(img, 0, 200, 140, 200, 5, 180, "turned");
    expect_cell(img, 140, 200, 140, 200, 4, 180, "turned");
}

TEST_F(signature_writer_test, refusals_leave_no_output)
{
    std::vector<page_def> defs(8, page_def{100, 140, 0});
    defs[3].width = 120;
    const auto mixed = make_input(dir / "mixed.pdf", defs);
    answering_reporter report;
    signature_result r;
    EXPECT_FALSE(write_signature(with_template(signature_test::portrait_8), pdf, report, qpath(mixed), r));
    EXPECT_EQ(r.error, signature_size_message());
    EXPECT_FALSE(std::filesystem::exists(dir / "mixed_signature.pdf"));

    // Blank pages: declined, nothing is written; accepted, the last section is completed.
    const auto short_in = make_input(dir / "short.pdf", std::vector<page_def>(20, page_def{100, 140, 0}));
    signature_settings s = with_template(signature_test::portrait_16);
    s.add_blanks = true;
    report.answer = false;
    EXPECT_FALSE(write_signature(s, pdf, report, qpath(short_in), r));
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(report.questions, (std::vector<QString>{"Add 12 blank pages and proceed ?"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "short_signature.pdf"));
    report.answer = true;
    ASSERT_TRUE(write_signature(s, pdf, report, qpath(short_in), r));
    EXPECT_EQ(read_back(dir / "short_signature.pdf").count, 4);
    const std::size_t files = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    EXPECT_EQ(files, 3u); // the two inputs and the one output: no temporary file left
}

// The page is the plate, the sheet centred across it 20 mm above its foot. A plate
// narrower than the sheet carries it all the same, the sheet overhanging both edges
// equally; the pages the plate's edges cut are told.
TEST_F(signature_writer_test, plate_colour_bar_and_plate_text)
{
    const auto in = make_input(dir / "p.pdf", std::vector<page_def>(8, page_def{100, 140, 0}));
    const struct {
        double plate_mm, plate_w;
        QString told;
    } cases[] = {
        {200, 566.93, {}},
        {60, 170.08, "8 pages lie partly outside the plate"}, // the sheet is 211.32 wide
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plate_mm);
        answering_reporter report;
        signature_result r;
        signature_settings s = with_template(signature_test::landscape_8);
        on_plate(s);
        s.pl_x = c.plate_mm;
        s.plate_desc = "PLATE [filename] [section]";
        s.plate_desc_size = 10;
        ASSERT_TRUE(write_signature(s, pdf, report, qpath(in), r)) << r.error.toStdString();
        const auto told = std::find_if(report.warnings.begin(), report.warnings.end(),
                                       [](const QString& w) { return w.endsWith("outside the plate"); });
        EXPECT_EQ(told == report.warnings.end() ? QString() : *told, c.told);
        const auto out = dir / "p_signature.pdf";
        EXPECT_TRUE(qpdf_clean(out));
        const page_info info = read_back(out);
        EXPECT_NEAR(info.media.width(), c.plate_w, 0.01);
        EXPECT_NEAR(info.media.height(), 708.66, 0.01);
        const std::string text = page_text(out, 1);
        EXPECT_NE(text.find("PLATE p.pdf [section]"), std::string::npos) << text;
        // The cyan patch: the sheet's middle less 20 mm, 34.02 below the sheet, which is
        // centred across the plate 20 mm (56.69) above its foot.
        const double sheet_w = 200 + 2 * 5.66;
        const double sheet_x = (c.plate_w - sheet_w) / 2;
        const image img = render(out, 1, 72);
        const rgb cyan = img.at(sheet_x + sheet_w / 2 - 56.69 + 3, 56.69 - 34.02 + 25);
        EXPECT_TRUE(cyan[0] < 80 && cyan[1] > 120 && cyan[2] > 180) << cyan[0] << " " << cyan[1] << " " << cyan[2];
        const rgb black = img.at(sheet_x + sheet_w / 2 + 56.69 - 3, 56.69 - 34.02 + 25);
        EXPECT_TRUE(is_black(black)) << black[0] << " " << black[1] << " " << black[2];
    }
}

// The file's name goes in first, so markers that the name holds are filled in as well.
TEST_F(signature_writer_test, markers_in_the_file_name)
{
    const auto in = make_input(dir / "f[pagefb].pdf", std::vector<page_def>(8, page_def{100, 140, 0}));
    signature_settings s = with_template(signature_test::landscape_8);
    on_plate(s);
    s.plate_desc = "PLATE [filename] [pageof]";
    s.plate_desc_size = 10;
    answering_reporter report;
    signature_result r;
    ASSERT_TRUE(write_signature(s, pdf, report, qpath(in), r)) << r.error.toStdString();
    const auto out = dir / "f[pagefb]_signature.pdf";
    EXPECT_NE(page_text(out, 1).find("PLATE f1 Front.pdf 1 of 2"), std::string::npos) << page_text(out, 1);
    EXPECT_NE(page_text(out, 2).find("PLATE f1 Back.pdf 2 of 2"), std::string::npos) << page_text(out, 2);
}

// Without a plate the plate description still goes on every side, 1.2 sizes below the
// sheet's foot (the registration circles' middle when they are drawn): written even where
// it stands wholly below the page, it shows where it reaches onto the page.
TEST_F(signature_writer_test, plate_text_without_a_plate)
{
    const auto in = make_input(dir / "q.pdf", std::vector<page_def>(8, page_def{100, 140, 0}));
    struct row {
        bool r_mark;
        double size;
        bool shown;
    };
    const row rows[] = {{true, 2, true}, {false, 2, false}, {true, 36, false}, {false, 36, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.r_mark) + " " + std::to_string(r.size));
        signature_settings s = with_template(signature_test::landscape_8);
        s.r_mark = r.r_mark;
        s.plate_desc = "PLATETEXT [pagefb]";
        s.plate_desc_size = r.size;
        answering_reporter report;
        signature_result res;
        ASSERT_TRUE(write_signature(s, pdf, report, qpath(in), res)) << res.error.toStdString();
        const auto out = dir / "q_signature.pdf";
        EXPECT_TRUE(qpdf_clean(out));
        for (int page : {1, 2}) {
            const std::string text = page_text(out, page);
            const std::string want = page == 1 ? "PLATETEXT 1 Front" : "PLATETEXT 1 Back";
            EXPECT_EQ(text.find(want) != std::string::npos, r.shown) << text;
            EXPECT_NE(glyphs_drawn(out, page).find(want), std::string::npos);
        }
    }
}

// The job text's three places: up the sheet right of the block (no gaps), across the
// row gap ending 5 mm inside the block (a vertical gap), up the sheet's middle (only a
// horizontal gap). Read back as word boxes (pdftotext -bbox: y from the page's top).
TEST_F(signature_writer_test, job_text_places)
{
    const auto in = make_input(dir / "j.pdf", std::vector<page_def>(8, page_def{100, 140, 0}));
    struct row {
        double h_gap, v_gap;
        bool turned;
    };
    // "8 Landscape", no cut marks: the sheet is the block of 200 x 280 (plus gaps).
    const row rows[] = {
        {0, 0, true},   // right of the block: beyond a sheet sized from it, written all the same
        {0, 20, false}, // across the row gap, ending 5 mm inside the block's right edge
        {20, 0, true},  // up the middle
    };
    for (const row& r : rows) {
        signature_settings s = with_template(signature_test::landscape_8);
        s.cut_marks = false;
        s.h_gap = r.h_gap;
        s.v_gap = r.v_gap;
        s.job_desc = "JOBTEXT";
        s.job_desc_size = 6;
        answering_reporter report;
        signature_result res;
        ASSERT_TRUE(write_signature(s, pdf, report, qpath(in), res)) << res.error.toStdString();
        const auto out = dir / "j_signature.pdf";
        const std::string bbox =
            vexa_test::run_command({"pdftotext", "-bbox", "-f", "1", "-l", "1", out.string(), "-"}).output;
        const auto at = bbox.find(">JOBTEXT<");
        if (r.h_gap == 0 && r.v_gap == 0) {
            EXPECT_EQ(at, std::string::npos) << bbox;
            EXPECT_NE(glyphs_drawn(out, 1).find("JOBTEXT"), std::string::npos);
            continue;
        }
        ASSERT_NE(at, std::string::npos) << bbox;
        const std::string word = bbox.substr(bbox.rfind("<word", at), at - bbox.rfind("<word", at));
        const auto value = [&](const char* key) {
            const auto k = word.find(std::string(key) + "=\"");
            return std::stod(word.substr(k + std::strlen(key) + 2));
        };
        const double page_h = r.v_gap > 0 ? 300 : 280;
        if (!r.turned) {
            EXPECT_NEAR(value("xMax"), 200 - 14.17, 1.0) << word;
            // The text's top stands on the gap's centre line.
            EXPECT_NEAR(value("yMin"), page_h - 150, 2.0) << word;
        } else {
            // Running up the page just right of the middle, its foot 5 mm above the block.
            EXPECT_NEAR(value("xMin"), 110, 1.5) << word;
            EXPECT_NEAR(value("yMax"), page_h - 14.17, 1.5) << word;
        }
    }
}
