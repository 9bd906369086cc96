// Every help text has the shape a help window shows: headings, numbered items,
// CR LF line ends, and the captions and suffixes its tool names.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "dialogs/help_texts.h"

using dialogs::help_catalogue;

TEST(HelpTexts, EveryTextHasTheHelpForm)
{
    QSet<QString> names;
    ASSERT_EQ(help_catalogue().size(), 30);
    for (const auto& entry : help_catalogue()) {
        SCOPED_TRACE(entry.name.toStdString());
        EXPECT_FALSE(names.contains(entry.name));
        names.insert(entry.name);
        EXPECT_TRUE(entry.title.endsWith("- Help"));
        EXPECT_TRUE(entry.text.startsWith("USES :\r\n"));
        EXPECT_TRUE(entry.text.contains("HOW TO\r\n"));
        EXPECT_FALSE(entry.text.endsWith("\r\n"));
        EXPECT_FALSE(entry.text.contains('\t'));
        // No lone CR or LF: removing every CR LF leaves neither.
        QString rest = entry.text;
        rest.remove("\r\n");
        EXPECT_FALSE(rest.contains('\r'));
        EXPECT_FALSE(rest.contains('\n'));
        EXPECT_TRUE(entry.text_top == 14 || entry.text_top == 20);
    }
}

TEST(HelpTexts, ToolsFindTheirWindows)
{
    struct row {
        const char* tool;
        const char* window;
        const char* title;
        const char* names;
    };
    const row rows[] = {
        {"ups", "help_ups", "MULTIPLE COPIES - Help", "\"_ups\""},
        {"gang", "help_single", "SINGLE COPY - Help", "\"_single\""},
        {"single_copy", "help_single", "SINGLE COPY - Help", "Impose Single Copy"},
        {"split", "help_split", "SPLIT - Help", "with \"_split\" appended."},
        {"split", "help_split", "SPLIT - Help", "a \"Facing Page\" design into two parts for saddle-stitched"},
        {"split", "help_split", "SPLIT - Help", "(\"Parts\", \"Percentage\" or a value in mm)"},
        {"pdf_view", "help_variable_data", "VARIABLE DATA - Help", "Variable Data"},
        {"script", "help_script", "DEFAULTS - Help", "Execute Script"},
        {"centre_pin", "help_centre_pin", "CENTRE PIN & SECTIONS- Help", "NOTE :"},
        {"resize", "help_resize", "RESIZE - Help", "\u201C_resized\u201D"},
    };
    for (const row& r : rows) {
        const auto* entry = dialogs::help_for_tool(r.tool);
        ASSERT_NE(entry, nullptr) << r.tool;
        EXPECT_EQ(entry->name, r.window);
        EXPECT_EQ(entry->title, QString::fromUtf8(r.title));
        EXPECT_TRUE(entry->text.contains(QString::fromUtf8(r.names))) << r.tool;
    }
    // The album windows have no help of their own: their HELP does nothing.
    for (const char* tool : {"no_such_tool", "image_pdf", "jpeg_pdf"})
        EXPECT_EQ(dialogs::help_for_tool(tool), nullptr) << tool;
    EXPECT_TRUE(dialogs::find_help("help_blank_pdf")->closed_by.isEmpty());
    EXPECT_TRUE(dialogs::find_help("help_labels")->text.contains("\r\n\r\n 6. "));
}

TEST(HelpTexts, NumberingFollowsEachTextsForm)
{
    const QString ups = dialogs::find_help("help_ups")->text;
    EXPECT_TRUE(ups.contains("\r\n 1.  Making several copies"));
    EXPECT_TRUE(ups.contains("\r\n16. The output PDF file"));
    EXPECT_TRUE(ups.endsWith("appended. "));
    const QString combine = dialogs::find_help("help_combine")->text;
    EXPECT_TRUE(combine.contains("\r\n  1.  Putting two"));
    EXPECT_TRUE(combine.contains("\r\n 10.  Putting the second PDF in place") ||
                combine.contains("\r\n10.  Putting the second PDF in place"));
}

