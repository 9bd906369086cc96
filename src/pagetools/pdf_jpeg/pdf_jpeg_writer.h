#pragma once
// The PDF to JPEG writer: the chosen pages of one PDF, each rendered to a JPEG file of
// its own, named "<name>_<page>.jpg" with the page number padded to the digits of the
// page count. Pages render in parallel on the engine's workers; the JPEG files are
// written under temporary names and put in place only when every page is done, so a
// failed or cancelled run leaves the old files of the same names as they were. An own
// "JPEGS from" folder that is there already is emptied first, once the user agrees.
#include <QString>

#include <vector>

#include "pagetools/pdf_jpeg/pdf_jpeg_settings.h"
#include "toolkit/write_result.h"

namespace pagetools {

/// Most pixels a side of a JPEG can have.
inline constexpr int max_jpeg_side = 65500;

/// The stem of the JPEG names: the file name with a final ".pdf" (any case) removed.
QString jpeg_stem(const QString& input);
/// The "JPEGS from <name>" folder beside the input: its name without its extension.
QString own_jpeg_folder(const QString& input);
/// "<stem>_<page>.jpg", the page padded with zeros to the digits of `page_count`.
QString jpeg_name(const QString& input, int page, int page_count);

/// The messages for the pages that could not be converted, one a page in the order given:
/// "Page 4 Error".
QStringList failed_pages_messages(const std::vector<int>& failed);
/// The message for a page written without content the renderer could not draw, `reason`
/// being what it left out: "Page 2 was converted in part, without what could not be drawn: <reason>."
QString drawn_in_part_message(int page, const QString& reason);
/// The pages written before a run stopped, as ranges: "Pages 1-4, 6 were written."
QString pages_written_note(const std::vector<int>& written);

/// Renders the pages of `input` that the settings choose. `chosen_folder` is the folder
/// of the "Select Folder" choice. The result's output is the JPEG of the last page
/// written (no page written refuses the input), and every JPEG written is handed on, in
/// page order; a question the user answers No ends this input with ok false and no error.
toolkit::write_result write_page_jpegs(const pdf_jpeg_settings& s, const QString& input, const QString& chosen_folder,
                                       const toolkit::reporter& report);

} // namespace pagetools
