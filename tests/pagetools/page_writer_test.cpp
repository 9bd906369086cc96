// The Document Pages tool's writers: which input page sits where (read back from pages
// of distinct sizes), pages copied as they are, refusals that write nothing, cancel.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "page_tool_fixtures.h"
#include "core/program_state.h"
#include "pagetools/page/page_writer.h"

namespace {

using namespace pagetools_test;
using pagetools::page_settings;

// The page number is carried by the page width: one helper writes it and the other decodes it, so
// a test can check order without reading any page content. The two formulas must change together.
class PageWriter : public page_tool_test {
protected:
    // Five pages whose order reads back from their widths: 200, 210, 220, 230, 240.
    QString five_sizes()
    {
        std::vector<page_spec> pages;
        for (int i = 0; i < 5; ++i)
            pages.push_back({.width = 200.0 + 10 * i, .height = 300});
        return make_pdf(path("book.pdf"), pages);
    }
    // The input page numbers of an output's pages, told by their widths.
    static std::vector<int> input_pages(const QString& output)
    {
        // Adding 1 makes the number count from 1, and the further 0.5 turns the cast's truncation
        // into rounding. A width read back as 229.98 gives 4.498 and so page 4, where a bare cast
        // after adding 1 would give 3.
        std::vector<int> p;
        for (const page_info& page : read_pages(output))
            p.push_back(static_cast<int>((page.media_width - 200) / 10 + 1.5));
        return p;
    }
};

using writer = std::function<toolkit::write_result(const QString& input, const toolkit::reporter& report)>;

// The settings are captured by copy because callers pass a temporary, which is gone by the time
// the table's writer runs.
writer selecting(const page_settings& s)
{
    return [s](const QString& input, const toolkit::reporter& report) {
        return pagetools::write_selected(s, core::shared_pdf_engine(), input, report);
    };
}

writer reversing()
{
    return [](const QString& input, const toolkit::reporter& report) {
        return pagetools::write_reversed(core::shared_pdf_engine(), input, report);
    };
}

writer odd_pages()
{
    return [](const QString& input, const toolkit::reporter& report) {
        return pagetools::write_odd_pages(core::shared_pdf_engine(), input, report);
    };
}

writer even_pages()
{
    return [](const QString& input, const toolkit::reporter& report) {
        return pagetools::write_even_pages(core::shared_pdf_engine(), input, report);
    };
}

// `output` is the file name expected beside the input, and `pages` holds input page numbers from 1
// in output order.
struct order_case {
    const char* name;
    writer write;
    const char* output;
    std::vector<int> pages;
};

TEST_F(PageWriter, WritesTheInputPagesInTheOperationsOrder)
{
    const QString input = five_sizes();
    // With `back` set, a page stands for its whole sheet: 4 gives 3 and 4, and "1,4" gives sheets
    // 1-2 and 3-4. The lists stay below page 5, whose back would be page 6 of a five-page file.
    // The selecting cases share one output name and nothing is removed between them, so a later
    // run has to reuse the name of a file that already exists.
    const std::vector<order_case> cases = {
        {"a list, repeats kept", selecting({.ex_pages = "3,1,3"}), "book_Selected.pdf", {3, 1, 3}},
        {"a range backwards", selecting({.ex_pages = "4-2"}), "book_Selected.pdf", {4, 3, 2}},
        {"a front brings its back", selecting({.ex_pages = "3", .back = true}), "book_Selected.pdf", {3, 4}},
        {"a back brings its front first", selecting({.ex_pages = "4", .back = true}), "book_Selected.pdf", {3, 4}},
        {"sheets taken once", selecting({.ex_pages = "1,4", .back = true}), "book_Selected.pdf", {1, 2, 3, 4}},
        {"reverse", reversing(), "book_Reverse.pdf", {5, 4, 3, 2, 1}},
        {"odd", odd_pages(), "book_Odd.pdf", {1, 3, 5}},
        {"even", even_pages(), "book_Even.pdf", {2, 4}},
    };
    for (const order_case& c : cases) {
        const auto r = c.write(input, {});
        // A failed write ends the test here, since the checks below read the output file.
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(r.output, path(c.output)) << c.name;
        EXPECT_EQ(input_pages(r.output), c.pages) << c.name;
        EXPECT_TRUE(qpdf_clean(r.output)) << c.name;
    }
}

TEST_F(PageWriter, WithBacksTakesWholeSheetsFrontFirst)
{
    // An odd page p gives p, p+1 and an even one p-1, p. Sheets come in the order they are first
    // listed, so {6, 1} gives 5, 6, 1, 2, and a sheet listed again is dropped. The function has no
    // page count to go by: {5} gives 6 as well, and a page past the end is left for the writer to
    // refuse.
    const std::vector<std::pair<std::vector<int>, std::vector<int>>> cases = {
        {{1, 4}, {1, 2, 3, 4}}, {{4, 3}, {3, 4}}, {{5}, {5, 6}}, {{2, 1, 2}, {1, 2}}, {{6, 1}, {5, 6, 1, 2}}, {{}, {}},
    };
    for (const auto& [listed, sheets] : cases)
        EXPECT_EQ(pagetools::with_backs(listed), sheets);
}

TEST_F(PageWriter, APageIsCopiedAsItIsNotRedrawn)
{
    // A quarter-turned page keeps its stored size and turn, and shows its mark where the
    // input shows it.
    const QString input = make_pdf(path("turned.pdf"),
                                   {{.width = 200, .height = 300}, {.width = 220, .height = 320, .rotate = 90}});
    const auto r = pagetools::write_reversed(core::shared_pdf_engine(), input);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto pages = read_pages(r.output);
    ASSERT_EQ(pages.size(), 2u);
    // Reversing puts the turned page first. Its stored box must still read 220 by 320, although
    // with the quarter turn it shows wider than it is high.
    EXPECT_NEAR(pages[0].media_width, 220, 0.01);
    EXPECT_NEAR(pages[0].media_height, 320, 0.01);
    EXPECT_EQ(pages[0].rotate, 90);
    const QImage in = render(input, 2), out = render(r.output, 1);
    // The points below are fractions of the image, so they name the same spot in both renderings
    // only when the sizes agree.
    ASSERT_EQ(in.size(), out.size());
    for (double fx : {0.1, 0.3, 0.7, 0.9})
        for (double fy : {0.1, 0.4, 0.6, 0.9})
            EXPECT_EQ(is_red(colour_at(in, fx, fy)), is_red(colour_at(out, fx, fy))) << fx << "," << fy;
    EXPECT_TRUE(qpdf_clean(r.output));
}

// `error_part` needs to be just a piece of the message, while `output` names the file that must
// not appear.
struct refusal_case {
    const char* name;
    writer write;
    const char* output;
    const char* error_part;
};

TEST_F(PageWriter, RefusesAnInputOfWhichNoPageWouldBeWrittenAndWritesNothing)
{
    const QString input = make_pdf(path("leaf.pdf"), 1);
    // The input has a single page. A list that yields no number at all gets a different message
    // from one that names a page past the end. One bad page refuses the whole list: "1,7" and
    // "3-1" both include page 1, yet nothing is written. "1" with its back asks for page 2 and
    // fails the same way.
    const std::vector<refusal_case> cases = {
        {"a list of no page", selecting({.ex_pages = "abc"}), "leaf_Selected.pdf", "selects no page of leaf.pdf"},
        {"a range beyond the end", selecting({.ex_pages = "12-14"}), "leaf_Selected.pdf", "Invalid page numbers."},
        {"a page beyond the end", selecting({.ex_pages = "1,7"}), "leaf_Selected.pdf", "Invalid page numbers."},
        {"the back of the last page", selecting({.ex_pages = "1", .back = true}), "leaf_Selected.pdf",
         "Invalid page numbers."},
        {"a backward range from beyond the end", selecting({.ex_pages = "3-1"}), "leaf_Selected.pdf",
         "Invalid page numbers."},
        {"an empty list", selecting({}), "leaf_Selected.pdf", "Type the pages to keep"},
        {"no even page", even_pages(), "leaf_Even.pdf", "no even page"},
    };
    for (const refusal_case& c : cases) {
        const auto r = c.write(input, {});
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.error.contains(c.error_part)) << c.name << ": " << r.error.toStdString();
        // The expected name is tested rather than `r.output`, so the check does not depend on what
        // a refused result reports.
        EXPECT_FALSE(QFile::exists(path(c.output))) << c.name;
    }
}

