// The manual imposition writer: every sheet of the layout, each page where the layout's
// coordinates put it (read off a rendering), fronts and mirrored backs.
#include "imposition/manual/manual_layout.h"
#include "imposition/manual/manual_writer.h"

#include "nup_writer_test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>

using namespace imposition;
using namespace nup_test;

namespace {

// Layout cells count in millimetres while page boxes and renderings count in points: 320 x 475 mm
// is 907.09 x 1346.46 points.
constexpr double pt_per_mm = 72.0 / 25.4;

// One row's placing, kept as text because the layout's cells are text: an empty string is a cell
// left blank, which is not the same as "0". The flag picks the side of the sheet that is written.
struct placed_case {
    const char* r;
    const char* x;
    const char* y;
    const char* scale;
    bool back;
};

// Builds a layout with one A4 page on sheet 1. load_pages makes the row, which is then replaced
// whole: page, width, height and sheet, followed by the four cells of the case. The sheet size is
// left as a new layout has it.
manual_layout one_page_layout(const placed_case& c)
{
    manual_layout l;
    l.load_pages({{210, 297}});
    l.rows[0] = {"1", "210", "297", "1", c.r, c.x, c.y, c.scale};
    l.back_side = c.back;
    return l;
}

} // namespace

TEST(ManualWriter, NamesFrontAndBackOutputs)
{
    EXPECT_EQ(manual_output_name("/d/brochure.pdf", false), "/d/brochure_manual.pdf");
    EXPECT_EQ(manual_output_name("/d/brochure.pdf", true), "/d/brochure_manual_back.pdf");
    // Only the last extension goes, whatever its case, and the new one is in lower case:
    // "a.pdf.v2.PDF" loses ".PDF" but keeps the ".pdf" inside the name.
    EXPECT_EQ(manual_output_name("/d/a.pdf.v2.PDF", false), "/d/a.pdf.v2_manual.pdf");
}

