// Every help text has the shape a help window shows: headings, numbered items,
// CR LF line ends, and the captions and suffixes its tool names.
#include <gtest/gtest.h>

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
        {"split", "help_split", "SPLIT - Help", "\"_vsplit\""},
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
    EXPECT_TRUE(ups.contains("\r\n16.  The output PDF file"));
    EXPECT_TRUE(ups.endsWith("appended. "));
    const QString combine = dialogs::find_help("help_combine")->text;
    EXPECT_TRUE(combine.contains("\r\n  1.  Putting two"));
    EXPECT_TRUE(combine.contains("\r\n 10.  Putting the second PDF in place") ||
                combine.contains("\r\n10.  Putting the second PDF in place"));
}
