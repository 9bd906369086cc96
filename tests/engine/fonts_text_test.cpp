// Text through the engine: fonts selected by family and style, text written, measured and
// embedded, checked on the written file with pdftotext, pdffonts, qpdf and rendered pixels.
#include "engine/engine_state.h"
#include "engine/fonts.h"
#include "engine/pdf_engine.h"

#include "common/test_support.h"
#include "fonts_test_helpers.h"

#include <gtest/gtest.h>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cmath>
#include <fstream>
#include <regex>

namespace {

using vexa_test::run_command;
using vexa_test::temp_dir;

// The style number carries the weight from bit 20 upwards, so 700 becomes 734003200, the same
// number the paragraph command test spells out in its \FT command.
constexpr std::int64_t bold = 700LL << 20;

using fonts_test::lines_of;

// A grey picture of one page rendered by pdftoppm (0 black .. 255 white).
struct grey_picture {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    int dpi = 72;
    // Pixels lie row by row from the top of the picture, one byte each, so x and y must be inside
    // the picture.
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // The pixel at a point of the page (in points, y upwards).
    int at_pt(double x, double y) const
    {
        const double scale = dpi / 72.0;
        // Picture rows count downwards while page points count upwards, hence the flip: in a
        // picture 842 pixels high at 72 dpi, y = 430 reads row 841 - 430 = 411.
        return at(static_cast<int>(x * scale), height - 1 - static_cast<int>(y * scale));
    }
};

// Has pdftoppm draw the page into a PGM file beside the PDF and reads that back. The file name
// depends only on the page number, so rendering the same page again in one folder replaces the
// earlier picture.
grey_picture render(const std::filesystem::path& pdf, int page, int dpi)
{
    const auto prefix = pdf.parent_path() / ("page" + std::to_string(page));
    // With -singlefile the tool adds no page number to the name, which is why the picture is found
    // at the prefix plus ".pgm".
    const auto r = run_command({"pdftoppm", "-r", std::to_string(dpi), "-gray", "-singlefile", "-f",
                                std::to_string(page), "-l", std::to_string(page), pdf.string(), prefix.string()});
    // ASSERT macros return void and cannot stand in a function with a result, so the checks here
    // are EXPECT and the reading goes on after a failure.
    EXPECT_EQ(r.exit_code, 0) << r.output;
    std::ifstream in(prefix.string() + ".pgm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    grey_picture p;
    p.dpi = dpi;
    in >> magic >> p.width >> p.height >> maxval;
    // Exactly one whitespace byte separates the header from the pixels. Left in the stream, it
    // would shift the whole picture by one pixel.
    in.get();
    p.pixels.resize(static_cast<std::size_t>(p.width * p.height));
    in.read(reinterpret_cast<char*>(p.pixels.data()), static_cast<std::streamsize>(p.pixels.size()));
    EXPECT_EQ(magic, "P5");
    return p;
}

// The content stream of a page of a written file, decoded.
std::string page_content(const std::filesystem::path& file, int page)
{
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    std::string out;
    Pl_String pipe("content", nullptr, out);
    // Pages count from 1 here and from 0 in the vector; at() throws for a page the file does not
    // have. The pipe appends the decoded data to the string it was given.
    pages.at(static_cast<std::size_t>(page - 1)).pipeContents(&pipe);
    return out;
}

// Counts matches that do not overlap. The iterators keep a pointer to the regex, so it has to live
// through the whole call, which a temporary passed as the argument does.
int count(const std::string& text, const std::regex& re)
{
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// Each test writes into its own folder with its own engine.
class FontsText : public ::testing::Test {
protected:
    // A new output document named name in the test's folder (in memory when empty).
    void create(const std::string& name)
    {
        // With an empty name the path stays empty, so a test that works in memory has no file to
        // hand to the tools.
        if (!name.empty())
            out = dir / name;
        // A failed ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_TRUE(name.empty() ? pdf.create_document() : pdf.create_document(out));
    }
    // Tests that read the written file call this first, as the document is complete on disk only
    // after closing.
    void close() { ASSERT_TRUE(pdf.close_document()) << pdf.last_error(); }

    // Members are destroyed in reverse order, so the engine goes before the folder object it
    // writes into.
    temp_dir dir;
    engine::pdf_engine pdf;
    std::filesystem::path out;
};

// Writes one line per font and compares what pdftotext reads back with what was typed, which works
// only if the file maps its glyphs back to the right characters.
TEST_F(FontsText, WrittenTextComesBackExactlyFromEmbeddedSubsetFonts)
{
    struct line {
        const char* family;
        std::int64_t style;
        const char* text;
    };
    std::vector<line> lines = {
        {"Helvetica", 1280, "Invoice 2026-12-17 No. 4711"},
        {"Arial", bold, "Grüße, Œuvre – 25 € naïve façade"},
        {"Liberation Serif", 1, "Καλημέρα κόσμε"},
        {"DejaVu Sans", 0, "Съешь же ещё этих мягких булок"},
        {"DejaVu Sans", bold, "Işık ğüşöç İstanbul"},
        {"No Such Family At All", 0, "fallback family"},
        {"", 1, "empty family name"},
    };
    // Chinese where the system has a font for it.
    if (engine::installed_family("Droid Sans Fallback"))
        lines.push_back({"Droid Sans Fallback", 0, "中文印刷测试"});
    create("text.pdf");
    ASSERT_EQ(pdf.append_page(), 1);
    double y = 800;
    for (const line& l : lines) {
        // A font id is zero or more; a negative result means that no font was selected.
        ASSERT_GE(pdf.set_font(l.family, l.style, 14), 0) << l.family << ": " << pdf.last_error();
        ASSERT_TRUE(pdf.write_text(40, y, l.text)) << pdf.last_error();
        // Steps of 30 pt keep the 14 pt texts clearly apart, so that each comes back as a line of
        // its own. Even eight texts end well on the page, at 800 - 7 * 30 = 590.
        y -= 30;
    }
    close();

    // qpdf ends with a code other than 0 for warnings as well as for errors, so this also demands
    // a file without warnings.
    const auto check = run_command({"qpdf", "--check", out.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;

    // Raw mode keeps the order of the content stream, which is the order of the table, and UTF-8
    // output can be compared byte by byte with the literals.
    const auto text = run_command({"pdftotext", "-raw", "-enc", "UTF-8", out.string(), "-"});
    const auto got = lines_of(text.output);
    ASSERT_EQ(got.size(), lines.size()) << text.output;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], lines[i].text);

    const auto fonts = run_command({"pdffonts", out.string()});
    const auto rows = lines_of(fonts.output);
    ASSERT_GE(rows.size(), 4u) << fonts.output;
    // The first two rows are the column titles and the dashes under them, so fonts start at index
    // 2, and four rows mean at least two fonts.
    for (std::size_t i = 2; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        // The name of a subset font starts with six letters and a plus sign, as in "ABCDEF+Name",
        // which puts the plus at index 6.
        EXPECT_EQ(rows[i][6], '+');
        EXPECT_NE(rows[i].find("Identity-H"), std::string::npos);
        // The three columns say that the font is embedded, is a subset and has a map back to
        // Unicode.
        EXPECT_NE(rows[i].find("yes yes yes"), std::string::npos);
    }
}

TEST_F(FontsText, MeasuringUsesTheSelectedFontAndFollowsSaveAndRestore)
{
    create("");
    pdf.append_page();
    // Without a font, measuring quietly gives 0, while writing fails and leaves a message in
    // last_error.
    EXPECT_EQ(pdf.text_width("H"), 0); // no font yet
    EXPECT_FALSE(pdf.write_text(0, 0, "H"));
    EXPECT_FALSE(pdf.last_error().empty());

    const engine::font_id regular = pdf.set_font("Liberation Sans", 0, 10);
    ASSERT_GE(regular, 0);
    // H is 0.722 em wide in this face, so 7.22 pt at size 10.
    EXPECT_NEAR(pdf.text_width("H"), 7.22, 0.01);
    EXPECT_NEAR(pdf.text_width("HH\r\n"), 14.44, 0.01); // line ends take no width
    EXPECT_NEAR(pdf.ascent(), 9.05, 0.01);
    EXPECT_NEAR(pdf.descent(), -2.12, 0.01);
    // Spacing is added after every character, the last one included: 14.44 + 2 * 1 = 16.44.
    pdf.set_char_spacing(1);
    EXPECT_NEAR(pdf.text_width("HH"), 16.44, 0.01);
    pdf.set_char_spacing(0);

    // Size and face are both changed inside the saved state; the measurement after the restore
    // must again be the one for 10 pt.
    pdf.save_state();
    EXPECT_EQ(pdf.set_font("Liberation Sans", 0, 20), regular); // the same face, same id
    EXPECT_NEAR(pdf.text_width("H"), 14.44, 0.01);
    const engine::font_id heavy = pdf.set_font("Liberation Sans", bold, 20);
    EXPECT_NE(heavy, regular);
    EXPECT_NEAR(pdf.text_width("H"), 14.44, 0.01); // bold H is 722 too
    EXPECT_NEAR(pdf.text_width("a"), 11.12, 0.01); // bold a is 556
    pdf.restore_state();
    EXPECT_NEAR(pdf.text_width("H"), 7.22, 0.01);

    EXPECT_EQ(pdf.first_missing_glyph(regular, "café"), -1);
    EXPECT_EQ(pdf.first_missing_glyph(regular, "A\rB"), -1); // a line break is no glyph
    // The result counts characters, not bytes: the two letters before the first Chinese character
    // take four bytes in UTF-8 but give index 2.
    EXPECT_EQ(pdf.first_missing_glyph(regular, "Ωé中文"), 2);
    // An id that no set_font call returned gives -1, the same answer as a text with nothing
    // missing.
    EXPECT_EQ(pdf.first_missing_glyph(99, "x"), -1);
    EXPECT_EQ(engine::pdf_engine::system_font_families().empty(), false);
}

// Checks text_width against drawn pixels in two ways: the text set flush against a rule must end
// at it, and a second text placed at the measured end must look the same as one written in a
// single call.
TEST_F(FontsText, MeasuredWidthIsTheAdvanceOfWhatIsDrawn)
{
    create("width.pdf");
    const std::string text = "Width ÄŞЖ wwh";
    const double rule = 300, baseline = 400, size = 36;
    double width = 0;
    for (int page = 1; page <= 3; ++page) {
        pdf.append_page();
        pdf.set_font("Liberation Sans", 0, size);
        width = pdf.text_width(text);
        if (page == 1) { // right-aligned against a rule above the text
            // Starting at the rule minus the width puts the end of the advance exactly on 300 pt.
            pdf.write_text(rule - width, baseline, text);
            pdf.rectangle(rule, baseline + 40, 20, 20, engine::paint::fill);
        } else if (page == 2) { // a second text starts where the measured one ends
            pdf.write_text(rule - width, baseline, text);
            pdf.write_text(rule, baseline, "HH");
        } else {
            pdf.write_text(rule - width, baseline, text + "HH");
        }
    }
    close();
    EXPECT_GT(width, 200);

    const int dpi = 288; // 4 pixels per point
    const auto one = render(out, 1, dpi), two = render(out, 2, dpi), three = render(out, 3, dpi);
    // Converts points to whole pixels; 300 pt at 288 dpi is pixel 1200.
    auto px = [&](double pt) { return static_cast<int>(std::lround(pt * dpi / 72.0)); };
    // Page 1: the rule's left edge is at 300 pt; the text's ink ends just before it (within the
    // last glyph's side bearing), never beyond.
    const int text_row_top = one.height - px(baseline + size), text_row_bottom = one.height - px(baseline);
    // Stays -1 when no dark pixel is found, which then fails the lower limit below.
    int rightmost = -1;
    // The rows cover 400 to 436 pt. The rectangle begins at 440 pt, so it cannot be taken for ink
    // of the text.
    for (int y = text_row_top; y < text_row_bottom; ++y)
        for (int x = 0; x < one.width; ++x)
            if (one.at(x, y) < 128)
                rightmost = std::max(rightmost, x);
    EXPECT_LE(rightmost, px(rule));
    // A tenth of 36 pt is 3.6 pt, so the last ink must lie between pixels 1186 and 1200. A width
    // measured too large would leave a wider gap.
    EXPECT_GE(rightmost, px(rule - 0.1 * size));                         // h: side bearing under a tenth of the em
    // Row 450 pt runs through the middle of the rectangle, and two pixels to either side keep
    // clear of its smoothed edge.
    EXPECT_LT(one.at(px(rule) + 2, one.height - px(baseline + 50)), 64); // the rule is there
    EXPECT_GT(one.at(px(rule) - 2, one.height - px(baseline + 50)), 192);

    // Pages 2 and 3 are the same picture.
    ASSERT_EQ(two.pixels.size(), three.pixels.size());
    // The equal sizes checked above let one index serve both pictures. The bytes widen to int
    // before the subtraction, so a negative difference does not wrap around, and shades up to 64
    // apart count as equal.
    int differing = 0;
    for (std::size_t i = 0; i < two.pixels.size(); ++i)
        if (std::abs(two.pixels[i] - three.pixels[i]) > 64)
            ++differing;
    EXPECT_EQ(differing, 0);
}

// A text clip takes effect at the end of its text object and is intersected with the clip before
// it. Four letters in four text objects would share no area and leave nothing visible, so they
// have to stay in one.
TEST_F(FontsText, LettersWrittenOneByOneInClipModeMakeOneClip)
{
    create("clip.pdf");
    pdf.append_page();
    // PDF has no operator that widens a clip; only restoring a state saved before it brings the
    // whole page back.
    pdf.save_state();
    pdf.set_font("Liberation Sans", bold, 100);
    pdf.set_text_render(engine::text_render::clip);
    double x = 50;
    std::vector<double> starts;
    for (const char* letter : {"C", "L", "I", "P"}) {
        starts.push_back(x);
        ASSERT_TRUE(pdf.write_text(x, 400, letter));
        x += pdf.text_width(letter);
    }
    pdf.set_fill_color({0, 0, 0, 1});
    // Fills the whole page with black, so whatever shows up in the picture has come through the
    // letters.
    pdf.rectangle(0, 0, 595, 842, engine::paint::fill);
    pdf.restore_state();
    // After the clip's state is restored, the next text is a new text object again.
    pdf.set_text_render(engine::text_render::fill);
    pdf.set_font("Liberation Sans", 0, 12);
    pdf.write_text(50, 100, "after");
    close();

    const std::string content = page_content(out, 1);
    // One text object holds the four letters and the second holds the text after the restore.
    EXPECT_EQ(count(content, std::regex(R"(\bBT\b)")), 2) << content;
    // The clip mode is set once for all four letters, not once per letter.
    EXPECT_EQ(count(content, std::regex(R"(\b7 Tr\b)")), 1) << content;
    // The clip is in force only after ET, so the rectangle must come later in the stream to be cut
    // by it.
    EXPECT_LT(content.find("ET"), content.find(" re")) << content;

    const auto p = render(out, 1, 72);
    EXPECT_LT(p.at_pt(starts[1] + 12, 430), 64);  // inside the stem of the L: painted
    EXPECT_LT(p.at_pt(starts[2] + 14, 430), 64);  // inside the I
    EXPECT_GT(p.at_pt(starts[1] + 40, 450), 192); // beside the L's stem, above its foot: clipped
    EXPECT_GT(p.at_pt(300, 600), 192);            // far from the letters
}

TEST_F(FontsText, UnderlineAndStrikeOutAreDrawnFromTheFontsMetrics)
{
    create("lines.pdf");
    pdf.append_page();
    pdf.set_font("Liberation Sans", engine::font_style::underline | engine::font_style::strikeout, 40);
    // Underscore and n are equally wide in this face (0.556 em), so this is also the width of the
    // text written next: 8 * 22.24 + 11.12 = 189.04 pt. Its middle falls in the blank, where no
    // letter can be mistaken for a line.
    const double width = pdf.text_width("____ ____");
    pdf.write_text(100, 400, "nnnn nnnn");
    close();
    const auto p = render(out, 1, 72);
    // Liberation Sans: underline at -0.106 em (4 pt below the baseline), strike-out at 0.26 em.
    const double middle = 100 + width / 2;
    EXPECT_LT(p.at_pt(middle, 396), 96);           // under the blank between the words
    EXPECT_LT(p.at_pt(middle, 409), 96);           // through it
    EXPECT_GT(p.at_pt(middle, 402), 192);          // nothing else in the blank
    EXPECT_GT(p.at_pt(100 + width + 5, 396), 192); // the line ends with the text
}

// Positions are in points, and pdftotext counts y from the top of the page, so lower lines have
// larger values.
struct word_box {
    double x_min, y_min, x_max;
    std::string text;
};

// Groups the words in the order the tool prints them: a word whose top differs by more than 1 pt
// from that of the current line's first word opens a new line.
std::vector<std::vector<word_box>> words_by_line(const std::filesystem::path& pdf, int page)
{
    const auto r =
        run_command({"pdftotext", "-bbox", "-f", std::to_string(page), "-l", std::to_string(page), pdf.string(), "-"});
    // The groups are the left, top and right edges and the word itself; the bottom edge is matched
    // but not kept.
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
    std::vector<std::vector<word_box>> lines;
    for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), word); it != std::sregex_iterator(); ++it) {
        word_box w{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), (*it)[4]};
        if (lines.empty() || std::abs(lines.back().front().y_min - w.y_min) > 1)
            lines.emplace_back();
        lines.back().push_back(w);
    }
    return lines;
}

