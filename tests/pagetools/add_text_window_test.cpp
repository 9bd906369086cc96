// The Add Text window: how it opens, the gradient list editor, and its script step read
// back into the same settings, headless and replayed.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QRect>
#include <algorithm>
#include <functional>
#include <map>
#include <QFileInfo>
#include <QLineEdit>

#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "common/widened_controls.h"
#include "page_tool_fixtures.h"
#include "record_round_trip.h"
#include "core/color_pickers.h"
#include "core/file_types.h"
#include "core/program_state.h"
#include "pagetools/add_text/add_text_window.h"
#include "ui/controls.h"
#include "ui/check_layout.h"

namespace {

using namespace pagetools_test;

class probe : public pagetools::add_text {
public:
    using add_text::read_record;
    using add_text::write_record;
};

class AddTextWindow : public page_tool_test {
protected:
    void SetUp() override
    {
        page_tool_test::SetUp();
        core::pref_unit = "mm";
        core::style_names = {"Normal", "Bold", "Italic", "BoldItalic"}; // as the program starts
    }
    static QStringList places(const pagetools::gradient_editor& g)
    {
        QStringList out;
        for (const auto& s : g.stops())
            out << s.loc;
        return out;
    }
};

// Every control is reached through the member named after it.
TEST_F(AddTextWindow, EachControlHasItsMember)
{
    auto* w = open<probe>();
    const std::pair<QWidget*, const char*> members[] = {
        {w->help_button(), "help_button"}, {w->copyright_label(), "copyright_label"}, {w->TabPanel1(), "TabPanel1"},
        {w->action_button(), "action_button"}, {w->progress(), "progress"}, {w->pdf_file(), "pdf_file"},
        {w->Label1(), "Label1"}, {w->Label11(), "Label11"}, {w->text_color_picker(), "text_color_picker"},
        {w->Label12(), "Label12"}, {w->text_size(), "text_size"}, {w->Label13(), "Label13"},
        {w->font_name(), "font_name"}, {w->Label14(), "Label14"}, {w->Label15(), "Label15"},
        {w->text_align(), "text_align"}, {w->Label16(), "Label16"}, {w->p_y(), "p_y"}, {w->Label17(), "Label17"},
        {w->p_x(), "p_x"}, {w->Label18(), "Label18"}, {w->suffix_text(), "suffix_text"}, {w->Label19(), "Label19"},
        {w->prefix_text(), "prefix_text"}, {w->Label20(), "Label20"}, {w->num_start(), "num_start"},
        {w->Label23(), "Label23"}, {w->field(), "field"}, {w->field_label(), "field_label"},
        {w->data_file(), "data_file"}, {w->Label24(), "Label24"}, {w->qty_label(), "qty_label"},
        {w->pg_qty(), "pg_qty"}, {w->digits(), "digits"}, {w->Label22(), "Label22"}, {w->rot(), "rot"},
        {w->Label21(), "Label21"}, {w->pg_no(), "pg_no"}, {w->text_col(), "text_col"}, {w->p_lead(), "p_lead"},
        {w->Label25(), "Label25"}, {w->Label26(), "Label26"}, {w->first_page(), "first_page"},
        {w->Label27(), "Label27"}, {w->fill_opacity(), "fill_opacity"},
        {w->fill_opacity_slider(), "fill_opacity_slider"}, {w->stroke_color_picker(), "stroke_color_picker"},
        {w->Label28(), "Label28"}, {w->Label29(), "Label29"}, {w->stroke_opacity(), "stroke_opacity"},
        {w->stroke_opacity_slider(), "stroke_opacity_slider"}, {w->stroke_col(), "stroke_col"},
        {w->Label30(), "Label30"}, {w->stroke_width(), "stroke_width"}, {w->Label31(), "Label31"},
        {w->of_pages(), "of_pages"}, {w->pg_label(), "pg_label"}, {w->increase_by(), "increase_by"},
        {w->Label32(), "Label32"}, {w->p_kern(), "p_kern"}, {w->Label33(), "Label33"}, {w->Label34(), "Label34"},
        {w->kern_align(), "kern_align"}, {w->d_page(), "d_page"}, {w->page_label(), "page_label"},
        {w->gradient_box(), "gradient_box"}, {w->Label35(), "Label35"}, {w->PushButton3(), "PushButton3"},
        {w->linear(), "linear"}, {w->Radial(), "Radial"}, {w->ang_rad_label(), "ang_rad_label"},
        {w->PushButton4(), "PushButton4"}, {w->only_selected(), "only_selected"}, {w->font_type(), "font_type"},
        {w->ang_rad(), "ang_rad"}, {w->ang_menu(), "ang_menu"}, {w->gr_del(), "gr_del"}, {w->gr_add(), "gr_add"},
        {w->Label36(), "Label36"}, {w->Label37(), "Label37"}, {w->script_button(), "script_button"}};
    for (const auto& [control, name] : members)
        EXPECT_EQ(control->objectName().toStdString(), name);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(w->odd_even(i), w->radio_button("odd_even", i));
    EXPECT_EQ(w->Timer1(), w->timer("Timer1"));
}

TEST_F(AddTextWindow, OpensWithBlackTextOnAllPages)
{
    auto* w = open<probe>();
    EXPECT_EQ(w->frame()->windowTitle(), "Add Text");
    EXPECT_EQ(w->action_button()->text(), "Add Text");
    EXPECT_TRUE(w->odd_even(2)->value());
    EXPECT_EQ(w->text_col()->text(), "0 0 0 1");
    EXPECT_EQ(w->stroke_col()->text(), "None");
    EXPECT_EQ(w->stroke_opacity()->text(), "0");
    EXPECT_FALSE(w->stroke_width()->isEnabled());
    EXPECT_FALSE(w->gradient().list()->isVisible());
    EXPECT_EQ(w->settings().text_col, pagetools::parse_colour("0 0 0 1"));
    EXPECT_EQ(help_title(w, "help_add_text"), "ADD TEXT - Help");
}

// The page hint stands wider than the form's size by just what its text needs at its font,
// and the markers' hint at the form's size, which its ink fills: one pixel narrower (on
// either side for the centred example), either would be cut.
TEST_F(AddTextWindow, ItsHintsAreWidenedOnlyByWhatTheirTextNeeds)
{
    auto* w = open<probe>();
    vexa_test::expect_widened_by_no_more(*w, {
                                                 {"pg_label", ui::no_index, {342, 395, 209, 20}, nullptr},
                                                 {"Label36", ui::no_index, {682, 112, 152, 20}, nullptr},
                                             });
}

// A run: the action button keeps its caption and no progress shows; the summary follows a
// run whose last file was written, and a run whose last file failed ends on its failure.
TEST_F(AddTextWindow, ARunTellsItsEndAndShowsNoStages)
{
    const QString a = make_pdf(path("a.pdf"), 2);
    const QString bad = make_broken(path("bad.pdf"));
    auto* w = open<probe>();
    EXPECT_EQ(core::pdf_delimiters, QStringLiteral("</> \n\r"));
    caption_log log(w->action_button());
    w->action_button_DropObject({a});
    EXPECT_EQ(log.captions(), "");
    EXPECT_EQ(answers.messages(), QStringList{"a_text.pdf file created."});
    EXPECT_FALSE(w->progress()->isVisible());
    w->action_button_DropObject({a, bad});
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_TRUE(answers.messages()[1].startsWith("Unable to open bad.pdf")) << answers.messages()[1].toStdString();
    w->action_button_DropObject({bad, a});
    ASSERT_EQ(answers.messages().size(), 4);
    EXPECT_EQ(answers.messages()[3], "a_text.pdf file created.");
}

// "Qty" filled in makes copies of the one page, whatever it holds: a text with no number
// asks for no copy and the run is refused, not stamped on the input's pages instead.
TEST_F(AddTextWindow, AQtyWithoutANumberAsksForNoCopy)
{
    const QString a = make_pdf(path("a.pdf"), 2);
    auto* w = open<probe>();
    w->odd_even(3)->set_value(true);
    w->pg_no()->set_text("2");
    for (const char* qty : {"x", " "}) {
        SCOPED_TRACE(qty);
        w->pg_qty()->set_text(qty);
        EXPECT_EQ(w->settings().pg_qty, std::optional<double>(0));
        w->action_button_DropObject({a});
        ASSERT_FALSE(answers.messages().isEmpty());
        EXPECT_TRUE(answers.messages().last().contains("The quantity asks for no page."))
            << answers.messages().last().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path("a_text.pdf")));
    }
    w->pg_qty()->set_text("");
    EXPECT_EQ(w->settings().pg_qty, std::nullopt);
}

