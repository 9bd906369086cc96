// Pages and forms that hold nothing, through every tool that writes pages (and steps that
// add blank pages of their own): no output holds a stream of zero bytes marked with a
// filter (zero bytes are no Flate data; readers warn of data cut short and a preflight may
// refuse the file), and MuPDF reads every output without a warning. The input has a page
// with no content at all, one whose content stream is empty, an empty form and an empty
// appearance among the resources and annotations of a drawn page. Replayed through
// run_script; each output read with qpdf, every stream's data as stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/test_support.h"
#include "run_script_home.h"

namespace {

namespace fs = std::filesystem;

std::string stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Four A4 pages: 1 and 4 drawn (a black square, two empty forms placed, a printed note
// and one that is not printed, whose appearances are empty), 2 without content, 3 with an
// empty content stream.
std::string job_pdf()
{
    const std::string box = " /MediaBox [0 0 595.28 841.89]";
    const std::string drawn =
        "/Resources << /XObject << /E 10 0 R /F 9 0 R >> >> /Contents 6 0 R /Annots [11 0 R 13 0 R]";
    return vexa_test::classic_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 8 0 R] /Count 4 >>",
        "<< /Type /Page /Parent 2 0 R" + box + " " + drawn + " >>",
        "<< /Type /Page /Parent 2 0 R" + box + " >>",
        "<< /Type /Page /Parent 2 0 R" + box + " /Contents 7 0 R >>",
        stream("", "0 0 0 1 k 50 50 200 200 re f q /E Do Q q /F Do Q"),
        stream("", ""),
        "<< /Type /Page /Parent 2 0 R" + box + " " + drawn + " >>",
        stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", ""),
        stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", ""),
        "<< /Type /Annot /Subtype /Text /F 4 /Rect [300 300 320 320] /Contents (note) /AP << /N 12 0 R >> >>",
        stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", ""),
        "<< /Type /Annot /Subtype /Text /Rect [400 300 420 320] /Contents (unprinted) /AP << /N 14 0 R >> >>",
        stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", ""),
    });
}

struct tool_case {
    const char* name;
    const char* step;
    const char* output; // the file the step writes beside job.pdf
};

void PrintTo(const tool_case& c, std::ostream* os)
{
    *os << c.name;
}

// What MuPDF warns of while it draws every page, but for its own build's lack of colour
// management.
std::string mupdf_warnings(const fs::path& pdf)
{
    const auto r = vexa_test::run_command({"mutool", "draw", "-r", "9", "-o", "/dev/null", pdf.string()});
    std::istringstream lines(r.output);
    std::string line, warnings;
    while (std::getline(lines, line))
        if (line.find("warning") != std::string::npos && line.find("ICC support") == std::string::npos)
            warnings += line + "\n";
    return r.exit_code == 0 ? warnings : "mutool failed:\n" + r.output;
}

class empty_streams : public vexa_test::run_script_home<::testing::TestWithParam<tool_case>> {};

} // namespace

