// Texts a user types that the font cannot show as typed, replayed through run_script in every
// tool that prints user text: the output is written and sound, and the step's warnings say
// which text and which characters, once per run and text, not once per page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "rendered_pages.h"
#include "run_script_home.h"

namespace {

using vexa_test::run_command;

std::vector<std::string> lines_starting(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < output.size()) {
        std::size_t j = output.find('\n', i);
        if (j == std::string::npos)
            j = output.size();
        if (output.compare(i, prefix.size(), prefix) == 0)
            out.push_back(output.substr(i + prefix.size(), j - i - prefix.size()));
        i = j + 1;
    }
    return out;
}

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

const std::string lacking = "\xE4\xB8\xAD"; // U+4E2D, in none of the fonts the tests use

class UserText : public vexa_test::run_script_home<> {
protected:
    struct run_result {
        int exit_code = -1;
        std::vector<std::string> warnings, outputs;
        std::string output;
    };
    // Replays a one-step script (its bytes as given) on a fresh input.
    run_result replay(const std::string& step, const std::string& input_name = "in.pdf")
    {
        const std::string input = (dir_.path() / input_name).string();
        tools_test::write_square_pages(input, 4);
        const std::string script = (dir_.path() / "s.sts").string();
        std::ofstream(script, std::ios::binary) << step << "\r\n";
        const auto r = run_command({RUN_SCRIPT, script, input});
        return {r.exit_code, lines_starting(r.output, "warning: "), lines_starting(r.output, "output: "), r.output};
    }
    // The output is one readable PDF with its fonts embedded.
    static void expect_sound(const run_result& r)
    {
        EXPECT_EQ(r.exit_code, 0) << r.output;
        ASSERT_EQ(r.outputs.size(), 1u) << r.output;
        const auto check = run_command({"qpdf", "--check", r.outputs[0]});
        EXPECT_EQ(check.exit_code, 0) << check.output;
        const auto fonts = run_command({"pdffonts", r.outputs[0]});
        EXPECT_TRUE(holds(fonts.output, "Identity-H       yes yes yes")) << fonts.output;
    }
};

TEST_F(UserText, AddTextTellsWhatOfItsTextDoesNotPrintAsTypedOncePerRun)
{
    struct text_case {
        const char* what;
        std::string prefix;
        std::vector<std::string> told; // parts of the one warning; empty: none
        std::string printed;           // the first page's text as extracted; empty: not checked
    };
    const std::vector<text_case> cases = {
        {"Latin and Greek", "Folio Gr\xC3\xBC\xC3\x9F" "e \xCE\xBA\xCE\xB1\xCE\xBB\xCE\xB7 ", {},
         "Folio Gr\xC3\xBC\xC3\x9F" "e \xCE\xBA\xCE\xB1\xCE\xBB\xCE\xB7 1"},
        {"a decomposed accent", "Cafe\xCC\x81 ", {}, "Caf\xC3\xA9 1"},
        {"a soft hyphen", "Foto\xC2\xAD" "album ", {}, "Fotoalbum 1"},
        {"an empty prefix", "", {}, "1"},
        {"Chinese", "Job " + lacking + " ", {"\"Job " + lacking + " 1\"", "(U+4E2D)", "no glyph"}, ""},
        {"an emoji", "OK \xF0\x9F\xA6\x84 ", {"(U+1F984)"}, ""},
        {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", {"(U+05E9)", "right-to-left"}, ""},
        {"a tab", "Job\t7 ", {"its tab is left out"}, "Job7 1"},
        {"a control character", "Job\x07 ", {"control character U+0007"}, ""},
        {"bytes that are not UTF-8", "Job \xFF ", {"U+FFFD", "not valid UTF-8"}, ""},
        {"an unpaired surrogate", "Job \xED\xA0\x80 ", {"U+FFFD"}, ""},
        {"5,000 characters", std::string(5000, 'x') + lacking, {"\xE2\x80\xA6\"", "(U+4E2D)"}, ""},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.what);
        const run_result r = replay("add_text\r\nfield~1|p_x~20.00mm|p_y~15.00mm|prefix_text~" + c.prefix + "|");
        expect_sound(r);
        if (r.outputs.empty())
            continue;
        if (c.told.empty()) {
            EXPECT_TRUE(r.warnings.empty()) << r.output;
        } else {
            ASSERT_EQ(r.warnings.size(), 1u) << "once for the four pages\n" << r.output;
            EXPECT_LT(r.warnings[0].size(), 500u);
            for (const std::string& part : c.told)
                EXPECT_TRUE(holds(r.warnings[0], part)) << r.warnings[0] << "\nlacks: " << part;
        }
        if (!c.printed.empty()) {
            const auto text = run_command({"pdftotext", "-f", "1", "-l", "1", "-enc", "UTF-8", r.outputs[0], "-"});
            EXPECT_TRUE(holds(text.output, c.printed)) << text.output;
        }
    }
}

