// The paragraph formatter on its own: commands, line breaking and alignment, measured with a
// fixed-pitch stand-in for a font (every character 0.5 em wide, ascent 0.8 em, descent -0.2 em).
#include "engine/text_layout.h"

#include <gtest/gtest.h>

namespace {

using engine::paragraph_align;

engine::paragraph_metrics fixed_pitch()
{
    engine::paragraph_metrics m;
    m.width = [](const engine::text_style& s, std::u32string_view t) {
        return 0.5 * s.size * static_cast<double>(t.size());
    };
    m.ascent = [](const engine::text_style& s) { return 0.8 * s.size; };
    m.descent = [](const engine::text_style& s) { return -0.2 * s.size; };
    return m;
}

engine::text_style start(double size = 10)
{
    engine::text_style s;
    s.family = "Body";
    s.size = size;
    return s;
}

// The lines of a layout as texts, runs of one line joined.
std::vector<std::u32string> lines(const engine::paragraph_layout& l)
{
    std::vector<std::u32string> out;
    double baseline = 1e9;
    for (const auto& r : l.runs) {
        if (r.baseline != baseline)
            out.emplace_back();
        baseline = r.baseline;
        out.back() += r.text;
    }
    return out;
}

TEST(FontsParagraph, CommandsSetTheStyleOfTheTextAfterThem)
{
    const auto st = engine::parse_formatted(
        U"a\\FT[Other Face: 734003201]\\FS[20]b\\CS[1.5]\\LD[30]\\FC[0, 100 100 0]\\TL[0.5]\\TR[80]c"
        U"\\ul#d\\st#e\\us#f\\xx[ignored]\\qq#g\\FS[junk]\\FS[-3]h\\ FS[5] \\",
        start());
    EXPECT_EQ(st.chars, U"abcdefgh\\ FS[5] \\");
    const auto& a = st.styles[st.style_of[0]];
    const auto& b = st.styles[st.style_of[1]];
    const auto& c = st.styles[st.style_of[2]];
    EXPECT_EQ(a.family, "Body");
    EXPECT_EQ(b.family, "Other Face");
    EXPECT_EQ(b.font_style, 734003201);
    EXPECT_EQ(b.size, 20);
    EXPECT_EQ(c.char_spacing, 1.5);
    EXPECT_EQ(c.leading, 30);
    EXPECT_EQ(c.fill, (std::vector<double>{0, 100, 100, 0}));
    EXPECT_EQ(c.line_width, 0.5);
    EXPECT_EQ(c.horizontal_scale, 80);
    EXPECT_FALSE(c.underline);
    EXPECT_TRUE(st.styles[st.style_of[3]].underline);
    EXPECT_TRUE(st.styles[st.style_of[4]].underline && st.styles[st.style_of[4]].strikeout);
    EXPECT_FALSE(st.styles[st.style_of[5]].underline || st.styles[st.style_of[5]].strikeout);
    EXPECT_EQ(st.styles[st.style_of[7]].size, 20); // sizes that are no positive number are ignored

    // An empty name keeps the family; a missing style number means no style bits.
    const auto kept = engine::parse_formatted(U"\\FT[: 1]x\\FT[Serif]y", start());
    EXPECT_EQ(kept.styles[kept.style_of[0]].family, "Body");
    EXPECT_EQ(kept.styles[kept.style_of[0]].font_style, 1);
    EXPECT_EQ(kept.styles[kept.style_of[1]].family, "Serif");
    EXPECT_EQ(kept.styles[kept.style_of[1]].font_style, 0);
    // Line ends of every kind become one line end; an unclosed bracket prints as text.
    EXPECT_EQ(engine::parse_formatted(U"a\r\nb\rc\nd\\FS[12", start()).chars, U"a\nb\nc\nd\\FS[12");
}

TEST(FontsParagraph, LinesBreakAtBlanksWithinTheWidthAndAlign)
{
    // 10 pt characters are 5 pt wide: 60 pt hold 12 characters.
    const std::u32string text = U"aaa bbb ccc ddd eee fff";
    struct row {
        paragraph_align align;
        std::vector<double> first_x; // x of the first run of each line
    };
    const row rows[] = {
        {paragraph_align::left, {100, 100}},
        {paragraph_align::right, {105, 105}}, // 11 characters = 55 pt per line
        {paragraph_align::center, {102.5, 102.5}},
        {paragraph_align::justify, {100, 100}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.align));
        const auto l = engine::layout_paragraph(text, start(), 100, 500, 60, -1, r.align, fixed_pitch());
        EXPECT_EQ(lines(l), (std::vector<std::u32string>{U"aaa bbb ccc", U"ddd eee fff"}));
        EXPECT_EQ(l.line_count, 2);
        EXPECT_TRUE(l.complete);
        EXPECT_DOUBLE_EQ(l.runs.front().baseline, 492); // one ascent below the top
        EXPECT_DOUBLE_EQ(l.runs.back().baseline, 480);  // 1.2 x the size lower
        EXPECT_DOUBLE_EQ(l.bottom, 478);
        double line_baseline = 1e9;
        std::size_t line = 0;
        for (const auto& run : l.runs) {
            if (run.baseline != line_baseline) {
                EXPECT_DOUBLE_EQ(run.x, r.first_x[line]);
                ++line;
            }
            line_baseline = run.baseline;
            EXPECT_LE(run.x + run.width, 160 + 1e-9);
        }
    }
    // Justified: the blanks of every line but the last take up the rest of the width.
    const auto j = engine::layout_paragraph(U"aaa bbb ccc ddd", start(), 0, 100, 60, -1, paragraph_align::justify,
                                            fixed_pitch());
    ASSERT_EQ(j.runs.size(), 4u);
    EXPECT_DOUBLE_EQ(j.runs[1].x, 22.5); // 15 + 5 + 2.5 extra
    EXPECT_DOUBLE_EQ(j.runs[2].x + j.runs[2].width, 60);
    EXPECT_DOUBLE_EQ(j.runs[3].x, 0);
}

