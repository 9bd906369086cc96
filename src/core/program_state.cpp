#include "core/program_state.h"

#include <QCoreApplication>

#include "core/file_types.h"
#include "core/saved_file.h"
#include "core/shared_stock.h"
#include "core/text_helpers.h"
#include "engine/pdf_engine.h"
#include "pdfreader/filters.h"

#include <clocale>
#include <csignal>

namespace core {

// ----- random source --------------------------------------------------------------------

random_source::random_source() : generator_(std::random_device{}()) {}

random_source::random_source(std::uint64_t seed) : generator_(seed) {}

void random_source::seed(std::uint64_t seed)
{
    generator_.seed(seed);
}

std::int64_t random_source::in_range(std::int64_t low, std::int64_t high)
{
    if (low > high)
        std::swap(low, high);
    return std::uniform_int_distribution<std::int64_t>(low, high)(generator_);
}

double random_source::number()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator_);
}

// ----- text file streams -----------------------------------------------------------------

std::shared_ptr<text_file_stream> text_file_stream::open_read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    std::shared_ptr<text_file_stream> s(new text_file_stream);
    s->path_ = path;
    // Script files are small: read in one go, then handed out line by line. Lines may
    // end in LF, CR LF or a lone CR; a line end after the last line starts no new line.
    // The program's text files are UTF-8 (a byte-order mark is passed over by the
    // decoder). A UTF-16 file is not taken apart into lines of NULs and halves of
    // characters: it is marked so that the reader can say what it is.
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        s->utf16_ = true;
        return s;
    }
    QString text = QString::fromUtf8(bytes);
    s->lines_ = split_lines(text);
    if (!s->lines_.isEmpty() && s->lines_.back().isEmpty())
        s->lines_.removeLast();
    return s;
}

std::shared_ptr<text_file_stream> text_file_stream::open_write(const QString& path)
{
    std::shared_ptr<text_file_stream> s(new text_file_stream);
    s->path_ = path;
    s->writer_ = std::make_unique<QSaveFile>(path);
    if (!s->writer_->open(QIODevice::WriteOnly))
        return nullptr;
    s->stream_ = std::make_unique<QTextStream>(s->writer_.get());
    return s;
}

text_file_stream::~text_file_stream()
{
    // A recording that was never closed is committed, like a file the user left open;
    // a reader is simply released.
    close();
}

bool text_file_stream::at_end() const
{
    if (writer_)
        return true;
    return closed_ || next_line_ >= lines_.size();
}

QString text_file_stream::read_line()
{
    if (at_end())
        return {};
    return lines_[next_line_++];
}

QString text_file_stream::peek_line() const
{
    return at_end() ? QString() : lines_[next_line_];
}

void text_file_stream::write_line(const QString& line)
{
    if (closed_ || !writer_)
        return;
    *stream_ << line << "\r\n";
}

bool text_file_stream::close()
{
    if (closed_)
        return false;
    closed_ = true;
    if (writer_) {
        if (!stream_)
            return false; // the file never opened
        stream_->flush();
        return stream_->status() == QTextStream::Ok && commit_saved(*writer_);
    }
    return false;
}

// ----- application object -----------------------------------------------------------------

void App::Event_Open()
{
    randomizer = std::make_shared<random_source>();
}

QString App::version_numbers_text() const
{
    return QStringLiteral("%1.%2.%3").arg(major_version).arg(minor_version).arg(bug_version);
}

App& app()
{
    static App the_app;
    return the_app;
}

// ----- program-wide values ---------------------------------------------------------------

std::shared_ptr<engine::pdf_engine> shared_pdf;
QStringList input_files;
QStringList script_run_inputs;

engine::pdf_engine& shared_pdf_engine()
{
    if (!shared_pdf)
        shared_pdf = std::make_shared<engine::pdf_engine>();
    return *shared_pdf;
}

void release_engines()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The program ends: what the engine let go of is not freed piece by piece first.
    if (shared_pdf)
        shared_pdf->leave_to_process_end();
    shared_pdf.reset();
}

