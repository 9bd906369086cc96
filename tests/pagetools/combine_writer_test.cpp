// The Combine PDF tool's writers: which input page sits where in the output, the blank
// pages that fill each file up, the question before pages repeat, inserting and replacing
// pages, and the refusals that leave no output behind.
#include <QDir>
#include <QFile>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "pagetools/combine/combine_writer.h"
#include "page_tool_fixtures.h"

namespace {

using pagetools_test::page_spec;

// Builds small PDFs whose page widths identify each page, runs the combine, interleave and insert
// or replace functions on them, and reads the output's widths back to check page order. The
// fixture gives each test a temporary directory, where inputs, outputs and stray temporary files
// can all be looked up by name. A test makes its inputs, hands them with a new engine and optional
// reporter callbacks to a writer, then checks the result, the file on disk and often what the
// callbacks recorded. Refused or cancelled runs are checked from the other side: an error or flag,
// and no output left.
class CombineWriter : public ::testing::Test {
protected:
    // An empty name yields the directory itself, which is how leftovers() gets the folder to list.
    QString path(const QString& name) const { return QString::fromStdString((dir_ / name.toStdString()).string()); }

    // `count` pages whose widths are `first_width`, `first_width` + 1, ... so that every
    // output page tells which input page it is; the last page turned by `last_rotate`.
    QString make(const QString& name, int count, double first_width, int last_rotate = 0)
    {
        std::vector<page_spec> pages;
        // The height stays 300 for all pages, so a page turned a quarter is shown 300 wide. Widths
        // of different files must not overlap: with starts of 100, 200 and 300, a file may have up
        // to 100 pages before its widths run into the next file's.
        for (int p = 0; p < count; ++p)
            pages.push_back({first_width + p, 300, p == count - 1 ? last_rotate : 0});
        return pagetools_test::make_pdf(path(name), pages);
    }

    // The media widths of a written file, one per page.
    static std::vector<double> widths(const QString& file)
    {
        // These are the unrotated widths, so a page turned by 90 still reports the width it was
        // made with.
        std::vector<double> w;
        for (const auto& page : pagetools_test::read_pages(file))
            w.push_back(page.media_width);
        return w;
    }

    // Temporary files may have names starting with a dot, and QDir leaves those out on Unix unless
    // Hidden is given. Without the flag the emptiness checks could pass with such a file still
    // there.
    QStringList leftovers() const { return QDir(path("")).entryList({".*.tmp", "*.tmp"}, QDir::Files | QDir::Hidden); }

    // GoogleTest constructs a new fixture for each test, so files never carry over between tests.
    // Within one test the directory is shared, and loops that call make() with the same name write
    // to the same path again.
    vexa_test::temp_dir dir_;
};

// The option boxes choose the operation by its code; with several ticked the last of
// them in the order of the codes wins (a row join keeps its left side piece).
TEST(CombineChoice, TheLastTickedOptionInTheOrderOfTheCodesWins)
{
    using s = pagetools::combine_settings;
    // Each case lists the boxes to tick as pointers to members, next to the expected code. The
    // last case names the box for 4 before the box for 2 and still expects 4, so the order of
    // ticking must not matter. No box at all gives 0.
    const std::vector<std::pair<std::vector<bool s::*>, int>> cases = {
        {{}, 0},
        {{&s::odd_even}, 1},
        {{&s::last_pdf}, 2},
        {{&s::last_insert}, 3},
        {{&s::last_replace}, 4},
        {{&s::top_side}, 6},
        {{&s::join_hor, &s::left_side}, 7},
        {{&s::odd_even, &s::place}, 8},
        {{&s::last_replace, &s::last_pdf}, 4},
    };
    for (const auto& [ticked, code] : cases) {
        s settings;
        for (bool s::*box : ticked)
            settings.*box = true;
        EXPECT_EQ(pagetools::combine_choice(settings), code);
    }
}

TEST_F(CombineWriter, PutsEveryFileAfterTheOtherInListOrder)
{
    const QStringList files = {make("a.pdf", 3, 100), make("b.pdf", 2, 200), make("c.pdf", 1, 300)};
    engine::pdf_engine pdf;
    const toolkit::write_result r = pagetools::do_combine({}, pdf, files);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("a_Combined.pdf"));
    // Three, two and one pages give six in all, and the change of hundreds shows where one file
    // ends and the next begins.
    EXPECT_EQ(widths(r.output), (std::vector<double>{100, 101, 102, 200, 201, 300}));
    EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
    EXPECT_TRUE(leftovers().isEmpty());
}