// Each text numbers its items as its own form says: two-digit numbers at the left
// margin, the blanks after the full stop and the indent of further lines item by item.
TEST(HelpTexts, ItemNumbersAndIndentsFollowEachText)
{
    struct row {
        const char* window;
        const char* item; // the start of an item's first line
        int indent;       // blanks before its second line; -1: not looked at
    };
    const row rows[] = {
        {"help_combine", "10.  Putting the second PDF in place", -1},
        {"help_scale", "10. Drop", -1},
        {"help_scale", "11. The output", -1},
        {"help_add_text", "10. With \"Right,Left\"", -1},
        {"help_add_text", "12. The output", -1},
        {"help_ups", " 7.  With a mixed layout", 5},
        {"help_ups", " 8. Tick \"Duplex\"", -1},
        {"help_ups", " 9.  Tick \"Auto Rotate\"", -1},
        {"help_ups", "10. Tick \"Head-Head\"", 5},
        {"help_ups", "11. Tick \"Work & Turn\"", 6},
        {"help_centre_pin", "10.Drop", -1},
        {"help_centre_pin", "11.The output", -1},
        {"help_single", " 3.  Choose \"Repeat On\"", -1},
        {"help_single", " 4. Clear", -1},
        {"help_single", " 5.  Give the number", -1},
        {"help_single", "12.  Tick \"Cut Marks\"", -1},
        {"help_single", "13. Drop", -1},
        {"help_split", " 3. When the first page", 5},
        {"help_split", " 4.  Choose the kind", 6},
        {"help_split", " 9. The output", -1},
        {"help_split", "      \"1,1\" gives", -1},
        {"help_split", "            \"1,1,1\" three", -1},
        {"help_split", "            \"1,2,1\" three", -1},
        {"help_join", "    For example", -1},
        {"help_join", " 5.  Give the gutter", -1},
        {"help_join", " 8. Drop", 6},
        {"help_tile", " 3. Tick or untick \"Duplex\"", -1},
        {"help_tile", " 4.  Tick or untick", -1},
        // Paragraphs and examples inside an item go on at their own indent.
        {"help_single", "     For a saddle stitched", 5},
        {"help_single", "     For a section sewn", 5},
        {"help_ss_perfect", "     Note :", 5},
        {"help_join", "    For example", 9},
        // The page tool's options stand at four blanks, the split forms at eight and
        // their examples at twelve.
        {"help_page", "    a) \"Even Pages\"", -1},
        {"help_page", "    c) \"Reverse Pages\"", 7},
        {"help_page", "       The same option reorders", -1},
        {"help_page", "        1. a page count", 12},
        {"help_page", "            \"S2\" gives", -1},
        {"help_page", " 2. Drop", 4},
        // The information tool's list, one letter a line at five blanks, the last one's
        // further lines at nine.
        {"help_pdf_info", " 2. The tool lists:", 5},
        {"help_pdf_info", "     a) the page count", 5},
        {"help_pdf_info", "     b) the page size", 5},
        {"help_pdf_info", "     c) the rotation", 5},
        {"help_pdf_info", "     d) the size of every page", 5},
        {"help_pdf_info", "     e) with \"Bounding Box\"", 9},
        {"help_pdf_info", " 3. Click \"View Page\"", -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.window) + " / " + r.item);
        const QStringList lines = dialogs::find_help(r.window)->text.split("\r\n");
        qsizetype at = -1;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(QString::fromUtf8(r.item)))
                at = i;
        ASSERT_GE(at, 0);
        if (r.indent < 0)
            continue;
        ASSERT_LT(at + 1, lines.size());
        const QString next = lines[at + 1];
        EXPECT_EQ(next.size() - next.trimmed().size(), r.indent) << next.toStdString();
    }
}

// A quoted caption, input or suffix is read as one piece: no line break falls
// between its quotation marks.
TEST(HelpTexts, NoQuotationIsBrokenAcrossLines)
{
    for (const auto& entry : help_catalogue()) {
        for (const QString& line : entry.text.split("\r\n")) {
            SCOPED_TRACE(entry.name.toStdString() + ": " + line.toStdString());
            EXPECT_EQ(line.count('"') % 2, 0);
            EXPECT_EQ(line.count(QChar(0x201C)), line.count(QChar(0x201D)));
        }
    }
}

// The words the help text of `window` puts between the quotation marks `quoted` matches,
// in their order.
static void expect_quoted(const char* window, const QRegularExpression& quoted, const QStringList& expected)
{
    SCOPED_TRACE(window);
    const QString flat = dialogs::find_help(window)->text.split("\r\n").join(' ').simplified();
    QStringList found;
    for (auto it = quoted.globalMatch(flat); it.hasNext();)
        found << it.next().captured(1);
    EXPECT_EQ(found, expected) << found.join(" | ").toStdString();
}

