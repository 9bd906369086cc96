// The Combine PDF tool's writers that lay pages of several files on one page: which
// input page sits where (told by the colour each input page is filled with), the
// output page sizes, pages turned by /Rotate, and the refusals that write nothing.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "pagetools/combine/combine_writer.h"
#include "page_tool_fixtures.h"

namespace {

using pagetools::combine_settings;
using pagetools_test::page_spec;

// One page filled with one colour ('r', 'g', 'b', 'k'), or with nothing ('w').
struct solid_page {
    double w, h;
    char colour;
    int rotate = 0;
};

// An output page's size, rounded to 0.01 pt.
struct size {
    double w, h;
    bool operator==(const size&) const = default;
};

void PrintTo(const size& s, std::ostream* os)
{
    *os << s.w << " x " << s.h;
}

class CombineLayout : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QString::fromStdString((dir_ / name.toStdString()).string()); }

    QString make(const QString& name, const std::vector<solid_page>& pages)
    {
        std::vector<page_spec> specs;
        for (const solid_page& p : pages) {
            specs.push_back({.width = p.w, .height = p.h, .rotate = p.rotate,
                             .content = [c = p.colour](engine::pdf_engine& pdf, double w, double h) {
                if (c == 'w')
                    return;
                pdf.set_fill_color({c == 'r' ? 1.0 : 0.0, c == 'g' ? 1.0 : 0.0, c == 'b' ? 1.0 : 0.0});
                pdf.rectangle(0, 0, w, h, engine::paint::fill);
            }});
        }
        return pagetools_test::make_pdf(path(name), specs);
    }

    // The colour at (x, y) points from the shown page's lower-left corner.
    static char colour(const QString& file, int page, double x, double y)
    {
        const QImage image = pagetools_test::render(file, page, 36);
        const auto pages = pagetools_test::read_pages(file);
        const auto& info = pages.at(size_t(page - 1));
        const bool turned = info.rotate % 180 != 0;
        const double w = turned ? info.media_height : info.media_width;
        const double h = turned ? info.media_width : info.media_height;
        const QColor c = pagetools_test::colour_at(image, x / w, 1 - y / h);
        if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
            return 'w';
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
            return 'r';
        if (c.green() > 200 && c.red() < 60 && c.blue() < 60)
            return 'g';
        if (c.blue() > 200 && c.red() < 60 && c.green() < 60)
            return 'b';
        return '?';
    }

    static std::vector<size> sizes(const QString& file)
    {
        std::vector<size> s;
        for (const auto& p : pagetools_test::read_pages(file))
            s.push_back({std::round(p.media_width * 100) / 100, std::round(p.media_height * 100) / 100});
        return s;
    }

    QStringList files_here() const
    {
        QStringList names = QDir(path("")).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }

    engine::pdf_engine pdf_;
    vexa_test::temp_dir dir_;
};

TEST_F(CombineLayout, JoinsTheLastFilesPageOnTheChosenSide)
{
    const QString a = make("a.pdf", {{500, 700, 'r'}});
    struct side_case {
        const char* name;
        combine_settings settings;
        solid_page side;
        const char* output;
        size page;
        std::vector<std::tuple<double, double, char>> probes;
    };
    const side_case cases[] = {
        {"left", {.left_side = true}, {100, 700, 'g'}, "a_Join_left.pdf", {600, 700}, {{50, 350, 'g'}, {300, 350, 'r'}}},
        {"right", {.right_side = true}, {100, 700, 'g'}, "a_Join_right.pdf", {600, 700},
         {{550, 350, 'g'}, {300, 350, 'r'}}},
        {"top", {.top_side = true}, {500, 200, 'g'}, "a_Join_top.pdf", {500, 900}, {{250, 800, 'g'}, {250, 350, 'r'}}},
        {"bottom", {.bottom_side = true}, {500, 200, 'g'}, "a_Join_bottom.pdf", {500, 900},
         {{250, 100, 'g'}, {250, 550, 'r'}}},
        // A taller side piece reaches past the page's top; the page keeps the input's height.
        {"a taller side piece", {.left_side = true}, {100, 900, 'g'}, "a_Join_left.pdf", {600, 700},
         {{50, 650, 'g'}, {300, 650, 'r'}}},
        // A narrower one leaves a blank strip.
        {"a narrower side piece", {.top_side = true}, {300, 200, 'g'}, "a_Join_top.pdf", {500, 900},
         {{150, 800, 'g'}, {450, 800, 'w'}}},
        // A side box and a top or bottom box both ticked (as a replayed step may set them):
        // the page grows both ways, the pieces lie as the first ticked side puts them.
        {"beside and above", {.left_side = true, .top_side = true}, {100, 200, 'g'}, "a_Join_left.pdf", {600, 900},
         {{50, 100, 'g'}, {300, 350, 'r'}, {300, 800, 'w'}}},
    };
    for (const side_case& c : cases) {
        const QString side = make("side.pdf", {c.side});
        const auto r = pagetools::do_join(c.settings, pdf_, {a, side});
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(r.output, path(c.output)) << c.name;
        EXPECT_EQ(sizes(r.output), std::vector<size>{c.page}) << c.name;
        for (const auto& [x, y, expected] : c.probes)
            EXPECT_EQ(colour(r.output, 1, x, y), expected) << c.name << " at " << x << "," << y;
        EXPECT_TRUE(pagetools_test::qpdf_clean(r.output)) << c.name;
    }
}

