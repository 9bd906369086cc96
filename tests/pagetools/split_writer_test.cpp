// The split writer: part sizes and boxes, what each part shows, the stamped text, and
// broken input.
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "core/program_state.h"
#include "engine/pdf_engine.h"
#include "pagetools/split/split_writer.h"
#include "split_fixtures.h"

namespace {

using split_test::colour;
using split_test::named;

// The common fixture for this suite and, through SplitSizes and SplitUnsplittable, for the
// parameterised tests. A test writes its input into dir_, adjusts the settings from two_halves()
// and passes them to run(). GoogleTest builds a new fixture per test, so files and collected
// warnings do not carry over from one test to the next, though they do between several runs inside
// one test.
class SplitWriter : public ::testing::Test {
protected:
    // Runs before the parameterised tests as well, since their fixtures inherit it; tests sharing
    // a process then do not depend on the order they run in.
    void SetUp() override { core::reset_program_state(); }

    QString path(const QString& name) const { return QString::fromStdString((dir_ / name.toStdString()).string()); }

    // Takes the settings by value, so a test can change its own copy and run again. Consecutive
    // runs share pdf_ and report_, and warnings told through the reporter add up in warnings_.
    toolkit::write_result run(pagetools::split_settings s) { return pagetools::write_split(s, pdf_, report_); }

    // The baseline is two equal parts, read under the default value type with points as the unit.
    // split_parts() is given the type and the unit, so a test that changes either has to build
    // s.parts again afterwards, as the sizing tests do.
    pagetools::split_settings two_halves(const QString& input)
    {
        pagetools::split_settings s;
        s.pdf_in = input;
        s.pref_unit = "pt";
        s.parts = pagetools::split_parts({"1", "1"}, s.val_type, s.pref_unit);
        return s;
    }

    vexa_test::temp_dir dir_;
    engine::pdf_engine pdf_;
    QStringList warnings_;
    // The third callback is the one that receives warnings; the others start empty. It reaches
    // warnings_ through this, which is why warnings_ is declared first: it is built before report_
    // and destroyed after it.
    toolkit::reporter report_{{}, {}, [this](const QString& w) { warnings_ << w; }, {}, {}};
};

TEST_F(SplitWriter, TabloidInTwoWithOverlapAndTextShowsEachPartAboveItsStampedStrip)
{
    const QString input = path("poster.pdf");
    split_test::make_quarters_pdf(input, {{792, 1224}});
    auto s = two_halves(input);
    // The overlap widens both parts: half of 792 is 396, and 36 more gives 432. The left part
    // covers x 0 to 432 of the page and the right part x 360 to 792. The margin adds 40 to the
    // height, giving 1264.
    s.olap = 36;
    s.margin = 40;
    s.desc = "[page] [filename]";
    s.font_size = 14;
    const auto result = run(s);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.output, path("poster_split.pdf"));
    EXPECT_TRUE(split_test::qpdf_clean(result.output));

