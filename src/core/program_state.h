#pragma once
// The program-wide values through which the windows meet, and the application object.
//
// Every value exists once for the whole run and starts with its start value: texts
// empty, numbers 0, booleans false, lists empty, object references null, the colour
// black. `reset_program_state()` puts every value back to its start value (start-up
// does this once; tests do it between cases).
//
// Threads: the user-interface thread owns these values. A background run (album,
// variable data) copies what it needs into its own snapshot before it starts and never
// touches them while it runs; it uses an engine object of its own, not `shared_pdf`.
#include <QColor>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdint>
#include <memory>
#include <random>

namespace engine {
class pdf_engine;
}

namespace core {

/// The program's random-number source (`App.randomizer`). Seedable so that tests and
/// generated data can be reproduced.
class random_source {
public:
    random_source(); // seeded from the system's entropy
    explicit random_source(std::uint64_t seed);
    void seed(std::uint64_t seed);
    /// A whole number from `low` to `high`, both included (order of the two ignored).
    std::int64_t in_range(std::int64_t low, std::int64_t high);
    /// A number from 0 (included) to 1 (excluded).
    double number();

private:
    std::mt19937_64 generator_;
};

/// A text file opened for reading (a script being replayed, `fin`) or for writing (a
/// script being recorded, `script_file_out`). A written file goes to a temporary file
/// beside the target and replaces the target only on close(), so a failed recording
/// never leaves a truncated script.
class text_file_stream {
public:
    /// Null when the file cannot be opened.
    static std::shared_ptr<text_file_stream> open_read(const QString& path);
    static std::shared_ptr<text_file_stream> open_write(const QString& path);
    ~text_file_stream();

    bool at_end() const;
    /// The next line without its line end; empty at the end.
    QString read_line();
    /// The line read_line() would give next, without taking it.
    QString peek_line() const;
    /// How many lines have been read: the number of the line read last, from 1.
    qsizetype lines_read() const { return next_line_; }
    /// True when the file began with a UTF-16 byte-order mark: it was not read (no lines).
    bool is_utf16() const { return utf16_; }
    /// Writes the text followed by an end of line (CR LF, as the program's text files).
    void write_line(const QString& line);
    /// Ends reading, or commits a written file. True when a written file was stored.
    bool close();
    const QString& path() const { return path_; }
    bool is_writer() const { return writer_ != nullptr; }

private:
    text_file_stream() = default;
    QString path_;
    QStringList lines_;
    qsizetype next_line_ = 0;
    bool utf16_ = false;
    std::unique_ptr<QSaveFile> writer_;
    std::unique_ptr<QTextStream> stream_;
    bool closed_ = false;
};

/// The application object: version data and the random-number source.
class App {
public:
    /// Runs when the application opens: makes a new `randomizer`.
    void Event_Open();
    /// Does nothing.
    void Constructor() {}

    std::shared_ptr<random_source> randomizer;

    int major_version = 5;
    int minor_version = 0;
    int bug_version = 0;
    int non_release_version = 0;
    int stage_code = 3; // development 0, alpha 1, beta 2, final 3
    QString short_version;
    QString long_version;
    QString package_info;

