#pragma once
// The VARIABLE DATA window: the field list with its editor, the template view where
// clicks measure points, the data tab (view, sort, correct and save records), the print
// layout, settings files, and the run on a background thread.
//
// The window keeps its controls consistent and hands plain values to the headless parts
// of src/variable_data: a run starts from the same settings items a settings file holds
// (job_from_settings), so a run from the window and a replayed settings file give the
// same output. Messages and questions go through ui::services.
#include "ui/ui.h"

#include "engine/pdf_engine.h"
#include "toolkit/tool_registry.h"
#include "variable_data/settings_job.h"
#include "variable_data/run_report.h"

#include <QImage>
#include <QPointF>
#include <memory>

namespace vd {

class template_viewer;
class print_layout;

class variable_data_window : public ui::window {
public:
    variable_data_window();
    ~variable_data_window() override;
    static const std::vector<ui::control_record>& layout();

    // ---- settings ----------------------------------------------------------------
    /// The items a settings file holds, from the controls.
    settings_data current_settings() const;
    /// Applies a settings line's items in line order (as a user's changes, with no dialog),
    /// the quantity per file last so that the pages-per-set handler cannot overwrite it.
    /// `old_layout`: the line of an older file, whose field cells are joined by "^" and
    /// which knows fewer keys (the others keep their values).
    void apply_settings(const QString& parameter_line, bool old_layout = false);
    /// Save and Load without a file dialog; the error text, or empty.
    QString save_settings_file(const QString& path);
    QString load_settings_file(const QString& path);

    // ---- the run -----------------------------------------------------------------
    job_inputs inputs() const;
    /// The checks on the texts, the data question, the snapshot and the start, on the
    /// current input files (asking for them when there are none); false when no run
    /// started.
    bool start_run();
    /// A replayed step: the template is the step's first input file, the run started
    /// with no dialog; the window closes when the run has ended.
    void script_button_Action();
    bool replaying() const { return replay_; }
    bool run_going() const { return run_.running(); }
    /// Drops on the action button: the files of the next run, the first its template.
    void drop_template(const QStringList& files);

    // ---- field list --------------------------------------------------------------
    /// "+": a row of the type menu's type (a header field when `header`) after the
    /// current row, which becomes the new row.
    void add_field(bool header = false);
    /// "++": copies of the selected rows, stepped by the step text.
    void duplicate_fields();
    QList<field_row> field_rows() const;
    /// The row becomes the current one and fills the editor; `highlight`: the list's
    /// selection becomes that row alone.
    void select_field_row(int row, bool highlight = true);

    // ---- template view -----------------------------------------------------------
    /// Opens the template in the viewer's own engine object and shows its first page.
    QString open_template(const QString& path);
    /// A click on the canvas: the page point under it in the preferred unit.
    QPointF canvas_to_page(int x, int y) const;
    /// Canvas pixels per point of the page at zoom 1.
    double view_scale() const;
    /// The shown page, rendered at the resolution of "Resolution".
    const QImage& page_picture() const;
    template_viewer& viewer() { return *view_; }

    // ---- data tab ----------------------------------------------------------------
    /// Reads the data file (asking for one when none is chosen): the plain reader, or the
    /// grouping reader the group text asks for; false when nothing was read.
    bool read_chosen_data(bool plain);
    /// Reads a data file, asking whether its first line is a heading. `plain`: one line
    /// per record (or as many as the group text's leading number), never grouped by key.
    QString select_data(const QString& path, bool plain = false);
    /// The last answer to "Is this a heading ?" (stored with the job).
    void view_data();
    void sort_data();
    void update_record();
    void show_marker_hint(); // "ABC ", the start marker, "Var. Field", the end marker
    QString save_data(const QString& path);
    void clear_data();
    const record_list& records() const { return filedata_; }
    const QStringList& heading() const { return head_; }

    // ---- print layout ------------------------------------------------------------
    void maximum_grid();
    vd::print_layout& print_layout() { return *layout_; }

    /// The unit the window's lengths are in: the preferred unit ("mm" when none is set),
    /// or the unit a loaded or replayed job was written in.
    QString unit() const;
    /// The window's lengths are in `unit` from now on (labels and headings follow).
    void set_unit(const QString& unit);

    bool var_add = false; // filling the editor from a row: its handlers write nothing back
    bool no_disp = false; // applying settings: no dialog opens
    int crow = -1;        // the field list's current row
    int ccrow = 0;        // the konstants row last clicked (adding, removing or loading rows leaves it)

protected:
    void wire() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    void thread_timer_Action();
    void relay_channel();
    static QStringList choose_template();
    void editor_to_row();
    void set_check(const QString& name, bool ticked);

    /// The files chosen or dropped become the input files and the run starts on them.
    bool take_template(const QStringList& files);
    bool start_checked(bool replay);
    void replay_failed();

    ui::background_run run_{*this};
    bool replay_ = false;   // this run was started by a replayed step
    bool resumed_ = false;  // this run was started with RESUME in a paused replayed step
    QStringList step_inputs_; // a paused replayed step's files: each RESUME runs on them
    bool relaying_ = false; // thread_timer_Action is on the stack
    run_files files_;
    std::shared_ptr<run_outcome> outcome_; // what the run wrote, filled before "END"
    QString unit_;                         // empty: the preferred unit
    // The template view renders on an engine object of its own: the run and the
    // Template button never touch it.
    std::unique_ptr<template_viewer> view_;
    std::unique_ptr<vd::print_layout> layout_;
    QString data_path_;
    QStringList head_;
    record_list filedata_;
    std::vector<int> drow_; // the record shown on each row of the data grid
    int data_row_ = -1;     // the grid row last clicked, which UPDATE writes back; none after View Data
    QString old_pref_unit_;
    QString step_line_;    // the settings line of a replayed step, as read
    QString run_template_; // the template of the run last started or refused
    int next_page_ = 2;
    bool edit_mode_ = false; // the data grid's cells open for editing on a click
};

/// Opens (or raises) the one VARIABLE DATA window.
variable_data_window* variable_data_instance();
inline void register_variable_data_tool()
{
    toolkit::register_tool({"variable_data", "VARIABLE DATA", [] { return variable_data_instance(); }, true});
}

} // namespace vd
