// The join writer on real files: joined page sizes read back, where each page landed read
// from renderings (each input page is filled with its own colour and carries a black
// square at its lower-left corner), cut marks, gutter fill, and refused page texts.
#include "imposition/nup_writer_test_support.h"

#include "pagetools/join/join_writer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <array>

using namespace pagetools;
using imposition::build_page_groups;
using namespace nup_test;

namespace {

constexpr double mark_5mm = 14.17;
const QString black_cmyk = QStringLiteral("0 0 0 1");

struct join_writer : ::testing::Test {
    vexa_test::temp_dir dir;
    engine::pdf_engine pdf;
    toolkit::write_result result;
    std::vector<QString> warnings;
    toolkit::reporter report;

    join_writer()
    {
        report.warning = [this](const QString& text) { warnings.push_back(text); };
    }

    bool run(const join_settings& s, const std::filesystem::path& input)
    {
        result = write_joined(s, pdf, qpath(input), report);
        return result.ok;
    }
};

// Where to look on a joined page, in points, and what should be there: an input page's
// colour (1-based), white, black (a fill or a page's corner square), or a thin cut mark
// within 1.5 pt (in a margin, where nothing else is drawn) or none.
constexpr int white = 0, black_ink = -1, mark = -2, no_mark = -3;
struct probe {
    double x, y;
    int page;
};

void expect_probes(const std::filesystem::path& out, int page, const std::vector<probe>& probes)
{
    const image img = render(out, page);
    ASSERT_GT(img.width, 0);
    for (const probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "page " << page << " at " << p.x << "," << p.y);
        const rgb c = img.at(p.x, p.y);
        if (p.page > 0)
            EXPECT_TRUE(near(c, page_rgb(p.page))) << c[0] << " " << c[1] << " " << c[2];
        else if (p.page == white)
            EXPECT_TRUE(is_white(c)) << c[0] << " " << c[1] << " " << c[2];
        else if (p.page == black_ink)
            EXPECT_TRUE(is_black(c)) << c[0] << " " << c[1] << " " << c[2];
        else
            EXPECT_EQ(img.inked_near(p.x, p.y), p.page == mark);
    }
}

join_settings layout(const char* text, join_layout mode, double gx = 0, double gy = 0)
{
    join_settings s;
    s.jpages = QString::fromUtf8(text);
    s.hor_ver = mode;
    s.g_x = gx;
    s.g_y = gy;
    return s;
}

// The cut-mark colour as the window's picker leaves it: the row chosen and its value.
void pick_mark_colour(join_settings& s, const QString& value)
{
    s.stroke_color_picker = value == "None" ? 0 : value == "Gradient" ? 12 : 1;
    s.stroke_col = join_colour_from_text(value);
}

} // namespace

