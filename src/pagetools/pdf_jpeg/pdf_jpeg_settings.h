#pragma once
// The PDF to JPEG tool's settings: which pages, at what resolution, in which colour
// space, and where the JPEG files go; listed once for the window, the writer and the
// script step "pdf_jpeg".
#include <QString>
#include <optional>

#include "toolkit/settings_table.h"

namespace pagetools {

/// The rows of `cspace`.
enum class jpeg_colour : int { none = -1, rgb, cmyk, gray };
/// The `folder_choice` buttons: beside the PDF, a "JPEGS from <name>" folder beside
/// it, or one folder chosen for the whole run.
enum class jpeg_folder : int { none = -1, current, own_folder, chosen };

struct pdf_jpeg_settings {
    QString pg_no{};                      // the page list; empty: every page
    std::optional<double> jpeg_res = 200; // dots per inch, cut to a whole number
    jpeg_colour cspace = jpeg_colour::rgb;
    jpeg_folder folder_choice = jpeg_folder::own_folder;

    bool operator==(const pdf_jpeg_settings&) const = default;
};

/// The tool's settings table, in the order of its record, but for its last item,
/// "folder_choice", the index of the chosen button.
const toolkit::settings_table<pdf_jpeg_settings>& pdf_jpeg_table();
/// A settings struct from a record (a headless replay); values not in it stay.
void pdf_jpeg_from_record(const toolkit::script_record& record, pdf_jpeg_settings& s);
/// The record of a settings struct.
toolkit::script_record pdf_jpeg_record(const pdf_jpeg_settings& s);

} // namespace pagetools
