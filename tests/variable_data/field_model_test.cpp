// The field types, the list's headings per type and the list's editing.
#include "variable_data/field_model.h"

#include <gtest/gtest.h>

TEST(FieldModel, TypesInMenuOrder)
{
    const QStringList& t = vd::field_type_names();
    ASSERT_EQ(t.size(), 39);
    EXPECT_EQ(t.first(), "Next Page");
    EXPECT_EQ(t[3], "Text");
    EXPECT_EQ(t.last(), "TOYO");
    // The H_ prefix only marks a header field: field_kind drops it, so H_Text and Text share one
    // kind and is_header_field alone tells them apart.
    EXPECT_EQ(vd::field_kind("H_Text"), "Text");
    EXPECT_TRUE(vd::is_header_field("H_Text"));
    EXPECT_FALSE(vd::is_header_field("Text"));
}

TEST(FieldModel, HeadingsFollowTheSelectedType)
{
    EXPECT_EQ(vd::new_headings("mm").mid(0, 3), (QStringList{"Type", "X (mm)", "Y (mm)"}));
    const auto split = vd::headings_for("Text Split", "mm", "[", "]");
    ASSERT_TRUE(split);
    EXPECT_EQ(split->headings[1], "Bleed (mm)");
    const auto vertex = vd::headings_for("VERTEX", "in", "[", "]");
    EXPECT_EQ(vertex->headings.mid(1, 2), (QStringList{"Side", "Top"}));
    EXPECT_EQ(vd::headings_for("Rectangle", "mm", "[", "]")->headings,
              vd::headings_for("Tick", "mm", "[", "]")->headings);
    EXPECT_EQ(vd::headings_for("Code 39", "mm", "[", "]")->headings,
              vd::headings_for("EAN 13", "mm", "[", "]")->headings);
    // Some types have no headings of their own. The result is then empty, so it must be tested
    // before it is dereferenced.
    EXPECT_FALSE(vd::headings_for("L MARK", "mm", "[", "]"));
    EXPECT_EQ(vd::headings_for("Start Clip", "mm", "[", "]")->headings.size(), 11);
    EXPECT_EQ(vd::headings_for("Text Kern", "mm", "[", "]")->alignment, vd::second_alignment::horizontal);
    EXPECT_TRUE(vd::headings_for("QR Code", "mm", "[", "]")->barcode_hint);
    // The marker strings passed in are built into the hint, so "{" and "}" give {filename} here.
    EXPECT_EQ(vd::headings_for("PDF", "mm", "{", "}")->text_hint, "e.g. {filename}.pdf(1)");
    EXPECT_EQ(vd::headings_for("Text", "mm", "[", "]")->headings.size(), 12);
}

TEST(FieldModel, TypingCorrectsMenusAndSizes)
{
    vd::field_row r = {"Text Kern", "", "-5"};
    // For Text Kern the column edited picks which alignment comes back: column 1, empty here, sets
    // mtext_align and column 2, holding -5, sets vtext_align. The same -5 in a Text row sets none.
    EXPECT_EQ(vd::correct_cell(r, 1, "mm").mtext_align, 1);
    EXPECT_EQ(vd::correct_cell(r, 2, "mm").vtext_align, 2);
    r[0] = "Text";
    EXPECT_FALSE(vd::correct_cell(r, 2, "mm").vtext_align);
    // Column 5 drives the first number of column 9 and the rest of that cell is kept: a width of
    // 30 turns 10,2,1 into 8,2,1.
    for (const auto& [width, size] : {std::pair{"30", "8"}, {"40", "11"}, {"50", "14"}}) {
        vd::field_row ean = {"EAN 13", "", "", "", "", width, "", "", "", "10,2,1"};
        vd::correct_cell(ean, 5, "mm");
        EXPECT_EQ(ean[9], QString(size) + ",2,1");
    }
    vd::field_row dm = {"Data Matrix", "", "", "", "", "20", "30"};
    vd::correct_cell(dm, 5, "mm");
    // Typing column 5 overwrites a filled column 6, here 30 with 20, while an empty one stays
    // empty.
    EXPECT_EQ(dm[6], "20");
    dm[6] = "";
    dm[5] = "25";
    vd::correct_cell(dm, 5, "mm");
    EXPECT_EQ(dm[6], "");
}

TEST(FieldModel, MovingDeletingAndFonts)
{
    vd::field_list list;
    list.rows = {{"Text", "1"}, {"Text", "2"}, {"Text", "3"}};
    list.crow = 0;
    EXPECT_TRUE(list.move_down());
    // The selection follows the moved row: 1,2,3 becomes 2,1,3 with crow at 1. From the last row
    // move_down returns false.
    EXPECT_EQ(list.crow, 1);
    EXPECT_EQ(list.rows[1][1], "1");
    list.crow = 2;
    EXPECT_FALSE(list.move_down());
    EXPECT_TRUE(list.move_up());
    EXPECT_EQ(list.rows[1][1], "3");
    list.set_font("DejaVu Sans", "Bold", true);
    // With true as the last argument the row is left alone. It still has two cells, hence value(8)
    // rather than an index; the call with false lengthens it to reach cell 8.
    EXPECT_EQ(list.rows[1].value(8), "");
    list.set_font("DejaVu Sans", "Bold", false);
    EXPECT_EQ(list.rows[1][8], "DejaVu Sans*Bold");
    // The indexes count positions before anything is removed: from 2,3,1, taking 0 and 2 leaves 3.
    // The selection is then cleared to -1, from which move_up returns false.
    list.remove_rows({0, 2});
    ASSERT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.rows[0][1], "3");
    EXPECT_EQ(list.crow, -1);
    EXPECT_FALSE(list.move_up());
}

TEST(FieldModel, SelectingARowShowsItsEditor)
{
    const vd::field_selection s = vd::select_field({"H_QR Code", "", "", "", "", "", "", "", "Arial*Bold"}, "mm", "[",
                                                   "]");
    EXPECT_TRUE(s.header);
    EXPECT_EQ(s.type, "QR Code");
    EXPECT_EQ(s.stroke_label, "Barcode Color");
    EXPECT_EQ(s.fill_label, "Background");
    // Cell 8 is split at the star into family and style, the form set_font writes.
    EXPECT_EQ(s.font_family, "Arial");
    EXPECT_EQ(s.font_style, "Bold");
    EXPECT_EQ(s.text_hint, "e.g. ABC [Var. Field]");
    EXPECT_TRUE(vd::select_field({"Set Clip"}, "mm", "[", "]").marker_row);
    EXPECT_FALSE(vd::select_field({"H_Start Clip"}, "mm", "[", "]").marker_row);
    EXPECT_EQ(vd::alignment_code("Centre", "Top", vd::second_alignment::vertical), "CT");
    // With second_alignment::none the second word is ignored, so Right and Top give R, not RT.
    EXPECT_EQ(vd::alignment_code("Right", "Top", vd::second_alignment::none), "R");
}
