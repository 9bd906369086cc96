// The transformed, repeated and formatted text fields, each drawn on a 300 x 200 pt card by
// a headless run and checked by what the output shows: its text (pdftotext), where ink
// lands (rendered at 72 dpi, one pixel a point), what stays blank outside a clip, and
// the error log.
#include "run_fixtures.h"

#include "engine/pdf_engine.h"

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace vd_test;

namespace {

const char* black = "0 0 0 1,None,.25,100,100,0";
const char* block = "\u2588"; // a full block: solid ink wherever it is drawn

// A rectangle in page points (origin lower-left).
struct area {
    double x0, y0, x1, y1;
};

struct extent {
    double left = -1, right = -1, bottom = -1;
};

class FieldKinds : public ::testing::Test {
protected:
    void SetUp() override { job = single_card_job(dir.path()); }
    void draw(QList<vd::field_row> fields)
    {
        job.m_var = std::move(fields);
        out = run_checked(job, result);
        ASSERT_EQ(result.status, "END");
        const std::string content = page_content(out);
        EXPECT_EQ(content.find("nan"), std::string::npos);
        EXPECT_EQ(content.find("inf"), std::string::npos);
    }
    // Share of inked pixels (any colour well away from white) in an area of the page.
    double ink(const area& a)
    {
        if (image.isNull()) {
            const std::string prefix = (dir / "shot").string();
            const auto r = vexa_test::run_command(
                {"pdftoppm", "-cropbox", "-r", "72", "-singlefile", "-png", out.toStdString(), prefix});
            EXPECT_EQ(r.exit_code, 0) << r.output;
            image = QImage(QString::fromStdString(prefix + ".png"));
        }
        int dark = 0, all = 0;
        for (int x = int(a.x0); x < int(a.x1); ++x)
            for (int y = int(a.y0); y < int(a.y1); ++y) {
                const int py = image.height() - 1 - y;
                if (x < 0 || py < 0 || x >= image.width() || py >= image.height())
                    continue;
                ++all;
                const QColor c = image.pixelColor(x, py);
                dark += std::min({c.red(), c.green(), c.blue()}) < 128;
            }
        return all ? double(dark) / all : 0;
    }
    std::string log() const { return vexa_test::read_file(dir / "error.txt"); }

    vexa_test::temp_dir dir;
    vd::run_job job;
    run_result result;
    QString out;
    QImage image;
};

// The box of the first word that reads `word`; all -1 when there is none.
extent word_extent(const QString& pdf, const std::string& word)
{
    for (const word_box& w : words(pdf))
        if (w.word == word)
            return {w.left, w.right, w.bottom};
    return {};
}

} // namespace

// The field matrix acts on top of the line's place: height, slant, rise and mirror move
// the ink where the matrix says.
TEST_F(FieldKinds, TransformMatrixShapesTheLetters)
{
    struct matrix_case {
        const char* t_sk_ht;
        area inked;
        area blank;
    };
    const matrix_case cases[] = {
        {"0,0,1", {22, 100, 90, 112}, {20, 120, 200, 200}},   // plain: cap height about 15
        {"0,0,2", {22, 120, 90, 126}, {20, 0, 200, 98}},      // twice as high: the stems reach up
        {"0,0,-1", {22, 88, 90, 98}, {20, 102, 200, 200}},    // mirrored below the baseline
        {"0.5,0,1", {80, 142, 100, 158}, {20, 0, 300, 98}},   // the baseline rises
    };
    for (const matrix_case& c : cases) {
        SCOPED_TRACE(c.t_sk_ht);
        image = QImage();
        draw({row({"Text Transform", "20", "100", "L", "0", "", c.t_sk_ht, "HHHHHHH", "DejaVu Sans", "20", black, ""})});
        EXPECT_GT(ink(c.inked), 0.15);
        EXPECT_EQ(ink(c.blank), 0);
    }
}

TEST_F(FieldKinds, TransformLinesInOrderFittedAndNonLatin)
{
    draw({row({"Text Transform", "10", "150", "", "0", "100", "0,0,1", "Αλφα βήτα|Привет мир|a rather long line to fit",
               "DejaVu Sans", "12", black, ""}),
          row({"Text Transform", "", "40", "C", "0", "", "0,0,1", "-|middle||", "DejaVu Sans", "12", black, ""})});
    const std::string text = pdf_text(out);
    EXPECT_NE(text.find("Αλφα βήτα\nПривет мир\na rather long line to fit"), std::string::npos) << text;
    EXPECT_LE(word_extent(out, "fit").right - word_extent(out, "a").left, 101);
    const extent mid = word_extent(out, "middle");
    EXPECT_NEAR((mid.left + mid.right) / 2, 150, 1);
}

TEST_F(FieldKinds, TransformGradientAndRandomColoursStayInsideTheLetters)
{
    const char* linear = "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@1 0 0 0*0$0 0 1 0*1%text_col@Gradient%"
                         "stroke_col@None%stroke_width@.25%fill_opacity@100%stroke_opacity@100%over_print@0";
    draw({row({"Text Transform", "20", "120", "L", "0", "", "0,0.3,1", "Grad", "DejaVu Sans*Bold", "40", linear, ""}),
          row({"Text Transform", "20", "40", "L", "0", "", "0,0,1", "abc", "DejaVu Sans", "10+10",
               "Random,None,.25,100,100,0", ""})});
    const std::string content = page_content(out);
    EXPECT_GE(count(content, "/ShadingType 2"), 1);
    EXPECT_NE(content.find("7 Tr"), std::string::npos);
    EXPECT_GT(ink({22, 122, 120, 145}), 0.2); // shaded letters
    EXPECT_EQ(ink({150, 110, 300, 200}), 0);  // the shading does not spill past them
}

// Letter by letter with a size step, each letter one step larger than the one before,
// with no lower limit: a falling step that reaches 0 leaves the later letters unseen.
TEST_F(FieldKinds, TransformSizeStepsHaveNoLowerLimit)
{
    draw({row({"Text Transform", "20", "120", "L", "0", "", "0,0,1", "abc", "DejaVu Sans", "4+-2",
               "0 0 0 1,None,.25,100,100,0", ""})});
    const std::string content = page_content(out);
    EXPECT_NE(content.find(" 4 Tf"), std::string::npos) << content;
    EXPECT_NE(content.find(" 2 Tf"), std::string::npos) << content;
    EXPECT_NE(content.find(" 0 Tf"), std::string::npos) << content;
}

