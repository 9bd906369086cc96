// What the viewer measures, apart from its window: content margins on a picture, the
// angle between two points and the angle the table keeps, white and inked bands, the
// margin ranges, and the margin file.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "pdftools/view_measure.h"

namespace {

using namespace pdftools;

// A new QImage has undefined pixels, so it has to be filled before anything is drawn or measured.
QImage white_picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::white);
    return image;
}

TEST(ViewMeasure, MarginsAreTheWhiteAroundAnyNonWhitePixel)
{
    // The expected values stand in the order left, right, top, bottom, content. For the single
    // pixel at column 30, row 20 of a 100 x 80 picture, right is 100 - 30 - 1 = 69 and bottom is
    // 80 - 20 - 1 = 59.
    struct scan_case {
        const char* what;
        QRect content; // in a 100 x 80 picture
        QColor colour;
        pixel_margins expected;
    };
    const scan_case cases[] = {
        {"one pixel", {30, 20, 1, 1}, Qt::black, {30, 69, 20, 59, true}},
        {"a block", {10, 5, 50, 40}, Qt::red, {10, 40, 5, 35, true}},
        {"a light grey rule counts as content", {0, 78, 100, 1}, QColor(200, 200, 200), {0, 0, 78, 1, true}},
        {"nearly white counts too", {99, 0, 1, 80}, QColor(255, 255, 254), {99, 0, 0, 0, true}},
        {"content touching every edge", {0, 0, 100, 80}, Qt::blue, {0, 0, 0, 0, true}},
    };
    for (const scan_case& c : cases) {
        QImage image = white_picture(100, 80);
        // The temporary painter is destroyed at the end of this statement, so the drawing is
        // finished before the scan reads the picture.
        QPainter(&image).fillRect(c.content, c.colour);
        const pixel_margins m = scan_margins(image);
        EXPECT_EQ(m.left, c.expected.left) << c.what;
        EXPECT_EQ(m.right, c.expected.right) << c.what;
        EXPECT_EQ(m.top, c.expected.top) << c.what;
        EXPECT_EQ(m.bottom, c.expected.bottom) << c.what;
        EXPECT_TRUE(m.content) << c.what;
    }
    // Without content all four margins are 0, not the full 40 pixels; the content flag is what
    // tells this page from one inked to its edges.
    const pixel_margins blank = scan_margins(white_picture(40, 40));
    EXPECT_FALSE(blank.content);
    EXPECT_EQ(blank.left + blank.right + blank.top + blank.bottom, 0) << "a white page has no margin to keep";
}

TEST(ViewMeasure, AnglesRunFromPointOneToPointTwoAllRoundTheCircle)
{
    // Angles are in degrees from 0 up to 360 and grow from the x axis towards positive y. In the
    // last case the steps are the square root of 3 across and 1 up in y, whose angle is 30.
    struct angle_case {
        double x1, y1, x2, y2, expected;
    };
    const angle_case cases[] = {
        {0, 0, 10, 0, 0},     {0, 0, 10, 10, 45},   {0, 0, 0, 10, 90},
        {0, 0, -10, 10, 135}, {0, 0, -10, 0, 180},  {0, 0, -10, -10, 225},
        {0, 0, 0, -10, 270},  {0, 0, 10, -10, 315}, {5, 5, 5 + std::sqrt(3.0), 6, 30},
    };
    for (const angle_case& c : cases)
        EXPECT_NEAR(angle_between(c.x1, c.y1, c.x2, c.y2), c.expected, 0.01)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    EXPECT_EQ(angle_between(3, 3, 3, 3), 0) << "no direction between one point";
}

TEST(ViewMeasure, TheStoredAngleTurnsTheLineToItsNearestAxis)
{
    // A slope of 1 in 10 is 5.71 degrees. The result is the turn that brings the line onto the
    // closest axis: 0 - 5.71 = -5.71, then 360 - 354.29 = 5.71, then 90 - 84.29 = 5.71 for the
    // steep line.
    EXPECT_NEAR(stored_angle(0, 0, 10, 1, 5.71), -5.71, 1e-9) << "nearly horizontal, rising";
    EXPECT_NEAR(stored_angle(0, 1, 10, 0, 354.29), 5.71, 1e-9) << "nearly horizontal, falling";
    EXPECT_NEAR(stored_angle(0, 0, 1, 10, 84.29), 5.71, 1e-9) << "nearly vertical";
}

TEST(ViewMeasure, BandsAreCountedInWholeColumnsAndRows)
{
    // 100 x 60 white, a black block from column 20 to 39 and row 10 to 29, another from
    // column 70 to 79 and row 40 to 49.
    QImage image = white_picture(100, 60);
    {
        // The inner block ends the painter before the picture is measured.
        QPainter p(&image);
        p.fillRect(QRect(20, 10, 20, 20), Qt::black);
        p.fillRect(QRect(70, 40, 10, 10), Qt::black);
    }
    const QRgb white = qRgb(255, 255, 255);
    // The width counts the neighbouring columns that are white from top to bottom, the height the
    // rows that are white from side to side. Here these are columns 0 to 19 and rows 0 to 9; in
    // the gutter, columns 40 to 69 and rows 30 to 39.
    EXPECT_EQ(band_of_colour(image, 5, 5, white), QSize(20, 10)) << "the left margin and the top margin";
    EXPECT_EQ(band_of_colour(image, 50, 35, white), QSize(30, 10)) << "the gutter between the blocks";
    EXPECT_EQ(band_of_colour(image, 25, 15, white), QSize(0, 0)) << "inside ink: no white band";
    // The width covers the inked columns 20 to 39. The height runs from the first inked row to the
    // last, so the white rows 30 to 39 between the blocks are included: 49 - 10 + 1 = 40.
    EXPECT_EQ(inked_block(image, 25, 15), QSize(20, 40)) << "ink from row 10 to row 49 over the whole width";
    EXPECT_EQ(inked_block(image, 5, 15).width(), 0) << "a wholly white column";
    // With no ink on one side of the click, the height runs from the ink to the clicked row.
    EXPECT_EQ(inked_block(image, 25, 55).height(), 46) << "below the ink: rows 10 to 55";
    EXPECT_EQ(inked_block(image, 25, 5).height(), 45) << "above the ink: rows 5 to 49";
    EXPECT_EQ(inked_block(white_picture(100, 60), 25, 30).height(), 0) << "no ink at all";
}

