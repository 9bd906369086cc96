// A page tree tens of thousands of levels deep (a file of a few MB that qpdf --check reads
// clean): the engine opens it, copies its pages, gives its own document to an output and
// places its pages as templates without running out of stack, and every output keeps what
// the pages inherited (media box, crop box, resources). A deep tree that comes back to a
// node above a page is refused, as a shallow one is.
#include "engine_fixtures.h"

#include "common/damaged_pdfs.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int deep = 20000;

fs::path write_file(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct made_output {
    const char* name;
    std::function<void(engine::pdf_engine&)> make;
    bool reversed; // output page 1 is input page 2
};

void PrintTo(const made_output& c, std::ostream* out)
{
    *out << c.name;
}

// Both input pages into the output, one way or another.
const made_output outputs[] = {
    {"copied", [](engine::pdf_engine& pdf) { EXPECT_EQ(pdf.import_file_pages(), 2) << pdf.last_error(); }, false},
    {"copied_one_by_one",
     [](engine::pdf_engine& pdf) {
         EXPECT_GT(pdf.import_file_page(2), 0) << pdf.last_error();
         EXPECT_GT(pdf.import_file_page(1), 0) << pdf.last_error();
     },
     true},
    {"adopted",
     [](engine::pdf_engine& pdf) {
         ASSERT_TRUE(pdf.adopt_import_file()) << pdf.last_error();
         EXPECT_GT(pdf.import_file_page(2), 0) << pdf.last_error();
         EXPECT_GT(pdf.import_file_page(1), 0) << pdf.last_error();
     },
     true},
    {"placed",
     [](engine::pdf_engine& pdf) {
         for (const int page : {2, 1}) {
             const engine::template_id t = pdf.import_page(page);
             ASSERT_GE(t, 0) << pdf.last_error();
             ASSERT_GT(pdf.append_page(), 0) << pdf.last_error();
             pdf.set_page_width(595);
             pdf.set_page_height(842);
             EXPECT_TRUE(pdf.place_template(t, 10, 10, pdf.template_width(t), pdf.template_height(t)))
                 << pdf.last_error();
         }
     },
     true},
};

class DeepPageTree : public ::testing::TestWithParam<made_output> {
protected:
    vexa_test::temp_dir dir_;
};

} // namespace

TEST(DeepPageTreeFixture, IsAFileQpdfChecksClean)
{
    vexa_test::temp_dir dir;
    const fs::path input = write_file(dir.path() / "deep.pdf", vexa_test::deep_page_tree(deep));
    const auto check = vexa_test::run_command({"qpdf", "--check", input.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
}

TEST(DeepPageTree, OpensWithThePagesAndBoxesTheyInherit)
{
    vexa_test::temp_dir dir;
    for (const int levels : {1, deep, 5 * deep}) {
        const fs::path input = write_file(dir.path() / "deep.pdf", vexa_test::deep_page_tree(levels));
        engine::pdf_engine pdf;
        ASSERT_GE(pdf.open_import_file(input), 0) << levels << ": " << pdf.last_error();
        EXPECT_EQ(pdf.in_page_count(), 2) << levels;
        for (const int page : {1, 2}) {
            const auto media = pdf.in_box(page, engine::box_kind::media);
            const auto crop = pdf.in_box(page, engine::box_kind::crop);
            ASSERT_TRUE(media && crop) << levels;
            EXPECT_EQ(media->right, 595) << levels;
            EXPECT_EQ(media->top, 842) << levels;
            EXPECT_EQ(crop->left, 10) << levels;
            EXPECT_EQ(crop->top, 832) << levels;
        }
    }
}

TEST_P(DeepPageTree, TheOutputHoldsBothPagesAsTheyInheritedThem)
{
    const made_output& c = GetParam();
    const bool placed = std::string(c.name) == "placed";
    // The same pages under one node first: what the deep tree's output must show too.
    for (const int levels : {1, deep}) {
        const fs::path input = write_file(dir_.path() / "deep.pdf", vexa_test::deep_page_tree(levels));
        const fs::path out = dir_.path() / "out.pdf";
        {
            engine::pdf_engine pdf;
            ASSERT_GE(pdf.open_import_file(input), 0) << levels << ": " << pdf.last_error();
            ASSERT_TRUE(pdf.create_document(out));
            pdf.keep_input_pages();
            c.make(pdf);
            ASSERT_TRUE(pdf.close_document()) << levels << ": " << pdf.last_error();
            pdf.free_document();
        }
        const auto check = engine_test::qpdf_check(out);
        EXPECT_TRUE(check.ok) << levels << ": " << check.output;
        QPDF written;
        written.processFile(out.string().c_str());
        const auto pages = QPDFPageDocumentHelper(written).getAllPages();
        ASSERT_EQ(pages.size(), 2u) << levels;
        for (const int page : {1, 2}) {
            QPDFPageObjectHelper helper = pages[static_cast<std::size_t>(page - 1)];
            EXPECT_EQ(helper.getAttribute("/MediaBox", false).unparseResolved(), "[ 0 0 595 842 ]") << levels;
            if (!placed) {
                EXPECT_EQ(helper.getAttribute("/CropBox", false).unparseResolved(), "[ 10 10 585 832 ]") << levels;
            }
            engine_test::image shown = engine_test::render(out, page);
            ASSERT_GT(shown.width, 0) << levels << ", page " << page;
            shown.page_height_pt = 842; // the media box is drawn: points of the page's own space
            // Input page 1 has its square at (50, 50), page 2 at (400, 650), 100 points a
            // side; a placed page is its crop box put where it starts, at (10, 10).
            const bool first = (page == 1) != c.reversed;
            const double x = first ? 100 : 450, y = first ? 100 : 700;
            const double other_x = first ? 450 : 100, other_y = first ? 700 : 100;
            EXPECT_TRUE(engine_test::is_blue(shown.at(x, y))) << levels << ", page " << page;
            EXPECT_TRUE(engine_test::is_white(shown.at(other_x, other_y))) << levels << ", page " << page;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, DeepPageTree, ::testing::ValuesIn(outputs),
                         [](const ::testing::TestParamInfo<made_output>& info) { return std::string(info.param.name); });

// The deepest node lists the root among its kids: the tree never ends.
TEST(DeepPageTree, ATreeThatComesBackToANodeAboveIsRefused)
{
    vexa_test::temp_dir dir;
    std::string looped = vexa_test::deep_page_tree(deep);
    const std::string kids = "/Kids [" + std::to_string(deep + 2) + " 0 R " + std::to_string(deep + 3) + " 0 R]";
    const std::size_t at = looped.find(kids);
    ASSERT_NE(at, std::string::npos);
    std::string with_root = "/Kids [" + std::to_string(deep + 2) + " 0 R 2 0 R]";
    with_root.resize(kids.size(), ' ');
    looped.replace(at, kids.size(), with_root);
    const fs::path input = write_file(dir.path() / "looped.pdf", looped);
    engine::pdf_engine pdf;
    EXPECT_LT(pdf.open_import_file(input), 0);
    EXPECT_NE(pdf.last_error().find("cannot open " + input.string()), std::string::npos) << pdf.last_error();
}
