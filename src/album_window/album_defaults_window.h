#pragma once
// ALBUM DEFAULTS: the named album formats (sheet and album size, orientation, binding
// margin, image extension, description size and place, margins, centring, minimum
// resolution, cut marks) and the album page description, kept in "album_format.txt"
// beside the company defaults and the album templates of the album windows, which
// read the formats as templates. No button, menu or script step opens it.
//
// A format is held like a template, in the program-wide template tables: its record is
// 16 lines "name:key:value" joined by a lone CR, the first "name:type:format" (files of
// earlier versions hold "name*key*value", which reads the same and is written back in
// the ":" form). The
// window shows only the formats; "Save Defaults" writes its description and the tables
// into the file and keeps every company record the file holds, so nothing it does not
// show is lost. "Export Defaults" writes the description and the formats alone
// ("album_defaults.txt" by default); "Import Defaults" replaces them. A unit chosen in
// the unit menu is the program's preferred unit while the window is open; closing puts
// back the unit found at opening.
#include "ui/ui.h"

namespace album_ui {

class album_defaults : public ui::window {
public:
    album_defaults();
    static const std::vector<ui::control_record>& layout();

    /// The format names shown, in list order.
    QStringList format_names() const;
    /// The record the fields give for the name in `set_name`.
    QString record_from_fields() const;
    /// The unit the window works in (its menu's).
    QString unit_text() const;

    // One accessor per control, named as the control, in the order the controls are made;
    // the unit labels are one set, reached by index.
    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::label* Label2() const { return label("Label2"); }
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    /// nullptr for an index the set has no member for.
    ui::label* unit_label(int index) const { return find<ui::label>("unit_label", index); }
    ui::text_field* bind_margin() const { return text_field("bind_margin"); }
    ui::label* Label28() const { return label("Label28"); }
    ui::text_field* alb_ht() const { return text_field("alb_ht"); }
    ui::text_field* alb_wd() const { return text_field("alb_wd"); }
    ui::label* Label30() const { return label("Label30"); }
    ui::text_field* sh_ht() const { return text_field("sh_ht"); }
    ui::text_field* sh_wd() const { return text_field("sh_wd"); }
    ui::label* Label32() const { return label("Label32"); }
    ui::bevel_button* save_button() const { return bevel_button("save_button"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::text_field* set_name() const { return text_field("set_name"); }
    ui::label* Label3() const { return label("Label3"); }
    ui::label* xlabel() const { return label("xlabel"); }
    ui::label* xlabel2() const { return label("xlabel2"); }
    ui::list_box* set_names() const { return list_box("set_names"); }
    ui::up_down_arrows* UpDownArrows1() const { return up_down("UpDownArrows1"); }
    ui::push_button* add_button() const { return push_button("add_button"); }
    ui::popup_menu* unit() const { return popup("unit"); }
    ui::push_button* del_button() const { return push_button("del_button"); }
    ui::bevel_button* clear_button() const { return bevel_button("clear_button"); }
    ui::check_box* in_binding() const { return check_box("in_binding"); }
    ui::text_field* extend_image() const { return text_field("extend_image"); }
    ui::label* Label29() const { return label("Label29"); }
    ui::text_field* left_margin() const { return text_field("left_margin"); }
    ui::label* Label26() const { return label("Label26"); }
    ui::text_field* min_res() const { return text_field("min_res"); }
    ui::label* res_label() const { return label("res_label"); }
    ui::label* Label27() const { return label("Label27"); }
    ui::text_field* desc() const { return text_field("desc"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::popup_menu* hor_ver() const { return popup("hor_ver"); }
    ui::text_field* font_size() const { return text_field("font_size"); }
    ui::label* Label33() const { return label("Label33"); }
    ui::check_box* cut_marks() const { return check_box("cut_marks"); }
    ui::text_field* top_margin() const { return text_field("top_margin"); }
    ui::check_box* centre_image() const { return check_box("centre_image"); }
    ui::bevel_button* save_button1() const { return bevel_button("save_button1"); }
    ui::bevel_button* save_button2() const { return bevel_button("save_button2"); }
    ui::label* Label15() const { return label("Label15"); }

    void add_button_Action();
    void del_button_Action();
    void clear_button_Action();
    void save_button_Action();
    void save_button1_Action(); // import
    void save_button2_Action(); // export
    void move_format(int step);
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();
    void help_button_Action();
    void set_names_Change();
    /// The list's thin grid: the cell's left and top edges; false: the text is drawn too.
    bool set_names_CellTextPaint(QPainter& p, int row, int column, const QRect& cell);
    /// The unit menu: the unit labels, the length fields and the preferred unit follow it.
    void unit_Change();
    void load_units();
    void desc_TextChange();
    /// The margins, the point size and the resolution share one behaviour: a typed "in",
    /// "mm" or "cm" gives the number in the window's unit.
    void left_margin_TextChange();
    void top_margin_TextChange();
    void font_size_TextChange();
    void min_res_TextChange();
    void load_defaults(const QString& name);
    void load_new();
    /// "Description": edits the page description in the description dialog.
    bool Label15_MouseDown();

protected:
    void wire() override;
    void Event_Open() override;
    void Event_Close() override;
    bool Event_CancelClose() override;

private:
    /// The position of a format in the template tables (letter case ignored), or -1.
    int format_index(const QString& name) const;
    void show_formats();
    void set_name_TextChange();
    void clear_fields();
    void focus_sheet_width();
    void attach_length_fields();
    void convert_typed_unit(const char* field);
    /// Writes the album defaults file; `with_description`: the window's description in
    /// place of the file's own (Save), else the file's is kept and no company record
    /// the file lacks is added (Clear Defaults).
    bool save_defaults(bool with_description = true);
    /// The formats and templates of "album_format.txt" into the program-wide tables, its
    /// description into the field.
    void read_defaults();
    /// Stores the fields as the format named in `set_name`: replaced in place, or added
    /// as the last row.
    void add_setting();
    /// The preferred unit when the window opened; closing puts it back.
    QString start_unit;
};

/// One line of a format record: name, key and value, parted by ":" (the form this window
/// writes) or by "*" (the form earlier versions wrote, and the album windows' template
/// form), whichever comes first. A value runs to the end of the line. `parts` counts the
/// items found (1 to 3).
struct format_line {
    QString name, key, value;
    int parts = 1;
};
format_line split_format_line(const QString& line);
/// A format record with every line in the ":" form.
QString in_format_form(const QString& record);
/// True when a template record is an album format (its first line "name:type:format",
/// or "name*type*format" as earlier versions wrote it).
bool is_album_format(const QString& record);

/// The text an export writes: "Desc~" and the description, then every format record.
QString album_defaults_text(const QString& desc, const QStringList& formats);

/// The ALBUM DEFAULTS window, opened when it is not open yet.
album_defaults* album_defaults_instance();

} // namespace album_ui
