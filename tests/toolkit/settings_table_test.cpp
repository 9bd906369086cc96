// The settings table: one list of a tool's settings drives its controls, its typed
// settings and its script record.
#include <gtest/gtest.h>

#include "common/window_test.h"
#include "core/units.h"
#include "toolkit/settings_table.h"

namespace {

// Tests a settings table: a list of rows, each tying a record key and a control name to a member
// of a plain settings struct, with a kind that says how its text is read and written. The same
// rows serve each direction, from controls to settings, from controls or settings to a script
// record, and from a record back to settings or controls. Two small windows supply the controls,
// and row names must match control names for a value to travel. Lengths are held in points,
// rounded to two decimals, unless a kind keeps the window's unit. An unset optional stands for an
// empty field.
struct sample_settings {
    bool outline = false;
    bool odd = false;
    int plate = 0;
    QString colour;
    QString title;
    std::optional<std::int64_t> copies;
    std::optional<double> opacity;
    std::optional<double> width;  // points
    std::optional<double> offset; // points, signed
};

// The order of the rows is the order of the keys in a record line, so moving a row changes the
// record strings the tests expect.
const toolkit::settings_table<sample_settings>& sample_table()
{
    using k = toolkit::setting_kind;
    using s = sample_settings;
    // A function-local static is built once, so the returned reference stays valid for every
    // caller. In the "odd" row the trailing 0 picks member 0 of the "sides" radio group: the flag
    // is true while that button is selected, and false while member 1 is.
    static const toolkit::settings_table<s> table = {
        {"outline", "outline", k::check, &s::outline},
        {"odd", "sides", k::radio, &s::odd, 0},
        {"plate", "plate", k::menu_row, &s::plate},
        {"colour", "colour", k::menu_text, &s::colour},
        {"title", "title", k::text, &s::title},
        {"copies", "copies", k::count, &s::copies},
        {"opacity", "opacity", k::number, &s::opacity},
        {"width", "width", k::length, &s::width},
        {"offset", "offset", k::signed_length, &s::offset},
    };
    return table;
}

// Has one control, or one radio group, for each row of the sample table. It opens with Even
// selected, so "odd" reads false and is recorded as 0 until a test selects the other button.
class sample_window : public ui::window {
public:
    sample_window()
    {
        using ui::kind;
        using ui::record;
        build({.title = "Sample", .width = 400, .height = 300},
              {
                  record(kind::check_box, "outline", 10, 10, 100, 20).caption("Outline"),
                  record(kind::radio_button, "sides", 10, 40, 100, 20).member(0).caption("Odd"),
                  record(kind::radio_button, "sides", 120, 40, 100, 20).member(1).caption("Even").selected(1),
                  record(kind::popup_menu, "plate", 10, 70, 100, 24).items({"None", "A", "B"}).selected(0),
                  record(kind::popup_menu, "colour", 120, 70, 100, 24).items({"Black", "Cyan"}).selected(0),
                  record(kind::text_field, "title", 10, 100, 200, 22),
                  record(kind::text_field, "copies", 10, 130, 100, 22),
                  record(kind::text_field, "opacity", 120, 130, 100, 22),
                  record(kind::text_field, "width", 10, 160, 100, 22),
                  record(kind::text_field, "offset", 120, 160, 100, 22),
              });
    }
};

// Fixture for the tests that open windows; those that only parse text or convert settings use
// plain TEST and need none.
class SettingsTable : public window_test {};

} // namespace