TEST(AddTextLayout, EveryControlHasItsCaptionAndPlace)
{
    const int none = ui::no_index;
    const std::vector<placed> table = {
        {"help_button", none, "HELP", 785, 19, 50, 20},
        {"copyright_label", none, nullptr, 705, 560, 141, 20},
        {"TabPanel1", none, nullptr, 46, 23, 800, 525},
        {"action_button", none, "Add Text", 248, 448, 396, 78},
        {"progress", none, nullptr, 259, 501, 374, 20},
        {"pdf_file", none, "", 345, 423, 299, 22},
        {"Label1", none, "PDF Filename", 234, 423, 100, 20},
        // under the button at the form's top, two pixels wider each side, what the sentence needs
        {"Label11", none, "Drop pdf files into the above button or Click the button to select pdf files", 246, 528,
         400, 20},
        {"text_color_picker", none, nullptr, 328, 286, 97, 20},
        {"Label12", none, "Text Color", 248, 286, 71, 20},
        {"text_size", none, "10", 654, 250, 31, 22},
        {"Label13", none, "Size", 615, 250, 32, 20},
        {"font_name", none, nullptr, 328, 250, 173, 20},
        {"Label14", none, "Text Font", 213, 250, 100, 20},
        {"Label15", none, "Blank-centre, Negative-distance from right/top", 325, 195, 261, 16},
        {"text_align", none, nullptr, 590, 171, 80, 20},
        {"Label16", none, "Alignment", 517, 172, 69, 20},
        {"p_y", none, "", 407, 171, 50, 22},
        {"Label17", none, "Y", 379, 172, 21, 20},
        {"p_x", none, "", 325, 171, 50, 22},
        {"Label18", none, "Location X", 213, 172, 100, 20},
        {"suffix_text", none, "", 325, 137, 345, 22},
        {"Label19", none, "Suffix Text", 218, 138, 100, 20},
        {"prefix_text", none, "Page ", 325, 111, 345, 22},
        {"Label20", none, "Prefix Text", 218, 112, 100, 20},
        {"num_start", none, "1", 325, 81, 67, 22},
        {"Label23", none, "Number Start", 192, 82, 126, 20},
        {"field", none, "", 794, 345, 40, 22},
        {"field_label", none, "Field", 794, 325, 40, 20},
        {"data_file", none, "Data File", 752, 304, 80, 20},
        {"odd_even", 0, "Odd Pages", 345, 347, 94, 20},
        {"odd_even", 1, "Even Pages", 449, 347, 100, 20},
        {"odd_even", 2, "All Pages", 244, 347, 85, 20},
        {"Label24", none, "Rotate", 676, 172, 48, 20},
        {"qty_label", none, "Qty", 658, 345, 27, 20},
        {"pg_qty", none, "", 686, 345, 54, 22},
        {"digits", none, "1", 553, 81, 40, 22},
        {"Label22", none, "Min. Digits", 481, 82, 70, 20},
        {"rot", none, "", 736, 171, 43, 22},
        {"Label21", none, "mm", 463, 172, 28, 20},
        {"pg_no", none, "", 270, 373, 345, 22},
        {"text_col", none, "0 0 0 1", 721, 480, 80, 22},
        {"p_lead", none, "", 325, 215, 50, 22},
        {"Label25", none, "Leading", 213, 216, 100, 20},
        {"Label26", none, "mm", 380, 216, 28, 20},
        {"first_page", none, "Skip First Page", 109, 347, 121, 20},
        {"Label27", none, "Opacity", 427, 287, 55, 20},
        {"fill_opacity", none, "100", 491, 287, 38, 22},
        {"fill_opacity_slider", none, nullptr, 534, 289, 81, 23},
        {"stroke_color_picker", none, nullptr, 328, 316, 97, 20},
        {"Label28", none, "Stroke Color", 244, 316, 75, 20}, // wider to the left: the caption needs 73 pixels
        {"Label29", none, "Opacity", 427, 316, 55, 20},
        {"stroke_opacity", none, "100", 491, 316, 38, 22},
        {"stroke_opacity_slider", none, nullptr, 534, 318, 81, 23},
        {"stroke_col", none, "0 0 0 1", 721, 514, 80, 22},
        {"Label30", none, "Width", 619, 316, 42, 20},
        {"stroke_width", none, "0.25", 666, 315, 43, 22},
        {"Label31", none, "pt.", 716, 317, 28, 20},
        {"of_pages", none, "of pages", 398, 82, 77, 20},
        {"odd_even", 3, "Selected", 562, 347, 84, 20},
        {"pg_label", none, "e.g. 1,5-10,12 or Right,Left or Bottom,Top", 342, 395, 209, 20}, // the same centre
        {"increase_by", none, "0", 782, 250, 36, 22},
        {"Label32", none, "Increase by", 697, 250, 77, 20},
        {"p_kern", none, "", 475, 215, 50, 22},
        {"Label33", none, "Kern", 421, 216, 42, 20},
        {"Label34", none, "mm", 530, 216, 28, 20},
        {"kern_align", none, nullptr, 564, 215, 80, 20},
        {"d_page", none, "", 752, 345, 40, 22},
        {"page_label", none, "Pages", 752, 325, 40, 20},
        {"gradient_box", none, "Color\tLoc", 58, 251, 183, 82},
        {"Label35", none, "Gradient", 58, 226, 58, 20},
        {"PushButton3", none, "C", 124, 226, 30, 20},
        {"linear", none, "Linear", 74, 168, 70, 20},
        {"Radial", none, "Radial", 144, 168, 70, 20},
        {"ang_rad_label", none, "Angle", 74, 192, 43, 20},
        {"PushButton4", none, "Clear Data", 752, 374, 80, 20},
        {"only_selected", none, "Only Selected", 613, 81, 116, 20},
        {"font_type", none, nullptr, 510, 250, 97, 20},
        {"ang_rad", none, "0", 125, 194, 52, 22},
        {"ang_menu", none, nullptr, 124, 194, 52, 20},
        {"gr_del", none, "-", 208, 226, 30, 20},
        {"gr_add", none, "+", 166, 226, 30, 20},
        {"Label36", none, "[filename] [outfile] [date]", 682, 112, 152, 20},
        {"Label37", none, "[page], $ for line break", 682, 138, 152, 20},
        {"script_button", none, "SCRIPT", 50, 10, 80, 20},
    };
    expect_placed(pagetools::add_text::layout(), table);
    std::map<std::pair<QString, int>, const ui::control_record*> records;
    for (const ui::control_record& r : pagetools::add_text::layout())
        records.emplace(std::pair{r.name, r.index}, &r);
    EXPECT_EQ(records.at({"first_page", none})->kind, ui::kind::check_box);
    // The stop list is the control of that name, not a text standing in for it.
    EXPECT_EQ(records.at({"gradient_box", none})->kind, ui::kind::list_box);
    EXPECT_EQ(records.at({"text_align", none})->rows, (QStringList{"Left", "Centre", "Right"}));
    // The menus the opening fills hold their form's rows until then, on their first row.
    const QStringList colours = {"Black", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"};
    const std::pair<const char*, QStringList> built[] = {
        {"font_name",
         {"OpenSans-Regular", "OpenSans-Italic", "OpenSans-Bold", "OpenSans-Bold Italic", "TimesRoman-Regular",
          "TimesRoman-Italic", "TimesRoman-Bold", "TimesRoman-Bold Italic"}},
        {"font_type", {"Normal", "Bold", "Italic", "BoldItalic"}},
        {"text_color_picker", colours},
        {"stroke_color_picker", colours},
    };
    for (const auto& [name, rows] : built) {
        EXPECT_EQ(records.at({name, none})->rows, rows) << name;
        EXPECT_EQ(records.at({name, none})->value, 0) << name;
    }
}

// The controls are made in the form's order (the stop list's record text, which no user
// sees, right after the list).
TEST_F(AddTextWindow, ItsControlsAreMadeInTheFormsOrder)
{
    auto* w = open<probe>();
    const QStringList table = {
        "help_button", "copyright_label", "TabPanel1", "action_button", "progress", "pdf_file", "Label1", "Label11",
        "text_color_picker", "Label12", "text_size", "Label13", "font_name", "Label14", "Label15", "text_align",
        "Label16", "p_y", "Label17", "p_x", "Label18", "suffix_text", "Label19", "prefix_text", "Label20", "num_start",
        "Label23", "field", "field_label",
        // the second group
        "data_file", "odd_even", "odd_even", "odd_even", "Label24", "qty_label", "pg_qty", "digits", "Label22", "rot",
        "Label21", "pg_no", "text_col", "p_lead", "Label25", "Label26", "first_page", "Label27", "fill_opacity",
        "fill_opacity_slider", "stroke_color_picker", "Label28", "Label29", "stroke_opacity", "stroke_opacity_slider",
        "stroke_col", "Label30", "stroke_width", "Label31", "of_pages",
        // the third group
        "odd_even", "pg_label", "increase_by", "Label32", "p_kern", "Label33", "Label34", "kern_align", "d_page",
        "page_label", "gradient_box", "gradient_stops", "Label35", "PushButton3", "linear", "Radial", "ang_rad_label",
        "PushButton4", "only_selected", "font_type", "ang_rad", "ang_menu", "gr_del", "gr_add", "Label36", "Label37",
        "script_button", "Timer1"};
    EXPECT_EQ(made_in_order(*w), table.join(' ').toStdString());
}

TEST_F(AddTextWindow, OpensAsItsFormAndItsOpeningLeaveIt)
{
    core::pref_unit = "in";
    core::style_names = {"Bold", "Italic"};
    auto* w = open<probe>();
    // The style menu offers the program's styles, on the first of them.
    EXPECT_EQ(w->font_type()->row_count(), 2);
    EXPECT_EQ(w->font_type()->text(), "Bold");
    EXPECT_EQ(ui::check_layout(*w).join('\n').toStdString(), "");
    vexa_test::save_screenshot(w->frame(), "add_text_window");
    // From left to right the page buttons read All, Odd, Even, Selected; All is chosen,
    // and as nothing ran its handler the page field is empty and open.
    std::vector<std::pair<int, QString>> row;
    for (int i = 0; i <= 3; ++i)
        row.emplace_back(w->odd_even(i)->geometry().left(), w->odd_even(i)->text());
    std::sort(row.begin(), row.end());
    EXPECT_EQ(row[0].second, "All Pages");
    EXPECT_EQ(row[3].second, "Selected");
    EXPECT_TRUE(w->odd_even(2)->value());
    EXPECT_EQ(w->pg_no()->text(), "");
    EXPECT_TRUE(w->pg_no()->isEnabled());
    EXPECT_EQ(w->pg_qty()->text(), "");
    // The skip box is never shown, and recorded as a flag.
    EXPECT_FALSE(w->check_box("first_page")->isVisible());
    EXPECT_FALSE(w->check_box("first_page")->value());
    EXPECT_FALSE(w->label("field_label")->isEnabled());
    for (const char* unit : {"Label21", "Label26", "Label34"})
        EXPECT_EQ(w->label(unit)->text(), "in") << unit;
    for (const char* hidden : {"gradient_box", "Label35", "PushButton3", "gr_add", "gr_del"})
        EXPECT_FALSE(w->find(hidden)->widget()->isVisible()) << hidden;
    EXPECT_FALSE(w->gradient().linear()->isVisible());
    EXPECT_FALSE(w->gradient().radial()->isVisible());
    toolkit::script_record record;
    w->write_record(record);
    EXPECT_EQ(record.value("first_page").value_or("?"), "0");
    // It stays ticked for odd pages and is unticked for even ones.
    w->check_box("first_page")->set_value(true);
    w->odd_even(0)->set_value(true);
    EXPECT_TRUE(w->check_box("first_page")->value());
    w->odd_even(1)->set_value(true);
    EXPECT_FALSE(w->check_box("first_page")->value());
    EXPECT_FALSE(w->check_box("first_page")->isVisible());
}

// Tab leads through the tab's controls in the form's order, then to HELP; the controls
// hidden or disabled at the time are passed over.
TEST_F(AddTextWindow, TabLeadsThroughTheFormInItsOrder)
{
    auto* w = open<probe>();
    const auto at = [w](const char* name, int index = ui::no_index) { return w->find<QWidget>(name, index); };
    std::vector<QWidget*> order;
    for (const char* name : {"pdf_file", "text_color_picker", "text_size", "font_name", "text_align", "p_y", "p_x",
                             "suffix_text", "prefix_text", "digits", "num_start", "field", "data_file"})
        order.push_back(at(name));
    for (int i = 0; i <= 2; ++i)
        order.push_back(at("odd_even", i));
    for (const char* name : {"pg_qty", "rot", "pg_no", "text_col", "p_lead", "first_page", "fill_opacity",
                             "fill_opacity_slider", "stroke_color_picker", "stroke_opacity", "stroke_opacity_slider",
                             "stroke_col", "stroke_width", "of_pages"})
        order.push_back(at(name));
    order.push_back(at("odd_even", 3));
    for (const char* name : {"increase_by", "p_kern", "kern_align", "d_page", "gradient_box", "PushButton3", "linear",
                             "Radial", "ang_menu", "ang_rad", "PushButton4", "only_selected", "font_type", "gr_del",
                             "gr_add", "help_button", "script_button"})
        order.push_back(at(name));
    expect_focus_order(order);
}

// The font menu opens on the default font's row, and on no row when the list lacks it; a
// run then stamps its text all the same.
TEST_F(AddTextWindow, TheFontMenuOpensOnTheDefaultFontOrOnNoRow)
{
    core::font_names = {"DejaVu Sans", "DejaVu Serif"};
    const QString pdf = make_pdf(path("in.pdf"), 1);
    const struct {
        const char* default_font;
        int row;
    } cases[] = {{"DejaVu Serif", 1}, {"DejaVu Sans", 0}, {"No Such Family", -1}, {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.default_font);
        core::default_font = c.default_font;
        auto* w = open<probe>();
        EXPECT_EQ(w->font_name()->list_index(), c.row);
        w->action_button_DropObject({pdf});
        const std::string text =
            vexa_test::run_command({"pdftotext", path("in_text.pdf").toStdString(), "-"}).output;
        EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
        w->close();
        flush();
    }
}

// The font menu lists the program's font families in their order, and nothing when the
// program has none.
TEST_F(AddTextWindow, TheFontMenuListsTheProgramsFamiliesOnly)
{
    for (const QStringList& families : {QStringList{"Beta", "Alpha"}, QStringList{}}) {
        core::font_names = families;
        core::default_font = "Alpha";
        auto* w = open<probe>();
        QStringList shown;
        for (int i = 0; i < w->font_name()->row_count(); ++i)
            shown << w->font_name()->row(i);
        EXPECT_EQ(shown, families);
        EXPECT_EQ(w->font_name()->text(), families.isEmpty() ? "" : "Alpha");
        w->close();
        flush();
    }
}

TEST_F(AddTextWindow, TheStartButtonAndTheScriptWordOpenIt)
{
    expect_start_button_and_script_word_open<pagetools::add_text>(pagetools::register_add_text_tool, "add_text");
}

TEST_F(AddTextWindow, TheGradientListSpreadsItsStops)
{
    auto* w = open<probe>();
    core::color_picker::of(w->text_color_picker())->set_color("Cyan");
    pagetools::gradient_editor& g = w->gradient();
    g.add_stop();
    EXPECT_EQ(places(g), QStringList({""}));
    // One stop makes no gradient: the boxes and the angle row are unticked and disabled.
    for (QWidget* c : std::initializer_list<QWidget*>{g.linear(), g.radial(), g.ang_menu(), g.ang_rad()})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(g.linear()->value());
    g.add_stop();
    EXPECT_EQ(places(g), QStringList({"0.00", "1"}));
    EXPECT_TRUE(g.linear()->value()) << "two stops make a linear gradient";
    for (QWidget* c : std::initializer_list<QWidget*>{g.linear(), g.radial(), g.ang_menu(), g.ang_rad()})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_EQ(g.ang_rad()->text(), "0");
    g.ang_menu()->set_list_index(2);
    EXPECT_EQ(g.ang_rad()->text(), "180");
    g.add_stop();
    g.add_stop();
    EXPECT_EQ(places(g), QStringList({"0.00", "0.33", "0.67", "1"}));
    // "-" with no stop selected removes nothing.
    g.list()->set_list_index(-1);
    g.remove_stop();
    EXPECT_EQ(places(g), QStringList({"0.00", "0.33", "0.67", "1"}));
    g.list()->set_list_index(1);
    g.remove_stop();
    EXPECT_EQ(places(g), QStringList({"0.00", "0.50", "1.00"}));
    EXPECT_EQ(g.list()->list_index(), 2) << "the last stop is selected";
    EXPECT_EQ(g.box()->text(), "1 0 0 0,0.00^1 0 0 0,0.50^1 0 0 0,1.00");
    g.radial()->set_value(true);
    EXPECT_FALSE(g.linear()->value());
    EXPECT_EQ(g.ang_rad()->text(), "1");
    // Unticking the ticked box empties the angle or radius.
    g.radial()->set_value(false);
    EXPECT_EQ(g.ang_rad()->text(), "");
    g.linear()->set_value(true);
    g.ang_menu()->set_list_index(1);
    g.linear()->set_value(false);
    EXPECT_EQ(g.ang_rad()->text(), "0") << "the menu set back to its first row writes its angle";
    g.radial()->set_value(true);
    g.clear();
    g.radial()->set_value(false);
    // Each place is the step added once more to the one before: of 25 stops the sixteenth
    // stands at 0.62, fifteen steps of 1/24 adding up to just under 0.625.
    for (int i = 0; i < 25; ++i)
        g.add_stop();
    EXPECT_EQ(places(g).value(15), "0.62");
    EXPECT_EQ(places(g).value(21), "0.87");
    g.clear();
    core::color_picker::of(w->text_color_picker())->set_color("Gradient");
    EXPECT_EQ(w->settings().gradient_box, pagetools::gradient_stops{});
}

// The editor's list, its caption, its buttons and its boxes are never shown, whatever the
// fill colour; a ticked box (as a replayed step ticks it) shows only its angle or radius.
TEST_F(AddTextWindow, TheGradientEditorShowsOnlyItsAngleOrRadius)
{
    auto* w = open<probe>();
    pagetools::gradient_editor& g = w->gradient();
    const auto editor_hidden = [w] {
        for (const char* name : {"gradient_box", "Label35", "PushButton3", "gr_add", "gr_del", "linear", "Radial"})
            EXPECT_FALSE(w->find(name)->widget()->isVisible()) << name;
    };
    struct step {
        const char* what;
        std::function<void()> act;
        bool caption, menu, field;
        const char* reads;
    };
    const std::vector<step> steps = {
        {"Gradient chosen", [w] { core::color_picker::of(w->text_color_picker())->set_color("Gradient"); }, false,
         false, false, "Angle"},
        {"two stops tick Linear",
         [&g] {
             g.add_stop();
             g.add_stop();
         },
         true, true, false, "Angle"},
        {"Radial ticked", [&g] { g.radial()->set_value(true); }, true, false, true, "Radius"},
        {"Radial unticked", [&g] { g.radial()->set_value(false); }, false, false, false, "Radius"},
        {"Cyan chosen", [w] { core::color_picker::of(w->text_color_picker())->set_color("Cyan"); }, false, false,
         false, "Radius"},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        editor_hidden();
        EXPECT_EQ(w->label("ang_rad_label")->isVisible(), s.caption);
        EXPECT_EQ(g.ang_menu()->isVisible(), s.menu);
        EXPECT_EQ(g.ang_rad()->isVisible(), s.field);
        EXPECT_EQ(w->label("ang_rad_label")->text(), s.reads);
    }
}

TEST_F(AddTextWindow, ThePageFieldTakesItsShortcutsAndQtyGoesWithOnePage)
{
    auto* w = open<probe>();
    w->odd_even(0)->set_value(true);
    EXPECT_EQ(w->pg_no()->text(), "Odd");
    EXPECT_FALSE(w->pg_no()->isEnabled());
    EXPECT_FALSE(w->pg_qty()->isEnabled());
    w->odd_even(3)->set_value(true);
    EXPECT_EQ(w->pg_no()->text(), "1") << "a page word gives way to page 1";
    EXPECT_TRUE(w->pg_no()->isEnabled());
    EXPECT_TRUE(w->pg_qty()->isEnabled());
    w->pg_qty()->set_text("3");

    struct typed {
        const char* text;
        const char* becomes;
        bool qty;
    };
    const typed cases[] = {
        {"l", "Right,Left", false}, {"R", "Right,Left", false}, {"T", "Bottom,Top", false},
        {"b", "Bottom,Top", false}, {"5", "5", true},           {"3-5", "3-5", false},
        {"2,", "2,", false},        {"", "", false},            {"Odd", "Odd", true},
    };
    for (const typed& c : cases) {
        SCOPED_TRACE(c.text);
        w->pg_qty()->set_text("3");
        w->pg_no()->set_text(c.text);
        EXPECT_EQ(w->pg_no()->text(), c.becomes);
        EXPECT_EQ(w->pg_qty()->isEnabled(), c.qty);
        EXPECT_EQ(w->pg_qty()->text(), c.qty ? "3" : "");
    }

    // The page words disable both fields; "Selected" keeps a typed list.
    w->odd_even(1)->set_value(true);
    EXPECT_EQ(w->pg_no()->text(), "Even");
    EXPECT_FALSE(w->pg_no()->isEnabled());
    EXPECT_FALSE(w->pg_qty()->isEnabled());
    w->odd_even(3)->set_value(true);
    EXPECT_EQ(w->pg_no()->text(), "1");
    w->pg_no()->set_text("2,4");
    w->odd_even_Action();
    EXPECT_EQ(w->pg_no()->text(), "2,4");
}

TEST_F(AddTextWindow, AStepThatClearsEveryPageButtonLeavesNoQtyAndNoPageField)
{
    struct step {
        const char* line;
        int chosen; // -1: none
        bool qty_shown, pages_enabled, qty_enabled;
        const char* pages;
    };
    const step steps[] = {
        {"odd_even~0,0,0,0", -1, false, false, true, ""},
        {"odd_even~0,0,0,1|pg_no~2,4", 3, true, true, false, "2,4"},
        {"odd_even~0,0,0,1|pg_no~3|odd_even~0,0,0,0", -1, false, false, true, "3"},
    };
    for (const step& c : steps) {
        SCOPED_TRACE(c.line);
        auto* w = open<probe>();
        w->read_record(toolkit::script_record::parse(c.line));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(w->odd_even(i)->value(), i == c.chosen) << i;
        EXPECT_EQ(w->label("qty_label")->isVisibleTo(w->frame()), c.qty_shown);
        EXPECT_EQ(w->pg_qty()->isVisibleTo(w->frame()), c.qty_shown);
        EXPECT_EQ(w->pg_qty()->isEnabled(), c.qty_enabled);
        EXPECT_EQ(w->pg_no()->isEnabled(), c.pages_enabled);
        EXPECT_EQ(w->pg_no()->text(), c.pages);
        EXPECT_FALSE(w->check_box("first_page")->value());
        w->close();
        flush();
    }
}

// A replayed gradient item appends its stops to the list; a second item adds its own
// after them, and an empty one adds none.
TEST_F(AddTextWindow, AReplayedGradientItemAppendsItsStops)
{
    struct step {
        const char* line;
        QStringList rows; // colour and location of each stop, joined by "|"
    };
    const step steps[] = {
        {"gradient_box~0 0 0 1,0.00^1 0 0 0,1", {"0 0 0 1|0.00", "1 0 0 0|1"}},
        {"gradient_box~", {}},
        {"gradient_box~0 0 0 1,0.00^1 0 0 0,1|gradient_box~0 1 0 0,0.50",
         {"0 0 0 1|0.00", "1 0 0 0|1", "0 1 0 0|0.50"}},
        {"gradient_box~0 0 0 1,0.00^1 0 0 0,1|gradient_box~", {"0 0 0 1|0.00", "1 0 0 0|1"}},
        {"gradient_box~|gradient_box~0 1 0 0", {"0 1 0 0|"}},
    };
    for (const step& c : steps) {
        SCOPED_TRACE(c.line);
        auto* w = open<probe>();
        w->read_record(toolkit::script_record::parse(c.line));
        QStringList rows;
        for (int r = 0; r < w->gradient_box()->row_count(); ++r)
            rows << w->gradient_box()->cell(r, 0) + "|" + w->gradient_box()->cell(r, 1);
        EXPECT_EQ(rows.join(" / ").toStdString(), c.rows.join(" / ").toStdString());
        w->close();
        flush();
    }
}

TEST_F(AddTextWindow, TheStartNumberSetsTheLeastDigits)
{
    auto* w = open<probe>();
    struct typed {
        const char* digits_before;
        const char* start;
        const char* digits_after;
    };
    const typed cases[] = {
        {"1", "007", "3"}, {"5", "12", "5"}, {"1", "12", "2"}, {"3", "", ""}, {"2", "Data", "2"}, {"R", "5", "1"},
    };
    for (const typed& c : cases) {
        SCOPED_TRACE(c.start);
        w->num_start()->set_text("x"); // so that the start below is a change
        w->digits()->set_text(c.digits_before);
        w->num_start()->set_text(c.start);
        EXPECT_EQ(w->digits()->text(), c.digits_after);
    }
}

TEST_F(AddTextWindow, LengthsTypedInAnotherUnitAreConverted)
{
    struct typed {
        const char* unit;
        const char* text;
        const char* becomes;
    };
    const typed cases[] = {
        {"in", "25.4mm", "1.00"}, {"mm", "2in", "50.80"}, {"mm", "-1cm", "-10.00"},
        {"mm", "12pt", "12pt"},   {"mm", "10MM", "10.00"}, {"mm", "mm", ""},
    };
    for (const typed& c : cases) {
        SCOPED_TRACE(c.text);
        core::pref_unit = c.unit;
        auto* w = open<probe>();
        for (const char* name : {"p_x", "p_y", "p_lead", "p_kern"}) {
            w->text_field(name)->set_text(c.text);
            EXPECT_EQ(w->text_field(name)->text(), c.becomes) << name;
        }
        w->close();
        flush();
    }
}

// A field of the number, place and text rows selects its whole text when it takes the
// focus, by a click as by Tab, so that typing replaces it.
TEST_F(AddTextWindow, TheNumberAndPlaceFieldsSelectTheirTextOnFocus)
{
    auto* w = open<probe>();
    w->odd_even(3)->set_value(true); // Qty takes copies of one chosen page
    std::vector<QLineEdit*> fields;
    for (const char* name : {"p_y", "p_x", "prefix_text", "num_start", "pg_qty", "digits", "p_lead", "p_kern"})
        fields.push_back(w->text_field(name));
    vexa_test::expect_focus_selects_all(w->frame(), fields);
}

// Each field's events reach the window's handler of the field's name: the focus handlers
// select the whole text, the length handlers convert a unit typed, the opacity fields and
// sliders follow each other.
TEST_F(AddTextWindow, ItsFieldsAnswerThroughTheirNamedHandlers)
{
    core::pref_unit = "mm";
    auto* w = open<probe>();
    const struct {
        const char* field;
        void (pagetools::add_text::*handler)();
    } focus[] = {{"p_y", &pagetools::add_text::p_y_GotFocus},         {"p_x", &pagetools::add_text::p_x_GotFocus},
                 {"prefix_text", &pagetools::add_text::prefix_text_GotFocus}, {"num_start", &pagetools::add_text::num_start_GotFocus},
                 {"pg_qty", &pagetools::add_text::pg_qty_GotFocus},   {"digits", &pagetools::add_text::digits_GotFocus},
                 {"p_lead", &pagetools::add_text::p_lead_GotFocus},   {"p_kern", &pagetools::add_text::p_kern_GotFocus}},
      lengths[] = {{"p_x", &pagetools::add_text::p_x_TextChange},
                   {"p_y", &pagetools::add_text::p_y_TextChange},
                   {"p_lead", &pagetools::add_text::p_lead_TextChange},
                   {"p_kern", &pagetools::add_text::p_kern_TextChange}};
    for (const auto& f : focus) {
        ui::text_field* field = w->text_field(f.field);
        field->on_got_focus = nullptr; // the handler alone, called by name
        field->set_text("12");
        field->deselect();
        (w->*f.handler)();
        EXPECT_EQ(field->selectedText(), "12") << f.field;
    }
    for (const auto& f : lengths) {
        ui::text_field* field = w->text_field(f.field);
        field->on_text_change = nullptr;
        field->set_text("1cm");
        (w->*f.handler)();
        EXPECT_EQ(field->text(), "10.00") << f.field;
    }
    w->fill_opacity()->on_text_change = nullptr;
    w->fill_opacity()->set_text("40");
    w->fill_opacity_TextChange();
    EXPECT_EQ(w->fill_opacity_slider()->value(), 40);
    w->stroke_opacity()->on_text_change = nullptr;
    w->stroke_opacity()->set_text("30.7");
    w->stroke_opacity_TextChange();
    EXPECT_EQ(w->stroke_opacity_slider()->value(), 30);
    w->fill_opacity_slider()->on_value_changed = nullptr;
    w->fill_opacity_slider()->set_value(55);
    w->fill_opacity_slider_ValueChanged();
    EXPECT_EQ(w->fill_opacity()->text(), "55");
    w->stroke_opacity_slider()->on_value_changed = nullptr;
    w->stroke_opacity_slider()->set_value(65);
    w->stroke_opacity_slider_ValueChanged();
    EXPECT_EQ(w->stroke_opacity()->text(), "65");
    // "+" and "-" press into their handlers; called by name these add a stop and remove
    // the selected one.
    ui::list_box* stops = w->gradient().list();
    const struct {
        const char* button;
        void (pagetools::add_text::*handler)();
        int rows_after_press, rows_after_call;
    } stop_buttons[] = {{"gr_add", &pagetools::add_text::gr_add_Action, 1, 2},
                        {"gr_del", &pagetools::add_text::gr_del_Action, 1, 0}};
    for (const auto& b : stop_buttons) {
        stops->set_list_index(0);
        w->push_button(b.button)->on_action(); // the button's own event
        EXPECT_EQ(stops->row_count(), b.rows_after_press) << b.button;
        w->push_button(b.button)->on_action = nullptr;
        stops->set_list_index(0);
        (w->*b.handler)();
        EXPECT_EQ(stops->row_count(), b.rows_after_call) << b.button;
    }
}

// The gradient editor's "C" button, Linear and Radial boxes, angle menu and stop list reach
// the window's handlers of their names: through each control's own event first, then with
// the events cut, called by name.
TEST_F(AddTextWindow, TheGradientControlsAnswerThroughTheirNamedHandlers)
{
    auto* w = open<probe>();
    pagetools::gradient_editor& g = w->gradient();
    ui::list_box* stops = g.list();
    ui::label* caption = w->label("ang_rad_label");
    struct reach {
        const char* how;
        std::function<void()> clear, linear, radial, angle;
        std::function<bool(int, int)> click;
    };
    const reach ways[] = {
        {"through the events", [w] { w->push_button("PushButton3")->on_action(); }, [&g] { g.linear()->on_action(); },
         [&g] { g.radial()->on_action(); }, [&g] { g.ang_menu()->on_change(); },
         [stops](int row, int column) { return stops->on_cell_click(row, column, 0, 0); }},
        {"by name", [w] { w->PushButton3_Action(); }, [w] { w->linear_Action(); }, [w] { w->Radial_Action(); },
         [w] { w->ang_menu_Change(); }, [w](int row, int column) { return w->gradient_box_CellClick(row, column); }},
    };
    for (const reach& r : ways) {
        SCOPED_TRACE(r.how);
        g.add_stop();
        g.add_stop();
        ASSERT_EQ(stops->row_count(), 2);
        r.clear();
        EXPECT_EQ(stops->row_count(), 0) << "C empties the stops";
        g.ang_menu()->set_list_index(2);
        g.ang_rad()->set_text("");
        r.angle();
        EXPECT_EQ(g.ang_rad()->text(), "180") << "the chosen angle goes into the field";
        g.linear()->setEnabled(true);
        g.linear()->set_value(true);
        caption->set_text("");
        r.linear();
        EXPECT_EQ(caption->text(), "Angle");
        g.radial()->setEnabled(true);
        g.radial()->set_value(true);
        caption->set_text("");
        r.radial();
        EXPECT_EQ(caption->text(), "Radius");
        EXPECT_FALSE(g.linear()->value()) << "Radial unticks Linear";
        g.add_stop();
        const auto cell_editors = [stops] { return stops->viewport()->findChildren<QLineEdit*>().size(); };
        ASSERT_EQ(cell_editors(), 0);
        EXPECT_FALSE(r.click(0, 1)) << "the click goes on to select the row";
        EXPECT_EQ(cell_editors(), 1) << "the Loc cell opens for typing";
        stops->delete_all_rows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed cell editor goes
        // The second round calls the handlers alone.
        w->push_button("PushButton3")->on_action = nullptr;
        g.linear()->on_action = nullptr;
        g.radial()->on_action = nullptr;
        g.ang_menu()->on_change = nullptr;
        stops->on_cell_click = nullptr;
    }
}

TEST_F(AddTextWindow, ADataFileChoosesItsPages)
{
    const QString data = path("data.txt");
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a\t2\nb\t4\nc\t6\n");
    }
    struct load {
        const char* d_page;
        const char* pg_no;
        bool pg_no_enabled;
        const char* pg_qty;
        const char* field;
    };
    const load cases[] = {
        {"2", "2,4,6", false, "", "1"},
        {"1", "a,b,c", false, "", "2"},
        {"", "", true, "3", "1"},
        // a page column that is no number, or below 1, names no page (the page field,
        // empty already, does not change, so Qty keeps the count)
        {"0", "", false, "3", "1"},
        {"x", "", false, "3", "1"},
    };
    for (const load& c : cases) {
        SCOPED_TRACE(c.d_page);
        auto* w = open<probe>();
        EXPECT_EQ(w->datacount, 0);
        w->d_page()->set_text(c.d_page);
        answers.open_answers.push_back({data});
        w->data_file_Action();
        EXPECT_EQ(w->datacount, 3);
        // The data file is chosen among text files, in a dialog without a title of its own.
        EXPECT_EQ(answers.calls().back().request.title, "");
        ASSERT_FALSE(answers.calls().back().request.types.empty());
        EXPECT_EQ(answers.calls().back().request.types.front().name, core::text_file_type().name);
        EXPECT_TRUE(w->odd_even(3)->value());
        if (QString(c.d_page) == "0" || QString(c.d_page) == "x")
            EXPECT_EQ(w->filepage, (std::vector<std::int64_t>{0, 0, 0}));
        EXPECT_EQ(w->pg_no()->text(), c.pg_no);
        EXPECT_EQ(w->pg_no()->isEnabled(), c.pg_no_enabled);
        EXPECT_EQ(w->pg_qty()->text(), c.pg_qty);
        EXPECT_EQ(w->field()->text(), c.field);
        EXPECT_TRUE(w->field()->isVisible());
        EXPECT_EQ(w->filedata.size(), 3u);
        w->PushButton4_Action();
        EXPECT_TRUE(w->filedata.empty());
        EXPECT_EQ(w->datacount, 3) << "Clear Data leaves the count";
        EXPECT_TRUE(w->odd_even(2)->value());
        EXPECT_EQ(w->pg_no()->text(), "All");
        EXPECT_EQ(w->pg_qty()->text(), "");
        EXPECT_EQ(w->d_page()->text(), "");
        w->close();
        flush();
    }
}

