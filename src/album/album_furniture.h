#pragma once
// What an album page and sheet carry besides the photograph: description lines with
// markers, the default front and back page texts with their barcodes, crop marks and
// registration marks. Drawn on the engine's open page in the current coordinates (the run
// has moved the origin to the cell's lower-left corner for the page furniture).
#include "album/album_job.h"
#include "album/album_plan.h"
#include "engine/pdf_engine.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace album {

// One piece of a converted line: a colour switch or a run of text. A value that begins
// with "[" stays text (a customer "[VIP] Smith" is printed as typed).
struct text_run {
    bool colour = false;
    std::vector<double> values; // 3 (RGB) or 4 (CMYK) components of a colour switch
    QString text;
    bool separator = false;     // "[|]": a drawn "|" that the line's text (its width) leaves out
};

struct converted_text {
    QString actual_string;              // the visible text (what is measured)
    std::vector<text_run> string_parts; // the first run switches to black
};

// The page being drawn and the job it belongs to.
struct furniture_context {
    const album_job* job = nullptr;
    const layout* geometry = nullptr;
    album_names names;
    std::int64_t c_page = 0;    // album page number (one less with a transparent sheet)
    QString c_file;             // file name of the page's image, "" for a blank page
    std::int64_t ip = 0;        // sheet index from 0
    std::int64_t r_page = 0;    // sheet number from 1
    std::int64_t sheets = 0;    // sheets of the output
    std::int64_t selected = 0;  // pages selected for the output
    QStringList* notes = nullptr; // the run's report lines: what could not be drawn
    std::vector<engine::rect> pages_on_sheet; // the sheet's album pages so far, sheet coordinates
};

/// Markers and colour codes of one description line replaced.
converted_text get_text(const furniture_context& ctx, const QString& line, bool cmyk);

/// The page descriptions ("s": the sheet line) at (x, y).
void write_desc(engine::pdf_engine& pdf, const furniture_context& ctx, double x, double y, const QString& side);
/// The default front ("f") or back page texts and their barcodes.
void write_default(engine::pdf_engine& pdf, const furniture_context& ctx, double x, double y, const QString& side,
                   const QString& face);
/// A Code 128 (20) or QR Code (58) placed by "L", "C" or "R" on the page. Data the
/// generator cannot encode leaves the white box empty and is told in `notes`.
void write_var_barcode(engine::pdf_engine& pdf, const furniture_context& ctx, int symbology, const QString& data,
                       const QString& position);
/// Crop marks of an album page, `length` points long (horizontal and vertical albums).
void draw_crop_marks(engine::pdf_engine& pdf, const furniture_context& ctx, double x, double y, const QString& side,
                     double length);
void draw_crop_marks_ver(engine::pdf_engine& pdf, const furniture_context& ctx, double x, double y,
                         const QString& side, double length);
/// Registration marks at the sheet's corners (OPA disc with a white ring, L or plus).
void draw_reg_marks(engine::pdf_engine& pdf, const album_job& job, const layout& geometry);

/// What a run tells when sheet furniture or a photo could not go where it was asked for:
/// a sheet-line text left out because it would print over an album page, cut marks that
/// lie off the sheet, and spread photos cut at the edge of their cell because the image
/// extension is wider than the binding margin.
QString sheet_line_left_out_note();
QString cut_marks_off_sheet_note();
QString extension_cut_note();

/// Font style codes of the album's style names ("Normal", "Bold", "Italic", "BoldItalic").
std::int64_t font_style_code(const QString& type);

} // namespace album
