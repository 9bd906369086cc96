// A file of a few hundred bytes that uses object number 2,147,483,646 (the largest a PDF may
// use), or 2,000,000,000, for a form on page 1: every way the engine takes that page into an
// output (a copy, the file's own document with page 2 left out, a template) takes memory by
// what the file holds, not by its object numbers. Tables by object number once took 2 GiB
// for it. (A file that uses the largest number leaves none for an object of the output: its
// own document is not given to an output, and its pages are copied instead.)
#include "common/damaged_pdfs.h"
#include "common/test_support.h"

#include "engine/pdf_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

struct taken_page {
    const char* name;
    std::function<bool(engine::pdf_engine&)> take;
    long long number = vexa_test::largest_object_number; // of the form
};

void PrintTo(const taken_page& c, std::ostream* out)
{
    *out << c.name;
}

const taken_page ways[] = {
    {"copied", [](engine::pdf_engine& pdf) { return pdf.import_file_page(1) > 0; }},
    {"copied_2000000000", [](engine::pdf_engine& pdf) { return pdf.import_file_page(1) > 0; }, 2000000000},
    {"own_document_page_2_left_out",
     [](engine::pdf_engine& pdf) { return pdf.adopt_import_file() && pdf.import_file_page(1) > 0; }, 2000000000},
    {"template",
     [](engine::pdf_engine& pdf) {
         const engine::template_id t = pdf.import_page(1);
         return t >= 0 && pdf.append_page() > 0 && pdf.place_template(t, 0, 0, 595, 842);
     }},
    {"adoption_refused_pages_copied",
     [](engine::pdf_engine& pdf) { return !pdf.adopt_import_file() && pdf.import_file_page(1) > 0; }},
};

class HugeObjectNumber : public ::testing::TestWithParam<taken_page> {};

} // namespace

TEST_P(HugeObjectNumber, TheOutputTakesTheMemoryOfASmallFile)
{
    vexa_test::temp_dir dir;
    const fs::path input = dir.path() / "huge.pdf", out = dir.path() / "out.pdf";
    std::ofstream(input, std::ios::binary) << vexa_test::huge_object_number(GetParam().number);
    // In a child of its own, so that the memory the work takes can be read: what counts is
    // how far its peak rises above what the child held when it started.
    const auto child = vexa_test::in_child([&]() -> std::string {
        const long at_start = vexa_test::status_kib("VmRSS");
        {
            engine::pdf_engine pdf;
            if (pdf.open_import_file(input) < 0 || !pdf.create_document(out))
                return "not opened: " + pdf.last_error();
            pdf.keep_input_pages();
            if (!GetParam().take(pdf))
                return "not taken: " + pdf.last_error();
            if (!pdf.close_document())
                return "not written: " + pdf.last_error();
            pdf.free_document();
        }
        return std::to_string(vexa_test::status_kib("VmHWM") - at_start);
    });
    ASSERT_EQ(child.exit_code, 0) << child.text;
    ASSERT_FALSE(child.text.empty());
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(child.text[0])) || child.text[0] == '-') << child.text;
    EXPECT_LT(std::stol(child.text), 128 * 1024) << "KiB more at the peak";
    const auto check = vexa_test::run_command({"qpdf", "--check", out.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
}

INSTANTIATE_TEST_SUITE_P(Ways, HugeObjectNumber, ::testing::ValuesIn(ways),
                         [](const ::testing::TestParamInfo<taken_page>& info) { return std::string(info.param.name); });