TEST_F(CombineLayout, JoinsEveryFileButTheLastAndTurnedPagesAsShown)
{
    // b's page is stored 700 x 500 and turned a quarter: it shows 500 x 700.
    const QStringList files = {make("a.pdf", {{500, 700, 'r'}, {400, 700, 'b'}}),
                               make("b.pdf", {{700, 500, 'b', 90}}), make("side.pdf", {{100, 700, 'g'}})};
    const auto r = pagetools::do_join({.left_side = true}, pdf_, files);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("b_Join_left.pdf"));
    EXPECT_EQ(sizes(path("a_Join_left.pdf")), (std::vector<size>{{600, 700}, {500, 700}}));
    EXPECT_EQ(sizes(path("b_Join_left.pdf")), (std::vector<size>{{600, 700}}));
    EXPECT_EQ(colour(path("b_Join_left.pdf"), 1, 550, 650), 'b');
    EXPECT_EQ(colour(path("b_Join_left.pdf"), 1, 50, 650), 'g');
}

TEST_F(CombineLayout, RefusesASidePieceOfSeveralPagesOrTooFewFilesWritingNothing)
{
    const QString a = make("a.pdf", {{500, 700, 'r'}});
    const QString side = make("side.pdf", {{100, 700, 'g'}, {100, 700, 'g'}});
    const auto r = pagetools::do_join({.left_side = true}, pdf_, {a, side});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Last PDF should have only one page.");
    for (const auto& refused :
         {pagetools::do_join({.left_side = true}, pdf_, {a}), pagetools::do_place({}, pdf_, {a}),
          pagetools::do_last_pdf(pdf_, {a}), pagetools::do_attach({.join_hor = true}, pdf_, {})}) {
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.error.isEmpty());
    }
    EXPECT_EQ(files_here(), (QStringList{"a.pdf", "side.pdf"}));
}

TEST_F(CombineLayout, JoinsFilesInARowOrAColumn)
{
    const QStringList files = {make("a.pdf", {{100, 200, 'r'}, {100, 200, 'r'}}),
                               make("b.pdf", {{150, 300, 'b'}, {150, 300, 'b'}, {150, 300, 'b'}}),
                               make("c.pdf", {{50, 100, 'g'}})};
    {
        const auto r = pagetools::do_attach({.gx = 10.0, .join_hor = true}, pdf_, files);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.output, path("a_Join_Hor.pdf"));
        EXPECT_EQ(sizes(r.output), (std::vector<size>(3, {320, 300})));
        EXPECT_EQ(colour(r.output, 1, 50, 100), 'r');
        EXPECT_EQ(colour(r.output, 1, 50, 250), 'w') << "a lower piece leaves the space above it";
        EXPECT_EQ(colour(r.output, 1, 185, 150), 'b');
        EXPECT_EQ(colour(r.output, 1, 295, 50), 'g');
        EXPECT_EQ(colour(r.output, 2, 295, 50), 'w') << "c has no page 2: its slot stays empty";
        EXPECT_EQ(colour(r.output, 3, 50, 100), 'w');
        EXPECT_EQ(colour(r.output, 3, 185, 150), 'b') << "b3 stays in b's slot";
        EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
    }
    {
        // Reversed, the last file is at the left; alternating, every other page flips.
        const auto r =
            pagetools::do_attach({.gx = 10.0, .join_hor = true, .alternate = true, .reverse = true}, pdf_, files);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(colour(r.output, 1, 25, 50), 'g');
        EXPECT_EQ(colour(r.output, 1, 270, 100), 'r');
        EXPECT_EQ(colour(r.output, 2, 50, 100), 'r');
        EXPECT_EQ(colour(r.output, 3, 25, 50), 'w');
        EXPECT_EQ(colour(r.output, 3, 135, 150), 'b');
    }
    {
        // A column: the first file at the top; a negative gutter overlaps.
        const QStringList two = {make("top.pdf", {{100, 200, 'r'}}), make("bottom.pdf", {{100, 200, 'b'}})};
        const auto r = pagetools::do_attach({.gx = -20.0, .join_ver = true}, pdf_, two);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.output, path("top_Join_Ver.pdf"));
        EXPECT_EQ(sizes(r.output), (std::vector<size>{{100, 380}}));
        EXPECT_EQ(colour(r.output, 1, 50, 300), 'r');
        EXPECT_EQ(colour(r.output, 1, 50, 50), 'b');
        EXPECT_EQ(colour(r.output, 1, 50, 190), 'r') << "the later piece lies over the earlier one";
    }
}

