#pragma once
// The field writers of a variable-data run, chosen by field type through one table. A
// writer draws one field row on the open page of the run's engine, in the coordinate
// system the run has set up (the sheet for header fields, the card's cell or the page
// for the others), inside the area pw x ph. It reads its row's cells and the run's
// state, may log problems ("Card n Line m : ..."), and never ends the run.
//
// A new field kind is one writer function and one row in default_field_writers(); the
// run itself does not change. A type with no row is drawn by nothing and reported once
// per run in the error log.
#include "engine/barcode.h"
#include "engine/pdf_engine.h"
#include "variable_data/eval_context.h"
#include "variable_data/run_job.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <tuple>

namespace vd {

/// State the text writers share through a run (the base font of the field being drawn,
/// the font scale), kept in the run rather than in program-wide values.
struct text_state {
    QString default_font;
    std::int64_t default_type = 0;
    double default_size = 0;
    double fscale = 1;
    QString new_line = QStringLiteral("|");
    /// The characters found missing from a font so far ("family", LF, code): each is
    /// logged once per run.
    QSet<QString> missing_glyphs;
    /// The font families looked up on the system so far (a family that is not installed
    /// is logged the first time, as it prints in another font).
    QSet<QString> checked_fonts;
    /// Characters the writers that repeat text put on the current card, and whether the
    /// card reached its bound (both start afresh with every card and sheet header).
    std::int64_t card_characters = 0;
    bool card_full = false;
};

// Colour texts of the Color column, shared by the writers.
struct colour_items {
    QString fill, stroke;
    double line_width = 0;
    double fill_alpha = 1, stroke_alpha = 1; // the cell's percentages / 100; a missing one reads 0
    bool overprint = false;
};

/// The engine's last error without the "cannot open <path>: " it begins with.
QString engine_reason(const engine::pdf_engine& pdf);

/// A page a "PDF" field places: its template and size, or why it cannot be placed.
struct placed_pdf_page {
    engine::template_id tpl = -1;
    double width = 0, height = 0;
    int pages = 0;  // of its file, when the file was read but has not the page
    QString reason; // why the file cannot be read or its page placed; empty when it can
};

/// A picture an "Image" field places: its pixels as stored, or why it cannot be placed.
struct checked_picture {
    int width = 0, height = 0;
    QString error; // "<name>: <why>"; empty when it can be placed
};

/// What the writers work out once per run or per output document rather than per card:
/// lengths read from cells, Color cells taken apart, graphics states made.
struct writer_cache {
    QHash<text_key, double> signed_lengths, lengths;
    QHash<text_key, colour_items> colours;
    QHash<text_key, std::array<double, 4>> cmyk; // "c m y k" colour texts read
    std::map<std::tuple<double, double, bool>, engine::gstate_id> gstates; // of the current output document
    // Pages "PDF" fields placed in the current output document, by file and page, and the
    // pictures the run has checked, by file.
    QHash<QString, placed_pdf_page> pdf_pages;
    QHash<QString, checked_picture> pictures;
    engine::barcode::symbol_cache barcodes; // the symbols of the run's barcode fields
};

/// A page that "PDF Function" fields place: imported once per output document, keyed by
/// the field's Text as written (letter case ignored).
struct pdf_function_source {
    QString m_cpdfn;   // the key
    QString m_cpdf;    // the file name: the key before its first "("
    int m_cpdfp = 1;   // the page
    QString cpdf_file; // m_cpdf in the input document's folder
    engine::template_id cpdf_template = -1;
    double cpdf_width = 0, cpdf_height = 0; // by the page-size rule, read from page 1 of the file
    int cpdf_rot = 0;                       // that page's orientation
};

/// One field row being drawn.
struct field_call {
    engine::pdf_engine& pdf;
    const run_job& job;
    eval_context& ctx;
    text_state& text;
    /// The row's cells, with X and Y as set for the current repetition.
    const field_row& cells;
    QString type;        // cell 0 without "H_"
    std::int64_t cr = 0; // the row's index (log lines name row cr + 1)
    double pw = 0;       // the area, in points
    double ph = 0;
    bool header = false;
    /// Spot colours of the current output document, by name (ignoring case).
    const QHash<QString, engine::colorspace_id>* spots = nullptr;
    /// Writes one line to the error log and counts it.
    std::function<void(const QString& line)> log;
    writer_cache* cache = nullptr;
    const QList<pdf_function_source>* pdf_sources = nullptr;
    /// Shows the user a message (one OK button); nothing is logged or counted.
    std::function<void(const QString& text)> tell;