    bool is_final() const { return stage_code == 3; }
    /// The three version numbers joined by "." ("5.0.0").
    QString version_numbers_text() const;
};

/// The running application object (created on first use).
App& app();

// ----- Engine, documents and scripts ------------------------------------------------

/// The user-interface thread's PDF engine object; null until the start window's
/// start-up step creates it. The blank-PDF and manual-imposition runs replace it.
extern std::shared_ptr<engine::pdf_engine> shared_pdf;
/// `shared_pdf`, created first when it holds no object.
engine::pdf_engine& shared_pdf_engine();
/// Deletes the windows whose deletion is pending (with the engines they hold) and
/// releases `shared_pdf`, leaving what its engine let go of and has not freed yet to the
/// process's end. main() calls it before it returns: an engine left to the
/// exit handlers would be destroyed after the PDF library's own statics.
void release_engines();

extern QStringList input_files; // paths of the current run's input documents
/// Every file that was an input of the script run in progress, in any of its batches
/// and steps (the files of Execute, then each tool step's input_files); empty outside
/// a script run. The script runner keeps it.
extern QStringList script_run_inputs;
extern QStringList saved_files;
extern QString base_file;        // empty: no file
extern QStringList open_windows; // names of the open tool windows
extern QString script_mode;      // "" normal, "n" recording, "r" replaying
extern bool wait_flag;
extern std::shared_ptr<text_file_stream> fin;             // script being replayed
extern std::shared_ptr<text_file_stream> script_file_out; // script being recorded
extern QString script_file;                               // the selected script
extern QString scripts_folder;
extern QStringList script_var_names;
extern QStringList script_var_values; // parallel to script_var_names

// ----- Preferences and identity -----------------------------------------------------

extern QString pref_unit; // "mm", "in", "cm" or "pt"; empty until set
extern double tolerance;  // points
extern bool view_imposed;
extern QString saved_pref_unit;
extern double saved_tolerance;
extern bool saved_view_imposed;
extern bool save_prefs_answer;
extern QString product_name;
extern QString version_text;
extern QString bitness_text;
extern QString copyright_text;

// ----- Files of the data folder (paths; empty: not set) ---------------------------

extern QString pref_file;
extern QString defaults_file;
extern QString plate_desc_file;
extern QString opa_pref_file;
extern QString album_format_file;
extern QString start_pdf_file;
extern QString spot_file;
extern QString default_jpegs_folder;
extern QString opa_defaults_file;
extern QString stock_file; // "ostock.txt": the paper stock of the job list
// The shared jobs volume and the folder on it that holds a stock file shared by several
// workstations (empty: none).
extern QString shared_jobs_volume;
extern QString shared_stock_folder;

// ----- Lists and defaults filled at start-up ---------------------------------------

extern QStringList unit_names;
extern QStringList filter_names;
extern QStringList sys_fonts; // family names of the engine's system fonts
extern QStringList font_names;
extern QStringList style_names;
extern QStringList positions;
extern QStringList sheet_names;
extern QStringList sheet_settings;
extern QStringList plate_names;
extern QStringList plate_settings;
extern QString default_font;
extern QString default_font_style;
extern double default_font_size;

// ----- Photo album -------------------------------------------------------------------

extern QStringList album_format_names;
extern QStringList album_format_settings;
extern QString default_front_image;
extern QString default_back_image;
extern QString album_logo_file;
extern QString opa_pref_1;
extern QString opa_pref_2;
extern QString opa_pref_3;

// ----- Hand-over between windows and dialogs ----------------------------------------

extern QString input_text;
extern QString user_text;
extern QString variables_text;
extern QString variables_title;
extern QString cmyk_text;   // "c m y k", fractions 0..1
extern QColor copied_color; // black at start

// ----- Viewer, splitting and scaling -------------------------------------------------

extern QString view_file;
extern QList<double> view_margins_1;
extern QList<double> view_margins_2;
extern QList<double> view_margins_3;
extern QList<double> view_margins_4;
extern QStringList view_page_align;
extern QList<double> view_page_value;
extern QList<double> measured_parts_1;
extern QList<double> measured_parts_2;
extern double split_scale_h;
extern double split_scale_v;
extern QString split_scale_pages;

// ----- Working storage ---------------------------------------------------------------

extern QString pdf_delimiters;
extern QStringList scratch_list;

/// The PDF token delimiters "<", "/", ">", blank, LF, CR.
QString pdf_delimiter_text();

/// Program start-up before the event loop: every value takes its start value, the
/// file types are built, the application object is made (version 5.0.0, final) and
/// opened, which gives it its `randomizer`.
void start_program();

/// Puts every value above back to its start value (the application object's
/// `randomizer` included).
void reset_program_state();

// ----- Data the program carries --------------------------------------------------------

/// 668 upper-case hexadecimal digits: the 334-byte one-page blank A4 PDF.
extern const char* const start_pdf_data;
/// The decoded bytes of start_pdf_data.
QByteArray start_pdf_bytes();
/// The font dictionary of Open Sans Bold in WinAnsi encoding with its 256 widths.
extern const char* const manual_font_dict;

} // namespace core
