// The run's numbering, card order, copies, repetitions, page rows and the faults it
// guards against, each checked by what the output PDF and error.txt hold.
#include "run_fixtures.h"

#include "core/program_state.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

using namespace vd_test;

namespace {

class RunLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        card = make_card_pdf(dir / "card.pdf", 100, 60, 5);
        job.input_file = card;
        job.pref_unit = "pt";
        job.m_use_as_template = true;
        job.m_pg_no = "1";
        job.m_pg_qty = "4";
        job.m_var = {row(
            {"Text", "10", "10", "", "0", "", "", "[$number]", "DejaVu Sans", "10", "0 0 0 1,None,.25,100,100,0", ""})};
    }
    void grid(int cols, int rows, const char* start = "TL", const char* order = "Row Wise")
    {
        job.m_layout = true;
        job.m_cols = QString::number(cols);
        job.m_rows = QString::number(rows);
        job.m_sheetx = "600";
        job.m_sheety = "400";
        job.m_start = start;
        job.m_colrow = order;
        job.m_orient = vd::card_orientations(true, job.m_cols, job.m_rows, {});
    }
    QString output() const { return QString::fromStdString((dir / "card_variable.pdf").string()); }
    std::string log() const { return vexa_test::read_file(dir / "error.txt"); }
    // The words of a page ordered as the cards were laid: by cell (column 1 at the left,
    // row 1 at the bottom) in the order given.
    std::vector<std::string> numbers_by_cell(const std::vector<std::pair<int, int>>& cells, int page = 1) const
    {
        std::vector<std::string> out;
        const auto w = words(output(), page);
        for (const auto& [c, r] : cells) {
            std::string found = "-";
            for (const word_box& b : w)
                if (b.x > (c - 1) * 100 && b.x < c * 100 && b.y > (r - 1) * 60 && b.y < r * 60)
                    found = b.word;
            out.push_back(found);
        }
        return out;
    }

    vexa_test::temp_dir dir;
    QString card;
    vd::run_job job;
};

} // namespace

TEST_F(RunLayout, NumbersStartSkipAndDigits)
{
    job.m_num_start = "5";
    job.m_skip = "2";
    job.m_digits = "3";
    job.m_pg_qty = "3";
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const std::string text = pdf_text(output());
    EXPECT_NE(text.find("005"), std::string::npos);
    EXPECT_NE(text.find("007"), std::string::npos);
    EXPECT_NE(text.find("009"), std::string::npos) << text;
    EXPECT_EQ(vexa_test::run_command({"pdfinfo", output().toStdString()}).output.find("Pages:           3") !=
                  std::string::npos,
              true);
}

TEST_F(RunLayout, CutAndStackOrdersTheNumbersByStack)
{
    grid(2, 1, "BL");
    job.m_cut_stack = true;
    job.m_pg_qty = "7";
    job.m_pg_set = "4";
    job.m_var[0][7] = "[$stack]";
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    // 4 sheets of 2 cards: 1 5, 2 6, 3 7, 4 8.
    for (int sheet = 1; sheet <= 4; ++sheet)
        EXPECT_EQ(numbers_by_cell({{1, 1}, {2, 1}}, sheet),
                  (std::vector<std::string>{std::to_string(sheet), std::to_string(sheet + 4)}));
}

TEST_F(RunLayout, CutAndStackInSetsOfTwoSheets)
{
    grid(2, 1, "BL");
    job.m_cut_stack = true;
    job.m_pg_qty = "10";
    job.m_pg_set = "2";
    job.m_var[0][7] = "[$stack]";
    ASSERT_EQ(run(job).status, "END");
    const std::vector<std::vector<std::string>> expected = {
        {"1", "3"}, {"2", "4"}, {"5", "7"}, {"6", "8"}, {"9", "10"}};
    for (int sheet = 1; sheet <= 5; ++sheet)
        EXPECT_EQ(numbers_by_cell({{1, 1}, {2, 1}}, sheet), expected[sheet - 1]) << sheet;
}

