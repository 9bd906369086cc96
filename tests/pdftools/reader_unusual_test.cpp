// Valid but unusual files (tests/data/pdf_reader/unusual, written by its
// make_fixtures.py with what qpdf reads of each in expected.txt): the analysis
// window and the marks writer find qpdf's pages with their boxes and turns, and
// the window's standard copy and the marked file read back clean with the same
// pages, each showing the text of its input page. Files the window reads otherwise by its own text reading,
// or that a reader refuses, are marked so in expected.txt.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "pdfreader/analyzer.h"
#include "pdfreader/marks_writer.h"
#include "pdfreader/rewrite.h"
#include "pdfreader/text_helpers.h"

using namespace pdf_reader;
namespace fs = std::filesystem;

namespace {

struct expected_page {
    int64_t number = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int rotation = 0;
};

struct unusual_file {
    std::string name;
    std::string window; // "reads", "boxes" (pages, boxes by its text reading) or "refuses:<message>"
    std::string marks;  // "reads" or "refuses:<message>"
    std::vector<expected_page> pages;
};

std::vector<unusual_file> unusual_files()
{
    std::vector<unusual_file> out;
    std::ifstream in(vexa_test::test_data("pdf_reader/unusual/expected.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> columns;
        std::istringstream fields(line);
        for (std::string column; std::getline(fields, column, '\t');)
            columns.push_back(column);
        if (columns.size() != 4)
            continue;
        unusual_file f{columns[0], columns[1], columns[2], {}};
        std::istringstream pages(columns[3]);
        for (std::string page; std::getline(pages, page, ';');) {
            expected_page p;
            std::istringstream(page) >> p.number >> p.x1 >> p.y1 >> p.x2 >> p.y2 >> p.rotation;
            f.pages.push_back(p);
        }
        out.push_back(f);
    }
    return out;
}

std::string refusal(const std::string& expectation)
{
    return expectation.rfind("refuses:", 0) == 0 ? expectation.substr(8) : std::string();
}

/// Each page's text as pdftotext gives it, blanks squeezed.
std::vector<std::string> page_texts(const fs::path& pdf)
{
    const std::string all = vexa_test::run_command({"pdftotext", "-q", pdf.string(), "-"}).output;
    std::vector<std::string> out;
    std::istringstream pages(all);
    for (std::string page; std::getline(pages, page, '\f');)
        out.push_back(squeeze_spaces(page));
    return out;
}

void expect_clean(const fs::path& pdf)
{
    const auto check = vexa_test::run_command({"qpdf", "--check", pdf.string()});
    EXPECT_TRUE(check.exit_code == 0 && check.output.find("WARNING") == std::string::npos) << check.output;
}

void expect_pages(const marks_input& input, const std::vector<expected_page>& expected)
{
    ASSERT_EQ(input.pages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const marks_page& got = input.pages[i];
        const expected_page& want = expected[i];
        EXPECT_NEAR(got.x1, want.x1, 1e-3);
        EXPECT_NEAR(got.y1, want.y1, 1e-3);
        EXPECT_NEAR(got.x2, want.x2, 1e-3);
        EXPECT_NEAR(got.y2, want.y2, 1e-3);
        EXPECT_EQ(got.rotation, want.rotation);
    }
}

class UnusualFile : public ::testing::TestWithParam<unusual_file> {};

// What the marks writer tells of a file's page content streams whose filters the marks
// window's list leaves out (the streams are carried over as stored).
std::vector<std::string> outside_filter_notes(const std::string& name)
{
    const std::string lzw = "LZWDecode is an unsupported Fitler", runs = "RunLengthDecode is an unsupported Fitler";
    if (name == "filters_chains.pdf")
        return {runs};
    if (name == "filters_lzw.pdf")
        return {lzw, lzw};
    if (name == "filters_params.pdf")
        return {lzw, runs};
    return {};
}

TEST_P(UnusualFile, ReadsAsQpdfAndIsMarkedWithItsPages)
{
    const unusual_file& f = GetParam();
    const fs::path input = vexa_test::test_data("pdf_reader/unusual/" + f.name);
    ASSERT_TRUE(fs::exists(input));

    vexa_test::temp_dir dir;
    const fs::path copy = dir / f.name;
    fs::copy_file(input, copy);
    const std::vector<std::string> texts = page_texts(input);

    // The analysis window, and its standard copy of the file.
    analyzer a;
    const messages shown = a.intake(copy);
    if (const std::string refused = refusal(f.window); !refused.empty()) {
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), refused);
    } else {
        EXPECT_TRUE(shown.empty()) << shown.front();
        ASSERT_EQ(a.doc.pages.size(), f.pages.size());
        for (std::size_t i = 0; i < f.pages.size(); ++i) {
            const expected_page& p = f.pages[i];
            EXPECT_EQ(a.doc.pages[i], std::to_string(p.number) + " 0 R");
            if (f.window != "reads")
                continue;
            // The window gives a turned page's box with its sides exchanged.
            const bool turned = p.rotation == 90 || p.rotation == 270;
            const double want[4] = {turned ? p.y1 : p.x1, turned ? p.x1 : p.y1, turned ? p.y2 : p.x2,
                                    turned ? p.x2 : p.y2};
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(leading_double(field(a.doc.page_dim[i], k + 1)), want[k], 1e-3)
                    << "page " << i + 1 << ": " << a.doc.page_dim[i];
        }
        const fs::path standard = standard_name(copy);
        EXPECT_EQ(a.create_standard_pdf(),
                  std::vector<std::string>{"Standard version " + standard.filename().string() + " creaed."});
        EXPECT_EQ(a.doc.pdf_out, standard);
        expect_clean(standard);
        EXPECT_EQ(page_texts(standard), texts);
    }

    // The marks writer's reading.
    pdf_reader_state doc;
    std::string error;
    ASSERT_TRUE(doc.load_file(input, &error)) << error;
    marks_input read;
    const bool analysed = analyze_for_marks(doc, read, &error);
    if (const std::string refused = refusal(f.marks); !refused.empty()) {
        EXPECT_FALSE(analysed);
        EXPECT_EQ(error, refused);
        return;
    }
    ASSERT_TRUE(analysed) << error;
    for (std::size_t i = 0; i < read.pages.size() && i < f.pages.size(); ++i)
        EXPECT_EQ(read.pages[i].number, f.pages[i].number) << "page " << i + 1;
    expect_pages(read, f.pages);

    // The marked file, in both modes.
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "OPA" : "CNC");
        marks_settings s;
        s.opa = mode;
        const marks_result result = write_marked(copy, s);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.warnings, outside_filter_notes(f.name));
        expect_clean(result.pdf_out);
        EXPECT_EQ(page_texts(result.pdf_out), texts);
        pdf_reader_state back;
        ASSERT_TRUE(back.load_file(result.pdf_out, &error)) << error;
        marks_input marked;
        ASSERT_TRUE(analyze_for_marks(back, marked, &error)) << error;
        expect_pages(marked, f.pages);
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, UnusualFile, ::testing::ValuesIn(unusual_files()),
                         [](const ::testing::TestParamInfo<unusual_file>& info) {
    std::string name = info.param.name.substr(0, info.param.name.size() - 4);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

} // namespace