// "Clear Data" chooses "All Pages" again: when it is chosen already, no page choice runs
// and the page field stays empty, like the other fields it empties.
TEST_F(AddTextWindow, ClearDataOnAllPagesLeavesThePageFieldEmpty)
{
    auto* w = open<probe>();
    ASSERT_TRUE(w->odd_even(2)->value());
    w->pg_qty()->set_text("3");
    w->d_page()->set_text("2");
    w->field()->set_text("1");
    w->PushButton4_Action();
    EXPECT_TRUE(w->odd_even(2)->value());
    for (const char* name : {"pg_qty", "d_page", "pg_no", "field"})
        EXPECT_EQ(w->text_field(name)->text(), "") << name;
}

// A first record that is an empty line has no field to stamp: the Field box stays hidden
// and empty, and the rest of the file loads as usual.
TEST_F(AddTextWindow, ADataFileWhoseFirstLineIsEmptyShowsNoField)
{
    const QString data = path("data.txt");
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\na\t2\n");
    }
    for (const char* d_page : {"", "1"}) {
        SCOPED_TRACE(d_page);
        auto* w = open<probe>();
        w->d_page()->set_text(d_page);
        answers.open_answers.push_back({data});
        w->data_file_Action();
        EXPECT_EQ(w->filedata.size(), 2u);
        EXPECT_FALSE(w->field()->isVisible());
        EXPECT_FALSE(w->label("field_label")->isVisible());
        EXPECT_EQ(w->field()->text(), "");
        EXPECT_TRUE(w->odd_even(3)->value());
        w->close();
        flush();
    }
}