// Takes the expected place from the layout's own footprint, turns it into points and looks at the
// rendering a few points inside and outside the edges. A page that is shifted, scaled wrongly or
// mirrored the wrong way puts the wrong colour at one of these places.
TEST(ManualWriter, PagesLieWhereTheLayoutPutsThem)
{
    vexa_test::temp_dir dir;
    const auto input = make_input(dir / "a4.pdf", {{a4_w, a4_h}});
    const placed_case cases[] = {
        {"", "10", "310", "1", false},      {"", "10", "310", "1", true},     {"90", "20", "30", "1", false},
        {"90", "20", "30", "1", true},      {"180", "300", "150", "0.5", false}, {"270", "310", "400", "1", false},
        {"", "-50", "310", "1", false},     {"", "-50", "310", "1", true},    {"270", "310", "400", "0.5", true},
    };
    // No sheet size is set on the layout, so these figures must agree with the one a new
    // manual_layout starts with. The media box checks below expect the same size.
    const double sw = 320 * pt_per_mm, sh = 475 * pt_per_mm;
    // Cases for the same side share one output name, so each output has to be read and rendered
    // before the next case replaces it.
    for (const placed_case& c : cases) {
        SCOPED_TRACE(std::string(c.r) + " " + c.x + " " + c.y + (c.back ? " back" : " front"));
        const manual_layout l = one_page_layout(c);
        engine::pdf_engine pdf;
        toolkit::write_result result;
        ASSERT_TRUE(write_manual(l.write_settings(), pdf, toolkit::reporter{}, qpath(input), result)) << result.error.toStdString();
        EXPECT_EQ(result.output, manual_output_name(qpath(input), c.back));
        const page_info info = read_back(result.output.toStdString());
        EXPECT_EQ(info.count, 1);
        EXPECT_NEAR(info.media.right - info.media.left, 907.09, 0.02);
        EXPECT_NEAR(info.media.top - info.media.bottom, 1346.46, 0.02);
        EXPECT_TRUE(qpdf_clean(result.output.toStdString()));

        // The editor's footprint and anchor corner, mirrored for the back, in points.
        const sheet_rect fp = *manual_layout::footprint(l.rows[0]);
        // For an unturned A4 page at X 10 and Y 310 the footprint runs from 10 to 220 mm across,
        // which is 28.35 to 623.62 points.
        double left = fp.left * pt_per_mm, right = fp.right * pt_per_mm;
        double ax = manual_layout::value(c.x) * pt_per_mm;
        if (c.back) {
            // Mirroring swaps the edges: 10 to 220 mm on the front becomes 320 - 220 = 100 to 310
            // mm on the back. Both new values are worked out before either is stored, since the
            // second still needs the old left edge; left stays the smaller one.
            std::tie(left, right) = std::pair(sw - right, sw - left);
            ax = sw - ax;
        }
        // The layout measures down from the top of the sheet and the rendering up from the bottom,
        // so Y 310 mm lies at 475 - 310 = 165 mm, or 467.72 points.
        const double top = sh - fp.top * pt_per_mm, bottom = sh - fp.bottom * pt_per_mm;
        const double ay = sh - manual_layout::value(c.y) * pt_per_mm;
        const image img = render(result.output.toStdString(), 1);
        // The middle is taken of the part that lies on the sheet. With X at -50 the front page
        // runs from -50 to 160 mm, so the sample is at 80 mm; its back runs from 160 to 370 mm, is
        // cut at 320 and is sampled at 240 mm.
        const double cx = std::max(left, 0.0) / 2 + std::min(right, sw) / 2, cy = (top + bottom) / 2;
        EXPECT_TRUE(near(img.at(cx, cy), page_rgb(1)));
        // The paper beside the page can be looked at only where the sheet reaches at least 4
        // points past that edge; a page hanging over the side has none there.
        if (left > 4) {
            EXPECT_TRUE(is_white(img.at(left - 4, cy)));
        }
        if (right < sw - 4) {
            EXPECT_TRUE(is_white(img.at(right + 4, cy)));
        }
        EXPECT_TRUE(is_white(img.at(cx, top + 4)));
        EXPECT_TRUE(is_white(img.at(cx, bottom - 4)));
        // A page that begins left of the sheet has no visible left edge, so the second condition
        // lets it pass: -50 mm is about -142 points.
        EXPECT_TRUE(near(img.at(left + 4, cy), page_rgb(1)) || left + 4 < 0);
        // The marker square sits at the page's lower-left corner, the anchor of the
        // front; on the back the page itself is not mirrored, so the marker is at the
        // footprint's far side from the mirrored anchor.
        if (!c.back) {
            // Steps 5 points from the anchor towards the middle of the page, which lands inside
            // the marker whichever corner of the footprint the anchor is. At X 10 the anchor is at
            // 28.35 and the sample at 33.35 points.
            const double mx = ax + (cx > ax ? 5 : -5), my = ay + (cy > ay ? 5 : -5);
            // With X at -50 the marker lies off the sheet and cannot be seen.
            if (mx > 0) {
                EXPECT_TRUE(is_black(img.at(mx, my)));
            }
        }
    }
}

