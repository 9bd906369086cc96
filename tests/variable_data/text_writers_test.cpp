// The text field writers, each drawn on one 300 x 200 pt page and checked by where its
// words land (pdftotext), what the page's content and resources hold, and error.txt.
#include "run_fixtures.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace vd_test;

namespace {

const char* black = "0 0 0 1,None,.25,100,100,0";

class TextWriters : public ::testing::Test {
protected:
    void SetUp() override { job = single_card_job(dir.path()); }
    // Runs the fields; the output's words.
    std::vector<word_box> draw(QList<vd::field_row> fields)
    {
        job.m_var = std::move(fields);
        out = run_checked(job, result);
        return words(out);
    }
    std::string log() const { return vexa_test::read_file(dir / "error.txt"); }
    static const word_box* find(const std::vector<word_box>& w, const std::string& word)
    {
        for (const word_box& b : w)
            if (b.word == word)
                return &b;
        return nullptr;
    }

    vexa_test::temp_dir dir;
    vd::run_job job;
    run_result result;
    QString out;
};

// The horizontal extent of a word (pdftotext -bbox), for alignment checks.
struct extent {
    double left = 0, right = 0, height = 0;
};
extent word_extent(const QString& pdf, const std::string& word)
{
    const auto html =
        QString::fromStdString(vexa_test::run_command({"pdftotext", "-bbox", pdf.toStdString(), "-"}).output);
    const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(5).toStdString() == word)
            return {m.captured(1).toDouble(), m.captured(3).toDouble(),
                    m.captured(4).toDouble() - m.captured(2).toDouble()};
    }
    return {};
}

} // namespace

TEST_F(TextWriters, AnchorsAndAlignment)
{
    draw({row({"Text", "", "", "C", "0", "", "", "Mid", "DejaVu Sans", "12", black, ""}),
          row({"Text", "-0", "-20", "R", "0", "", "", "Right", "DejaVu Sans", "12", black, ""}),
          row({"Text", "50", "100", "D", "0", "", "", "12.50", "DejaVu Sans", "12", black, ""})});
    const extent mid = word_extent(out, "Mid");
    EXPECT_NEAR((mid.left + mid.right) / 2, 150, 1);
    EXPECT_NEAR(word_extent(out, "Right").right, 300, 1);
    // Decimal: the point ends on x = 50.
    const extent dec = word_extent(out, "12.50");
    EXPECT_GT(dec.left, 20);
    EXPECT_LT(dec.left, 50);
}

TEST_F(TextWriters, EmptyTextDrawsTheRunningNumber)
{
    job.m_digits = "4";
    job.m_num_start = "7";
    const auto w = draw({row({"Text", "10", "10", "", "0", "", "", "", "DejaVu Sans", "12", black, ""})});
    EXPECT_NE(find(w, "0007"), nullptr);
}

TEST_F(TextWriters, MaximumWidthShrinksOrWraps)
{
    draw({row({"Text", "10", "150", "", "0", "100", "", "a rather long line of words to fit", "DejaVu Sans", "12",
               black, ""}),
          row({"Text", "10", "60", "", "0", "100", "14", "wrapped words of a line that is long", "DejaVu Sans", "12",
               black, ""})});
    const std::string text = pdf_text(out);
    const extent first = word_extent(out, "a"), last = word_extent(out, "fit");
    EXPECT_LE(last.right - first.left, 101);
    // The second field is wrapped at blanks into lines each narrower than 100 pt.
    EXPECT_NE(text.find("wrapped words\nof a line that is\nlong"), std::string::npos) << text;
}

TEST_F(TextWriters, InlineCodesChangeSizeAndColourPartWay)
{
    draw({row(
        {"Text", "10", "100", "", "0", "", "", "small ~$fs30~BIG ~$cc1 0 0 0~cyan", "DejaVu Sans", "10", black, ""})});
    EXPECT_GT(word_extent(out, "BIG").height, 2 * word_extent(out, "small").height);
    const std::string file = page_content(out);
    EXPECT_NE(file.find("1 0 0 0 k"), std::string::npos);
    EXPECT_EQ(pdf_text(out).find('~'), std::string::npos);
}

