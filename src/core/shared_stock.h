#pragma once
// The place of the job list's shared stock file: the shared jobs volume and the folder on
// it that holds "ostock.txt" (`shared_jobs_volume`, `shared_stock_folder` in
// program_state.h). Start-up gives both a default beside the data folder; the STOCK tab
// sets them, and the preferences keep what differs from the defaults.
//
// A stock file is only ever taken from a full path: a place that is not set, or not a
// full path, names no file, never one in the working folder.
#include <QString>

namespace core {

/// The place when the preferences name none: the data folder as the volume and its
/// folder "shared_stock" (not made: "Data in Jobs" stays unticked until it is there).
extern QString default_shared_jobs_volume;
extern QString default_shared_stock_folder;
/// The place as start-up left it, compared when the program closes.
extern QString saved_shared_jobs_volume;
extern QString saved_shared_stock_folder;

/// Sets the defaults for the data folder `data_folder` and makes them the place in use.
void set_shared_stock_defaults(const QString& data_folder);

/// "ostock.txt" in `folder`, or empty when `folder` is not a full path.
QString stock_file_in(const QString& folder);

/// `path` when it is a full path, empty otherwise.
QString full_path_or_none(const QString& path);

/// Why `volume` and `folder` cannot be the shared stock's place, empty when they can: both
/// full paths, the folder the volume itself or within it.
QString shared_stock_refusal(const QString& volume, const QString& folder);

} // namespace core