TEST(EmptyStreamsFixture, HoldsWhatTheToolsAreToMend)
{
    vexa_test::temp_dir dir;
    const fs::path job = dir.path() / "job.pdf";
    std::ofstream(job, std::ios::binary) << job_pdf();
    const auto check = vexa_test::run_command({"qpdf", "--check", job.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_EQ(mupdf_warnings(job), "");
    EXPECT_EQ(vexa_test::empty_filtered_streams(job), "");
    // qpdf's writer left to itself marks the empty streams compressed.
    const fs::path rewritten = dir.path() / "rewritten.pdf";
    ASSERT_EQ(vexa_test::run_command({"qpdf", job.string(), rewritten.string()}).exit_code, 0);
    const std::string marked = vexa_test::empty_filtered_streams(rewritten);
    EXPECT_EQ(std::count(marked.begin(), marked.end(), 'R'), 5) << marked;
}

TEST_P(empty_streams, NoOutputHoldsAnEmptyStreamMarkedWithAFilter)
{
    const tool_case& c = GetParam();
    const auto run = replay_over_job(job_pdf(), c.step);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const fs::path output = dir_.path() / "job" / c.output;
    ASSERT_TRUE(fs::exists(output)) << run.output;
    const auto check = vexa_test::run_command({"qpdf", "--check", output.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_EQ(vexa_test::empty_filtered_streams(output), "") << "empty streams marked with a filter";
    EXPECT_EQ(mupdf_warnings(output), "");
}

INSTANTIATE_TEST_SUITE_P(
    tools, empty_streams,
    ::testing::Values(
        tool_case{"rotate", "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n",
                  "job_rotated.pdf"},
        tool_case{"rotate_one", "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,0,1,0,0|ex_pages~1|\r\n",
                  "job_rotated.pdf"},
        tool_case{"select", "page\r\neven_odd~1,0,0,0,0,0,0,0,0|ex_pages~3,1,3,2|back~0|last_page~0|inter_pages~1|\r\n",
                  "job_Selected.pdf"},
        tool_case{"reverse", "page\r\neven_odd~0,0,0,1,0,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~1|\r\n",
                  "job_Reverse.pdf"},
        tool_case{"interleave_pages",
                  "page\r\neven_odd~0,0,0,0,1,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~2|\r\n",
                  "job_Interleave.pdf"},
        tool_case{"duplicate", "duplicate\r\npg_no~|delete_others~0|times~2|page_wise~0|\r\n", "job_duplicated.pdf"},
        tool_case{"blanks", "blank_page\r\nfblanks~1|lblanks~1|ablanks~1|pg_after~1|vblanks~|vpage~|mblanks~1|\r\n",
                  "job_blank.pdf"},
        tool_case{"opacity", "opacity\r\nx~|\r\n", "job_opacity.pdf"},
        tool_case{"ss_perfect", "ss_perfect\r\nx~|\r\n", "job_perfect.pdf"},
        tool_case{"opa_marks", "opa_marks\r\nx~|\r\n", "job_opa.pdf"},
        tool_case{"resize", "resize\r\ntopm~5.00mm|leftm~5.00mm|rightm~5.00mm|bottomm~5.00mm|\r\n", "job_resized.pdf"},
        tool_case{"resize_bleed", "resize\r\nas_bleed_pdf~1|topm~5.00mm|leftm~5.00mm|rightm~5.00mm|bottomm~5.00mm|\r\n",
                  "job_bleed.pdf"},
        tool_case{"scale", "scale\r\ns_width~100|s_height~|\r\n", "job_scaled.pdf"},
        tool_case{"split", "split\r\nhor_ver~1,0|parts~1,1|\r\n", "job_split.pdf"},
        tool_case{"add_text", "add_text\r\nfield~1|p_x~20.00mm|p_y~15.00mm|\r\n", "job_text.pdf"},
        tool_case{"shapes", "shapes\r\np_x1~20.30mm|p_y1~15.20mm|p_x2~80.90mm|p_y2~60.10mm|\r\n", "job_shapes.pdf"},
        tool_case{"tile",
                  "tile\r\nset_names~-1|sh_wd~148mm|sh_ht~210mm|prt_wd~138mm|prt_ht~200mm|overlap~10mm|info_space~0mm|"
                  "duplex~0|auto_rotate~1|\r\n",
                  "job_tile.pdf"},
        tool_case{"ups", "ups\r\nauto~1|columns~2|rows~2|side_lay~1|\r\n", "job_ups.pdf"},
        tool_case{"gang", "gang\r\nsh_wd~480.00mm|sh_ht~330.00mm|prt_wd~470.00mm|prt_ht~320.00mm|bleed~2.00mm|\r\n",
                  "job_gang_ht.pdf"},
        tool_case{"single_copy",
                  "single_copy\r\nsh_wd~460.00mm|sh_ht~330.00mm|prt_wd~450.00mm|prt_ht~320.00mm|bleed~2.70mm|\r\n",
                  "job_single.pdf"},
        // Three pages short of a section of eight: blank pages are added.
        tool_case{"signature_blanks", "signature\r\nadd_blanks~1|bleed~3.00mm|\r\n", "job_signature.pdf"},
        tool_case{"centre_pin", "centre_pin\r\nthick~0.13|bleed~3.30mm|\r\n", "job_imposed.pdf"},
        tool_case{"labels",
                  "labels\r\nsh_wd~470.00mm|sh_ht~420.00mm|xg~4.50mm|yg~3.70mm|bottom_margin~11.00mm|bleed~1.30mm|\r\n",
                  "job_labels.pdf"},
        tool_case{"join", "join\r\ng_x~6.35mm|bleed~3.00mm|\r\n", "job_joined.pdf"},
        tool_case{"combine", "combine\r\nname_sort~0|odd_even~0|\r\n", "job_Combined.pdf"},
        tool_case{"combine_hor", "combine\r\nname_sort~0|odd_even~0|join_hor~1|gx~5.00mm|\r\n", "job_Join_Hor.pdf"},
        tool_case{"combine_blank", "combine\r\nname_sort~0|add_blank~1|multiples~3|odd_even~0|\r\n",
                  "job_Combined.pdf"},
        tool_case{"optimize",
                  "optimize_pdf\r\nflatten~1|convert_gray~0|text_outline~0|low_res~1|image_res~150|jpeg_quality~80|\r\n",
                  "job_Optimized.pdf"},
        // The annotations, not flattened, are put back on the pages Ghostscript wrote.
        tool_case{"optimize_kept_annotations",
                  "optimize_pdf\r\nflatten~0|convert_gray~0|text_outline~0|low_res~1|image_res~150|jpeg_quality~80|\r\n",
                  "job_Optimized.pdf"}),
    [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.name); });