// The words a text puts in quotation marks, in their order: the captions its tool
// window shows, the inputs and units it may be given, the modules it points to and
// the output's suffix; nothing else is quoted.
TEST(HelpTexts, QuotedWordsOfEachText)
{
    struct row {
        const char* window;
        QStringList quoted;
    };
    const row rows[] = {
        {"help_ups",
         {"mm", "cm", "in", "Custom", "Auto Sheet Size", "Hor.", "Ver.", "Centre Page", "Equal Margins",
          "Mixed Layout", "Flip Back Side", "Duplex", "Auto Rotate", "Head-Head", "Work & Turn", "Work & Tumble",
          "Cut Marks", "Top Color Strip", "Impose Pages", "_ups"}},
        {"help_single",
         {"IMPOSE", "Single Copy", "IMPOSE", "Single Copy", "mm", "cm", "in", "Repeat On", "Page Wise",
          "Column Wise", "Row Wise", "Cut & Stack", "Custom", "Auto Sheet Size", "Fit to Page", "Hor.", "Ver.",
          "Centre Page", "Equal Margins", "Duplex", "Auto Rotate", "Cut Marks", "Impose Single Copy", "_single"}},
        {"help_centre_pin", {"SCALE", "RESIZE", "8x16,1x8+4,1x8", "Centre", "Scale", "Impose Pages", "_imposed"}},
        {"help_ss_perfect",
         {"Saddle Stitch", "Section Sewed Perfect", "8x16,1x8+4,1x8", "Horizontal", "Vertical",
          "Saddle Stitch to Perfect", "Section Sewed Perfect to Perfect"}},
        {"help_tile", {"mm", "cm", "in", "Duplex", "Auto Rotate", "Info Space", "Tile Pages", "_tile"}},
        {"help_page",
         {"Even Pages", "Odd Pages", "Reverse Pages", "Interleave", "Select Pages", "1,5-7,10", "1,3,2,4",
          "Delete Pages", "Split into N files", "30", "1-20,35-60,70-80", "Sn", "S2", "S3", "Calendar Order",
          "Extract PDF"}},
        {"help_resize",
         {"Extend Bleed as PDF", "Extend Bleed as JPEG", "Set Size", "Crop Page", "PDF_VIEW", "Set Size",
          "Right,Left", "Bottom,Top", "Resize Pages"}},
        {"help_scale",
         {"Maximum", "Minimum", "Stretch to Size", "Stretch to Size", "Repeat to size", "Increase to Exact size",
          "Crop to Exact Size", "Stretch to Size", "Increase to Exact size", "Crop to Exact Size", "Stretch to Size",
          "Maximum", "Minimum"}},
    };
    static const QRegularExpression quoted("\"([^\"]+)\"");
    for (const row& r : rows)
        expect_quoted(r.window, quoted, r.quoted);
}

// The words a text puts in typographic quotation marks: the drop box or list as its
// window captions it, and the suffix its tool writes.
TEST(HelpTexts, TypographicQuotedWordsOfEachText)
{
    struct row {
        const char* window;
        QStringList quoted;
    };
    const row rows[] = {
        {"help_add_text", {"Add Text", "_text"}},
        {"help_combine", {"Files to combine", "_combined"}},
        {"help_resize", {"_resized"}},
        {"help_scale", {"Scale Pages", "_scaled"}},
    };
    static const QRegularExpression quoted(QStringLiteral("\u201C([^\u201D]+)\u201D"));
    for (const row& r : rows)
        expect_quoted(r.window, quoted, r.quoted);
}

// In the catalogue's texts an item's further lines, and the lists and notes inside
// it, stand under the item's text; a closing note's lines start at the left edge.
TEST(HelpTexts, FurtherLinesStandUnderTheItemsText)
{
    static const QRegularExpression item("^ *[0-9]+\\. +(?=\\S)");
    for (const char* window :
         {"help_defaults", "help_signature", "help_duplicate", "help_rotate", "help_ss_perfect", "help_script",
          "help_shapes", "help_opacity", "help_variable_data", "help_blank_pdf", "help_data_generator",
          "help_manual", "help_album_defaults", "help_optimize_pdf", "help_labels"}) {
        qsizetype column = -1; // where the text of the item in hand begins
        for (const QString& line : dialogs::find_help(window)->text.split("\r\n")) {
            SCOPED_TRACE(std::string(window) + ": " + line.toStdString());
            const QString heading = line.trimmed();
            if (heading == "USES :" || heading == "HOW TO" || heading == "NOTE :") {
                column = heading == "NOTE :" ? 0 : -1;
                continue;
            }
            if (const auto m = item.match(line); m.hasMatch()) {
                column = m.capturedLength();
                continue;
            }
            if (line.isEmpty())
                continue;
            ASSERT_GE(column, 0);
            EXPECT_EQ(line.size() - QString(line).remove(QRegularExpression("^ +")).size(), column);
        }
    }
}
