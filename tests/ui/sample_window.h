#pragma once
// A window built from a table that holds every kind of control, laid out the
// way the program's tool windows are (HELP over the tab strip, a progress bar
// inside the action button, a radio set in a group box, pages of a tab panel),
// with every handler counting its calls.
#include <QStringList>
#include <map>

#include "ui/ui.h"

class sample_window : public ui::window {
public:
    sample_window();
    static const std::vector<ui::control_record>& layout();

    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::bevel_button* action_button() const { return bevel_button("action_button"); }
    ui::progress_bar* progress() const { return progress_bar("progress"); }
    ui::check_box* cut_marks() const { return check_box("cut_marks"); }
    ui::popup_menu* units() const { return popup("units"); }
    ui::radio_button* sides(int i) const { return radio_button("sides", i); }
    ui::text_field* rows() const { return text_field("rows"); }
    ui::text_area* notes() const { return text_area("notes"); }
    ui::label* unit_label(int i) const { return find<ui::label>("unit_label", i); }
    ui::label* Label41() const { return label("Label41"); }
    ui::list_box* file_list() const { return list_box("file_list"); }
    ui::slider* opacity() const { return slider("opacity"); }
    ui::scroll_bar* scroller() const { return scroll_bar("scroller"); }
    ui::up_down_arrows* arrows() const { return up_down("arrows"); }
    ui::canvas* preview() const { return canvas("preview"); }
    ui::timer* Timer1() const { return timer("Timer1"); }

    /// Handler calls in order, as "control event" texts.
    QStringList calls;
    int count(const QString& call) const { return int(calls.count(call)); }
    QStringList dropped;

protected:
    void wire() override;
    void Event_Open() override { calls << "Event_Open"; }
    void Event_Close() override { calls << "Event_Close"; }
};