TEST_F(TextWriters, KernSetsCharactersAtThePitch)
{
    const auto w = draw({row({"Text Kern", "20", "100", "LL", "0", "30", "", "ABCD", "DejaVu Sans", "10", black, ""})});
    std::vector<double> left;
    for (const char* c : {"A", "B", "C", "D"})
        left.push_back(word_extent(out, c).left);
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(left[i] - left[i - 1], 30, 1) << i;
    EXPECT_NEAR(left[0], 20, 1);
}

TEST_F(TextWriters, FitSpreadsTheLineOverItsWidthAndOneCharacterStaysPut)
{
    draw({row({"Text Fit", "20", "100", "", "0", "200", "", "ABCD", "DejaVu Sans", "10", black, ""}),
          row({"Text Fit", "20", "50", "", "0", "200", "", "Z", "DejaVu Sans", "10", black, ""})});
    EXPECT_NEAR(word_extent(out, "D").right, 220, 1.5);
    EXPECT_NEAR(word_extent(out, "Z").left, 20, 1);
    EXPECT_EQ(page_content(out).find("nan"), std::string::npos);
}

TEST_F(TextWriters, SizeStepAndRandomColoursGoCharacterByCharacter)
{
    draw({row({"Text", "10", "100", "", "0", "", "", "abc", "DejaVu Sans", "10+10", "Random,None,.25,100,100,0", ""})});
    const double a = word_extent(out, "a").height, c = word_extent(out, "c").height;
    EXPECT_GT(c, 2 * a);
    // Random colours: cyan, magenta, yellow in tenths, black at most 0.3.
    const QString file = QString::fromStdString(page_content(out));
    const QRegularExpression fill(R"re(([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+) k)re");
    int fills = 0;
    for (auto it = fill.globalMatch(file); it.hasNext();) {
        const auto m = it.next();
        EXPECT_LE(m.captured(4).toDouble(), 0.3 + 1e-9);
        ++fills;
    }
    EXPECT_GE(fills, 3);
}

// A colour cell without its opacity items is fully opaque.
TEST_F(TextWriters, OpacityMissingFromTheColourCellMeansOpaque)
{
    draw({row({"Text", "10", "100", "", "0", "", "", "seen", "DejaVu Sans", "10", "0 0 0 1", ""})});
    const std::string file = page_content(out);
    EXPECT_NE(file.find("/ca 1"), std::string::npos) << file.substr(0, 2000);
    const vd::colour_items c = vd::read_colour_items("0 0 0 0,0 0 0 1,0.5,50,100,1");
    EXPECT_DOUBLE_EQ(c.fill_alpha, 0.5);
    EXPECT_DOUBLE_EQ(c.stroke_alpha, 1);
    EXPECT_TRUE(c.overprint);
    EXPECT_DOUBLE_EQ(c.line_width, 0.5);
}

// A cell that names no colour at all has no opacity either: the text is not seen (it would
// knock out what lies under it in white). A cell without its opacity items is opaque; an
// opacity item written empty reads as 0.
TEST_F(TextWriters, AnEmptyColourCellShowsNothing)
{
    struct row_case {
        const char* cell;
        double fill_alpha, stroke_alpha;
    };
    for (const row_case& r : {row_case{"", 0, 0}, row_case{" ", 0, 0}, row_case{"0 0 0 1", 1, 1},
                                row_case{"0 0 0 1,None,.25,50", 0.5, 1}, row_case{"0 0 0 1,None,.25,100,,0", 1, 0}}) {
        SCOPED_TRACE(r.cell);
        const vd::colour_items c = vd::read_colour_items(r.cell);
        EXPECT_DOUBLE_EQ(c.fill_alpha, r.fill_alpha);
        EXPECT_DOUBLE_EQ(c.stroke_alpha, r.stroke_alpha);
    }
    draw({row({"Text", "10", "100", "", "0", "", "", "unseen", "DejaVu Sans", "10", "", ""})});
    const std::string file = page_content(out);
    EXPECT_NE(file.find("/ca 0"), std::string::npos) << file.substr(0, 2000);
}

// Only "None" leaves the outline out: a stroke colour left empty strokes the letters in
// no ink (0 0 0 0), filled and stroked.
TEST_F(TextWriters, AnEmptyStrokeColourStrokesInNoInk)
{
    draw({row({"Text", "10", "100", "", "0", "", "", "outlined", "DejaVu Sans", "10", "0 0 0 1,,2,100,100,0", ""}),
          row({"Text", "10", "50", "", "0", "", "", "plain", "DejaVu Sans", "10", "0 0 0 1,None,2,100,100,0", ""})});
    const std::string file = page_content(out);
    EXPECT_NE(file.find("0 0 0 0 K"), std::string::npos) << file.substr(0, 2000);
    EXPECT_NE(file.find("2 Tr"), std::string::npos) << file.substr(0, 2000);
    EXPECT_NE(file.find("0 Tr"), std::string::npos) << "the row with \"None\" is only filled";
}