    const auto sizes = split_test::page_sizes(result.output);
    ASSERT_EQ(sizes.size(), 2u);
    for (const auto& b : sizes) {
        EXPECT_DOUBLE_EQ(b.width, 396 + 36);
        EXPECT_DOUBLE_EQ(b.height, 1224 + 40);
    }
    // Sample points are counted from the bottom left of the output page, so the placed page starts
    // at y 40, above the strip. The colours change at x 396 of the source page: x 380 is still red
    // in the left part and x 420 is already green. In the right part, which starts at 360, x 20 is
    // source x 380 (red) and x 50 is source x 410 (green).
    const split_test::rendered_page left(result.output, 1), right(result.output, 2);
    ASSERT_TRUE(left.ok() && right.ok());
    // Left part: the left half, then the overlap strip from the right half.
    EXPECT_COLOUR(left, 20, 60, colour::red);
    EXPECT_COLOUR(left, 380, 60, colour::red);
    EXPECT_COLOUR(left, 420, 60, colour::green);
    EXPECT_COLOUR(left, 20, 1250, colour::blue);
    EXPECT_COLOUR(left, 420, 1250, colour::black);
    // Right part: the overlap strip from the left half, then the right half.
    EXPECT_COLOUR(right, 20, 60, colour::red);
    EXPECT_COLOUR(right, 50, 60, colour::green);
    EXPECT_COLOUR(right, 420, 1250, colour::black);
    // The strip below holds the text only: white at its ends, dark letters in the middle.
    EXPECT_COLOUR(left, 5, 20, colour::white);
    EXPECT_COLOUR(left, 427, 20, colour::white);
    const split_test::rendered_page fine(result.output, 1, 72);
    // The height of 38 stays under the 40 point margin, so nothing of the placed page falls in the
    // searched area and dark pixels there must come from the text.
    EXPECT_TRUE(fine.has_dark(100, 0, 330, 38));
    EXPECT_FALSE(fine.has_dark(0, 0, 100, 38));
    // On the second output page [page] becomes "2 (1-2)" and [filename] the input's name with its
    // extension.
    EXPECT_NE(split_test::page_text(result.output, 2).find("2 (1-2) poster.pdf"), std::string::npos)
        << split_test::page_text(result.output, 2);
    EXPECT_TRUE(warnings_.isEmpty());
}

TEST_F(SplitWriter, RightToLeftTakesTheRightHalfFirst)
{
    const QString input = path("a.pdf");
    split_test::make_quarters_pdf(input, {{792, 1224}});
    auto s = two_halves(input);
    s.direction = pagetools::split_direction::from_end;
    s.olap = 36;
    ASSERT_TRUE(run(s).ok);
    // The overlap stays on the inner edge of both parts although their order is reversed. The
    // first output page covers source x 360 to 792, so its x 18 is source x 378, still red; the
    // second covers 0 to 432, so its x 414 is already green.
    const split_test::rendered_page first(path("a_split.pdf"), 1), second(path("a_split.pdf"), 2);
    EXPECT_COLOUR(first, 18, 100, colour::red) << "overlap strip from the left half";
    EXPECT_COLOUR(first, 100, 100, colour::green);
    EXPECT_COLOUR(second, 100, 100, colour::red);
    EXPECT_COLOUR(second, 414, 100, colour::green);
}

// The placed page is never clipped: with or without a stamped line, the margin strip of
// the top part shows what lies just below it on the page.
TEST_F(SplitWriter, AVerticalSplitWithAMarginShowsTheContentBelowThePart)
{
    struct strip_case {
        const char* desc;
        colour left, right; // in the top part's margin strip
    };
    for (const strip_case& c : {strip_case{"x", colour::red, colour::green},
                                strip_case{"", colour::red, colour::green}}) {
        SCOPED_TRACE(std::string("text \"") + c.desc + "\"");
        const QString input = path("v.pdf");
        split_test::make_quarters_pdf(input, {{792, 1224}});
        auto s = two_halves(input);
        s.hor_ver = pagetools::split_axis::vertical;
        s.margin = 50;
        s.desc = c.desc;
        const auto result = run(s);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const auto sizes = split_test::page_sizes(result.output);
        ASSERT_EQ(sizes.size(), 2u);
        EXPECT_DOUBLE_EQ(sizes[0].width, 792);
        EXPECT_DOUBLE_EQ(sizes[0].height, 612 + 50);
        // The lower part is written first. The top part starts at source y 612 and is placed 50
        // up, so its y 100 is source y 662 (blue), while y 25 in the strip is source y 587, from
        // the lower quarters: red on the left and green on the right.
        const split_test::rendered_page bottom(result.output, 1), top(result.output, 2);
        EXPECT_COLOUR(bottom, 100, 100, colour::red);
        EXPECT_COLOUR(bottom, 700, 600, colour::green);
        EXPECT_COLOUR(top, 100, 100, colour::blue);
        EXPECT_COLOUR(top, 700, 600, colour::black);
        EXPECT_COLOUR(top, 100, 25, c.left);
        EXPECT_COLOUR(top, 700, 25, c.right);
    }
}