// A data file that cannot be opened (gone since it was chosen) is told; the records
// loaded before are gone and the window stays as it was.
TEST_F(AddTextWindow, ADataFileThatCannotBeOpenedIsTold)
{
    auto* w = open<probe>();
    w->filedata = {{"a", "2"}};
    answers.open_answers.push_back({path("gone.txt")});
    w->data_file_Action();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages().front().startsWith("Unable to open gone.txt: "))
        << answers.messages().front().toStdString();
    EXPECT_TRUE(w->filedata.empty());
    EXPECT_TRUE(w->odd_even(2)->value());
}

// The style and the data file's records go with the step (appended to the older
// record), and the lengths with their unit: a replay stamps the same fields in the
// same style at the same place.
TEST_F(AddTextWindow, TheStyleTheDataAndTheUnitGoWithTheStep)
{
    const QString data = path("data.txt");
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a|1\t2\nb~\t4\nc\t6\n");
    }
    auto* w = open<probe>();
    w->d_page()->set_text("2");
    answers.open_answers.push_back({data});
    w->data_file_Action();
    w->popup("font_type")->set_list_index(1);
    w->text_field("p_x")->set_text("20");
    w->text_field("p_y")->set_text("-15.5");
    toolkit::script_record record;
    w->write_record(record);
    EXPECT_EQ(record.value("font_type").value_or(""), "Bold");
    EXPECT_EQ(record.value("filedata").value_or(""), "a|1\t2\nb~\t4\nc\t6");
    EXPECT_EQ(record.value("p_x").value_or(""), "20mm");
    EXPECT_EQ(record.value("p_y").value_or(""), "-15.5mm");
    const QStringList keys = [&] {
        QStringList k;
        for (const auto& item : record.items())
            k << item.key;
        return k;
    }();
    EXPECT_EQ(keys.mid(34), (QStringList{"font_type", "filedata"})) << "appended after the older record's items";
    const pagetools::add_text_settings by_hand = w->settings();
    w->close();
    flush();

    core::pref_unit = "in";
    core::script_mode = "r";
    auto* again = open<probe>();
    again->read_record(toolkit::script_record::parse(record.line()));
    const pagetools::add_text_settings replayed = again->settings();
    core::script_mode.clear();
    EXPECT_EQ(replayed.font_type, "Bold");
    EXPECT_EQ(replayed.records, by_hand.records);
    EXPECT_EQ(replayed.record_pages, (std::vector<std::int64_t>{2, 4, 6}));
    ASSERT_TRUE(replayed.p_x && replayed.p_y);
    EXPECT_NEAR(*replayed.p_x, *by_hand.p_x, 0.005);
    EXPECT_NEAR(*replayed.p_y, *by_hand.p_y, 0.005);
    EXPECT_EQ(replayed.field, by_hand.field);
}