// An outline that draws nothing (a width or an opacity of 0) is not stroked: the letters are
// filled only, with no stroke opacity below 1 on the page, and print in Ghostscript with the
// ink of filled text (an invisible or hairline outline stroked with them thinned or edged
// each letter). Without a fill such a line leaves no ink.
TEST_F(TextWriters, AnOutlineThatDrawsNothingLeavesTheLettersFilledOnly)
{
    const auto plates_of = [&](const char* cell) {
        draw({row({"Text", "10", "100", "", "0", "", "", "Printed in full", "DejaVu Sans", "12", cell, ""})});
        return vexa_test::ghostscript_plates(out.toStdString(), dir / "plates");
    };
    const auto filled = plates_of(black);
    const auto blank = plates_of("0 0 0 1,None,.25,0,100,0");
    ASSERT_TRUE(filled.contains("Black"));
    ASSERT_NE(filled, blank);
    const struct {
        const char* cell;
        bool fill;
    } rows[] = {
        {"0 0 0 1,0 0 0 1,0,100,100,0", true},   // width 0
        {"0 0 0 1,0 0 0 1,.25,100,0,0", true},   // opacity 0
        {"0 0 0 1", true},                       // the fill alone: an empty outline, width 0
        {"0 0 0 1,Random,.25,100,0,0", true},    // a random outline of opacity 0
        {"None,0 0 0 1,.25,100,0,0", false},     // no fill, an outline of opacity 0
        {"None,0 0 0 1,0,100,100,0", false},     // no fill, an outline of width 0
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.cell);
        const auto plates = plates_of(r.cell);
        const std::string file = page_content(out);
        for (const char* outlined : {"1 Tr", "2 Tr"})
            EXPECT_EQ(file.find(outlined), std::string::npos) << outlined;
        EXPECT_EQ(file.find("/CA 0"), std::string::npos) << "no stroke opacity below 1";
        EXPECT_TRUE(plates == (r.fill ? filled : blank)) << (r.fill ? "the ink of filled text" : "no ink");
    }
    // A gradient line's outline of opacity 0: the letters are a clip only.
    for (const char* type : {"Text", "Text Transform"}) {
        SCOPED_TRACE(type);
        const auto gradient = [&](const char* outline, const char* opacity) {
            const std::string spec = std::string("linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@0 0 0 1*0$0 0 0 "
                                                 "1*1%text_col@Gradient%stroke_col@") +
                                     outline + "%stroke_width@.25%fill_opacity@100%stroke_opacity@" + opacity +
                                     "%over_print@0";
            draw({row({type, "10", "100", "", "0", "", std::string(type) == "Text" ? "" : "0,0,1", "Printed in full",
                       "DejaVu Sans", "12", spec.c_str(), ""})});
            return vexa_test::ghostscript_plates(out.toStdString(), dir / "plates");
        };
        const auto clipped = gradient("None", "0");
        const auto plates = gradient("0 0 0 1", "0");
        const std::string file = page_content(out);
        EXPECT_EQ(file.find("5 Tr"), std::string::npos);
        EXPECT_NE(file.find("7 Tr"), std::string::npos);
        EXPECT_EQ(file.find("/CA 0"), std::string::npos) << "no stroke opacity below 1";
        EXPECT_TRUE(plates == clipped);
    }
}

TEST_F(TextWriters, SpotColoursByNameAndAMissingOneLogged)
{
    job.spots = {{"Gold", {0, 0.2, 0.8, 0.1}}};
    draw({row({"Text", "10", "100", "", "0", "", "", "gold", "DejaVu Sans", "10", "S-gold,None,.25,100,100,0", ""}),
          row({"Text", "10", "50", "", "0", "", "", "lost", "DejaVu Sans", "10", "S-Silver,None,.25,100,100,0", ""})});
    EXPECT_NE(page_content(out).find("/Separation /Gold"), std::string::npos);
    EXPECT_EQ(log(), "Card 1 Line 2 : Spot colour Silver not found\n");
}

