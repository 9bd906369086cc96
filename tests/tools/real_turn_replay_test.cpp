// A page turned by a /Rotate written as a real ("/Rotate 90.0"), on the page itself or on
// its node of the page tree, or by a real a little off a quarter turn ("/Rotate 269.6"):
// the tools that keep the input's pages as they are (turning others, choosing, reordering,
// leaving out, putting blanks between, marking) write such a page with the nearest whole
// number of degrees instead, since viewers disagree on whether a real turns the page at
// all; every renderer then shows it turned as the tools that place pages place it.
// Replayed through run_script, each output rendered by pdftoppm and by mutool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "run_script_home.h"

namespace {

namespace fs = std::filesystem;

// The pages as stored: 400 x 600 points upright, a black square at the lower left.
constexpr int page_w = 400, page_h = 600;

// Page 1 upright, page 2 turned by its own "/Rotate 90.0", page 3 by its node's, page 4 by
// its own "/Rotate 269.6" (the nearest whole turn 270).
std::string four_pages()
{
    const std::string content = "0 0 0 rg 20 20 120 120 re f\n";
    const std::string stream =
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream";
    const std::string box = " /MediaBox [0 0 " + std::to_string(page_w) + " " + std::to_string(page_h) + "]";
    return vexa_test::classic_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 8 0 R] /Count 4 >>",
        "<< /Type /Page /Parent 2 0 R" + box + " /Contents 7 0 R >>",
        "<< /Type /Page /Parent 2 0 R" + box + " /Rotate 90.0 /Contents 7 0 R >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R] /Count 1 /Rotate 90.0 >>",
        "<< /Type /Page /Parent 5 0 R" + box + " /Contents 7 0 R >>",
        stream,
        "<< /Type /Page /Parent 2 0 R" + box + " /Rotate 269.6 /Contents 7 0 R >>",
    });
}

struct grey_picture {
    int width = 0, height = 0;
    std::string pixels;
    bool dark(double x, double y) const // x, y as fractions of the width and height, from the top left
    {
        const int i = static_cast<int>(x * width), j = static_cast<int>(y * height);
        return static_cast<unsigned char>(pixels[static_cast<std::size_t>(j) * width + i]) < 128;
    }
};

// The pictures "<prefix>*.pgm", in the order of their names.
std::vector<grey_picture> read_pictures(const fs::path& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0 && entry.path().extension() == ".pgm")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<grey_picture> pages;
    for (const std::string& name : names) {
        std::istringstream in(vexa_test::read_file(folder / name));
        std::string magic;
        int maxval = 0;
        grey_picture p;
        in >> magic >> p.width >> p.height >> maxval;
        in.get();
        p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
        in.read(p.pixels.data(), static_cast<std::streamsize>(p.pixels.size()));
        pages.push_back(std::move(p));
    }
    return pages;
}

// What the picture of an input page must be: the upright page 1 with its square at the
// lower left; pages 2 and 3 turned a quarter clockwise, wide, the square at the top left;
// page 4 three quarters, wide, the square at the lower right. Empty when it is so; else
// what differs.
std::string unlike(const grey_picture& p, int input_page)
{
    const bool turned = input_page != 1;
    const double w = turned ? page_h : page_w, h = turned ? page_w : page_h;
    // The page's shape (a tool that places pages may scale them).
    if (p.width < 10 || std::abs(p.height / static_cast<double>(p.width) - h / w) > 0.03)
        return std::to_string(p.width) + " x " + std::to_string(p.height) + " px";
    // The square's middle, and the same place at the other side of the page.
    const double across = 80.0 / w, down = 80.0 / h;
    const bool square = input_page == 4 ? p.dark(1 - across, 1 - down)
                        : turned        ? p.dark(across, down)
                                        : p.dark(across, 1 - down);
    const bool opposite = input_page == 4 ? p.dark(across, 1 - down)
                          : turned        ? p.dark(1 - across, down)
                                          : p.dark(across, down);
    if (!square || opposite)
        return "the square is not where the turn puts it";
    return {};
}

struct kept_case {
    const char* name;
    const char* step;
    const char* output;      // the file the step writes, in the job folder
    std::vector<int> shows;  // for each output page the input page it shows (0: one not looked at)
    bool keeps_pages = true; // false: a tool that places the pages, the reference for the turn
};

