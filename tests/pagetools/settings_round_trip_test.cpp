// The page tools' settings tables: for each tool and a table of control states, the
// settings a run takes from the controls equal those read back from the step's record,
// both headless (the record through the table) and replayed into a fresh window.
#include <functional>

#include "page_tool_fixtures.h"
#include "common/record_values.h"
#include "core/program_state.h"
#include "pagetools/blank/blank_window.h"
#include "pagetools/combine/combine_window.h"
#include "pagetools/duplicate/duplicate_window.h"
#include "pagetools/opacity/opacity_window.h"
#include "pagetools/page/page_window.h"
#include "pagetools/rotate/rotate_window.h"
#include "pagetools/scale/scale_window.h"
#include "pagetools/scale/scale_writer.h"
#include "pagetools/split/split_window.h"
#include "pagetools/split/split_writer.h"
#include "pagetools/tile/tile_window.h"

namespace {

using namespace pagetools_test;

// Each tool with its record made public.
template <class tool>
class probe : public tool {
public:
    using tool::write_record;
};

// The settings a record gives without a window, as each tool reads its record.
pagetools::blank_settings from_record(const toolkit::script_record& r, const pagetools::blank_settings&)
{
    // The unnamed second parameter carries no values in; its type picks the overload when check()
    // passes the window's settings. What comes back is built from default settings and the record
    // alone.
    pagetools::blank_settings s;
    toolkit::settings_from_record(pagetools::blank_table(), r, s, core::pref_unit);
    return s;
}

pagetools::rotate_settings from_record(const toolkit::script_record& r, const pagetools::rotate_settings&)
{
    pagetools::rotate_settings s;
    toolkit::settings_from_record(pagetools::rotate_table(), r, s, core::pref_unit);
    return s;
}

pagetools::opacity_settings from_record(const toolkit::script_record& r, const pagetools::opacity_settings&)
{
    pagetools::opacity_settings s;
    toolkit::settings_from_record(pagetools::opacity_table(), r, s, core::pref_unit);
    return s;
}

pagetools::split_settings from_record(const toolkit::script_record& r, const pagetools::split_settings&)
{
    return pagetools::split_settings_from_record(r, core::pref_unit);
}

pagetools::scale_settings from_record(const toolkit::script_record& r, const pagetools::scale_settings&)
{
    pagetools::scale_settings s;
    // The unit is also a field of these settings, so it is filled in besides being passed on; left
    // out, it could make the comparison in check() fail although the lengths agree.
    s.pref_unit = core::pref_unit;
    toolkit::settings_from_record(pagetools::scale_table(), r, s, core::pref_unit);
    return s;
}

pagetools::duplicate_settings from_record(const toolkit::script_record& r, const pagetools::duplicate_settings&)
{
    pagetools::duplicate_settings s;
    toolkit::settings_from_record(pagetools::duplicate_table(), r, s, core::pref_unit);
    return s;
}

pagetools::tile_settings from_record(const toolkit::script_record& r, const pagetools::tile_settings&)
{
    pagetools::tile_settings s;
    toolkit::settings_from_record(pagetools::tile_table(), r, s, core::pref_unit);
    return s;
}

pagetools::page_settings from_record(const toolkit::script_record& r, const pagetools::page_settings&)
{
    pagetools::page_settings s;
    toolkit::settings_from_record(pagetools::page_table(), r, s, core::pref_unit);
    return s;
}

pagetools::combine_settings from_record(const toolkit::script_record& r, const pagetools::combine_settings&)
{
    pagetools::combine_settings s;
    toolkit::settings_from_record(pagetools::combine_table(), r, s, core::pref_unit);
    // The placing offsets count from the far edge as the window reads them: typed with "-" first.
    s.plx_far = r.value("plx").value_or(QString()).startsWith(u'-');
    // The text decides and not the number, because "-0.00" equals 0 once it is read. A missing
    // field gives an empty text and so counts from the near edge.
    s.ply_far = r.value("ply").value_or(QString()).startsWith(u'-');
    return s;
}

template <class tool>
struct controls_case {
    const char* name;
    std::function<void(tool&)> set; // what the user does in the window
};

// Holds the round trip itself in check(), so that a tool's test is little more than a table of
// control states.
class SettingsRoundTrip : public page_tool_test {
protected:
    void SetUp() override
    {
        page_tool_test::SetUp();
        // Set after the base set-up, so that it has the last word. Lengths typed without a unit
        // are millimetres in these tests, and from_record reads with the same global.
        core::pref_unit = "mm";
        core::default_font.clear();
    }