// Side by side, one above the other, overlaid, turned and in rows: the joined page's size
// and each page where it belongs.
TEST_F(join_writer, each_layout_sizes_the_joined_page_and_places_every_page)
{
    struct row {
        const char* name;
        join_settings settings;
        std::vector<page_def> pages;
        double width, height;
        std::vector<probe> probes;
    };
    const std::vector<page_def> four{{600, 800}, {600, 800}, {600, 800}, {600, 800}};
    const row rows[] = {
        {"side by side with a gutter",
         layout("1,2", join_layout::horizontal, 10),
         four,
         1210,
         800,
         {{300, 400, 1}, {605, 400, white}, {910, 400, 2}, {15, 15, black_ink}, {625, 15, black_ink}}},
        {"one above the other, listed top first",
         layout("2,1", join_layout::vertical, 0, 10),
         four,
         600,
         1610,
         {{300, 400, 2}, {300, 805, white}, {300, 1200, 1}, {15, 825, black_ink}}},
        {"overlaid, the later page on top",
         layout("1,2", join_layout::merge),
         {{600, 800}, {500, 900}},
         600,
         900,
         {{250, 450, 2}, {550, 100, 1}, {550, 850, white}}},
        {"rows run upwards",
         layout("1,2,^,3,4", join_layout::horizontal, 10, 10),
         four,
         1210,
         1610,
         {{300, 400, 1}, {910, 400, 2}, {300, 1200, 3}, {910, 1200, 4}, {605, 805, white}}},
        {"an empty place keeps its slot",
         layout("1,0,2", join_layout::horizontal),
         four,
         1800,
         800,
         {{300, 400, 1}, {900, 400, white}, {1500, 400, 2}}},
        {"a quarter turn swaps the slot",
         layout("1,3R90", join_layout::horizontal),
         four,
         1400,
         800,
         {{300, 400, 1}, {1000, 300, 3}, {1000, 700, white}, {1385, 15, black_ink}}},
        {"a half turn", layout("1R,0", join_layout::horizontal), four, 1200, 800, {{585, 785, black_ink}, {15, 15, 1}}},
        // An empty place turns its slot as a page does.
        {"an empty place turned a quarter lies on its side",
         layout("1,0R90", join_layout::horizontal),
         four,
         1400,
         800,
         {{300, 400, 1}, {1000, 400, white}, {1385, 785, white}}},
        {"an empty place turned three quarters, the page after it beyond its slot",
         layout("0R-90,1", join_layout::horizontal),
         four,
         1400,
         800,
         {{400, 400, white}, {1100, 400, 1}, {815, 15, black_ink}}},
        {"an empty place turned by no page number", layout("1,R270", join_layout::horizontal), four, 1400, 800, {}},
        {"an empty place turned half stands upright", layout("1,0R", join_layout::horizontal), four, 1200, 800, {}},
        {"one above the other, an empty place on its side",
         layout("1,0R90", join_layout::vertical),
         four,
         800,
         1400,
         {{300, 400, 1}, {700, 400, white}, {400, 1100, white}}},
        {"overlaid, an empty place on its side",
         layout("1,0R90", join_layout::merge),
         four,
         800,
         800,
         {{300, 400, 1}, {700, 400, white}}},
        {"a pattern's empty place stands upright",
         layout("1,0R90...", join_layout::horizontal),
         {{600, 800}},
         1200,
         800,
         {{300, 400, 1}, {900, 400, white}}},
        {"a page shown turned is joined as shown",
         layout("1,2", join_layout::horizontal),
         {{600, 800}, {600, 800, 90}},
         1400,
         800,
         {{300, 400, 1}, {1000, 300, 2}, {1000, 700, white}, {615, 15, black_ink}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto input = make_input(dir / "job.pdf", r.pages);
        ASSERT_TRUE(run(r.settings, input)) << result.error.toStdString();
        EXPECT_EQ(result.output, qpath(dir / "job_joined.pdf"));
        const page_info info = read_back(dir / "job_joined.pdf");
        EXPECT_EQ(info.count, 1);
        EXPECT_NEAR(info.media.width(), r.width, 0.01);
        EXPECT_NEAR(info.media.height(), r.height, 0.01);
        expect_probes(dir / "job_joined.pdf", 1, r.probes);
        EXPECT_TRUE(qpdf_clean(dir / "job_joined.pdf"));
    }
}

// A reader's spreads of a 6-page A4 document with its cover, 5 mm cut marks in black: three
// joined pages of two A4 pages each and a mark margin all round; marks at the outer corners
// and on the shared trim line, none in the middle of an edge.
TEST_F(join_writer, facing_pages_with_cover_and_cut_marks)
{
    const auto input = make_input(dir / "book.pdf", std::vector<page_def>(6, page_def{a4_w, a4_h}));
    join_settings s = layout("", join_layout::horizontal);
    s.facing = s.cover = true;
    s.bleed_len = mark_5mm;
    pick_mark_colour(s, black_cmyk);
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    EXPECT_EQ(joined_message(result.output), "Joined file book_joined.pdf created.");
    const auto out = dir / "book_joined.pdf";
    ASSERT_EQ(read_back(out).count, 3);
    const int pairs[3][2] = {{6, 1}, {2, 3}, {4, 5}};
    for (int p = 1; p <= 3; ++p) {
        const page_info info = read_back(out, p);
        EXPECT_NEAR(info.media.width(), 1218.90, 0.01);
        EXPECT_NEAR(info.media.height(), 870.23, 0.01);
        const double m = mark_5mm, right = m + a4_w, top = m + a4_h;
        expect_probes(out, p,
                      {
                          {m + 300, m + 420, pairs[p - 1][0]},
                          {right + 300, m + 420, pairs[p - 1][1]},
                          {m, 7, mark},
                          {right, 7, mark},
                          {right + a4_w, 7, mark}, // bottom marks
                          {m, top + 7, mark},
                          {right + a4_w, top + 7, mark}, // top marks
                          {7, m, mark},
                          {7, top, mark}, // left marks
                          {right + a4_w + 7, m, mark},
                          {right + a4_w + 7, top, mark}, // right marks
                          {m + 300, 7, no_mark},
                          {7, m + 420, no_mark},
                          {right + a4_w + 7, m + 420, no_mark},
                      });
    }
    EXPECT_TRUE(qpdf_clean(out));
}

// Which sides of a page are marked: in a single row the outer sides only, in rows above
// one another every side of every page, in a column the left and right of every page and
// the bottom and top of the column only.
TEST_F(join_writer, cut_marks_follow_the_rows_and_columns)
{
    const auto input = make_input(dir / "job.pdf", std::vector<page_def>(4, page_def{600, 800}));
    struct row {
        const char* name;
        join_settings settings;
        std::vector<probe> probes;
    };
    const double m = mark_5mm;
    const row rows[] = {
        {"a single row",
         layout("1,2", join_layout::horizontal, 10, 10),
         {{m + 605, m + 801, no_mark}, {m + 600, m + 807, mark}, {m + 600, 7, mark}}},
        {"rows above one another",
         layout("1,2,^,3,4", join_layout::horizontal, 10, 10),
         {{m + 605, m + 801, mark}, {m + 600, m + 805, mark}, {m + 1210 + 7, m + 800, mark}}},
        {"a column",
         layout("1,2", join_layout::vertical, 10, 10),
         {{m + 600, m + 805, no_mark},
          {m + 607, m + 800, mark},
          {m + 607, m + 810, mark},
          {m, 7, mark},
          {m, m + 1610 + 7, mark}}},
        {"no layout button chosen",
         layout("1,2", join_layout::none, 10, 10),
         {{m + 600, 7, no_mark}, {m, 7, no_mark}, {m + 605, m + 400, white}, {m + 300, m + 400, 1}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        join_settings s = r.settings;
        s.bleed_len = mark_5mm;
        pick_mark_colour(s, black_cmyk);
        ASSERT_TRUE(run(s, input)) << result.error.toStdString();
        expect_probes(dir / "job_joined.pdf", 1, r.probes);
    }
}

// The segments of each placed page's marks in the order they are drawn, in the page's
// own frame: for side-by-side and overlaid pages the bottom pair, the top pair, then the
// left and right pairs where they belong; in a column the left and right pairs, then the
// bottom and top pairs where they belong. A negative length keeps no margin, so the first
// page's frame is the joined page's.
TEST_F(join_writer, cut_marks_are_drawn_pair_by_pair_in_the_layouts_order)
{
    const auto input = make_input(dir / "job.pdf", {{600, 800}, {600, 800}});
    using segment = std::array<double, 4>;
    const double L = 14.17;
    const std::vector<segment> bottom{{10, 0, 10, L}, {590, 0, 590, L}};
    const std::vector<segment> top{{10, 800, 10, 800 - L}, {590, 800, 590, 800 - L}};
    const std::vector<segment> left{{0, 10, L, 10}, {0, 790, L, 790}};
    const std::vector<segment> right{{600, 10, 600 - L, 10}, {600, 790, 600 - L, 790}};
    const auto joined = [](std::initializer_list<std::vector<segment>> pairs) {
        std::vector<segment> all;
        for (const auto& p : pairs)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct row {
        const char* text;
        join_layout mode;
        std::vector<segment> segments;
    };
    const row rows[] = {
        {"1", join_layout::horizontal, joined({bottom, top, left, right})},
        {"1", join_layout::merge, joined({bottom, top, left, right})},
        {"1", join_layout::vertical, joined({left, right, bottom, top})},
        {"1,2", join_layout::horizontal, joined({bottom, top, left, bottom, top, right})},
        {"1,^,2", join_layout::horizontal, joined({bottom, top, left, right, bottom, top, left, right})},
        {"1,2", join_layout::vertical, joined({left, right, bottom, left, right, top})},
    };
    static const QRegularExpression segment_ops(
        QStringLiteral("(-?[0-9.]+)\\s+(-?[0-9.]+)\\s+m\\s+(-?[0-9.]+)\\s+(-?[0-9.]+)\\s+l\\b"));
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.text << " in layout " << int(r.mode));
        join_settings s = layout(r.text, r.mode);
        s.bleed = 10;
        s.bleed_len = -L;
        pick_mark_colour(s, black_cmyk);
        ASSERT_TRUE(run(s, input)) << result.error.toStdString();
        const auto qdf =
            vexa_test::run_command({"qpdf", "--qdf", "--object-streams=disable", result.output.toStdString(), "-"});
        // The first joined page's own content ("1" makes a joined page of each page).
        const std::string& text = qdf.output;
        const std::size_t from = text.find("%% Contents for page 1");
        ASSERT_NE(from, std::string::npos);
        const std::string content = text.substr(from, text.find("endstream", from) - from);
        std::vector<segment> drawn;
        for (const auto& m : segment_ops.globalMatch(QString::fromStdString(content)))
            drawn.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble()});
        ASSERT_EQ(drawn.size(), r.segments.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (std::size_t v = 0; v < 4; ++v)
                EXPECT_NEAR(drawn[i][v], r.segments[i][v], 0.01) << "segment " << i;
    }
}

// Colour "None" means no marks and no margin, whatever the length; a negative length keeps
// no margin and draws the marks from the page edges into the pages; "Gradient" draws none.
TEST_F(join_writer, mark_colour_none_keeps_no_margin_and_a_negative_length_marks_into_the_pages)
{
    const auto input = make_input(dir / "job.pdf", {{600, 800}, {600, 800}});
    join_settings s = layout("1,2", join_layout::horizontal);
    s.bleed_len = mark_5mm;
    pick_mark_colour(s, "None");
    ASSERT_TRUE(run(s, input));
    EXPECT_NEAR(read_back(dir / "job_joined.pdf").media.width(), 1200, 0.01);
    s.bleed_len = -mark_5mm;
    s.bleed = 10;
    pick_mark_colour(s, black_cmyk);
    ASSERT_TRUE(run(s, input));
    const page_info info = read_back(dir / "job_joined.pdf");
    EXPECT_NEAR(info.media.width(), 1200, 0.01);
    EXPECT_NEAR(info.media.height(), 800, 0.01);
    // The trim lines lie 10 pt inside the page edges; each mark runs 5 mm into the page.
    const image img = render(dir / "job_joined.pdf", 1, 144);
    for (const auto& [x, y] : {std::pair{1190.0, 7.0}, std::pair{10.0, 793.0}, std::pair{1193.0, 790.0}})
        EXPECT_TRUE(is_black(img.at(x, y))) << x << "," << y;
    EXPECT_TRUE(near(img.at(1190, 20), page_rgb(2)));
    EXPECT_TRUE(near(img.at(20, 793), page_rgb(1)));

    // "Gradient" names no ink a mark could take: no mark cuts white into the pages, and
    // the margin of a positive length stays.
    pick_mark_colour(s, "Gradient");
    ASSERT_TRUE(run(s, input));
    const image unmarked = render(dir / "job_joined.pdf", 1, 144);
    for (const auto& [x, y, page] : {std::tuple{1190.0, 7.0, 2}, std::tuple{10.0, 793.0, 1}, std::tuple{1193.0, 790.0, 2}})
        EXPECT_TRUE(near(unmarked.at(x, y), page_rgb(page))) << x << "," << y;
    s.bleed_len = mark_5mm;
    ASSERT_TRUE(run(s, input));
    EXPECT_NEAR(read_back(dir / "job_joined.pdf").media.width(), 1200 + 2 * mark_5mm, 0.01);
}

// The picker's row decides whether the run has marks and their margin: with the row
// "None" neither, whatever colour the hidden field holds (a replayed record may hold
// one); with any other row the margin, and marks unless the colour names no ink (a
// cancelled "Custom" keeps "None").
TEST_F(join_writer, the_mark_colour_row_decides_the_margin)
{
    const auto input = make_input(dir / "job.pdf", {{600, 800}, {600, 800}});
    const double marked_width = 1200 + 2 * mark_5mm;
    for (const auto& [picker, colour, width, marked] :
         {std::tuple{0, "0 0 0 1", 1200.0, false}, std::tuple{11, "None", marked_width, false},
          std::tuple{1, "0 0 0 1", marked_width, true}}) {
        SCOPED_TRACE(testing::Message() << "row " << picker << " colour " << colour);
        join_settings s = layout("1,2", join_layout::horizontal);
        s.bleed_len = mark_5mm;
        s.stroke_color_picker = picker;
        s.stroke_col = join_colour_from_text(QString::fromUtf8(colour));
        ASSERT_TRUE(run(s, input));
        EXPECT_NEAR(read_back(dir / "job_joined.pdf").media.width(), width, 0.01);
        if (width > 1200)
            expect_probes(dir / "job_joined.pdf", 1, {{mark_5mm, 7, marked ? mark : no_mark}});
    }
}

// The fill colours the gutter beside each page but the group's last item; the last page
// of a row has its strip too, in the empty space beside it when its row is the shorter.
TEST_F(join_writer, gutter_fill_between_pages_only)
{
    const auto input = make_input(dir / "job.pdf", std::vector<page_def>(4, page_def{600, 800}));
    join_settings s = layout("1,2,^,3,4", join_layout::horizontal, 10, 10);
    s.fill_col = join_colour_from_text(black_cmyk);
    ASSERT_TRUE(run(s, input));
    expect_probes(dir / "job_joined.pdf", 1,
                  {{605, 400, black_ink}, {605, 1200, black_ink}, {300, 805, white}, {1205, 400, 2}});
    s.jpages = "1,^,2,3";
    ASSERT_TRUE(run(s, input));
    expect_probes(dir / "job_joined.pdf", 1,
                  {{605, 400, black_ink}, {900, 400, white}, {605, 1200, black_ink}, {1205, 1200, 3}});
}

// With no layout button selected (a replayed record may clear them all) the pages are laid
// out by the button acted on last, and the fill lies above each page, not beside it.
TEST_F(join_writer, no_button_selected_lays_out_by_the_last_one_and_fills_above)
{
    const auto input = make_input(dir / "job.pdf", std::vector<page_def>(3, page_def{600, 800}));
    join_settings s = layout("1,2,^,3", join_layout::none, 10, 10);
    s.fill_col = join_colour_from_text(black_cmyk);
    ASSERT_TRUE(run(s, input));
    EXPECT_NEAR(read_back(dir / "job_joined.pdf").media.height(), 1610, 0.01);
    expect_probes(dir / "job_joined.pdf", 1,
                  {{300, 805, black_ink}, {900, 805, black_ink}, {605, 400, white}, {300, 1200, 3}});

    s = layout("1,2", join_layout::none, 10, 10);
    s.sindex = join_layout::vertical;
    ASSERT_TRUE(run(s, input));
    const page_info info = read_back(dir / "job_joined.pdf");
    EXPECT_NEAR(info.media.width(), 600, 0.01);
    EXPECT_NEAR(info.media.height(), 1610, 0.01);
}

// A repeating pattern pads the file with blank pages and says so.
TEST_F(join_writer, a_pattern_adds_blank_pages_with_a_warning)
{
    const auto input = make_input(dir / "job.pdf", std::vector<page_def>(5, page_def{600, 800}));
    ASSERT_TRUE(run(layout("1,2...", join_layout::horizontal), input));
    EXPECT_EQ(warnings, std::vector<QString>{"Warning. 1 blank pages added."});
    const auto out = dir / "job_joined.pdf";
    ASSERT_EQ(read_back(out).count, 3);
    for (int p = 1; p <= 3; ++p)
        EXPECT_NEAR(read_back(out, p).media.width(), 1200, 0.01);
    expect_probes(out, 3, {{300, 400, 5}, {900, 400, white}});
}

// An empty group of the page text is a blank page of the last page's size, told.
TEST_F(join_writer, an_empty_group_is_written_as_a_blank_page_with_a_warning)
{
    const auto input = make_input(dir / "job.pdf", std::vector<page_def>(3, page_def{600, 800}));
    ASSERT_TRUE(run(layout("1,2;;3", join_layout::horizontal), input)) << result.error.toStdString();
    EXPECT_EQ(result.warnings, QStringList{"Join pages: group 2 is empty: a blank page stands in its place."});
    const auto out = dir / "job_joined.pdf";
    ASSERT_EQ(read_back(out).count, 3);
    EXPECT_NEAR(read_back(out, 2).media.width(), 600, 0.01);
    EXPECT_NEAR(read_back(out, 2).media.height(), 800, 0.01);
    expect_probes(out, 2, {{300, 400, white}});
    expect_probes(out, 3, {{300, 400, 3}});
    EXPECT_TRUE(qpdf_clean(out));
}

// A page text naming pages the file lacks, or malformed, is refused with its message: no
// output, no temporary file, an older output left as it was.
TEST_F(join_writer, refused_page_texts_leave_no_output)
{
    const auto input = make_input(dir / "job.pdf", std::vector<page_def>(3, page_def{600, 800}));
    const auto old = dir / "job_joined.pdf";
    {
        QFile f(qpath(old));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old output");
    }
    const char* texts[] = {"1,5", "1,-2", "1;^", "0...", "1,3R45", "abc"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(run(layout(text, join_layout::horizontal), input));
        EXPECT_EQ(result.error, build_page_groups(QString::fromUtf8(text), 3).error);
        EXPECT_TRUE(result.error.startsWith("Join pages: "));
        EXPECT_EQ(vexa_test::read_file(old), "old output");
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().extension(), ".pdf") << e.path();
    }
}
