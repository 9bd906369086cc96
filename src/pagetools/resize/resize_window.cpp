/*
 * Builds the resize window and keeps its mode boxes, margin fields and page choice in step with
 * one another. layout() describes the controls, wire() ties them to the handlers and open_tool()
 * sets the starting state. The four margin fields are shared by the modes: they hold margins, a
 * width and a height, a bleed or a letter code. Unticking a box from code sets off its handler
 * too, so the order of calls in the mode handlers decides what the fields end up holding.
 * settings() copies the controls into the struct the writers read.
 */
#include "pagetools/resize/resize_window.h"

#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "pagetools/common/stamp_form.h"
#include "ui/focus_order.h"

namespace pagetools {

resize::resize()
    : page_tool_window({.word = "resize",
                        .open_dialog_title = "Select PDF files to resize",
                        .progress_bar = "progress",
                        .current_file = "pdf_file"})
{
    build({.title = "Resize Pages", .width = 900, .height = 600}, layout());
}

const std::vector<ui::control_record>& resize::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    // Built on the first call and kept from then on, so the reference handed out stays valid. A
    // lambda makes the rows because the anchor grid in the middle comes from a loop.
    static const std::vector<ui::control_record> rows = [&] {
        std::vector<ui::control_record> r = {
            help_row(),
            copyright_row(),
            record(kind::tab_panel, tab, 50, 23, 800, 525).items({"RESIZE PAGES"}),
            record(kind::bevel_button, "action_button", 252, 438, 396, 78)
                .caption("Resize Pages")
                .no_focus()
                .inside(tab),
            record(kind::progress_bar, "progress", 263, 491, 374, 20).range(0, 100, 0).inside("action_button"),
            record(kind::text_field, "pdf_file", 349, 406, 299, 22).disabled().inside(tab),
            record(kind::label, "Label1", 238, 406, 100, 20).caption("PDF Filename").align(align::right).inside(tab),
            drop_note_row(252, 519, tab),
            record(kind::radio_button, "sides", 571, 334, 100, 20)
                .member(2)
                .caption("All Pages")
                .selected(1)
                .inside(tab),
            record(kind::radio_button, "sides", 454, 332, 100, 20).member(1).caption("Even Pages").inside(tab),
            record(kind::radio_button, "sides", 348, 334, 94, 20).member(0).caption("Odd Pages").inside(tab),
            record(kind::label, "Label12", 252, 244, 396, 20)
                .caption("Positive values increase white space and negative values crop the image")
                .align(align::centre)
                .form_font(10)
                .inside(tab),
            record(kind::label, "label_bottom", 423, 212, 60, 20).caption("Bottom").align(align::centre).inside(tab),
            record(kind::text_field, "bottomm", 423, 189, 60, 22).align(align::right).inside(tab),
            record(kind::text_field, "rightm", 475, 156, 60, 22).align(align::right).inside(tab),
            record(kind::label, "Label13", 440, 157, 24, 20).caption("mm").align(align::centre).inside(tab),
            record(kind::text_field, "leftm", 370, 156, 60, 22).align(align::right).inside(tab),
            record(kind::label, "label_left", 326, 157, 40, 20).caption("Left").align(align::right).inside(tab),
            record(kind::label, "label_top", 423, 101, 60, 20).caption("Top").align(align::centre).inside(tab),
            record(kind::check_box, "set_size", 481, 66, 77, 20).caption("Set Size").font(0, true).inside(tab),
            record(kind::group_box, "anchor_box", 598, 115, 76, 89).caption("Anchor").inside(tab),
        };
        // The anchor grid: index = row x 3 + column, row 0 at the top.
        for (int i = 0; i < 9; ++i) {
            // Button 5, for example, is column 2 of row 1 and lands at 605 + 40 = 645 across and
            // 137 + 20 = 157 down.
            auto button = record(kind::radio_button, "anchor", 605 + 20 * (i % 3), 137 + 20 * (i / 3), 20, 20)
                              .member(i)
                              .inside("anchor_box");
            if (i == 4)
                button.selected(1);
            r.push_back(button);
        }
        const std::vector<ui::control_record> rest = {
            record(kind::radio_button, "sides", 252, 334, 83, 20).member(3).caption("Selected").inside(tab),
            record(kind::text_field, "pg_no", 252, 358, 396, 22).inside(tab),
            record(kind::label, "pg_label", 252, 380, 396, 20)
                .caption("e.g. 1,5-10,12 or Right,Left or Bottom,Top")
                .align(align::centre)
                .form_font(10)
                .inside(tab),
            // Its bold caption needs 5 pixels more than the form gives it.
            record(kind::check_box, "as_bleed_pdf", 253, 66, 162, 20)
                .caption("Extend Bleed as PDF")
                .font(0, true)
                .inside(tab),
            record(kind::popup_menu, "fill_color_picker", 548, 302, 97, 20).inside(tab),
            record(kind::label, "fill_label", 473, 302, 69, 20).caption("Fill Colour").align(align::right).inside(tab),
            record(kind::text_field, "fill_col", 658, 302, 80, 22).caption("0 0 0 1").hidden().inside(tab),
            record(kind::label, "Label14", 257, 302, 106, 20).caption("Cut Mark Length").inside(tab),
            // Two pixels wider than the form's 37: a mark length of two whole digits ("14.17",
            // 5 mm in points) is cut at 37 and shows whole from 39.
            record(kind::text_field, "cut_mark_length", 367, 302, 39, 22).inside(tab),
            record(kind::label, "Label15", 411, 302, 24, 20).caption("mm").align(align::centre).inside(tab),
            record(kind::label, "olap_label2", 206, 268, 27, 20).caption("Text").align(align::right).inside(tab),
            record(kind::text_field, "font_size", 165, 268, 37, 22).caption("10").align(align::right).inside(tab),
            record(kind::label, "margin_label1", 90, 268, 68, 20).caption("Font Size").align(align::right).inside(tab),
            record(kind::text_field, "desc", 239, 268, 432, 22).inside(tab),
            // The markers' ink in the body's size needs 152 pixels, more than the form's 143.
            record(kind::label, "Label16", 678, 269, 152, 20)
                .caption("[filename], [page], [date]")
                .form_font(12)
                .inside(tab),
            record(kind::label, "label_right", 537, 157, 41, 20).caption("Right").inside(tab),
            record(kind::check_box, "mixed_alignments", 684, 157, 75, 20).caption("Mixed").inside(tab),
            record(kind::check_box, "as_bleed_jpeg", 253, 83, 166, 20)
                .caption("Extend Bleed as JPEG")
                .font(0, true)
                .inside(tab),
            record(kind::check_box, "common", 272, 101, 121, 20).caption("Common Bleed").inside(tab),
            record(kind::check_box, "crop_page", 481, 83, 95, 20).caption("Crop Page").font(0, true).inside(tab),
            record(kind::label, "set_size_label", 326, 189, 260, 20)
                .caption("Value, Blank for same size, max or min")
                .align(align::centre)
                .inside(tab),
            record(kind::check_box, "rotate_page", 590, 84, 111, 20).caption("Rotate Page").font(0, true).inside(tab),
            record(kind::text_field, "topm", 423, 123, 60, 22).align(align::right).inside(tab),
            record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
            timer_row(),
        };
        r.insert(r.end(), rest.begin(), rest.end());
        return r;
    }();
    return rows;
}