TEST_F(TextWriters, GradientTextPaintsShadingsThroughTheLetters)
{
    const char* axial = "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@1 0 0 0*0$0 0 1 0*1%text_col@Gradient%"
                        "stroke_col@None%stroke_width@.25%fill_opacity@100%stroke_opacity@100%over_print@0";
    const char* three = "linear@1%radial@0%ang_menu@0%ang_rad@180%gradient_box@1 0 0 0*0$0 1 0 0*0.5$0 0 1 0*1%"
                        "text_col@Gradient%stroke_col@0 0 0 1%stroke_width@.25%fill_opacity@100%stroke_opacity@100%"
                        "over_print@0";
    const char* radial = "linear@0%radial@1%ang_menu@0%ang_rad@1.02%gradient_box@1 0 0 0*0$0 0 1 0*1";
    const char* askew = "linear@1%radial@0%ang_menu@0%ang_rad@45%gradient_box@1 0 0 0*0$0 0 1 0*1";
    draw({row({"Text", "10", "150", "L", "0", "", "", "Axial", "DejaVu Sans*Bold", "30", axial, ""}),
          row({"Text", "10", "100", "C", "0", "", "", "Three", "DejaVu Sans*Bold", "30", three, ""}),
          row({"Text", "10", "50", "L", "0", "", "", "Round", "DejaVu Sans*Bold", "30", radial, ""}),
          row({"Text", "10", "10", "L", "0", "", "", "Askew", "DejaVu Sans*Bold", "30", askew, ""})});
    const std::string file = page_content(out);
    EXPECT_EQ(count(file, "/ShadingType 2"), 3); // one, then two (reversed stops); none at 45
    EXPECT_EQ(count(file, "/ShadingType 3"), 1);
    EXPECT_EQ(count(file, " sh\n") + count(file, " sh "), 4);
    EXPECT_NE(file.find("7 Tr"), std::string::npos); // clip only
    EXPECT_NE(file.find("5 Tr"), std::string::npos); // outlined and clipped
}

// A gradient line's opacities are the numbers its fill_opacity and stroke_opacity items
// hold, as a flat colour's are: an item written empty, or left out, is 0.
TEST_F(TextWriters, GradientTextTakesItsOpacitiesAsWritten)
{
    struct opacity_case {
        const char* outline;
        const char* opacities; // the tail of the gradient specification
        double fill_alpha, stroke_alpha;
    };
    const char* head = "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@1 0 0 0*0$0 0 1 0*1%text_col@Gradient%"
                       "stroke_col@";
    // An outline that is not stroked ("None", or of opacity 0: an empty one reads 0) leaves
    // the stroke alpha at 1.
    for (const opacity_case& c : {opacity_case{"None", "%fill_opacity@50%stroke_opacity@100%over_print@0", 0.5, 1},
                                  opacity_case{"None", "%fill_opacity@%stroke_opacity@%over_print@0", 0, 1},
                                  opacity_case{"None", "", 1, 1},
                                  opacity_case{"0 0 0 1", "%fill_opacity@50%stroke_opacity@40%over_print@0", 0.5, 0.4},
                                  opacity_case{"0 0 0 1", "%fill_opacity@%stroke_opacity@%over_print@0", 0, 1},
                                  opacity_case{"0 0 0 1", "", 1, 1}}) {
        SCOPED_TRACE(std::string(c.outline) + c.opacities);
        const std::string colour = std::string(head) + c.outline + "%stroke_width@.25" + c.opacities;
        draw({row({"Text", "10", "100", "L", "0", "", "", "Shaded", "DejaVu Sans*Bold", "30", colour.c_str(), ""})});
        const QString file = QString::fromStdString(page_content(out));
        const QRegularExpressionMatch fill = QRegularExpression(R"re(/ca ([\d.]+))re").match(file);
        const QRegularExpressionMatch stroke = QRegularExpression(R"re(/CA ([\d.]+))re").match(file);
        ASSERT_TRUE(fill.hasMatch() && stroke.hasMatch()) << file.left(3000).toStdString();
        EXPECT_DOUBLE_EQ(fill.captured(1).toDouble(), c.fill_alpha);
        EXPECT_DOUBLE_EQ(stroke.captured(1).toDouble(), c.stroke_alpha);
    }
}