struct sizing_case {
    const char* name;
    // Converted to pagetools::split_value in the test: 0 for a count, 1 for percentages, 2 for
    // lengths.
    int val_type;
    QStringList parts;
    QString unit;
    // Expected part widths (points) of an A4 page followed by a tabloid page.
    std::vector<double> widths;
    // The warning told: "?" rows count 0 in the percentage the rows give.
    QString warning = {};
};

class SplitSizes : public SplitWriter, public ::testing::WithParamInterface<sizing_case> {};

TEST_P(SplitSizes, PartsFollowEachPagesOwnWidth)
{
    const sizing_case& c = GetParam();
    const QString input = path("mixed.pdf");
    // Two pages of different width show that parts are worked out anew for each page. A count of
    // three gives 198.43 on the first page and 264 on the second.
    split_test::make_quarters_pdf(input, {{595.28, 841.89}, {792, 1224}});
    auto s = two_halves(input);
    s.val_type = pagetools::split_value(c.val_type);
    s.pref_unit = c.unit;
    s.parts = pagetools::split_parts(c.parts, s.val_type, s.pref_unit);
    const auto result = run(s);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const auto sizes = split_test::page_sizes(result.output);
    ASSERT_EQ(sizes.size(), c.widths.size());
    // The expected widths are rounded to two decimals (595.28 / 3 is 198.4267), hence the
    // tolerance.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        EXPECT_NEAR(sizes[i].width, c.widths[i], 0.02) << "page " << i + 1;
    // Compares the whole list, so a case without a warning must stay silent, and one with a
    // warning must tell it once for the file, not once for each of its two pages.
    EXPECT_EQ(warnings_, c.warning.isEmpty() ? QStringList{} : QStringList{c.warning});
}