QStringList saved_files;
QString base_file;
QStringList open_windows;
QString script_mode;
bool wait_flag = false;
std::shared_ptr<text_file_stream> fin;
std::shared_ptr<text_file_stream> script_file_out;
QString script_file;
QString scripts_folder;
QStringList script_var_names;
QStringList script_var_values;

QString pref_unit;
double tolerance = 0.0;
bool view_imposed = false;
QString saved_pref_unit;
double saved_tolerance = 0.0;
bool saved_view_imposed = false;
bool save_prefs_answer = false;
QString product_name;
QString version_text;
QString bitness_text;
QString copyright_text;

QString pref_file;
QString defaults_file;
QString plate_desc_file;
QString opa_pref_file;
QString album_format_file;
QString start_pdf_file;
QString spot_file;
QString default_jpegs_folder;
QString opa_defaults_file;
QString stock_file;
QString shared_jobs_volume;
QString shared_stock_folder;

QStringList unit_names;
QStringList filter_names;
QStringList sys_fonts;
QStringList font_names;
QStringList style_names;
QStringList positions;
QStringList sheet_names;
QStringList sheet_settings;
QStringList plate_names;
QStringList plate_settings;
QString default_font;
QString default_font_style;
double default_font_size = 0.0;

QStringList album_format_names;
QStringList album_format_settings;
QString default_front_image;
QString default_back_image;
QString album_logo_file;
QString opa_pref_1;
QString opa_pref_2;
QString opa_pref_3;

QString input_text;
QString user_text;
QString variables_text;
QString variables_title;
QString cmyk_text;
QColor copied_color(0, 0, 0);

QString view_file;
QList<double> view_margins_1;
QList<double> view_margins_2;
QList<double> view_margins_3;
QList<double> view_margins_4;
QStringList view_page_align;
QList<double> view_page_value;
QList<double> measured_parts_1;
QList<double> measured_parts_2;
double split_scale_h = 0.0;
double split_scale_v = 0.0;
QString split_scale_pages;

QString pdf_delimiters;
QStringList scratch_list;

QString pdf_delimiter_text()
{
    return QStringLiteral("</> \n\r");
}

void reset_program_state()
{
    shared_pdf.reset();
    input_files.clear();
    script_run_inputs.clear();
    saved_files.clear();
    base_file.clear();
    open_windows.clear();
    script_mode.clear();
    wait_flag = false;
    fin.reset();
    script_file_out.reset();
    script_file.clear();
    scripts_folder.clear();
    script_var_names.clear();
    script_var_values.clear();

    pref_unit.clear();
    tolerance = 0.0;
    view_imposed = false;
    saved_pref_unit.clear();
    saved_tolerance = 0.0;
    saved_view_imposed = false;
    save_prefs_answer = false;
    product_name.clear();
    version_text.clear();
    bitness_text.clear();
    copyright_text.clear();

    for (QString* path :
         {&pref_file, &defaults_file, &plate_desc_file, &opa_pref_file, &album_format_file, &start_pdf_file, &spot_file,
          &default_jpegs_folder, &opa_defaults_file, &stock_file, &shared_jobs_volume, &shared_stock_folder,
          &default_shared_jobs_volume, &default_shared_stock_folder, &saved_shared_jobs_volume,
          &saved_shared_stock_folder})
        path->clear();

    for (QStringList* list :
         {&unit_names, &filter_names, &sys_fonts, &font_names, &style_names, &positions, &sheet_names, &sheet_settings,
          &plate_names, &plate_settings, &album_format_names, &album_format_settings, &view_page_align, &scratch_list})
        list->clear();
    default_font.clear();
    default_font_style.clear();
    default_font_size = 0.0;

    default_front_image.clear();
    default_back_image.clear();
    album_logo_file.clear();
    opa_pref_1.clear();
    opa_pref_2.clear();
    opa_pref_3.clear();

    input_text.clear();
    user_text.clear();
    variables_text.clear();
    variables_title.clear();
    cmyk_text.clear();
    copied_color = QColor(0, 0, 0);

    view_file.clear();
    for (QList<double>* list : {&view_margins_1, &view_margins_2, &view_margins_3, &view_margins_4, &view_page_value,
                                &measured_parts_1, &measured_parts_2})
        list->clear();
    split_scale_h = 0.0;
    split_scale_v = 0.0;
    split_scale_pages.clear();

    pdf_delimiters.clear();
    pdf_reader::clear_filter_warned();

    app().randomizer.reset();
}