// A colour code fills the following runs with its four numbers, whatever they are written
// as; "$dc" goes back to the field's CMYK fill.
TEST_F(FieldKinds, TransformColourCodesFillWithTheirFourNumbers)
{
    const struct {
        const char* text;
        const char* fill;
        const char* expected;
    } cases[] = {
        {"A~$ccNone~X", "1 0 0 0", "0 0 0 0 k"},
        {"A~$ccRed~X", "1 0 0 0", "0 0 0 0 k"},
        {"A~$cc0 1 0 0~B~$dc~X", "1 0 0 0", "0 1 0 0 k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string colour = std::string(c.fill) + ",None,.25,100,100,0";
        draw({row({"Text Transform", "20", "120", "L", "0", "", "0,0,1", c.text, "DejaVu Sans", "20", colour.c_str(),
                   ""})});
        const std::string content = page_content(out);
        EXPECT_NE(content.find(c.expected), std::string::npos) << content;
        if (std::string(c.text).find("$dc") != std::string::npos) {
            // The field's fill once more, after the code's.
            EXPECT_NE(content.find("1 0 0 0 k", content.find(c.expected)), std::string::npos) << content;
        }
    }
}

// A gradient line's letters are a clip; only an outline colour "None" leaves them without
// an outline: an empty one strokes them in no ink.
TEST_F(FieldKinds, TransformGradientOutlinesUnlessItsOutlineIsNone)
{
    const struct {
        const char* stroke_col;
        const char* mode;
        bool stroke_colour_set;
    } cases[] = {{"None", "7 Tr", false}, {"none", "7 Tr", false}, {"", "5 Tr", true}, {"0 0 0 1", "5 Tr", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stroke_col);
        const std::string spec = std::string("linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@1 0 0 0*0$0 0 1 "
                                             "0*1%text_col@Gradient%stroke_col@") +
                                 c.stroke_col + "%stroke_width@.25%fill_opacity@100%stroke_opacity@100%over_print@0";
        draw({row({"Text Transform", "20", "120", "L", "0", "", "0,0,1", "Grad", "DejaVu Sans", "40", spec.c_str(),
                   ""})});
        const std::string content = page_content(out);
        EXPECT_NE(content.find(c.mode), std::string::npos) << content;
        EXPECT_EQ(content.find(" K\n") != std::string::npos, c.stroke_colour_set)
            << content;
    }
}

// A gradient line's opacities are the numbers of its setting: one written empty is 0 %,
// so the letters show no ink; a setting without its opacity items is opaque.
TEST_F(FieldKinds, TransformGradientWrittenWithAnEmptyFillOpacityPaintsNoInk)
{
    const std::string stops = "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@1 0 0 0*0$1 0 0 0*1";
    const std::string empty = stops + "%text_col@Gradient%stroke_col@None%stroke_width@.25%fill_opacity@%"
                                      "stroke_opacity@100%over_print@0";
    const std::string blocks = std::string(block) + block + block;
    draw({row({"Text Transform", "20", "120", "L", "0", "", "0,0,1", blocks.c_str(), "DejaVu Sans", "40",
               empty.c_str(), ""}),
          row({"Text Transform", "20", "40", "L", "0", "", "0,0,1", blocks.c_str(), "DejaVu Sans", "40",
               stops.c_str(), ""})});
    EXPECT_EQ(ink({22, 122, 80, 145}), 0);  // written empty: 0 %
    EXPECT_GT(ink({22, 42, 80, 65}), 0.9);  // no opacity items: opaque
}

// Between Start Clip and End Clip the text outline limits what is drawn; after End Clip
// nothing is clipped.
TEST_F(FieldKinds, ClipLimitsTheFieldsAfterItUntilEndClip)
{
    const std::string fill = std::string(block);
    draw({row({"Start Clip"}),
          row({"Text Clip", "20", "40", "L", "0", "", "", "I", "DejaVu Sans*Bold", "150", "", ""}),
          row({"Text Fill", "0", "0", "LB", "0", "300", "200", fill.c_str(), "DejaVu Sans", "10", black, ""}),
          row({"End Clip"}),
          row({"Text Fill", "200", "150", "LB", "0", "60", "30", fill.c_str(), "DejaVu Sans", "10", black, ""})});
    EXPECT_GT(ink({35, 60, 45, 140}), 0.9);  // inside the I's stem
    EXPECT_EQ(ink({80, 0, 190, 200}), 0);    // the rest of the page stays blank
    EXPECT_GT(ink({205, 155, 255, 175}), 0.9); // drawn after End Clip, not clipped
}

// A Text Clip with no Text clips to the running number as one line, whatever it holds:
// a "|" from the prefix starts no second line.
TEST_F(FieldKinds, ClipOfTheRunningNumberIsOneLine)
{
    const std::string fill = std::string(block);
    job.pref_unit = "pt";
    job.m_prefix_text = QStringLiteral("|") + QString::fromUtf8(block);
    draw({row({"Start Clip"}),
          row({"Text Clip", "20", "40", "L", "0", "", "40", "", "DejaVu Sans", "40", "", ""}),
          row({"Text Fill", "0", "0", "LB", "0", "300", "200", fill.c_str(), "DejaVu Sans", "10", black, ""}),
          row({"End Clip"})});
    EXPECT_GT(ink({42, 50, 58, 66}), 0.9); // the block after the "|", on the first line
    EXPECT_EQ(ink({20, 0, 300, 26}), 0);   // nothing a leading lower
}

// A Text Clip whose Align is none of L, C and R writes no line, so it warns of no glyph
// its font lacks; a written line does.
TEST_F(FieldKinds, ClipWarnsOfMissingGlyphsOnlyInLinesItWrites)
{
    draw({row({"Text Clip", "20", "40", "D", "0", "", "", "a\u4e2d", "DejaVu Sans", "20", "", ""}),
          row({"Text Clip", "20", "40", "L", "0", "", "", "b\u6f22", "DejaVu Sans", "20", "", ""})});
    EXPECT_EQ(log(), "Card 1 Line 2 : ASCII 28450 Glyph missing in DejaVu Sans\n");
}

// A Text Fill box of no width or no height writes no row: no glyph warning either.
TEST_F(FieldKinds, FillWarnsOfMissingGlyphsOnlyWhenItWritesRows)
{
    draw({row({"Text Fill", "20", "40", "LB", "0", "0", "50", "a\u4e2d", "DejaVu Sans", "10", black, ""}),
          row({"Text Fill", "20", "40", "LB", "0", "50", "0", "a\u4e2d", "DejaVu Sans", "10", black, ""}),
          row({"Text Fill", "20", "40", "LB", "0", "50", "50", "b\u6f22", "DejaVu Sans", "10", black, ""})});
    EXPECT_EQ(log(), "Card 1 Line 3 : ASCII 28450 Glyph missing in DejaVu Sans\n");
}

TEST_F(FieldKinds, FillPlacesItsBoxByAlignmentAndClipsToIt)
{
    struct fill_case {
        const char* align;
        area box;
    };
    const fill_case cases[] = {
        {"LB", {100, 100, 150, 130}},
        {"CC", {75, 85, 125, 115}},
        {"RT", {50, 70, 100, 100}},
    };
    for (const fill_case& c : cases) {
        SCOPED_TRACE(c.align);
        image = QImage();
        draw({row({"Text Fill", "100", "100", c.align, "0", "50", "30", block, "DejaVu Sans", "10", black, ""})});
        EXPECT_GT(ink({c.box.x0 + 1, c.box.y0 + 1, c.box.x1 - 1, c.box.y1 - 1}), 0.95);
        EXPECT_EQ(ink({c.box.x1 + 1, 0, 300, 200}), 0);
        EXPECT_EQ(ink({0, c.box.y1 + 1, 300, 200}), 0);
        EXPECT_EQ(ink({0, 0, c.box.x0 - 1, 200}), 0);
    }
}

TEST_F(FieldKinds, RepeatWritesItsLinesInABandClippedToTheWidth)
{
    draw({row({"Text Repeat", "100", "100", "L", "0", "50", "2", "ab ", "DejaVu Sans", "10,15", black, ""}),
          row({"Text Repeat", "100", "40", "R", "0", "50", "1", block, "DejaVu Sans", "10", black, ""})});
    const std::string text = pdf_text(out);
    EXPECT_NE(text.find("ab ab"), std::string::npos) << text;
    EXPECT_GT(ink({100, 101, 140, 107}), 0.05); // first line
    EXPECT_EQ(ink({100, 111, 150, 114}), 0);    // the line step leaves a gap
    EXPECT_EQ(ink({151, 95, 300, 200}), 0);     // cut at the band's width
    EXPECT_GT(ink({51, 41, 99, 48}), 0.9);      // right-aligned band ends on x = 100
    EXPECT_EQ(ink({101, 30, 150, 60}), 0);
}

// With no Text a Text Repeat (as a Text Fill) repeats the running number finished as any
// text is: "((" and "))" around it print as brackets.
TEST_F(FieldKinds, RepeatOfTheRunningNumberPrintsItsBrackets)
{
    job.m_prefix_text = QStringLiteral("((");
    job.m_suffix_text = QStringLiteral("))");
    draw({row({"Text Repeat", "20", "100", "L", "0", "30", "1", "", "DejaVu Sans", "10", black, ""}),
          row({"Text Fill", "20", "40", "LB", "0", "30", "10", "", "DejaVu Sans", "10", black, ""})});
    const std::string text = pdf_text(out);
    EXPECT_NE(text.find("[1]"), std::string::npos) << text;
    EXPECT_EQ(text.find("(("), std::string::npos) << text;
}

TEST_F(FieldKinds, SwingKeepsLettersNearTheirPlaces)
{
    draw({row({"Text Swing", "150", "150", "C", "0", "", "", "Swing", "DejaVu Sans", "20", black, ""}),
          row({"Text Swing", "20", "60", "L", "0", "", "10,3", "Wobbly", "DejaVu Sans", "20",
               "Random,None,.25,100,100,0", ""})});
    const extent upright = word_extent(out, "Swing");
    EXPECT_NEAR((upright.left + upright.right) / 2, 150, 1.5);
    EXPECT_NE(pdf_text(out).find("Swing"), std::string::npos);
    EXPECT_GT(ink({20, 50, 100, 85}), 0.05);
    EXPECT_EQ(ink({0, 90, 300, 140}), 0);
}

TEST_F(FieldKinds, SplitPutsTheHalvesOnEitherTrimLine)
{
    draw({row({"Text Split", "60", "100", "", "0", "", "", "ABCDEF", "DejaVu Sans", "12", black, ""})});
    // The whole line centred on the left trim line, the head ending past the right one.
    const extent whole = word_extent(out, "ABCDEF");
    ASSERT_GT(whole.right, 0);
    const double w = whole.right - whole.left;
    EXPECT_NEAR((whole.left + whole.right) / 2, 60, 1);
    const extent head = word_extent(out, "ABCD"); // one character past the half-way mark
    EXPECT_NEAR(head.left, 240 - w / 2, 1);
    EXPECT_GT(head.right, 240);
}

// The head at the right edge holds the characters whose widths first pass half the
// line, and one more.
TEST_F(FieldKinds, SplitHeadRunsOneCharacterPastTheHalfwayMark)
{
    struct split_case {
        const char* line;
        const char* head;
    };
    const split_case cases[] = {
        {"ABCDEF", "ABCD"}, // A+B+C pass half the line
        {"12345", "1234"},  // three of five equal digits pass half
        {"12", "12"},       // one more than the line holds: the whole line
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.line);
        draw({row({"Text Split", "60", "100", "", "0", "", "", c.line, "DejaVu Sans", "12", black, ""})});
        std::string right;
        for (const word_box& w : words(out))
            if (w.left > 150)
                right += w.word;
        EXPECT_EQ(right, c.head);
    }
}

