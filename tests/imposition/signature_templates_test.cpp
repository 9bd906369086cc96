// The folding-template library, the template file and the join list.
#include "imposition/common/page_groups.h"
#include "imposition/signature/signature_templates.h"

#include <gtest/gtest.h>

using namespace imposition;

TEST(signature_templates, library_text_and_menu)
{
    const QString text = signature_library_text();
    EXPECT_EQ(text.size(), 2462);
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 114);
    const QStringList rows = signature_menu_rows();
    ASSERT_EQ(rows.size(), 25);
    EXPECT_EQ(rows[0], "Custom");
    EXPECT_EQ(rows[1], "8 Portrait");
    EXPECT_EQ(rows[5], "16 Portrait");
    EXPECT_EQ(rows[24], "8 Spreads (1up FB)");
    for (const signature_template& t : signature_library()) {
        const QStringList h = t.header.split(u' ');
        ASSERT_EQ(h.size(), 7) << t.name.toStdString();
        EXPECT_EQ(t.sides.size(), h[0].toInt()) << t.name.toStdString();
        for (const QString& side : t.sides)
            EXPECT_EQ(signature_cells(side).size(), h[1].toInt() * h[2].toInt()) << t.name.toStdString();
    }
    EXPECT_FALSE(library_template(0));
    EXPECT_FALSE(library_template(25));
    EXPECT_EQ(library_template(5)->name, "16 Portrait");
}

TEST(signature_templates, quarter_turns)
{
    struct row {
        int menu_row;
        bool quarter;
    };
    for (const row r : {row{1, true}, row{2, false}, row{5, false}, row{22, true}, row{18, false}}) {
        const auto t = library_template(r.menu_row);
        EXPECT_EQ(template_turns_quarter(t->sides.join(u'\n')), r.quarter) << t->name.toStdString();
    }
    EXPECT_TRUE(template_turns_quarter("1r90 2"));
}

TEST(signature_templates, cells)
{
    struct row {
        const char* text;
        int page, turn;
    };
    const row rows[] = {{"8", 8, 0},     {"5R180", 5, 180}, {"5r180", 5, 180},   {"1R270", 1, 270},
                        {"4R90", 4, 90}, {"3R45", 3, 0},    {"3R", 3, 0},        {"0", 0, 0},
                        {"", 0, 0},      {"x5", 0, 0},      {"7R90R180", 7, 90}, {"-2", 0, 0},
                        // Read by their leading number: a sign, a fraction cut off.
                        {"+5", 5, 0},    {"6.9", 6, 0},     {"2R+90", 2, 90},    {"2R270.5", 2, 270},
                        {"-0.5", 0, 0},  {".5", 0, 0}};
    for (const row& r : rows) {
        const signature_cell_text c = read_signature_cell(r.text);
        EXPECT_EQ(c.page, r.page) << r.text;
        EXPECT_EQ(placed_turn(c), r.turn) << r.text;
    }
    EXPECT_EQ(signature_cells("1  2").size(), 3); // two blanks give an empty cell
    EXPECT_EQ(signature_side_lines("a\r\nb\rc\n\nd\n"), (QStringList{"a", "b", "c", "d"}));
}

TEST(signature_templates, template_file_round_trip)
{
    const QString text = template_file_text("custom_signature", "2 2 2 8 0 0 0",
                                            "\n 1R270  4 R90 8R270 5 r90\r\n3R270 2R90 6R270 7R90");
    EXPECT_EQ(text, QStringLiteral("name~custom_signature\r\n2 2 2 8 0 0 0\r\n1R270 4 R90 8R270 5R90\r3R270 2R90 6R270 "
                                   "7R90\r\n")
                        .replace(QStringLiteral("4 R90"), QStringLiteral("4R90")));
    const auto t = read_template_file(text);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "custom_signature");
    EXPECT_EQ(t->header, "2 2 2 8 0 0 0");
    EXPECT_EQ(t->sides, (QStringList{"1R270 4R90 8R270 5R90", "3R270 2R90 6R270 7R90"}));
    EXPECT_FALSE(read_template_file("name~only one line"));
    // Every line after the header is page order, empty lines after the first one included;
    // the file's last line end adds none.
    const struct {
        const char* file;
        QStringList sides;
    } reads[] = {
        {"name~a\r\n2 1 2 4 0 0 0\r\n1 2\r\r\n", {"1 2", ""}},
        {"name~a\r\n2 1 2 4 0 0 0\r\n\r\n1 2\r\n\r\n3 4", {"1 2", "", "3 4"}},
        {"name~a\r\n2 1 2 4 0 0 0\r\n1 2\r3 4\r\n", {"1 2", "3 4"}},
    };
    for (const auto& r : reads) {
        const auto read = read_template_file(r.file);
        ASSERT_TRUE(read) << r.file;
        EXPECT_EQ(read->sides, r.sides) << r.file;
    }
}

TEST(signature_templates, join_list)
{
    const auto t = library_template(1);
    const QString list = template_join_list(2, 2, 2, t->sides.join(u'\n'));
    EXPECT_EQ(list, "1R270,4R90,^,8R270,5R90;3R270,2R90,^,6R270,7R90...");
    EXPECT_EQ(template_join_list(1, 2, 1, "1 2R180"), "1,^,2R180...");
    EXPECT_EQ(template_join_list(0, 2, 2, "1 2 3 4"), "...");
    EXPECT_EQ(template_join_list(1, 2, 2, "1 2"), "1,2,^,,...");
    EXPECT_EQ(template_join_list(1, 1, 2, "5 R90"), "5,R90...");
    // Only blanks, tabs and line ends are trimmed: a no-break space or a form feed at
    // either end of a line belongs to its cell.
    EXPECT_EQ(template_join_list(1, 1, 2, QString::fromUtf8("5 6\u00a0")), QString::fromUtf8("5,6\u00a0..."));
    EXPECT_EQ(template_join_list(1, 1, 2, "\f5 6"), "\f5,6...");
    // Rows and sides without cells keep their separators.
    EXPECT_EQ(template_join_list(1, 3, 0, "1 2"), ",^,^...");
    EXPECT_EQ(template_join_list(2, 0, 2, "1 2\n3 4"), ";...");

    // The join tool reads the list back as the template lays the pages out: each side a
    // group, its rows parted, every page turned as the template turns it.
    const page_group_plan plan = build_page_groups(list, 16);
    ASSERT_TRUE(plan.ok()) << plan.error.toStdString();
    ASSERT_EQ(plan.groups.size(), 4u);
    using k = group_item_kind;
    const page_group side3{
        {k::page, 9, 270}, {k::page, 12, 90}, {k::row_break, 0, 0}, {k::page, 16, 270}, {k::page, 13, 90}};
    EXPECT_EQ(plan.groups[2], side3);
}
