// Text that does not print as typed: characters the font has no glyph for, controls, bytes
// that were not UTF-8, right-to-left letters. The output is still written and valid, and the
// engine's warnings say which text and which characters, once per document and font.
#include "engine/pdf_engine.h"

#include "common/test_support.h"
#include "fonts_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vexa_test::run_command;
using vexa_test::temp_dir;

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Opens a document with one page and DejaVu Sans 12 before each test. A test writes, then calls
// close for the warnings, and only then reads the text of the output.
class FontsUnshown : public ::testing::Test {
protected:
    void SetUp() override
    {
        out = dir / "out.pdf";
        ASSERT_TRUE(pdf.create_document(out));
        ASSERT_EQ(pdf.append_page(), 1);
        // A fatal failure in SetUp keeps the test body from running, so tests can count on the
        // page and the font.
        ASSERT_GE(pdf.set_font("DejaVu Sans", 0, 12), 0) << pdf.last_error();
    }
    // Closes the document, checks it and hands over its warnings.
    std::vector<std::string> close()
    {
        EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
        const auto check = run_command({"qpdf", "--check", out.string()});
        EXPECT_EQ(check.exit_code, 0) << check.output;
        return pdf.take_warnings();
    }
    std::string text_of_output()
    {
        return run_command({"pdftotext", "-raw", "-enc", "UTF-8", out.string(), "-"}).output;
    }

    temp_dir dir;
    engine::pdf_engine pdf;
    std::filesystem::path out;
};

// Writes each case into a document of its own, because a note is given once per document and font
// and an earlier case could otherwise silence a later one.
TEST_F(FontsUnshown, EachKindOfTextIsToldOrNotAsItPrints)
{
    struct text_case {
        const char* what;
        std::string text;
        std::vector<std::string> told; // parts of the one note; empty: no note
    };
    // Literals are split where a letter that is also a hex digit follows an escape: \x takes in
    // every hex digit after it, so "\x80B" would be one escape.
    const std::vector<text_case> cases = {
        {"Latin, Greek, Cyrillic", "Grüße Καλημέρα Привет", {}},
        {"a combining accent the font has", "Cafe\xCC\x81", {}},
        {"an empty text", "", {}},
        {"Chinese", "Job \xE4\xB8\xAD\xE6\x96\x87",
         {"\"Job \xE4\xB8\xAD\xE6\x96\x87\"", "DejaVu Sans", "\"\xE4\xB8\xAD\" (U+4E2D), \"\xE6\x96\x87\" (U+6587)"}},
        {"an emoji", "OK \xF0\x9F\xA6\x84", {"(U+1F984)", "no glyph"}},
        {"a tab and a bell", "Page\t1\a", {"tab", "control character U+0007", "left out"}},
        {"bytes that are not UTF-8", "Proof \xFF\xFE", {"U+FFFD", "not valid UTF-8"}},
        {"an unpaired surrogate, as a script editor may save it", "A\xED\xA0\x80" "B", {"U+FFFD"}},
        {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", {"right-to-left"}},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::pdf_engine one;
        // All cases use the same file name; each is closed and checked before the next one
        // replaces it.
        const auto file = dir / "case.pdf";
        ASSERT_TRUE(one.create_document(file));
        ASSERT_EQ(one.append_page(), 1);
        ASSERT_GE(one.set_font("DejaVu Sans", 0, 12), 0);
        ASSERT_TRUE(one.write_text(40, 700, c.text)) << one.last_error();
        ASSERT_TRUE(one.close_document()) << one.last_error();
        const auto check = run_command({"qpdf", "--check", file.string()});
        EXPECT_EQ(check.exit_code, 0) << check.output;
        const auto warnings = one.take_warnings();
        if (c.told.empty()) {
            EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings.front());
            continue;
        }
        // One text gives one note even with several characters to tell, and the check must stop
        // here on failure since warnings[0] is read next.
        ASSERT_EQ(warnings.size(), 1u);
        for (const std::string& part : c.told)
            EXPECT_TRUE(holds(warnings[0], part)) << warnings[0] << "\nlacks: " << part;
    }
}

// Eighteen writes with a missing character give seven notes: one for the page numbers, one for
// Plate, three for the names, one for the new character and one for the other font.
TEST_F(FontsUnshown, ATextIsToldOnceNotPerPageAndARunOfRecordsGivesAFewNotes)
{
    const std::string lacking = "\xE4\xB8\xAD"; // U+4E2D
    for (int page = 1; page <= 3; ++page) {
        // SetUp has already made page 1, so only pages 2 and 3 are added.
        if (page > 1) {
            ASSERT_EQ(pdf.append_page(), page);
        }
        // The three texts differ only in their page number and count as one, so only page 1 is
        // told.
        ASSERT_TRUE(pdf.write_text(40, 700, lacking + " page " + std::to_string(page) + " of 3"));
        ASSERT_TRUE(pdf.write_text(40, 600, "Plate " + lacking));
    }
    // Ten texts differ by a letter, but only A, B and C get a note; the rest would repeat what is
    // known about the character.
    for (char record = 'A'; record <= 'J'; ++record)
        ASSERT_TRUE(pdf.write_text(40, 500, std::string("Name ") + record + " " + lacking));
    ASSERT_TRUE(pdf.write_text(40, 400, "\xE6\x96\x87")); // a character not told yet
    ASSERT_GE(pdf.set_font("Liberation Sans", 0, 12), 0);
    ASSERT_TRUE(pdf.write_text(40, 300, lacking)); // another font
    const auto warnings = close();
    ASSERT_EQ(warnings.size(), 7u);
    EXPECT_TRUE(holds(warnings[0], "page 1 of 3\"")) << warnings[0];
    EXPECT_TRUE(holds(warnings[1], "\"Plate ")) << warnings[1];
    EXPECT_TRUE(holds(warnings[2], "\"Name A ")) << warnings[2];
    EXPECT_TRUE(holds(warnings[4], "\"Name C ")) << warnings[4];
    EXPECT_TRUE(holds(warnings[5], "U+6587")) << warnings[5];
    EXPECT_TRUE(holds(warnings[6], "Liberation Sans")) << warnings[6];
}

