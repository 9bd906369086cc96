#pragma once
// A run job from a settings file's items: what the window's run and a replayed
// "variable_data" step both start from, so that the two give the same output for the
// same settings. The items a settings file does not hold (the template, the records,
// the quantity, the filter) come from the caller.
#include "variable_data/run_job.h"
#include "variable_data/settings_file.h"

namespace vd {

/// The entries of the print layout's menus, stored in settings files by their number.
const QStringList& start_corner_names(); // "TL", "TR", "BL", "BR"
const QStringList& fill_order_names();   // "Row Wise", "Column Wise"
const QStringList& reg_mark_names();     // "None", "Outer Cut", ...
const QStringList& rm_align_names();     // "Die Top", ...

/// The menu entry a stored index names (the number the text begins with), or the
/// first entry when the number lies outside the menu.
QString menu_entry(const QStringList& entries, const QString& stored_index);

/// A stored check value: ticked for "1" only.
bool stored_check(const QString& value);

struct job_inputs {
    QString template_pdf;
    QString data_file; // empty: no data file
    std::shared_ptr<const record_store> records = std::make_shared<record_store>();
    QString pg_qty; // empty: the number of records, or 1 without records
    // Used when the settings hold no item of their own for them (older lines).
    QString filter;
    bool number_selected = false;
    bool save_number = false;
    QString pref_unit; // used when the settings name no unit; empty: "mm"
};

run_job job_from_settings(const settings_data& settings, const job_inputs& inputs);

} // namespace vd