// A blank Bleed reads 0, as on a header field: both half-way marks lie on the page's
// edges, and nothing stands in the middle of the page.
TEST_F(FieldKinds, SplitWithABlankBleedMeetsOnThePageEdges)
{
    draw({row({"Text Split", "", "100", "", "0", "", "", "ABCDEF", "DejaVu Sans", "12", black, ""})});
    EXPECT_GT(ink({0, 98, 20, 110}), 0.05);
    EXPECT_GT(ink({280, 98, 300, 110}), 0.05);
    EXPECT_EQ(ink({40, 90, 260, 120}), 0);
}

// Measuring leaves current the font of the line's last measured piece, and the line is
// drawn in it: after an inline size code the whole line stands at that size.
TEST_F(FieldKinds, SplitDrawsInTheFontItsMeasuringLeft)
{
    draw({row({"Text Split", "60", "100", "", "0", "", "", "ab~$fs30~cd", "DejaVu Sans", "10", black, ""})});
    const std::vector<word_box> all = words(out);
    ASSERT_FALSE(all.empty());
    for (const word_box& w : all)
        EXPECT_GT(w.top - w.bottom, 25) << w.word;
}

TEST_F(FieldKinds, VerticalSetsEachLineAsAColumn)
{
    draw({row({"Text Vertical", "100", "100", "LT", "", "40", "12", "AB|CD", "DejaVu Sans", "10", black, ""}),
          row({"Text Vertical", "250", "40", "LB", "60", "10", "12", "abcdefghij", "DejaVu Sans", "10", black,
               ""})});
    EXPECT_NEAR(word_extent(out, "A").left, 100, 1);
    EXPECT_NEAR(word_extent(out, "C").left, 140, 1);
    EXPECT_NEAR(word_extent(out, "A").bottom - word_extent(out, "B").bottom, 12, 1);
    EXPECT_NEAR(word_extent(out, "C").bottom - word_extent(out, "D").bottom, 12, 1);
    // Ten letters at leading 12 in a height of 60: set at half size, 6 apart.
    EXPECT_NEAR(word_extent(out, "a").bottom - word_extent(out, "j").bottom, 54, 1.5);
}

