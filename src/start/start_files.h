#pragma once
// What the start window does with the data folder and the program-wide lists at
// start-up, as functions of their inputs so that tests can give them a folder
// and a font list of their own.
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace start {

/// The user's data folder of the program: the generic application-data
/// location followed by the product name.
QString data_folder();

/// Makes sure `folder` and its "default_jpegs" exist (false when either cannot
/// be made), sets the program-wide paths of the data files and the shared stock's
/// default place (core/shared_stock.h), writes
/// "start_pdfo.pdf" when it is missing and makes "scripts" when it is missing.
bool set_up_data_folder(const QString& folder);

/// What the start window's opening sets up before any tool opens, apart from its own
/// controls, in the program's order: the data folder (set_up_data_folder), no window
/// open, "defaults.txt" (the default font and the sheet and plate presets), the
/// preferences (apply_preferences), the fixed lists (units, filters, styles, positions),
/// no font family until the engine gives them (take_font_families), and
/// "opa_pref.txt". False when the data folder cannot be set up. The test drivers set
/// the program up through it, as the program does.
bool set_up_program(const QString& folder);

/// The program-wide values of the preferences read from "pref.txt" ("mm", 0 and
/// "View Imposed PDF" off when there are none); the shared stock's place keeps its
/// defaults where they name none.
struct preferences;
void apply_preferences(const std::optional<preferences>& p);

/// What start-up takes from the engine's font list once it has started: the system
/// fonts, the font families (font_family_list) and the default font.
void take_font_families(const std::vector<std::string>& families);

/// Holds the lock of `folder` ("program.lock" in it) until release_data_folders(), so
/// that a second copy of the program cannot work with the same data folder (its
/// scripts, presets, preferences and hot-folder cycles). False when another running
/// program holds it; a lock left by a program that has ended is taken over. A folder
/// this process holds already, or one where no lock file can be made, counts as held.
bool hold_data_folder(const QString& folder);
/// Lets go of the folders held (the program is ending).
void release_data_folders();

/// What a second copy of the program tells before it ends.
QString already_running_message();

/// The start window's title: the product name, " Utilities - Version : " (or
/// " Utilities - Beta Version : " for a build that is not final), the version
/// text and " - 64 Bit".
QString window_title();

/// The family names of the engine's font list, each once at the place of its
/// first font, without names that begin with ".".
QStringList font_family_list(const std::vector<std::string>& families);

/// "Helvetica", else "Arial", else "Courier", else the first family; "Helvetica"
/// when the list is empty (the engine substitutes it). A name counts only when the
/// list holds exactly that text.
QString choose_default_font(const QStringList& families);

/// The three lines of "opa_pref.txt" (OPA, L-MARK, PLUS-MARK) into opa_pref_1..3, when
/// the file exists and can be read (a missing line reads as the empty text).
void read_opa_pref();

} // namespace start