    /// A cell (empty past the row's end).
    QString cell(int column) const { return column < cells.size() ? cells[column] : QString(); }
    /// A length cell in points: its number converted from the job's unit, rounded to
    /// 0.01 pt, sign kept (`signed_length`) or dropped.
    double length(const QString& text, bool signed_length = true) const;
    /// "Card <cv> Line <cr + 1> : " + text.
    void log_row(const QString& text) const;
    /// The field's Text evaluated for the current record, brackets restored: the two
    /// halves below in one.
    QString evaluated_text(const QString& text) const;
    /// The Text with its markers replaced, record values still in their held form
    /// (template_eval.h), for a writer that looks at it before the template functions run.
    QString marked_text(const QString& text) const;
    /// A marked_text with its template functions run, as plain text, brackets restored.
    QString finished_text(const QString& marked) const;
    /// The field's Text evaluated for the current record as plain text, with the data's
    /// "((" and "))" left as they stand: the text a shape is widened by is measured so.
    QString unbracketed_text(const QString& text) const;
    /// The same for the writers that read inline codes: the tildes of values are
    /// data_tilde (template_eval.h), so that a value never carries a code.
    QString evaluated_code_text(const QString& text) const;

private:
    /// A marked_text with its template functions run, as plain text.
    QString functions_run(const QString& marked) const;
};

using field_writer = std::function<void(field_call&)>;

class field_writer_table {
public:
    /// Adds a row, or replaces the writer of a type already listed (types ignore case).
    void add(const QString& type, field_writer writer);
    /// The writer of a type; null when the table has none.
    const field_writer* find(const QString& type) const;

private:
    QHash<QString, field_writer> writers_;
};

/// The table the run uses: every field kind built so far.
const field_writer_table& default_field_writers();

// The writers of this folder.
void write_var_variable(field_call& f);
void write_var_text(field_call& f); // "Text", "Text Kern", "Text Fit"
void write_var_ctext(field_call& f);
void write_var_rtext(field_call& f);
void write_var_text_transform(field_call& f);
void write_var_textclip(field_call& f);
void write_var_textfill(field_call& f);
void write_var_textrepeat(field_call& f);
void write_var_stext(field_call& f); // "Text Swing"
void write_var_sptext(field_call& f);
void write_var_vtext(field_call& f);
void write_var_ptext(field_call& f);

colour_items read_colour_items(const QString& color_cell);
/// The same, remembered for the run.
const colour_items& colours_of(field_call& f, const QString& color_cell);
bool is_none(const QString& colour_text);
bool is_random(const QString& colour_text);
/// Sets a fill (or stroke) colour text: "None" nothing, "S-name" the spot colour at full
/// tint (a name not among the document's spot colours is logged and left unset), else
/// "c m y k". Returns false when nothing was set.
bool apply_colour(field_call& f, const QString& text, bool fill);
/// The graphics state of a colour's opacities and overprint, one per output document.
engine::gstate_id opacity_gstate(field_call& f, const colour_items& c);
/// Whether an outline colour text strokes anything at its stroke alpha: a colour other than
/// "None" of an opacity above 0.
bool outline_drawn(const QString& outline, double stroke_alpha);
/// The colour's graphics state for a line that is stroked, or one that strokes nothing
/// (its stroke alpha left at 1: no transparency for an outline not drawn).
colour_items stroked_only_if(const colour_items& c, bool stroked);
/// Text render mode, opacity, overprint and line width of a line or character: an outline
/// that draws nothing (opacity or width 0) is not stroked.
void apply_draw_state(field_call& f, const colour_items& c);
/// Four random CMYK components: cyan, magenta, yellow tenths, black at most 0.3.
std::array<double, 4> random_cmyk(std::mt19937_64& rng);

} // namespace vd