TEST(SettingsTableParsing, LengthsCountsAndNumbers)
{
    // An empty `points` means that the text holds no length at all, which is different from a
    // length of 0.
    struct length_case {
        const char* text;
        const char* unit;
        bool keep_sign;
        std::optional<double> points;
    };
    // A unit in the text wins over the one passed in: "320.00mm" with "in" is still 320 / 25.4 *
    // 72 = 907.09. A bare number takes the passed unit, and without `keep_sign` a minus is
    // dropped, so "-3" mm gives 8.5.
    const length_case cases[] = {
        {"320", "mm", false, 907.09},     {"320.00mm", "in", false, 907.09},
        {"12pt", "mm", false, 12.0},      {"1in", "mm", false, 72.0},
        {"-3", "mm", false, 8.5},         {"-3", "mm", true, -8.5},
        {"", "mm", false, std::nullopt},  {"Auto", "mm", false, std::nullopt},
        {"?", "mm", false, std::nullopt}, {".5", "in", false, 36.0},
    };
    for (const length_case& c : cases) {
        const auto got = toolkit::parse_length(c.text, c.unit, c.keep_sign);
        // ASSERT stops the test on a mismatch, so the expected value below is sure to be set
        // whenever `got` is.
        ASSERT_EQ(got.has_value(), c.points.has_value()) << c.text;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.points) << c.text << " " << c.unit;
        }
    }
    // Counts are cut toward zero, not rounded: 3.9 gives 3 and -2.5 gives -2.
    EXPECT_EQ(toolkit::parse_count("3.9"), 3);
    EXPECT_EQ(toolkit::parse_count("-2.5"), -2);
    EXPECT_EQ(toolkit::parse_count("abc"), std::nullopt);
    // An exponent far too large to represent must still yield a count, here the 1 in front of it,
    // and not an overflow or an empty result.
    EXPECT_EQ(toolkit::parse_count("1e99999999999999999999"), 1);
    EXPECT_EQ(toolkit::parse_number("50%"), 50.0);
    EXPECT_EQ(toolkit::parse_number(""), std::nullopt);
    EXPECT_EQ(toolkit::recorded_length("320.00", "mm"), "320.00mm");
    // The unit is added to a bare number only; a word is recorded as typed.
    EXPECT_EQ(toolkit::recorded_length("Auto", "mm"), "Auto");
}

TEST_F(SettingsTable, ControlsRecordAndSettingsAgree)
{
    auto* w = open<sample_window>();
    w->check_box("outline")->set_value(true);
    w->popup("plate")->set_list_index(2);
    w->popup("colour")->set_list_index(1);
    // The bar in the title is also the separator between record entries, so this text checks that
    // it is escaped on the way out and restored on the way in.
    w->text_field("title")->set_text("Job | 1");
    w->text_field("copies")->set_text("12");
    w->text_field("opacity")->set_text("");
    w->text_field("width")->set_text("210.00");
    w->text_field("offset")->set_text("-2");

    sample_settings from_controls;
    // The unit applies to the bare lengths: 210 mm is 210 / 25.4 * 72 = 595.28 points, and -2 mm
    // is -5.67 because the offset row keeps its sign.
    toolkit::read_controls(*w, sample_table(), from_controls, "mm");
    EXPECT_TRUE(from_controls.outline);
    EXPECT_FALSE(from_controls.odd);
    EXPECT_EQ(from_controls.plate, 2);
    EXPECT_EQ(from_controls.colour, "Cyan");
    EXPECT_EQ(from_controls.title, "Job | 1");
    EXPECT_EQ(from_controls.copies, 12);
    EXPECT_EQ(from_controls.opacity, std::nullopt);
    EXPECT_DOUBLE_EQ(*from_controls.width, 595.28);
    EXPECT_DOUBLE_EQ(*from_controls.offset, -5.67);

    // The record of the controls keeps each text as it stands, lengths with their unit.
    const toolkit::script_record record = toolkit::record_from_controls(*w, sample_table(), "mm");
    // A popup read by row gives its index (2) and one read by text gives its caption (Cyan). The
    // title's bar becomes "~p", and the empty opacity keeps its key with nothing after it.
    EXPECT_EQ(record.line(),
              "outline~1|odd~0|plate~2|colour~Cyan|title~Job ~p 1|copies~12|opacity~|width~210.00mm|offset~-2mm");

    // Read back in another unit, the record gives the same settings.
    sample_settings from_record;
    // Passing "in" proves that the recorded units are used: had "210.00mm" been taken as inches,
    // the width would be 15120 points.
    toolkit::settings_from_record(sample_table(), toolkit::script_record::parse(record.line()), from_record, "in");
    EXPECT_EQ(from_record.title, "Job | 1");
    EXPECT_EQ(from_record.copies, 12);
    EXPECT_DOUBLE_EQ(*from_record.width, 595.28);
    EXPECT_DOUBLE_EQ(*from_record.offset, -5.67);

    // A fresh window set from the record shows what was recorded.
    auto* replay = open<sample_window>();
    // The result counts the rows applied, the one with an empty text included: nine keys in the
    // record, nine rows in the table.
    EXPECT_EQ(toolkit::apply_to_controls(*replay, sample_table(), toolkit::script_record::parse(record.line())), 9);
    EXPECT_TRUE(replay->check_box("outline")->value());
    EXPECT_EQ(replay->popup("plate")->list_index(), 2);
    // The field takes the recorded text with its unit, not the bare "210.00" typed in the first
    // window.
    EXPECT_EQ(replay->text_field("width")->text(), "210.00mm");
    EXPECT_EQ(replay->text_field("title")->text(), "Job | 1");
}