    // For each case: set the controls, take the settings, write the record and close the window;
    // then rebuild the settings from the line without a window, and again in a second window that
    // replays it. Last, the second window's own record has to match the first, which catches a
    // field that is read but written back differently.
    template <class tool>
    void check(const std::vector<controls_case<tool>>& cases)
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A case starts as if the user had opened the tool, whatever mode the replay of the
            // case before left.
            core::script_mode.clear();
            auto* w = open<probe<tool>>();
            c.set(*w);
            const auto from_controls = w->settings();
            toolkit::script_record record;
            w->write_record(record);
            // The text line and not the record object goes on from here, so writing and parsing
            // the line are tested too.
            const QString line = record.line();
            w->close();
            flush();

            // from_controls serves twice, as the overload's tag and as the expected value. The
            // line is shown on a failure, as it tells which field was lost.
            EXPECT_TRUE(from_record(toolkit::script_record::parse(line), from_controls) == from_controls)
                << line.toStdString();

            // The line is set up before the window opens, since opening is when it is taken in.
            replay(line);
            // Emptied so that the second window opens with the replayed controls and no files
            // waiting.
            core::input_files.clear();
            auto* replayed = open<probe<tool>>();
            EXPECT_TRUE(replayed->settings() == from_controls) << "replayed: " << line.toStdString();
            toolkit::script_record again;
            replayed->write_record(again);
            // record_by_value is applied to both lines, so they are matched by what they say and
            // not letter by letter.
            EXPECT_EQ(vexa_test::record_by_value(again.line()), vexa_test::record_by_value(line))
                << "a replay records what it read";
            replayed->close();
            flush();
        }
    }
};

TEST_F(SettingsRoundTrip, BlankPages)
{
    using w = pagetools::blank_page;
    // The type is named because a nested brace list gives the compiler nothing to deduce the tool
    // from. The first case changes nothing and so covers the defaults.
    check<w>({
        {"as it opens", [](w&) {}},
        {"beginning and end",
         [](w& t) {
        t.fblanks()->set_text("2");
        t.lblanks()->set_text("1");
         }},
        {"after listed pages",
         [](w& t) {
        t.ablanks()->set_text("1");
        t.pg_after()->set_text("3,5-7,L-1");
         }},
             {"every N and a multiple",
              [](w& t) {
        t.vblanks()->set_text("3");
        t.vpage()->set_text("2");
        t.mblanks()->set_text("4.9");
              }},
        {"words and signs",
         [](w& t) {
        // A word and a negative count: the case asks that controls, record and replay read them
        // alike, without fixing the value.
        t.fblanks()->set_text("x");
        t.lblanks()->set_text("-3");
         }},
        });
}

TEST_F(SettingsRoundTrip, DocumentPages)
{
    using w = pagetools::page;
    check<w>({
        {"as it opens", [](w&) {}},
        {"delete whole sheets",
         [](w& t) {
        // The button is pressed before its fields are filled, so that a handler run by the press
        // cannot wipe a text typed for the case.
        t.even_odd(5)->set_value(true);
        t.ex_pages()->set_text("2,5-7");
        t.back()->set_value(true);
         }},
        {"a centre-pin code", [](w& t) { t.ex_pages()->set_text("CP8+8"); }},
        {"interleave with the last page",
         [](w& t) {
        t.even_odd(4)->set_value(true);
        t.last_page()->set_value(true);
         }},
        {"calendar two at a time",
         [](w& t) {
        t.even_odd(7)->set_value(true);
        t.inter_pages()->set_text("2");
         }},
        {"black and colour", [](w& t) { t.even_odd(8)->set_value(true); }},
    });
}