// A transformed gradient line sets only its opacities: the outline keeps the line width
// in force, so a width typed into the gradient settings draws no other outline.
TEST_F(TextWriters, GradientOutlineKeepsTheLineWidthInForce)
{
    const char* colour = "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@1 0 0 0*0$0 0 1 0*1%text_col@Gradient%"
                         "stroke_col@0 0 0 1%stroke_width@4.5%fill_opacity@100%stroke_opacity@100%over_print@0";
    draw({row({"Text Transform", "10", "100", "L", "0", "", "", "Edged", "DejaVu Sans*Bold", "30", colour, ""})});
    const std::string file = page_content(out);
    EXPECT_NE(file.find("5 Tr"), std::string::npos);
    EXPECT_EQ(file.find("4.5 w"), std::string::npos) << file.substr(0, 3000);
}

TEST_F(TextWriters, CircleSetsCharactersAroundTheCentre)
{
    const auto w =
        draw({row({"Text Circle", "150", "100", "", "0", "60", "C,0", "ABCDEFGH|ij", "DejaVu Sans", "12", black, ""}),
              row({"Text Circle", "50", "50", "", "0", "0", "C,0", "zero", "DejaVu Sans", "12", black, ""})});
    // The first characters of the first line stand on the circle of radius 60 above the
    // centre, the second line's on a circle 1.2 x 12 pt smaller.
    const word_box* a = find(w, "ABCD");
    const word_box* i = find(w, "ij");
    ASSERT_NE(i, nullptr);
    EXPECT_NEAR(std::hypot(i->x - 150, i->y - 100), 64 - 14.4, 6);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(std::hypot(a->x - 150, a->y - 100), 64, 6);
    EXPECT_EQ(pdf_text(out).find("zero"), std::string::npos); // no circle without a radius
}

// A circle line with no radius has no arc to set its characters on: it is left out, and
// the error log says which line, so the run does not end "created" without a word.
TEST_F(TextWriters, ACircleLineWithoutARadiusIsLoggedNotDrawn)
{
    struct radius_case {
        const char* radius;
        const char* text;
        const char* shown; // the words the page shows
        const char* log;
    };
    const radius_case cases[] = {
        {"0", "zero", "", "Card 1 Line 1 : Radius 0 is not usable; line 1 not drawn\n"},
        {"", "empty", "", "Card 1 Line 1 : Radius 0 is not usable; line 1 not drawn\n"},
        // 14.4 pt less 1.2 x 12 pt: the second line's circle has no radius.
        {"14.4", "AB|cd|EF", "AB EF", "Card 1 Line 1 : Radius 0 is not usable; line 2 not drawn\n"},
        {"60", "ABC", "ABC", ""},
        {"0", "", "", ""}, // nothing to show, nothing left out
    };
    for (const radius_case& c : cases) {
        SCOPED_TRACE(std::string(c.radius) + " " + c.text);
        std::filesystem::remove(dir / "error.txt");
        const auto w =
            draw({row({"Text Circle", "150", "100", "", "0", c.radius, "C,0", c.text, "DejaVu Sans", "12", black, ""})});
        std::string shown;
        for (const word_box& b : w)
            shown += (shown.empty() ? "" : " ") + b.word;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(log(), c.log);
    }
}

// "$df" returns to the base font the last Text field left; before any Text field has
// set one, to the circle's own font (at no size the whole line would print as nothing).
// The characters are drawn in the font measuring ends on.
TEST_F(TextWriters, ACircleLineReturnsToTheBaseFontItsCodeNames)
{
    struct base_case {
        const char* name;
        bool text_field_first; // a 20 pt Text field before the circle
        const char* drawn_at;  // the size the circle's characters are drawn at
    };
    const base_case cases[] = {
        {"no Text field yet: the circle's own size", false, "12"},
        {"after a 20 pt Text field: its size", true, "20"},
    };
    for (const base_case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<vd::field_row> fields;
        if (c.text_field_first)
            fields << row({"Text", "10", "10", "", "0", "", "", "x", "DejaVu Sans", "20", black, ""});
        fields << row({"Text Circle", "150", "100", "", "0", "60", "C,0", "AB~$df~CD", "DejaVu Sans", "12", black, ""});
        draw(fields);
        const std::string content = page_content(out);
        const QRegularExpression size(R"re(([\d.]+) Tf)re");
        QStringList sizes;
        for (auto it = size.globalMatch(QString::fromStdString(content)); it.hasNext();)
            sizes << it.next().captured(1);
        ASSERT_FALSE(sizes.isEmpty()) << content;
        EXPECT_FALSE(sizes.contains("0")) << sizes.join(' ').toStdString();
        EXPECT_EQ(sizes.last(), c.drawn_at) << sizes.join(' ').toStdString();
        EXPECT_NE(pdf_text(out).find("AB"), std::string::npos);
    }
}