TEST(FontsParagraph, LongWordsAndScriptsWithoutBlanksBreakBetweenCharacters)
{
    const auto word = engine::layout_paragraph(U"abcdefghij", start(), 0, 100, 20, -1, paragraph_align::left,
                                               fixed_pitch());
    EXPECT_EQ(lines(word), (std::vector<std::u32string>{U"abcd", U"efgh", U"ij"}));
    const auto cjk = engine::layout_paragraph(U"印刷测试文件", start(), 0, 100, 20, -1, paragraph_align::left,
                                              fixed_pitch());
    EXPECT_EQ(lines(cjk), (std::vector<std::u32string>{U"印刷测试", U"文件"}));
    // A width smaller than one character still makes progress.
    const auto narrow = engine::layout_paragraph(U"ab", start(), 0, 100, 1, -1, paragraph_align::left, fixed_pitch());
    EXPECT_EQ(lines(narrow), (std::vector<std::u32string>{U"a", U"b"}));
}

TEST(FontsParagraph, LeadingSizeHeightAndWidthEdgeCases)
{
    // \LD sets the distance between baselines; an empty line still takes its place.
    const auto led = engine::layout_paragraph(U"\\LD[20]a\r\rb", start(), 0, 100, 100, -1, paragraph_align::left,
                                              fixed_pitch());
    ASSERT_EQ(led.runs.size(), 2u);
    EXPECT_DOUBLE_EQ(led.runs[1].baseline - led.runs[0].baseline, -40);
    EXPECT_EQ(led.line_count, 3);

    // A larger size on a line lowers its baseline by its own ascent and widens its characters.
    const auto big = engine::layout_paragraph(U"a\\FS[20]b", start(), 0, 100, 100, -1, paragraph_align::left,
                                              fixed_pitch());
    ASSERT_EQ(big.runs.size(), 2u);
    EXPECT_DOUBLE_EQ(big.runs[0].baseline, 84);
    EXPECT_DOUBLE_EQ(big.runs[1].x, 5);
    EXPECT_DOUBLE_EQ(big.runs[1].width, 10);

    // A height keeps only the lines that fit.
    const auto cut = engine::layout_paragraph(U"a\rb\rc\rd", start(), 0, 100, 100, 25, paragraph_align::left,
                                              fixed_pitch());
    EXPECT_EQ(cut.line_count, 2);
    EXPECT_FALSE(cut.complete);

    // Width 0: no wrapping; lines aligned on x. A negative width is the box left of x.
    const auto zero = engine::layout_paragraph(U"aaaa bbbb\rcc", start(), 100, 100, 0, -1, paragraph_align::right,
                                               fixed_pitch());
    EXPECT_EQ(lines(zero), (std::vector<std::u32string>{U"aaaa bbbb", U"cc"}));
    EXPECT_DOUBLE_EQ(zero.runs[0].x, 55);
    EXPECT_DOUBLE_EQ(zero.runs[1].x, 90);
    const auto negative = engine::layout_paragraph(U"aa", start(), 100, 100, -50, -1, paragraph_align::left,
                                                   fixed_pitch());
    EXPECT_DOUBLE_EQ(negative.runs[0].x, 50);

    // Character spacing and scaling count in the width as they are drawn.
    auto spaced = start();
    spaced.char_spacing = 1;
    spaced.horizontal_scale = 50;
    EXPECT_DOUBLE_EQ(engine::styled_width(fixed_pitch(), spaced, U"abcd"), 12);
    // Nothing to lay out.
    EXPECT_TRUE(
        engine::layout_paragraph(U"", start(), 0, 0, 10, -1, paragraph_align::left, fixed_pitch()).runs.empty());
}

} // namespace