TEST_F(AddTextWindow, OpacitySlidersFollowTheirFieldsAndTheColours)
{
    auto* w = open<probe>();
    EXPECT_EQ(ui::check_layout(*w).join('\n').toStdString(), "");
    EXPECT_EQ(w->fill_opacity_slider()->value(), 100);
    EXPECT_FALSE(w->stroke_opacity_slider()->isEnabled()) << "the outline opens as None";
    EXPECT_EQ(w->stroke_opacity_slider()->value(), 0);

    core::color_picker::of(w->text_color_picker())->set_color("None");
    EXPECT_EQ(w->fill_opacity()->text(), "0");
    EXPECT_FALSE(w->fill_opacity()->isEnabled());
    EXPECT_FALSE(w->fill_opacity_slider()->isEnabled());
    core::color_picker::of(w->text_color_picker())->set_color("Red");
    EXPECT_EQ(w->fill_opacity()->text(), "100");
    EXPECT_TRUE(w->fill_opacity_slider()->isEnabled());
    w->fill_opacity()->set_text("40");
    core::color_picker::of(w->text_color_picker())->set_color("Blue");
    EXPECT_EQ(w->fill_opacity()->text(), "40") << "a chosen opacity survives a colour";

    struct step {
        const char* typed;
        int slider;
        const char* shown;
    };
    // A text that moves the slider is replaced by the slider's whole number; one whose
    // whole part the slider holds already stays as typed.
    const step steps[] = {
        {"75", 75, "75"}, {"50.5", 50, "50"}, {"50.5", 50, "50.5"}, {"50.9", 50, "50.9"}, {"abc", 0, "0"}};
    for (const step& st : steps) {
        SCOPED_TRACE(st.typed);
        w->fill_opacity()->set_text(st.typed);
        EXPECT_EQ(w->fill_opacity_slider()->value(), st.slider);
        EXPECT_EQ(w->fill_opacity()->text(), st.shown);
    }
    w->fill_opacity_slider()->set_value(37);
    EXPECT_EQ(w->fill_opacity()->text(), "37");
    EXPECT_EQ(w->settings().fill_opacity, 37.0);

    core::color_picker::of(w->stroke_color_picker())->set_color("Black");
    EXPECT_EQ(w->stroke_opacity()->text(), "100");
    EXPECT_TRUE(w->stroke_opacity_slider()->isEnabled());
    w->stroke_width()->set_text("1.5");
    core::color_picker::of(w->stroke_color_picker())->set_color("Red");
    EXPECT_EQ(w->stroke_width()->text(), "0.25") << "every outline colour resets the width";
    w->stroke_opacity_slider()->set_value(20);
    EXPECT_EQ(w->stroke_opacity()->text(), "20");
    core::color_picker::of(w->stroke_color_picker())->set_color("None");
    EXPECT_EQ(w->stroke_opacity()->text(), "0");
    EXPECT_FALSE(w->stroke_opacity_slider()->isEnabled());
    EXPECT_FALSE(w->stroke_width()->isEnabled());
    // "Custom" that gives no colour (a replay shows no dialog) keeps the colour before,
    // and like every row but "None" opens the outline's opacity and width again.
    expect_custom_without_colour(w->stroke_color_picker(), w->stroke_col(), "None", w->stroke_opacity(),
                                 w->stroke_opacity_slider(), w->stroke_width());
    vexa_test::save_screenshot(w->frame(), "add_text_window");
}

