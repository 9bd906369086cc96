/*
 * Writes an n-up window out as one line of `key~value|` items and opens a second window from such
 * a line to see the same state come back. record_of gives the line; replay puts one into a step
 * file, leaves core::fin standing on it and opens a window in script mode. Presets, script
 * variables and the preferred unit are core globals, so the tests set them before the window that
 * uses them opens. A round trip closes and flushes the first window before the replay.
 */
#include "ups_test_util.h"

#include <QFile>

#include "core/color_pickers.h"
#include "imposition/nup/nup_settings.h"

using imposition::ups;
using ups_test::ups_window_test;

namespace {

class ups_record_test : public ups_window_test {
protected:
    QString record_of(ups* w)
    {
        toolkit::script_record r;
        w->write_record_for_test(r);
        return r.line(w->tool().record_end);
    }

    /// Opens a window that replays `line` as a script step would.
    ups* replay(const QString& line)
    {
        const QString path = QString::fromStdString((data / "step.sts").string());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("ups\r\n" + line + "\r\n").toUtf8());
        // Closing writes out the buffered bytes before the stream below opens the same path.
        f.close();
        core::fin = core::text_file_stream::open_read(path);
        // Taking the tool's word here leaves the stream at the item line, which the opening window
        // then reads.
        EXPECT_EQ(core::fin->read_line(), "ups");
        core::script_mode = "r";
        ups* w = open_ups();
        // Script mode is a program-wide setting, so it ends as soon as the window is open.
        core::script_mode.clear();
        return w;
    }
};

} // namespace

TEST_F(ups_record_test, a_fresh_window_writes_all_65_items_with_lengths_in_their_unit)
{
    ups* w = open_ups();
    EXPECT_EQ(toolkit::record_keys(imposition::nup_table()).size(), 65);
    // Only numeric lengths carry a unit: an empty field stays bare, as in `spine~`, and so do
    // counts, ticks and menu rows.
    EXPECT_EQ(record_of(w),
              "plate_names~0|set_names~0|unit~0|auto~0|sh_wd~320.00mm|sh_ht~475.00mm|prt_wd~310.00mm|"
              "prt_ht~450.00mm|flexible_height~0|bleed~0.00mm|fold_h~0|fold_v~0|bleed_length~1.00mm|"
              "bleed_offset~1.00mm|spine~|cut_color_picker~1|cut_mark_color~0 0 0 1|job_color_picker~0|"
              "job_color~None|rows~|columns~|fit_page~0|c_hor~0|c_ver~0|equal_margins~0|scale_x~|scale_y~|"
              "percent~0|xg~|yg~|left_margin~|bottom_margin~|r_mark~0|r_offset~3.00mm|top_strip~0|plate_desc~|"
              "plate_desc_size~36|job_desc~|job_location~0|job_desc_size~10|mixed~0|flip_back~0|auto_rotate~1|"
              "head~0|rotate_alternate~0|turn~0|tumble~0|duplex~1|fill_blanks~0|cg~|cut_marks~1|inner~0|rect~0|"
              "circle~0|lmark~0|toyo~0|opa_dia~4.00mm|s_margin~3.00mm|t_margin~12.50mm|w_margin~2.00mm|"
              "place_template~1|sheet_outline~0|side_lay~0|sheet_centre~0|align_gripper~0|");
}

// Settings whose handlers fight the order of the line: automatic sheet size
// (needs the rows and columns that follow it), flexible height (copies the
// sheet over the print area), rectangle marks (counts, not lengths), a hand-typed
// colour and descriptions holding the record's own separators.
TEST_F(ups_record_test, a_replayed_record_gives_back_every_recorded_value)
{
    core::plate_names = {"SM52"};
    core::plate_settings = {preset("SM52", {"type", "plate", "pref_unit", "mm", "pl_wd", "1030", "pl_ht", "790"})};
    ups* w = open_ups();
    // Row 0 is "None", so the single preset is row 1.
    w->plate_names()->set_list_index(1);
    w->rows()->set_text("2");
    w->columns()->set_text("3");
    w->auto_()->set_value(true);
    w->box("rect")->set_value(true);
    // Typed after the "rect" tick, because choosing a mark type writes defaults into the mark
    // fields.
    w->field("w_margin")->set_text("1.50");
    w->box("flexible_height")->set_value(true);
    w->field("prt_ht")->set_text("Auto");
    w->field("cut_mark_color")->set_text("0 1 1 0");
    w->job_desc()->set_text("Job | [filename] ~ [date]\nups\ncontinue");
    w->plate_desc()->set_text("Plate~t");
    // The plate preset ticks this box, so the replay must restore the untick after the plate item
    // has had its effect.
    w->box("side_lay")->set_value(false);
    w->box("turn")->set_value(true);
    w->box("c_hor")->set_value(true);
    w->field("xg")->set_text("4.00");
    const QString recorded = record_of(w);
    // A step is read line by line, so a raw line break in the job text would cut the record in
    // two.
    EXPECT_FALSE(recorded.contains('\n'));
    w->close();
    flush();

    ups* again = replay(recorded);
    EXPECT_EQ(record_of(again), recorded);
    EXPECT_TRUE(again->auto_()->value());
    EXPECT_EQ(again->job_desc()->text(), "Job | [filename] ~ [date]\nups\ncontinue");
    EXPECT_EQ(again->field("s_margin")->text(), "4");
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
}

