// The Document Pages tool's further operations: delete, interleave, calendar and
// centre-pin orders, the split into a folder, and black pages told from colour ones
// as a print shop expects.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/test_support.h"
#include "page_tool_fixtures.h"
#include "core/program_state.h"
#include "pagetools/page/page_writer.h"

namespace {

using namespace pagetools_test;
using pagetools::page_operation;
using pagetools::page_settings;

class PageOperations : public page_tool_test {
protected:
    // `n` pages whose order reads back from their widths: 200, 210, 220 ...
    QString numbered(int n, const QString& name = "book.pdf")
    {
        std::vector<page_spec> pages;
        for (int i = 0; i < n; ++i)
            pages.push_back({.width = 200.0 + 10 * i, .height = 300});
        return make_pdf(path(name), pages);
    }
    static std::vector<int> input_pages(const QString& output)
    {
        std::vector<int> p;
        for (const page_info& page : read_pages(output))
            p.push_back(static_cast<int>((page.media_width - 200) / 10 + 1.5));
        return p;
    }
    // Draws `words` in `colour` (grey, RGB or CMYK numbers).
    static std::function<void(engine::pdf_engine&)> text(std::initializer_list<double> colour, const char* words)
    {
        return [colour = std::vector<double>(colour), words](engine::pdf_engine& pdf) {
            pdf.set_fill_color(colour);
            pdf.set_font("Liberation Sans", 0, 18);
            pdf.write_text(20, 150, words);
        };
    }
    toolkit::write_result run(const page_settings& s, const QString& input, const toolkit::reporter& report = {},
                              const QStringList& run_inputs = {})
    {
        return pagetools::write_page_operation(s, core::shared_pdf_engine(), input, report, run_inputs);
    }
};

struct operation_case {
    const char* name;
    int pages;
    page_settings settings;
    const char* output;
    std::vector<int> order; // empty: refused, nothing written
    const char* error = "";
    bool named = true; // false: refused before the output was named
};

TEST_F(PageOperations, WritesEachOperationsPagesOrRefusesBeforeWriting)
{
    using op = page_operation;
    const std::vector<operation_case> cases = {
        {"delete", 6, {.even_odd = op::delete_pages, .ex_pages = "2,5,3"}, "book_Deleted.pdf", {1, 4, 6}},
        {"delete a page listed twice once", 6, {.even_odd = op::delete_pages, .ex_pages = "3,3"}, "book_Deleted.pdf",
         {1, 2, 4, 5, 6}},
        {"delete whole sheets", 6, {.even_odd = op::delete_pages, .ex_pages = "3", .back = true}, "book_Deleted.pdf",
         {1, 2, 5, 6}},
        {"delete every page", 2, {.even_odd = op::delete_pages, .ex_pages = "1-2"}, "book_Deleted.pdf", {},
         "No page of book.pdf would be left."},
        {"delete a page the document lacks", 6, {.even_odd = op::delete_pages, .ex_pages = "2,8"}, "book_Deleted.pdf",
         {}, "Invalid page numbers."},
        {"delete the back of a last page", 5, {.even_odd = op::delete_pages, .ex_pages = "5", .back = true},
         "book_Deleted.pdf", {}, "Invalid page numbers."},
        // Written as it is; the warning is the page writer test's.
        {"delete nothing", 2, {.even_odd = op::delete_pages, .ex_pages = "abc"}, "book_Deleted.pdf", {1, 2}},
        {"interleave", 10, {.even_odd = op::interleave, .inter_pages = 2}, "book_Interleave.pdf",
         {1, 6, 2, 7, 3, 8, 4, 9, 5, 10}},
        {"interleave with the last page", 4, {.even_odd = op::interleave, .last_page = true}, "book_Interleave.pdf",
         {1, 4, 2, 4, 3, 4}},
        {"interleave uneven sections", 10, {.even_odd = op::interleave, .inter_pages = 3}, "book_Interleave.pdf", {},
         "Insufficient number of pages."},
        {"calendar", 12, {.even_odd = op::calendar, .inter_pages = 2}, "book_Calendar.pdf",
         {1, 2, 11, 12, 3, 4, 9, 10, 5, 6, 7, 8}},
        {"calendar of an odd count", 9, {.even_odd = op::calendar, .inter_pages = 1}, "book_Calendar.pdf", {},
         "Insufficient number of pages."},
        {"centre pin", 16, {.even_odd = op::select, .ex_pages = "CP8+8"}, "book_CP8+8.pdf",
         {1, 2, 3, 4, 13, 14, 15, 16, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"a centre-pin code named as typed", 16, {.even_odd = op::select, .ex_pages = "CP8+8 "}, "book_CP8+8 .pdf",
         {1, 2, 3, 4, 13, 14, 15, 16, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"centre pin not adding up", 16, {.even_odd = op::select, .ex_pages = "CP8+4"}, "book_CP8+4.pdf", {},
         "Section breakup should add upto 16", false},
        {"centre pin on a count not of four", 18, {.even_odd = op::select, .ex_pages = "CP8"}, "book_CP8.pdf", {},
         "Pages should be in multiples of four", false},
        {"reverse", 4, {.even_odd = op::reverse}, "book_Reverse.pdf", {4, 3, 2, 1}},
    };
    for (const operation_case& c : cases) {
        const QString input = numbered(c.pages);
        const auto r = run(c.settings, input);
        EXPECT_EQ(r.output, c.named ? path(c.output) : QString()) << c.name;
        if (c.order.empty()) {
            EXPECT_FALSE(r.ok) << c.name;
            EXPECT_TRUE(r.error.startsWith(c.error)) << c.name << ": " << r.error.toStdString();
            EXPECT_FALSE(QFile::exists(path(c.output))) << c.name;
        } else {
            ASSERT_TRUE(r.ok) << c.name << ": " << r.error.toStdString();
            EXPECT_EQ(input_pages(r.output), c.order) << c.name;
            EXPECT_TRUE(qpdf_clean(r.output)) << c.name;
            QFile::remove(r.output);
        }
    }
}

// Pages that name themselves by their width (200 + 10 x number) and carry the inks of
// the case.
page_spec inked(int number, std::function<void(engine::pdf_engine&)> ink)
{
    return {.width = 200.0 + 10 * (number - 1), .height = 300, .content = [ink](engine::pdf_engine& pdf, double, double) {
        ink(pdf);
    }};
}

engine::raster solid(int channels, std::vector<std::uint8_t> value)
{
    engine::raster r{8, 8, channels, {}};
    for (int i = 0; i < 64; ++i)
        r.pixels.insert(r.pixels.end(), value.begin(), value.end());
    return r;
}

TEST_F(PageOperations, BlackPagesAreToldFromColourPagesAsAPrintShopExpects)
{
    const QString input = make_pdf(path("report.pdf"),
                                   {
                                       inked(1,
                                             [](engine::pdf_engine& pdf) {
        pdf.set_fill_color({1, 0, 0, 0});
        pdf.rectangle(20, 20, 100, 100, engine::paint::fill);
    }),
                                       inked(2,
                                             [&](engine::pdf_engine& pdf) {
        text({0, 0, 0, 1}, "Black text")(pdf);
        pdf.insert_raster(solid(1, {120}), 20, 20, 100, 100);
    }),
                                       inked(3, text({1, 0, 0}, "Red text")),
                                       inked(4, [](engine::pdf_engine& pdf) {
        pdf.insert_raster(solid(3, {30, 22, 16}), 20, 20, 100, 100);
    }),
                                       inked(5, text({0.0}, "Pure black text")),
                                   });
    struct ink_case {
        bool back;
        std::vector<int> black, colour;
    };
    for (const ink_case& c : {ink_case{false, {2, 5}, {1, 3, 4}}, ink_case{true, {5}, {1, 2, 3, 4}}}) {
        const auto r = run({.even_odd = page_operation::black_and_colour, .back = c.back}, input);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.handed_on, (QStringList{path("report_Black.pdf"), path("report_Color.pdf")}))
            << "both files go on to the next step";
        EXPECT_EQ(input_pages(path("report_Black.pdf")), c.black) << c.back;
        EXPECT_EQ(input_pages(path("report_Color.pdf")), c.colour) << c.back;
        EXPECT_TRUE(qpdf_clean(path("report_Black.pdf")));
        EXPECT_TRUE(qpdf_clean(path("report_Color.pdf")));
        EXPECT_TRUE(r.warnings.isEmpty());
    }

    // No colour page: no colour file, and an old one of that name is not left behind.
    const QString grey = make_pdf(path("grey.pdf"), {inked(1, text({0.5}, "grey")), inked(2, text({0.0}, "black")),
                                                     inked(3, [](engine::pdf_engine&) {})});
    make_pdf(path("grey_Color.pdf"), 1);
    const auto r = run({.even_odd = page_operation::black_and_colour}, grey);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(input_pages(path("grey_Black.pdf")), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(QFile::exists(path("grey_Color.pdf")));
    EXPECT_EQ(r.handed_on, QStringList{path("grey_Black.pdf")}) << "only the file written goes on";
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].contains("grey_Color.pdf was not written")) << r.warnings[0].toStdString();

    // A file of that name that is an input of the same run is no old output: it stays.
    make_pdf(path("grey_Color.pdf"), 1);
    const auto batch = run({.even_odd = page_operation::black_and_colour}, grey, {},
                           QStringList{grey, path("grey_Color.pdf")});
    ASSERT_TRUE(batch.ok) << batch.error.toStdString();
    EXPECT_TRUE(QFile::exists(path("grey_Color.pdf")));
    ASSERT_EQ(batch.warnings.size(), 1);
    EXPECT_TRUE(batch.warnings[0].endsWith("The file of that name is an input of this run and stays."))
        << batch.warnings[0].toStdString();
}

// The bar shows, at the value it had, while the black file is made, and is gone while
// the colour pages are copied. The run ends on the colour stage also when the input has
// no colour page.
TEST_F(PageOperations, BlackAndColourShowsTheBarOnlyForTheBlackPages)
{
    struct stage_case {
        QString name;
        std::vector<page_spec> pages;
        QStringList seen;
    };
    const std::vector<stage_case> cases = {
        {"two.pdf",
         {inked(1, text({0.0}, "black")), inked(2, text({1, 0, 0}, "red"))},
         {"Reading two.pdf", "Separating Black pages in two.pdf", "bar -1 -1 shown",
          "Separating Black pages in two.pdf", "bar -1 -1 hidden", "Separating Color pages in two.pdf",
          "bar -1 -1 hidden"}},
        {"grey.pdf",
         {inked(1, text({0.0}, "black"))},
         {"Reading grey.pdf", "Separating Black pages in grey.pdf", "bar -1 -1 shown",
          "Separating Black pages in grey.pdf", "bar -1 -1 hidden", "Separating Color pages in grey.pdf"}},
    };
    for (const stage_case& c : cases) {
        const QString input = make_pdf(path(c.name), c.pages);
        QStringList seen;
        toolkit::reporter report;
        report.stage = [&](const QString& caption) { seen << caption; };
        report.progress = [&](qint64 value, qint64 maximum, bool visible) {
            seen << QString("bar %1 %2 %3").arg(value).arg(maximum).arg(visible ? "shown" : "hidden");
        };
        ASSERT_TRUE(run({.even_odd = page_operation::black_and_colour}, input, report).ok) << c.name.toStdString();
        EXPECT_EQ(seen, c.seen) << c.name.toStdString();
    }
}

TEST_F(PageOperations, BlackAndColourOfAnUnreadableFileIsAFailure)
{
    const auto r = run({.even_odd = page_operation::black_and_colour}, make_broken(path("broken.pdf")));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("broken.pdf")) << r.error.toStdString();
    EXPECT_FALSE(QFile::exists(path("broken_Black.pdf")));
}

