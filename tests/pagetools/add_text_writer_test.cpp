// The Add Text writer: the stamp's text, read back with pdftotext; its place, kern and
// gradient, read back from rendered pixels; its font, read back with pdffonts.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>

#include "page_tool_fixtures.h"
#include "common/pdf_words.h"
#include "paint_probes.h"
#include "core/number_words.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "pagetools/add_text/add_text_settings.h"
#include "pagetools/add_text/add_text_writer.h"

namespace {

using namespace pagetools_test;
using pagetools::add_text_settings;

constexpr double mm = 72.0 / 25.4;

page_spec white_page(double w = 595, double h = 842)
{
    return {.width = w, .height = h, .content = [](engine::pdf_engine&, double, double) {}};
}

std::string page_text(const QString& pdf, int page)
{
    const std::string p = std::to_string(page);
    return vexa_test::run_command({"pdftotext", "-f", p, "-l", p, pdf.toStdString(), "-"}).output;
}

// The words of a page with their boxes (points, y from the page's top).
using vexa_test::word_box;
std::vector<word_box> words(const QString& pdf, int page)
{
    return vexa_test::pdf_words(pdf.toStdString(), page);
}

add_text_settings black_text()
{
    add_text_settings s;
    s.font_name = "DejaVu Sans";
    return s;
}

class AddTextWriter : public page_tool_test {
protected:
    toolkit::write_result write(const add_text_settings& s, const QString& input)
    {
        auto r = pagetools::write_text(s, core::shared_pdf_engine(), input);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        if (r.ok) {
            EXPECT_TRUE(qpdf_clean(r.output));
        }
        return r;
    }
};

TEST_F(AddTextWriter, NumbersWithPrefixAndSuffixStandWhereTheyAreAsked)
{
    const QString input = make_pdf(path("report.pdf"), 5, white_page());
    add_text_settings s = black_text();
    s.prefix_text = "Folio [page] ";
    s.num_start.reset();
    s.suffix_text = "([pageof])";
    s.p_x = -20 * mm;
    s.p_y = 15 * mm;
    s.text_align = pagetools::stamp_align::right;
    const auto r = write(s, input);
    EXPECT_EQ(QFileInfo(r.output).fileName(), "report_text.pdf");
    for (int page = 1; page <= 5; ++page) {
        const std::string n = std::to_string(page);
        EXPECT_NE(page_text(r.output, page).find("Folio " + n + " (" + n + " of 5)"), std::string::npos);
    }
    const auto boxes = words(r.output, 3);
    ASSERT_FALSE(boxes.empty());
    // The line ends 20 mm from the right edge; its letters sit on a baseline 15 mm up.
    EXPECT_NEAR(boxes.back().x_max, 595 - 20 * mm, 1.5);
    for (const word_box& b : boxes) {
        EXPECT_GT(b.y_max, 842 - 15 * mm - 0.5) << b.text.toStdString();
        EXPECT_LT(b.y_max, 842 - 15 * mm + 4) << b.text.toStdString();
    }
}

TEST_F(AddTextWriter, APlaceOrKernThatIsNoNumberReadsZeroAndOnlyAnEmptyFieldIsNone)
{
    struct row {
        const char* text;
        bool none;          // the field counts as empty
        bool from_far_edge; // the value is -0 (the far edge) or below 0
    };
    const row rows[] = {
        {"", true, false}, {"abc", false, false}, {"-abc", false, true}, {"-", false, true}, {"12", false, false},
        // a minus sign followed by 0 is the far edge itself; 0 alone the near one
        {"-0", false, true}, {"-0.00", false, true}, {"0", false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        toolkit::script_record record;
        record.add("p_x", QString(r.text));
        record.add("p_kern", QString(r.text));
        add_text_settings s = black_text();
        toolkit::settings_from_record(pagetools::add_text_table(), record, s, "mm");
        EXPECT_EQ(!s.p_x.has_value(), r.none);
        EXPECT_EQ(!s.p_kern.has_value(), r.none);
        if (s.p_x)
            EXPECT_EQ(std::signbit(*s.p_x), r.from_far_edge);
        if (s.p_kern && QString(r.text) != "12")
            EXPECT_EQ(*s.p_kern, 0.0);
    }
    // Drawn: "abc" stands at the left edge, "-abc" ends at the right one.
    const QString input = make_pdf(path("edge.pdf"), 1, white_page());
    for (const char* typed : {"abc", "-abc"}) {
        SCOPED_TRACE(typed);
        toolkit::script_record record;
        record.add("p_x", QString(typed));
        add_text_settings s = black_text();
        toolkit::settings_from_record(pagetools::add_text_table(), record, s, "mm");
        s.p_y = 400;
        s.text_align = typed[0] == '-' ? pagetools::stamp_align::right : pagetools::stamp_align::left;
        const auto boxes = words(write(s, input).output, 1);
        ASSERT_FALSE(boxes.empty());
        if (typed[0] == '-')
            EXPECT_NEAR(boxes.back().x_max, 595, 1.5);
        else
            EXPECT_NEAR(boxes.front().x_min, 0, 1.5);
    }
}

TEST_F(AddTextWriter, AStartNumberThatIsNoNumberStillWritesTheNumberFromZero)
{
    struct row {
        const char* typed;
        std::optional<std::int64_t> start; // nullopt: no number is written
    };
    const row rows[] = {{"", std::nullopt}, {"abc", 0}, {"7x", 7}, {"3.9", 3}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        toolkit::script_record record;
        record.add("num_start", QString(r.typed));
        add_text_settings s;
        toolkit::settings_from_record(pagetools::add_text_table(), record, s, "mm");
        EXPECT_EQ(s.num_start, r.start);
    }
    add_text_settings s;
    toolkit::script_record record;
    record.add("num_start", QString("abc"));
    toolkit::settings_from_record(pagetools::add_text_table(), record, s, "mm");
    s.records = {{"x"}};
    s.field = 1;
    std::size_t next = 0;
    pagetools::stamp_page page;
    page.page_no = 0;
    EXPECT_EQ(pagetools::compose_stamp(s, page, next), "Page 0 x");
}

// A start with a fraction counts from its number less one, cut toward zero: between 0
// and 1 the first page still carries 1.
TEST_F(AddTextWriter, AStartWithAFractionCountsFromItsNumberLessOneCutTowardZero)
{
    struct row {
        const char* typed;
        const char* first;
        const char* second;
    };
    const row rows[] = {{"0.5", "Page 1", "Page 2"}, {"2.5", "Page 2", "Page 3"}, {"-0.5", "Page 0", "Page 1"}};
    const QString input = make_pdf(path("start.pdf"), 2, white_page(300, 200));
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        toolkit::script_record record;
        record.add("num_start", QString(r.typed));
        add_text_settings s = black_text();
        toolkit::settings_from_record(pagetools::add_text_table(), record, s, "mm");
        const auto written = write(s, input);
        EXPECT_EQ(QString::fromStdString(page_text(written.output, 1)).trimmed().toStdString(), r.first);
        EXPECT_EQ(QString::fromStdString(page_text(written.output, 2)).trimmed().toStdString(), r.second);
    }
}

TEST_F(AddTextWriter, MirroredPlacesAlternateWithThePage)
{
    const QString input = make_pdf(path("book.pdf"), 2, white_page());
    add_text_settings s = black_text();
    s.p_x = 20 * mm;
    s.p_y = 15 * mm;
    s.text_align = pagetools::stamp_align::left;
    struct mirror_case {
        const char* words;
        bool x_mirrored, y_mirrored;
    };
    // Only the two words as they are (in any case) mirror; with a blank in between they
    // still choose every page, each stamped where it is asked.
    for (const mirror_case& c : {mirror_case{"Right,Left", true, false}, mirror_case{"Bottom,Top", false, true},
                                 mirror_case{"right,left", true, false}, mirror_case{"BOTTOM,TOP", false, true},
                                 mirror_case{"Right, Left", false, false}, mirror_case{"Bottom, Top", false, false}}) {
        SCOPED_TRACE(c.words);
        s.odd_even = pagetools::stamp_pages::selected;
        s.pg_no = c.words;
        const auto r = write(s, input);
        const auto odd = words(r.output, 1), even = words(r.output, 2);
        ASSERT_FALSE(odd.empty());
        ASSERT_FALSE(even.empty());
        EXPECT_NEAR(odd.front().x_min, 20 * mm, 1.5);
        const double low = 842 - 15 * mm; // the baseline 15 mm up, from the page's top
        EXPECT_NEAR(odd.front().y_max, low + 2, 2.5);
        if (c.x_mirrored)
            EXPECT_NEAR(even.back().x_max, 595 - 20 * mm, 1.5);
        else
            EXPECT_NEAR(even.front().x_min, 20 * mm, 1.5);
        if (c.y_mirrored)
            EXPECT_NEAR(even.front().y_max, 15 * mm + 2, 2.5); // 15 mm down from the top
        else
            EXPECT_NEAR(even.front().y_max, low + 2, 2.5);
    }
}

TEST_F(AddTextWriter, TheNumberTakesItsStyle)
{
    struct number_case {
        const char* digits;
        bool of_pages;
        std::int64_t number;
        const char* expected;
    };
    const number_case cases[] = {
        {"1", false, 7, "7"},
        {"3", false, 7, "007"},
        {"3", false, 1234, "1234"},
        {"3", true, 7, "7 of 120"},
        {"R", true, 7, "VII of CXX"},
        {"r", true, 7, "vii of cxx"},
        {"R", false, 0, "?"},
        {"R ", false, 7, "7"}, // only "R" or "r" itself asks for Roman numerals
        {" r", false, 7, "7"},
        {"", false, 12, "12"},
        {"40", false, 7, "0000000000000000000000000000000000000007"},
    };
    for (const number_case& c : cases) {
        add_text_settings s;
        s.digits = pagetools::parse_digits(c.digits);
        s.of_pages = c.of_pages;
        EXPECT_EQ(pagetools::stamp_number(s, c.number, 120), c.expected) << c.digits << " " << c.number;
        EXPECT_EQ(pagetools::too_many_digits_warning(s.digits), "") << c.digits;
    }

    // A count past what memory holds for every page is capped, and the run says so.
    add_text_settings s;
    s.digits = pagetools::parse_digits("999999999");
    EXPECT_EQ(pagetools::stamp_number(s, 5, 120), QString(pagetools::max_stamp_digits - 1, u'0') + "5");
    const QString input = make_pdf(path("digits.pdf"), 1, white_page());
    s = black_text();
    s.digits = pagetools::parse_digits("999999999");
    const auto r = write(s, input);
    EXPECT_EQ(r.warnings, QStringList{"Min. Digits \"999999999\" is more than 10000 digits: the numbers are written with "
                                      "10000."});
    // A number past the numerals' bound is written "?", and the run says so.
    s = black_text();
    s.digits = pagetools::parse_digits("R");
    s.num_start = core::roman_numeral_limit;
    const auto roman = write(s, make_pdf(path("roman.pdf"), 2, white_page()));
    EXPECT_EQ(roman.warnings, QStringList{"Numbers above 1000000 have no Roman numeral here: they are written \"?\"."});
}

TEST_F(AddTextWriter, RecordsOfADataFileFollowTheNumber)
{
    add_text_settings s;
    s.records = {{"a", "x"}, {"b", "y"}, {"c", "z"}};
    s.field = 2;
    std::size_t next = 0;
    pagetools::stamp_page page;
    page.total = 5;
    QStringList got;
    for (int i = 1; i <= 5; ++i) {
        page.index = page.page_no = i;
        got << pagetools::compose_stamp(s, page, next);
    }
    EXPECT_EQ(got, QStringList({"Page 1 x", "Page 2 y", "Page 3 z", "Page 4 ", "Page 5 "}));

    // Records that name their pages: the first one naming the number is used.
    s.num_start.reset();
    s.prefix_text.clear();
    s.d_page = "1";
    s.records = {{"4", "four"}, {"2", "two"}, {"4", "again"}};
    s.record_pages = {4, 2, 4};
    got.clear();
    for (int i = 1; i <= 5; ++i) {
        page.index = page.page_no = i;
        got << pagetools::compose_stamp(s, page, next);
    }
    EXPECT_EQ(got, QStringList({"", "two", "", "four", ""}));
}

TEST_F(AddTextWriter, PlaceholdersOfTheTextAreReplacedInTheirOrder)
{
    struct text_case {
        QString prefix, input_name, expected;
    };
    const QString today = core::date_stamp();
    const std::vector<text_case> cases = {
        {"Plain ", "in.pdf", "Plain "},
        {"[page]/[pageof] ", "in.pdf", "7/7 of 12 "},
        {"[filename] [outfile] [date] ", "in.pdf", "in.pdf in_text.pdf " + today + " "},
        {"[page] [page] ", "in.pdf", "7 7 "},
        // A name that holds a placeholder itself: the ones after it are replaced in it too.
        {"[filename] ", "[date] [pageof].pdf", today + " 7 of 12.pdf "},
        {"[PAGE] [pageOf] ", "in.pdf", "[PAGE] [pageOf] "},
    };
    for (const text_case& c : cases) {
        add_text_settings s;
        s.num_start.reset();
        s.prefix_text = c.prefix;
        pagetools::stamp_page page;
        page.index = 7;
        page.total = 12;
        page.input_name = c.input_name;
        page.output_name = "in_text.pdf";
        std::size_t next = 0;
        EXPECT_EQ(pagetools::compose_stamp(s, page, next), c.expected) << c.prefix.toStdString();
    }
}

TEST_F(AddTextWriter, ALineOfTheDataFileGoesOnEachPageInAnyScript)
{
    const QString input = make_pdf(path("cities.pdf"), 3, white_page());
    add_text_settings s = black_text();
    s.prefix_text.clear();
    s.num_start.reset();
    s.records = {{"Αθήνα"}, {"Москва"}, {"Zürich"}};
    s.field = 1;
    const auto r = write(s, input);
    const char* expected[] = {"Αθήνα", "Москва", "Zürich"};
    for (int page = 1; page <= 3; ++page)
        EXPECT_NE(page_text(r.output, page).find(expected[page - 1]), std::string::npos) << page_text(r.output, page);
    // The font goes in as a subset of the glyphs used.
    const std::string fonts = vexa_test::run_command({"pdffonts", r.output.toStdString()}).output;
    EXPECT_NE(fonts.find("+DejaVuSans"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("yes yes"), std::string::npos) << fonts; // embedded, subset
}

TEST_F(AddTextWriter, AQuantityOfCopiesOfOnePageIsNumberedFromTheStart)
{
    const QString input = make_pdf(path("ticket.pdf"), 4, white_page(300, 200));
    add_text_settings s = black_text();
    s.odd_even = pagetools::stamp_pages::selected;
    s.pg_no = "2";
    s.pg_qty = 3;
    s.of_pages = true;
    const auto r = write(s, input);
    ASSERT_EQ(read_pages(r.output).size(), 3u);
    for (int page = 1; page <= 3; ++page)
        EXPECT_NE(page_text(r.output, page).find("Page " + std::to_string(page) + " of 3"), std::string::npos);

    // A quantity with a fraction copies the page as many whole times and is the total as
    // typed; in Roman numerals the total is cut to a whole number.
    s.pg_qty = 2.5;
    s.suffix_text = " [pageof]";
    for (const auto& [digits, expected] : {std::pair{"1", "Page 1 of 2.5 1 of 2.5"}, std::pair{"R", "Page I of II 1 of 2.5"}}) {
        s.digits = pagetools::parse_digits(digits);
        const auto part = write(s, input);
        ASSERT_EQ(read_pages(part.output).size(), 2u);
        EXPECT_NE(page_text(part.output, 1).find(expected), std::string::npos) << page_text(part.output, 1);
    }
    s.suffix_text.clear();
    s.digits = pagetools::parse_digits("1");
    s.pg_qty = 3;

    // A page the input does not have is refused, and nothing is written; an empty page
    // field asks for page 0 and is no page list of every page.
    QFile::remove(r.output);
    for (const auto& [typed, error] : {std::pair{"9", "Page 9 is not a page of ticket.pdf."},
                                       std::pair{"", "Page 0 is not a page of ticket.pdf."}}) {
        s.pg_no = typed;
        const auto refused = pagetools::write_text(s, core::shared_pdf_engine(), input);
        EXPECT_FALSE(refused.ok) << typed;
        EXPECT_EQ(refused.error, error);
        EXPECT_FALSE(QFileInfo::exists(refused.output));
    }
}

TEST_F(AddTextWriter, OnlyTheChosenPagesAreStamped)
{
    const QString input = make_pdf(path("five.pdf"), 5, white_page(300, 200));
    add_text_settings s = black_text();
    s.odd_even = pagetools::stamp_pages::odd;
    for (const bool only : {false, true}) {
        s.only_selected = only;
        const auto r = write(s, input);
        const char* expected[] = {"Page 1", "", only ? "Page 2" : "Page 3", "", only ? "Page 3" : "Page 5"};
        for (int page = 1; page <= 5; ++page) {
            const std::string text = page_text(r.output, page);
            if (*expected[page - 1])
                EXPECT_NE(text.find(expected[page - 1]), std::string::npos) << page << ": " << text;
            else
                EXPECT_EQ(text.find("Page"), std::string::npos) << page << ": " << text;
        }
    }
}

// Full blocks are solid glyphs, so their pixels show the paint exactly.
const QString blocks = QString::fromUtf8("\u2588\u2588\u2588\u2588\u2588\u2588");

// The line's width as the engine measures it.
double line_width(const add_text_settings& s)
{
    engine::pdf_engine pdf;
    pdf.create_document();
    pdf.append_page();
    pdf.set_font(s.font_name.toStdString(), 0x500, *s.text_size);
    return pdf.text_width(s.prefix_text.toStdString());
}

// A line of blocks 50 points high from (40, 80), no number.
add_text_settings block_line()
{
    add_text_settings s = black_text();
    s.prefix_text = blocks;
    s.num_start.reset();
    s.text_size = 50;
    s.p_x = 40;
    s.p_y = 80;
    return s;
}

TEST_F(AddTextWriter, AGradientFillRunsAlongTheLineInsideTheLetters)
{
    const QString input = make_pdf(path("grad.pdf"), 1, white_page(400, 200));
    add_text_settings s = block_line();
    s.text_col = pagetools::parse_colour("Gradient");
    s.linear = true;
    s.gradient_box = pagetools::parse_text_stops("1 0 0 0,0^0 0 1 0,1");
    const auto r = write(s, input);
    const QImage page = render(r.output, 1, 72);
    // A block is about 30 pt wide: the line spans from x 40 to about 220, from y 80 up.
    const double top = (200 - 100.0) / 200;
    EXPECT_TRUE(cyanish(colour_at(page, 45 / 400.0, top))) << rgb(colour_at(page, 45 / 400.0, top));
    const double right = (40 + line_width(s) - 5) / 400;
    EXPECT_TRUE(yellowish(colour_at(page, right, top))) << rgb(colour_at(page, right, top));
    // Outside the letters the page stays white.
    EXPECT_TRUE(is_white(colour_at(page, 30 / 400.0, top)));
    EXPECT_TRUE(is_white(colour_at(page, 45 / 400.0, (200 - 150.0) / 200)));

    // Turned end for end at 180 degrees.
    s.ang_word = "180";
    const QImage back = render(write(s, input).output, 1, 72);
    EXPECT_TRUE(yellowish(colour_at(back, 45 / 400.0, top))) << rgb(colour_at(back, 45 / 400.0, top));
    EXPECT_TRUE(cyanish(colour_at(back, right, top))) << rgb(colour_at(back, right, top));

    // Radial: the first colour at the ends of the line, the last at its middle.
    s.linear = false;
    s.radial = true;
    s.ang_rad = 1;
    const QImage rings = render(write(s, input).output, 1, 72);
    const double middle = (40 + line_width(s) / 2) / 400;
    EXPECT_TRUE(cyanish(colour_at(rings, 45 / 400.0, top))) << rgb(colour_at(rings, 45 / 400.0, top));
    EXPECT_TRUE(yellowish(colour_at(rings, middle, (200 - 82.0) / 200))) << rgb(colour_at(rings, middle, 0.59));
}

// How a gradient line and an empty opacity paint, by the settings: 180 lays the mirrored
// stops from the line's start (the last stop there, the first where its distance back from
// the last puts it, nothing after); rings always have half the line's width, whatever the
// field holds; Linear ticked with Radial is linear; the angle is a word, so "0.0" is no
// direction; an empty fill opacity paints nothing.
TEST_F(AddTextWriter, GradientDirectionsRingsAndEmptyOpacity)
{
    const QString input = make_pdf(path("grad_rows.pdf"), 1, white_page(400, 200));
    enum class seen { cyan, yellow, white };
    struct probe {
        double along; // points from the line's start
        seen want;
    };
    struct row {
        const char* name;
        std::function<void(add_text_settings&)> set;
        std::vector<probe> probes;
    };
    const add_text_settings base = block_line();
    const double w = line_width(base);
    const auto gradient = [](add_text_settings& s, const char* stops) {
        s.text_col = pagetools::parse_colour("Gradient");
        s.gradient_box = pagetools::parse_text_stops(stops);
    };
    const row rows[] = {
        {"180 with stops from 0.2",
         [&](add_text_settings& s) {
             gradient(s, "1 0 0 0,0.2^0 0 1 0,1");
             s.linear = true;
             s.ang_word = "180";
         },
         {{5, seen::yellow}, {0.8 * w - 4, seen::cyan}, {w - 4, seen::white}}},
        {"rings of a radius field 2",
         [&](add_text_settings& s) {
             gradient(s, "1 0 0 0,0^0 0 1 0,1");
             s.radial = true;
             s.ang_rad = 2;
         },
         {{5, seen::cyan}, {w / 2, seen::yellow}, {w - 5, seen::cyan}}},
        {"linear and radial ticked",
         [&](add_text_settings& s) {
             gradient(s, "1 0 0 0,0^0 0 1 0,1");
             s.linear = s.radial = true;
             s.ang_word = "0";
         },
         {{5, seen::cyan}, {w - 5, seen::yellow}}},
        {"empty fill opacity", [](add_text_settings& s) { s.fill_opacity.reset(); }, {{5, seen::white}, {w / 2, seen::white}}},
        {"no angle",
         [&](add_text_settings& s) {
             gradient(s, "1 0 0 0,0^0 0 1 0,1");
             s.linear = true;
             s.ang_word = "";
         },
         {{5, seen::white}, {w - 5, seen::white}}},
        {"an angle that is no direction",
         [&](add_text_settings& s) {
             gradient(s, "1 0 0 0,0^0 0 1 0,1");
             s.linear = true;
             s.ang_word = "0.4";
         },
         {{5, seen::white}, {w - 5, seen::white}}},
        {"an angle word that only reads as a direction",
         [&](add_text_settings& s) {
             gradient(s, "1 0 0 0,0^0 0 1 0,1");
             s.linear = true;
             s.ang_rad = 0; // as the field's "0.0" reads both ways
             s.ang_word = "0.0";
         },
         {{5, seen::white}, {w - 5, seen::white}}},
        {"empty opacity of a gradient",
         [&](add_text_settings& s) {
             gradient(s, "1 0 0 0,0^0 0 1 0,1");
             s.linear = true;
             s.fill_opacity.reset();
         },
         {{5, seen::white}, {w - 5, seen::white}}},
    };
    const double top = (200 - 100.0) / 200;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        add_text_settings s = base;
        r.set(s);
        const QImage page = render(write(s, input).output, 1, 72);
        for (const probe& p : r.probes) {
            const QColor c = colour_at(page, (40 + p.along) / 400, top);
            const bool ok = p.want == seen::cyan ? cyanish(c) : p.want == seen::yellow ? yellowish(c) : is_white(c);
            EXPECT_TRUE(ok) << p.along << " " << rgb(c);
        }
    }
}

// A colour word that is no colour ("Gradient" as the fill without a gradient box ticked, or
// as an outline, "Random" as a gradient line's outline) paints in no ink: the letters knock
// out the black page in white.
TEST_F(AddTextWriter, AColourWordThatIsNoColourPaintsInNoInk)
{
    const QString input = make_pdf(path("ink.pdf"), 1, {.width = 400, .height = 200,
                                                        .content = [](engine::pdf_engine& pdf, double w, double h) {
        pdf.set_fill_color({0.0, 0.0, 0.0});
        pdf.rectangle(0, 0, w, h, engine::paint::fill);
    }});
    struct row {
        const char* name;
        const char *fill, *stroke, *stops;
        bool linear;
        double along; // points from the line's start
    };
    const row rows[] = {
        {"gradient fill, no box, no stops", "Gradient", "None", "", false, 5},
        {"gradient fill, no box, two stops", "Gradient", "None", "1 0 0 0,0^0 0 1 0,1", false, 5},
        {"gradient outline", "None", "Gradient", "", false, -2},
    };
    const double top = (200 - 100.0) / 200;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        add_text_settings s = block_line();
        s.text_col = pagetools::parse_colour(r.fill);
        s.stroke_col = pagetools::parse_colour(r.stroke);
        s.stroke_width = 8;
        s.stroke_opacity = 100;
        s.gradient_box = pagetools::parse_text_stops(r.stops);
        s.linear = r.linear;
        const QImage page = render(write(s, input).output, 1, 72);
        const QColor c = colour_at(page, (40 + r.along) / 400, top);
        EXPECT_TRUE(is_white(c)) << rgb(c);
        EXPECT_FALSE(is_white(colour_at(page, 20 / 400.0, top))) << "the page stays black beside the line";
    }
    // An empty colour text is four numbers of 0, not "None": it fills the letters too.
    toolkit::script_record record;
    record.add("text_col", QString());
    record.add("stroke_col", QStringLiteral("None"));
    add_text_settings s = block_line();
    toolkit::settings_from_record(pagetools::add_text_table(), record, s, "mm");
    const QColor c = colour_at(render(write(s, input).output, 1, 72), (40 + 5) / 400.0, top);
    EXPECT_TRUE(is_white(c)) << rgb(c);
}

