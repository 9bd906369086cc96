// The n-up tool's settings table: what a run reads of the window and what a replayed
// record gives are the same settings.
#include "ups_test_util.h"

#include "imposition/nup/nup_settings.h"

using imposition::nup_settings;
using imposition::ups;
using ups_test::ups_window_test;

namespace {

// Drives the n-up window as a user would and checks the settings that come out of it. A table of
// cases lists control changes; these are applied to a newly opened window, whose settings are then
// read twice, once directly and once by way of the script record written as text and parsed back.
// The two results must be equal. A second test pins exact values, since a round trip alone would
// not notice both routes misreading a field alike.
struct change {
    const char* control;
    const char* value; // a field's text, "1"/"0" for a box, a row for a menu
};

struct round_trip_case {
    const char* name;
    const char* unit;
    // Applied in the order listed; an empty list tests the window as it opens.
    std::vector<change> changes;
};

// Sets a control as a user would, its handlers running.
void apply(ups* w, const change& c)
{
    const QString name = QLatin1String(c.control), value = QLatin1String(c.value);
    // The control's type decides how the value is read. Any text but "1" clears a box, and a menu
    // value that is not a number becomes row 0 through toInt, without a failure. An unknown name
    // fails the test but lets it run on.
    if (auto* field = w->find<ui::text_field>(name))
        field->set_text(value);
    else if (auto* box = w->find<ui::check_box>(name))
        box->set_value(value == "1");
    else if (auto* menu = w->find<ui::popup_menu>(name))
        menu->set_list_index(value.toInt());
    else
        ADD_FAILURE() << "no control " << c.control;
}

class nup_settings_test : public ups_window_test {};

} // namespace

TEST_F(nup_settings_test, controls_to_record_to_settings_equals_controls_to_settings)
{
    const round_trip_case cases[] = {
        {"fresh window", "mm", {}},
        {"grid", "mm", {{"columns", "2"}, {"rows", "3"}, {"xg", "5"}, {"yg", "10"}, {"fit_page", "1"}}},
        // "0" is not empty, nor is a word: neither means "as many as fit".
        {"typed counts", "mm", {{"columns", "0"}, {"rows", "abc"}, {"scale_x", "50"}, {"percent", "1"}}},
        {"fractions and lengths",
         "mm",
         {{"columns", "2.5"}, {"scale_x", "120"}, {"left_margin", "abc"}, {"bottom_margin", "-4"}, {"cg", "12pt"}}},
        {"rectangle marks are counts",
         "mm",
         {{"rect", "1"}, {"s_margin", "4"}, {"t_margin", "6"}, {"w_margin", "1.5"}}},
        {"circle marks", "mm", {{"circle", "1"}, {"opa_dia", "5"}, {"s_margin", "3mm"}}},
        {"descriptions",
         "mm",
         {{"job_desc", "[filename] | ~ x"},
          {"job_desc_size", "12"},
          {"job_location", "1"},
          {"job_color_picker", "2"},
          {"plate_desc", "Plate [page]"},
          {"plate_desc_size", "8.5"}}},
        {"cut marks",
         "mm",
         {{"bleed", "3"},
          {"bleed_length", "5"},
          {"bleed_offset", "-1"},
          {"spine", "2"},
          {"fold_h", "2"},
          {"fold_v", "1.7"},
          {"inner", "1"},
          {"cut_color_picker", "3"}}},
        {"work and turn", "mm", {{"turn", "1"}, {"cg", "10"}, {"fill_blanks", "1"}, {"head", "1"}}},
        {"sheet marks",
         "mm",
         {{"sheet_outline", "1"},
          {"r_mark", "1"},
          {"r_offset", "5"},
          {"top_strip", "1"},
          {"side_lay", "1"},
          {"mixed", "1"},
          {"auto_rotate", "0"},
          {"duplex", "0"},
          {"place_template", "0"}}},
        {"automatic sheet", "mm", {{"rows", "2"}, {"columns", "3"}, {"auto", "1"}}},
        {"inches", "in", {{"sh_wd", "12.5"}, {"prt_wd", "12"}, {"xg", ".25"}, {"scale_y", "3"}}},
    };
    for (const round_trip_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the window opens, and used again below to read the record, so both routes
        // work in the same unit.
        core::pref_unit = c.unit;
        ups* w = open_ups();
        for (const change& ch : c.changes)
            apply(w, ch);
        const nup_settings from_controls = w->settings();

        toolkit::script_record record;
        w->write_record_for_test(record);
        // The count is the same for the untouched window as for the busiest case, so the record
        // also carries controls left alone. A change in what is recorded must change this number.
        EXPECT_EQ(record.items().size(), 65);
        nup_settings from_record;
        // What the record does not carry: the program-wide values and the plate's sizes.
        from_record.unit = from_controls.unit;
        from_record.tolerance = from_controls.tolerance;
        from_record.default_font = from_controls.default_font;
        from_record.pl_x = from_controls.pl_x;
        from_record.pl_y = from_controls.pl_y;
        from_record.pl_o = from_controls.pl_o;
        from_record.pl_g = from_controls.pl_g;
        // Going through line() and parse() tests the written text too: the job description holding
        // "|" and "~" has to come back intact.
        toolkit::settings_from_record(imposition::nup_table(), toolkit::script_record::parse(record.line()),
                                      from_record, core::pref_unit);
        // Compares whole structs, so a setting that is neither recorded nor copied above fails
        // here once a case moves it off its default.
        EXPECT_TRUE(from_record == from_controls) << record.line().toStdString();
        w->close();
        flush();
    }
}

// The values a writer tells apart by their text are told apart by their type.
TEST_F(nup_settings_test, empty_fields_words_and_counts_keep_their_meaning)
{
    ups* w = open_ups();
    for (const change& ch : std::vector<change>{{"columns", "0"},
                                                {"rows", ""},
                                                {"left_margin", "abc"},
                                                {"bottom_margin", "-4"},
                                                {"rect", "1"},
                                                {"s_margin", "4"},
                                                {"scale_x", "12pt"}})
        apply(w, ch);
    const nup_settings s = w->settings();
    EXPECT_EQ(s.columns, 0.0);
    // Empty text gives no value, whereas the typed "0" above gives a real zero.
    EXPECT_EQ(s.rows, std::nullopt);
    EXPECT_EQ(s.left_margin, 0.0);
    // 4 mm is 4 * 72 / 25.4 = 11.3386 points, kept to two decimals as 11.34. The sign survives
    // only in the signed twin.
    EXPECT_DOUBLE_EQ(*s.bottom_margin, 11.34);
    EXPECT_DOUBLE_EQ(*s.bottom_margin_signed, -11.34);
    // With rectangle marks on, the same typed 4 is read both as a count and as a length.
    EXPECT_EQ(s.s_marks, 4);
    EXPECT_DOUBLE_EQ(*s.s_margin, 11.34);
    EXPECT_EQ(s.scale_x, 12.0);
    // The "pt" suffix overrides the millimetre unit: 12 mm would have given 34.02.
    EXPECT_DOUBLE_EQ(*s.scale_x_pt, 12.0);
    EXPECT_EQ(s.scale_y, std::nullopt);
    EXPECT_EQ(s.scale_y_pt, std::nullopt);
}
