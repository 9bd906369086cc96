#pragma once
// The "DEFAULTS" window: the default font and the named paper (sheet) and plate
// presets of "defaults.txt". It edits the program-wide lists in place (tools
// opened afterwards see every change, saved or not) and writes the file only on
// "Save Defaults". While it is open its unit menu is the preferred unit; it puts
// back the unit it found when it closes.
#include "ui/ui.h"

namespace dialogs {

class defaults : public ui::window {
public:
    defaults();
    static const std::vector<ui::control_record>& layout();

    // Values kept besides the controls.
    QString start_unit;
    QString last_units;

    // ---- controls ----
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::text_field* cut_mark_color() const { return text_field("cut_mark_color"); }
    ui::text_field* bleed_offset() const { return text_field("bleed_offset"); }
    ui::label* unit_label(int index) const { return find<ui::label>("unit_label", index); }
    ui::text_field* bleed_length() const { return text_field("bleed_length"); }
    ui::text_field* bleed() const { return text_field("bleed"); }
    ui::text_field* prt_ht() const { return text_field("prt_ht"); }
    ui::text_field* prt_wd() const { return text_field("prt_wd"); }
    ui::text_field* sh_ht() const { return text_field("sh_ht"); }
    ui::text_field* sh_wd() const { return text_field("sh_wd"); }
    ui::bevel_button* save_button() const { return bevel_button("save_button"); }
    ui::text_field* set_name() const { return text_field("set_name"); }
    ui::list_box* paper_names() const { return list_box("paper_names"); }
    ui::up_down_arrows* UpDownArrows1() const { return up_down("UpDownArrows1"); }
    ui::push_button* add_button() const { return push_button("add_button"); }
    ui::popup_menu* cut_color_picker() const { return popup("cut_color_picker"); }
    ui::popup_menu* unit() const { return popup("unit"); }
    ui::push_button* del_paper() const { return push_button("del_paper"); }
    ui::popup_menu* standard_sizes() const { return popup("standard_sizes"); }
    ui::text_field* pl_wd() const { return text_field("pl_wd"); }
    ui::text_field* pl_ht() const { return text_field("pl_ht"); }
    ui::text_field* pl_g() const { return text_field("pl_g"); }
    ui::text_field* pl_o() const { return text_field("pl_o"); }
    ui::list_box* plate_names() const { return list_box("plate_names"); }
    ui::push_button* del_plate() const { return push_button("del_plate"); }
    ui::up_down_arrows* UpDownArrows2() const { return up_down("UpDownArrows2"); }
    ui::bevel_button* clear_button() const { return bevel_button("clear_button"); }
    ui::bevel_button* export_button() const { return bevel_button("export_button"); }
    ui::bevel_button* import_button() const { return bevel_button("import_button"); }
    ui::popup_menu* font_menu() const { return popup("font_menu"); }
    ui::popup_menu* style_menu() const { return popup("style_menu"); }
    ui::text_field* font_size() const { return text_field("font_size"); }
    ui::push_button* PushButton4() const { return push_button("PushButton4"); }
    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::label* Label23() const { return label("Label23"); }
    ui::label* Label24() const { return label("Label24"); }
    ui::label* Label26() const { return label("Label26"); }
    ui::label* Label28() const { return label("Label28"); }
    ui::label* Label30() const { return label("Label30"); }
    ui::label* Label32() const { return label("Label32"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label3() const { return label("Label3"); }
    ui::label* xlabel() const { return label("xlabel"); }
    ui::label* xlabel2() const { return label("xlabel2"); }
    ui::label* Label33() const { return label("Label33"); }
    ui::label* xlabel1() const { return label("xlabel1"); }
    ui::label* Label5() const { return label("Label5"); }
    ui::label* Label6() const { return label("Label6"); }
    ui::label* Label7() const { return label("Label7"); }
    ui::label* Label2() const { return label("Label2"); }

    // ---- handlers ----
    void save_button_Action();
    void set_name_TextChange();
    void paper_names_Change(ui::list_box* list);
    void plate_names_Change(ui::list_box* list) { paper_names_Change(list); } // one body for both lists
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();
    void UpDownArrows2_Up();
    void UpDownArrows2_Down();
    void add_button_Action();
    void cut_color_picker_Change();
    void unit_Change();
    void del_paper_Action();
    void del_plate_Action();
    void standard_sizes_Change();
    /// The four plate fields share one body, which works on the field that changed.
    void pl_wd_TextChange(ui::text_field* sender);
    void pl_ht_TextChange(ui::text_field* sender) { pl_wd_TextChange(sender); }
    void pl_g_TextChange(ui::text_field* sender) { pl_wd_TextChange(sender); }
    void pl_o_TextChange(ui::text_field* sender) { pl_wd_TextChange(sender); }
    /// The hidden cut mark colour selects its whole text when it gets the focus.
    void cut_mark_color_GotFocus() { cut_mark_color()->selectAll(); }
    void clear_button_Action();
    void export_button_Action();
    void import_button_Action();
    void font_menu_Change();
    void style_menu_Change();
    void font_size_TextChange();
    void PushButton4_Action();
    void help_button_Action();

    // ---- own methods ----
    void load_defaults(const QString& preset_name);
    /// Writes "defaults.txt"; false (and a message) when it could not be written.
    bool save_defaults();
    void load_units();
    void read_defaults();
    void add_setting();
    void load_new();
    void clear_fields();
    void disable_sheet();
    void enable_sheet();

protected:
    void wire() override;
    void Event_Open() override;
    bool Event_CancelClose() override;
    void Event_Close() override;

private:
    std::vector<ui::text_field*> length_fields() const;
    std::vector<ui::text_field*> sheet_fields() const;
    void move_row(ui::list_box* list, QStringList& names, QStringList& settings, int step);
    void delete_row(ui::list_box* list, QStringList& names, QStringList& settings);
    void fill_list_boxes();
};

/// The DEFAULTS window: the open one, or a new one built and opened.
defaults* defaults_instance();

} // namespace dialogs