TEST_F(FontsUnshown, ALongTextIsQuotedByItsBeginningAndALetterWiseWriteByTheWholeText)
{
    // The missing character comes after 5000 others, far behind the part that is quoted, and must
    // be told all the same.
    std::string long_text(5000, 'x');
    long_text += "\xE4\xB8\xAD";
    ASSERT_TRUE(pdf.write_text(40, 700, long_text));
    // Written letter by letter (as a stamp with a kern distance is), after check_text.
    const std::string word = "Ab\xE6\x96\x87";
    // The whole word is told here, so the single letters written next add no note of their own and
    // the total stays at two.
    pdf.check_text(word);
    for (const char* letter : {"A", "b", "\xE6\x96\x87"})
        ASSERT_TRUE(pdf.write_text(40, 600, letter));
    const auto warnings = close();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_LT(warnings[0].size(), 400u);
    // The quote holds the first 60 characters, then an ellipsis and the closing quotation mark.
    EXPECT_TRUE(holds(warnings[0], std::string(60, 'x') + "\xE2\x80\xA6\"")) << warnings[0];
    EXPECT_TRUE(holds(warnings[1], "\"" + word + "\"")) << warnings[1];
}

TEST_F(FontsUnshown, IgnorableCharactersAreNeitherDrawnNorMeasuredNorTold)
{
    // A soft hyphen, a zero-width joiner and a byte-order mark inside the word.
    const std::string marked = "\xEF\xBB\xBF" "Foto\xC2\xAD" "al\xE2\x80\x8D" "bum";
    EXPECT_DOUBLE_EQ(pdf.text_width(marked), pdf.text_width("Fotoalbum"));
    ASSERT_TRUE(pdf.write_text(40, 700, marked));
    EXPECT_TRUE(close().empty());
    // The text read back has none of the marks either, so the word can be found as it looks.
    EXPECT_EQ(fonts_test::lines_of(text_of_output()), std::vector<std::string>{"Fotoalbum"});
}

TEST_F(FontsUnshown, AParagraphNamesItsWholeTextAndLeavesOutItsTabs)
{
    const std::string text = "Sheet \xE4\xB8\xAD\tnotes\r\nsecond line";
    ASSERT_TRUE(pdf.write_paragraph(40, 700, 300, -1, engine::para_align::left, text)) << pdf.last_error();
    ASSERT_TRUE(pdf.write_paragraph(40, 500, 300, -1, engine::para_align::left, "plain words")) << pdf.last_error();
    const auto warnings = close();
    ASSERT_EQ(warnings.size(), 1u);
    // In the quote the tab becomes one blank and the \r\n becomes two, which keeps the note on one
    // line.
    EXPECT_TRUE(holds(warnings[0], "\"Sheet \xE4\xB8\xAD notes  second line\"")) << warnings[0];
    EXPECT_TRUE(holds(warnings[0], "U+4E2D")) << warnings[0];
    EXPECT_TRUE(holds(warnings[0], "its tab is left out")) << warnings[0];
    const auto lines = fonts_test::lines_of(text_of_output());
    // The first line contains the missing character, so only the lines after it are compared.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "second line");
    EXPECT_EQ(lines[2], "plain words");
}

} // namespace

TEST_F(FontsUnshown, ACombiningMarkTheFontLacksJoinsItsLetter)
{
    // Nimbus Sans has "é" but no combining acute accent: "e" and U+0301 print as "é".
    ASSERT_GE(pdf.set_font("Nimbus Sans", 0, 12), 0);
    const std::string decomposed = "Cafe\xCC\x81", composed = "Caf\xC3\xA9";
    // The width must come from the joined letter; measuring the mark by itself would add the
    // advance of a missing glyph.
    EXPECT_DOUBLE_EQ(pdf.text_width(decomposed), pdf.text_width(composed));
    ASSERT_TRUE(pdf.write_text(40, 700, decomposed));
    // A mark with no character of its own together with its letter is still told.
    ASSERT_TRUE(pdf.write_text(40, 600, "x\xCC\x81"));
    const auto warnings = close();
    // The only note is for the x, which has no joined form with this accent.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(holds(warnings[0], "\"x\xCC\x81\"")) << warnings[0];
    EXPECT_TRUE(holds(warnings[0], "(U+0301)")) << warnings[0];
    // The decomposed text comes back composed, as it was printed with the single glyph.
    EXPECT_EQ(fonts_test::lines_of(text_of_output()).front(), composed);
}

TEST_F(FontsUnshown, AFamilyThatIsNotInstalledIsToldWithTheFontInItsPlace)
{
    // An alias fontconfig resolves and the default font (no family) are no news.
    ASSERT_GE(pdf.set_font("Helvetica", 0, 12), 0);
    ASSERT_GE(pdf.set_font("", 0, 12), 0);
    // Choosing the same absent family three times still gives a single note.
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(pdf.set_font("No Such Family At All", 0, 12), 0);
    ASSERT_TRUE(pdf.write_text(40, 700, "fallback family"));
    const auto warnings = close();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(holds(warnings[0], "The font \"No Such Family At All\" is not installed: its texts are printed in "))
        << warnings[0];
}