// A row with a minus keeps its share but is not written: "1", "-1", "1" still cuts thirds and
// leaves out the middle one. "?" rows divide what remains: after 50 % of 595.28, two of them get
// 148.82 each. For lengths, 100 mm is 283.46 points, which leaves 311.81 on the first page and
// 508.54 on the second. A unit written in the row wins over the preferred one, so "144pt" stays
// 144 although the unit is mm.
INSTANTIATE_TEST_SUITE_P(
    ByCountPercentageAndLength, SplitSizes,
    ::testing::Values(
        sizing_case{"Count", 0, {"1", "1", "1"}, "pt", {198.43, 198.43, 198.43, 264, 264, 264}},
        sizing_case{"CountLeavesOutMinusRows", 0, {"1", "-1", "1"}, "pt", {198.43, 198.43, 264, 264}},
        sizing_case{"Percentage", 1, {"30.9", "33.3", "35.8"}, "pt", {183.94, 198.23, 213.11, 244.73, 263.74, 283.54}},
        sizing_case{"PercentageRest", 1, {"50", "?", "?"}, "pt", {297.64, 148.82, 148.82, 396, 198, 198},
                    "Warning : Split value covers only 50 %"},
        sizing_case{"LengthRestPerPage", 2, {"100", "?"}, "mm", {283.46, 311.81, 283.46, 508.54}},
        sizing_case{"LengthRestLeftOut", 2, {"100", "-?"}, "mm", {283.46, 283.46}},
        sizing_case{"LengthInPointsWhateverTheUnit", 2, {"144pt", "?"}, "mm", {144, 451.28, 144, 648}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplitWriter, APercentageListShortOf100IsToldAndStillSplit)
{
    const QString input = path("p.pdf");
    split_test::make_quarters_pdf(input, {{792, 1224}});
    auto s = two_halves(input);
    s.val_type = pagetools::split_value::percent;
    // No "?" row takes up the missing 10 %, yet the run succeeds: a short total is a warning, not
    // an error.
    s.parts = pagetools::split_parts({"50", "40"}, s.val_type, s.pref_unit);
    ASSERT_TRUE(run(s).ok);
    EXPECT_EQ(warnings_, QStringList{"Warning : Split value covers only 90 %"});
}

TEST_F(SplitWriter, CoverPagesOpenAndCloseAndUnchosenPagesAreCopiedOrLeftOut)
{
    const QString input = path("book.pdf");
    split_test::make_quarters_pdf(input, {{792, 612}, {400, 600}, {792, 612}});
    auto s = two_halves(input);
    // The cover option takes page 1 apart even though the page list names page 3 alone. Its right
    // half opens the output and its left half closes it, with the other pages in between.
    s.cover = true;
    s.sides = pagetools::page_set::select;
    s.pg_no = "3";
    auto result = run(s);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    auto sizes = split_test::page_sizes(result.output);
    // front cover, page 2 whole, page 3 in two, back cover
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_DOUBLE_EQ(sizes[0].width, 396);
    EXPECT_DOUBLE_EQ(sizes[1].width, 400);
    EXPECT_DOUBLE_EQ(sizes[2].width, 396);
    EXPECT_DOUBLE_EQ(sizes[4].width, 396);
    const split_test::rendered_page front(result.output, 1), back(result.output, 5);
    EXPECT_COLOUR(front, 100, 100, colour::green) << "the front cover is the right half";
    EXPECT_COLOUR(back, 100, 100, colour::red) << "the back cover is the left half";

    // Leaving out the other pages drops page 2 but not the cover, although page 1 is not in the
    // list either: two cover halves and the two parts of page 3 make 4.
    s.ignore_other_pages = true;
    result = run(s);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(split_test::page_sizes(result.output).size(), 4u) << "page 2 is left out";
}

// A list of no page copies every page whole, or, with the other pages left out, writes
// the cover's halves alone; with neither there is no page to write.
TEST_F(SplitWriter, AListOfNoPageIsWrittenUnsplitAndToldOrRefusedWhenNothingWouldBeLeft)
{
    const QString input = path("book.pdf");
    split_test::make_quarters_pdf(input, {{792, 612}, {400, 600}, {792, 612}});
    const QString none = "The page list \"9\" selects no page of book.pdf, which has 3 pages";
    const struct {
        const char* name;
        bool cover, ignore_other_pages;
        std::vector<double> widths; // of the output's pages; none: refused
        QString told;
    } cases[] = {
        {"pages copied whole", false, false, {792, 400, 792}, none + ": no page is split."},
        {"the cover's halves alone", true, true, {396, 396}, none + ": only the cover's halves are written."},
        {"nothing left", false, true, {}, none + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one output name. Without this, the file from an earlier case would still
        // be there when the refused case checks that none was written.
        QFile::remove(path("book_split.pdf"));
        auto s = two_halves(input);
        s.sides = pagetools::page_set::select;
        s.pg_no = "9";
        s.cover = c.cover;
        s.ignore_other_pages = c.ignore_other_pages;
        const auto result = run(s);
        // An empty width list marks the case that must be refused; it has no output to measure.
        if (c.widths.empty()) {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.error, c.told);
            EXPECT_FALSE(QFile::exists(path("book_split.pdf")));
            continue;
        }
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        // Looks at the warnings of this result, because warnings_ is not cleared between the cases
        // of the loop.
        EXPECT_EQ(result.warnings, QStringList{c.told});
        std::vector<double> widths;
        for (const auto& size : split_test::page_sizes(result.output))
            widths.push_back(size.width);
        // Exact comparison of doubles works here because the widths are whole numbers of points.
        EXPECT_EQ(widths, c.widths);
    }
}

TEST_F(SplitWriter, APageTurnedOnItsSideIsSplitAsItIsShown)
{
    const QString input = path("turned.pdf");
    // The third value turns the page by 90 degrees. The expected halves are 396 by 612 with red
    // below blue, just as for an unturned page of 792 by 612, so the turn must change neither the
    // direction of the cut nor the place of the quarters.
    split_test::make_quarters_pdf(input, {{792, 612, 90}});
    const auto result = run(two_halves(input));
    ASSERT_TRUE(result.ok);
    const auto sizes = split_test::page_sizes(result.output);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_DOUBLE_EQ(sizes[0].width, 396);
    EXPECT_DOUBLE_EQ(sizes[0].height, 612);
    const split_test::rendered_page left(result.output, 1);
    EXPECT_COLOUR(left, 100, 100, colour::red);
    EXPECT_COLOUR(left, 100, 500, colour::blue);
}

TEST_F(SplitWriter, BrokenInputIsReportedAndAnEarlierOutputIsKept)
{
    const QString input = path("broken.pdf");
    {
        // The inner block closes the file before the run, so the text is flushed to disk when the
        // writer opens it.
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\nthis is not a PDF\n");
    }
    {
        QFile old(path("broken_split.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier output");
    }
    const auto result = run(two_halves(input));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.startsWith("Unable to open broken.pdf")) << result.error.toStdString();
    EXPECT_EQ(vexa_test::read_file(path("broken_split.pdf").toStdString()), "earlier output");
    // 27 is the length of the text written above (9 + 18 bytes), so the input was left as it was.
    EXPECT_EQ(QFileInfo(input).size(), 27);

    const auto missing = run(two_halves(path("missing.pdf")));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(QFile::exists(path("missing_split.pdf")));
}

TEST_F(SplitWriter, PartsAllLeftOutWriteNoFileAndKeepTheOldOne)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{792, 1224}});
    {
        QFile old(path("a_split.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier output");
    }
    auto s = two_halves(path("a.pdf"));
    // Both rows carry a minus, so the page is cut but nothing of it is kept. That is an error for
    // the file, and the earlier output must survive it.
    s.parts = pagetools::split_parts({"-1", "-1"}, s.val_type, s.pref_unit);
    const auto result = run(s);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "No pages to write for a.pdf.");
    EXPECT_EQ(vexa_test::read_file(path("a_split.pdf").toStdString()), "earlier output");
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also show
    // up. The expected order relies on QDir sorting by name by default.
    EXPECT_EQ(QDir(path(".")).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.pdf", "a_split.pdf"}))
        << "no temporary file is left behind";
}

