#pragma once
// The help windows: one fixed-size window shape showing a tool's help text and
// the program's notice line. Each help window exists at most once; a tool's
// HELP shows it (blocking until it closes), the tool's closing closes it.
#include "dialogs/help_texts.h"
#include "ui/ui.h"

namespace dialogs {

class help_window : public ui::window {
public:
    explicit help_window(const help_entry& entry);
    static std::vector<ui::control_record> layout_for(const help_entry& entry);

    const QString& name() const { return name_; }
    ui::text_area* TextArea1() const { return text_area("TextArea1"); }
    ui::label* copyright_label() const { return label("copyright_label"); }

protected:
    void Event_Open() override;

private:
    QString name_;
};

/// The open help window of that name, or nullptr.
help_window* open_help_window(const QString& name);

/// The help window that the HELP button of `tool` shows: the open one, or a new one;
/// nullptr for a tool that has no help window.
help_window* help_instance(const QString& tool);

/// The HELP button of `tool`: shows its help window (the open one, or a new
/// one) and returns when that window has closed. Does nothing for a tool that
/// has no help window.
void show_help(const QString& tool);

/// The last step of a tool's closing: closes its help window when open (a tool
/// that does not close its help window leaves it open).
void close_help(const QString& tool);

} // namespace dialogs