// The rows use sheets 1, 3 and 2, and sheet 2 has only the row marked "X". All three sheets must
// still come out, the middle one blank, so that sheet 3 keeps its number.
TEST(ManualWriter, WritesEverySheetAndLaterRowsOnTop)
{
    vexa_test::temp_dir dir;
    const auto input = make_a5_input(dir / "a5.pdf", 4);
    manual_layout l;
    l.load_pages(std::vector<page_size_mm>(4, {148, 210}));
    l.rows[0] = {"1", "148", "210", "1", "", "10.00", "300.00", "1"};
    l.rows[1] = {"2", "148", "210", "3", "", "10.00", "300.00", "1"};
    // Page 2 covers 10 to 158 mm across and this page 50 to 198 mm, so they overlap from 50 to 158
    // mm.
    l.rows[2] = {"3", "148", "210", "3", "", "50.00", "300.00", "1"}; // over page 2
    l.rows[3] = {"4", "148", "210", "2", "X", "10.00", "300.00", "1"};
    // The sheet chosen in the layout is the first, yet the writer has to give all three.
    l.sheet_no = "1";
    engine::pdf_engine pdf;
    toolkit::write_result result;
    ASSERT_TRUE(write_manual(l.write_settings(), pdf, toolkit::reporter{}, qpath(input), result));
    ASSERT_EQ(read_back(result.output.toStdString()).count, 3);
    const image sheet2 = render(result.output.toStdString(), 2);
    // This point is about 35 mm from the left and 282 mm from the top, inside the place page 4
    // would take at X 10 and Y 300, so drawing it would show here.
    EXPECT_TRUE(is_white(sheet2.at(100, 1346.46 - 800))); // the oversize row is not drawn
    // The empty sheet's empty content is written without a filter.
    EXPECT_EQ(vexa_test::empty_filtered_streams(result.output.toStdString()), "");
    const image sheet3 = render(result.output.toStdString(), 3);
    const double y = 1346.46 - 250 * pt_per_mm;
    // At 30 mm across only page 2 lies here; at 100 mm both pages do, and the later row, page 3,
    // must be the one seen.
    EXPECT_TRUE(near(sheet3.at(30 * pt_per_mm, y), page_rgb(2)));
    EXPECT_TRUE(near(sheet3.at(100 * pt_per_mm, y), page_rgb(3)));
}