// The Align cell of a Text Vertical field: its first letter places the block of columns
// (by the Kern's magnitude) and each letter on its column's axis, its last letter the
// column about Y, shifted by the unscaled Leading.
TEST_F(FieldKinds, VerticalAlignPlacesTheBlockTheLettersAndTheColumns)
{
    struct align_case {
        const char* align;
        const char* kern;
        double axes[3]; // of the columns W, I and M
        char place;     // where a letter stands on its axis: 'L' starts, 'C' centred, 'R' ends
    };
    const align_case across[] = {
        {"LT", "30", {100, 130, 160}, 'L'},
        {"CT", "30", {70, 100, 130}, 'C'},
        {"RT", "30", {40, 70, 100}, 'R'},
        {"CT", "-30", {70, 40, 10}, 'C'},
    };
    for (const align_case& c : across) {
        SCOPED_TRACE(std::string(c.align) + " " + c.kern);
        draw({row({"Text Vertical", "100", "100", c.align, "", c.kern, "12", "W|I|M", "DejaVu Sans", "10", black,
                   ""})});
        const char* letters[] = {"W", "I", "M"};
        for (int i = 0; i < 3; ++i) {
            const extent e = word_extent(out, letters[i]);
            ASSERT_GE(e.left, 0) << letters[i];
            const double at = c.place == 'L' ? e.left : c.place == 'R' ? e.right : (e.left + e.right) / 2;
            EXPECT_NEAR(at, c.axes[i], 1) << letters[i];
        }
    }
    struct column_case {
        const char* align;
        const char* max_height;
        double first_above_y; // the first letter's baseline above Y
        double step;          // from one letter's baseline to the next
    };
    const column_case up[] = {
        {"LT", "", 0, 20},
        {"LC", "", 40, 20},
        {"LB", "", 80, 20},
        {"LB", "50", 80, 10}, // 5 letters x 20 in a height of 50: half size, 10 apart
    };
    draw({row({"Text Vertical", "100", "100", "LT", "", "0", "20", "ABCDE", "DejaVu Sans", "10", black, ""})});
    const double on_y = word_extent(out, "A").bottom;
    for (const column_case& c : up) {
        SCOPED_TRACE(std::string(c.align) + " " + c.max_height);
        draw({row({"Text Vertical", "100", "100", c.align, c.max_height, "0", "20", "ABCDE", "DejaVu Sans", "10",
                   black, ""})});
        const extent a = word_extent(out, "A"), e = word_extent(out, "E");
        ASSERT_GE(a.left, 0);
        ASSERT_GE(e.left, 0);
        EXPECT_NEAR(a.bottom - on_y, c.first_above_y, 1.5);
        EXPECT_NEAR(a.bottom - e.bottom, 4 * c.step, 1.5);
    }
}

// Each column's letters are set at the whole Size cell read as a number: "+10" is 10,
// though the field's first font takes only what stands before the "+".
TEST_F(FieldKinds, VerticalColumnsTakeTheWholeSizeCell)
{
    draw({row({"Text Vertical", "100", "100", "LT", "", "40", "12", "AB", "DejaVu Sans", "+10", black, ""})});
    EXPECT_NEAR(word_extent(out, "A").left, 100, 1);
    EXPECT_NEAR(word_extent(out, "A").bottom - word_extent(out, "B").bottom, 12, 1);
    EXPECT_EQ(log().find("not usable"), std::string::npos) << log();
}

TEST_F(FieldKinds, ParaWritesFormattedParagraphs)
{
    draw({row({"Text Para", "10", "180", "", "0", "250", "", "Hello|world ((1)) \\FS(24)Big \\ft(,bold,)bold",
               "DejaVu Sans", "10,L", black, ""}),
          row({"Text Para", "150", "60", "", "0", "100", "", "centred", "DejaVu Sans", "10,c", black, ""})});
    const std::string text = pdf_text(out);
    EXPECT_NE(text.find("Hello\nworld [1] Big bold"), std::string::npos) << text;
    const extent centred = word_extent(out, "centred");
    EXPECT_NEAR((centred.left + centred.right) / 2, 200, 1.5);
    const extent hello = word_extent(out, "Hello");
    EXPECT_NEAR(hello.left, 10, 1);
    EXPECT_EQ(log(), "");
}

// Each pass takes the first code left in the whole text: a font code that gives no command
// joins the text around it, which can make a code of its kind that is translated too.
TEST_F(FieldKinds, ParaCodesAreTakenFirstToLastOverTheWholeText)
{
    draw({row({"Text Para", "10", "120", "", "0", "250", "", "\\\\FT(,Normal)FT(,Normal,)x", "DejaVu Sans", "10,L",
               black, ""})});
    const std::string text = pdf_text(out);
    EXPECT_EQ(text.find("FT("), std::string::npos) << text;
    EXPECT_NE(text.find('x'), std::string::npos) << text;
}

// The alignment is the whole item after the comma, in either case: "Left" or " C" draws
// nothing and says so in the error log.
TEST_F(FieldKinds, ParaAlignmentIsTheWholeItemAfterTheComma)
{
    struct align_case {
        const char* size_align;
        bool drawn;
    };
    const align_case cases[] = {{"10,l", true}, {"10,C", true}, {"10,r", true}, {"10,J", true},
                                {"10,Left", false}, {"10, C", false}, {"10,CR", false}, {"10,", false}};
    for (const align_case& c : cases) {
        SCOPED_TRACE(c.size_align);
        std::filesystem::remove(dir / "error.txt");
        draw({row({"Text Para", "10", "100", "", "0", "200", "", "Aligned", "DejaVu Sans", c.size_align, black, ""})});
        EXPECT_EQ(pdf_text(out).find("Aligned") != std::string::npos, c.drawn) << pdf_text(out);
        EXPECT_EQ(log().find("Paragraph alignment") != std::string::npos, !c.drawn) << log();
    }
}

// The width reaches the paragraph as typed: 0 breaks no line, a negative width lays the
// paragraph out to the left of its anchor.
TEST_F(FieldKinds, ParaTakesItsWidthAsTyped)
{
    draw({row({"Text Para", "10", "150", "", "0", "0", "", "one two three", "DejaVu Sans", "10,L", black, ""}),
          row({"Text Para", "300", "100", "", "0", "-100", "", "leftwards", "DejaVu Sans", "10,L", black, ""})});
    EXPECT_NEAR(word_extent(out, "one").bottom, word_extent(out, "three").bottom, 0.5) << "one line";
    EXPECT_LT(word_extent(out, "one").right, word_extent(out, "three").left);
    EXPECT_NEAR(word_extent(out, "leftwards").left, 200, 1);
    EXPECT_EQ(log(), "");
}