TEST_F(UserText, ALineSpacedLetterByLetterKeepsAnAccentWithItsLetterAndIsToldAsAWhole)
{
    // A kern distance writes the line letter by letter; the decomposed accent stays with its
    // "e" (and prints as the font's "é"), and the line is named once, whole.
    const run_result r = replay("add_text\r\nfield~1|p_x~20.00mm|p_y~15.00mm|p_kern~5mm|prefix_text~Cafe\xCC\x81 " +
                                lacking + "|");
    expect_sound(r);
    ASSERT_EQ(r.warnings.size(), 1u) << r.output;
    EXPECT_TRUE(holds(r.warnings[0], "The text \"Cafe\xCC\x81 " + lacking + "1\"")) << r.warnings[0];
    EXPECT_FALSE(holds(r.warnings[0], "U+0301")) << r.warnings[0];
    const auto text = run_command({"pdftotext", "-f", "1", "-l", "1", "-raw", "-enc", "UTF-8", r.outputs[0], "-"});
    EXPECT_TRUE(holds(text.output, "C a f \xC3\xA9")) << text.output;
}

TEST_F(UserText, EveryToolThatPrintsADescriptionTellsOfItsText)
{
    struct tool_case {
        const char* step;
        std::vector<std::string> texts; // the texts the warnings quote, in order
        std::vector<std::string> also;  // the run's other warnings, after them (a part of each)
    };
    const std::string job = "Job " + lacking, plate = "Plate " + lacking;
    const std::vector<tool_case> cases = {
        // No plate is chosen: the plate line's colour patches, which would cover the copies
        // at the automatic sheet's foot, are left out and told, and so is the line, which
        // stands off the page.
        {"ups\r\nauto~1|columns~2|rows~2|job_desc~Job \xE4\xB8\xAD|plate_desc~Plate \xE4\xB8\xAD|",
         {job, plate},
         {"The colour patches are left out", "The plate description does not print"}},
        {"single_copy\r\nsh_wd~460.00mm|sh_ht~330.00mm|prt_wd~450.00mm|prt_ht~320.00mm|job_desc~Job \xE4\xB8\xAD|",
         {job}},
        {"gang\r\nsh_wd~480.00mm|sh_ht~330.00mm|prt_wd~470.00mm|prt_ht~320.00mm|job_desc~Job \xE4\xB8\xAD|", {job}},
        {"centre_pin\r\nthick~0.13|cut_marks~1|desc~Job \xE4\xB8\xAD|", {job + "     Section : 1   Sheet : 1"}},
        {"split\r\nhor_ver~1,0|parts~1,1|desc~Job \xE4\xB8\xAD|", {job}},
        {"resize\r\ndesc~Job \xE4\xB8\xAD|", {job}},
    };
    for (const tool_case& c : cases) {
        SCOPED_TRACE(c.step);
        const run_result r = replay(c.step);
        expect_sound(r);
        ASSERT_EQ(r.warnings.size(), c.texts.size() + c.also.size()) << r.output;
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_TRUE(holds(r.warnings[i], "The text \"" + c.texts[i] + "\"")) << r.warnings[i];
            EXPECT_TRUE(holds(r.warnings[i], "(U+4E2D)")) << r.warnings[i];
        }
        for (std::size_t i = 0; i < c.also.size(); ++i)
            EXPECT_TRUE(holds(r.warnings[c.texts.size() + i], c.also[i])) << r.warnings[c.texts.size() + i];
    }
}

TEST_F(UserText, WithNoFontAtAllTheTextIsToldAsNotPrinted)
{
    // A font configuration that knows no fonts, for the child process only.
    const auto conf = dir_.path() / "fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (dir_.path() / "no_fonts").string()
                        << "</dir><cachedir>" << (dir_.path() / "font_cache").string() << "</cachedir></fontconfig>\n";
    const QByteArray saved = qgetenv("FONTCONFIG_FILE");
    qputenv("FONTCONFIG_FILE", QByteArray::fromStdString(conf.string()));
    const run_result r = replay("add_text\r\nfield~1|p_x~20.00mm|p_y~15.00mm|prefix_text~Folio |");
    if (saved.isNull())
        qunsetenv("FONTCONFIG_FILE");
    else
        qputenv("FONTCONFIG_FILE", saved);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    ASSERT_EQ(r.warnings.size(), 2u) << r.output;
    EXPECT_TRUE(holds(r.warnings[0], "No TrueType or OpenType font is installed")) << r.warnings[0];
    EXPECT_TRUE(holds(r.warnings[1], "The text \"Folio 1\" and every later text without a font are not printed"))
        << r.warnings[1];
}

} // namespace