TEST(ViewMeasure, RangesComeFromTheListTextsOfTheChosenPages)
{
    const QList<QStringList> rows = {
        {"1", "10.00", "5.00", "7.00", "3.00", "TOP CENTRE", ""},
        {"2", "12.00", "4.00", "9.00", "1.00", "TOP CENTRE", ""},
        {"3", "8.00", "6.00", "0", "2.00", "TOP CENTRE", ""},
    };
    // The second argument chooses the pages: 2 takes all, 0 the odd and 1 the even ones. Cells 1
    // to 4 of a row become indexes 0 to 3 of the range, so index 0 spans 8.00 to 12.00 here.
    const margin_range all = range_of(rows, 2);
    EXPECT_EQ(all.minimum[0], 8);
    EXPECT_EQ(all.maximum[0], 12);
    EXPECT_EQ(all.minimum[2], 0) << "a \"0\" cell pulls the minimum down";
    const margin_range odd = range_of(rows, 0);
    EXPECT_EQ(odd.maximum[0], 10);
    EXPECT_EQ(odd.minimum[3], 2);
    const margin_range even = range_of(rows, 1);
    EXPECT_EQ(even.minimum[1], 4);
    EXPECT_EQ(even.maximum[1], 4);
    // Page 1 alone has no even page, and an empty choice gives 0.
    const margin_range none = range_of(rows.mid(0, 1), 1);
    EXPECT_EQ(none.maximum[0], 0);
}

TEST(ViewMeasure, TheMarginFileHoldsThePathThenRowsOfCells)
{
    const QList<QStringList> rows = {
        {"1", "12.50", "12.50", "10.00", "8.00", "TOP CENTRE", ""},
        {"2", "0", "0", "0", "0", "TOP CENTRE", ""},
    };
    // The path ends with CRLF, rows are joined by ~ and cells by ^. The trailing ^ comes from the
    // empty seventh cell.
    const QString text = margin_file_text("/jobs/leaflet.pdf", rows, "mm");
    EXPECT_EQ(text, "/jobs/leaflet.pdf\r\n1^12.50mm^12.50mm^10.00mm^8.00mm^TOP CENTRE^~2^0mm^0mm^0mm^0mm^TOP CENTRE^")
        << "each margin with the unit it is in";
    const margin_file back = read_margin_file_text(text, "mm");
    EXPECT_EQ(back.document, "/jobs/leaflet.pdf");
    EXPECT_EQ(back.rows, rows) << "read in the unit it was written in: the same texts";

    // Read while another unit is preferred, the margins are converted into it.
    const margin_file inches = read_margin_file_text(text, "in");
    // Converted margins are rounded to two decimals: 12.50 / 25.4 gives 0.49 and 8.00 / 25.4 gives
    // 0.31. Conversion also rewrites "0" as "0.00", while reading in the same unit keeps the text.
    EXPECT_EQ(inches.rows[0].mid(1, 4), (QStringList{"0.49", "0.49", "0.39", "0.31"}));
    EXPECT_EQ(inches.rows[1].mid(1, 4), (QStringList{"0.00", "0.00", "0.00", "0.00"}));
    // A file written without units is read in the preferred unit, as it stands.
    const margin_file older = read_margin_file_text("/jobs/leaflet.pdf\r\n1^12.50^3^10.00^8.00^NONE^", "in");
    EXPECT_EQ(older.rows[0], (QStringList{"1", "12.50", "3", "10.00", "8.00", "NONE", ""}));

    const margin_file short_rows = read_margin_file_text("a.pdf\n1^2^3", "mm");
    EXPECT_EQ(short_rows.document, "a.pdf") << "a bare line feed ends the first line too";
    ASSERT_EQ(short_rows.rows.size(), 1);
    // A row with too few cells is filled up with empty ones to seven, so every column of the table
    // has a text.
    EXPECT_EQ(short_rows.rows[0], (QStringList{"1", "2", "3", "", "", "", ""}));
    // A path with nothing after it gives no rows, not one empty row.
    EXPECT_TRUE(read_margin_file_text("a.pdf\r\n", "mm").rows.isEmpty());
}

TEST(ViewMeasure, PixelsBecomeThePreferredUnitAtThePicturesResolution)
{
    // The conversion reads this program-wide setting, so it is set before each group of checks.
    core::pref_unit = "mm";
    // Pixels divided by the resolution are inches: 124 / 150 * 25.4 is about 21.0 mm. In points,
    // 300 pixels at 300 per inch are one inch, or 72.
    EXPECT_NEAR(pixels_to_unit(124, 150), 21.0, 0.005);
    EXPECT_NEAR(pixels_to_unit(1240, 150), 209.97, 0.005);
    core::pref_unit = "pt";
    EXPECT_NEAR(pixels_to_unit(300, 300), 72, 1e-9);
    EXPECT_EQ(pixels_to_unit(10, 0), 0) << "no resolution, no length";
    // The setting outlives the test, so it is put back to mm for whatever runs next in the same
    // process.
    core::pref_unit = "mm";
}

} // namespace