TEST_F(FieldKinds, ParaReplacesAndLogsMissingGlyphs)
{
    job.m_missing_glyph = "?";
    draw({row({"Text Para", "10", "150", "", "0", "250", "", "caf\u6f22 \u4e2d", "DejaVu Sans", "10,L", black, ""})});
    EXPECT_NE(pdf_text(out).find("caf? ?"), std::string::npos) << pdf_text(out);
    EXPECT_EQ(log(), "Card 1 Line 1 : ASCII 28450 Glyph missing in DejaVu Sans\n"
                     "Card 1 Line 1 : ASCII 20013 Glyph missing in DejaVu Sans\n");
    EXPECT_EQ(result.errors, 2);
}

TEST_F(FieldKinds, AReplacementTheFontAlsoLacksStillEnds)
{
    job.m_missing_glyph = "\u6f22";
    draw({row({"Text Para", "10", "150", "", "0", "250", "", "a\u4e2db", "DejaVu Sans", "10,L", black, ""})});
    EXPECT_EQ(log(), "Card 1 Line 1 : ASCII 20013 Glyph missing in DejaVu Sans\n");
}

// Degenerate cells end with a logged line: no hang, no NaN in the file, no crash.
TEST_F(FieldKinds, DegenerateValuesAreLoggedNotDrawn)
{
    struct degenerate {
        std::initializer_list<const char*> cells;
        const char* logged;
    };
    const degenerate cases[] = {
        {{"Text Transform", "10", "10", "", "0", "", "0,0,1", "x", "DejaVu Sans", "0", black, ""}, "Font size 0"},
        {{"Text Clip", "10", "10", "L", "0", "", "", "x", "DejaVu Sans", "-3", "", ""}, "Font size -3"},
        {{"Text Fill", "10", "10", "", "0", "50", "50", "x", "DejaVu Sans", "0", black, ""}, "Font size 0"},
        {{"Text Fill", "10", "10", "", "0", "900000", "900000", "x", "DejaVu Sans", "5", black, ""}, "cut to 10000"},
        {{"Text Repeat", "10", "10", "", "0", "50", "999999999", "x", "DejaVu Sans", "5", black, ""}, "Lines 999999999 cut"},
        {{"Text Swing", "10", "10", "", "0", "", "1e300,1e300", "xy", "DejaVu Sans", "0", black, ""}, "Font size 0"},
        {{"Text Split", "10", "10", "", "0", "-50", "", "xyz", "DejaVu Sans", "10", black, ""}, "Font size -"},
        {{"Text Vertical", "10", "100", "", "-20", "", "", "xyz", "DejaVu Sans", "10", black, ""}, "Font size -"},
        {{"Text Para", "10", "10", "", "0", "50", "", "x", "DejaVu Sans", "10", black, ""}, "alignment"},
    };
    for (const degenerate& c : cases) {
        SCOPED_TRACE(*c.cells.begin() + std::string(" ") + c.logged);
        std::filesystem::remove(dir / "error.txt");
        draw({row(c.cells)});
        EXPECT_NE(log().find(c.logged), std::string::npos) << log();
    }
}

// A field with a size it cannot be drawn at still fills in its markers, so a counter it
// moves ("[$+1]") has moved for the fields after it.
TEST_F(FieldKinds, AFieldNotDrawnStillMovesItsCounters)
{
    job.m_num_start = QStringLiteral("7");
    for (const char* type : {"Text Transform", "Text Clip", "Text Fill", "Text Repeat", "Text Swing", "Text Split",
                             "Text Vertical", "Text Para"}) {
        SCOPED_TRACE(type);
        draw({row({"Start Clip"}), row({type, "10", "10", "L", "0", "50", "1", "[$+1]", "DejaVu Sans", "0", black, ""}),
              row({"End Clip"}),
              row({"Text Transform", "20", "150", "L", "0", "", "0,0,1", "N[$number]", "DejaVu Sans", "12", black, ""})});
        EXPECT_NE(pdf_text(out).find("N8"), std::string::npos) << pdf_text(out);
    }
}

// A fitted field leaves no scale behind: the next field is drawn at its own size.
TEST_F(FieldKinds, AFittedFieldDoesNotScaleTheNext)
{
    const vd::field_row same =
        row({"Text Transform", "10", "50", "L", "0", "", "0,0,1", "Same", "DejaVu Sans", "12", black, ""});
    draw({same});
    const extent alone = word_extent(out, "Same");
    draw({row({"Text Split", "60", "150", "", "0", "20", "", "a long line of text", "DejaVu Sans", "12", black, ""}),
          same});
    const extent after = word_extent(out, "Same");
    EXPECT_GT(alone.right - alone.left, 25); // about 32 pt at 12 pt
    EXPECT_NEAR(after.right - after.left, alone.right - alone.left, 0.5);
}

// "-0" is the far edge where the cell's sign counts, the near edge where its value does.
TEST_F(FieldKinds, MinusZeroIsTheRightEdgeExceptForTextClip)
{
    draw({row({"Text Fill", "-0", "150", "RB", "0", "40", "20", block, "DejaVu Sans", "10", black, ""}),
          row({"Start Clip"}),
          row({"Text Clip", "-0", "50", "L", "0", "", "", block, "DejaVu Sans", "20", "", ""}),
          row({"Text Fill", "0", "0", "LB", "0", "300", "100", block, "DejaVu Sans", "10", black, ""}),
          row({"End Clip"})});
    EXPECT_GT(ink({262, 152, 298, 168}), 0.9);
    EXPECT_EQ(ink({0, 140, 258, 200}), 0);
    EXPECT_GT(ink({2, 52, 10, 60}), 0.9);
    EXPECT_EQ(ink({30, 0, 300, 100}), 0);
}

TEST_F(FieldKinds, TransformInlineCodesChangeTheSizePartWay)
{
    draw({row({"Text Transform", "10", "100", "L", "0", "", "0,0,1", "small ~$fs30~BIG~$df~ back", "DejaVu Sans", "10",
               black, ""})});
    EXPECT_NE(pdf_text(out).find("small BIG"), std::string::npos) << pdf_text(out);
    EXPECT_NE(pdf_text(out).find("back"), std::string::npos) << pdf_text(out);
    EXPECT_GT(ink({10, 112, 300, 125}), 0.02); // only the 30 pt run reaches this high
    EXPECT_EQ(pdf_text(out).find('~'), std::string::npos);
}

namespace {

// DejaVu Sans at a size, on an engine of its own, to measure with.
struct dejavu {
    engine::pdf_engine pdf;
    explicit dejavu(double size)
    {
        pdf.create_document();
        pdf.set_font("DejaVu Sans", 0, size);
    }
};

double width_at(double size, const char* text)
{
    return dejavu(size).pdf.text_width(text);
}

std::vector<word_box> boxes_of(const QString& pdf, const std::string& word)
{
    std::vector<word_box> out;
    for (const word_box& w : words(pdf))
        if (w.word == word)
            out.push_back(w);
    return out;
}

} // namespace