// The stack's number is the card's own number as the job writes numbers: its digits,
// prefix and suffix, from the start and skip; with Cut & Stack, in the stack's order.
TEST_F(RunLayout, TheStackNumberIsWrittenWithTheJobsDigitsPrefixAndSuffix)
{
    grid(2, 1, "BL");
    job.m_num_start = "7";
    job.m_skip = "2";
    job.m_digits = "3";
    job.m_prefix_text = "N";
    job.m_suffix_text = "x";
    job.m_pg_qty = "4";
    job.m_var[0][7] = "[$stack]";
    ASSERT_EQ(run(job).status, "END");
    EXPECT_EQ(numbers_by_cell({{1, 1}, {2, 1}}, 1), (std::vector<std::string>{"N007x", "N009x"}));
    EXPECT_EQ(numbers_by_cell({{1, 1}, {2, 1}}, 2), (std::vector<std::string>{"N011x", "N013x"}));

    job.m_cut_stack = true;
    job.m_skip = "1";
    job.m_pg_set = "2";
    ASSERT_EQ(run(job).status, "END");
    EXPECT_EQ(numbers_by_cell({{1, 1}, {2, 1}}, 1), (std::vector<std::string>{"N007x", "N009x"}));
    EXPECT_EQ(numbers_by_cell({{1, 1}, {2, 1}}, 2), (std::vector<std::string>{"N008x", "N010x"}));
}

struct order_case {
    const char* start;
    const char* order;
    std::vector<std::pair<int, int>> cells; // cell of card 1, 2, ...
};

class CardOrder : public RunLayout, public ::testing::WithParamInterface<order_case> {};