// The operations that take one file at a time read it under their working caption; those
// that keep every file open read them all under "Reading PDF" first. A file that cannot be
// read stops each run right there.
TEST_F(CombineWriter, ReadsTheFilesUnderTheCaptionTheOperationShows)
{
    QFile broken(path("broken.pdf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a PDF");
    broken.close();
    // The unreadable file stands in the middle, so the run has a good file before it and another
    // after it that should not add further captions.
    const QStringList files = {make("a.pdf", 2, 100), path("broken.pdf"), make("c.pdf", 1, 300)};
    using write = std::function<toolkit::write_result(engine::pdf_engine&, const toolkit::reporter&)>;
    // The lambdas give three functions with different parameters one signature. They capture the
    // file list by reference, which is fine because they are called before the list goes out of
    // scope.
    const std::vector<std::tuple<const char*, write, QStringList>> cases = {
        {"in list order", [&](engine::pdf_engine& pdf, const toolkit::reporter& r) {
             return pagetools::do_combine({}, pdf, files, r);
         }, {"Reading PDF", "Combining PDFs"}},
        {"each with the last", [&](engine::pdf_engine& pdf, const toolkit::reporter& r) {
             return pagetools::do_last_pdf(pdf, files, r);
         }, {"Reading PDF", "Combining PDFs"}},
        {"interleaved", [&](engine::pdf_engine& pdf, const toolkit::reporter& r) {
             return pagetools::do_int(pdf, files, r);
         }, {"Reading PDF"}},
    };
    for (const auto& [name, run, captions] : cases) {
        SCOPED_TRACE(name);
        QStringList shown;
        toolkit::reporter report;
        report.stage = [&](const QString& caption) { shown << caption; };
        engine::pdf_engine pdf;
        EXPECT_FALSE(run(pdf, report).ok);
        // The whole sequence is compared, so a repeated, missing or additional caption fails the
        // test as well as a wrong one.
        EXPECT_EQ(shown, captions);
    }
}

// Each listed file is told done (its row turns bold) once its pages, and any blanks that
// fill it up, are in the output.
TEST_F(CombineWriter, TellsEachFileDoneOnceItsPagesAreIn)
{
    const QStringList files = {make("a.pdf", 3, 100), make("b.pdf", 2, 200), make("c.pdf", 1, 300)};
    pagetools::combine_settings s;
    s.add_blank = true;
    s.multiples = 2.0;
    engine::pdf_engine pdf;
    std::vector<std::pair<int, int>> told; // file, output pages at that moment
    // The callback reads the engine's page count while the run is still going on, which ties each
    // report to the state of the output at that moment.
    const toolkit::write_result r =
        pagetools::do_combine(s, pdf, files, {}, {}, [&](int file) { told.emplace_back(file, pdf.page_count()); });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // With multiples of 2, the first file's 3 pages become 4, the second adds its 2 to reach 6,
    // and the last adds 1 page and 1 blank to reach 8. A report sent before the blanks were added
    // would show 3 for the first file.
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{0, 4}, {1, 6}, {2, 8}}));
}