// A delete that takes out no page writes the file as it is and says so; one that would
// take out every page is refused.
TEST_F(PageWriter, ADeleteOfNoPageWritesTheFileAsItIsAndSaysSo)
{
    const QString input = make_pdf(path("doc.pdf"), {{.width = 200}, {.width = 210}, {.width = 220}});
    const struct {
        const char* list;
        const char* warning;
    } cases[] = {
        {"abc", "The page list \"abc\" selects no page of doc.pdf, which has 3 pages: no page is deleted."},
        {"", "No pages to delete were typed for doc.pdf: no page is deleted. Type them, such as 1,5-7,10."},
    };
    for (const auto& c : cases) {
        const auto r = pagetools::write_deleted({.ex_pages = c.list}, core::shared_pdf_engine(), input);
        ASSERT_TRUE(r.ok) << c.list << ": " << r.error.toStdString();
        // Comparing whole lists requires exactly one warning with exactly this text.
        EXPECT_EQ(r.warnings, QStringList{c.warning}) << c.list;
        const auto pages = read_pages(r.output);
        ASSERT_EQ(pages.size(), 3u) << c.list;
        // The last page's width shows that the three pages left include the original third one in
        // its place.
        EXPECT_NEAR(pages[2].media_width, 220, 0.01) << c.list;
        EXPECT_TRUE(qpdf_clean(r.output)) << c.list;
    }
    const auto all = pagetools::write_deleted({.ex_pages = "1-3"}, core::shared_pdf_engine(), input);
    EXPECT_FALSE(all.ok);
    EXPECT_EQ(all.error, "No page of doc.pdf would be left.");
}