TEST_F(CombineLayout, ALaterPageOfAnotherSizeIsFittedIntoItsSlotCentred)
{
    // a's second page is square: in a 100 x 200 slot it is drawn 100 x 100, centred.
    const QStringList files = {make("a.pdf", {{100, 200, 'r'}, {200, 200, 'r'}}), make("b.pdf", {{100, 200, 'b'}})};
    const auto r = pagetools::do_attach({.join_hor = true}, pdf_, files);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(colour(r.output, 2, 50, 100), 'r');
    EXPECT_EQ(colour(r.output, 2, 50, 170), 'w');
    EXPECT_EQ(colour(r.output, 2, 50, 30), 'w');
}

TEST_F(CombineLayout, PlacesTheLastFilesPagesOnTheChosenPages)
{
    // Six white pages; a two-page logo (green, blue) of 40 x 40 at half size, its upper
    // right corner 28.35 points in from the top right corner, on the odd pages.
    std::vector<solid_page> white(6, {200, 300, 'w'});
    const QString a = make("a.pdf", white);
    const QString logo = make("logo.pdf", {{40, 40, 'g'}, {40, 40, 'b'}});
    combine_settings s{.place = true, .plx = -28.35, .ply = -28.35, .plx_far = true, .ply_far = true, .align = 8,
                       .scale_factor = 50.0, .pages = "Odd"};
    const auto r = pagetools::do_place(s, pdf_, {a, logo});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("a_Placed.pdf"));
    EXPECT_EQ(sizes(r.output), (std::vector<size>(6, {200, 300})));
    const std::vector<char> expected = {'g', 'w', 'b', 'w', 'g', 'w'};
    for (int p = 1; p <= 6; ++p) {
        EXPECT_EQ(colour(r.output, p, 161.65, 261.65), expected[size_t(p - 1)]) << "page " << p;
        EXPECT_EQ(colour(r.output, p, 145, 261.65), 'w') << "page " << p << ": half size";
        EXPECT_EQ(colour(r.output, p, 161.65, 245), 'w') << "page " << p << ": half size";
    }
    EXPECT_TRUE(pagetools_test::qpdf_clean(r.output));
}

TEST_F(CombineLayout, ANegativeAnchorCountsFromTheFarEdgeOnlyWhenTypedSo)
{
    // A 40 x 40 logo "Left Bottom" at x -20, y 10: typed with a blank before the minus it
    // hangs over the left edge; typed "-" first it stands 20 points in from the right.
    const QString a = make("a.pdf", {{200, 300, 'w'}});
    const QString logo = make("logo.pdf", {{40, 40, 'g'}});
    for (const bool far : {false, true}) {
        const combine_settings s{.place = true, .plx = -20.0, .ply = 10.0, .plx_far = far};
        const auto r = pagetools::do_place(s, pdf_, {a, logo});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(colour(r.output, 1, 10, 30), far ? 'w' : 'g') << far;
        EXPECT_EQ(colour(r.output, 1, 190, 30), far ? 'g' : 'w') << far;
    }
}

TEST_F(CombineLayout, PlacingRepeatsTheShorterFileAndCentresAnEmptyAnchor)
{
    const QString a = make("a.pdf", {{200, 300, 'w'}, {300, 200, 'w'}});
    const QString logo = make("logo.pdf", {{20, 20, 'g'}, {20, 20, 'b'}, {20, 20, 'r'}});
    combine_settings s{.place = true, .align = 4};
    const auto r = pagetools::do_place(s, pdf_, {a, logo});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Three pages: the target's pages start again; the empty scale is its own size.
    EXPECT_EQ(sizes(r.output), (std::vector<size>{{200, 300}, {300, 200}, {200, 300}}));
    EXPECT_EQ(colour(r.output, 1, 100, 150), 'g');
    EXPECT_EQ(colour(r.output, 2, 150, 100), 'b');
    EXPECT_EQ(colour(r.output, 3, 100, 150), 'r');
    EXPECT_EQ(colour(r.output, 1, 100, 165), 'w');
}