// The Width field outlines a line in fixed colours; a gradient line is outlined in the
// line width in force, and a colour word that is no colour ("Random") outlines it in no ink.
TEST_F(AddTextWriter, AGradientLineIsOutlinedInTheLineWidthInForce)
{
    const QString input = make_pdf(path("outline.pdf"), 1, white_page(400, 200));
    struct row {
        const char* name;
        const char* stroke;
        bool linear, radial;
        bool width_written;
    };
    const row rows[] = {
        {"fixed colours", "0 0 0 1", false, false, true},
        {"linear gradient", "0 0 0 1", true, false, false},
        {"radial gradient", "0 0 0 1", false, true, false},
        {"random outline of a gradient line", "Random", true, false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        add_text_settings s = block_line();
        s.text_col = pagetools::parse_colour(r.linear || r.radial ? "Gradient" : "0 0 0 1");
        s.stroke_col = pagetools::parse_colour(r.stroke);
        s.stroke_width = 8;
        s.stroke_opacity = 100;
        s.gradient_box = pagetools::parse_text_stops("1 0 0 0,0^0 0 1 0,1");
        s.linear = r.linear;
        s.radial = r.radial;
        const auto qdf = vexa_test::run_command(
            {"qpdf", "--qdf", "--object-streams=disable", write(s, input).output.toStdString(), "-"});
        EXPECT_EQ(qdf.output.find("\n8 w") != std::string::npos, r.width_written);
        if (QString(r.stroke) == "Random")
            EXPECT_NE(qdf.output.find("0 0 0 0 K"), std::string::npos) << "the outline in no ink";
    }
}

TEST_F(AddTextWriter, KernedCharactersStandOnTheirKernPoints)
{
    const QString input = make_pdf(path("kern.pdf"), 1, white_page(400, 200));
    add_text_settings s = black_text();
    s.prefix_text = QString::fromUtf8("\u2588\u2588\u2588");
    s.num_start.reset();
    s.text_size = 20;
    s.p_x = 50;
    s.p_y = 100;
    s.p_kern = 40;
    // With no kern alignment chosen (a step recorded with none) a character has no place.
    for (const auto align : {pagetools::stamp_align::left, pagetools::stamp_align::none}) {
        s.kern_align = align;
        const bool written = align != pagetools::stamp_align::none;
        SCOPED_TRACE(written ? "left" : "none");
        const auto r = write(s, input);
        const QImage page = render(r.output, 1, 72);
        const double y = (200 - 105.0) / 200;
        for (const double x : {55.0, 95.0, 135.0})
            EXPECT_EQ(is_white(colour_at(page, x / 400, y)), !written) << x;
        for (const double x : {80.0, 120.0, 160.0})
            EXPECT_TRUE(is_white(colour_at(page, x / 400, y))) << x;
    }
}

// With a random colour each character starts at its kern point at the start size: the
// size increase and the kern alignment are for lines in one colour.
TEST_F(AddTextWriter, RandomColouredCharactersStartAtTheirKernPointsAtTheStartSize)
{
    const QString input = make_pdf(path("kern_random.pdf"), 1, white_page(400, 200));
    add_text_settings s = black_text();
    s.prefix_text = "HHH";
    s.num_start.reset();
    s.text_size = 20;
    s.increase_by = 10;
    s.p_x = 50;
    s.p_y = 100;
    s.p_kern = 40;
    s.kern_align = pagetools::stamp_align::centre;
    s.stroke_width = 0.25; // an outline that draws (one of width or opacity 0 is none)
    s.stroke_opacity = 100;
    struct colour_case {
        const char* what;
        pagetools::paint_colour fill, stroke;
    };
    const pagetools::paint_colour black{pagetools::paint_colour::kind::cmyk, {0, 0, 0, 1}};
    const pagetools::paint_colour random{pagetools::paint_colour::kind::random, {}};
    for (const colour_case& c : {colour_case{"random fill", random, {}}, colour_case{"random outline", black, random}}) {
        SCOPED_TRACE(c.what);
        s.text_col = c.fill;
        s.stroke_col = c.stroke;
        const auto boxes = words(write(s, input).output, 1);
        ASSERT_EQ(boxes.size(), 3u);
        const double height = boxes[0].y_max - boxes[0].y_min;
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            EXPECT_NEAR(boxes[k].x_min, 50 + 40.0 * k, 2.5) << k;
            EXPECT_NEAR(boxes[k].y_max - boxes[k].y_min, height, 0.5) << k;
        }
        EXPECT_LT(height, 26) << "written at 20 points";
    }
}

} // namespace

