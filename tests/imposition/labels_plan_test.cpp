// The label layout worked out before anything is written: rows, alignments, lanes,
// registration and cut marks, and the lists it refuses.
#include "imposition/labels/labels_plan.h"

#include "labels_test_support.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <tuple>

using imposition::design_size;
using imposition::label_alignment;
using imposition::label_mark;
using imposition::label_plan;
using imposition::labels_settings;
using imposition::mark_location;
using imposition::plan_labels;

namespace {

// Design A 50 x 30 mm twice, design B 40 x 70 mm once; sheet 320 x 475 mm, gutters 3 and
// 5 mm, bottom margin 10 mm.
const design_size a{141.73, 85.04};
const design_size b{113.39, 198.43};

labels_settings lbl(label_alignment align = label_alignment::centre)
{
    return labels_test::lbl_settings("a.pdf", "b.pdf", align);
}

// The labels of design `d` in `plan`.
std::vector<imposition::placed_label> of_design(const label_plan& plan, std::size_t d)
{
    std::vector<imposition::placed_label> out;
    for (const auto& l : plan.labels)
        if (l.design == d)
            out.push_back(l);
    return out;
}

constexpr double eps = 0.011;

TEST(LabelsPlan, CentredRowsFollowTheSheetHeight)
{
    const label_plan plan = plan_labels(lbl(), {a, b});
    ASSERT_TRUE(plan.ok()) << plan.error.toStdString();
    EXPECT_NEAR(plan.row_width, 413.85, eps);
    EXPECT_NEAR(imposition::labels_total_width(lbl(), {a, b}), 146.00, 1e-9);
    EXPECT_EQ(plan.rows, 6); // a seventh row would need 1544.89 of 1346.46
    EXPECT_NEAR(plan.page_width, 907.09, 1e-9);
    EXPECT_NEAR(plan.page_height, 1332.29, eps);
    ASSERT_EQ(plan.labels.size(), 18u);
    EXPECT_TRUE(plan.marks.empty());
    for (std::int64_t r = 0; r < 6; ++r) {
        const double y0 = 35.43 + 212.6 * static_cast<double>(r);
        const auto& a1 = plan.labels[static_cast<std::size_t>(3 * r)];
        const auto& a2 = plan.labels[static_cast<std::size_t>(3 * r + 1)];
        const auto& b1 = plan.labels[static_cast<std::size_t>(3 * r + 2)];
        EXPECT_EQ(a1.row, r);
        EXPECT_NEAR(a1.x, 246.62, eps);
        EXPECT_NEAR(a1.y, y0 + 56.695, eps);
        EXPECT_NEAR(a2.x, 246.62 + 150.23, eps);
        EXPECT_NEAR(a2.y, y0 + 56.695, eps);
        EXPECT_NEAR(b1.x, 246.62 + 300.46, eps);
        EXPECT_NEAR(b1.y, y0, eps);
        EXPECT_EQ(b1.design, 1u);
    }
}

TEST(LabelsPlan, AlignmentMovesTheShorterDesign)
{
    const std::vector<std::tuple<label_alignment, double>> cases = {
        {label_alignment::top, 113.39}, {label_alignment::centre, 56.695}, {label_alignment::bottom, 0}};
    for (const auto& [align, offset] : cases) {
        const label_plan plan = plan_labels(lbl(align), {a, b});
        ASSERT_TRUE(plan.ok());
        EXPECT_NEAR(plan.labels[0].y - 35.43, offset, eps) << static_cast<int>(align);
        EXPECT_NEAR(plan.labels[2].y - 35.43, 0, eps) << static_cast<int>(align);
    }
}

TEST(LabelsPlan, QuarterTurnedDesignRunsByItsHeight)
{
    labels_settings s = lbl();
    s.designs[0].rotate = 90;
    const label_plan plan = plan_labels(s, {a, b});
    ASSERT_TRUE(plan.ok());
    EXPECT_NEAR(plan.row_width, 300.47, eps);
    EXPECT_NEAR(plan.labels[0].width, 85.04, 1e-9);
    EXPECT_NEAR(plan.labels[0].height, 141.73, 1e-9);
    EXPECT_EQ(plan.labels[0].rotate, 90);
    EXPECT_NEAR(plan.labels[1].x - plan.labels[0].x, 85.04 + 8.5, eps);
    // Half a turn exchanges nothing.
    s.designs[0].rotate = 180;
    const label_plan upside = plan_labels(s, {a, b});
    EXPECT_NEAR(upside.row_width, 413.85, eps);
    EXPECT_NEAR(upside.labels[0].width, 141.73, 1e-9);
}

TEST(LabelsPlan, SheetHeightEqualToTheRowsStillHoldsThem)
{
    // In points every length is exact: 3 rows of 100 with gutters 10 and margin 5 + 5.
    labels_settings s;
    s.unit = "pt";
    s.designs = {{"x.pdf", 1, 0}};
    s.sh_wd = 500;
    s.yg = 10;
    s.bottom_margin = 0;
    const double exact = 10 * 2 + 3 * 100 + 2 * 5;
    for (const auto& [height, rows] : std::vector<std::tuple<double, std::int64_t>>{{exact, 3}, {exact - 0.01, 2}}) {
        s.sh_ht = height;
        const label_plan plan = plan_labels(s, {{200, 100}});
        ASSERT_TRUE(plan.ok());
        EXPECT_EQ(plan.rows, rows) << height;
        // The page is as tall as the rows, never the sheet height itself.
        EXPECT_NEAR(plan.page_height, 10.0 * double(rows - 1) + 100.0 * double(rows) + 10, 1e-9);
    }
}

TEST(LabelsPlan, RepeatZeroPlacesNothingButItsHeightCounts)
{
    labels_settings s = lbl(label_alignment::bottom);
    s.designs[1].repeat = 0;
    const label_plan plan = plan_labels(s, {a, b});
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(of_design(plan, 1).size(), 0u);
    EXPECT_EQ(plan.rows, 6); // rows still as tall as design B
    EXPECT_NEAR(plan.row_width, 2 * 141.73 + 8.5, eps);
}

// The worked example of the marks: one design 300 x 100 pt per row, marks 4 x 4 mm, 2 mm
// off the row's ends, bleed 1 mm. Positions relative to the row's lower-left corner.
struct mark_case {
    label_mark kind;
    mark_location where;
    double left_x, right_x, y;
};

TEST(LabelsPlan, RegistrationMarksAtEachLocation)
{
    const double rect_top = 100 - 2.83 - 11.34;
    const std::vector<mark_case> cases = {
        {label_mark::rectangle, mark_location::die_top, -17.01, 305.67, rect_top},
        {label_mark::rectangle, mark_location::design_top, -17.01, 305.67, 100 - 11.34},
        {label_mark::rectangle, mark_location::die_bottom, -17.01, 305.67, 2.83},
        {label_mark::rectangle, mark_location::design_bottom, -17.01, 305.67, 0},
        {label_mark::circle, mark_location::die_top, -11.34, 311.34, 91.5},
        {label_mark::circle, mark_location::design_top, -11.34, 311.34, 100 - 5.67},
        {label_mark::circle, mark_location::die_bottom, -11.34, 311.34, 2.83 + 5.67},
        {label_mark::circle, mark_location::design_bottom, -11.34, 311.34, 5.67},
        {label_mark::cross_hair, mark_location::die_top, -11.34, 311.34, 97.17},
        {label_mark::cross_hair, mark_location::design_top, -11.34, 311.34, 100},
        {label_mark::cross_hair, mark_location::die_bottom, -11.34, 311.34, 2.83},
        {label_mark::cross_hair, mark_location::design_bottom, -11.34, 311.34, 0},
    };
    for (const mark_case& c : cases) {
        labels_settings s;
        s.unit = "mm";
        s.designs = {{"x.pdf", 1, 0}};
        s.sh_wd = 320;
        s.sh_ht = 100;
        s.bleed = 1;
        s.reg_mark = c.kind;
        s.rm_align = c.where;
        s.rm_width = 4;
        s.rm_height = 4;
        s.rm_offset = 2;
        const label_plan plan = plan_labels(s, {{300, 100}});
        ASSERT_TRUE(plan.ok());
        ASSERT_EQ(plan.marks.size(), 2u * static_cast<std::size_t>(plan.rows));
        const double x0 = plan.labels[0].x, y0 = plan.labels[0].y;
        const auto& left = plan.marks[0];
        const auto& right = plan.marks[1];
        const std::string what = std::to_string(int(c.kind)) + "/" + std::to_string(int(c.where));
        EXPECT_EQ(left.kind, c.kind);
        EXPECT_NEAR(left.x - x0, c.left_x, 1e-6) << what;
        EXPECT_NEAR(right.x - x0, c.right_x, 1e-6) << what;
        EXPECT_NEAR(left.y - y0, c.y, 1e-6) << what;
        EXPECT_NEAR(right.y - y0, c.y, 1e-6) << what;
        EXPECT_NEAR(left.width, 11.34, 1e-9);
        EXPECT_NEAR(left.height, 11.34, 1e-9);
        EXPECT_FALSE(plan.cut_marks);
    }
}

TEST(LabelsPlan, SumsAreTurnedIntoPointsOnce)
{
    labels_settings s;
    s.unit = "mm";
    s.designs = {{"x.pdf", 1, 0}};
    s.sh_wd = 320;
    s.sh_ht = 100;
    s.reg_mark = label_mark::rectangle;
    s.rm_width = 1;
    s.rm_offset = 1;
    s.rm_height = 1;
    const label_plan plan = plan_labels(s, {{300, 100}});
    ASSERT_TRUE(plan.ok());
    EXPECT_NEAR(plan.marks[0].x - plan.labels[0].x, -5.67, 1e-9); // P(2), not P(1) + P(1) = 5.66
}

TEST(LabelsPlan, CutMarksTakeBleedSignedOffsetAndLength)
{
    labels_settings s = lbl();
    s.reg_mark = label_mark::cut_marks;
    s.rm_width = 2;
    s.rm_height = 7; // not read
    s.rm_offset = -1;
    const label_plan plan = plan_labels(s, {a, b});
    ASSERT_TRUE(plan.ok());
    EXPECT_TRUE(plan.cut_marks);
    EXPECT_TRUE(plan.marks.empty());
    EXPECT_NEAR(plan.cut_bleed, 2.83, 1e-9);
    EXPECT_NEAR(plan.cut_offset, -2.83, 1e-9);
    EXPECT_NEAR(plan.cut_length, 5.67, 1e-9);
}

TEST(LabelsPlan, RandomLanesEachDesignItsOwnPitch)
{
    labels_settings s = lbl(label_alignment::random);
    s.reg_mark = label_mark::rectangle; // draws nothing in lanes
    const label_plan plan = plan_labels(s, {a, b});
    ASSERT_TRUE(plan.ok());
    EXPECT_NEAR(plan.page_width, 907.09, 1e-9);
    EXPECT_NEAR(plan.page_height, 1346.46, 1e-9);
    EXPECT_TRUE(plan.marks.empty());
    const auto as = of_design(plan, 0);
    const auto bs = of_design(plan, 1);
    ASSERT_EQ(as.size(), 26u);
    ASSERT_EQ(bs.size(), 6u);
    EXPECT_NEAR(as[0].x, 246.62, eps);
    EXPECT_NEAR(as[13].x, 396.85, eps);
    EXPECT_NEAR(bs[0].x, 547.08, eps);
    EXPECT_EQ(as[12].row, 0); // each lane is drawn (and may be cancelled) as a unit
    EXPECT_EQ(as[13].row, 1);
    EXPECT_EQ(bs[0].row, 2);
    for (int i = 0; i < 13; ++i) {
        EXPECT_NEAR(as[static_cast<std::size_t>(i)].y, 35.45 + 99.21 * i, eps);
        EXPECT_NEAR(as[static_cast<std::size_t>(13 + i)].y, 35.45 + 99.21 * i, eps);
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(bs[static_cast<std::size_t>(i)].y, 42.515 + 212.6 * i, eps);
}

TEST(LabelsPlan, RandomWithoutYGutterSharesTheFreeLength)
{
    labels_settings s = lbl(label_alignment::random);
    s.yg.reset();
    label_plan plan = plan_labels(s, {a, b});
    ASSERT_TRUE(plan.ok());
    auto as = of_design(plan, 0);
    ASSERT_EQ(as.size(), 30u);
    EXPECT_NEAR(as[0].y, 2.362, 0.001);
    EXPECT_NEAR(as[1].y - as[0].y, 85.04 + 4.73, 1e-6);
    // "0" is a gutter: labels touch and the lane is centred.
    s.yg = 0;
    plan = plan_labels(s, {a, b});
    as = of_design(plan, 0);
    ASSERT_EQ(as.size(), 30u);
    EXPECT_NEAR(as[0].y, 35.43, eps);
    EXPECT_NEAR(as[1].y - as[0].y, 85.04, 1e-6);
}

TEST(LabelsPlan, RandomDesignLongerThanTheSheetKeepsItsEmptyLane)
{
    labels_settings s = lbl(label_alignment::random);
    const label_plan plan = plan_labels(s, {a, {113.39, 2000}});
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(of_design(plan, 1).size(), 0u);
    EXPECT_NEAR(of_design(plan, 0)[0].x, (907.09 - plan.row_width) / 2, 1e-9);
}

// What the planner refuses, before any file is written; the reason follows the
// window's failure text on a second line.
struct refusal {
    const char* name;
    std::function<void(labels_settings&, std::vector<design_size>&)> change;
    const char* reason;
};

TEST(LabelsPlan, RefusesWhatCannotBeImposed)
{
    const std::vector<refusal> cases = {
        {"empty list", [](labels_settings& s, std::vector<design_size>& z) { s.designs.clear(); z.clear(); },
         "Please add label files to impose."},
        {"no height, no gutter", [](labels_settings& s, std::vector<design_size>& z) {
             s.yg.reset();
             z = {{141.73, 0}, {113.39, 0}};
         }, "The labels have no height and the Y gutter is 0."},
        {"no height in lanes", [](labels_settings& s, std::vector<design_size>& z) {
             s.yg.reset();
             s.row_align = label_alignment::random;
             z = {{141.73, 0}, {113.39, 0}};
         }, "The labels have no height and the Y gutter is 0."},
        {"sheet too low, no bottom margin", [](labels_settings& s, std::vector<design_size>&) {
             s.sh_ht = 60;
             s.bottom_margin = 0;
             s.yg = 0;
         }, "Not one row of labels fits the sheet height, and without a bottom margin the page would have no "
            "height."},
        {"rows of no label beyond the limit", [](labels_settings& s, std::vector<design_size>& z) {
             s.designs[0].repeat = 0;
             s.designs[1].repeat = 0;
             s.yg = 0;
             s.bottom_margin = 0;
             z = {{1, 0.001}, {1, 0.001}};
         }, "More than 100000 rows on one sheet."},
        {"repeat beyond the limit", [](labels_settings& s, std::vector<design_size>& z) {
             s.designs[0].repeat = imposition::max_labels + 1;
             z[0] = {0, 85.04};
         }, "More than 100000 labels on one sheet."},
        {"tiny labels", [](labels_settings& s, std::vector<design_size>& z) {
             s.yg = 0;
             s.bottom_margin = 0;
             z = {{1, 0.001}, {1, 0.001}};
         }, "More than 100000 labels on one sheet."},
    };
    for (const refusal& c : cases) {
        labels_settings s = lbl();
        std::vector<design_size> sizes{a, b};
        c.change(s, sizes);
        const label_plan plan = plan_labels(s, sizes);
        EXPECT_EQ(plan.error.toStdString(), std::string("Unable to impose PDFs\r") + c.reason) << c.name;
        EXPECT_TRUE(plan.labels.empty()) << c.name;
    }
    // A row exactly as wide as the sheet passes.
    labels_settings s = lbl();
    s.sh_wd = 146;
    EXPECT_TRUE(plan_labels(s, {a, b}).ok());
    EXPECT_TRUE(plan_labels(s, {a, b}).notes.isEmpty());
}

// A page that holds no label is written all the same, as its layout gives it, and told:
// a sheet too low for one row (a page as high as the margins), every design longer than
// the sheet in lanes (a page of the sheet's size), a list whose Repeat counts are all 0
// (rows of marks only, or no lane).
TEST(LabelsPlan, APageThatHoldsNoLabelIsLaidAndTold)
{
    const struct {
        const char* name;
        std::function<void(labels_settings&)> change;
        std::int64_t rows;
        std::size_t marks;
        double page_height; // points
        const char* told;
    } cases[] = {
        // Twice the bottom offset of 12.5 mm less the 5 mm gutter: 20 mm.
        {"a sheet too low for one row", [](labels_settings& s) { s.sh_ht = 70; }, 0, 0, 56.69,
         "Not one row of labels fits the sheet height: the page holds no label."},
        {"lanes longer than the sheet", [](labels_settings& s) {
             s.sh_ht = 20;
             s.row_align = label_alignment::random;
         }, 1, 0, 56.69, "No label fits the sheet height: the page holds no label."},
        // Six rows as tall as B, each with its two rectangle marks.
        {"no copies in rows", [](labels_settings& s) {
             s.designs[0].repeat = 0;
             s.designs[1].repeat = 0;
             s.reg_mark = imposition::label_mark::rectangle;
             s.rm_width = 4;
             s.rm_height = 4;
         }, 6, 12, 1332.29, "Every Repeat count is 0: the page holds no label."},
        {"no copies in lanes", [](labels_settings& s) {
             s.designs[0].repeat = 0;
             s.designs[1].repeat = 0;
             s.row_align = label_alignment::random;
         }, 1, 0, 1346.46, "Every Repeat count is 0: the page holds no label."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        labels_settings s = lbl();
        c.change(s);
        const label_plan plan = plan_labels(s, {a, b});
        ASSERT_TRUE(plan.ok()) << plan.error.toStdString();
        EXPECT_TRUE(plan.labels.empty());
        EXPECT_EQ(plan.rows, c.rows);
        EXPECT_EQ(plan.marks.size(), c.marks);
        EXPECT_NEAR(plan.page_width, 907.09, eps);
        EXPECT_NEAR(plan.page_height, c.page_height, eps);
        EXPECT_EQ(plan.notes.join(" / ").toStdString(), c.told);
    }
}

// A row, or a set of lanes, wider than the sheet is laid all the same: centred, it
// overhangs both side edges by the same amount, and the labels cut there are told.
TEST(LabelsPlan, ALayoutWiderThanTheSheetOverhangsBothEdgesAndIsTold)
{
    const struct {
        const char* name;
        label_alignment align;
        double sheet_mm;
        std::size_t labels;
        const char* warning;
    } cases[] = {
        // 146 mm of labels on 140 mm: 3 mm over each edge, the first A and the B of each
        // of the six rows cut.
        {"rows", label_alignment::centre, 140, 18, "12 labels lie partly outside the sheet"},
        // On 100 mm the first of the two A lanes (13 labels each) and the B lane (6) are cut.
        {"lanes", label_alignment::random, 100, 32, "19 labels lie partly outside the sheet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        labels_settings s = lbl(c.align);
        s.sh_wd = c.sheet_mm;
        const label_plan plan = plan_labels(s, {a, b});
        ASSERT_TRUE(plan.ok()) << plan.error.toStdString();
        const double sheet = c.sheet_mm * 72 / 25.4;
        EXPECT_NEAR(plan.page_width, sheet, eps);
        ASSERT_EQ(plan.labels.size(), c.labels);
        const double x0 = (sheet - plan.row_width) / 2;
        EXPECT_LT(x0, 0);
        double left = plan.labels.front().x, right = left;
        for (const auto& l : plan.labels) {
            left = std::min(left, l.x);
            right = std::max(right, l.x + l.width);
        }
        EXPECT_NEAR(left, x0, eps);
        EXPECT_NEAR(right - sheet, -x0, eps) << "the same overhang on both sides";
        EXPECT_EQ(plan.notes.join(" / ").toStdString(), c.warning);
    }
}

} // namespace

namespace {

// The list's cells as the layout takes them: whole copies only ("2.5" lays and counts
// two), and a turn of 90, 180 or 270 degrees or none.
TEST(LabelsPlan, RepeatAndRotateCellsAsTheLayoutReadsThem)
{
    const std::vector<std::pair<QString, std::int64_t>> repeats = {
        {"2", 2}, {"2.5", 2}, {"0", 0}, {"", 0}, {"x", 0}, {"-3", 0}, {"3 copies", 3}};
    for (const auto& [text, count] : repeats)
        EXPECT_EQ(imposition::repeat_count(text), count) << text.toStdString();
    const std::vector<std::pair<QString, int>> turns = {{"", 0}, {"90", 90}, {"180", 180}, {"270", 270},
                                                        {"45", 0}, {"360", 0}, {"-90", 0}, {"90.7", 90}};
    for (const auto& [text, angle] : turns)
        EXPECT_EQ(imposition::rotate_angle(text), angle) << text.toStdString();
    // Two rows of "2.5": four labels, three gutters, four widths.
    labels_settings s = lbl(label_alignment::bottom);
    s.designs = {{"a.pdf", imposition::repeat_count("2.5"), 0}, {"b.pdf", imposition::repeat_count("2.5"), 0}};
    const label_plan plan = plan_labels(s, {a, b});
    ASSERT_TRUE(plan.ok());
    EXPECT_NEAR(plan.row_width, 2 * 141.73 + 2 * 113.39 + 3 * 8.5, 1e-9);
    EXPECT_EQ(plan.labels.size(), 4u * std::size_t(plan.rows));
}

} // namespace
