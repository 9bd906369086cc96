// The manual imposition window worked by hand through the script test driver
// (`run_script --manual LAYOUT INPUT`) on layout files that were cut short or damaged: the
// window refuses them, or its writer the sheets no output may have, and says so; it never
// writes sheets without their pages and tells them as created.
#include <QFile>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "run_script_home.h"

namespace {

namespace fs = std::filesystem;

const std::string head = "320.00\n475.00\n315.00\n450.00\n2.50\n12.50\n0\n0\n0.00\n1.00mm\n0\n";

struct layout_case {
    const char* name;
    std::string layout;
    std::string message; // what the window shows last
    bool written;        // the sheets are written
    std::string told{};  // what the window shows before it, if anything
};

void PrintTo(const layout_case& c, std::ostream* out)
{
    *out << c.name;
}

class manual_layout_by_hand : public vexa_test::run_script_home<::testing::TestWithParam<layout_case>> {};

TEST_P(manual_layout_by_hand, ADamagedLayoutOrAPagePastTheLastSheetIsRefusedAndABlankOneTold)
{
    const fs::path input = dir_.path() / "four.pdf", layout = dir_.path() / "layout.txt";
    {
        engine::pdf_engine pdf;
        ASSERT_TRUE(pdf.create_document(input));
        pdf.append_page();
        pdf.set_page_width(595.28);
        pdf.set_page_height(841.89);
        pdf.rectangle(10, 10, 100, 100, engine::paint::fill);
        ASSERT_TRUE(pdf.close_document());
    }
    std::ofstream(layout, std::ios::binary) << GetParam().layout;
    const auto r = vexa_test::run_command({RUN_SCRIPT, "--manual", layout.string(), "--yes", input.string()});
    const fs::path output = dir_.path() / "four_manual.pdf";
    EXPECT_NE(r.output.find("message: " + GetParam().message + "\n"), std::string::npos) << r.output;
    if (!GetParam().told.empty())
        EXPECT_NE(r.output.find("message: " + GetParam().told + "\nmessage: " + GetParam().message + "\n"),
                  std::string::npos)
            << r.output;
    if (GetParam().written) {
        ASSERT_EQ(r.exit_code, 0) << r.output;
        engine::pdf_engine written;
        ASSERT_GE(written.open_import_file(output), 0);
        EXPECT_EQ(written.in_page_count(), 1);
        return;
    }
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(r.output.find("Created."), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("output: "), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(output));
}

INSTANTIATE_TEST_SUITE_P(
    layouts, manual_layout_by_hand,
    ::testing::Values(
        layout_case{"as_saved", head + "1\n1~210~297~1~~10~310~1", "four_manual.pdf Created.", true},
        // Its one row loads without its Y, and is not drawn: the sheet is written blank, so told.
        layout_case{"cut_within_its_first_record", head + "1\n1~210~297~1~~10",
                    "four_manual.pdf written with 1 blank sheet: no page is placed on any sheet.", true,
                    "1 page has no place on its sheet and is not drawn (row 1)"},
        layout_case{"cut_within_the_sheet_count", head + "1", "The layout file is damaged (line 12). Nothing was changed.",
                    false},
        layout_case{"a_page_on_sheet_1000000000", head + "1\n1~210~297~1000000000~~10~310~1",
                    "The output would have 1,000,000,000 pages; an output may have at most 100,000 pages. Row 1 "
                    "places its page on sheet 1,000,000,000.",
                    false},
        layout_case{"a_page_without_its_place_on_sheet_1000000000", head + "1\n1~210~297~1000000000",
                    "The output would have 1,000,000,000 pages; an output may have at most 100,000 pages. Row 1 "
                    "places its page on sheet 1,000,000,000.",
                    false}),
    [](const ::testing::TestParamInfo<layout_case>& info) { return std::string(info.param.name); });

} // namespace