void start_program()
{
    // A file that may grow no further (a file-size limit on the process) is a write the
    // system refuses: the writer says so and leaves nothing, as on a full disk, instead of
    // the program ending at once with its output half written.
    std::signal(SIGXFSZ, SIG_IGN);
    // The desktop's locale (which the application object takes on) may write a decimal
    // comma; numbers that go into PDF content, Ghostscript's arguments and dash patterns
    // are written and read by the C library with a point whatever the desktop says.
    std::setlocale(LC_NUMERIC, "C");
    reset_program_state();
    register_file_types();
    App& a = app();
    a.Constructor();
    a.Event_Open();
}

// ----- data the program carries ------------------------------------------------------------

const char* const start_pdf_data = "255044462D312E350D312030206F626A0D3C3C2F54797065202F436174616C6F67202F506167"
                                   "65732032203020523E3E0D656E646F626A0D322030206F626A0D3C3C2F436F756E7420312F54"
                                   "7970652F50616765732F4B6964735B33203020525D3E3E0D656E646F626A0D332030206F626A"
                                   "0D3C3C2F506172656E742032203020522F436F6E74656E7473205B5D2F4D65646961426F785B"
                                   "302E3020302E30203539352E3238203834312E38395D2F547970652F506167653E3E0D656E64"
                                   "6F626A0D787265660D3020340A303030303030303030302036353533352066200D3030303030"
                                   "3030303039203030303030206E200D30303030303030303536203030303030206E200D303030"
                                   "30303030313037203030303030206E200D747261696C65720D3C3C2F53697A652034202F526F"
                                   "6F742031203020523E3E0D7374617274787265660D3139340D2525454F46";

QByteArray start_pdf_bytes()
{
    return QByteArray::fromHex(QByteArray(start_pdf_data));
}

const char* const manual_font_dict =
    "<</Subtype/TrueType/FontDescriptor *FX1* 0 R/LastChar 255/Widths[600 600 600 600 600 600 6"
    "00 600 600 600 600 600 600 600 600 600 600 600 600 600 600 600 600 600 600 600 600 600 600"
    " 600 600 600 260 286 472 646 571 901 750 266 339 339 545 571 290 322 285 413 571 571 571 5"
    "71 571 571 571 571 571 571 285 290 571 571 571 477 897 690 672 637 740 560 549 724 765 331"
    " 331 664 565 943 813 796 628 796 660 551 579 756 650 967 667 624 579 331 413 331 532 411 6"
    "07 604 633 514 633 591 387 565 657 305 305 620 305 982 657 619 633 633 454 497 434 657 569"
    " 856 578 569 488 394 551 394 571 376 571 376 291 571 518 855 516 526 607 1281 551 368 973 "
    "376 579 376 376 217 217 445 445 376 500 1000 607 749 497 368 978 376 488 624 260 286 571 5"
    "71 571 571 551 486 607 832 383 615 571 322 832 500 428 571 379 379 607 660 655 285 205 379"
    " 388 615 881 881 881 477 690 690 690 690 690 690 952 637 560 560 560 560 331 331 331 331 7"
    "40 813 796 796 796 796 796 571 796 756 756 756 756 624 628 711 604 604 604 604 604 604 917"
    " 514 591 591 591 591 305 305 305 305 619 657 619 619 619 619 619 571 619 657 657 657 657 5"
    "69 633 569]/BaseFont/OpenSans-Bold/FirstChar 0/Encoding/WinAnsiEncoding/Type/Font>>";

} // namespace core