// A swinging line is measured and drawn in the fonts its codes choose: "$df" returns to
// the base font the Text field before it left, and a fitted split line's code sizes are
// fitted with the rest.
TEST_F(FieldKinds, SwingAndSplitMeasureInlineCodesAsTheyAreDrawn)
{
    draw({row({"Text", "10", "180", "", "0", "", "", "x", "DejaVu Sans", "20", black, ""}),
          row({"Text Swing", "150", "100", "R", "0", "", "", "AB~$df~CD", "DejaVu Sans", "10", black, ""})});
    word_box swing{};
    for (const word_box& w : words(out))
        if (w.word.find("CD") != std::string::npos)
            swing = w;
    ASSERT_GT(swing.right, 0);
    EXPECT_GT(swing.top - swing.bottom, 17);
    EXPECT_NEAR(swing.right, 150 - width_at(10, "AB") - width_at(20, "CD") + width_at(20, "AB~$df~CD"), 1);

    const std::string max_wd = std::to_string(width_at(20, "HHHH") / 2);
    draw({row({"Text Split", "100", "100", "", "0", max_wd.c_str(), "", "~$fs20~HHHH", "DejaVu Sans", "10", black,
               ""})});
    const std::vector<word_box> split = words(out);
    ASSERT_FALSE(split.empty());
    for (const word_box& w : split)
        EXPECT_LT(w.top - w.bottom, 15) << w.word;
}

// A Max.Wd of either sign fits the field, and the size it fits to sets the line spacing;
// a "-" then fits each line again from the column's size.
TEST_F(FieldKinds, TransformLineSpacingFollowsTheFittedSizeForEitherSign)
{
    const char* ten = "HHHHHHHHHH";
    const double fitted = 10 * 50 / width_at(10, ten);
    ASSERT_LT(fitted, 9);
    struct spacing_case {
        const char* max_wd;
        double size;
    };
    const spacing_case cases[] = {{"", 10}, {"50", fitted}, {"-50", fitted}, {"-1000", 10}};
    for (const spacing_case& c : cases) {
        SCOPED_TRACE(c.max_wd);
        draw({row({"Text Transform", "10", "150", "L", "0", c.max_wd, "0,0,1", "HHHHHHHHHH|HHHHHHHHHH", "DejaVu Sans",
                   "10", black, ""})});
        const std::vector<word_box> lines = boxes_of(out, ten);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[0].right - lines[0].left, width_at(c.size, ten), 0.2);
        EXPECT_NEAR(lines[1].right - lines[1].left, width_at(c.size, ten), 0.2);
        EXPECT_NEAR(lines[0].bottom - lines[1].bottom, 1.2 * c.size, 0.2);
    }
}

// A size code carries to the lines after it, unless "$df" takes it back on its own line
// or a Max.Wd beginning with "-" starts every line from the column's size.
TEST_F(FieldKinds, TransformSizeCodeCarriesToTheNextLine)
{
    struct carry_case {
        const char* text;
        const char* max_wd;
        double next_size;
    };
    const carry_case cases[] = {
        {"AB~$fs30|CD", "", 30},
        {"AB|CD", "", 10},
        {"AB~$fs30~$df|CD", "", 10},
        {"AB~$fs30|CD", "-1000", 10},
        {"AB~$fs30|CD", "1000", 30},
    };
    for (const carry_case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.max_wd);
        draw({row({"Text Transform", "10", "150", "L", "0", c.max_wd, "0,0,1", c.text, "DejaVu Sans", "10", black,
                   ""})});
        const extent ab = word_extent(out, "AB"), cd = word_extent(out, "CD");
        ASSERT_GT(ab.right, 0);
        ASSERT_GT(cd.right, 0);
        EXPECT_NEAR(ab.right - ab.left, width_at(10, "AB"), 0.2);
        EXPECT_NEAR(cd.right - cd.left, width_at(c.next_size, "CD"), 0.3);
    }
}

// A line fitted to its Max.Wd is placed by its width as drawn: its inline codes take none.
TEST_F(FieldKinds, TransformFittedLineWithCodesAlignsByItsDrawnWidth)
{
    struct align_case {
        const char* align;
        double x;
    };
    const align_case cases[] = {{"R", 250}, {"C", 150}};
    for (const align_case& c : cases) {
        SCOPED_TRACE(c.align);
        draw({row({"Text Transform", std::to_string(c.x).c_str(), "100", c.align, "0", "60", "0,0,1",
                   "HHHH~$fs10~HHHH", "DejaVu Sans", "20", black, ""})});
        double left = 1e9, right = -1;
        for (const word_box& w : words(out)) {
            left = std::min(left, w.left);
            right = std::max(right, w.right);
        }
        ASSERT_GT(right, 0);
        if (c.align[0] == 'R')
            EXPECT_NEAR(right, c.x, 0.5);
        else
            EXPECT_NEAR((left + right) / 2, c.x, 0.5);
        EXPECT_EQ(pdf_text(out).find('$'), std::string::npos);
    }
}

// The last letter of Align places the band up and down: "B" (or none) puts its bottom on
// the anchor, "C" its middle, "T" its top; one letter stands for both directions.
TEST_F(FieldKinds, RepeatPlacesItsBandByTheLastAlignLetter)
{
    const double d = dejavu(10).pdf.descent();
    struct band_case {
        const char* align;
        area box;
    };
    const band_case cases[] = {
        {"LB", {100, 100 + d, 150, 120 + d}},
        {"L", {100, 100 + d, 150, 120 + d}},
        {"LC", {100, 90 + d, 150, 110 + d}},
        {"RT", {50, 80 + d, 100, 100 + d}},
        {"C", {75, 90 + d, 125, 110 + d}},
    };
    for (const band_case& c : cases) {
        SCOPED_TRACE(c.align);
        image = QImage();
        draw({row({"Text Repeat", "100", "100", c.align, "0", "50", "2", block, "DejaVu Sans", "10", black, ""})});
        EXPECT_GT(ink({c.box.x0 + 1.5, c.box.y0 + 1.5, c.box.x1 - 1.5, c.box.y1 - 1.5}), 0.95);
        EXPECT_EQ(ink({0, c.box.y1 + 1.5, 300, 200}), 0);
        EXPECT_EQ(ink({0, 0, 300, c.box.y0 - 1.5}), 0);
        EXPECT_EQ(ink({c.box.x1 + 1.5, 0, 300, 200}), 0);
        EXPECT_EQ(ink({0, 0, c.box.x0 - 1.5, 200}), 0);
    }
}

