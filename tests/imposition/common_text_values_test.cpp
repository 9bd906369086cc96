// Reading imposition settings texts: lengths, colours, markers and output names.
#include "imposition/common/text_values.h"
#include "toolkit/settings_table.h"
#include "toolkit/writer_frame.h"
#include "imposition/nup/work_turn.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace imposition;

// Each text is read twice, once plain and once with the flag that keeps the sign, so "-5" mm gives
// 14.17 and then -14.17. A unit inside the text beats the one passed in: "1in" with "mm" is 72.
TEST(common_text_values, lengths_are_points_with_two_decimals_in_the_given_unit)
{
    struct row {
        const char* text;
        const char* unit;
        double plain, signed_;
    };
    const row rows[] = {
        {"5", "mm", 14.17, 14.17}, {"-5", "mm", 14.17, -14.17}, {"1", "in", 72, 72},           {"2.54", "cm", 72, 72},
        {"12pt", "mm", 12, 12},    {"1in", "mm", 72, 72},       {"10 mm", "in", 28.35, 28.35}, {"", "mm", 0, 0},
        {"abc", "mm", 0, 0},       {"3", "pt", 3, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        // An absent value and a zero look alike here, so the empty and "abc" rows do not tell the
        // two apart.
        EXPECT_NEAR(toolkit::parse_length(r.text, r.unit).value_or(0), r.plain, 0.011);
        EXPECT_NEAR(toolkit::parse_length(r.text, r.unit, true).value_or(0), r.signed_, 0.011);
    }
    // The tolerance above would also let an unrounded 14.1732 through; these exact comparisons are
    // what hold the rounding to two decimals.
    EXPECT_DOUBLE_EQ(mm_points(5), 14.17);
    EXPECT_DOUBLE_EQ(mm_points(20), 56.69);
}

TEST(common_text_values, cmyk_texts_split_on_runs_of_blanks)
{
    using c4 = std::array<double, 4>;
    EXPECT_EQ(cmyk_from_text("0 0 0 1"), (c4{0, 0, 0, 1}));
    // Splitting at every single blank would give an empty second field and push the final 1 out of
    // the first four.
    EXPECT_EQ(cmyk_from_text("0  0 0 1"), (c4{0, 0, 0, 1})); // doubled blank
    EXPECT_EQ(cmyk_from_text(" 1 1 1 1 "), (c4{1, 1, 1, 1}));
    EXPECT_EQ(cmyk_from_text("0 0 0"), (c4{0, 0, 0, 0})); // missing field reads 0
    // An unreadable field keeps its place as 0, so the later ones do not shift, and the fifth is
    // dropped.
    EXPECT_EQ(cmyk_from_text("0.5 x 1 1 9"), (c4{0.5, 0, 1, 1}));
    EXPECT_EQ(cmyk_from_text(""), (c4{0, 0, 0, 0}));
}

TEST(common_text_values, markers_are_replaced_in_order_without_regard_to_case)
{
    EXPECT_EQ(expand_markers("[filename] [DATE] p[Page] [pageof]", "job.pdf", "17-12-2026", 3, 12),
              QString("job.pdf 17-12-2026 p3 3 of 12"));
    EXPECT_EQ(expand_markers("no markers", "f", "d", 1, 1), QString("no markers"));
    // Nothing is put between neighbouring markers: "1" and "1 of 1" run together.
    EXPECT_EQ(expand_markers("[page][pageof]", "f", "d", 1, 1), QString("11 of 1"));
}

TEST(common_text_values, output_name_drops_only_a_final_pdf)
{
    const QString dir = QDir::cleanPath("/jobs");
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"report.pdf", "report_ups.pdf"}, {"a.pdf.pdf", "a.pdf_ups.pdf"}, {"my.pdfs.pdf", "my.pdfs_ups.pdf"},
        {"SCAN.PDF", "SCAN_ups.pdf"},     {"scan", "scan_ups.pdf"},
    };
    // One ending is cut, in either letter case, before the suffix is added: "a.pdf.pdf" keeps its
    // first ".pdf".
    for (const auto& r : rows)
        EXPECT_EQ(toolkit::output_file_name(dir + "/" + r.in, "_ups.pdf"), dir + "/" + r.out) << r.in;
}

// Odd pages fill one half of a row and each even page takes the mirrored cell, so turning the
// sheet puts 2 behind 1 and 4 behind 3. A 0 is an empty cell.
TEST(common_text_values, work_and_turn_and_tumble_pair_fronts_with_mirrored_backs)
{
    using cells = std::vector<std::int64_t>;
    // Turn, 4 columns x 2 rows, 4 pages: bottom row 1 3 | 4 2, top row empty or repeated.
    auto turn = work_sheets(work_style::turn, 4, 4, 2, false);
    ASSERT_EQ(turn.size(), 1u);
    EXPECT_EQ(turn[0], (cells{1, 3, 4, 2, 0, 0, 0, 0}));
    EXPECT_EQ(work_sheets(work_style::turn, 4, 4, 2, true)[0], (cells{1, 3, 4, 2, 1, 3, 4, 2}));
    // Ten pages make two sheets; the second holds 9 and 10 and empty cells.
    turn = work_sheets(work_style::turn, 10, 4, 2, false);
    ASSERT_EQ(turn.size(), 2u);
    // Page 10 stays in the last column, mirroring 9 in the first, instead of moving up beside it.
    EXPECT_EQ(turn[1], (cells{9, 0, 0, 10, 0, 0, 0, 0}));
    // Tumble, 2 columns x 4 rows, listed column by column from the bottom.
    EXPECT_EQ(work_sheets(work_style::tumble, 8, 2, 4, false)[0], (cells{1, 3, 4, 2, 5, 7, 8, 6}));
    // Two pages on eight cells with Fill Blanks: 1 2 1 2 ... in slot order.
    EXPECT_EQ(work_sheets(work_style::turn, 2, 4, 2, true)[0], (cells{1, 1, 2, 2, 1, 1, 2, 2}));
}