// An outline that draws nothing (no colour, a width of 0 or an opacity of 0) leaves the text
// filled only: no transparency on the page, and Ghostscript prints the letters with the ink
// of filled text (an invisible outline stroked with them cut an outline out of each letter).
TEST_F(AddTextWriter, AnOutlineThatDrawsNothingLeavesTheTextFilledOnly)
{
    const QString input = make_pdf(path("thin.pdf"), 1, white_page(300, 100));
    const auto stamp = [](const char* stroke, double width, double opacity, bool gradient) {
        add_text_settings s = black_text();
        s.prefix_text = "Printed in full";
        s.num_start.reset();
        s.text_size = 14;
        s.p_x = 20;
        s.p_y = 40;
        s.stroke_col = pagetools::parse_colour(stroke);
        s.stroke_width = width;
        s.stroke_opacity = opacity;
        if (gradient) {
            s.text_col = pagetools::parse_colour("Gradient");
            s.linear = true;
            s.ang_word = "0";
            s.gradient_box = pagetools::parse_text_stops("0 0 0 1,0^0 0 0 1,1");
        }
        return s;
    };
    struct row {
        const char* name;
        const char* stroke;
        double width, opacity;
        bool gradient;
    };
    const row rows[] = {
        {"no outline colour", "None", 0, 0, false},
        {"an outline colour of opacity 0", "0 0 0 1", 0.25, 0, false},
        {"an outline colour of width 0", "0 0 0 1", 0, 100, false},
        {"width and opacity 0", "0 0 0 1", 0, 0, false},
        {"a random outline of opacity 0", "Random", 0.25, 0, false},
        {"a gradient line's outline of opacity 0", "0 0 0 1", 0.25, 0, true},
    };
    const auto plates = [&](const QString& pdf) {
        return vexa_test::ghostscript_plates(pdf.toStdString(), path("plates").toStdString());
    };
    const auto filled = plates(write(stamp("None", 0, 0, false), input).output);
    const auto gradient = plates(write(stamp("None", 0, 0, true), input).output);
    ASSERT_TRUE(filled.contains("Black"));
    ASSERT_TRUE(gradient.contains("Black"));
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString output = write(stamp(r.stroke, r.width, r.opacity, r.gradient), input).output;
        const std::string qdf =
            vexa_test::run_command({"qpdf", "--qdf", "--object-streams=disable", output.toStdString(), "-"}).output;
        EXPECT_EQ(qdf.find("/CA"), std::string::npos) << "no stroke opacity";
        EXPECT_EQ(qdf.find("/ca"), std::string::npos) << "no fill opacity";
        EXPECT_EQ(qdf.find("/Group"), std::string::npos) << "no transparency group";
        for (const char* outlined : {"1 Tr", "2 Tr", "5 Tr"})
            EXPECT_EQ(qdf.find(outlined), std::string::npos) << "filled, or a clip only: " << outlined;
        EXPECT_TRUE(plates(output) == (r.gradient ? gradient : filled)) << "the ink of filled text";
    }
}