TEST_F(FontsText, ParagraphWrapsWithinItsBoxForEveryAlignment)
{
    // The text holds no ampersand or angle bracket, which the tool would print as entities and so
    // spoil the comparison at the end.
    const std::string text = "Prepress is the work between the design and the press: checking the files, "
                             "imposing the pages on the sheet, adding marks for cutting and folding, and making "
                             "the plates. A careful operator checks every font and every colour before a job "
                             "goes to the press, because a mistake found later costs paper and time.";
    const double left = 100, right = 300;
    create("para.pdf");
    // Page n shows aligns[n - 1]; the loop that reads the file back relies on this order.
    const engine::para_align aligns[] = {engine::para_align::left, engine::para_align::center,
                                         engine::para_align::right, engine::para_align::justify};
    for (engine::para_align a : aligns) {
        pdf.append_page();
        pdf.set_font("Liberation Sans", 0, 11);
        // The height of -1 sets no limit, and the \LD command in front sets the line distance
        // without being printed.
        ASSERT_TRUE(pdf.write_paragraph(left, 700, right - left, -1, a, "\\LD[14]" + text)) << pdf.last_error();
    }
    close();

    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE("alignment " + std::to_string(page - 1));
        const auto lines = words_by_line(out, page);
        ASSERT_GE(lines.size(), 5u);
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto& l = lines[i];
            const double first = l.front().x_min, last = l.back().x_max;
            EXPECT_GE(first, left - 0.05);
            EXPECT_LE(last, right + 0.05);
            const bool last_line = i + 1 == lines.size();
            // Each alignment fixes a different edge; a centred line has its middle at (100 + 300)
            // / 2 = 200.
            switch (aligns[page - 1]) {
            case engine::para_align::left: EXPECT_NEAR(first, left, 0.05); break;
            case engine::para_align::center: EXPECT_NEAR((first + last) / 2, 200, 0.05); break;
            case engine::para_align::right: EXPECT_NEAR(last, right, 0.05); break;
            case engine::para_align::justify:
                EXPECT_NEAR(first, left, 0.05);
                // The last line of a justified paragraph keeps its natural width, so its right
                // edge is not tied to the box.
                if (!last_line) {
                    EXPECT_NEAR(last, right, 0.05);
                }
                break;
            }
            if (i > 0) { // 14 pt from baseline to baseline
                EXPECT_NEAR(l.front().y_min - lines[i - 1].front().y_min, 14, 0.05);
            }
            // One blank between words restores the typed text, so a word lost, doubled or split at
            // a line break would show up in the comparison.
            for (const auto& w : l)
                joined += (joined.empty() ? "" : " ") + w.text;
        }
        EXPECT_EQ(joined, text);
    }
}