void resize::wire()
{
    page_tool_window::wire();
    core::page_list::attach(pg_no());
    core::color_picker::attach(fill_color_picker());
    core::measure::attach(cut_mark_length());
    for (ui::text_field* field : margin_fields())
        core::measure_n::attach(field);
    topm()->on_key_down = [this](const QString& key) { return topm_KeyDown(key); };
    bottomm()->on_key_down = [this](const QString& key) { return bottomm_KeyDown(key); };
    leftm()->on_key_down = [this](const QString& key) { return leftm_KeyDown(key); };
    rightm()->on_key_down = [this](const QString& key) { return rightm_KeyDown(key); };
    // The index is captured by value: the loop variable is gone by the time a button is clicked.
    for (int i = 0; i < 4; ++i)
        sides(i)->on_action = [this, i] { sides_Action(i); };
    for (int i = 0; i < 9; ++i)
        anchor(i)->on_action = [this, i] { anchor_Action(i); };
    pg_no()->on_text_change = [this] { pg_no_TextChange(); };
    font_size()->on_text_change = [this] { font_size_TextChange(); };
    desc()->on_text_change = [this] { desc_TextChange(); };
    fill_color_picker()->on_change = [this] { fill_color_picker_Change(); };
    set_size()->on_action = [this] { set_size_Action(); };
    as_bleed_pdf()->on_action = [this] { as_bleed_pdf_Action(); };
    // The entry fields of the tab page take the focus in this order.
    ui::set_focus_order({bottomm(), rightm(), leftm(), topm(), pg_no(), cut_mark_length(), font_size(), desc()});
    as_bleed_jpeg()->on_action = [this] { as_bleed_jpeg_Action(); };
    crop_page()->on_action = [this] { crop_page_Action(); };
    rotate_page()->on_action = [this] { rotate_page_Action(); };
    // The Set Size hint is shown as the window opens and lies across the Bottom margin
    // field: it stays beneath the field and lets the mouse through, so the field is drawn
    // whole and takes its clicks.
    set_size_label()->stackUnder(bottomm());
    set_size_label()->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void resize::open_tool()
{
    page_tool_window::open_tool();
    // "All Pages" is selected by the layout, and the page field stays shown and empty:
    // typing "R" or "B" there gives the odd/even exchange over all pages.
    topm()->focus_and_select();
    mixed_alignments()->setVisible(false);
    as_bleed_pdf()->set_value(false);
    as_bleed_jpeg()->set_value(false);
    set_size()->set_value(false);
    // The anchor grid and "Common Bleed" stand as the form draws them until a mode's
    // handler hides them: Set Size and the JPEG bleed each hide theirs when they end.
    label("Label13")->set_text(core::pref_unit);
    label("Label15")->set_text(core::pref_unit);
    core::color_picker::of(fill_color_picker())->set_color("White");
    // Crop Page and Rotate Page work from the viewer's per-page table.
    const bool viewer = !core::view_file.isEmpty();
    crop_page()->setVisible(viewer);
    rotate_page()->setVisible(viewer);
}

// ---- margins, anchor, pages ----------------------------------------------------------

bool resize::margin_KeyDown(ui::text_field* field, const QString& key)
{
    if (key == "\r") {
        // Return copies the field's text, as it stands, into the other three.
        const QString text = field->text();
        // While Set Size is on, the copy also reaches the hidden Top and Bottom fields. The output
        // does not change by it, as write_pdf_set reads just Left and Right.
        for (ui::text_field* other : margin_fields())
            if (other != field)
                other->set_text(text);
    }
    return false;
}

void resize::anchor_Action(int index)
{
    // The writer splits this number into row and column. Index 5 is row 1, column 2: a page 30
    // points narrower and 20 points lower than the common size is placed at x = 30 and y = 10.
    anchor_index = index;
}

void resize::sides_Action(int index)
{
    // The field is hidden for the other three choices but still filled: the writers test the
    // buttons for All Pages alone, so "Odd" and "Even" reach page_choice as this text.
    pg_no()->setVisible(index == 3);
    pg_label()->setVisible(index == 3);
    switch (index) {
    case 0: pg_no()->set_text("Odd"); break;
    case 1: pg_no()->set_text("Even"); break;
    case 2: pg_no()->set_text("All"); break;
    default:
        pg_no()->set_text("1");
        pg_no()->setFocus(Qt::OtherFocusReason);
        pg_no()->end(false); // the caret after the "1", nothing selected
        break;
    }
}

void resize::pg_no_TextChange()
{
    const QString text = pg_no()->text().toUpper();
    // One letter, in either case, asks for the exchange. typed_margins compares the full text
    // exactly as spelled here: with Left 10 and Right 5, even pages then get Left 5 and Right 10.
    // The new text matches neither test, so a further call set off by this change ends at once.
    if (text == "R" || text == "L")
        pg_no()->set_text("Right,Left");
    else if (text == "B" || text == "T")
        pg_no()->set_text("Bottom,Top");
}

void resize::font_size_TextChange()
{
    // Without a size there is to be no slug: write_pdf draws one whenever desc holds text and
    // would take a missing size as 0.
    if (font_size()->text().isEmpty())
        desc()->set_text("");
}

void resize::fill_color_picker_Change()
{
    stamp_form::take_colour(fill_color_picker(), fill_col());
}

// ---- modes -----------------------------------------------------------------------------
// Each handler unticks the other mode boxes first, so their own untick steps (which empty
// the margins) run before this mode fills them.

void resize::set_margins(const QString& text)
{
    for (ui::text_field* field : margin_fields())
        field->set_text(text);
}

void resize::set_size_Action()
{
    mixed_alignments()->set_value(false);
    mixed_alignments()->setVisible(false);
    const bool on = set_size()->value();
    if (on) {
        // These come before the fields and labels are set up below. A ticked Crop Page or Rotate
        // Page, when unticked, empties the margins and hides Mixed in its own handler, which would
        // undo that work if it came later.
        crop_page()->set_value(false);
        as_bleed_pdf()->set_value(false);
        as_bleed_jpeg()->set_value(false);
        rotate_page()->set_value(false);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{label_top(), topm(), label_bottom(), bottomm()})
        w->setVisible(!on);
    // Text that Return copied into the two hidden fields would otherwise come back as margins when
    // the mode ends.
    if (!on) {
        topm()->set_text("");
        bottomm()->set_text("");
    }
    // write_pdf_set takes the left field as the width and the right one as the height. A blank
    // keeps the page's own measure and a minus sign is dropped, so -210 is a width of 210.
    label_left()->set_text(on ? "Width" : "Left");
    label_right()->set_text(on ? "Height" : "Right");
    anchor_box()->setVisible(on);
    for (int i = 0; i < 9; ++i)
        anchor(i)->setVisible(on);
    if (on)
        anchor(4)->set_value(true);
    // The two fields change meaning with the mode, so they are emptied both ways: a left margin of
    // 10 would otherwise turn into a page width of 10.
    leftm()->set_text("");
    rightm()->set_text("");
    (on ? leftm() : topm())->focus_and_select();
    // The page choice goes back to All Pages on ticking and on unticking, also when another mode
    // unticks this box, so Odd, Even or Selected has to be chosen after the mode.
    sides(2)->set_value(true);
    if (on && !core::view_file.isEmpty())
        mixed_alignments()->setVisible(true);
    set_size_label()->setVisible(on);
}

void resize::enter_bleed()
{
    // Unticking comes before the margins are filled, because the handler of a box that was ticked
    // empties the fields.
    set_size()->set_value(false);
    crop_page()->set_value(false);
    rotate_page()->set_value(false);
    // The fields are read in the window's unit, so 2 mm is converted instead of entered as a bare
    // 2. On all four sides it makes a 210 x 297 mm page 214 x 301 mm.
    set_margins(core::convert_measure_text("2mm"));
    fill_label()->setVisible(false);
    fill_color_picker()->setVisible(false);
}

void resize::leave_bleed()
{
    // Run when neither bleed box is ticked any more, so a change from one bleed to the other keeps
    // its margins.
    set_margins("");
    fill_label()->setVisible(true);
    fill_color_picker()->setVisible(true);
    core::color_picker::of(fill_color_picker())->set_color("White");
}

void resize::as_bleed_pdf_Action()
{
    if (as_bleed_pdf()->value()) {
        enter_bleed();
        // If JPEG was ticked, its handler now finds the PDF box ticked, hides Common Bleed and
        // skips leave_bleed, so the 2 mm just filled in stay.
        as_bleed_jpeg()->set_value(false);
    } else if (!as_bleed_jpeg()->value()) {
        leave_bleed();
    }
}

void resize::as_bleed_jpeg_Action()
{
    if (as_bleed_jpeg()->value()) {
        enter_bleed();
        as_bleed_pdf()->set_value(false);
        common()->set_value(false);
        common()->setVisible(true);
    } else {
        common()->setVisible(false);
        if (!as_bleed_pdf()->value())
            leave_bleed();
    }
}

void resize::letter_mode_Action(ui::check_box* box, const QString& letter)
{
    mixed_alignments()->set_value(false);
    mixed_alignments()->setVisible(false);
    if (box->value()) {
        // The box just ticked is left out, as unticking it would run this function again and empty
        // the fields. Another ticked box clears the margins on its way out, and a bleed box also
        // brings the fill menu back.
        for (ui::check_box* other : {set_size(), as_bleed_pdf(), as_bleed_jpeg(), crop_page(), rotate_page()})
            if (other != box)
                other->set_value(false);
        // Going from Crop Page to Rotate Page, the fields change from M to empty to R. Filled
        // before the loop, they would end up empty.
        set_margins(letter);
    } else {
        set_margins("");
    }
}

void resize::crop_page_Action()
{
    // M cuts each side back to what the viewer measured: 20 points on the left become a margin of
    // -20. Edited to M+5 with mm as the unit, a page aligned TOP LEFT gets -20 + 14.17 = -5.83
    // there.
    letter_mode_Action(crop_page(), "M");
}

void resize::rotate_page_Action()
{
    // The letter is all that carries this choice to the writer, as the settings have no field for
    // the box. Pages the viewer marks ROTATE are turned at their own size; for the others R reads
    // as a margin of 0.
    letter_mode_Action(rotate_page(), "R");
}

// ---- settings and registration ---------------------------------------------------------

void resize::desc_TextChange() {}

resize_settings resize::settings() const
{
    resize_settings s;
    toolkit::read_controls(*this, resize_table(), s, core::pref_unit);
    s.pdf_in = pdf_in;
    s.unit = core::pref_unit;
    // The table reads the anchor buttons into this field too, so this line has to follow
    // read_controls for the number kept by anchor_Action to win.
    s.anchor_index = anchor_index;
    s.mixed_alignments = mixed_alignments()->value();
    s.default_font = core::default_font;
    // Taken once per call, so [date] is the same on every page written from these settings.
    s.date = core::date_stamp();
    return s;
}

} // namespace pagetools