TEST_F(CombineLayout, PlacingWithNoScaleAboveZeroPlacesAtItsOwnSizeAndSaysSo)
{
    const QString a = make("a.pdf", {{200, 300, 'w'}});
    const QString logo = make("logo.pdf", {{20, 20, 'g'}});
    for (const std::optional<double> scale : {std::optional<double>{}, std::optional<double>{0.0}}) {
        combine_settings s{.place = true, .align = 4, .scale_factor = scale};
        const auto r = pagetools::do_place(s, pdf_, {a, logo});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(colour(r.output, 1, 100, 150), 'g');
        EXPECT_EQ(colour(r.output, 1, 100, 165), 'w') << "20 x 20 points, as the page is";
        EXPECT_EQ(r.warnings, QStringList{"No scale above 0 % was given: the last file's pages are placed at their own size."});
    }
}

TEST_F(CombineLayout, PagesPastTheTargetsLastOneAreChosenWhenTheListNamesThem)
{
    // A two-page target and a four-page logo give four output pages; the pages the list
    // names past the target's last one carry the logo, and nothing is refused or told.
    const QString a = make("a.pdf", {{200, 300, 'w'}, {200, 300, 'w'}});
    const QString logo = make("logo.pdf", {{20, 20, 'g'}, {20, 20, 'b'}, {20, 20, 'r'}, {20, 20, 'g'}});
    const struct {
        QString pages;
        std::vector<char> expected;
    } cases[] = {
        {"3", {'w', 'w', 'g', 'w'}},
        {"2-4", {'w', 'g', 'b', 'r'}},
        {"Even", {'w', 'g', 'w', 'w'}}, // even pages of the two-page target only
    };
    for (const auto& c : cases) {
        combine_settings s{.place = true, .align = 4, .pages = c.pages};
        const auto r = pagetools::do_place(s, pdf_, {a, logo});
        ASSERT_TRUE(r.ok) << c.pages.toStdString() << ": " << r.error.toStdString();
        EXPECT_TRUE(r.warnings.isEmpty()) << c.pages.toStdString() << ": " << r.warnings.join(' ').toStdString();
        for (int p = 1; p <= 4; ++p)
            EXPECT_EQ(colour(r.output, p, 100, 150), c.expected[size_t(p - 1)]) << c.pages.toStdString() << " page " << p;
    }
    // A page past the output's last one is still told.
    const auto past = pagetools::do_place({.place = true, .align = 4, .pages = "2-6"}, pdf_, {a, logo});
    ASSERT_TRUE(past.ok) << past.error.toStdString();
    EXPECT_EQ(past.warnings.size(), 1);
    // A list of no page copies the target's pages as they are, told.
    const auto none = pagetools::do_place({.place = true, .align = 4, .pages = "5-6"}, pdf_, {a, logo});
    ASSERT_TRUE(none.ok) << none.error.toStdString();
    EXPECT_EQ(none.warnings, QStringList{"The page list \"5-6\" selects no page of a.pdf, which has 2 pages: nothing "
                                         "is placed on it."});
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(colour(none.output, p, 100, 150), 'w') << "page " << p;
}

TEST_F(CombineLayout, TurnedPagesArePlacedAsTheyAreShown)
{
    // A target page stored 300 x 200 and turned a quarter shows 200 x 300; a logo stored
    // 40 x 20 turned a quarter shows 20 x 40. Placed "Right Top" at its own size.
    const QString a = make("a.pdf", {{300, 200, 'w', 90}});
    const QString logo = make("logo.pdf", {{40, 20, 'g', 90}});
    const auto r = pagetools::do_place({.place = true, .plx = -0.0, .ply = -0.0, .plx_far = true, .ply_far = true, .align = 8}, pdf_, {a, logo});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(sizes(r.output), (std::vector<size>{{200, 300}}));
    EXPECT_EQ(colour(r.output, 1, 190, 290), 'g');
    EXPECT_EQ(colour(r.output, 1, 170, 290), 'w') << "the logo is 20 wide as shown, not 40";
    EXPECT_EQ(colour(r.output, 1, 190, 265), 'g') << "and 40 high";

    const QStringList files = {make("row.pdf", {{300, 200, 'r', 90}}), make("next.pdf", {{100, 300, 'b'}})};
    const auto row = pagetools::do_attach({.join_hor = true}, pdf_, files);
    ASSERT_TRUE(row.ok) << row.error.toStdString();
    EXPECT_EQ(sizes(row.output), (std::vector<size>{{300, 300}}));
    EXPECT_EQ(colour(row.output, 1, 100, 280), 'r');
    EXPECT_EQ(colour(row.output, 1, 250, 150), 'b');
}

