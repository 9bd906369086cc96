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

/// The one instance of the help window of that name: the open one, or a new one
/// made from its catalogue entry and opened (its notice line filled). Every help
/// window has its own getter below.
help_window* help_instance(const QString& name);

inline help_window* help_combine_instance() { return help_instance("help_combine"); }
inline help_window* help_opa_instance() { return help_instance("help_opa"); }
inline help_window* help_pdf_info_instance() { return help_instance("help_pdf_info"); }
inline help_window* help_ups_instance() { return help_instance("help_ups"); }
inline help_window* help_centre_pin_instance() { return help_instance("help_centre_pin"); }
inline help_window* help_single_instance() { return help_instance("help_single"); }
inline help_window* help_split_instance() { return help_instance("help_split"); }
inline help_window* help_join_instance() { return help_instance("help_join"); }
inline help_window* help_blank_instance() { return help_instance("help_blank"); }
inline help_window* help_page_instance() { return help_instance("help_page"); }
inline help_window* help_resize_instance() { return help_instance("help_resize"); }
inline help_window* help_scale_instance() { return help_instance("help_scale"); }
inline help_window* help_add_text_instance() { return help_instance("help_add_text"); }
inline help_window* help_tile_instance() { return help_instance("help_tile"); }
inline help_window* help_defaults_instance() { return help_instance("help_defaults"); }
inline help_window* help_signature_instance() { return help_instance("help_signature"); }
inline help_window* help_duplicate_instance() { return help_instance("help_duplicate"); }
inline help_window* help_rotate_instance() { return help_instance("help_rotate"); }
inline help_window* help_ss_perfect_instance() { return help_instance("help_ss_perfect"); }
inline help_window* help_script_instance() { return help_instance("help_script"); }
inline help_window* help_shapes_instance() { return help_instance("help_shapes"); }
inline help_window* help_opacity_instance() { return help_instance("help_opacity"); }
inline help_window* help_variable_data_instance() { return help_instance("help_variable_data"); }
inline help_window* help_blank_pdf_instance() { return help_instance("help_blank_pdf"); }
inline help_window* help_pdf_jpeg_instance() { return help_instance("help_pdf_jpeg"); }
inline help_window* help_data_generator_instance() { return help_instance("help_data_generator"); }
inline help_window* help_manual_instance() { return help_instance("help_manual"); }
inline help_window* help_album_defaults_instance() { return help_instance("help_album_defaults"); }
inline help_window* help_optimize_pdf_instance() { return help_instance("help_optimize_pdf"); }
inline help_window* help_labels_instance() { return help_instance("help_labels"); }

/// The HELP button of `tool`: shows its help window (the open one, or a new
/// one) and returns when that window has closed. Does nothing for a tool that
/// has no help window.
void show_help(const QString& tool);

/// The last step of a tool's closing: closes its help window when open (a tool
/// that does not close its help window leaves it open).
void close_help(const QString& tool);

} // namespace dialogs