TEST_P(CardOrder, FillsTheGridFromTheStartCorner)
{
    const order_case& c = GetParam();
    grid(3, 2, c.start, c.order);
    job.m_pg_qty = "6";
    ASSERT_EQ(run(job).status, "END");
    EXPECT_EQ(numbers_by_cell(c.cells), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

INSTANTIATE_TEST_SUITE_P(
    Grid, CardOrder,
    ::testing::Values(order_case{"BL", "Row Wise", {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
                      order_case{"TR", "Row Wise", {{3, 2}, {2, 2}, {1, 2}, {3, 1}, {2, 1}, {1, 1}}},
                      order_case{"TL", "Column Wise", {{1, 2}, {1, 1}, {2, 2}, {2, 1}, {3, 2}, {3, 1}}},
                      order_case{"BR", "Column Wise", {{3, 1}, {3, 2}, {2, 1}, {2, 2}, {1, 1}, {1, 2}}}));

TEST_F(RunLayout, SevenCardsOnThreeByTwoMakeTwoSheets)
{
    grid(3, 2, "BL");
    job.m_pg_qty = "7";
    ASSERT_EQ(run(job).status, "END");
    EXPECT_NE(vexa_test::run_command({"pdfinfo", output().toStdString()}).output.find("Pages:           2"),
              std::string::npos);
    EXPECT_EQ(numbers_by_cell({{1, 1}, {2, 1}}, 2), (std::vector<std::string>{"7", "-"}));
}

TEST_F(RunLayout, CopiesFromTheQuantityFieldRoundUpToMultiples)
{
    job.records = std::make_shared<vd::record_store>(QStringList{"Qty"}, QStringList{"7", "0", "10"});
    job.data_file = QString::fromStdString((dir / "list.txt").string());
    job.m_pg_qty = "3";
    job.m_qty_field_name = "Qty";
    job.m_multiples = "5";
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_NE(vexa_test::run_command({"pdfinfo", r.outcome.outputs.value(0).toStdString()})
                  .output.find("Pages:           20"),
              std::string::npos);
    // No copies at all: no file (a PDF without pages is no PDF), and the run says so.
    QFile::remove(r.outcome.outputs.value(0));
    job.m_multiples = "";
    const run_result none = run(job);
    EXPECT_EQ(none.status, "ERROR");
    EXPECT_EQ(none.message, "No record was selected: no file was written.");
    EXPECT_FALSE(QFile::exists(r.outcome.outputs.value(0)));
}

TEST_F(RunLayout, RepetitionSuffixDrawsTheFieldAgainAndKeepsTheCell)
{
    job.m_pg_qty = "1";
    job.m_var = {
        row({"Text", "10+2,30,5", "10", "", "0", "", "", "X", "DejaVu Sans", "10", "0 0 0 1,None,.25,100,100,0", ""})};
    ASSERT_EQ(run(job).status, "END");
    std::vector<std::pair<double, double>> at;
    for (const word_box& w : words(output()))
        if (w.word == "X")
            at.emplace_back(w.x, w.y);
    ASSERT_EQ(at.size(), 3u);
    std::sort(at.begin(), at.end());
    EXPECT_NEAR(at[1].first - at[0].first, 30, 0.5);
    EXPECT_NEAR(at[2].first - at[1].first, 30, 0.5);
    EXPECT_NEAR(at[1].second - at[0].second, 5, 0.5);
    EXPECT_EQ(job.m_var[0][1], "10+2,30,5");
}

// The suffix's first drawing stands where X and Y say, an empty X or Y on the centre and a
// negative one measured from the far edge; each further drawing is a step further on, and
// a count or step that is no number counts 0. The words match those of plain rows at the
// places worked out by hand (the card is 100 x 60 pt).
TEST_F(RunLayout, RepetitionSuffixPlacesEachDrawingAsWorkedOut)
{
    struct suffix_case {
        const char *x, *y;
        std::vector<std::pair<const char*, const char*>> places;
    };
    const suffix_case cases[] = {
        {"+1,0,-20", "40", {{"50", "40"}, {"50", "20"}}},
        {"-30+0,0,0", "10", {{"70", "10"}}},
        {"10+2.5,1,0", "10", {{"10", "10"}, {"11", "10"}, {"12", "10"}}},
        {"10+1,0,5", "", {{"10", "30"}, {"10", "35"}}},
        {"10+0,0,0", "-20", {{"10", "40"}}},
        {"10+", "10", {{"10", "10"}}},
        {"10+ab,5,5", "10", {{"10", "10"}}},
    };
    job.m_pg_qty = "1";
    const auto text_row = [](const char* x, const char* y) {
        return row({"Text", x, y, "", "0", "", "", "X", "DejaVu Sans", "10", "0 0 0 1,None,.25,100,100,0", ""});
    };
    const auto boxes = [&](const QList<vd::field_row>& rows) {
        job.m_var = rows;
        EXPECT_EQ(run(job).status, "END");
        std::vector<std::pair<double, double>> at;
        for (const word_box& w : words(output()))
            at.emplace_back(w.left, w.bottom);
        std::sort(at.begin(), at.end());
        return at;
    };
    for (const suffix_case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " / " + c.y);
        QList<vd::field_row> plain;
        for (const auto& [x, y] : c.places)
            plain << text_row(x, y);
        const auto expected = boxes(plain);
        const auto drawn = boxes({text_row(c.x, c.y)});
        ASSERT_EQ(drawn.size(), expected.size());
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            EXPECT_NEAR(drawn[k].first, expected[k].first, 0.05) << k;
            EXPECT_NEAR(drawn[k].second, expected[k].second, 0.05) << k;
        }
        EXPECT_EQ(job.m_var[0][1], c.x); // the job's cells are as they were
    }
}

TEST_F(RunLayout, TheFilterDropsItemsAndTheIfColumnDropsFields)
{
    job.records = std::make_shared<vd::record_store>(QStringList{"Name", "Show"},
                                                     QStringList{"Ann\t1", "Bob\t0", "Cid\t1", "Dan\t0"});
    job.data_file = QString::fromStdString((dir / "list.txt").string());
    job.m_filter = "[Name]<>Cid";
    job.m_var = {
        row({"Text", "10", "10", "", "0", "", "", "[Name]", "DejaVu Sans", "10", "0 0 0 1,None,.25,100,100,0",
             "[Show]=1"}),
        row({"Text", "10", "30", "", "0", "", "", "all", "DejaVu Sans", "10", "0 0 0 1,None,.25,100,100,0", ""})};
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const std::string text = pdf_text(r.outcome.outputs.value(0));
    EXPECT_EQ(count(text, "all"), 3);
    EXPECT_EQ(count(text, "Ann"), 1);
    EXPECT_EQ(count(text, "Bob"), 0);
    EXPECT_EQ(count(text, "Cid"), 0);
    EXPECT_EQ(r.errors, 0);
}

TEST_F(RunLayout, NextPageRowsTakeTheNextTemplatePages)
{
    job.m_pg_no = "1-3";
    job.m_pg_qty = "1";
    vd::field_row next = row({"Next Page"});
    job.m_var << next << next << next;
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_NE(vexa_test::run_command({"pdfinfo", output().toStdString()}).output.find("Pages:           4"),
              std::string::npos);
}

TEST_F(RunLayout, AddPagesOutsideTheSelectionAreLoggedAndAnEmptyRangeKeepsThePage)
{
    job.m_pg_no = "1-4";
    job.m_pg_qty = "1";
    job.m_var = {row({"Add Pages", "", "", "", "", "", "", "4-6"}),
                 row({"Text", "10", "10", "", "0", "", "", "after", "DejaVu Sans", "10", "0 0 0 1", ""}),
                 row({"Add Pages", "", "", "", "", "", "", "3-1"}),
                 row({"Text", "10", "30", "", "0", "", "", "still", "DejaVu Sans", "10", "0 0 0 1", ""}),
                 row({"Add Pages", "", "", "", "", "", "", "8-9"})};
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    // Input has 5 pages, 4 selected: every page of a range is added, 5 and 6 of 4-6 and
    // both of 8-9 without a template, each named in the log.
    EXPECT_NE(vexa_test::run_command({"pdfinfo", output().toStdString()}).output.find("Pages:           6"),
              std::string::npos);
    EXPECT_EQ(log(), "Card 1 : Page : 5 of PDF card.pdf not found\n"
                     "Card 1 : Page : 6 of PDF card.pdf not found\n"
                     "Card 1 : Pages : 3-1 of PDF card.pdf : the range holds no page\n"
                     "Card 1 : Page : 8 of PDF card.pdf not found\n"
                     "Card 1 : Page : 9 of PDF card.pdf not found\n");
    EXPECT_EQ(r.errors, 5);
    const auto last = pdf_text(output());
    EXPECT_NE(last.find("after"), std::string::npos);
    EXPECT_NE(last.find("still"), std::string::npos);
}

// Without a page as the template every added page shows the item's own page; a page past
// the input's last is added all the same, and named in the log.
TEST_F(RunLayout, AddPagesPastTheInputAreAddedAndLogged)
{
    job.m_use_as_template = false;
    job.m_pg_no = "1-5";
    job.m_var = {row({"Add Pages", "", "", "", "", "", "", "4-6"})};
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    // Five items (one per input page), each its page and the three added.
    EXPECT_NE(vexa_test::run_command({"pdfinfo", output().toStdString()}).output.find("Pages:           20"),
              std::string::npos);
    EXPECT_EQ(count(log(), "Page : 6 of PDF card.pdf not found\n"), 5);
    EXPECT_EQ(r.errors, 5);
}

// A page the selection holds no template for is told whether templates are placed or not.
TEST_F(RunLayout, AddPagesWithoutPlacedTemplatesStillNameAPageOutsideTheSelection)
{
    job.m_pg_no = "1-4";
    job.m_pg_qty = "1";
    job.m_place_template = false;
    job.m_var = {row({"Add Pages", "", "", "", "", "", "", "4-5"})};
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_NE(vexa_test::run_command({"pdfinfo", output().toStdString()}).output.find("Pages:           3"),
              std::string::npos);
    EXPECT_EQ(log(), "Card 1 : Page : 5 of PDF card.pdf not found\n");
    EXPECT_EQ(r.errors, 1);
}

// The pages past the input's last come from the typed range alone: a mistyped end is
// held to the limit of pages a typed count may make, before any of them is added.
TEST_F(RunLayout, AnAddPagesRangeFarPastTheInputIsRefused)
{
    job.m_pg_no = "1-5";
    job.m_pg_qty = "1";
    job.m_var = {row({"Add Pages", "", "", "", "", "", "", "1-100006"})};
    const run_result r = run(job);
    EXPECT_NE(r.status, "END");
    EXPECT_EQ(r.message, "The output would have 100,007 pages; an output may have at most 100,006 pages.");
}

TEST_F(RunLayout, AnAddPagesRangeWithNothingAfterItsDashIsItsFirstPage)
{
    job.m_pg_no = "1-5";
    job.m_pg_qty = "1";
    job.m_var = {row({"Add Pages", "", "", "", "", "", "", "3-"})};
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_NE(vexa_test::run_command({"pdfinfo", output().toStdString()}).output.find("Pages:           2"),
              std::string::npos);
    EXPECT_EQ(log(), "");
}

TEST_F(RunLayout, AnOpenClipBracketClosesWithItsPass)
{
    grid(2, 1, "BL");
    job.m_pg_qty = "2";
    job.m_var.prepend(row({"Start Clip"}));
    ASSERT_EQ(run(job).status, "END");
    EXPECT_EQ(numbers_by_cell({{1, 1}, {2, 1}}), (std::vector<std::string>{"1", "2"}));
}

TEST_F(RunLayout, AnOrientationListShorterThanTheGridLeavesCardsUpright)
{
    grid(2, 1, "BL");
    job.m_pg_qty = "2";
    job.m_orient = {180};
    ASSERT_EQ(run(job).status, "END");
    EXPECT_EQ(numbers_by_cell({{1, 1}, {2, 1}}), (std::vector<std::string>{"1", "2"}));
}

TEST_F(RunLayout, UnknownFieldTypesAreReportedOnce)
{
    // "Image" stood here until that kind was built; any type without a writer will do.
    job.m_var << row({"Sticker", "1", "1"}) << row({"Sticker", "1", "1"}) << row({"Hologram"});
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END");
    EXPECT_EQ(log(), "Card 1 Line 2 : Field type Sticker is not supported\n"
                     "Card 1 Line 4 : Field type Hologram is not supported\n");
    EXPECT_EQ(r.errors, 2);
}

// An empty marker refuses nothing: no text can then hold a reference, so each prints as
// it stands.
TEST_F(RunLayout, WithAnEmptyMarkerTheTextsPrintAsTheyStand)
{
    job.m_var_start = "[";
    job.m_var_end = "";
    job.m_var[0][7] = "No[1]";
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_EQ(r.errors, 0);
    const auto w = words(output(), 1);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.front().word, "No[1]");
}

TEST_F(RunLayout, TheProgramDefaultFontIsNotChangedByARun)
{
    const QString before = core::default_font;
    job.m_var[0][8] = "DejaVu Serif";
    ASSERT_EQ(run(job).status, "END");
    EXPECT_EQ(core::default_font, before);
}

// A header "H_Next Page" does not refuse a layout run: the type is looked at as stored.
TEST_F(RunLayout, AHeaderNextPageDoesNotRefuseALayoutRun)
{
    grid(2, 1, "BL");
    job.m_var << row({"H_Next Page"});
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_EQ(numbers_by_cell({{1, 1}, {2, 1}}), (std::vector<std::string>{"1", "2"}));
}

struct refusal_case {
    const char* name;
    std::function<void(vd::run_job&, const std::filesystem::path&)> change;
    const char* message;
    bool prefix = false; // the message begins so (it names a path)
};

class Refusals : public RunLayout, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(Refusals, EndInErrorWithTheMessageAndNoOutput)
{
    GetParam().change(job, dir.path());
    const run_result r = run(job);
    EXPECT_EQ(r.status, "ERROR");
    if (GetParam().prefix)
        EXPECT_EQ(r.message.rfind(GetParam().message, 0), 0u) << r.message;
    else
        EXPECT_EQ(r.message, GetParam().message);
    EXPECT_TRUE(r.outcome.outputs.isEmpty());
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".vexa-part"), std::string::npos) << entry.path();
    EXPECT_FALSE(std::filesystem::is_regular_file(dir / "card_variable.pdf"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(refusal_case{"NextPageInLayout",
                                   [](vd::run_job& j, const auto&) {
    j.m_layout = true;
    j.m_var << row({"Next Page"});
                                   },
                                   "Next Page type not allowed in Layout Generation"},
                      refusal_case{"NextPageOfOtherLetterCaseInLayout",
                                   [](vd::run_job& j, const auto&) {
    j.m_layout = true;
    j.m_var << row({"next page"});
                                   },
                                   "Next Page type not allowed in Layout Generation"},
                      refusal_case{"NoQuantity", [](vd::run_job& j, const auto&) { j.m_pg_qty = "0.5"; },
                                   "Quantity not specified."},
                      refusal_case{"NoQuantityAndAnEmptyDataFile",
                                   [](vd::run_job& j, const auto& d) {
    j.m_pg_qty = "";
    j.data_file = QString::fromStdString((d / "list.txt").string());
    j.records = std::make_shared<vd::record_store>();
                                   },
                                   "Quantity not specified."},
    refusal_case{"KonstantClash",
                 [](vd::run_job& j, const auto&) {
    j.records = std::make_shared<vd::record_store>(QStringList{"Price"}, QStringList{"1"});
    j.add_konstant("PRICE", "2");
                 },
                 "Constant field PRICE clashes with variable data."},
    refusal_case{"NoTemplatePage", [](vd::run_job& j, const auto&) { j.m_pg_no = "9"; }, "No template page selected."},
    refusal_case{"CutAndStackWithoutCards",
                 [](vd::run_job& j, const auto&) {
    j.m_cut_stack = true;
    j.m_rows = "0";
                 },
                 "Cut & Stack needs at least one row and one column."},
    refusal_case{"MissingPdfFunctionSource",
                 [](vd::run_job& j, const auto&) {
    j.m_var << row({"PDF Function", "", "", "", "", "", "", "b.pdf(2)"});
                 },
                 "Card 0 : PDF b.pdf not found"},
    refusal_case{"OldLogCannotBeDeleted",
                 [](vd::run_job&, const auto& d) { std::filesystem::create_directories(d / "error.txt" / "inside"); },
                 "Unable to write error.txt: a folder of that name stands in its place."},
    refusal_case{
        "OutputCannotBeWritten",
        [](vd::run_job&, const auto& d) { std::filesystem::create_directories(d / "card_variable.pdf" / "inside"); },
        "Unable to write ", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A PDF Function source is looked for under the name its Text gives, also an empty or
// blank one: a name that is no file in the template's folder stops the run.
TEST_F(RunLayout, APdfFunctionSourceThatIsNoFileStopsTheRun)
{
    grid(2, 1, "BL");
    const std::pair<const char*, const char*> cases[] = {{"", "Card 0 : PDF  not found"},
                                                         {" ", "Card 0 : PDF   not found"},
                                                         {".pdf", "Card 0 : PDF .pdf not found"},
                                                         {".pdf(1)", "Card 0 : PDF .pdf not found"}};
    for (const auto& [text, message] : cases) {
        vd::run_job j = job;
        j.m_var << row({"PDF Function", "5", "5", "", "", "", "", text});
        const run_result r = run(j);
        EXPECT_EQ(r.status, "ERROR") << text;
        EXPECT_EQ(r.message, message) << text;
        EXPECT_EQ(log(), std::string(message) + "\n") << text;
    }
    // A file of that name is a source like any other.
    std::filesystem::copy_file(card.toStdString(), dir / ".pdf");
    job.m_var << row({"PDF Function", "5", "5", "", "", "", "", ".pdf"});
    const run_result r = run(job);
    EXPECT_EQ(r.status, "END") << r.message;
}

TEST_F(RunLayout, HeaderFieldsOncePerSheetWithTheirOwnVariables)
{
    grid(2, 1, "BL");
    job.m_var = {row({"H_Variable", "who", "", "", "", "", "", "sheet"}),
                 row({"H_Text", "300", "-20", "", "0", "", "", "head [who]", "DejaVu Sans", "10", "0 0 0 1", ""}),
                 row({"Text", "10", "10", "", "0", "", "", "card[who]", "DejaVu Sans", "10", "0 0 0 1", "x=y"})};
    job.m_var[2][11] = ""; // a card field's If plays no part in the header pass anyway
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const std::string text = pdf_text(output());
    EXPECT_EQ(count(text, "head sheet"), 2) << text;
    EXPECT_EQ(count(text, "card"), 4);
    EXPECT_EQ(count(text, "cardsheet"), 0);
}

// A shape's or barcode's own repeat in a header row is bounded, and the cut is logged.
TEST_F(RunLayout, AHeaderShapesRepeatIsCutAndLogged)
{
    grid(1, 1, "BL");
    job.m_var = {
        row({"H_Rectangle", "10+20000,0,0", "10", "", "0", "5", "5", "", "", "", "0 0 0 1", ""}),
        row({"H_Code 128", "10+20000,0,0", "10", "", "0", "50", "10", "A1", "", "0", "None,None,,100,100,0", ""})};
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_NE(log().find("Line 1 : Copies 20000 cut to 10000"), std::string::npos) << log();
    EXPECT_NE(log().find("Line 2 : Copies 20000 cut to 10000"), std::string::npos) << log();
}

// A card row's own repeat is bounded as well, and the cut is logged for every card.
TEST_F(RunLayout, ACardRowsRepeatIsCutAndLoggedPerCard)
{
    grid(2, 1, "BL");
    job.m_pg_qty = "2";
    job.m_var = {row({"Variable", "10+20000,0,0", "10", "", "", "", "", "v"})};
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_EQ(count(log(), "Line 1 : Copies 20000 cut to 10000"), 2) << log();
    EXPECT_NE(log().find("Card 2 Line 1 : Copies 20000 cut to 10000"), std::string::npos) << log();
}

TEST_F(RunLayout, OuterCutFramesTheGrid)
{
    job.m_reg_mark = "Outer Cut";
    job.m_rm_width = "5";
    job.m_rm_stroke = 0.5;
    job.m_cardx = "100";
    job.m_cardy = "60";
    job.m_var.clear();
    grid(1, 1, "BL");
    job.m_pg_qty = "1";
    ASSERT_EQ(run(job).status, "END");
    EXPECT_EQ(count(page_content(output()), " l\n"), 8);
    grid(3, 2, "BL");
    job.m_pg_qty = "6";
    ASSERT_EQ(run(job).status, "END");
    const std::string file = page_content(output());
    EXPECT_EQ(count(file, " l\n"), 3 * 2 * 2 + 2 * 2 * 2);
    EXPECT_NE(file.find("0.5 w"), std::string::npos);
}

// Columns or rows typed with a fraction: the grid is walked up to the whole count, and no
// column or row of it is the last one, so no card gets right (or top) marks.
TEST_F(RunLayout, OuterCutWithAFractionalCountHasNoFarSide)
{
    struct fraction_case {
        const char *cols, *rows;
        int lines; // left, bottom, right and top: two lines a side of each card that gets it
    };
    for (const fraction_case& c : {fraction_case{"2.5", "2", 2 * 2 + 2 * 2 + 0 + 2 * 2},
                                   fraction_case{"2", "1.5", 1 * 2 + 2 * 2 + 1 * 2 + 0},
                                   fraction_case{"2", "2", 2 * 2 + 2 * 2 + 2 * 2 + 2 * 2}}) {
        job.m_reg_mark = "Outer Cut";
        job.m_rm_width = "5";
        job.m_cardx = "100";
        job.m_cardy = "60";
        job.m_var.clear();
        grid(2, 2, "BL");
        job.m_cols = c.cols;
        job.m_rows = c.rows;
        job.m_orient = vd::card_orientations(true, job.m_cols, job.m_rows, {});
        job.m_pg_qty = "1";
        const run_result r = run(job);
        ASSERT_EQ(r.status, "END") << r.message;
        EXPECT_EQ(count(page_content(output()), " l\n"), c.lines) << c.cols << " x " << c.rows;
    }
}

TEST_F(RunLayout, RegistrationMarksBesideEachRow)
{
    job.pref_unit = "mm";
    grid(5, 1, "BL");
    job.m_pg_qty = "5";
    job.m_cardx = "54";
    job.m_cardy = "86";
    job.m_bleed = "3";
    job.m_gutterx = "4";
    job.m_rm_width = "6";
    job.m_rm_height = "3";
    job.m_rm_offset = "5";
    job.m_reg_mark = "Rectangle";
    job.m_rm_align = "Die Top";
    job.m_var.clear();
    ASSERT_EQ(run(job).status, "END");
    const std::string file = page_content(output());
    EXPECT_EQ(count(file, "-31.18 226.78 17.01 8.5 re"), 1) << file.substr(0, 3000);
    EXPECT_EQ(count(file, "824.88 226.78 17.01 8.5 re"), 1);
}

TEST_F(RunLayout, ItemsBeyondTheRecordsOrPagesAreLogged)
{
    job.records = std::make_shared<vd::record_store>(QStringList{"Name"}, QStringList{"Ann"});
    job.data_file = QString::fromStdString((dir / "list.txt").string());
    job.m_pg_qty = "3";
    ASSERT_EQ(run(job).status, "END");
    EXPECT_EQ(log(), "Card 2 : Data record 2 not found\nCard 3 : Data record 3 not found\n");

    // One card per input page; cut and stack fills the last sheet past the fifth page.
    job.records = std::make_shared<vd::record_store>();
    job.data_file.clear();
    job.m_use_as_template = false;
    job.m_pg_no = "1-5";
    job.m_cut_stack = true;
    grid(2, 1, "BL");
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_EQ(log(), "Card 6 : Page : 6 of PDF card.pdf not found\n");
}

TEST_F(RunLayout, ANewFieldKindIsARowOfTheWriterTable)
{
    make_card_pdf(dir / "logo.pdf", 40, 30, 3);
    grid(2, 1, "BL");
    job.m_pg_qty = "2";
    job.m_var = {row({"PDF Function", "5", "5", "", "", "", "", "logo.pdf(2)"}),
                 row({"pdf function", "5", "5", "", "", "", "", "LOGO.pdf(2)"}),
                 row({"Text", "10", "10", "", "0", "", "", "[$number]", "DejaVu Sans", "10", "0 0 0 1", ""})};
    vd::field_writer_table table = vd::default_field_writers();
    struct seen {
        int calls = 0;
        qsizetype sources = 0;
        int page = 0;
        double pw = 0, width = 0;
    } s;
    table.add("PDF Function", [&s](vd::field_call& f) {
        ++s.calls;
        s.sources = f.pdf_sources->size();
        s.page = f.pdf_sources->value(0).m_cpdfp;
        s.width = f.pdf_sources->value(0).cpdf_width;
        s.pw = f.pw;
        f.pdf.place_template(f.pdf_sources->value(0).cpdf_template, 5, 5, 40, 30);
    });
    engine::pdf_engine pdf;
    vd::kept_report report;
    const vd::run_outcome out = vd::run_variable_data(job, pdf, report, table);
    ASSERT_EQ(status_word(report), "END") << report.message.toStdString();
    EXPECT_EQ(s.calls, 4);   // two rows on two cards
    EXPECT_EQ(s.sources, 1); // the same Text in another case is one source
    EXPECT_EQ(s.page, 2);
    EXPECT_EQ(s.width, 40);
    EXPECT_EQ(s.pw, 100);
    EXPECT_EQ(report.errors, 0);
    EXPECT_EQ(count(page_content(out.outputs.value(0)), "/Subtype /Form"), 2); // card and logo, once each
}

// A header shape's own repeat "X+count,dx,dy" (Rectangle, Circle, Line and Tick): the count
// cut toward zero (none below 1), the steps in the unit, a blank X centred on the sheet, a
// "-0" X on its right edge and whatever follows a second "+" ignored; each copy at its own
// place.
TEST_F(RunLayout, AHeaderShapesOwnRepeatPlacesEachCopy)
{
    struct repeat_case {
        const char *x, *y;
        std::vector<std::string> places; // the copies' "1 0 0 1 x y cm", in order
    };
    const repeat_case cases[] = {
        {"15+3", "10", {"15 10", "15 10", "15 10"}},
        {"15+", "10", {"15 10"}},
        {"15+0,10,10", "10", {}},
        {"15+,10,10", "10", {}},
        {"15+2.9,5,5", "10", {"15 10", "20 15"}},
        {"15+2,5,5+7", "10", {"15 10", "20 15"}},
        {"+3,10,0", "10", {"300 10", "310 10", "320 10"}},
        {"-0", "-0", {"600 400"}},
        {"", "", {"300 200"}},
        {"-20", "10+3", {"580 10"}},
    };
    grid(1, 1, "BL");
    job.m_pg_qty = "1";
    for (const repeat_case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " / " + c.y);
        for (const char* type : {"H_Rectangle", "H_Circle", "H_Line", "H_Tick"}) {
            SCOPED_TRACE(type);
            job.m_var = {row({type, c.x, c.y, "", "0", "5", "5", "", "", "", "0 0 0 1,None,0,100,100,0", ""})};
            const run_result r = run(job);
            ASSERT_EQ(r.status, "END") << r.message;
            const std::string content = page_content(output());
            std::vector<std::string> places;
            for (std::size_t at = content.find("1 0 0 1 "); at != std::string::npos;
                 at = content.find("1 0 0 1 ", at + 1)) {
                const std::size_t end = content.find(" cm", at);
                const std::string place = content.substr(at + 8, end - at - 8);
                if (place != "0 0" && at > 0 && content[at - 1] == '\n') // a copy's own move
                    places.push_back(place);
            }
            EXPECT_EQ(places, c.places) << content.substr(0, 1500);
        }
    }
}