// A circle or grid of characters at a size that prints nothing (0, negative or no number)
// is logged and left out; an empty text has nothing to leave out.
TEST_F(TextWriters, CircleAndRandomTextAtNoSizeAreLoggedNotDrawn)
{
    struct size_case {
        const char* type;
        const char* size;
        const char* text;
        const char* log;
    };
    const size_case cases[] = {
        {"Text Circle", "0", "circle", "Card 1 Line 1 : Font size 0 is not usable; field not drawn\n"},
        {"Text Circle", "-12", "circle", "Card 1 Line 1 : Font size -12 is not usable; field not drawn\n"},
        {"Text Circle", "big", "circle", "Card 1 Line 1 : Font size 0 is not usable; field not drawn\n"},
        {"Text Circle", "0", "", ""},
        {"Text Random", "0", "ABC", "Card 1 Line 1 : Font size 0 is not usable; field not drawn\n"},
        {"Text Random", "-10", "ABC", "Card 1 Line 1 : Font size -10 is not usable; field not drawn\n"},
        {"Text Random", "0", "", ""},
        {"Text Random", "10", "ABCDEFG", "Card 1 Line 1 : Text length exceeds 6\n"}, // the capacity first
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.size + " " + c.text);
        std::filesystem::remove(dir / "error.txt");
        const bool circle = std::string(c.type) == "Text Circle";
        draw({row({c.type, "100", "50", "LB", circle ? "0" : "0,2x3,", circle ? "40" : "90", circle ? "C,0" : "60",
                   c.text, "DejaVu Sans", c.size, black, ""})});
        EXPECT_EQ(log(), c.log);
        EXPECT_EQ(result.errors, std::string(c.log).empty() ? 0 : 1);
    }
}

// A Text, Text Kern or Text Fit field at a size that prints nothing (0, negative or no
// number) is logged and left out, and the run does not end without errors; an empty Text
// cell prints the running number, so it is logged too.
TEST_F(TextWriters, TextKernAndFitAtNoSizeAreLoggedNotDrawn)
{
    struct size_case {
        const char* type;
        const char* size;
        const char* text;
        const char* log;
    };
    const size_case cases[] = {
        {"Text", "0", "plain", "Card 1 Line 1 : Font size 0 is not usable; field not drawn\n"},
        {"Text", "-12", "plain", "Card 1 Line 1 : Font size -12 is not usable; field not drawn\n"},
        {"Text", "big", "plain", "Card 1 Line 1 : Font size 0 is not usable; field not drawn\n"},
        {"Text", "0+1", "stepped", "Card 1 Line 1 : Font size 0 is not usable; field not drawn\n"},
        {"Text", "0", "", "Card 1 Line 1 : Font size 0 is not usable; field not drawn\n"},
        {"Text Kern", "0", "kern", "Card 1 Line 1 : Font size 0 is not usable; field not drawn\n"},
        {"Text Kern", "-5", "kern", "Card 1 Line 1 : Font size -5 is not usable; field not drawn\n"},
        {"Text Fit", "0", "fit", "Card 1 Line 1 : Font size 0 is not usable; field not drawn\n"},
        {"Text Fit", "x", "fit", "Card 1 Line 1 : Font size 0 is not usable; field not drawn\n"},
        {"Text", "12", "plain", ""},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.size + " " + c.text);
        std::filesystem::remove(dir / "error.txt");
        const std::string type = c.type;
        const char* param = type.find("Kern") != std::string::npos ? "5" : type.find("Fit") != std::string::npos ? "80"
                                                                                                                  : "";
        draw({row({c.type, "20", "50", "LB", "0", param, "", c.text, "DejaVu Sans", c.size, black, ""}),
              row({"Text", "20", "150", "", "0", "", "", "after", "DejaVu Sans", "12", black, ""})});
        EXPECT_EQ(log(), c.log);
        EXPECT_EQ(result.errors, std::string(c.log).empty() ? 0 : 1);
        const std::string shown = pdf_text(out);
        EXPECT_NE(shown.find("after"), std::string::npos) << shown; // the fields after it are drawn
        if (!std::string(c.log).empty()) {
            EXPECT_EQ(QString::fromStdString(shown).simplified().toStdString(), "after"); // nothing of the field
            EXPECT_EQ(page_content(out).find(" 0 Tf"), std::string::npos);
        }
    }
}