// Without controls there is no typed text to keep, so lengths are formatted from points with two
// decimals: -8.5 / 72 * 25.4 = -2.9986, written as -3.00mm. A plate of -1 is written as it is, and
// unset optionals and empty strings leave an empty value.
TEST(SettingsTableRecord, TypedSettingsWriteTheirRecord)
{
    sample_settings s;
    s.outline = true;
    s.plate = -1;
    s.copies = 4;
    s.width = 907.09;
    s.offset = -8.5;
    const toolkit::script_record record = toolkit::record_from_settings(sample_table(), s, "mm");
    EXPECT_EQ(record.line(),
              "outline~1|odd~0|plate~-1|colour~|title~|copies~4|opacity~|width~320.00mm|offset~-3.00mm");
}

namespace {

// Filled from the sample window's fields under other keys, which shows that a record key and its
// control's name are independent.
struct margin_settings {
    std::optional<double> columns;     // typed_number
    std::optional<double> margin;      // typed_length, points
    std::optional<double> size;        // unit_number, in the window's unit
    std::optional<std::int64_t> marks; // second reading of "margin"
};

const toolkit::settings_table<margin_settings>& margin_table()
{
    using k = toolkit::setting_kind;
    using s = margin_settings;
    // Two rows share the key "margin" and the field "width". The one marked as second reading
    // fills another member from the same text, and must not add a second "margin" to the record.
    static const toolkit::settings_table<s> table = {
        {"columns", "copies", k::typed_number, &s::columns},
        {"margin", "width", k::typed_length, &s::margin},
        {"margin", "width", k::count, &s::marks, ui::no_index, 0, toolkit::reading::second},
        {"size", "offset", k::unit_number, &s::size},
    };
    return table;
}

// Each value is the position of its flag in the set, with -1 for a set where nothing is selected.
// Reordering the members would change what a record's flags mean.
enum class side : int { none = -1, odd, even, all };

// A type of the tool's own, made from its text.
struct pair_of {
    int a = 0, b = 0;
    bool operator==(const pair_of&) const = default;
};
// Never fails: a missing or non-numeric part becomes 0, so "3" gives {3, 0} and an empty text
// gives {0, 0}.
pair_of pair_from(const QString& text)
{
    const QStringList parts = text.split('x');
    return {parts.value(0).toInt(), parts.value(1).toInt()};
}
// Must stay the inverse of `pair_from`, so that a recorded pair such as "3x4" reads back equal.
QString pair_text(const pair_of& p)
{
    return QString::number(p.a) + "x" + QString::number(p.b);
}

struct set_settings {
    side sides = side::all;      // radio set, every flag applied
    int order = 0;               // check-box set, flags
    side picked = side::odd;     // radio set, only "1" flags applied
    std::optional<double> size;  // empty: none; a word: 0
    std::optional<double> share; // likewise, a number
    pair_of pair;
};

const toolkit::settings_table<set_settings>& set_table()
{
    using k = toolkit::setting_kind;
    using s = set_settings;
    // A flags row covers a whole group, hence `no_index`, and its last number is the count of
    // members. Enum members go through `choice`, the tool's own type through `converted` with its
    // two functions, while the int is bound directly.
    static const toolkit::settings_table<s> table = {
        {"sides", "sides", k::flags, toolkit::choice<&s::sides>(), ui::no_index, 3},
        {"order", "order", k::flags, &s::order, ui::no_index, 2},
        {"picked", "picked", k::flag_picks, toolkit::choice<&s::picked>(), ui::no_index, 3},
        {"size", "size", k::signed_length_or_zero, &s::size},
        {"share", "share", k::number_or_zero, &s::share},
        {"pair", "pair", k::text, toolkit::converted<&s::pair, pair_from, pair_text>()},
    };
    return table;
}

// The first read in the test relies on this opening state: flags 0,0,1 for sides, 1,0 for order
// and 1,0,0 for picked, with the three text fields empty.
class set_window : public ui::window {
public:
    set_window()
    {
        using ui::kind;
        using ui::record;
        build({.title = "Sets", .width = 400, .height = 300},
              {
                  record(kind::radio_button, "sides", 10, 10, 80, 20).member(0).caption("Odd"),
                  record(kind::radio_button, "sides", 100, 10, 80, 20).member(1).caption("Even"),
                  record(kind::radio_button, "sides", 190, 10, 80, 20).member(2).caption("All").selected(1),
                  record(kind::check_box, "order", 10, 40, 80, 20).member(0).caption("L-R").ticked(),
                  record(kind::check_box, "order", 100, 40, 80, 20).member(1).caption("R-L"),
                  record(kind::radio_button, "picked", 10, 70, 80, 20).member(0).caption("A").selected(1),
                  record(kind::radio_button, "picked", 100, 70, 80, 20).member(1).caption("B"),
                  record(kind::radio_button, "picked", 190, 70, 80, 20).member(2).caption("C"),
                  record(kind::text_field, "size", 10, 100, 100, 22),
                  record(kind::text_field, "share", 120, 100, 100, 22),
                  record(kind::text_field, "pair", 230, 100, 100, 22),
              });
    }
};

} // namespace