TEST_F(SettingsRoundTrip, Combine)
{
    using w = pagetools::combine;
    // Names and paths are made up: the test writes no PDF, so the rows only have to travel through
    // the record.
    const auto two_files = [](w& t) {
        t.file_list()->add_row({"a.pdf", "/x/a.pdf"});
        t.file_list()->add_row({"b.pdf", "/x/b.pdf"});
    };
    // The cases hold two_files by reference, which works because check() runs them before this
    // test returns; a case kept for later would outlive it.
    check<w>({
        {"as it opens", [](w&) {}},
        {"blanks to a multiple",
         [&](w& t) {
        two_files(t);
        t.option("add_blank")->set_value(true);
        t.field("multiples")->set_text("4");
         }},
        {"a row with a gutter, reversed",
         [&](w& t) {
        two_files(t);
        t.option("join_hor")->set_value(true);
        t.field("gx")->set_text("-5.00"); // as the field shows it once left
        t.option("reverse")->set_value(true);
         }},
        {"placed at the top right, behind, on odd pages",
         [&](w& t) {
        two_files(t);
        t.option("place")->set_value(true);
        // The leading "-" turns on plx_far and ply_far, here for 10 mm in from the far edges. List
        // rows count from 0, so row 8 below is the ninth.
        t.field("plx")->set_text("-10.00");
        t.field("ply")->set_text("-10.00");
        t.align()->set_list_index(8);
        t.top_bottom()->set_list_index(1);
        t.field("scale_factor")->set_text("50");
        t.field("pages")->set_text("Odd");
         }},
        {"replacing a range",
         [&](w& t) {
        two_files(t);
        t.option("last_replace")->set_value(true);
        t.field("replace_page")->set_text("3-5");
         }},
    });
}

TEST_F(SettingsRoundTrip, RotateOrFlip)
{
    using w = pagetools::rotate;
    check<w>({
        {"as it opens", [](w&) {}},
        {"even pages by 270",
         [](w& t) {
        t.rot()->set_list_index(2);
        t.sides(1)->set_value(true);
         }},
        {"a page list",
         [](w& t) {
        t.sides(3)->set_value(true);
        t.ex_pages()->set_text("2,4-6");
         }},
             {"landscape", [](w& t) { t.sides(4)->set_value(true); }},
             {"flip top to bottom",
              [](w& t) {
        t.rotate_flip(1)->set_value(true);
        t.hor_ver(1)->set_value(true);
              }},
        });
}

TEST_F(SettingsRoundTrip, Opacity)
{
    using w = pagetools::opacity;
    check<w>({
        {"as it opens", [](w&) {}},
        {"the slider with Same Opacity", [](w& t) { t.stroke_opacity_slider()->set_value(40); }},
        {"apart, odd pages",
         [](w& t) {
        // Unlinked first, so that 30 and 70.5 can stand side by side.
        t.same_value()->set_value(false);
        t.stroke_opacity_value()->set_text("30");
        t.fill_opacity_value()->set_text("70.5");
        t.sides(0)->set_value(true);
         }},
        {"a page list and a word",
         [](w& t) {
        t.same_value()->set_value(false);
        t.fill_opacity_value()->set_text("abc");
        t.sides(3)->set_value(true);
        t.ex_pages()->set_text("1,5-7");
         }},
        });
}

TEST_F(SettingsRoundTrip, Split)
{
    using w = pagetools::split;
    // Replaces the parts list by the given texts. Old rows go first, because add_row appends, and
    // the count is written last from the same list, so that the two agree.
    const auto rows = [](w& t, const QStringList& texts) {
        t.parts()->delete_all_rows();
        for (const QString& row : texts)
            t.parts()->add_row(row);
        t.split_into()->set_text(QString::number(texts.size()));
    };
    check<w>({
        {"as it opens", [](w&) {}},
        {"three parts, one left out, right to left",
         [&](w& t) {
        t.split_into()->set_text("3");
        // A leading "-" marks a part that is left out, here the middle one.
        rows(t, {"1", "-1", "1"});
        t.direction(1)->set_value(true);
         }},
        {"percentages with a share",
         [&](w& t) {
        t.val_type_button(1)->set_value(true);
        // "?" is the part that takes what the others leave.
        rows(t, {"30", "?", "-20"});
        t.hor_ver(1)->set_value(true);
         }},
             {"lengths with overlap, margin and text",
              [&](w& t) {
        t.val_type_button(2)->set_value(true);
        rows(t, {"100", "?"});
        t.olap()->set_text("5");
        t.margin()->set_text("10");
        t.desc()->set_text("[page] [filename]");
        t.font_size()->set_text("12");
              }},
        {"lengths in points",
         [&](w& t) {
        t.val_type_button(2)->set_value(true);
        // The first length keeps its points although the program's unit is millimetres; "-?" is a
        // remainder that is left out.
        rows(t, {"144pt", "-?"});
         }},
        {"selected pages, others deleted",
         [](w& t) {
        t.sides(3)->set_value(true);
        t.pg_no()->set_text("2,4");
        t.ignore_other_pages()->set_value(true);
         }},
        {"a cover", [](w& t) { t.cover()->set_value(true); }},
        });
}