// A page the settings cannot cut into the parts they ask for fails the file, naming the
// page, instead of being left out of an output that reads back with fewer parts.
struct unsplittable_case {
    const char* name;
    std::vector<split_test::page_spec> pages;
    int val_type;
    QStringList parts;
    bool cover;
    QString error;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// unsplittable_case. Without it, the parameter would be printed as raw bytes.
void PrintTo(const unsplittable_case& c, std::ostream* os)
{
    *os << c.name;
}

class SplitUnsplittable : public SplitWriter, public ::testing::WithParamInterface<unsplittable_case> {};

TEST_P(SplitUnsplittable, FailsTheFileAndNamesThePage)
{
    const auto& c = GetParam();
    const QString input = path("boxes.pdf");
    split_test::make_quarters_pdf(input, c.pages);
    {
        QFile old(path("boxes_split.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier output");
    }
    // The unit stays "pt" from two_halves(), so the length cases are in points: "400" uses up a
    // page 400 wide and leaves its "?" row nothing.
    auto s = two_halves(input);
    s.val_type = static_cast<pagetools::split_value>(c.val_type);
    s.parts = pagetools::split_parts(c.parts, s.val_type, s.pref_unit);
    s.cover = c.cover;
    const auto result = run(s);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.stop_run) << "the other files of the run go on";
    // The error names the first page that fails, and pages and parts count from 1. Good pages
    // before it do not save the file: with an empty third page, the two pages ahead of it are not
    // written either. A page without height is refused too, although the cut runs across the
    // width.
    EXPECT_EQ(result.error.toStdString(), c.error.toStdString());
    EXPECT_EQ(vexa_test::read_file(path("boxes_split.pdf").toStdString()), "earlier output");
    EXPECT_EQ(QDir(path(".")).entryList(QDir::Files | QDir::Hidden), (QStringList{"boxes.pdf", "boxes_split.pdf"}))
        << "no temporary file is left behind";
}

INSTANTIATE_TEST_SUITE_P(
    SplitWriter, SplitUnsplittable,
    ::testing::Values(unsplittable_case{"AMiddlePageWithAnEmptyBox",
                                        {{400, 600}, {0, 0}, {400, 600}},
                                        0,
                                        {"1", "1"},
                                        false,
                                        "Page 2 of boxes.pdf cannot be split: its page box has no size."},
                      unsplittable_case{"ALastPageWithNoWidth",
                                        {{400, 600}, {400, 600}, {0, 600}},
                                        1,
                                        {"50", "50"},
                                        false,
                                        "Page 3 of boxes.pdf cannot be split: its page box has no size."},
                      unsplittable_case{"ALengthPartOnAPageWithNoHeight",
                                        {{400, 0}},
                                        2,
                                        {"100", "100"},
                                        false,
                                        "Page 1 of boxes.pdf cannot be split: its page box has no size."},
                      unsplittable_case{"ACoverWithAnEmptyBox",
                                        {{0, 0}, {400, 600}},
                                        0,
                                        {"1", "1"},
                                        true,
                                        "Page 1 of boxes.pdf cannot be split: its page box has no size."},
                      unsplittable_case{"ARestThatIsLeftNothing",
                                        {{400, 600}, {300, 600}},
                                        2,
                                        {"400", "?"},
                                        false,
                                        "Page 1 of boxes.pdf cannot be split: part 2 has no size."},
                      unsplittable_case{"APartOfNoPercent",
                                        {{400, 600}},
                                        1,
                                        {"50", "0", "50"},
                                        false,
                                        "Page 1 of boxes.pdf cannot be split: part 2 has no size."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplitWriter, MorePartsThanAnOutputMayHaveAreRefusedBeforeTheyAreMade)
{
    const QString input = path("many.pdf");
    split_test::make_quarters_pdf(input, {{792, 1224}, {792, 1224}});
    auto s = two_halves(input);
    // Two pages of 50,001 parts make 100,002. One page alone would stay under the limit, so the
    // check has to count the parts of the whole output.
    s.parts = pagetools::split_parts(QStringList(50001, "1"), s.val_type, s.pref_unit);
    int progress_shown = 0;
    // Set on the fixture's reporter after construction; run() passes that same reporter on, so the
    // counter sees progress told during the run. It refers to a local variable and must not be
    // called once the test body has ended.
    report_.progress = [&](qint64, qint64, bool) { ++progress_shown; };
    const auto result = run(s);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.toStdString(),
              "The output would have 100,002 pages; an output may have at most 100,000 pages.");
    EXPECT_FALSE(QFile::exists(path("many_split.pdf")));
    EXPECT_EQ(progress_shown, 0) << "refused before any part was made";
}

TEST_F(SplitWriter, AnExistingOutputIsReplacedByTheNewOne)
{
    const QString input = path("again.pdf");
    split_test::make_quarters_pdf(input, {{792, 1224}});
    {
        QFile old(path("again_split.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ASSERT_TRUE(run(two_halves(input)).ok);
    // The three bytes "old" are no readable PDF, so finding two pages proves that the content was
    // replaced.
    EXPECT_EQ(split_test::page_sizes(path("again_split.pdf")).size(), 2u);
    // The two files are the input and its output.
    EXPECT_EQ(QDir(QString::fromStdString(dir_.path().string())).entryList(QDir::Files).size(), 2)
        << "no temporary file is left";
}

} // namespace