TEST_F(ups_record_test, a_replayed_unit_converts_once_and_lengths_keep_their_size_in_any_unit)
{
    ups* w = open_ups();
    w->sh_wd()->set_text("300");
    const QString recorded = record_of(w);
    w->close();
    flush();

    core::pref_unit = "in";
    ups* again = replay(recorded);
    // The record holds 300mm, and 300 / 25.4 = 11.811023622047.
    EXPECT_EQ(again->sh_wd()->text(), "11.811023622047") << "300 mm itself, not rounded to 0.01 in";
    again->close();
    flush();

    core::pref_unit = "mm";
    // The bare 100 is taken in millimetres, then row 2 of the unit menu turns it into inches: 100
    // / 25.4 = 3.937007874016. Converting twice would give about 0.155.
    ups* converted = replay("sh_wd~100|unit~2|");
    EXPECT_EQ(core::pref_unit, "in");
    EXPECT_EQ(converted->sh_wd()->text(), "3.937007874016");
    EXPECT_EQ(converted->unit()->list_index(), 0);
}

TEST_F(ups_record_test, items_are_matched_by_key_and_odd_values_are_safe)
{
    core::sheet_names = {"A", "B"};
    core::sheet_settings = {preset("A", {"type", "sheet", "pref_unit", "mm", "sh_wd", "200"}),
                            preset("B", {"type", "sheet", "pref_unit", "mm", "sh_wd", "250"})};
    core::script_var_names = {"n"};
    core::script_var_values = {"7"};
    // Letter case in a key is ignored but a trailing blank is not, so "SH_WD" is applied and
    // "sh_ht " is passed over. `{n}` takes the script variable's value 7, and an unknown variable
    // leaves the field empty.
    ups* w = replay("SH_WD~321|sh_ht ~999|foo~1|set_names~99|duplex~yes|rows~{n}|columns~{missing}|"
                    "cut_color_picker~11|cut_mark_color~0 1 1 0|job_color_picker~-1|");
    EXPECT_EQ(w->sh_wd()->text(), "321");
    EXPECT_EQ(w->sh_ht()->text(), "475.00");
    EXPECT_EQ(w->set_names()->text(), "A"); // no row 99: the item is passed over
    EXPECT_FALSE(w->box("duplex")->value());
    EXPECT_EQ(w->rows()->text(), "7");
    EXPECT_EQ(w->columns()->text(), "");
    EXPECT_EQ(w->field("cut_mark_color")->text(), "0 1 1 0");
    EXPECT_EQ(w->menu("job_color_picker")->list_index(), -1);
    w->close();
    flush();

    // 2.7 is cut to row 2, which is "B" because "Custom" is row 0.
    ups* second = replay("set_names~2.7|");
    EXPECT_EQ(second->sh_wd()->text(), "250.00"); // the preset's "250mm" in the window's unit
}

// A tick of "Auto Sheet Size" that the counts of the step cannot carry is dropped, and
// the step says so.
TEST_F(ups_record_test, a_replayed_auto_size_without_counts_above_0_is_told)
{
    toolkit::step_warnings().clear();
    // The tick stands before the counts it depends on, so it can be judged only once they are
    // known.
    ups* w = replay("auto~1|rows~2|columns~0|");
    EXPECT_FALSE(w->auto_()->value());
    ASSERT_EQ(toolkit::step_warnings().size(), 1);
    EXPECT_EQ(toolkit::step_warnings()[0].text, "Rows and Columns should be more than 0");
    w->close();
    flush();

    toolkit::step_warnings().clear();
    replay("auto~1|rows~2|columns~3|");
    EXPECT_TRUE(toolkit::step_warnings().isEmpty());
}

TEST(nup_script, lengths_take_their_unit_and_rows_read_as_whole_numbers)
{
    EXPECT_EQ(toolkit::recorded_length("320.00", "mm"), "320.00mm");
    EXPECT_EQ(toolkit::recorded_length("-0.50", "in"), "-0.50in");
    // Text that is not a plain number is recorded as it stands, including a length that already
    // names its unit.
    for (const char* kept : {"", "Auto", "max", "M5", "12mm"})
        EXPECT_EQ(toolkit::recorded_length(kept, "mm"), kept);
    EXPECT_EQ(toolkit::parse_row("2.7"), 2);
    EXPECT_EQ(toolkit::parse_row("x"), 0);
    EXPECT_EQ(toolkit::parse_row("-1"), -1);
    EXPECT_NE(toolkit::find_setting(imposition::nup_table(), "SH_WD"), nullptr);
    EXPECT_EQ(toolkit::find_setting(imposition::nup_table(), "sh_wd "), nullptr);
}