TEST_F(SettingsRoundTrip, Scale)
{
    using w = pagetools::scale;
    check<w>({
        {"as it opens", [](w&) {}},
        {"both sides, exact",
         [](w& t) {
        // No fitting box is ticked here, so that option stays as the window opens with it.
        t.s_width()->set_text("210");
        t.s_height()->set_text("297");
         }},
        {"maximum, stretched",
         [](w& t) {
        t.max()->set_value(true);
        t.stretch_size()->set_value(true);
         }},
             {"percentages",
              [](w& t) {
        t.Percentage()->set_value(true);
        t.p_width()->set_text("50");
        t.p_height()->set_text("75.5");
              }},
        {"repeated along the width",
         [](w& t) {
        t.s_width()->set_text("300");
        t.repeat_size()->set_value(true);
         }},
        {"a black border on chosen pages",
         [](w& t) {
        t.s_width()->set_text("200");
        t.s_height()->set_text("200");
        t.fill_color_picker()->set_list_index(1);
        t.sides(3)->set_value(true);
        t.pg_no()->set_text("1,3");
         }},
        {"a width in points", [](w& t) { t.s_width()->set_text("288pt"); }},
        {"a word as the width", [](w& t) { t.s_width()->set_text("abc"); }},
        });
}

// The one length reader: a length typed with "pt" is read in points, whatever the
// program's unit.
TEST_F(SettingsRoundTrip, LengthsTypedInPointsAreReadAsPoints)
{
    auto* s = open<pagetools::split>();
    // Two units besides the program's millimetres: 36 points stay 36, and one inch is 72.
    s->olap()->set_text("36pt");
    s->margin()->set_text("1in");
    // The rows are to be read as lengths, so this kind is chosen before they are added.
    s->val_type_button(2)->set_value(true);
    s->parts()->add_row("144pt");
    s->parts()->add_row("?");
    const pagetools::split_settings split = s->settings();
    EXPECT_DOUBLE_EQ(*split.olap, 36);
    EXPECT_DOUBLE_EQ(*split.margin, 72);
    // Also shows that the list held no rows of its own, since none were deleted before adding.
    ASSERT_EQ(split.parts.size(), 2u);
    EXPECT_DOUBLE_EQ(*split.parts[0].value, 144);
    // The "?" part gets the rest of the 792 points: 792 - 144 = 648.
    EXPECT_EQ(pagetools::split_part_sizes(split, 792), (QList<double>{144, 648}));

    auto* c = open<pagetools::scale>();
    c->s_width()->set_text("288pt");
    EXPECT_DOUBLE_EQ(*c->settings().s_width, 288);
}

TEST_F(SettingsRoundTrip, Duplicate)
{
    using w = pagetools::duplicate;
    // The last two cases type 2.9 and a word as the count; what matters is one reading by all
    // three ways, not which count results.
    check<w>({
        {"as it opens", [](w&) {}},
        {"listed pages page wise, others left out",
         [](w& t) {
        t.pg_no()->set_text("2,5-7");
        t.delete_others()->set_value(true);
        t.times()->set_text("3");
        t.page_wise()->set_value(true);
         }},
        {"a count that is no whole number", [](w& t) { t.times()->set_text("2.9"); }},
        {"a count that is no number", [](w& t) { t.times()->set_text("abc"); }},
    });
}

TEST_F(SettingsRoundTrip, Tile)
{
    using w = pagetools::tile;
    check<w>({
        {"as it opens", [](w&) {}},
        // Lengths as the fields show them once left (two decimals): a replay shows them so.
        {"A4 with info space, duplex, upright",
         [](w& t) {
        t.sh_wd()->set_text("210.00");
        t.sh_ht()->set_text("297.00");
        t.prt_wd()->set_text("190.50");
        t.prt_ht()->set_text("277.00");
        t.info_space()->set_text("10.00");
        t.duplex()->set_value(true);
        t.auto_rotate()->set_value(false);
         }},
        {"lengths in points and a negative overlap",
         [](w& t) {
        t.overlap()->set_text("-5.00");
        // 12 points are 4.2333 mm, which two decimals cannot hold, so a unit lost on the way would
        // show here.
        t.info_space()->set_text("12pt");
         }},
             {"no print size", [](w& t) { t.prt_wd()->set_text(""); }},
        });
}

} // namespace