// Everything in a folder, hidden entries too, in code-point order.
QStringList listing(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The files of a split folder and their pages.
std::map<QString, std::vector<int>> folder_files(const QString& folder,
                                                 const std::function<std::vector<int>(const QString&)>& pages)
{
    std::map<QString, std::vector<int>> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files[name] = pages(QDir(folder).filePath(name));
    return files;
}

TEST_F(PageOperations, SplitsIntoAFolderOfFiles)
{
    using files = std::map<QString, std::vector<int>>;
    struct split_case {
        const char* spec;
        int pages;
        files expected;
    };
    const split_case cases[] = {
        {"3", 7, {{"book_1-3.pdf", {1, 2, 3}}, {"book_4-6.pdf", {4, 5, 6}}, {"book_7-7.pdf", {7}}}},
        {"2.9", 3, {{"book_1-2.pdf", {1, 2}}, {"book_3-3.pdf", {3}}}},
        {"1-20", 2, {{"book_1-1.pdf", {1}}, {"book_2-2.pdf", {2}}}},
        {"1-2,2-4", 4, {{"book_1-2.pdf", {1, 2}}, {"book_2-4.pdf", {2, 3, 4}}}},
        // An item typed twice is the same file.
        {"1-2,3-4,1-2", 4, {{"book_1-2.pdf", {1, 2}}, {"book_3-4.pdf", {3, 4}}}},
        // An item is read as its first two numbers and named as typed.
        {"1-2-4,2.5-3 pages", 4, {{"book_1-2-4.pdf", {1, 2}}, {"book_2.5-3 pages.pdf", {2, 3}}}},
        {"S2", 6, {{"book_1.pdf", {1, 3, 5}}, {"book_2.pdf", {2, 4, 6}}}},
        // Every item keeps its text, blanks at either end of the field too.
        {" 1-2, 3-4 ", 4, {{"book_ 1-2.pdf", {1, 2}}, {"book_ 3-4 .pdf", {3, 4}}}},
    };
    const QString folder = path("Pages from book");
    for (const split_case& c : cases) {
        const QString input = numbered(c.pages);
        toolkit::reporter report;
        report.ask_yes_no = [](const QString&) { return true; };
        const auto r = run({.even_odd = page_operation::split, .ex_pages = c.spec}, input, report);
        ASSERT_TRUE(r.ok) << c.spec << ": " << r.error.toStdString();
        EXPECT_EQ(folder_files(folder, input_pages), c.expected) << c.spec;
        // Every part goes on to the next step, in the order of the split (here, of the names).
        QStringList parts;
        for (const auto& [name, pages] : c.expected)
            parts << QDir(folder).filePath(name);
        EXPECT_EQ(r.handed_on, parts) << c.spec;
    }
    // Only the folder is left beside the input: nothing half-built.
    EXPECT_EQ(listing(path("")),
              (QStringList{"Pages from book", "book.pdf"}));
}

// The bar counts the output's pages from 0: the last page copied fills it.
TEST_F(PageOperations, OrdersRunTheProgressBarFromNoughtToTheLastPage)
{
    using bar = std::vector<std::pair<qint64, qint64>>;
    struct bar_case {
        page_settings settings;
        bar expected;
    };
    const bar_case cases[] = {
        {{.even_odd = page_operation::reverse}, {{0, 2}, {1, 2}, {2, 2}}},
        {{.even_odd = page_operation::select, .ex_pages = "3,1"}, {{0, 1}, {1, 1}}},
        {{.even_odd = page_operation::odd}, {{0, 1}, {1, 1}}},
        {{.even_odd = page_operation::even}, {{0, 0}}},
    };
    const QString input = numbered(3);
    for (const bar_case& c : cases) {
        bar seen;
        toolkit::reporter report;
        report.progress = [&](qint64 value, qint64 maximum, bool visible) {
            if (visible)
                seen.emplace_back(value, maximum);
        };
        ASSERT_TRUE(run(c.settings, input, report).ok) << int(c.settings.even_odd);
        EXPECT_EQ(seen, c.expected) << int(c.settings.even_odd);
    }
}

// Each split file runs the bar on its own: a range's by its page numbers, a section's by
// its count from 0; the portrait and landscape files show no bar.
TEST_F(PageOperations, EachSplitFileRunsTheProgressBarOnItsOwn)
{
    using bar = std::vector<std::pair<qint64, qint64>>;
    struct bar_case {
        const char* spec;
        bar expected;
    };
    const bar_case cases[] = {
        {"2-3,4-4", {{2, 3}, {3, 3}, {4, 4}}},
        {"S2", {{0, 1}, {1, 1}, {0, 1}, {1, 1}}},
        {"PL", {}},
    };
    const QString input = numbered(4);
    for (const bar_case& c : cases) {
        bar seen;
        toolkit::reporter report;
        report.ask_yes_no = [](const QString&) { return true; };
        report.progress = [&](qint64 value, qint64 maximum, bool visible) {
            if (visible)
                seen.emplace_back(value, maximum);
        };
        ASSERT_TRUE(run({.even_odd = page_operation::split, .ex_pages = c.spec}, input, report).ok) << c.spec;
        EXPECT_EQ(seen, c.expected) << c.spec;
    }
}

TEST_F(PageOperations, SplitsPortraitFromLandscapePages)
{
    const QString input = make_pdf(path("mixed.pdf"), {{.width = 200, .height = 300},
                                                       {.width = 300, .height = 200},
                                                       {.width = 250, .height = 250},
                                                       {.width = 200, .height = 300, .rotate = 90}});
    const auto r = run({.even_odd = page_operation::split, .ex_pages = "PL"}, input);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QDir folder(path("Pages from mixed"));
    EXPECT_EQ(read_pages(folder.filePath("mixed_Portrait.pdf")).size(), 2u) << "a square page is portrait";
    EXPECT_EQ(read_pages(folder.filePath("mixed_Landscape.pdf")).size(), 2u) << "a turned page is landscape";
}

// An existing folder is asked about before the split is read. No leaves it as it was; Yes
// removes it with everything in it and makes it afresh, so a split then refused leaves it
// empty. A folder that cannot be removed is told item by item, and nothing is split.
TEST_F(PageOperations, ANoKeepsTheOldFolderAndAYesEmptiesItBeforeTheSplit)
{
    const QString input = numbered(8);
    const QString folder = path("Pages from book");
    const auto entries = [&] { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    // With no folder there, a refused split leaves it made and empty.
    toolkit::reporter silent;
    EXPECT_FALSE(run({.even_odd = page_operation::split, .ex_pages = "S3"}, input, silent).ok);
    EXPECT_EQ(listing(path("")), (QStringList{"Pages from book", "book.pdf"}));
    EXPECT_EQ(entries(), QStringList{});
    const auto old_files = [&] {
        QDir().mkpath(folder + "/old");
        make_pdf(QDir(folder).filePath("old.pdf"), 1);
        make_pdf(QDir(folder).filePath("old/deeper.pdf"), 1);
    };
    int asked = 0;
    bool answer = false;
    QStringList warned;
    QString asked_about = folder;
    toolkit::reporter report;
    report.ask_yes_no = [&](const QString& q) {
        ++asked;
        EXPECT_EQ(q, "Over write " + QDir::toNativeSeparators(asked_about) + " ?");
        return answer;
    };
    report.warning = [&](const QString& text) { warned << text; };
    // A No ends the run before the split is read: a split that would be refused tells nothing.
    old_files();
    for (const char* spec : {"4", "S3"}) {
        const auto no = run({.even_odd = page_operation::split, .ex_pages = spec}, input, report);
        EXPECT_FALSE(no.ok);
        EXPECT_EQ(no.error, "") << spec;
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(entries(), (QStringList{"old", "old.pdf"}));
    EXPECT_EQ(QDir(folder + "/old").entryList(QDir::Files), QStringList{"deeper.pdf"});

    answer = true;
    struct refusal {
        const char* spec;
        const char* error;
    };
    for (const refusal& c : {refusal{"", "Please specify number of pages in each file"},
                             refusal{"-3", "Please specify number of pages in each file"},
                             refusal{"abc", "Please specify number of pages in each file"},
                             refusal{"5-9,12", "Invalid page numbers."},
                             refusal{"1-5,0-3", "Invalid page numbers."},
                             refusal{"1-5/x,6-8", "Invalid page numbers."},
                             refusal{"1-5,6-8:x", "Invalid page numbers."},
                             refusal{"1-4,5-9", "Invalid page numbers."},
                             refusal{"1-4,,5-8", "Invalid page numbers."},
                             refusal{"S3", "Insufficient number of pages."},
                             refusal{"S-2", "Insufficient number of pages."},
                             refusal{"S", "Insufficient number of pages."},
                             // A blank first: neither a section nor a range list.
                             refusal{" S2", "Please specify number of pages in each file"}}) {
        old_files();
        const int before = asked;
        const auto r = run({.even_odd = page_operation::split, .ex_pages = c.spec}, input, report);
        EXPECT_FALSE(r.ok) << c.spec;
        EXPECT_EQ(r.error, c.error) << c.spec;
        EXPECT_EQ(asked, before + 1) << c.spec << ": the folder is asked about first";
        EXPECT_EQ(entries(), QStringList{}) << c.spec << ": the old folder went on Yes";
    }
    old_files();
    ASSERT_TRUE(run({.even_odd = page_operation::split, .ex_pages = "4"}, input, report).ok);
    EXPECT_EQ(entries(), (QStringList{"book_1-4.pdf", "book_5-8.pdf"}));
    EXPECT_EQ(listing(path("")), (QStringList{"Pages from book", "book.pdf"}));
    EXPECT_EQ(warned, QStringList{});

    // A file of the folder's name is no folder: it is told, left alone, and nothing is split.
    const QString other_input = make_pdf(path("leaflet.pdf"), 2);
    QFile in_the_way(path("Pages from leaflet"));
    ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
    in_the_way.write("notes");
    in_the_way.close();
    asked_about = path("Pages from leaflet");
    const auto blocked = run({.even_odd = page_operation::split, .ex_pages = "1"}, other_input, report);
    EXPECT_FALSE(blocked.ok);
    EXPECT_EQ(blocked.error, "Unable to create " + QDir::toNativeSeparators(path("Pages from leaflet")));
    EXPECT_EQ(warned, QStringList{"Not a Directory"});
    EXPECT_EQ(QFileInfo(path("Pages from leaflet")).size(), 5);
    warned.clear();
    asked_about = folder;

    // A file in the folder that cannot be deleted: it is named, the folder is told, and
    // nothing is split.
    const std::string locked = QDir(folder).filePath("book_5-8.pdf").toStdString();
    if (vexa_test::run_command({"chattr", "+i", locked}).exit_code != 0)
        GTEST_SKIP() << "cannot lock a file here";
    const auto stuck = run({.even_odd = page_operation::split, .ex_pages = "2"}, input, report);
    vexa_test::run_command({"chattr", "-i", locked});
    EXPECT_FALSE(stuck.ok);
    EXPECT_EQ(stuck.error, "Unable to delete " + QDir::toNativeSeparators(folder));
    EXPECT_EQ(warned, QStringList{"Aborting process. Unable to delete book_5-8.pdf"});
    EXPECT_EQ(entries(), QStringList{"book_5-8.pdf"}) << "what went before it stays gone, nothing was split";
}

TEST_F(PageOperations, ACancelledRunLeavesNoOutput)
{
    const QString input = numbered(12);
    using op = page_operation;
    for (const page_settings& s : {page_settings{.even_odd = op::delete_pages, .ex_pages = "1"},
                                   page_settings{.even_odd = op::interleave, .inter_pages = 2},
                                   page_settings{.even_odd = op::calendar, .inter_pages = 1},
                                   page_settings{.even_odd = op::black_and_colour},
                                   page_settings{.even_odd = op::split, .ex_pages = "S2"}}) {
        int asked = 0;
        toolkit::reporter report;
        report.cancel_check = [&] { return ++asked > 1; };
        const auto r = run(s, input, report);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.cancelled);
    }
    EXPECT_EQ(listing(path("")),
              QStringList{"book.pdf"});
}

} // namespace