TEST_F(FontsText, ParagraphCommandsChangeFontSizeAndColourForTheirTextOnly)
{
    create("commands.pdf");
    pdf.append_page();
    pdf.set_font("Liberation Sans", 0, 10);
    // The \FT number 734003200 is the bold weight 700 with no other style bits. Nothing resets
    // font, size or colour at the \r, so the second line goes on in them.
    ASSERT_TRUE(pdf.write_paragraph(50, 800, 400, -1, engine::para_align::left,
                                    "\\LD[14.4]plain \\FT[DejaVu Sans: 734003200]\\FS[20]\\FC[0 100 100 0]big red"
                                    "\rsecond \\ul#line\\us# end"));
    // The paragraph's changes do not outlive it.
    EXPECT_NEAR(pdf.text_width("H"), 7.22, 0.01);
    pdf.write_text(50, 500, "after");
    close();

    const auto text = run_command({"pdftotext", "-raw", out.string(), "-"});
    EXPECT_EQ(lines_of(text.output), (std::vector<std::string>{"plain big red", "second line end", "after"}));
    const auto fonts = run_command({"pdffonts", out.string()});
    EXPECT_NE(fonts.output.find("DejaVuSans-Bold"), std::string::npos) << fonts.output;
    const std::string content = page_content(out, 1);
    // Commands give colours in percent and the file in parts of 1, so 0 100 100 0 becomes 0 1 1 0.
    EXPECT_NE(content.find("0 1 1 0 k"), std::string::npos) << content;
    EXPECT_NE(content.find(" 20 Tf"), std::string::npos) << content;
}

} // namespace