TEST_F(TextWriters, EachFieldStartsAtItsOwnSizeWhateverAFieldBeforeItShrunk)
{
    // The Text field is shrunk to a quarter of its size to fit 50 pt; the circle after it
    // is still set at 12 pt.
    draw({row({"Text", "10", "150", "", "0", "50", "", "a rather long line of words to fit", "DejaVu Sans", "12",
               black, ""}),
          row({"Text Circle", "150", "80", "", "0", "60", "C,0", "ABCDEFGH", "DejaVu Sans", "12", black, ""}),
          row({"Text Transform", "10", "20", "", "0", "", "0,0,1", "after", "DejaVu Sans", "12", black, ""})});
    const std::string content = page_content(out);
    const QRegularExpression size(R"re(([\d.]+) Tf)re");
    QStringList sizes;
    for (auto it = size.globalMatch(QString::fromStdString(content)); it.hasNext();)
        sizes << it.next().captured(1);
    ASSERT_GE(sizes.size(), 3) << content;
    EXPECT_LT(sizes.first().toDouble(), 6); // the shrunk line
    // Every size set after the shrunk line's is 12 again.
    const qsizetype first_twelve = sizes.indexOf("12");
    ASSERT_GT(first_twelve, 0) << sizes.join(' ').toStdString();
    for (qsizetype i = first_twelve; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], "12") << sizes.join(' ').toStdString();
    const std::vector<word_box> all = words(out);
    const word_box* circle = find(all, "ABCD");
    ASSERT_NE(circle, nullptr);
    EXPECT_GT(circle->top - circle->bottom, 10);
}

struct random_grid_case {
    const char* grid;
    const char* size;
    const char* text;
    const char* log;
};

class RandomGrids : public TextWriters, public ::testing::WithParamInterface<random_grid_case> {};