// Letters that grow by a size step are placed by the width they are drawn at, from the
// column's size, even where a Max.Wd fitted the field to a smaller one.
TEST_F(FieldKinds, TransformGrowingLettersAlignByTheirDrawnWidth)
{
    struct grow_case {
        const char* align;
        const char* max_wd;
    };
    const grow_case cases[] = {{"R", ""}, {"R", "20"}, {"C", "20"}};
    for (const grow_case& c : cases) {
        SCOPED_TRACE(std::string(c.align) + " " + c.max_wd);
        draw({row({"Text Transform", "150", "100", c.align, "0", c.max_wd, "0,0,1", "HHHH", "DejaVu Sans", "10+2",
                   black, ""})});
        double left = 1e9, right = -1;
        for (const word_box& w : words(out)) {
            left = std::min(left, w.left);
            right = std::max(right, w.right);
        }
        ASSERT_GT(right, 0);
        const double drawn = width_at(10, "H") + width_at(12, "H") + width_at(14, "H") + width_at(16, "H");
        EXPECT_NEAR(right - left, drawn, 0.5);
        EXPECT_NEAR(c.align[0] == 'R' ? right : (left + right) / 2, 150, 0.5);
    }
}

// A fine background of small letters fills its whole box, however many copies that takes
// all told: only a single row or count beyond the caps is cut.
TEST_F(FieldKinds, FineFillsAndBandsCoverTheirWholeBox)
{
    const char* kinds[] = {"Text Fill", "Text Repeat"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        image = QImage();
        std::filesystem::remove(dir / "error.txt");
        const bool fill = std::string(kind) == "Text Fill";
        // 2 pt blocks: about 250 copies a row, 100 rows, 25000 copies in all.
        draw({row({kind, "0", fill ? "0" : "1", "LB", "0", "300", fill ? "200" : "100", block, "DejaVu Sans", "2",
                   black, ""})});
        EXPECT_GT(ink({1, 180, 299, 195}), 0.9);
        EXPECT_GT(ink({1, 5, 299, 20}), 0.9);
        EXPECT_EQ(log(), "");
    }
    // A microtext background of over a million letters on one card is drawn too.
    image = QImage();
    std::filesystem::remove(dir / "error.txt");
    draw({row({"Text Fill", "0", "0", "LB", "0", "300", "200", block, "DejaVu Sans", "0.25", black, ""})});
    EXPECT_EQ(log(), "");
    EXPECT_GT(ink({1, 180, 299, 195}), 0.9);
}

// A Text Fill whose record value is empty fills its box with nothing: the running number
// stands in only for an empty Text cell.
TEST_F(FieldKinds, FillOfAnEmptyRecordValueDrawsNothing)
{
    vd::record_list one;
    one << QString();
    job.records = std::make_shared<vd::record_store>(QStringList{QStringLiteral("Name")}, one);
    job.data_file = QString::fromStdString((dir / "names.txt").string());
    job.m_num_start = QStringLiteral("7");
    draw({row({"Text Fill", "0", "0", "LB", "0", "300", "100", "[Name]", "DejaVu Sans", "10", black, ""}),
          row({"Text Fill", "0", "100", "LB", "0", "300", "100", "", "DejaVu Sans", "10", black, ""})});
    EXPECT_EQ(ink({0, 0, 300, 98}), 0);
    EXPECT_GT(ink({0, 102, 300, 200}), 0.01);
    EXPECT_NE(pdf_text(out).find('7'), std::string::npos);
}

// A Text Fill evaluates its functions on the Text cell as typed, before its markers are
// filled in; a text that the functions leave empty fills with the running number.
TEST_F(FieldKinds, FillEvaluatesFunctionsBeforeMarkers)
{
    vd::record_list one;
    one << QStringLiteral("Ann");
    job.records = std::make_shared<vd::record_store>(QStringList{QStringLiteral("Name")}, one);
    job.data_file = QString::fromStdString((dir / "names.txt").string());
    job.m_num_start = QStringLiteral("7");
    draw({row({"Text Fill", "0", "0", "LB", "0", "100", "20", "@@reverse_text{[Name]}", "DejaVu Sans", "10", black,
               ""}),
          row({"Text Fill", "0", "100", "LB", "0", "300", "100", "@@trim{ }", "DejaVu Sans", "10", black, ""})});
    const std::string text = pdf_text(out);
    EXPECT_NE(text.find("emaN["), std::string::npos) << text;
    EXPECT_EQ(text.find("nnA"), std::string::npos) << text;
    EXPECT_GT(ink({0, 102, 300, 200}), 0.01);
    EXPECT_NE(text.find('7'), std::string::npos) << text;
}

// A Text Transform splits its text into lines before it evaluates the functions, line by
// line: a function that comes out empty leaves an empty line, even with records (only
// empty record values close up).
TEST_F(FieldKinds, TransformEvaluatesFunctionsLineByLine)
{
    vd::record_list one;
    one << QStringLiteral("Alpha");
    job.records = std::make_shared<vd::record_store>(QStringList{QStringLiteral("Name")}, one);
    job.data_file = QString::fromStdString((dir / "names.txt").string());
    draw({row({"Text Transform", "20", "150", "L", "0", "", "0,0,1", "[Name]|@@trim{ }|Beta", "DejaVu Sans", "12",
               black, ""})});
    const extent a = word_extent(out, "Alpha"), b = word_extent(out, "Beta");
    ASSERT_GE(a.left, 0);
    ASSERT_GE(b.left, 0);
    EXPECT_NEAR(std::abs(a.bottom - b.bottom), 2 * 1.2 * 12, 0.5);
}

// Text Swing and Text Split cut their Text into lines before its template functions run:
// a "|" a function gives is drawn on its line, while a "|" a record value brings breaks it.
// Text Vertical runs the functions on the whole text first, so there it breaks the text.
TEST_F(FieldKinds, SwingAndSplitCutTheirLinesBeforeTheFunctionsRun)
{
    struct line_case {
        const char* type;
        const char* text;
        bool one_line;
    };
    const line_case cases[] = {
        {"Text Swing", "AB@@chr{124}CD", true},
        {"Text Split", "AB@@chr{124}CD", true},
        {"Text Vertical", "AB@@chr{124}CD", false},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.type);
        draw({row({c.type, "150", "100", "", "0", "", "", c.text, "DejaVu Sans", "12", black, ""})});
        const std::string text = pdf_text(out);
        EXPECT_EQ(text.find('|') != std::string::npos, c.one_line) << text;
    }
}

