// A step that writes several files from one input hands every one of them on: the ROTATE
// step after it turns each, and run_script lists each result, in order. A step that makes
// pictures hands each on to the album step after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "rendered_pages.h"
#include "run_script_home.h"

namespace {

namespace fs = std::filesystem;

// Holds a whole step, its name line and its settings line, each ended by CRLF, so it can be
// streamed straight after another step's text to make a two-step script. The test below relies on
// it turning every page by 90 and on its adding "_rotated" to the file's stem.
const std::string rotate_step = "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n";

// `pages` A4 pages, each with a square: black on the pages `black` lists (from 1), blue
// on the others; the pages `wide` lists lie on their long side.
void write_pages(const fs::path& file, int pages, const std::vector<int>& black = {}, const std::vector<int>& wide = {})
{
    engine::pdf_engine pdf;
    pdf.create_document(file.string());
    for (int p = 1; p <= pages; ++p) {
        pdf.append_page();
        // Page numbers count from 1 here, as in the lists. With `wide` = {2, 3} and four pages,
        // pages 1 and 4 are 595 x 842 and pages 2 and 3 are 842 x 595, which gives the split by
        // orientation something to part.
        const bool landscape = std::find(wide.begin(), wide.end(), p) != wide.end();
        pdf.set_page_width(landscape ? 842 : 595);
        pdf.set_page_height(landscape ? 595 : 842);
        // A page missing from `black` turns blue, so an empty list makes every page a colour page.
        // The black and colour case lists {1, 3} of four pages, which leaves 2 and 4 for the
        // colour file.
        if (std::find(black.begin(), black.end(), p) != black.end())
            pdf.set_fill_color({0.0});
        else
            pdf.set_fill_color({0.0, 0.0, 1.0});
        // The square spans 50 to 150 across and 400 to 500 up, so it lies inside the page even
        // when the height is only 595.
        pdf.rectangle(50, 400, 100, 100, engine::paint::fill);
    }
    pdf.close_document();
}

// The files run_script lists as the run's outputs, in order.
std::vector<std::string> listed_outputs(const std::string& printed)
{
    std::vector<std::string> outputs;
    std::istringstream lines(printed);
    // Only a line that begins with the eight characters "output: " counts, and the rest of it is
    // the path; messages and other lines are passed over. Order and repeats are kept, so comparing
    // the result with an expected list also catches a file listed twice or out of turn.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("output: ", 0) == 0)
            outputs.push_back(line.substr(8));
    return outputs;
}

struct input_file {
    const char* name;
    int pages;
    // The empty defaults let a row give just a name and a page count, for upright pages with blue
    // squares.
    std::vector<int> black{};
    std::vector<int> wide{};
};

struct several_outputs_case {
    const char* name;
    // Order matters to the combine rows: z.pdf comes last and is joined to each file before it, so
    // a.pdf and b.pdf have a result and z.pdf has none.
    std::vector<input_file> inputs; // in the job folder, in run order
    const char* step;               // the writer's step
    // These are the names before the rotate step, with any subfolder the writer makes; the
    // expected final names are derived from them.
    std::vector<std::string> written; // what it writes, in the job folder, in order
};

// GoogleTest finds this by the argument's namespace and shows the case's name in place of the
// struct's raw bytes.
void PrintTo(const several_outputs_case& c, std::ostream* out)
{
    *out << c.name;
}

// Each `name` becomes part of a test's name, so it must be unique and hold only letters, digits
// and underscores. The expected files follow from the page counts: eight pages in threes give 1-3,
// 4-6 and a short 7-8, while the ranges 5-8,1-2 keep the order they are written in and leave pages
// 3 and 4 out.
const several_outputs_case several_outputs_cases[] = {
    {"single_copy_cut_and_stack",
     {{"job.pdf", 8}},
     "single_copy\r\nsh_wd~460.00mm|sh_ht~330.00mm|prt_wd~450.00mm|prt_ht~320.00mm|cut_stack~1|pages_per_stack~2|\r\n",
     {"Variable Pages from job/job_1.pdf", "Variable Pages from job/job_2.pdf"}},
    {"pages_split_into_files",
     {{"job.pdf", 8}},
     "page\r\neven_odd~0,0,0,0,0,0,1,0,0|ex_pages~3|back~0|last_page~0|inter_pages~1|\r\n",
     {"Pages from job/job_1-3.pdf", "Pages from job/job_4-6.pdf", "Pages from job/job_7-8.pdf"}},
    {"pages_split_by_ranges",
     {{"job.pdf", 8}},
     "page\r\neven_odd~0,0,0,0,0,0,1,0,0|ex_pages~5-8,1-2|back~0|last_page~0|inter_pages~1|\r\n",
     {"Pages from job/job_5-8.pdf", "Pages from job/job_1-2.pdf"}},
    {"pages_split_into_sections",
     {{"job.pdf", 6}},
     "page\r\neven_odd~0,0,0,0,0,0,1,0,0|ex_pages~S3|back~0|last_page~0|inter_pages~1|\r\n",
     {"Pages from job/job_1.pdf", "Pages from job/job_2.pdf", "Pages from job/job_3.pdf"}},
    {"pages_split_by_orientation",
     {{"job.pdf", 4, {}, {2, 3}}},
     "page\r\neven_odd~0,0,0,0,0,0,1,0,0|ex_pages~P|back~0|last_page~0|inter_pages~1|\r\n",
     {"Pages from job/job_Portrait.pdf", "Pages from job/job_Landscape.pdf"}},
    {"pages_black_and_colour",
     {{"job.pdf", 4, {1, 3}}},
     "page\r\neven_odd~0,0,0,0,0,0,0,0,1|ex_pages~|back~0|last_page~0|inter_pages~1|\r\n",
     {"job_Black.pdf", "job_Color.pdf"}},
    {"combine_each_with_the_last",
     {{"a.pdf", 2}, {"b.pdf", 1}, {"z.pdf", 1}},
     "combine\r\nname_sort~0|odd_even~0|last_pdf~1|\r\n",
     {"a_Combined.pdf", "b_Combined.pdf"}},
    {"combine_join_on_a_side",
     {{"a.pdf", 2}, {"b.pdf", 1}, {"z.pdf", 1}},
     "combine\r\nname_sort~0|odd_even~0|left_side~1|\r\n",
     {"a_Join_left.pdf", "b_Join_left.pdf"}},
    {"combine_place",
     {{"a.pdf", 2}, {"b.pdf", 1}, {"z.pdf", 1}},
     "combine\r\nname_sort~0|odd_even~0|place~1|plx~10mm|ply~10mm|\r\n",
     {"a_Placed.pdf", "b_Placed.pdf"}},
    // Two inputs, each made into several files: each input's files go on in its place.
    {"pages_split_of_two_files",
     {{"a.pdf", 4}, {"b.pdf", 3}},
     "page\r\neven_odd~0,0,0,0,0,0,1,0,0|ex_pages~2|back~0|last_page~0|inter_pages~1|\r\n",
     {"Pages from a/a_1-2.pdf", "Pages from a/a_3-4.pdf", "Pages from b/b_1-2.pdf", "Pages from b/b_3-3.pdf"}},
};

using SeveralOutputsHandedOn = vexa_test::run_script_home<::testing::TestWithParam<several_outputs_case>>;

TEST_P(SeveralOutputsHandedOn, TheNextStepTurnsEveryFileAndEachIsListed)
{
    const several_outputs_case& c = GetParam();
    const fs::path job = dir_.path() / "job";
    fs::create_directories(job);
    std::vector<std::string> argv{RUN_SCRIPT, "--yes", (dir_.path() / "s.sts").string()};
    for (const input_file& in : c.inputs) {
        write_pages(job / in.name, in.pages, in.black, in.wide);
        argv.push_back((job / in.name).string());
    }
    // Both steps go into one script, so the rotate step gets its inputs from the writer's step and
    // not from the command line.
    std::ofstream(dir_.path() / "s.sts", std::ios::binary) << c.step << rotate_step;
    const vexa_test::command_result r = vexa_test::run_command(argv);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    std::vector<std::string> expected;
    for (const std::string& written : c.written) {
        const fs::path file = job / written;
        EXPECT_TRUE(fs::is_regular_file(file)) << written;
        // The turned file lies beside the one it came from, in the writer's subfolder if there is
        // one: "Pages from job/job_1-3.pdf" becomes "Pages from job/job_1-3_rotated.pdf".
        const fs::path turned = file.parent_path() / (file.stem().string() + "_rotated.pdf");
        expected.push_back(turned.string());
        const std::vector<int> rotations = tools_test::page_turns(turned);
        // Without this check a file with no pages would pass the next one, since an empty list
        // equals zero copies of 90.
        EXPECT_FALSE(rotations.empty()) << turned;
        EXPECT_EQ(rotations, std::vector<int>(rotations.size(), 90)) << turned;
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", turned.string()}).exit_code, 0) << turned;
    }
    // The whole list is compared, so the writer's own files, which were handed on, must not be
    // listed beside the turned ones.
    EXPECT_EQ(listed_outputs(r.output), expected) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Writers, SeveralOutputsHandedOn, ::testing::ValuesIn(several_outputs_cases),
                         [](const auto& info) { return std::string(info.param.name); });

using PicturesHandedOn = vexa_test::run_script_home<>;

// Each page's picture is a result of the step, and the album step after it takes every one.
TEST_F(PicturesHandedOn, EveryPictureIsListedAndGoesOnToTheAlbum)
{
    const fs::path job = dir_.path() / "job";
    fs::create_directories(job);
    write_pages(job / "job.pdf", 3);
    const std::string to_jpeg = "pdf_jpeg\r\npg_no~|jpeg_res~20|cspace~0|folder_choice~0|\r\n";
    std::ofstream(dir_.path() / "s.sts", std::ios::binary) << to_jpeg;
    const auto r = vexa_test::run_command({RUN_SCRIPT, "--yes", (dir_.path() / "s.sts").string(), (job / "job.pdf").string()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // Three pages must give exactly three pictures, numbered from 1 in page order.
    EXPECT_EQ(listed_outputs(r.output), (std::vector<std::string>{(job / "job_1.jpg").string(),
                                                                  (job / "job_2.jpg").string(),
                                                                  (job / "job_3.jpg").string()}))
        << r.output;

    // Without Combine Images the album makes a PDF of each picture.
    std::ofstream(dir_.path() / "album.sts", std::ios::binary)
        << to_jpeg << "jpeg_pdf\r\ncombine_jpegs~0|split_jpeg~0\r\n";
    // The same job.pdf runs again in the same folder, where the first run's pictures still lie.
    const auto album =
        vexa_test::run_command({RUN_SCRIPT, "--yes", (dir_.path() / "album.sts").string(), (job / "job.pdf").string()});
    EXPECT_EQ(album.exit_code, 0) << album.output;
    const std::vector<std::string> albums = listed_outputs(album.output);
    // Only the last step's files are listed: job_1.jpg was taken by the album step and shows up as
    // job_1.pdf.
    EXPECT_EQ(albums, (std::vector<std::string>{(job / "job_1.pdf").string(), (job / "job_2.pdf").string(),
                                                (job / "job_3.pdf").string()}))
        << album.output;
    for (const std::string& file : albums)
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", file}).exit_code, 0) << file;
}

} // namespace