// A centre-pin code left in the page field is worked out for every option: a document it
// does not fit is refused, a delete takes out the pages of its sections.
TEST_F(PageWriter, ACentrePinCodeInThePageFieldMustFitWhateverTheOption)
{
    using pagetools::page_operation;
    struct row {
        page_operation option;
        const char* code;
        int pages;
        const char* error_part; // empty: written
    };
    // A code must pass two checks: the page count divides by four, and its sections add up to it.
    // "CP8+8" on 10 pages fails both (8+8 is 16) and must report the multiple of four, so that
    // check comes first. On 12 pages only the sum is wrong. "CP4" on 8 pages is valid, but its
    // sections cover the whole document, so the delete is refused for leaving nothing.
    const row rows[] = {
        {page_operation::even, "CP8+8", 10, "Pages should be in multiples of four"},
        {page_operation::even, "cp8+8", 16, ""},
        {page_operation::odd, "CP4", 6, "Pages should be in multiples of four"},
        {page_operation::reverse, "CP8+8", 12, "Section breakup should add upto 12"},
        {page_operation::interleave, "CP8+4", 16, "Section breakup should add upto 16"},
        {page_operation::calendar, "CP8", 10, "Pages should be in multiples of four"},
        {page_operation::delete_pages, "CP4", 8, "would be left"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.code) + " on " + std::to_string(r.pages));
        // The file name carries the page count, so rows with equal counts rewrite the same input
        // with the same number of pages.
        const QString input = make_pdf(path("cp" + QString::number(r.pages) + ".pdf"), r.pages);
        const page_settings s{.even_odd = r.option, .ex_pages = r.code, .inter_pages = 2};
        const auto result = pagetools::write_page_operation(s, core::shared_pdf_engine(), input);
        // An empty `error_part` starts with the terminating zero, so the negation is true and the
        // row expects success.
        EXPECT_EQ(result.ok, !*r.error_part) << result.error.toStdString();
        if (*r.error_part)
            EXPECT_TRUE(result.error.contains(r.error_part)) << result.error.toStdString();
    }
}

TEST_F(PageWriter, ACancelledRunLeavesNoOutput)
{
    const QString input = five_sizes();
    int asked = 0;
    toolkit::reporter report;
    // The first question is answered no and the second yes, so the cancel arrives once a writer is
    // already running. A writer that asked just once would finish and fail the checks below.
    report.cancel_check = [&] { return ++asked > 1; };
    for (const writer& w : {selecting({.ex_pages = "1-5"}), reversing(), odd_pages(), even_pages()}) {
        // The counter is shared through the captured reference. Without this reset the later
        // writers would be cancelled at their first question.
        asked = 0;
        const auto r = w(input, report);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.cancelled);
        EXPECT_FALSE(QFile::exists(r.output)) << r.output.toStdString();
    }
    // Listing the folder, hidden files included, also catches a partial or temporary file left
    // under another name by one of the four runs.
    EXPECT_EQ(QFileInfo(input).dir().entryList(QDir::Files | QDir::Hidden), QStringList{"book.pdf"});
}

} // namespace