TEST_F(CombineLayout, PlacedBehindIsCoveredWhereverThePagePaints)
{
    const QString a = make("a.pdf", {{200, 300, 'r'}});
    const QString logo = make("logo.pdf", {{40, 40, 'g'}});
    for (int behind : {0, 1}) {
        const auto r = pagetools::do_place({.place = true, .top_bottom = behind, .align = 4}, pdf_, {a, logo});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(colour(r.output, 1, 100, 150), behind ? 'r' : 'g');
    }
}

TEST_F(CombineLayout, AOnePageLogoIsOneFormPerOutput)
{
    std::vector<solid_page> white(10, {200, 300, 'w'});
    const QString a = make("a.pdf", white);
    const QString logo = make("logo.pdf", {{40, 40, 'g'}});
    const auto r = pagetools::do_place({.place = true}, pdf_, {a, logo});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto qdf = vexa_test::run_command({"qpdf", "--qdf", "--object-streams=disable", r.output.toStdString(), "-"});
    int forms = 0;
    for (size_t at = qdf.output.find("/Subtype /Form"); at != std::string::npos;
         at = qdf.output.find("/Subtype /Form", at + 1))
        ++forms;
    EXPECT_EQ(forms, 11) << "ten pages and one logo";
}

TEST_F(CombineLayout, EachFileFollowedByTheLast)
{
    const QStringList files = {make("a.pdf", {{100, 300, 'r'}, {101, 300, 'r'}, {102, 300, 'r'}}),
                               make("b.pdf", {{200, 300, 'b'}}), make("t.pdf", {{300, 300, 'g'}, {301, 300, 'g'}})};
    const auto r = pagetools::do_last_pdf(pdf_, files);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("b_Combined.pdf"));
    EXPECT_EQ(sizes(path("a_Combined.pdf")),
              (std::vector<size>{{100, 300}, {101, 300}, {102, 300}, {300, 300}, {301, 300}}));
    EXPECT_EQ(sizes(path("b_Combined.pdf")), (std::vector<size>{{200, 300}, {300, 300}, {301, 300}}));
}

} // namespace

namespace {

// With several option boxes ticked the last of them in the run's order chooses the
// operation (and so the output), the same one the run's message names.
TEST_F(CombineLayout, TheLastTickedOptionChoosesTheOperation)
{
    const QString a = make("a.pdf", {{200, 300, 'w'}, {210, 300, 'w'}});
    const QString b = make("b.pdf", {{100, 300, 'w'}, {110, 300, 'w'}});
    const QString side = make("side.pdf", {{100, 300, 'w'}});
    const struct {
        QStringList files;
        combine_settings s;
        const char* output;
        std::vector<size> pages; // empty: not looked at
    } cases[] = {
        {{a, b}, {.odd_even = true, .place = true, .plx = 0.0, .ply = 0.0, .scale_factor = 100.0}, "a_Placed.pdf", {}},
        {{a, b}, {.join_hor = true, .left_side = true}, "a_Join_Hor.pdf", {}},
        {{a, side}, {.odd_even = true, .last_pdf = true, .right_side = true}, "a_Join_right.pdf", {}},
        // each with the last, not interleaved
        {{a, b}, {.odd_even = true, .last_pdf = true}, "a_Combined.pdf", {{200, 300}, {210, 300}, {100, 300}, {110, 300}}},
        {{a, b}, {.last_insert = true, .after = "1", .last_replace = true, .replace_page = "1"}, "a_Replaced.pdf", {}},
    };
    for (const auto& c : cases) {
        const auto r = pagetools::write_combine_operation(c.s, pdf_, c.files, {}, {}, {});
        ASSERT_TRUE(r.ok) << c.output << ": " << r.error.toStdString();
        EXPECT_EQ(r.output.toStdString(), path(c.output).toStdString());
        if (!c.pages.empty())
            EXPECT_EQ(sizes(r.output), c.pages) << c.output;
        QFile::remove(r.output);
    }
}

} // namespace