TEST_P(RandomGrids, FillCellsOrReportTheCapacity)
{
    const random_grid_case& c = GetParam();
    const auto w =
        draw({row({"Text Random", "10", "10", "LB", c.grid, "150", "100", c.text, "DejaVu Sans", c.size, black, ""})});
    EXPECT_EQ(log(), c.log);
    if (std::string(c.log).empty()) {
        std::string letters;
        for (const word_box& b : w)
            letters += b.word;
        std::string sorted = letters, expected = c.text;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RandomGrids,
    ::testing::Values(random_grid_case{"0,2x3,R", "10", "ABCDEF", ""},
                      random_grid_case{"0,2x3,R", "10", "ABCDEFG", "Card 1 Line 1 : Text length exceeds 6\n"},
                      random_grid_case{"15,,R", "10", "ABCD", ""},    // cells of 30 x 15 pt, in reading order
                      random_grid_case{"-20,2x2,", "10", "WXYZ", ""}, // a negative angle is a range all the same
                      // 1.5 rows of 2.5 columns: two whole cells to draw from.
                      random_grid_case{"0,1.5x2.5,R", "10", "AB", ""},
                      random_grid_case{"0,1.5x2.5,R", "10", "ABC", "Card 1 Line 1 : Text length exceeds 2\n"},
                      random_grid_case{"0,,", "0", "A", "Card 1 Line 1 : Text length exceeds 0\n"}));

// A record's text is data: its "~" is drawn, and no value changes a size, font or colour.
// Only the field's own text carries inline codes.
struct data_code_case {
    const char* name;
    const char* type;
    const char* value;         // the record's Name
    const char* text;          // the field's Text
    const char* words;         // what the page shows
    double biggest_to_small;   // tallest word over the height of "x" (codes of the field only)
};

class RecordValuesAreData : public TextWriters, public ::testing::WithParamInterface<data_code_case> {};

TEST_P(RecordValuesAreData, NeverActAsInlineCodes)
{
    const data_code_case& c = GetParam();
    job.records = std::make_shared<vd::record_store>(QStringList{"Name"}, QStringList{QString::fromUtf8(c.value)});
    // A Transform field's matrix "0,0,1" is no transform.
    const char* sixth = std::string(c.type) == "Text Transform" ? "0,0,1" : "";
    draw({row({c.type, "10", "100", "", "0", "", sixth, c.text, "DejaVu Sans", "10", black, ""})});
    const std::string text = pdf_text(out);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.words) << text;
    // Every word stays within the page, at the field's size unless the field's own code
    // made it larger.
    double tallest = 0;
    for (const word_box& b : words(out)) {
        EXPECT_LE(b.right, 300.5) << b.word;
        tallest = std::max(tallest, b.top - b.bottom);
    }
    const double x_height = word_extent(out, "x").height;
    ASSERT_GT(x_height, 0);
    EXPECT_NEAR(tallest / x_height, c.biggest_to_small, 0.35) << text;
    EXPECT_EQ(page_content(out).find("1 0 0 0 k"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    table, RecordValuesAreData,
    ::testing::Values(
        data_code_case{"size_code", "Text", "A~$fs40~HUGE", "x [Name]", "x A~$fs40~HUGE", 1},
        data_code_case{"lone_tilde", "Text", "Tilde~Only", "x [Name]", "x Tilde~Only", 1},
        data_code_case{"colour_code", "Text", "~$cc1 0 0 0~cyan", "x [Name]", "x ~$cc1 0 0 0~cyan", 1},
        data_code_case{"font_code", "Text", "~$fnCourier~$fs30~B", "x [Name]", "x ~$fnCourier~$fs30~B", 1},
        data_code_case{"transform", "Text Transform", "A~$fs40~HUGE", "x [Name]", "x A~$fs40~HUGE", 1},
        // The field's own code still works on the value that follows it.
        data_code_case{"field_code", "Text", "Big~Value", "x ~$fs20~[Name]", "x Big~Value", 2}),
    [](const ::testing::TestParamInfo<data_code_case>& info) { return std::string(info.param.name); });

TEST_F(TextWriters, OnlyALineOfBlanksCountsAsBlankForTheBlockAlignment)
{
    // Bottom-aligned with blank lines skipped: a line holding a tab is text, so the block
    // has three lines and its last one stands on the anchor, level with the reference.
    const auto w = draw({row({"Text", "10", "100", "LB", "0", "", "14,2", "X|\t|B", "DejaVu Sans", "12", black, ""}),
                         row({"Text", "200", "100", "L", "0", "", "", "R", "DejaVu Sans", "12", black, ""})});
    const word_box* b = find(w, "B");
    const word_box* r = find(w, "R");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(b->bottom, r->bottom, 1);
}

TEST_F(TextWriters, CircleCharactersTakeTheFontTheLineInlineCodesEndOn)
{
    draw({row({"Text Circle", "150", "100", "", "0", "60", "C,0", "~$fs20~AB", "DejaVu Sans", "10", black, ""})});
    const QRegularExpression size(R"re(([\d.]+) Tf)re");
    QStringList sizes;
    for (auto it = size.globalMatch(QString::fromStdString(page_content(out))); it.hasNext();)
        sizes << it.next().captured(1);
    ASSERT_FALSE(sizes.isEmpty());
    for (const QString& s : sizes)
        EXPECT_EQ(s, "20") << sizes.join(' ').toStdString();
}

// A colour text is read at runs of blanks: a doubled or leading blank does not move C, M,
// Y and K into other places, in a flat fill, an inline "$cc" and a gradient's outline.
TEST_F(TextWriters, ColourTextsAreReadAtRunsOfBlanks)
{
    const struct {
        const char* type;
        const char* text;
        const char* colour;
        const char* expected;
    } cases[] = {
        {"Text", "A", "0  1 0 0,None,.25,100,100,0", "0 1 0 0 k"},
        {"Text", "A~$cc0  0 1 0~B", black, "0 0 1 0 k"},
        {"Text", "A~$cc 1 0 0 0~B", black, "1 0 0 0 k"},
        {"Text Transform", "A~$cc0  0 1 0~B", black, "0 0 1 0 k"},
        {"Text", "A", "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@1 0 0 0*0$0 1 0 0*1%text_col@Gradient%"
                      "stroke_col@0  0 1 0%stroke_width@1%fill_opacity@100%stroke_opacity@100%over_print@0",
         "0 0 1 0 K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.text + " " + c.colour);
        draw({row({c.type, "20", "120", "L", "0", "", "", c.text, "DejaVu Sans", "20", c.colour, ""})});
        const std::string content = page_content(out);
        EXPECT_NE(content.find(c.expected), std::string::npos) << content;
    }
}