class AddTextWindowRecord : public record_round_trip_test {
protected:
    void SetUp() override
    {
        record_round_trip_test::SetUp();
        core::pref_unit = "mm";
    }
};

TEST_F(AddTextWindowRecord, TheRecordGivesBackTheSettings)
{
    const std::vector<controls_case<probe>> cases =
        {
            {"as it opens", [](probe&) {}},
            {"numbered and placed",
             [](probe& w) {
        w.num_start()->set_text("007");
        w.text_field("prefix_text")->set_text("Folio [page] ");
        w.text_field("suffix_text")->set_text(" of [pageof]$second");
        w.text_field("p_x")->set_text("-20");
        w.text_field("p_y")->set_text("15");
        w.popup("text_align")->set_list_index(2);
        w.text_field("p_kern")->set_text("5");
        w.popup("kern_align")->set_list_index(1);
        w.text_field("rot")->set_text("30");
             }},
            {"outlined, gradient, quantity",
             [](probe& w) {
        core::color_picker::of(w.stroke_color_picker())->set_color("Red");
        core::color_picker::of(w.text_color_picker())->set_color("Cyan");
        w.gradient().add_stop();
        core::color_picker::of(w.text_color_picker())->set_color("Yellow");
        w.gradient().add_stop();
        w.gradient().radial()->set_value(true);
        w.odd_even(3)->set_value(true);
        w.pg_no()->set_text("2");
        w.pg_qty()->set_text("3");
             }},
                                            };
    check_round_trip<probe, pagetools::add_text_settings>(cases, [](const toolkit::script_record& r) {
        pagetools::add_text_settings s;
        toolkit::settings_from_record(pagetools::add_text_table(), r, s, core::pref_unit);
        return s;
    });
}

} // namespace