namespace {

// Takes snapshots of a page while its document is still open, which must not freeze the font:
// letters added later have to be in the next snapshot.
TEST_F(FontsText, PageSnapshotsCarryCompleteFontsAndLaterTextExtendsTheSubset)
{
    create("");
    pdf.append_page();
    pdf.set_font("Liberation Sans", 0, 20);
    pdf.write_text(50, 700, "first");
    auto snapshot_text = [&](const std::string& name) {
        std::string bytes;
        EXPECT_TRUE(pdf.state().page_snapshot(1, bytes)) << pdf.last_error();
        const auto file = dir / name;
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before the tools open it.
        std::ofstream(file, std::ios::binary) << bytes;
        const auto fonts = run_command({"pdffonts", file.string()});
        EXPECT_NE(fonts.output.find("yes yes yes"), std::string::npos) << fonts.output;
        return run_command({"pdftotext", "-raw", file.string(), "-"}).output;
    };
    EXPECT_EQ(lines_of(snapshot_text("one.pdf")), std::vector<std::string>{"first"});
    pdf.write_text(50, 650, "second xyz"); // glyphs the first subset did not hold
    EXPECT_EQ(lines_of(snapshot_text("two.pdf")), (std::vector<std::string>{"first", "second xyz"}));
}

} // namespace

