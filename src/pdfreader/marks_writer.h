#pragma once
// The OPA and CNC marks writer: reads its input with the program's own reader
// and writes a new PDF file (1.4 or the input's later version) byte by byte.
// Every object the marked file needs is parsed and written again under a new,
// dense number; stream data is copied as stored, so the pages' content streams
// stay byte for byte what they were (an input whose page content does not decode
// is refused instead of copied into a damaged file). Each page keeps its dictionary (boxes,
// turn, transparency group, annotations, resources) and gets the marks (OPA
// circles or CNC corner lines and, in OPA mode, two Code 128 barcodes whose
// texts go into a batch file) in a content stream of their own after its own
// content, which runs inside q ... Q. The catalog keeps its outlines, output
// intents, metadata and the rest; the trailer keeps /Info and /ID.
//
// No Qt and no PDF engine: the tool's window copies its controls into
// `marks_settings`, and the writer answers with bytes or a message.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "pdfreader/document.h"
#include "pdfreader/pdf_syntax.h"

namespace pdf_reader {

namespace marks_text {
inline constexpr const char* encrypted = "Cannot process this PDF file. It is encrypted.";
inline constexpr const char* unsupported_filter = " is an unsupported Fitler";
inline constexpr const char* no_pages = "This PDF file has no pages to mark.";
inline constexpr const char* batch_characters =
    "The batch text can hold only letters, digits, blanks and the punctuation of Code 128 (no comma).";
inline constexpr const char* cnc_colour =
    "Choose a colour for the CNC marks: None, Gradient and Random cannot draw them.";
inline constexpr const char* csv_header = "ScodixPage,ScodixBarcode";
} // namespace marks_text

/// A damaged input as a repair reads it, for the marks writer to read instead.
struct repaired_input {
    std::string bytes;  // the file written anew as the repair read it; empty when it could not be
    int64_t pages = 0;  // its page count as the repair read it
    std::string note;   // told with the marked file (parts of the input may be missing), or empty
    std::string error;  // why the file could not be read at all; empty when `bytes` hold it
    bool cancelled = false; // the run was cancelled meanwhile
};

/// One barcode's column of the barcode table: X mm, Y mm, Width, Height, Align, Rotate.
using barcode_column = std::array<std::string, 6>;
using barcode_table = std::array<barcode_column, 2>;

/// The table the window shows when it opens.
barcode_table default_barcode_table();
/// The table placed from the sheet width and the margins (millimetre texts).
barcode_table placed_barcode_table(const std::string& sheet_width, const std::string& side_margin,
                                   const std::string& top_margin, const std::string& mark_size);

struct marks_settings {
    int opa = 0; // 0 OPA circles, 1 CNC lines
    std::string opa_dia = "4";
    std::string top_margin = "13.5";
    std::string side_margin = "3";
    std::string white = "2";
    std::string opa_color = "Black"; // "Black" or "Scodix"
    std::string opa_value = "0 0 0 1";
    bool bar_code = false;
    std::string sheet_width = "320";
    std::string sheet_height = "475";
    std::string batch_string = "01-";
    std::string batch_no = "1";
    barcode_table bar_box = default_barcode_table();
    /// The stream filters the reader takes on page content (the window's list): a content
    /// stream that names another is told ("RunLengthDecode is an unsupported Fitler") and
    /// carried over as stored.
    std::vector<std::string> filter_names{"FlateDecode", "ASCIIHexDecode", "ASCII85Decode"};
    /// Page numbers (from 1) to mark for a document of `count` pages; unset marks every page.
    std::function<std::vector<int64_t>(int64_t count)> selected_pages;
    /// Checks the page selection against the document's `count` pages before anything is
    /// asked or written: the refusal's text (nothing is written), or empty; notes that do
    /// not stop the marking go to `warnings`. Unset: no check.
    std::function<std::string(int64_t count, std::vector<std::string>& warnings)> check_pages;
    /// Asked when the first page differs from the sheet size (OPA with bar codes);
    /// false stops before anything is written. Unset: proceed.
    std::function<bool(const std::string& question)> proceed;
    /// Asked of each output (the marked file, then the batch file) after the size question
    /// and before anything is written: the text telling why an older file of that name
    /// cannot be replaced, or empty. Unset: no check.
    std::function<std::string(const std::filesystem::path& output)> replace_check;
    /// Asked once per page while the marked pages are made: true stops the
    /// writing, and nothing is written. Unset: never.
    std::function<bool()> cancelled;
    /// The progress bar: its value and maximum. Reading moves it over the pages, every 50
    /// pages, in each of its two passes; writing over the input's cross-reference entries,
    /// every 50 entries, and holds it at 0 while the marks are added.
    std::function<void(int64_t value, int64_t maximum)> progress;
    /// Asked when the reader finds the input damaged (objects not where its table says or
    /// not in it, no table or trailer it can read, objects after its last cross-reference
    /// section, no catalog or page): the file repaired, which is then read in its place.
    /// Unset: the input is marked as the reader reads it.
    std::function<repaired_input(const std::filesystem::path& input)> repair;
    /// Told as the work moves on: reading, "Analyzing PDF", "Reading Page details" and
    /// "Reading Page Resource details"; writing, "Writing Objects", "Adding Registration
    /// Marks" and "Writing Cross Reference Table".
    std::function<void(const std::string& stage)> stage;
};

class object_reader;

/// One page as the page tree lists it.
struct marks_page {
    int64_t number = 0;   // the page object's number in the input
    pdf_value dictionary; // the page with the entries it inherits made its own, without /Parent
    // The shown area in the page's own space: the media box cut to the crop
    // and bleed boxes.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int rotation = 0; // 0, 90, 180 or 270
};

/// What the reader found that the writer needs, per page in page order.
struct marks_input {
    std::vector<std::string> cxstream; // content references "n g R" joined by ","
    std::vector<int64_t> cstream;      // content stream numbers of all pages
    std::vector<marks_page> pages;
    pdf_value trailer;
    int64_t root = 0;
    std::shared_ptr<object_reader> objects; // the input's objects, parsed as they are needed
    bool cancelled = false;                 // the analysis ended because the run was cancelled
    // The file is damaged: it has no table or trailer the reader can use, no catalog or page,
    // or objects after its last cross-reference section (a file cut short, read as an older
    // revision).
    bool damaged = false;
};

/// Analyses the loaded bytes of `doc` for the marks writer: the cross-reference
/// data, the trailer and the page tree, every object read with the PDF syntax
/// parser. Sets `doc.pages` and `doc.page_dim` (the shown size) as well. False
/// with `error` set when the file is not a PDF, cannot be read, is encrypted or
/// has no page. `stage` is told the reading stages (marks_settings::stage), `progress`
/// the bar's value and maximum (marks_settings::progress). `cancelled` (marks_settings::
/// cancelled) is asked every few pages: false with input.cancelled set once it is true.
bool analyze_for_marks(pdf_reader_state& doc, marks_input& input, std::string* error,
                       const std::function<void(const std::string& stage)>& stage = {},
                       const std::function<void(int64_t value, int64_t maximum)>& progress = {},
                       const std::function<bool()>& cancelled = {});

struct marked_bytes {
    bool ok = false;
    bool declined = false;  // the size question was answered No
    bool cancelled = false; // the run was cancelled
    std::string pdf;
    std::string csv; // empty unless OPA mode with bar codes
    std::string error;
    // What the reader told of the input while it was read and marked that did not stop it.
    std::vector<std::string> notes;
};

/// The marked file and batch file of an analysed document.
marked_bytes marked_pdf_bytes(pdf_reader_state& doc, const marks_input& input, const marks_settings& settings);

/// marked_pdf_bytes, read back with the reader: a marked file that does not
/// hold the input's pages is refused ("... could not be marked: ...").
marked_bytes checked_marked_pdf_bytes(pdf_reader_state& doc, const marks_input& input, const marks_settings& settings);

/// "<stem>_opa.pdf" or "<stem>_cnc.pdf" and "<stem>_csv.csv" beside the input,
/// the stem being the name without its final ".pdf".
std::filesystem::path marked_name(const std::filesystem::path& input, int opa);
std::filesystem::path batch_name(const std::filesystem::path& input);

struct marks_result {
    bool ok = false;
    bool declined = false;
    bool cancelled = false;
    std::filesystem::path pdf_out;
    std::filesystem::path csv_out; // empty when no batch file was written
    std::string error;
    // The output the system refused to write (the marked file or the batch file), with its
    // reason (a full disk); empty when nothing was refused.
    std::filesystem::path unwritten;
    std::error_code write_refused;
    // What the reader told while the file was marked that did not stop it (objects the
    // marked pages refer to that the file does not hold where its table says, left out of
    // the marked file).
    std::vector<std::string> warnings;
};

/// Reads `input`, writes the marked file (and the batch file) beside it through
/// temporary files, only when the marked bytes read back with the same pages.
/// The caller makes sure neither output is an input of its run.
marks_result write_marked(const std::filesystem::path& input, const marks_settings& settings, limits l = {});

/// Mark-writer number text: rounded to four decimals, no exponent, no trailing zeros.
std::string mark_number(double value);

} // namespace pdf_reader