TEST(SettingsTableKinds, TypedKindsTellAnEmptyFieldFromAWordAndUnitNumbersStayInTheirUnit)
{
    struct row {
        const char* text;
        std::optional<double> columns, margin, size;
        std::optional<std::int64_t> marks;
    };
    // The typed kinds turn "abc" into 0, while the unit number and the count stay unset. For "2.5"
    // the margin is converted to 7.09 points, the size stays 2.5 and the count is cut to 2. "-3"
    // loses its sign in the margin alone.
    const row rows[] = {
        {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"abc", 0.0, 0.0, std::nullopt, std::nullopt},
        {"0", 0.0, 0.0, 0.0, 0},
        {"2.5", 2.5, 7.09, 2.5, 2},
        {"12pt", 12.0, 12.0, 12.0, 12},
        {"-3", -3.0, 8.5, -3.0, -3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        // One `arg` call replaces every %1, so the three keys carry the same text and the kinds
        // can be compared on it.
        const QString line = QStringLiteral("columns~%1|margin~%1|size~%1|").arg(r.text);
        // Fresh settings for each row, so that a value left from the row before cannot pass for
        // one just read.
        margin_settings s;
        toolkit::settings_from_record(margin_table(), toolkit::script_record::parse(line), s, "mm");
        EXPECT_EQ(s.columns, r.columns);
        EXPECT_EQ(s.margin.has_value(), r.margin.has_value());
        if (s.margin && r.margin) {
            EXPECT_DOUBLE_EQ(*s.margin, *r.margin);
        }
        EXPECT_EQ(s.size, r.size);
        EXPECT_EQ(s.marks, r.marks);
    }
}

TEST_F(SettingsTable, ASecondReadingIsReadButNeitherRecordedNorApplied)
{
    auto* w = open<sample_window>();
    w->text_field("copies")->set_text("3");
    w->text_field("width")->set_text("5");
    w->text_field("offset")->set_text("4");
    margin_settings s;
    toolkit::read_controls(*w, margin_table(), s, "mm");
    EXPECT_EQ(s.columns, 3.0);
    EXPECT_DOUBLE_EQ(*s.margin, 14.17);
    EXPECT_EQ(s.marks, 5);
    EXPECT_EQ(s.size, 4.0);
    // The size is recorded with its unit although its setting stays a bare 4.0, and "margin"
    // appears once despite its two rows.
    EXPECT_EQ(toolkit::record_from_controls(*w, margin_table(), "mm").line(), "columns~3|margin~5mm|size~4mm");
    EXPECT_EQ(toolkit::record_keys(margin_table()), (QStringList{"columns", "margin", "size"}));
    ASSERT_NE(toolkit::find_setting(margin_table(), "MARGIN"), nullptr);
    // The lookup ignores case and returns the main reading of "margin", not the count that shares
    // its key.
    EXPECT_EQ(toolkit::find_setting(margin_table(), "MARGIN")->kind, toolkit::setting_kind::typed_length);
    EXPECT_EQ(toolkit::find_setting(margin_table(), "marks"), nullptr); // no such key
    auto* replay = open<sample_window>();
    // "marks" is the name of a struct member and not a record key, so its entry is passed over and
    // the result is 1.
    EXPECT_EQ(toolkit::apply_to_controls(*replay, margin_table(), toolkit::script_record::parse("margin~7mm|marks~9|")),
              1);
    EXPECT_EQ(replay->text_field("width")->text(), "7mm");
}

TEST_F(SettingsTable, SetsEnumsAndTypesOfTheToolsOwn)
{
    auto* w = open<set_window>();
    set_settings s;
    toolkit::read_controls(*w, set_table(), s, "mm");
    EXPECT_EQ(s.sides, side::all);
    // L-R opens ticked, so the set reads as position 0.
    EXPECT_EQ(s.order, 0);
    EXPECT_EQ(s.picked, side::odd);
    EXPECT_EQ(s.size, std::nullopt) << "an empty field is no size";
    EXPECT_EQ(s.share, std::nullopt);

    w->radio_button("sides", 1)->set_value(true);
    // Both boxes are set so that exactly one flag is on: 0,1 reads as 1.
    w->check_box("order", 0)->set_value(false);
    w->check_box("order", 1)->set_value(true);
    w->text_field("size")->set_text("abc");
    w->text_field("share")->set_text("?");
    w->text_field("pair")->set_text("3x4");
    // Reads into the same struct again, so the expectations below also show that earlier values,
    // such as the unset size, are replaced.
    toolkit::read_controls(*w, set_table(), s, "mm");
    EXPECT_EQ(s.sides, side::even);
    EXPECT_EQ(s.order, 1);
    EXPECT_EQ(s.size, 0.0) << "a word is a size of 0";
    EXPECT_EQ(s.share, 0.0);
    EXPECT_EQ(s.pair, (pair_of{3, 4}));

    toolkit::script_record texts;
    toolkit::add_control_texts(*w, set_table(), texts);
    EXPECT_EQ(texts.line(), "sides~0,1,0|order~0,1|picked~1,0,0|size~abc|share~?|pair~3x4");

    // "flags" applies every flag; "flag_picks" only the ones that select.
    w->text_field("size")->set_text("-12pt");
    const auto cleared = toolkit::script_record::parse("sides~0,0,0|picked~0,0,0");
    // Counts rows found in the record, not controls changed: "picked" counts although its zeros
    // alter nothing.
    EXPECT_EQ(toolkit::apply_to_controls(*w, set_table(), cleared), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(w->radio_button("sides", i)->value()) << i;
    // With no "1" among its flags, "picked" keeps the button it had, whereas "sides" was cleared
    // and now reads as `none`.
    EXPECT_TRUE(w->radio_button("picked", 0)->value());
    toolkit::read_controls(*w, set_table(), s, "mm");
    EXPECT_EQ(s.sides, side::none);
    EXPECT_DOUBLE_EQ(*s.size, -12.0) << "a signed length keeps its sign and reads its own unit";

    // From settings, a set is written as its flags.
    s.sides = side::all;
    s.picked = side::even;
    s.order = 0;
    s.size = 907.09;
    s.share = std::nullopt;
    // `all` is position 2 and becomes 0,0,1; order 0 becomes 1,0. The pair was not reassigned, so
    // it is still the 3x4 read from the window.
    EXPECT_EQ(toolkit::record_from_settings(set_table(), s, "mm").line(),
              "sides~0,0,1|order~1,0|picked~0,1,0|size~320.00mm|share~|pair~3x4");
    set_settings back;
    toolkit::settings_from_record(set_table(), toolkit::script_record::parse("sides~1,0,1|order~0,1|pair~5x6"), back,
                                  "mm");
    // With 1,0,1 both positions 0 and 2 are set, and the later one wins, as it would if the
    // buttons were selected one after another.
    EXPECT_EQ(back.sides, side::all) << "the last member a replay selects";
    EXPECT_EQ(back.order, 1);
    EXPECT_EQ(back.pair, (pair_of{5, 6}));
}

TEST(SettingsTableParsing, ALengthInTheUnitAsTyped)
{
    EXPECT_EQ(toolkit::parse_length_in_unit("100.004", "mm"), 100.004) << "not rounded";
    EXPECT_EQ(toolkit::parse_length_in_unit("-2.5", "in"), -2.5) << "sign kept";
    // A text with another unit is converted to the one asked for: 36 points are 36 / 72 = 0.5
    // inch.
    EXPECT_DOUBLE_EQ(*toolkit::parse_length_in_unit("36pt", "in"), 0.5);
    EXPECT_EQ(toolkit::parse_length_in_unit("?", "mm"), std::nullopt);
    // In points and rounded, it is parse_length.
    for (const char* text : {"100.004", "12pt", "1in", "-3"})
        EXPECT_DOUBLE_EQ(*toolkit::parse_length(text, "mm", true),
                         core::round_to(*toolkit::parse_length_in_unit(text, "mm") / 25.4 * 72, 2))
            << text;
}