// A marker that a template function forms is filled in when the line is: a Text
// Transform line is filled in again when it is measured and when it is drawn, a Text
// Swing or Text Split line when it is prepared, so the counter moves that often. Brackets
// typed as "((" and "))" are restored only after that, and form no marker.
TEST_F(FieldKinds, AMarkerAFunctionFormsIsFilledInWithTheLine)
{
    struct marker_case {
        const char* type;
        const char* max_width;
        bool records;
        const char* text;
        const char* shown; // on the field's own line
        const char* next;  // the running number the field after it prints
    };
    const marker_case cases[] = {
        {"Text Transform", "", false, "A@@chr{91}$+1@@chr{93}", "A", "N8"},
        {"Text Transform", "200", true, "A@@chr{91}$+1@@chr{93}", "A", "N9"},
        {"Text Transform", "200", true, "A(($+1))", "A[$+1]", "N7"},
        {"Text Swing", "", true, "A@@chr{91}$+1@@chr{93}", "A", "N8"},
        {"Text Swing", "", false, "A@@chr{91}$+1@@chr{93}", "A", "N8"},
        {"Text Split", "", true, "A@@chr{91}$+1@@chr{93}", "A", "N8"},
        {"Text Split", "", true, "A(($+1))", "A[$+1]", "N7"},
    };
    vd::record_list one;
    one << QStringLiteral("Ann");
    for (const marker_case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.max_width + " " + c.text);
        job.records = std::make_shared<vd::record_store>(QStringList{QStringLiteral("Name")},
                                                         c.records ? one : vd::record_list());
        job.data_file = c.records ? QString::fromStdString((dir / "names.txt").string()) : QString();
        job.m_num_start = QStringLiteral("7");
        draw({row({c.type, "20", "100", "L", "0", c.max_width, "0,0,1", c.text, "DejaVu Sans", "12", black, ""}),
              row({"Text Transform", "20", "150", "L", "0", "", "0,0,1", "N[$number]", "DejaVu Sans", "12", black,
                   ""})});
        const std::string text = pdf_text(out);
        EXPECT_NE(text.find(c.next), std::string::npos) << text;
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        if (std::string(c.shown) == "A")
            EXPECT_EQ(text.find("$+1"), std::string::npos) << text;
    }
}

// Without records a Text Swing or Text Split line runs its template functions on the
// line as typed, before its markers are filled in: a function sees "[$number]".
TEST_F(FieldKinds, WithoutRecordsSwingRunsALinesFunctionsBeforeItsMarkers)
{
    job.m_num_start = QStringLiteral("7");
    draw({row({"Text Swing", "150", "100", "C", "0", "", "", "@@reverse_text{[$number]}", "DejaVu Sans", "12", black,
               ""})});
    const std::string text = pdf_text(out);
    EXPECT_NE(text.find("rebmun$["), std::string::npos) << text;
    EXPECT_EQ(text.find('7'), std::string::npos) << text;
}

// An empty Text cell gives Text Para an empty paragraph: the running number that the
// line writers fall back on is not printed.
TEST_F(FieldKinds, AnEmptyTextParaPrintsNothing)
{
    job.m_num_start = QStringLiteral("7");
    draw({row({"Text Para", "10", "100", "", "0", "200", "", "", "DejaVu Sans", "10,L", black, ""}),
          row({"Text Swing", "150", "150", "C", "0", "", "", "", "DejaVu Sans", "12", black, ""})});
    const std::string text = pdf_text(out);
    EXPECT_EQ(std::count(text.begin(), text.end(), '7'), 1) << text; // the Swing's number only
    EXPECT_EQ(ink({0, 60, 140, 120}), 0);
}

// An empty Text Para chooses no font: its Font cell naming a family the system lacks
// brings no word about that family.
TEST_F(FieldKinds, AnEmptyTextParaChoosesNoFont)
{
    draw({row({"Text Para", "10", "100", "", "0", "200", "", "", "No Such Family", "10,L", black, ""})});
    EXPECT_FALSE(result.outcome.warnings.join(u'\n').contains(QStringLiteral("No Such Family")))
        << result.outcome.warnings.join(u'\n').toStdString();
    EXPECT_EQ(log(), "");
}

// The formatted text writers know the style menu's four words; any other style word
// in the Font cell draws the family's regular face.
TEST_F(FieldKinds, FormattedWritersKnowOnlyTheMenusFourStyles)
{
    struct style_case {
        const char* type;
        const char* font;
        const char* size;
        const char* face; // the embedded font's name holds it
    };
    const style_case cases[] = {
        {"Text Swing", "DejaVu Sans*ExtraLight", "12", "DejaVuSans"},
        {"Text Vertical", "DejaVu Sans*ExtraLight", "12", "DejaVuSans"},
        {"Text Para", "DejaVu Sans*ExtraLight", "12,L", "DejaVuSans"},
        {"Text Swing", "DejaVu Sans*Bold", "12", "DejaVuSans-Bold"},
        {"Text Swing", "DejaVu Sans*BoldItalic", "12", "DejaVuSans-BoldOblique"},
    };
    for (const style_case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.font);
        draw({row({c.type, "50", "100", "", "0", "200", "", "Abc", c.font, c.size, black, ""})});
        const std::string content = page_content(out);
        EXPECT_EQ(content.find("ExtraLight"), std::string::npos);
        EXPECT_NE(content.find(c.face), std::string::npos);
    }
    // A style word with a blank in it is none of the four: the regular face.
    for (const char* type : {"Text Swing", "Text Para"}) {
        SCOPED_TRACE(type);
        draw({row({type, "50", "100", "", "0", "200", "", "Abc", "DejaVu Sans*Bold Italic",
                   std::string(type) == "Text Para" ? "12,L" : "12", black, ""})});
        const std::string content = page_content(out);
        EXPECT_NE(content.find("DejaVuSans"), std::string::npos);
        EXPECT_EQ(content.find("Bold"), std::string::npos);
    }
}

// The anchor of a formatted text field: an empty X or Y is the middle of the card, a
// negative one (or "-0") is measured back from the right or top edge; "((" and "))" come
// back as brackets once the markers are filled in.
TEST_F(FieldKinds, FormattedTextAnchorsAndRestoredBrackets)
{
    struct anchor_case {
        const char* type;
        const char* x;
        const char* y;
        double left, bottom;
    };
    const anchor_case cases[] = {
        {"Text Swing", "20", "20", 20, 20},     {"Text Swing", "-100", "-50", 200, 150},
        {"Text Swing", "", "", 150, 100},
        // A paragraph hangs from its anchor: its first line sits one line (14 pt) below.
        {"Text Para", "20", "20", 20, 6},       {"Text Para", "-100", "-50", 200, 136},
        {"Text Para", "", "", 150, 86},
    };
    for (const anchor_case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " X " + c.x + " Y " + c.y);
        draw({row({c.type, c.x, c.y, "L", "0", "200", "", "HIx((1))", "DejaVu Sans", "12,L", black, ""})});
        const extent e = word_extent(out, "HIx[1]");
        ASSERT_GE(e.left, 0) << pdf_text(out);
        EXPECT_NEAR(e.left, c.left, 2);
        EXPECT_NEAR(e.bottom, c.bottom, 4);
    }
}