TEST_F(CombineWriter, FillsEachFileUpWithBlanksOfItsLastPage)
{
    struct test_case {
        const char* name;
        bool add_blank;
        // Empty stands for a setting without a number, which must act like zero: no filling, and
        // no error.
        std::optional<double> multiples;
        int last_rotate; // of the first file
        std::vector<double> expected;
    };
    // The plain result of 5 + 4 + 8 = 17 pages, shared by the cases in which no blank may be
    // added.
    const std::vector<double> none = {100, 101, 102, 103, 104, 200, 201, 202, 203,
                                      300, 301, 302, 303, 304, 305, 306, 307};
    // Filling to 4 takes the first file from 5 pages to 8 with three blanks, while the files of 4
    // and 8 pages get none. Were 4.5 rounded up to 5, the first file would get no blanks and the
    // second would get one.
    const test_case cases[] = {
        {"multiples of 4", true, 4.0, 0, {100, 101, 102, 103, 104, 104, 104, 104, 200, 201,
                                          202, 203, 300, 301, 302, 303, 304, 305, 306, 307}},
        {"4.5 fills as 4", true, 4.5, 0, {100, 101, 102, 103, 104, 104, 104, 104, 200, 201,
                                          202, 203, 300, 301, 302, 303, 304, 305, 306, 307}},
        // A last page turned a quarter gives blanks of its shown shape: 300 wide.
        {"turned last page", true, 4.0, 90, {100, 101, 102, 103, 104, 300, 300, 300, 200, 201,
                                             202, 203, 300, 301, 302, 303, 304, 305, 306, 307}},
        {"no number", true, std::nullopt, 0, none},
        {"zero", true, 0.0, 0, none},
        {"filling off", false, 4.0, 0, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the turned case the last page itself still reads as 104 wide; its three blanks are
        // the ones that read as 300.
        const QStringList files = {make("a.pdf", 5, 100, c.last_rotate), make("b.pdf", 4, 200), make("c.pdf", 8, 300)};
        pagetools::combine_settings s;
        s.add_blank = c.add_blank;
        s.multiples = c.multiples;
        engine::pdf_engine pdf;
        const toolkit::write_result r = pagetools::do_combine(s, pdf, files);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(widths(r.output), c.expected);
        EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
    }
}

TEST_F(CombineWriter, InterleavesPageByPageRepeatingShorterFiles)
{
    struct test_case {
        const char* name;
        std::vector<int> counts;
        int questions;
        std::vector<double> expected;
    };
    // The longest file sets the number of rounds, and a shorter one starts again at its first
    // page: with counts 2 and 5, the first file gives 100, 101, 100, 101, 100. A question is
    // expected for each file whose count differs from the first file's, so 2, 3, 3 asks twice but
    // 4, 2, 4 once.
    const test_case cases[] = {
        {"even counts", {3, 3}, 0, {100, 200, 101, 201, 102, 202}},
        {"second shorter", {3, 1}, 1, {100, 200, 101, 200, 102, 200}},
        {"second longer", {2, 5}, 1, {100, 200, 101, 201, 100, 202, 101, 203, 100, 204}},
        {"two differ", {2, 3, 3}, 2, {100, 200, 300, 101, 201, 301, 100, 202, 302}},
        {"one differs", {4, 2, 4}, 1, {100, 200, 300, 101, 201, 301, 102, 200, 302, 103, 201, 303}},
        {"one file", {2}, 0, {100, 101}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList files;
        // File k gets widths from 100 * (k + 1), so f0 starts at 100 and f1 at 200.
        for (std::size_t k = 0; k < c.counts.size(); ++k)
            files << make(QString("f%1.pdf").arg(k), c.counts[k], 100.0 * double(k + 1));
        int asked = 0;
        toolkit::reporter report;
        // Answering yes lets the run go on to the next question, so the counter ends at the full
        // number of questions.
        report.ask_yes_no = [&](const QString& question) {
            EXPECT_EQ(question, "Uneven page count. Repeat pages ?");
            ++asked;
            return true;
        };
        engine::pdf_engine pdf;
        const toolkit::write_result r = pagetools::do_int(pdf, files, report);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.output, path("f0_Combined.pdf"));
        EXPECT_EQ(asked, c.questions);
        EXPECT_EQ(widths(r.output), c.expected);
        EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
    }
}

TEST_F(CombineWriter, InterleavingStopsAtTheFirstNo)
{
    // Both later files differ from the first in page count, so there are two questions to answer.
    const QStringList files = {make("a.pdf", 2, 100), make("b.pdf", 3, 200), make("c.pdf", 3, 300)};
    int asked = 0;
    toolkit::reporter report;
    // The counter goes up before the comparison: the first question gets yes, the second no. One
    // yes is therefore not enough to let the run write.
    report.ask_yes_no = [&](const QString&) { return ++asked > 1 ? false : true; };
    engine::pdf_engine pdf;
    const toolkit::write_result r = pagetools::do_int(pdf, files, report);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Unable to interleave PDFs");
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(QFile::exists(path("a_Combined.pdf")));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(CombineWriter, RefusesWithoutWritingAnything)
{
    using writer =
        std::function<toolkit::write_result(engine::pdf_engine&, const QStringList&, const QStringList& run_inputs)>;
    // Both writers go through the same refusals. The reporter is left empty, and the last argument
    // carries the inputs of the whole run, which can be more than the files being combined.
    const writer writers[] = {
        [](engine::pdf_engine& pdf, const QStringList& files, const QStringList& run) {
        return pagetools::do_combine({}, pdf, files, {}, run);
        },
        [](engine::pdf_engine& pdf, const QStringList& files, const QStringList& run) {
        return pagetools::do_int(pdf, files, {}, run);
    },
                 };
    for (const auto& write : writers) {
        const QString a = make("a.pdf", 2, 100);
        {
            SCOPED_TRACE("the output is a listed file");
            // This is the very name the output takes from a.pdf, so writing it would destroy a
            // listed input.
            const QString listed = make("a_Combined.pdf", 2, 200);
            engine::pdf_engine pdf;
            const toolkit::write_result r = write(pdf, {a, listed}, {});
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, "Unable to write a_Combined.pdf: it is the input file itself.");
            // The refused run must leave the input's own pages in place, not merely report an
            // error.
            EXPECT_EQ(widths(listed), (std::vector<double>{200, 201}));
            // The blocks below expect that no a_Combined.pdf exists, so the input made here has to
            // go first.
            QFile::remove(listed);
        }
        {
            SCOPED_TRACE("a broken input");
            const QString broken = pagetools_test::make_broken(path("broken.pdf"));
            engine::pdf_engine pdf;
            const toolkit::write_result r = write(pdf, {a, broken}, {});
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.error.startsWith("Unable to open broken.pdf")) << r.error.toStdString();
            EXPECT_FALSE(QFile::exists(path("a_Combined.pdf")));
            // A failed open must also leave the engine with no current import file, shown by -1.
            EXPECT_EQ(pdf.current_import_file(), -1);
        }
        {
            SCOPED_TRACE("the output is an input of the run");
            engine::pdf_engine pdf;
            // The clashing name is given among the run's inputs but not in the file list, and no
            // such file exists on disk. The refusal must therefore come from comparing paths, not
            // from finding a file there.
            const toolkit::write_result r = write(pdf, {a}, {a, path("a_Combined.pdf")});
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, "Unable to write a_Combined.pdf: it is an input file of this run.");
            EXPECT_FALSE(QFile::exists(path("a_Combined.pdf")));
        }
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(CombineWriter, CancelledMidwayLeavesNoOutput)
{
    const QStringList files = {make("a.pdf", 3, 100), make("b.pdf", 3, 200)};
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "combining" : "interleaving");
        int polls = 0;
        toolkit::reporter report;
        // The first three polls let the run continue and the fourth and later ones cancel it, so
        // each writer has to poll at least four times over these six pages. The counter starts
        // again for each writer.
        report.cancel_check = [&] { return ++polls > 3; };
        engine::pdf_engine pdf;
        const toolkit::write_result r = which == 0 ? pagetools::do_combine({}, pdf, files, report)
                                                   : pagetools::do_int(pdf, files, report);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.cancelled);
        EXPECT_FALSE(QFile::exists(path("a_Combined.pdf")));
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(CombineWriter, InsertsOrReplacesPagesOfTheFirstFile)
{
    struct test_case {
        const char* name;
        bool insert;
        QString field;
        std::vector<int> expected; // main pages as 1..10, second file pages as -1..-3
    };
    // An empty field inserts before the first page, just as 0 does. Replacing puts in the whole
    // second file whatever the size of the range: page 5 alone gives 10 - 1 + 3 = 12 pages, and
    // 3-5 gives 10.
    const test_case cases[] = {
        {"after 4", true, "4", {1, 2, 3, 4, -1, -2, -3, 5, 6, 7, 8, 9, 10}},
        {"after 0", true, "0", {-1, -2, -3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"after nothing", true, "", {-1, -2, -3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"after the last", true, "10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -2, -3}},
        {"replace 5", false, "5", {1, 2, 3, 4, -1, -2, -3, 6, 7, 8, 9, 10}},
        {"replace 3-5", false, "3-5", {1, 2, -1, -2, -3, 6, 7, 8, 9, 10}},
        {"replace 1", false, "1", {-1, -2, -3, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"replace all", false, "1-10", {-1, -2, -3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The third file must be left out: its width of 300 appears in no expected result.
        const QStringList files = {make("main.pdf", 10, 100), make("second.pdf", 3, 200), make("more.pdf", 1, 300)};
        pagetools::combine_settings s;
        (c.insert ? s.after : s.replace_page) = c.field;
        engine::pdf_engine pdf;
        int told = 0; // no row of the list turns bold
        const auto turned = [&](int) { ++told; };
        const toolkit::write_result r =
            pagetools::do_insert_replace(c.insert ? "i" : "r", s, pdf, files, {}, {}, turned);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(told, 0);
        EXPECT_EQ(r.output, path(c.insert ? "main_Inserted.pdf" : "main_Replaced.pdf"));
        std::vector<double> expected;
        // Turns the signed page numbers into widths: main page 1 becomes 99 + 1 = 100, and second
        // file page -3 becomes 199 + 3 = 202.
        for (int page : c.expected)
            expected.push_back(page > 0 ? 99.0 + page : 199.0 - page);
        EXPECT_EQ(widths(r.output), expected);
        EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
    }
}

TEST_F(CombineWriter, RefusesPageNumbersOutsideTheFirstFile)
{
    struct test_case {
        const char* name;
        bool insert;
        QString field;
    };
    // The main file has 10 pages, so 11 is the first number too high, and 9-11 is refused whole
    // rather than cut to 9-10. An empty field is valid for inserting but not for replacing.
    const test_case cases[] = {
        {"after the end", true, "11"},  {"after a negative page", true, "-2"}, {"replace 0", false, "0"},
        {"replace nothing", false, ""}, {"a backward range", false, "5-3"},    {"past the end", false, "9-11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList files = {make("main.pdf", 10, 100), make("second.pdf", 3, 200)};
        pagetools::combine_settings s;
        (c.insert ? s.after : s.replace_page) = c.field;
        engine::pdf_engine pdf;
        const toolkit::write_result r = pagetools::do_insert_replace(c.insert ? "i" : "r", s, pdf, files);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Invalid page numbers.");
        // Both possible names are checked in each case, so an output written under the other
        // operation's name would be noticed too.
        EXPECT_FALSE(QFile::exists(path("main_Inserted.pdf")));
        EXPECT_FALSE(QFile::exists(path("main_Replaced.pdf")));
        EXPECT_TRUE(leftovers().isEmpty());
    }
    engine::pdf_engine pdf;
    // With a single file there is nothing to insert, and the error must speak of the files rather
    // than of page numbers.
    const toolkit::write_result one = pagetools::do_insert_replace("i", {}, pdf, {make("main.pdf", 2, 100)});
    EXPECT_FALSE(one.ok);
    EXPECT_EQ(one.error, "Two files should be selected.");
}

} // namespace