namespace {

TEST_F(FontsText, RenderModesFillOutlineOrHideTheLetters)
{
    struct row {
        engine::text_render mode;
        bool stem_painted; // the middle of a thick stem
        bool edge_painted; // the outline of the stem
    };
    const row rows[] = {
        {engine::text_render::fill, true, true},
        {engine::text_render::stroke, false, true},
        {engine::text_render::fill_stroke, true, true},
        {engine::text_render::invisible, false, false},
    };
    create("modes.pdf");
    pdf.append_page();
    pdf.set_font("Liberation Sans", bold, 100);
    // A 2 pt line lies half inside the outline, 1 pt deep, which leaves the middle of the stem
    // white when only the outline is drawn.
    pdf.set_line_width(2);
    std::vector<double> stems;
    double x = 50;
    for (const row& r : rows) {
        pdf.set_text_render(r.mode);
        ASSERT_TRUE(pdf.write_text(x, 400, "I"));
        stems.push_back(x);
        x += 100;
    }
    // A position that is not a number is refused with false.
    EXPECT_FALSE(pdf.write_text(std::nan(""), 0, "I"));
    close();
    const std::string content = page_content(out, 1);
    EXPECT_EQ(count(content, std::regex(R"(\bBT\b)")), 1) << content; // one text object
    // Fill is the mode a PDF page starts with, yet 0 Tr is expected in the stream like the others.
    for (const char* tr : {"0 Tr", "1 Tr", "2 Tr", "3 Tr"})
        EXPECT_NE(content.find(tr), std::string::npos) << tr;

    // Liberation Sans Bold "I": the stem runs from about 0.06 to 0.21 em.
    const auto p = render(out, 1, 288);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(static_cast<int>(rows[i].mode));
        // 14 pt is 0.14 em at this size, near the middle of a stem that runs from about 6 to 21
        // pt.
        EXPECT_EQ(p.at_pt(stems[i] + 14, 430) < 96, rows[i].stem_painted);
        bool any_ink = false;
        // Steps of 0.25 pt are one pixel at 288 dpi, so even a thin outline is met. The 28 pt
        // searched stay clear of the next letter, 100 pt further on.
        for (double x = stems[i]; x < stems[i] + 28; x += 0.25)
            any_ink = any_ink || p.at_pt(x, 430) < 96;
        EXPECT_EQ(any_ink, rows[i].edge_painted);
    }
}

} // namespace