// Both refusals have to come before the output is touched, so a file with known content is put in
// its place first and read again afterwards.
TEST(ManualWriter, RefusesAMissingPageAndKeepsTheOldOutput)
{
    vexa_test::temp_dir dir;
    const auto input = make_a5_input(dir / "a5.pdf", 2);
    const QString out = manual_output_name(qpath(input), false);
    {
        // The inner block closes the file, so its content is on disk before the writer runs.
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    manual_layout l;
    // The row is added by hand because load_pages would make rows only for the pages it is given,
    // and this one must name a page the input lacks.
    l.rows.push_back({"5", "148", "210", "1", "", "10", "300", "1"});
    engine::pdf_engine pdf;
    toolkit::write_result result;
    EXPECT_FALSE(write_manual(l.write_settings(), pdf, toolkit::reporter{}, qpath(input), result));
    EXPECT_EQ(result.error, "The layout names page 5, but a5.pdf has only 2 pages.");
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");

    l.rows.clear();
    // Clearing the rows is not enough: a sheet with no page on it is written blank, so the count
    // must be zero too before there is nothing to write.
    l.sheet_count = 0;
    EXPECT_FALSE(write_manual(l.write_settings(), pdf, toolkit::reporter{}, qpath(input), result));
    EXPECT_EQ(result.error, "The layout has no sheet to write.");
}

// A layout that places no page on its sheets (the file loaded and nothing placed yet, only
// an oversize page given a sheet, or pages put on a sheet without their places) writes its
// sheets blank, each of the sheet's size, and the run says so instead of "Created.".
TEST(ManualWriter, SheetsWithNoPagePlacedAreWrittenBlankAndToldSo)
{
    vexa_test::temp_dir dir;
    const auto input = make_a5_input(dir / "a5.pdf", 3);
    struct blank_case {
        const char* what;
        const char* sheet_no;
        int sheets;
        manual_row first; // empty: the row as loaded
        QStringList warnings;
        QString told;
    };
    // The sentence has a singular and a plural form, so the case with two sheets spells out its
    // own text.
    const QString one_blank = "a5_manual.pdf written with 1 blank sheet: no page is placed on any sheet.";
    const blank_case cases[] = {
        {"the file loaded, nothing placed", "1", 1, {}, {}, one_blank},
        {"a second sheet added, nothing placed", "2", 2, {}, {},
         "a5_manual.pdf written with 2 blank sheets: no page is placed on any sheet."},
        {"only an oversize page on the sheet", "1", 1, {"1", "148", "210", "1", "X", "10.00", "300.00", "1"}, {},
         one_blank},
        {"a page on the sheet without its X", "1", 1, {"1", "148", "210", "1", "", "", "300.00", "1"},
         {"1 page has no place on its sheet and is not drawn (row 1)"}, one_blank},
        {"a page on the sheet without its Y or scale (a row cut short)", "1", 1, {"1", "148", "210", "1", "", "10", "", ""},
         {"1 page has no place on its sheet and is not drawn (row 1)"}, one_blank},
        {"a page on the sheet at no size", "1", 1, {"1", "148", "210", "1", "", "10", "300", ""},
         {"1 page has no size and is not drawn (row 1)"}, one_blank},
    };
    for (const blank_case& c : cases) {
        SCOPED_TRACE(c.what);
        manual_layout loaded;
        loaded.load_pages(std::vector<page_size_mm>(3, {148, 210}));
        loaded.sheet_count = c.sheets;
        loaded.sheet_no = c.sheet_no;
        // A case with an empty page cell keeps the rows as load_pages made them, with nothing
        // placed; otherwise only the first row is replaced.
        if (!c.first[col_page].isEmpty())
            loaded.rows[0] = c.first;
        engine::pdf_engine pdf;
        toolkit::write_result result;
        // The same settings go to the writer and to the sentence about the run, which is made from
        // them and the file name, not from the write result.
        const manual_write_settings settings = loaded.write_settings();
        ASSERT_TRUE(write_manual(settings, pdf, toolkit::reporter{}, qpath(input), result))
            << result.error.toStdString();
        EXPECT_TRUE(result.error.isEmpty());
        // A row marked "X" and rows not yet put on a sheet are left out without a warning; only a
        // row on a sheet that lacks its place or size is named. Where Y and scale are both
        // missing, the missing place is what gets reported.
        EXPECT_EQ(result.warnings, c.warnings);
        EXPECT_FALSE(manual_draws_a_page(settings));
        EXPECT_EQ(manual_written_text(settings, "a5_manual.pdf"), c.told);
        const std::string out = result.output.toStdString();
        const page_info info = read_back(out);
        EXPECT_EQ(info.count, c.sheets);
        EXPECT_NEAR(info.media.right - info.media.left, 907.09, 0.02);
        EXPECT_NEAR(info.media.top - info.media.bottom, 1346.46, 0.02);
        EXPECT_TRUE(qpdf_clean(out));
        EXPECT_EQ(vexa_test::empty_filtered_streams(out), "");
        for (int sheet = 1; sheet <= c.sheets; ++sheet) {
            const image img = render(out, sheet);
            // The grid would catch a page drawn by mistake: at X 10 and Y 300 it would cover 28 to
            // 448 points across and 496 to 1091 up, which takes in the points at 30 and 200 across
            // and 600 up.
            for (const double x : {30.0, 200.0, 450.0, 880.0})
                for (const double y : {30.0, 600.0, 1300.0})
                    EXPECT_TRUE(is_white(img.at(x, y))) << sheet << " at " << x << ", " << y;
        }
    }
}

TEST(ManualWriter, BackOutputLeavesTheFrontOutputInPlace)
{
    vexa_test::temp_dir dir;
    const auto input = make_a5_input(dir / "a5.pdf", 2);
    manual_layout l;
    l.load_pages(std::vector<page_size_mm>(2, {148, 210}));
    l.duplex = true;
    l.rows[0] = {"1", "148", "210", "1", "", "10.00", "220.00", "1"};
    engine::pdf_engine pdf;
    toolkit::write_result front, back;
    ASSERT_TRUE(write_manual(l.write_settings(), pdf, toolkit::reporter{}, qpath(input), front));
    l.back_side = true;
    // The side is switched first and the pages are passed on after the front has been written, so
    // the same layout object serves both runs.
    l.pass_to_backs();
    ASSERT_TRUE(write_manual(l.write_settings(), pdf, toolkit::reporter{}, qpath(input), back));
    // The back has its own name, ending in "_back.pdf", so the second run must not have replaced
    // or removed the first output.
    EXPECT_TRUE(QFile::exists(front.output));
    // Page 2 lies behind page 1: mirrored, x from 320 - 10 - 148 = 162 mm to 310 mm.
    const image img = render(back.output.toStdString(), 1);
    const double y = 1346.46 - 150 * pt_per_mm;
    EXPECT_TRUE(near(img.at(200 * pt_per_mm, y), page_rgb(2)));
    // Without mirroring the page would lie from 10 to 158 mm and cover this point at 100 mm.
    EXPECT_TRUE(is_white(img.at(100 * pt_per_mm, y)));
}

// Three rows have no usable size, through a scale of 0, a negative scale and an empty width, and
// the fourth is sound. The run must succeed, draw the fourth and name the others by their row,
// counted from 1.
TEST(ManualWriter, DrawsNoPageAtNoSizeOrANegativeOneAndSaysWhich)
{
    vexa_test::temp_dir dir;
    const auto input = make_a5_input(dir / "a5.pdf", 2);
    manual_layout l;
    l.load_pages(std::vector<page_size_mm>(2, {148, 210}));
    l.rows[0] = {"1", "148", "210", "1", "", "10", "300", "0"};
    l.rows[1] = {"2", "148", "210", "1", "", "200", "300", "-1"}; // would lie turned, left of and below its anchor
    l.rows.push_back({"1", "", "210", "1", "", "10", "450", "1"});
    l.rows.push_back({"2", "148", "210", "1", "", "160", "220", "1"});
    engine::pdf_engine pdf;
    toolkit::write_result result;
    ASSERT_TRUE(write_manual(l.write_settings(), pdf, toolkit::reporter{}, qpath(input), result));
    EXPECT_EQ(result.warnings, QStringList{"3 pages have no size and are not drawn (row 1, row 2, row 3)"});
    EXPECT_TRUE(qpdf_clean(result.output.toStdString()));
    const image img = render(result.output.toStdString(), 1);
    const double sh = 475 * pt_per_mm;
    // Row 2 drawn at scale -1 would run from 200 back to 52 mm across and from 300 down to 510 mm,
    // which takes in this point at 120 and 400 mm.
    EXPECT_TRUE(is_white(img.at(120 * pt_per_mm, sh - 400 * pt_per_mm)));
    // Row 4 covers 160 to 308 mm across and 10 to 220 mm down, so this point is near its middle.
    EXPECT_TRUE(near(img.at(230 * pt_per_mm, sh - 115 * pt_per_mm), page_rgb(2)));
}

// Rows of a layout file shorter than eight fields load with their last cells empty: a row
// on a sheet without its X or Y is not drawn, as the editor shows it, and is named; the
// pages placed are written and the run is told as created.
TEST(ManualWriter, ARowWithoutItsPlaceIsNotDrawnAndIsNamed)
{
    vexa_test::temp_dir dir;
    const auto input = make_a5_input(dir / "a5.pdf", 3);
    manual_layout l;
    // An empty answer means the text was read. Twelve lines of settings come first, then the rows,
    // parted by "^", with their cells parted by "~". Row 2 stops after its fifth cell, while row 3
    // has all eight but an empty X.
    ASSERT_EQ(l.load_text("320.00\n475.00\n315.00\n450.00\n2.50\n12.50\n0\n0\n0.00\n1.00mm\n0\n1\n"
                          "1~148~210~1~~10~300~1^2~148~210~1~90^3~148~210~1~~~300~1"),
              "");
    engine::pdf_engine pdf;
    toolkit::write_result result;
    const manual_write_settings settings = l.write_settings();
    ASSERT_TRUE(write_manual(settings, pdf, toolkit::reporter{}, qpath(input), result)) << result.error.toStdString();
    EXPECT_EQ(result.warnings, QStringList{"2 pages have no place on their sheets and are not drawn (row 2, row 3)"});
    // One drawn page is enough for the plain sentence; the rows left out are told only through the
    // warnings.
    EXPECT_EQ(manual_written_text(settings, "a5_manual.pdf"), "a5_manual.pdf Created.");
    EXPECT_TRUE(qpdf_clean(result.output.toStdString()));
    ASSERT_EQ(read_back(result.output.toStdString()).count, 1);
    const image img = render(result.output.toStdString(), 1);
    const double sh = 475 * pt_per_mm;
    // Row 3 read with an X of 0 would cover 0 to 148 mm across and 90 to 300 mm down and, being
    // the later row, would hide page 1 here.
    EXPECT_TRUE(near(img.at(80 * pt_per_mm, sh - 200 * pt_per_mm), page_rgb(1)));
    // Page 2 read at X and Y of 0 would cover the top left corner, page 3 page 1.
    for (const auto& [x, y] : {std::pair(100.0, 50.0), std::pair(230.0, 200.0), std::pair(300.0, 400.0)})
        EXPECT_TRUE(is_white(img.at(x * pt_per_mm, sh - y * pt_per_mm))) << x << ", " << y;
}

TEST(ManualWriter, TellsWhichPagesAreDrawnAtTheirRowsSizeNotTheirOwn)
{
    vexa_test::temp_dir dir;
    const auto input = make_a5_input(dir / "a5.pdf", 3);
    manual_layout l;
    l.rows = {
        {"1", "148", "210", "1", "", "10", "220", "1"},
        {"2", "210", "297", "1", "", "10", "470", "0.5"}, // the size of another page, scaled
        {"3", "148.004", "209.996", "2", "90", "10", "10", "1"}, // the page's size, to the table's hundredths
        {"2", "148", "210", "2", "", "160", "300", "1"},
    };
    // The rows are set by hand and use two sheets, so the count is set to match.
    l.sheet_count = 2;
    engine::pdf_engine pdf;
    toolkit::write_result result;
    ASSERT_TRUE(write_manual(l.write_settings(), pdf, toolkit::reporter{}, qpath(input), result));
    EXPECT_EQ(result.warnings, QStringList{"1 page is drawn at its row's size, not its own (row 2)"});
    // As the editor shows it: stretched to 105 x 148.5 mm.
    const image img = render(result.output.toStdString(), 1);
    const double sh = 475 * pt_per_mm;
    // At half its own size page 2 would end at 10 + 74 = 84 mm; at half the row's size it reaches
    // 10 + 105 = 115 mm, so 112 mm tells the two apart.
    EXPECT_TRUE(near(img.at(112 * pt_per_mm, sh - 400 * pt_per_mm), page_rgb(2)));
}

// One page that cannot be placed refuses the whole run, although page 1 could be drawn, and the
// output already there keeps its content.
TEST(ManualWriter, RefusesAPageTurnedByNoQuarterTurnAndKeepsTheOldOutput)
{
    vexa_test::temp_dir dir;
    const QString input = QString::fromStdString((dir / "odd.pdf").string());
    {
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(vexa_test::classic_pdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Rotate 45 >>"})));
    }
    const QString out = manual_output_name(input, false);
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    manual_layout l;
    // The sizes are those of the pages themselves, 300 x 400 points being 105.83 x 141.11 mm, so
    // the turn of page 2 is the only thing wrong with the layout.
    l.rows = {{"1", "105.83", "141.11", "1", "", "10", "200", "1"}, {"2", "105.83", "141.11", "1", "", "150", "200", "1"}};
    engine::pdf_engine pdf;
    toolkit::write_result result;
    EXPECT_FALSE(write_manual(l.write_settings(), pdf, toolkit::reporter{}, input, result));
    EXPECT_EQ(result.error, "Page 2 of odd.pdf is turned by 45 degrees, which is no quarter turn: it cannot be placed.");
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}