void PrintTo(const kept_case& c, std::ostream* os)
{
    *os << c.name;
}

class real_turn : public vexa_test::run_script_home<::testing::TestWithParam<kept_case>> {};

} // namespace

TEST_P(real_turn, KeptPagesAreWrittenWithTheWholeTurnAndShowTurnedInEveryRenderer)
{
    const kept_case& c = GetParam();
    const auto run = replay_over_job(four_pages(), c.step);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const fs::path output = dir_.path() / "job" / c.output;
    ASSERT_TRUE(fs::exists(output)) << run.output;
    const auto check = vexa_test::run_command({"qpdf", "--check", output.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;

    if (c.keeps_pages) {
        // No real is left as a turn anywhere the output's pages can inherit one from.
        const auto expanded = vexa_test::run_command({"qpdf", "--qdf", "--object-streams=disable", output.string(), "-"});
        ASSERT_EQ(expanded.exit_code, 0) << expanded.output;
        std::smatch real;
        EXPECT_FALSE(std::regex_search(expanded.output, real, std::regex(R"(/Rotate\s*[-+]?[0-9]*\.)")))
            << real.str();
        EXPECT_NE(expanded.output.find("/Rotate 90"), std::string::npos);
        EXPECT_NE(expanded.output.find("/Rotate 270"), std::string::npos);
    }

    const fs::path pictures = dir_.path() / "pictures";
    fs::create_directories(pictures);
    ASSERT_EQ(vexa_test::run_command(
                  {"pdftoppm", "-gray", "-r", "18", output.string(), (pictures / "poppler").string()})
                  .exit_code,
              0);
    ASSERT_EQ(vexa_test::run_command({"mutool", "draw", "-q", "-r", "18", "-c", "gray", "-o",
                                      (pictures / "mupdf%d.pgm").string(), output.string()})
                  .exit_code,
              0);
    for (const char* renderer : {"poppler", "mupdf"}) {
        SCOPED_TRACE(renderer);
        const std::vector<grey_picture> pages = read_pictures(pictures, renderer);
        ASSERT_EQ(pages.size(), c.shows.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (c.shows[i] != 0) {
                EXPECT_EQ(unlike(pages[i], c.shows[i]), "") << "output page " << i + 1;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    tools, real_turn,
    ::testing::Values(
        // Page 1 turned, the others kept as they are.
        kept_case{"rotate_one", "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,0,1,0,0|ex_pages~1|\r\n",
                  "job_rotated.pdf", {0, 2, 3, 4}},
        kept_case{"select", "page\r\neven_odd~1,0,0,0,0,0,0,0,0|ex_pages~3,1,4,2|back~0|last_page~0|inter_pages~1|\r\n",
                  "job_Selected.pdf", {3, 1, 4, 2}},
        kept_case{"reverse", "page\r\neven_odd~0,0,0,1,0,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~1|\r\n",
                  "job_Reverse.pdf", {4, 3, 2, 1}},
        kept_case{"delete", "page\r\neven_odd~0,0,0,0,0,1,0,0,0|ex_pages~1|back~0|last_page~0|inter_pages~1|\r\n",
                  "job_Deleted.pdf", {2, 3, 4}},
        kept_case{"blanks",
                  "blank_page\r\nfblanks~1|lblanks~|ablanks~|pg_after~|vblanks~|vpage~|mblanks~|\r\n",
                  "job_blank.pdf", {0, 1, 2, 3, 4}},
        kept_case{"opa_marks",
                  "opa_marks\r\nopa_cnc~1|opa_dia~4|top_margin~13.5|side_margin~3|white~2|opa_color~0|"
                  "opa_value~0 0 0 1|bar_code~0|\r\n",
                  "job_opa.pdf", {1, 2, 3, 4}},
        // A tool that places the pages: how the program turns such a page.
        kept_case{"scale_places", "scale\r\ns_width~100|s_height~|\r\n", "job_scaled.pdf", {1, 2, 3, 4}, false}),
    [](const ::testing::TestParamInfo<kept_case>& info) { return std::string(info.param.name); });