namespace {

TEST_F(FontsText, ItalicIsSlantedOnlyWhereTheFamilyHasNoItalicFace)
{
    // A family of this system without an italic or oblique face.
    std::string upright_only;
    for (const auto& f : engine::system_fonts()) {
        const auto italic = engine::match_font(f.family, engine::font_style::italic);
        // A match in the same family that is still not italic shows that the family has no italic
        // face to offer.
        if (italic && italic->family == f.family && !italic->italic) {
            upright_only = f.family;
            break;
        }
    }
    if (upright_only.empty())
        GTEST_SKIP() << "every family here has an italic face";
    create("slant.pdf");
    pdf.append_page();
    pdf.set_font("Liberation Sans", engine::font_style::italic, 20);
    pdf.write_text(50, 700, "real");
    pdf.set_font(upright_only, engine::font_style::italic, 20);
    // Measured with the slanted style and compared below with the upright one.
    const double slanted_width = pdf.text_width("IIII");
    pdf.write_text(50, 600, "IIII");
    pdf.set_font(upright_only, 0, 20);
    EXPECT_DOUBLE_EQ(pdf.text_width("IIII"), slanted_width); // slanting keeps the advances
    pdf.write_text(50, 500, "IIII");
    close();
    const std::string content = page_content(out, 1);
    // In the text matrix 0.2126 shifts each point to the right by that part of its height, about 3
    // pt for a letter 14 pt high. It may occur only once: the real italic face and the upright
    // text are drawn without it.
    EXPECT_EQ(count(content, std::regex(R"(0\.2126 1 50 600 Tm)")), 1) << content;
    EXPECT_EQ(count(content, std::regex(R"(0\.2126)")), 1) << content;
}

} // namespace
