// The form of the album windows, row for row in creation order: the window's own
// controls, then the five tabs (GENERATE PDF, SETTINGS, PAGE INFO, REGISTRATION MARKS,
// DEFAULTS). Positions are window coordinates, also for controls on a tab, in a group
// box or inside the action button. The JPEG-only window differs in a few captions and
// in its PAGE DESCRIPTION group; `jpeg` picks its rows.
#include "album_window/album_intake.h"
#include "album_window/album_window.h"

namespace album_ui {

namespace {

using ui::align;
using ui::kind;
using ui::record;

enum page { generate = 1, settings = 2, page_info = 3, marks = 4, defaults = 5 };

ui::control_record on(int tab, ui::control_record r)
{
    return r.inside("TabPanel1", tab);
}

ui::control_record in(const QString& container, ui::control_record r)
{
    return r.inside(container);
}

ui::control_record caption(const QString& name, int l, int t, int w, const QString& text, align a = align::left)
{
    return record(kind::label, name, l, t, w, 20).caption(text).align(a);
}

ui::control_record field(const QString& name, int l, int t, int w, const QString& text = {})
{
    return record(kind::text_field, name, l, t, w, 22).caption(text).align(align::right);
}

ui::control_record box(const QString& name, int l, int t, int w, const QString& text, bool ticked = false)
{
    return record(kind::check_box, name, l, t, w, 20).caption(text).ticked(ticked);
}

ui::control_record button(const QString& name, int l, int t, int w, const QString& text)
{
    return record(kind::push_button, name, l, t, w, 20).caption(text);
}

ui::control_record menu(const QString& name, int l, int t, int w, const QStringList& rows = {}, int chosen = -1,
                        int h = 20)
{
    return record(kind::popup_menu, name, l, t, w, h).items(rows).selected(chosen);
}

ui::control_record unit(int index, int l, int t, int w = 32, align a = align::centre)
{
    return caption("unit_label", l, t, w, "mm", a).member(index);
}

// The default pages' text until the company's own is saved: the order number, and the
// company's name over its address.
const QString default_page_text = "Order No. [order]^[m][co_name]|Address line 1|Address line 2^^^^^^^";

const QStringList blank_rows = {"Add Blank/Default", "Blank+Nil",     "Nil+Blank",
                                "Blank+Blank",       "Blank+Default", "Default+NIl",
                                "Nil+Default",       "Default+Default", "Default+Blank"};

std::vector<ui::control_record> make_layout(bool jpeg)
{
    const QString word = jpeg ? "JPEG" : "IMAGE";
    const QString list_headings = "Drop " + word + " Files\tWidth\tHeight\tRes\tSplit\tPages";
    const QColor red(255, 0, 0), green(0, 138, 57), quality_green(0, 106, 48), quality_caption_green(0, 107, 49),
        dark_blue(0, 0, 130), grey(128, 128, 128);
    std::vector<ui::control_record> rows = {
        // The window's own controls.
        caption("copyright_label", 705, 560, 141, {}, align::right),
        record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
        button("script_button", 50, 7, 80, "OK").hidden(),
        button("help_button", 785, 19, 50, "HELP"),
        record(kind::tab_panel, "TabPanel1", 46, 23, 800, 525)
            .items({"GENERATE PDF", "SETTINGS", "PAGE INFO", "REGISTRATION MARKS", "DEFAULTS"})
            .selected(0),

        // GENERATE PDF: template and sizes.
        on(generate, button("PushButton5", 496, 92, 167, "NEW")),
        on(generate, field("sh_wd", 496, 143, 65)),
        on(generate, caption("Label34", 424, 143, 68, "Sheet Size", align::right)),
        on(generate, field("sh_ht", 598, 143, 65)),
        on(generate, unit(0, 564, 143, 31)),
        on(generate, menu("set_names", 496, 115, 167, {"Album Template"}, 0)),
        on(generate, field("alb_wd", 496, 169, 65)),
        on(generate, caption("Label35", 424, 169, 68, "Album Size", align::right)),
        on(generate, field("alb_ht", 598, 169, 65)),
        on(generate, unit(1, 564, 169, 31)),
    };
    // The single-page list lies under the image list, 5 px higher, so a strip of its top
    // edge shows above it; the JPEG-only window puts the image list inside it.
    rows.push_back(on(generate, record(kind::list_box, "file_list_single", 221, 196, 457, 141)
                                    .caption("Drop JPEG Files\tWidth\tHeight\tRes\tSplit\tPages")
                                    .columns(10, "150,70,70,50,50,50,0,0,0,0")));
    const auto image_list = [&](int top) {
        return record(kind::list_box, "file_list", 221, top, 457, 141)
            .caption(list_headings)
            .columns(11, "150,70,70,50,50,50,0,0,0,0,0")
            .accepts(image_extensions(jpeg));
    };
    if (jpeg)
        rows.push_back(in("file_list_single", image_list(196)));
    const std::vector<ui::control_record> generate_rows = {
        on(generate,
           record(kind::bevel_button, "action_button", 249, 435, 396, 78).caption("Convert " + word + (jpeg ? " to PDF" : "S to PDF")).no_focus()),
        in("action_button", record(kind::progress_bar, "progress", 260, 488, 374, 20).range(0, 100, 0)),
        on(generate, button("PushButton4", 74, 245, 134, "Select " + word + " files")),
        on(generate, box("name_sort", 74, 194, 141, "Sort by File name").font(0, true)),
        on(generate, button("PushButton9", 249, 394, 89, "Clear Saved")),
        on(generate, caption("Label1", 342, 394, 86, "Select Pages", align::right)),
        on(generate, record(kind::text_field, "select_pages", 432, 393, 213, 22).caption("All")),
        on(generate, caption("opalabel7", 432, 413, 143, "e.g. 1,5-7,10 or All or Others").form_font(10)),
        on(generate, record(kind::label, "total", 723, 316, 100, 33).caption("0").font(24, true).align(align::centre)),
        on(generate, button("PushButton1", 685, 321, 24, "x")),
        on(generate, caption("Label15", 723, 296, 100, "PAGE COUNT", align::centre)),
        on(generate, record(kind::up_down_arrows, "UpDownArrows1", 685, 295, 13, 23)),
        on(generate, button("PushButton19", 74, 219, 134, "Select " + word + " folder")),
        on(generate, box("combine_jpegs", 220, 347, 132, jpeg ? "Combine JPEGs" : "Combine Images", true)),
        on(generate, box("split_jpeg", jpeg ? 359 : 354, 347, 100, jpeg ? "Split JPEGS" : "Split Images")),
        on(generate, menu("hor_ver", 460, 347, 59, {"Hor", "Ver"}, 0)),
        on(generate, box("check_size", 685, 169, 100, "Check Sizes")),
        on(generate, button("PushButton17", 688, 196, 70, "+Blank")),
        on(generate, box("at_end", 764, 197, 71, "At End")),
        on(generate, box("trans", 688, 251, 144, "Transparent Sheet")),
        on(generate, menu("blanks", 688, 224, 144, blank_rows, 0).disabled()),
        on(generate, box("cut_marks", 657, 434, 88, "Cut Marks", true)),
        on(generate, box("top_down", 657, 474, 100, "Top Down")),
        on(generate, box("empty", 657, 454, 104, "Empty Blanks")),
        on(generate, box("running", 657, 494, 114, "Running Page")),
        on(generate, box("save_split", 531, 347, 136, jpeg ? "Save Split Jpegs" : "Save Split Images")),
        on(generate, box("auto_rotate", 685, 143, 98, "Auto Rotate")),
        on(generate, box("even_start", 688, 272, 87, "Even Start")),
        on(generate, record(kind::bevel_button, "edit_button", 149, 275, 59, 20).caption("EDIT").color(QColor(0, 0, 0))),
        on(generate, caption("margin_label2", 221, 143, 98, "Binding Margin")),
        on(generate, field("bind_margin", 318, 143, 50, "0")),
        on(generate, unit(4, 373, 143, 32, align::left)),
        on(generate, caption("margin_label3", 221, 169, 98, "Extend Image")),
        on(generate, field("extend_image", 318, 169, 50, "0")),
        on(generate, unit(5, 373, 169, 32, align::left)),
        on(generate, box("duplex", 657, 414, 68, "Duplex", true)),
        on(generate, box("one_side", 737, 414, 83, "One Side").disabled()),
        on(generate, box("centre_mark", 746, 434, 100, "Centre Mark").reaches_panel_edge()), // to the panel's right edge
        on(generate, button("PushButton23", 565, 520, 80, "CANCEL")),
        on(generate, menu("update_frequency", 372, 519, 80, {"HIGH", "LOW"}, 0)),
        on(generate, caption("Label45", 244, 519, 124, "Update Frequency", align::centre)),
    };
    rows.insert(rows.end(), generate_rows.begin(), generate_rows.end());

    // SETTINGS: templates, quality and layout.
    const std::vector<ui::control_record> settings_rows = {
        on(settings, button("save_template", 575, 492, 171, "Save / Replace Template")),
        on(settings, button("delete_template", jpeg ? 496 : 504, 492, 60, "Delete")),
        on(settings, field("new_set", jpeg ? 496 : 518, 458, jpeg ? 250 : 228).align(align::left)),
        on(settings, record(kind::group_box, "GroupBox2", 402, 74, 246, 146).caption("QUALITY")),
        in("GroupBox2", field("max_quality", 512, 154, 34, "90").color(quality_green)),
        in("GroupBox2", caption("Label44", 402, 154, 107, "JPEG Quality", align::right).color(quality_caption_green)),
        in("GroupBox2", field("max_res", 512, 125, 34, "200").color(red)),
        in("GroupBox2", caption("Label42", 403, 125, 107, "Max. Resolution", align::right).color(red)),
        in("GroupBox2", field("min_res", 512, 98, 35, "150")),
        in("GroupBox2", menu("render", 422, 185, 171,
                             {"Rendering Intent None", "Perceptual", "Saturation", "Absolute Calorimetric",
                              "Relative Calorimetric"},
                             0)),
        in("GroupBox2", caption("Label16", 411, 98, 100, "Min. Resolution")),
        on(settings, record(kind::group_box, "GroupBox1", 66, 75, 320, 362).caption("LAYOUT")),
        in("GroupBox1", field("gutter_y", 183, 206, 60)),
        in("GroupBox1", caption("Label20", 184, 186, 60, "Gutter Y", align::centre)),
        in("GroupBox1", unit(2, 148, 206)),
        in("GroupBox1", field("gutter_x", 86, 206, 60)),
        in("GroupBox1", caption("Label36", 86, 186, 60, "Gutter X", align::centre)),
        in("GroupBox1", field("columns", 183, 156, 60)),
        in("GroupBox1", caption("Label19", 183, 136, 60, "Columns", align::centre)),
        in("GroupBox1", field("rows", 86, 156, 60)),
        in("GroupBox1", caption("Label18", 86, 136, 60, "Rows", align::centre)),
        in("GroupBox1", box("sheet_outline", 78, 346, 104, "Sheet Outline")),
        in("GroupBox1", menu("row_col", 148, 376, 80, {"Column", "Row"}, 0, 18)),
        in("GroupBox1", box("head", 78, 376, 65, "Rotate")),
        in("GroupBox1", box("centre_page", 78, 326, 110, "Centre Page")),
        in("GroupBox1", box("cut_stack", 78, 306, 100, "Cut && Stack")),
        in("GroupBox1", caption("margin_label5", 175, 236, 80, "Top Margin", align::centre)),
        in("GroupBox1", unit(6, 148, 256)),
        in("GroupBox1", field("left_margin", 86, 256, 60, "0")),
        in("GroupBox1", field("top_margin", 183, 256, 60, "0")),
        in("GroupBox1", unit(7, 222, 274, 32, align::left).hidden()),
        in("GroupBox1", caption("margin_label4", 78, 236, 78, "Left Margin", align::centre)),
        in("GroupBox1", box("auto_fit", 251, 156, 84, "Auto Fit")),
        in("GroupBox1", caption("Label38", 156, 111, 44, "Pages")),
        in("GroupBox1", field("fit_page", 122, 111, 31).align(align::left)),
        in("GroupBox1", caption("Label37", 86, 111, 32, "Fit in", align::right)),
        in("GroupBox1", box("centre_image", 251, 256, 110, "Centre Image")),
        in("GroupBox1", box("repeat_pages", 227, 111, 112, "Repeat Pages")),
    };
    rows.insert(rows.end(), settings_rows.begin(), settings_rows.end());
    if (!jpeg)
        rows.push_back(on(settings, caption("Label47", 416, 458, 100, "Template Name")));

    // SETTINGS: the page description group.
    const int group_top = jpeg ? 249 : 324, font_top = jpeg ? 302 : 377, low = jpeg ? 403 : 406;
    rows.push_back(on(settings, record(kind::group_box, "GroupBox3", 402, group_top, 427, jpeg ? 188 : 113)
                                    .caption("PAGE DESCRIPTION")));
    rows.push_back(in("GroupBox3", field("font_size", 714, font_top, 37, "10")));
    rows.push_back(in("GroupBox3", menu("font_type", 585, font_top, 87)));
    rows.push_back(in("GroupBox3", menu("font_name", 406, font_top, 170)));
    if (jpeg) {
        rows.push_back(in("GroupBox3", field("desc", 406, 328, 420).align(align::left)));
        rows.push_back(in("GroupBox3", record(kind::label, "Label13", 405, 354, 414, 45)
                                           .caption("[filename], [album], [page], [pageof], [pages], [sheet], "
                                                    "[sheets], [date], [co_name], [customer], [r], [g], [b], [c], "
                                                    "[m], [ y], [k], [w] for auto substitution and {variable "
                                                    "name} for user input substitution.")
                                           .form_font(11)
                                           .align(align::centre)));
    }
    rows.push_back(in("GroupBox3", button("PushButton20", jpeg ? 407 : 406, jpeg ? 273 : 348, 60, "Edit").font(0, true)));
    rows.push_back(in("GroupBox3", caption("margin_label", jpeg ? 418 : 405, low, jpeg ? 93 : 86, "Desc. Margin", align::right)));
    rows.push_back(in("GroupBox3", unit(3, jpeg ? 573 : 549, low, 32, align::left)));
    rows.push_back(in("GroupBox3", field("desc_margin", jpeg ? 519 : 495, low, 51, "0")));
    rows.push_back(in("GroupBox3", menu("desc_loc", jpeg ? 614 : 590, low, jpeg ? 177 : 161,
                                        {"At Bottom", "At Top", "At Top && Bottom", "In Binding Margin"}, 0)));
    rows.push_back(in("GroupBox3", caption("margin_label1", 672, font_top + 1, 38, "Size", align::right)));
    rows.push_back(in("GroupBox3", button("PushButton21", jpeg ? 547 : 477, jpeg ? 273 : 348, 60, "Clear").font(0, true)));
    if (jpeg)
        rows.push_back(in("GroupBox3", button("PushButton22", 477, 273, 60, "Default").font(0, true)));
    else
        rows.push_back(in("GroupBox3", field("desc", 549, 348, 202).align(align::left).hidden()));

    const std::vector<ui::control_record> rest = {
        // SETTINGS: output folders.
        on(settings, record(kind::radio_button, "output", 66, 443, 117, 20).member(0).caption("Default Folder")),
        on(settings, record(kind::radio_button, "output", 283, 444, 121, 20).member(2).caption("Custom Folder")),
        on(settings, field("output_folder_name", 66, 467, 331).align(align::left).locked()),
        on(settings, record(kind::radio_button, "output", 192, 443, 80, 20).member(1).caption("Desktop")),
        on(settings, field("print_folder_name", 66, 517, 331).align(align::left).locked()),
        on(settings, caption("Label46", 66, 494, 135, "Copy to Print Folder")),

        // PAGE INFO.
        on(page_info, menu("substrate_picker", 241, 115, 140)),
        on(page_info, menu("lamination_picker", 381, 115, 140)),
        on(page_info, record(kind::list_box, "var_list", 66, 142, 762, jpeg ? 397 : 396)
                          .caption("Filename\tPage\tSubstrate\tLamination\tFill Col\tSheet Col\tRemarks")
                          .columns(9, "125,50,140,140,75,75,140,0,0")),
        on(page_info, button("PushButton10", 66, 69, 80, "Clear Data")),
        on(page_info, box("change_fb", 66, 115, 157, "Change Front && Back", true)),
        on(page_info, box("separate_substrate", 242, 85, 138, "Save by substrate")),
        on(page_info, box("separate_lamination", 381, 85, 140, "Save by lamination")),
        on(page_info, field("fill_col", 555, 84, 80, "0 0 0 1").hidden()),
        // The colour picker puts its own rows in place of these when it is attached.
        on(page_info, menu("fill_color_picker", 544, 115, 106,
                           {"Stretch", "Black", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"}, 0)),
        on(page_info, box("all_pages", 66, 95, 157, "All Pages")),
        on(page_info, field("bg_name", 662, 115, 160).align(align::left).locked()),
        on(page_info, caption("Label21", 662, 93, 160, "Background Image", align::centre)),

        // REGISTRATION MARKS.
        on(marks, field("s_margin", 452, 175, 40).disabled()),
        on(marks, field("t_margin", 453, 200, 40).disabled()),
        on(marks, caption("opalabel1", 260, 175, 185, "Side Margins", align::right).color(dark_blue).disabled()),
        on(marks, caption("opalabel2", 260, 200, 185, "Top && Bottom Margins", align::right).disabled()),
        on(marks, unit(9, 498, 176, 31, align::left).color(grey).disabled()),
        on(marks, unit(10, 498, 200, 31, align::left).color(grey).disabled()),
        on(marks, field("w_margin", 453, 225, 40).disabled()),
        on(marks, caption("opalabel3", 260, 225, 185, "White Margin", align::right).disabled()),
        on(marks, unit(11, 498, 225, 31, align::left).color(grey).disabled()),
        on(marks, record(kind::text_field, "ex_pages", 386, 273, 158, 22).disabled()),
        on(marks, caption("opalabel5", 387, 296, 155, "e.g. 1,5-7,10 or All", align::centre).form_font(10)),
        on(marks, caption("opalabel4", 417, 252, 100, "Select Pages", align::centre)),
        on(marks, field("opa_dia", 453, 150, 40).disabled()),
        on(marks, caption("opalabel6", 260, 151, 185, "OPA Dia", align::right).color(dark_blue).disabled()),
        on(marks, unit(8, 498, 151, 31, align::left).color(grey).disabled()),
        on(marks, button("save_opa_button", 401, 342, 125, "Save Preferences").disabled()),
        on(marks, record(kind::radio_button, "opa_cnc", 365, 116, 54, 20).member(1).caption("OPA")),
        on(marks, record(kind::radio_button, "opa_cnc", 431, 116, 85, 20).member(2).caption("L-MARK")),
        on(marks, record(kind::radio_button, "opa_cnc", 430, 91, 62, 20).member(0).caption("NONE").selected(1)),
        on(marks, menu("left_right", 535, 175, 120, {"Left && Right", "Left", "Right"}, 0)),
        on(marks, menu("top_bottom", 535, 200, 120, {"Top && Bottom", "Top", "Bottom"}, 0)),
        on(marks, record(kind::radio_button, "opa_cnc", 525, 116, 91, 20).member(3).caption("PLUS-MARK")),

        // DEFAULTS.
        on(defaults, caption("Label17", 421, 97, 112, "Company Name", align::right)),
        on(defaults, field("co_name", 545, 96, 264).align(align::left)),
        on(defaults, button("logo_image", 58, 383, 122, "Company Logo").hidden()),
        on(defaults, button("save_button", 537, 501, 80, "Save").disabled()),
        on(defaults, caption("olap_label3", 162, 433, 117, "Default Front Text", align::right).color(green)),
        on(defaults, field("dp_textf", 287, 432, 432, default_page_text).align(align::left)),
        on(defaults, caption("Label39", 720, 433, 42, "Size", align::right)),
        on(defaults, field("dp_sizef", 768, 432, 34, "12")),
        on(defaults, record(kind::rectangle, "Rectangle1", 58, 415, 102, 102).fill(Qt::white).border(Qt::black, 1).hidden()),
        on(defaults, record(kind::canvas, "logo_canvas", 59, 416, 100, 100).hidden()),
        on(defaults, button("export_button", 636, 501, 80, "Export")),
        on(defaults, button("import_button", 721, 501, 80, "Import")),
        on(defaults, record(kind::list_box, "substrate_list", 66, 112, 157, jpeg ? 253 : 252)
                         .caption("Substrate Type")
                         .columns(1)),
        on(defaults, button("default_back", 411, 275, 122, "Back Default")),
        on(defaults, record(kind::list_box, "lamination_list", 235, 112, 157, jpeg ? 253 : 252)
                         .caption("Lamination Type")
                         .columns(1)),
        on(defaults, button("PushButton11", 66, 83, 30, "+")),
        on(defaults, button("PushButton12", 108, 83, 30, "x")),
        on(defaults, button("PushButton13", 235, 83, 30, "+")),
        on(defaults, button("PushButton14", 277, 83, 30, "x")),
        on(defaults, button("PushButton15", 150, 83, 30, "E")),
        on(defaults, button("PushButton16", 319, 83, 30, "E")),
        on(defaults, record(kind::up_down_arrows, "UpDownArrows2", 192, 83, 13, 23)),
        on(defaults, record(kind::up_down_arrows, "UpDownArrows3", 361, 83, 13, 23)),
        on(defaults, caption("olap_label4", 162, 466, 117, "Default Back Text", align::right).color(green)),
        on(defaults, field("dp_textb", 287, 465, 432, default_page_text).align(align::left)),
        on(defaults, field("dp_sizeb", 768, 465, 34, "12")),
        on(defaults, caption("Label40", 720, 466, 42, "Size", align::right)),
        on(defaults, button("default_front", 411, 126, 122, "Front Default")),
        on(defaults, record(kind::canvas, "default_canvas_front", 547, 129, 216, 144)),
        on(defaults, record(kind::canvas, "default_canvas_back", 547, 275, 216, 144)),
        on(defaults, button("PushButton18", 411, 401, 122, "Delete Defaults")),
        on(defaults, caption("Label41", 173, 499, 93, "Bar Code Size")),
        on(defaults, field("bc_w", 270, 498, 40).align(align::left)),
        on(defaults, field("bc_h", 343, 498, 40).align(align::left)),
        on(defaults, unit(12, 311, 499, 30)),
        on(defaults, caption("Label43", 387, 500, 93, "QR Code Size", align::right)),
        on(defaults, field("bc_s", 484, 499, 40).align(align::left)),
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    if (!jpeg)
        rows.push_back(on(generate, image_list(201)));
    rows.push_back(record(kind::timer, "thread_timer").runs(ui::timer_mode::off, 1000));
    return rows;
}

} // namespace

const std::vector<ui::control_record>& album_window::layout(bool jpeg)
{
    static const std::vector<ui::control_record> image_rows = make_layout(false);
    static const std::vector<ui::control_record> jpeg_rows = make_layout(true);
    return jpeg ? jpeg_rows : image_rows;
}

} // namespace album_ui
