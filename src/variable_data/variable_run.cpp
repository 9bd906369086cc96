#include "variable_data/variable_run.h"

#include "core/color_space_helpers.h"
#include "core/number_words.h"
#include "core/page_selection.h"
#include "core/target_mark.h"
#include "core/units.h"
#include "toolkit/page_sizes.h"
#include "toolkit/writer_frame.h"
#include "variable_data/card_marks.h"
#include "variable_data/graphic_writers.h"
#include "variable_data/template_eval.h"
#include "variable_data/text_number.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace vd {

namespace {

// More items than this would only fill the disk; the numbering plan holds one text each.
constexpr std::int64_t max_items = 1000000;

const QString aborted_message = QStringLiteral("Job Aborted by user.");

bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

std::filesystem::path fs_path(const QString& p)
{
    return std::filesystem::path(p.toStdU16String());
}

// One output file: written to `temporary`, renamed to `target` when the run is complete.
struct output_file_entry {
    QString target;
    QString temporary;
};

// The error log: one line per problem, each counted and reported.
class error_log {
public:
    explicit error_log(run_report& report) : report_(report) {}
    bool open(const QString& path)
    {
        file_.setFileName(path);
        return file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    void write(const QString& line)
    {
        file_.write(line.toUtf8());
        file_.write("\n");
        report_.logged(++count_);
    }
    void close() { file_.close(); }
    std::int64_t count() const { return count_; }
    // Why the log could not be made.
    QString why_not_opened() const
    {
        if (!QFileInfo(QFileInfo(file_.fileName()).absolutePath()).isWritable())
            return toolkit::write_refused(std::make_error_code(std::errc::permission_denied), file_.fileName());
        return file_.errorString() + QStringLiteral(".");
    }

private:
    run_report& report_;
    QFile file_;
    std::int64_t count_ = 0;
};

class variable_run {
public:
    variable_run(const run_job& job, engine::pdf_engine& pdf, run_report& report, const field_writer_table& writers)
        : job_(job), pdf_(pdf), report_(report), writers_(writers), log_(report)
    {
    }
    ~variable_run() { discard(); }

    run_outcome run();

private:
    // Lengths typed in the job's unit, in points rounded to 0.01 pt.
    double pt(const QString& text) const
    {
        return number_value(core::to_points_text(number_value(text), job_.pref_unit));
    }
    double pt(double value) const { return number_value(core::to_points_text(value, job_.pref_unit)); }
    double spt(const QString& text) const
    {
        return number_value(core::to_points_signed_text(number_value(text), job_.pref_unit));
    }

    bool fail(const QString& message)
    {
        // A run that stops before it logged anything leaves no empty log behind.
        if (log_open_ && log_.count() == 0) {
            log_.close();
            QFile::remove(files_.error_log);
            log_open_ = false;
        }
        report_.failed(message);
        failed_ = true;
        return false;
    }
    // Set once the run has failed: a field that fails deep in a card stops the run too.
    bool failed_ = false;
    // Why the engine could not write `target`: the system's refusal ("the disk is full."),
    // else what the engine met in the pages it was copying.
    QString write_failure(const QString& target) const
    {
        const std::error_code refused = pdf_.last_write_error();
        const QString name = QFileInfo(target).fileName();
        if (refused)
            return QStringLiteral("Unable to write ") + name + QStringLiteral(": ") +
                   toolkit::write_refused(refused, target);
        const QString why = engine_cause();
        if (!QFileInfo(target).dir().exists())
            return QStringLiteral("Unable to write ") + name + QStringLiteral(": the folder ") +
                   QDir::toNativeSeparators(QFileInfo(target).path()) + QStringLiteral(" does not exist.");
        return QStringLiteral("Unable to write ") + name + QStringLiteral(": the template ") +
               QFileInfo(job_.input_file).fileName() + QStringLiteral(" could not be copied") +
               (why.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (") + why + QStringLiteral(")."));
    }
    QString engine_cause() const { return engine_reason(pdf_); }
    bool cancelled()
    {
        if (report_.cancelled()) {
            fail(aborted_message);
            return true;
        }
        return false;
    }
    void discard();

    bool set_up();
    bool begin_document();
    bool open_sources();
    bool open_input();
    toolkit::page_size measure(int page) const;
    bool plan();
    bool typed_counts_fit();
    bool item();
    bool copy();
    bool new_page();
    bool new_page_of(int page);
    void outer_cut_marks();
    void header_pass();
    void card_start();
    void registration_marks();
    void place_and_draw();
    void field_loop(bool var_head);
    struct row_kind;
    void draw_field(std::int64_t cr, const field_row& cells, const row_kind& kind, bool header);
    void page_field(const QString& type, const field_row& cells);
    void next_page(const field_row& cells);
    void add_pages(const field_row& cells);
    void card_end();
    bool end_item();
    bool write_output();
    void reset_grid();
    bool at_start_corner() const;
    void step_grid();
    void create_spot();
    void log_card(const QString& text) { log_.write(QStringLiteral("Card ") + QString::number(ctx_.cv) + text); }
    // The line for a marker that reads no field of the record, after the card's number.
    QString not_found_line() const
    {
        return QStringLiteral(" Line ") + QString::number(cr_ + 1) + QStringLiteral(" : Variable data not found");
    }

    const run_job& job_;
    engine::pdf_engine& pdf_;
    run_report& report_;
    const field_writer_table& writers_;
    error_log log_;
    eval_context ctx_;
    text_state text_;
    std::function<void(const QString&)> log_line_ = [this](const QString& line) { log_.write(line); };
    std::function<void(const QString&)> tell_ = [this](const QString& text) { report_.tell(text); };

    // The layout's lengths in points, read once.
    struct layout_points {
        double sheet_w = 0, sheet_h = 0, margin_l = 0, margin_b = 0, gutter_x = 0, gutter_y = 0;
        card_box card;
        row_marks marks;
    } lp_;
    writer_cache cache_;

    // What each field row is, worked out once.
    struct row_kind {
        bool header = false;
        QString field_type; // without "H_"
        const field_writer* writer = nullptr;
        bool page_row = false, start_clip = false, end_clip = false;
    };
    QList<row_kind> kinds_;

    // Set-up.
    QList<field_row> fields_;
    std::int64_t header_count = 0;
    std::int64_t per_file_count = 0;
    std::int64_t file_no_ = 1;
    bool output_open = false;
    bool log_open_ = false;
    QList<output_file_entry> outputs_;
    QStringList warnings_;
    run_files files_;
    QString pg_qty_, pg_set_;
    std::int64_t cols_ = 1, rows_ = 1;
    double cols_value_ = 1, rows_value_ = 1;

    // Sources.
    QList<pdf_function_source> sources_;
    engine::import_id template_file = -1;
    int input_page_count = 0;
    QList<engine::template_id> template_pages;
    engine::template_id template_page = -1;
    QSet<QString> selected_pages;
    QHash<QString, engine::colorspace_id> spots_;

    // Plan and loop.
    std::int64_t sides_ = 0;
    QList<std::int64_t> data_sequence;
    std::int64_t card_no = 1;
    double pw_ = 0, ph_ = 0, page_orientation = 0;
    std::int64_t template_index = 0;
    bool page_open_ = false;
    QSet<QString> reported_types_;
    QSet<QString> missing_fields_;
    bool beyond_roman_told_ = false;
    // The current card's record (from 0; -1: none) and what was told of its shape.
    std::int64_t record_index_ = -1;
    QSet<QString> short_fields_;
    // The field row being written (from 0; -1 while the data filter is evaluated).
    std::int64_t cr_ = -1;
    bool testing_condition_ = false;
    bool condition(const QString& text);
    void check_record_width();
};

// Whether a text begins with a number (after blanks and a sign), as a quantity must: any
// other text counts as 0 and would drop its record's cards unseen.
bool writes_a_number(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype i = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    const auto digit = [&](qsizetype k) { return k < t.size() && t[k] >= u'0' && t[k] <= u'9'; };
    return digit(i) || (i < t.size() && t[i] == u'.' && digit(i + 1));
}

// A condition reads fields to decide whether they are wanted: a field the record does not
// reach is then no fault of the card's.
bool variable_run::condition(const QString& text)
{
    testing_condition_ = true;
    const bool holds = get_filter(ctx_, text);
    testing_condition_ = false;
    return holds;
}

// Fields past those the heading names are printed by no marker: a record holding such a
// field (a separator inside a value, a column too many) is told once per card.
void variable_run::check_record_width()
{
    if (record_index_ < 0)
        return;
    const QStringList& fields = ctx_.record_fields();
    const qsizetype named = job_.records->head().size();
    for (qsizetype k = named; k < fields.size(); ++k) {
        if (fields[k].isEmpty())
            continue;
        log_card(QStringLiteral(" : Record ") + QString::number(record_index_ + 1) + QStringLiteral(" of ") +
                 QFileInfo(job_.data_file).fileName() + QStringLiteral(" has ") + QString::number(fields.size()) +
                 QStringLiteral(" fields; its heading names ") + QString::number(named));
        return;
    }
}

void variable_run::discard()
{
    if (pdf_.has_document())
        pdf_.free_document();
    for (const output_file_entry& o : outputs_)
        QFile::remove(o.temporary);
    outputs_.clear();
}

toolkit::page_size variable_run::measure(int page) const
{
    return toolkit::read_page_size(pdf_, page);
}

bool variable_run::set_up()
{
    fields_ = job_.m_var;
    for (field_row& row : fields_)
        while (row.size() < 12)
            row << QString();
    // The type as stored, letter case ignored as everywhere: a header "H_Next Page" (drawn
    // by no pass) is no reason to refuse.
    if (job_.m_layout)
        for (const field_row& row : fields_)
            if (same(row[0], "Next Page"))
                return fail(QStringLiteral("Next Page type not allowed in Layout Generation"));
    if (job_.m_use_as_template && number_value(job_.m_pg_qty) < 1)
        return fail(QStringLiteral("Quantity not specified."));
    if (!job_.data_file.isEmpty() && job_.records->count() == 0)
        return fail(QStringLiteral("The data file ") + QFileInfo(job_.data_file).fileName() +
                    QStringLiteral(" holds no records."));
    for (const field_row& row : fields_)
        if (row[0].startsWith(QLatin1String("H_"), Qt::CaseInsensitive))
            ++header_count;
    per_file_count = whole_number(job_.m_qty_per_file);
    files_ = run_file_names(job_);

    // A folder of the log's name, or a log marked read-only, is not the run's to delete.
    if (const QString refused = toolkit::replace_refusal(files_.error_log, EPERM); !refused.isEmpty())
        return fail(refused);
    std::error_code removed;
    if (std::filesystem::exists(fs_path(files_.error_log), removed) &&
        !std::filesystem::remove(fs_path(files_.error_log), removed))
        return fail(toolkit::delete_refused(QStringLiteral("error.txt"), removed));
    for (const QString& name : job_.konstant_names)
        if (job_.records->column_of(name) > 0)
            return fail(QStringLiteral("Constant field ") + name + QStringLiteral(" clashes with variable data."));
    if (!log_.open(files_.error_log))
        return fail(QStringLiteral("Unable to create ") + QDir::toNativeSeparators(files_.error_log) +
                    QStringLiteral(": ") + log_.why_not_opened());
    log_open_ = true;

    // The evaluation state of the run.
    ctx_.v_start = job_.m_var_start;
    ctx_.v_end = job_.m_var_end;
    ctx_.konstant = job_.konstant;
    ctx_.set_records(job_.records);
    ctx_.input_file = job_.input_file;
    ctx_.data_file = job_.data_file;
    ctx_.pdf_out = files_.first_output;
    ctx_.rng.seed(job_.seed);
    // A marker naming a column the data file does not have prints nothing: logged once for
    // the card's field row (the data filter counts as line 0).
    ctx_.missing_field = [this](const QString& name) {
        const QString key = QString::number(cr_) + u'|' + name.toCaseFolded();
        if (missing_fields_.contains(key))
            return;
        missing_fields_.insert(key);
        log_card(not_found_line());
    };
    // A page number past the roman numerals' bound is written "?": logged once.
    ctx_.beyond_roman = [this] {
        if (beyond_roman_told_ || testing_condition_)
            return;
        beyond_roman_told_ = true;
        log_card(QStringLiteral(" : ") + core::beyond_roman_message());
    };
    // A record shorter than the heading, or an empty line, prints its fields empty: told
    // once per card (an empty record once, a short one for each field it lacks).
    ctx_.field_beyond_record = [this](const QString& name) {
        if (testing_condition_ || record_index_ < 0)
            return;
        const bool empty = ctx_.var_data().isEmpty();
        const QString key = empty ? QString() : QString::number(cr_) + u'|' + name.toCaseFolded();
        if (short_fields_.contains(key))
            return;
        short_fields_.insert(key);
        log_card(empty ? QStringLiteral(" : Record ") + QString::number(record_index_ + 1) + QStringLiteral(" of ") +
                             QFileInfo(job_.data_file).fileName() + QStringLiteral(" is empty")
                       : not_found_line());
    };
    pg_qty_ = job_.m_pg_qty;
    pg_set_ = job_.m_pg_set;
    cols_value_ = number_value(job_.m_cols);
    rows_value_ = number_value(job_.m_rows);
    cols_ = whole_number(cols_value_);
    rows_ = whole_number(rows_value_);

    lp_.sheet_w = pt(job_.m_sheetx);
    lp_.sheet_h = pt(job_.m_sheety);
    lp_.margin_l = pt(job_.m_marginl);
    lp_.margin_b = pt(job_.m_marginb);
    lp_.gutter_x = pt(job_.m_gutterx);
    lp_.gutter_y = pt(job_.m_guttery);
    lp_.card = card_box{
        0, 0, pt(job_.m_cardx), pt(job_.m_cardy), pt(job_.m_bleed), spt(job_.m_rm_offset), pt(job_.m_rm_width)};
    {
        const double w = number_value(job_.m_rm_width), h = number_value(job_.m_rm_height);
        const double o = number_value(job_.m_rm_offset);
        row_marks& m = lp_.marks;
        m.row_width = pt(number_value(job_.m_cardx) * cols_value_ + number_value(job_.m_gutterx) * (cols_value_ - 1));
        m.card_height = pt(job_.m_cardy);
        m.bleed = pt(job_.m_bleed);
        m.width = pt(w);
        m.height = pt(h);
        m.offset = pt(o);
        m.width_offset = pt(w + o);
        m.half_width_offset = pt(w / 2 + o);
        m.half_height = pt(h / 2);
    }
    for (const field_row& row : fields_) {
        row_kind k;
        k.header = row[0].startsWith(QLatin1String("H_"), Qt::CaseInsensitive);
        k.field_type = k.header ? row[0].mid(2) : row[0];
        k.writer = writers_.find(k.field_type);
        k.page_row = same(k.field_type, "Next Page") || same(k.field_type, "Add Pages");
        k.start_clip = same(k.field_type, "Start Clip");
        k.end_clip = same(k.field_type, "End Clip");
        kinds_ << k;
    }

    pdf_.set_global_import_files(true);
    // A run makes many sheets full of text: each is compressed while the next is drawn.
    pdf_.compress_pages_in_background();
    for (const field_row& row : fields_) {
        QString type = row[0];
        if (type.startsWith(QLatin1String("H_"), Qt::CaseInsensitive))
            type = type.mid(2);
        if (!same(type, "PDF Function"))
            continue;
        const QString key = row[7];
        bool known = false;
        for (const pdf_function_source& s : sources_)
            known = known || s.m_cpdfn.compare(key, Qt::CaseInsensitive) == 0;
        if (known)
            continue;
        pdf_function_source s;
        s.m_cpdfn = key;
        const qsizetype paren = key.indexOf(u'(');
        s.m_cpdf = paren < 0 ? key : key.left(paren);
        s.m_cpdfp = paren < 0 ? 1 : static_cast<int>(std::max<std::int64_t>(1, whole_number(key.mid(paren + 1))));
        sources_ << s;
    }
    return begin_document();
}

// A new output document with the job's sources and template pages imported once.
bool variable_run::begin_document()
{
    const bool numbered = per_file_count != 0;
    const QString out_file = output_file(job_, numbered, file_no_);
    if (!QFileInfo(out_file).dir().exists())
        return fail(QStringLiteral("Unable to write ") + QFileInfo(out_file).fileName() +
                    QStringLiteral(": the folder ") + QDir::toNativeSeparators(QFileInfo(out_file).path()) +
                    QStringLiteral(" does not exist."));
    // An older output that may not be replaced (a folder of that name, a file marked
    // read-only) stops the run before a card is made.
    if (const QString refused = toolkit::replace_refusal(out_file); !refused.isEmpty())
        return fail(refused);
    output_file_entry entry{out_file, out_file + QStringLiteral(".vexa-part")};
    if (!pdf_.create_document(fs_path(entry.temporary)))
        return fail(QStringLiteral("Unable to write ") + QFileInfo(out_file).fileName() + QStringLiteral(": ") +
                    engine_cause());
    // Each finished sheet goes to the file at once, so memory does not grow with the
    // number of cards; the file is renamed into place when the run is complete. When the
    // file cannot be made here, the document is written at the end, which says why.
    pdf_.write_pages_as_they_finish();
    outputs_ << entry;
    output_open = true;
    spots_.clear();
    cache_.gstates.clear();
    cache_.pdf_pages.clear();
    create_spot();
    return open_sources() && open_input();
}

void variable_run::create_spot()
{
    // "S-name" finds the first colour of that name, letter case ignored; every line of the
    // file is defined in the document all the same.
    for (const spot_colour& s : job_.spots) {
        // The tint turns into the colour's CMYK equivalent through a calculator function
        // built from its ink table (one ink: the four numbers of its definition).
        QList<double> inks;
        for (double c : s.cmyk)
            inks.append(std::clamp(c, 0.0, 1.0));
        QString tint_code;
        core::tint_function_code(tint_code, inks);
        const engine::colorspace_id cs =
            pdf_.create_spot_color(s.spot_name.toStdString(), s.cmyk, tint_code.toStdString());
        const QString key = s.spot_name.toCaseFolded();
        if (!spots_.contains(key))
            spots_.insert(key, cs);
    }
}

bool variable_run::open_sources()
{
    const QDir folder = QFileInfo(job_.input_file).dir();
    for (pdf_function_source& s : sources_) {
        s.cpdf_file = folder.filePath(s.m_cpdf);
        // A name that is no file there (an empty name names the folder itself) is not found.
        if (!QFileInfo(s.cpdf_file).isFile()) {
            const QString line = QStringLiteral(" : PDF ") + s.m_cpdf + QStringLiteral(" not found");
            log_card(line);
            // The log line is also what the user is told.
            return fail(QStringLiteral("Card ") + QString::number(ctx_.cv) + line);
        }
        // A file that is there but cannot be read is no "not found": the message says why.
        const engine::import_id cpdf_handle = pdf_.open_import_file(fs_path(s.cpdf_file));
        if (cpdf_handle < 0)
            return fail(QStringLiteral("Unable to read ") + s.m_cpdf + QStringLiteral(": ") + engine_cause() +
                        QStringLiteral("."));
        // Placed on every card: a page whose content does not decode would have the output
        // refused as the template's copy once every card is drawn.
        if (s.m_cpdfp <= pdf_.in_page_count())
            if (const QString damaged = damaged_page(pdf_, s.m_cpdfp); !damaged.isEmpty())
                return fail(QStringLiteral("Unable to read ") + s.m_cpdf + QStringLiteral(": ") + damaged + u'.');
        s.cpdf_template = pdf_.import_page_upright(s.m_cpdfp);
        if (s.cpdf_template < 0)
            return fail(QStringLiteral("Unable to read ") + s.m_cpdf + QStringLiteral(": ") + engine_cause());
        const toolkit::page_size size = measure(s.m_cpdfp);
        s.cpdf_width = size.width;
        s.cpdf_height = size.height;
        s.cpdf_rot = size.rotation;
    }
    return true;
}

bool variable_run::open_input()
{
    template_file = pdf_.open_import_file(fs_path(job_.input_file));
    if (template_file < 0)
        return fail(QStringLiteral("Unable to read ") + QFileInfo(job_.input_file).fileName() + QStringLiteral(": ") +
                    engine_cause() + QStringLiteral("."));
    input_page_count = pdf_.in_page_count();
    template_pages.clear();
    selected_pages.clear();
    const QString selection = core::page_selection(job_.m_pg_no, input_page_count);
    const QStringList listed = selection.isEmpty() ? QStringList() : selection.split(u',');
    if (job_.m_use_as_template) {
        const QStringList template_page_list = listed;
        for (const QString& p : template_page_list)
            template_pages << pdf_.import_page_upright(static_cast<int>(whole_number(p)));
        if (template_pages.isEmpty())
            return fail(QStringLiteral("No template page selected."));
    } else {
        template_page = pdf_.import_page_upright(1);
        for (const QString& p : listed)
            selected_pages.insert(p);
    }
    // A template page that could not be taken would leave every card without it.
    if (!pdf_.page_not_taken().empty())
        return fail(QStringLiteral("Unable to read ") + QFileInfo(job_.input_file).fileName() + QStringLiteral(": ") +
                    QString::fromStdString(pdf_.page_not_taken()));
    return true;
}

bool variable_run::plan()
{
    if (!job_.m_use_as_template)
        pg_qty_ = QString::number(input_page_count);
    const QString& prefix = job_.m_prefix_text;
    const QString& suffix = job_.m_suffix_text;
    const double start = number_value(job_.m_num_start);
    // The cards' numbers for [$stack], written as it shows them (numbering_settings).
    std::vector<std::int64_t>& numbers = ctx_.auto_number;
    numbers.clear();
    if (!job_.m_cut_stack) {
        sides_ = whole_number(pg_qty_);
        if (sides_ > max_items)
            return fail(QStringLiteral("Quantity is too large."));
        double n = static_cast<double>(whole_number(start));
        const double skip = number_value(job_.m_skip);
        numbers.reserve(static_cast<std::size_t>(sides_));
        for (std::int64_t k = 1; k <= sides_; ++k) {
            numbers.push_back(whole_number(n));
            n = static_cast<double>(whole_number(n + skip));
        }
    } else {
        const std::int64_t cards_per_page = whole_number(rows_value_ * cols_value_);
        if (cards_per_page < 1)
            return fail(QStringLiteral("Cut & Stack needs at least one row and one column."));
        const double qty = number_value(pg_qty_);
        const std::int64_t sheets = whole_number(std::ceil(qty / static_cast<double>(cards_per_page)));
        if (sheets > max_items / cards_per_page)
            return fail(QStringLiteral("Quantity is too large."));
        pg_qty_ = QString::number(sheets * cards_per_page);
        if (number_value(pg_set_) == 0)
            pg_set_ = QString::number(sheets);
        const double p = number_value(pg_set_);
        const std::int64_t whole_p = std::max<std::int64_t>(1, whole_number(p));
        const std::int64_t per_set = whole_number(p * static_cast<double>(cards_per_page));
        const std::int64_t sets = whole_number(std::ceil(static_cast<double>(sheets) / p));
        std::int64_t last = sheets % whole_p;
        if (last == 0)
            last = whole_p;
        const std::int64_t total = sheets * cards_per_page;
        for (std::int64_t set = 1; set <= sets && std::cmp_less(numbers.size(), total); ++set)
            for (std::int64_t s = 0; s <= whole_p - 1 && std::cmp_less(numbers.size(), total); ++s) {
                std::int64_t n = whole_number(start + static_cast<double>((set - 1) * per_set + s));
                for (std::int64_t c = 1; c <= cards_per_page && std::cmp_less(numbers.size(), total); ++c) {
                    numbers.push_back(n);
                    data_sequence << whole_number(static_cast<double>(n) - start);
                    n = set < sets ? whole_number(static_cast<double>(n) + p) : n + last;
                }
            }
        sides_ = whole_number(pg_qty_);
    }
    ctx_.numbering = numbering_settings{job_.m_digits, prefix,       suffix,      pg_qty_,     job_.m_skip,
                                        pg_set_,       job_.m_start, job_.m_rows, job_.m_cols, job_.m_of_pages};
    reset_grid();
    ctx_.page_no = whole_number(start - number_value(job_.m_skip));
    ctx_.sheet_no = 0;
    ctx_.counter = 0;
    return true;
}

// The pages the typed counts (the quantity, the multiple) would make one output have,
// refused past the typed-count limit before a card is drawn: a mistyped count must not
// keep the run busy for hours. What the records ask for (their number, their quantities)
// is not limited.
bool variable_run::typed_counts_fit()
{
    const double per_page = job_.m_layout ? std::max<double>(1, static_cast<double>(cols_)) *
                                                std::max<double>(1, static_cast<double>(rows_))
                                          : 1;
    const auto pages = [&](double cards) { return static_cast<qint64>(std::min(std::ceil(cards / per_page), 1e15)); };
    const double m = std::max<double>(0, static_cast<double>(whole_number(job_.m_multiples)));
    QString error;
    if (!job_.m_qty_field_name.isEmpty()) {
        // A quantity is rounded up to a multiple of m: one record alone asks for m copies.
        error = toolkit::page_limit_error(pages(m));
    } else {
        // Every item of an output (of each file, when the run splits), each copied m times;
        // at their least the items are the records (or one card) and the multiple is 1.
        const std::int64_t items = per_file_count > 0 ? std::min(per_file_count, sides_) : sides_;
        const std::int64_t given = !job_.m_use_as_template     ? sides_
                                   : job_.records->count() > 0 ? static_cast<std::int64_t>(job_.records->count())
                                                               : 1;
        error = toolkit::page_limit_error(pages(static_cast<double>(items) * m),
                                          pages(static_cast<double>(std::min(items, given))));
    }
    return error.isEmpty() || fail(error);
}

void variable_run::reset_grid()
{
    const QString& s = job_.m_start;
    if (same(s, "BL")) {
        ctx_.shc = 1;
        ctx_.shr = 1;
    } else if (same(s, "BR")) {
        ctx_.shc = cols_;
        ctx_.shr = 1;
    } else if (same(s, "TL")) {
        ctx_.shc = 1;
        ctx_.shr = rows_;
    } else if (same(s, "TR")) {
        ctx_.shc = cols_;
        ctx_.shr = rows_;
    }
    card_no = 1;
}

bool variable_run::at_start_corner() const
{
    const QString& s = job_.m_start;
    const double c = static_cast<double>(ctx_.shc), r = static_cast<double>(ctx_.shr);
    if (same(s, "BL"))
        return c == 1 && r == 1;
    if (same(s, "BR"))
        return c == cols_value_ && r == 1;
    if (same(s, "TL"))
        return c == 1 && r == rows_value_;
    if (same(s, "TR"))
        return c == cols_value_ && r == rows_value_;
    return false;
}

// The next card position; back at the start corner (and the sheet ended) past the grid.
void variable_run::step_grid()
{
    const QString& s = job_.m_start;
    const bool row_wise = same(job_.m_colrow, "Row Wise");
    std::int64_t& along = row_wise ? ctx_.shc : ctx_.shr;
    std::int64_t& across = row_wise ? ctx_.shr : ctx_.shc;
    const double along_max = row_wise ? cols_value_ : rows_value_;
    const double across_max = row_wise ? rows_value_ : cols_value_;
    const std::int64_t along_far = row_wise ? cols_ : rows_;
    const std::int64_t across_far = row_wise ? rows_ : cols_;
    // Row-wise: right from a left corner; column-wise: up from a bottom corner.
    const bool along_up = row_wise ? (same(s, "BL") || same(s, "TL")) : (same(s, "BL") || same(s, "BR"));
    // At the end of a row: up from a bottom start; of a column: right from a left start.
    const bool across_up = row_wise ? (same(s, "BL") || same(s, "BR")) : (same(s, "BL") || same(s, "TL"));
    along += along_up ? 1 : -1;
    const bool along_past = along_up ? static_cast<double>(along) > along_max : along < 1;
    if (!along_past)
        return;
    along = along_up ? 1 : along_far;
    across += across_up ? 1 : -1;
    const bool across_past = across_up ? static_cast<double>(across) > across_max : across < 1;
    if (!across_past)
        return;
    across = across_up ? 1 : across_far;
    pdf_.end_page();
    page_open_ = false;
}

bool variable_run::new_page()
{
    pdf_.append_page();
    page_open_ = true;
    pdf_.set_color_space(engine::device_space::cmyk);
    card_no = 1;
    if (job_.m_layout) {
        pdf_.set_page_width(lp_.sheet_w);
        pdf_.set_page_height(lp_.sheet_h);
    } else {
        pdf_.set_page_width(pw_);
        pdf_.set_page_height(ph_);
    }
    return true;
}

void variable_run::outer_cut_marks()
{
    if (!same(job_.m_reg_mark, "Outer Cut"))
        return;
    pdf_.set_line_width(job_.m_rm_stroke);
    pdf_.save_state();
    pdf_.translate(lp_.margin_l, lp_.margin_b);
    const card_box& card = lp_.card;
    for (std::int64_t r = 1; static_cast<double>(r) <= rows_value_; ++r) {
        pdf_.save_state();
        for (std::int64_t c = 1; static_cast<double>(c) <= cols_value_; ++c) {
            cut_marks(pdf_, card, c, r, cols_value_, rows_value_);
            pdf_.translate(card.width + lp_.gutter_x, 0);
        }
        pdf_.restore_state();
        pdf_.translate(0, card.height + lp_.gutter_y);
    }
    pdf_.restore_state();
    pdf_.set_line_width(1);
}

void variable_run::header_pass()
{
    if (header_count <= 0)
        return;
    pdf_.save_state();
    const double keep_w = pw_, keep_h = ph_;
    pw_ = lp_.sheet_w;
    ph_ = lp_.sheet_h;
    ctx_.vars.clear();
    ++ctx_.sheet_no;
    text_.card_characters = 0;
    text_.card_full = false;
    field_loop(true);
    pw_ = keep_w;
    ph_ = keep_h;
    pdf_.restore_state();
}

void variable_run::card_start()
{
    pdf_.save_state();
    ctx_.reset_unique();
    text_.card_characters = 0;
    text_.card_full = false;
    if (!job_.m_layout)
        return;
    const double x = lp_.margin_l + static_cast<double>(ctx_.shc - 1) * (lp_.gutter_x + pw_);
    const double y = lp_.margin_b + static_cast<double>(ctx_.shr - 1) * (lp_.gutter_y + ph_);
    pdf_.translate(x, y);
    // An orientation list shorter than the grid leaves the other cards upright.
    const std::int64_t angle = card_no - 1 < job_.m_orient.size() ? job_.m_orient[card_no - 1] : 0;
    if (angle > 0)
        core::rotate_page_coords(pdf_, angle, pw_, ph_);
    registration_marks();
}

void variable_run::registration_marks()
{
    if (ctx_.shc == 1)
        draw_row_marks(pdf_, lp_.marks, job_.m_reg_mark, job_.m_rm_align);
}

void variable_run::place_and_draw()
{
    if (job_.m_layout && job_.m_place_template) {
        pdf_.save_state();
        pdf_.rectangle(0, 0, pw_, ph_, engine::paint::none);
        pdf_.clip(engine::clip_rule::nonzero);
    }
    if (job_.m_place_template) {
        const engine::template_id t = job_.m_use_as_template ? template_pages.value(template_index, -1) : template_page;
        if (t >= 0)
            pdf_.place_template(t, 0, 0, pw_, ph_);
    }
    if (!job_.m_use_as_template && !selected_pages.contains(QString::number(ctx_.cv)))
        return;
    if (job_.m_number_selected)
        ctx_.page_no = whole_number(static_cast<double>(ctx_.page_no) + number_value(job_.m_skip));
    ctx_.vars.clear();
    field_loop(false);
}

void variable_run::field_loop(bool var_head)
{
    int open_clips = 0; // "Start Clip" brackets of this pass still open
    // A cancel is seen inside a card too: one card may ask for a great deal of work.
    const std::int64_t v_count = fields_.size() - 1;
    for (std::int64_t cr = 0; cr <= v_count && !report_.cancelled(); ++cr) {
        field_row& row = fields_[cr];
        const row_kind& kind = kinds_[cr];
        if (kind.header != var_head)
            continue;
        cr_ = cr;
        if (var_head) {
            draw_field(cr, row, kind, true);
            continue;
        }
        if (!row[11].isEmpty() && !condition(row[11]))
            continue;
        const QString x_text = row[1], y_text = row[2];
        double repeat_count = 0, step_x = 0, step_y = 0;
        const qsizetype plus = x_text.indexOf(u'+');
        if (plus >= 0) {
            // "X+n,dx,dy": the field n more times, each dx further right and dy up.
            row[1] = x_text.left(plus);
            if (row[1].isEmpty())
                row[1] = core::to_pref_unit_text(pw_ / 2, job_.pref_unit);
            else if (number_value(row[1]) < 0)
                row[1] = number_text(number_value(row[1]) + core::to_pref_unit(pw_, job_.pref_unit));
            if (row[2].isEmpty())
                row[2] = core::to_pref_unit_text(ph_ / 2, job_.pref_unit);
            else if (number_value(row[2]) < 0)
                row[2] = number_text(number_value(row[2]) + core::to_pref_unit(ph_, job_.pref_unit));
            const QStringList parts = x_text.mid(plus + 1).section(u'+', 0, 0).split(u',');
            repeat_count = number_value(parts.value(0));
            if (repeat_count > static_cast<double>(max_count)) {
                log_card(QStringLiteral(" Line ") + QString::number(cr + 1) + QStringLiteral(" : Copies ") +
                         number_text(repeat_count) + QStringLiteral(" cut to ") + QString::number(max_count));
                repeat_count = static_cast<double>(max_count);
            }
            step_x = number_value(parts.value(1));
            step_y = number_value(parts.value(2));
        }
        for (std::int64_t k = 0; static_cast<double>(k) <= repeat_count; ++k) {
            // The card's bound reached, or the run cancelled: the repeats end here.
            if (k > 0 && (text_.card_full || report_.cancelled()))
                break;
            if (kind.page_row) {
                page_field(kind.field_type, row);
                if (same(kind.field_type, "Add Pages"))
                    break;
            } else if (kind.end_clip && open_clips == 0) {
                // An "End Clip" that closes nothing of this pass does nothing.
            } else {
                open_clips += kind.start_clip ? 1 : kind.end_clip ? -1 : 0;
                draw_field(cr, row, kind, false);
            }
            if (plus >= 0) {
                row[1] = number_text(number_value(row[1]) + step_x);
                row[2] = number_text(number_value(row[2]) + step_y);
            }
        }
        row[1] = x_text;
        row[2] = y_text;
    }
    // A bracket left open closes with its pass, not with the card's own state.
    for (; open_clips > 0; --open_clips)
        pdf_.restore_state();
}

void variable_run::draw_field(std::int64_t cr, const field_row& cells, const row_kind& kind, bool header)
{
    if (!page_open_)
        return;
    if (!kind.writer) {
        const QString& type = kind.field_type;
        if (type.isEmpty() || kind.page_row)
            return;
        if (!reported_types_.contains(type.toCaseFolded())) {
            reported_types_.insert(type.toCaseFolded());
            log_.write(QStringLiteral("Card ") + QString::number(ctx_.cv) + QStringLiteral(" Line ") +
                       QString::number(cr + 1) + QStringLiteral(" : Field type ") + type +
                       QStringLiteral(" is not supported"));
        }
        return;
    }
    field_call call{pdf_, job_,   ctx_,    text_,     cells,   kind.field_type, cr,   pw_,
                    ph_,  header, &spots_, log_line_, &cache_, &sources_,       tell_};
    (*kind.writer)(call);
}

void variable_run::page_field(const QString& type, const field_row& cells)
{
    if (job_.m_layout)
        return;
    if (same(type, "Next Page"))
        next_page(cells);
    else
        add_pages(cells);
}

void variable_run::next_page(const field_row& cells)
{
    const QString page = cells[7].trimmed();
    template_index = page.isEmpty() ? template_index + 1 : whole_number(page) - 1;
    if (template_index >= template_pages.size() || template_index < 0)
        template_index = 0;
    if (!new_page_of(static_cast<int>(template_index + 1)))
        return;
    if (job_.m_place_template) {
        const engine::template_id t = job_.m_use_as_template ? template_pages.value(template_index, -1) : template_page;
        if (t >= 0)
            pdf_.place_template(t, 0, 0, pw_, ph_);
    }
}

bool variable_run::new_page_of(int page)
{
    pdf_.end_page();
    pdf_.append_page();
    page_open_ = true;
    pdf_.reopen_import_file(template_file);
    // A page number outside the input keeps the size of the page before.
    if (page >= 1 && page <= input_page_count) {
        const toolkit::page_size size = measure(page);
        pw_ = size.width;
        ph_ = size.height;
        page_orientation = size.rotation;
    }
    pdf_.set_page_width(pw_);
    pdf_.set_page_height(ph_);
    pdf_.set_color_space(engine::device_space::cmyk);
    return true;
}

void variable_run::add_pages(const field_row& cells)
{
    const QStringList range = cells[7].split(u'-');
    std::int64_t first = whole_number(range.value(0)) - 1;
    std::int64_t last = first;
    if (range.size() > 1) {
        // Nothing after the dash ("3-") is the first page alone, as no dash is.
        const QString end = range[1].trimmed();
        if (same(end, "Last") || same(end, "L"))
            last = input_page_count - 1;
        else if (!end.isEmpty())
            last = whole_number(end) - 1;
    }
    first = std::max<std::int64_t>(first, 0);
    const QString input_name = QFileInfo(job_.input_file).fileName();
    if (last < first) {
        // Nothing to add: the rows after it go on drawing on the page that is open.
        if (first < input_page_count)
            log_card(QStringLiteral(" : Pages : ") + cells[7].trimmed() + QStringLiteral(" of PDF ") + input_name +
                     QStringLiteral(" : the range holds no page"));
        else
            log_card(QStringLiteral(" : Page : ") + QString::number(first + 1) + QStringLiteral(" of PDF ") +
                     input_name + QStringLiteral(" not found"));
        return;
    }
    // Pages past the input's last come from the typed range alone: a mistyped end must not
    // fill the disk.
    const std::int64_t past = last < input_page_count ? 0 : last - std::max<std::int64_t>(first, input_page_count) + 1;
    if (past > toolkit::max_output_pages) {
        const std::int64_t pages = pdf_.page_count() + (last - first + 1);
        fail(toolkit::page_limit_error(pages, pages - past + toolkit::max_output_pages));
        return;
    }
    for (std::int64_t i = first; i <= last; ++i) {
        // A page past the input's last is added all the same, the size of the page before.
        if (!new_page_of(static_cast<int>(i + 1)))
            return;
        const bool past_input = i >= input_page_count;
        const engine::template_id t = job_.m_use_as_template ? template_pages.value(i, -1) : template_page;
        const bool missing = past_input || (job_.m_use_as_template && t < 0);
        if (missing)
            log_card(QStringLiteral(" : Page : ") + QString::number(i + 1) + QStringLiteral(" of PDF ") + input_name +
                     QStringLiteral(" not found"));
        if (job_.m_place_template && t >= 0)
            pdf_.place_template(t, 0, 0, pw_, ph_);
    }
}

void variable_run::card_end()
{
    if (job_.m_layout && job_.m_place_template)
        pdf_.restore_state();
    if (same(job_.m_reg_mark, "Cut Marks")) {
        pdf_.set_line_width(job_.m_rm_stroke);
        cut_marks(pdf_, lp_.card, 0, 0, cols_value_, rows_value_);
        pdf_.set_line_width(1);
    }
    pdf_.restore_state();
    if (!job_.m_layout) {
        pdf_.end_page();
        page_open_ = false;
    } else {
        ++card_no;
        step_grid();
    }
}

bool variable_run::copy()
{
    const double copy_pw = pw_, copy_ph = ph_, copy_orientation = page_orientation;
    template_index = 0;
    // A split closes the open sheet and returns to the start corner, so a copy never
    // finds no sheet; the test of a sheet still open is only a guard.
    if (at_start_corner() || !page_open_) {
        if (!new_page())
            return false;
        outer_cut_marks();
        header_pass();
    }
    card_start();
    place_and_draw();
    card_end();
    pw_ = copy_pw;
    ph_ = copy_ph;
    page_orientation = copy_orientation;
    return true;
}

bool variable_run::item()
{
    const std::int64_t cv = ctx_.cv;
    const record_store& records = *job_.records;
    QString record;
    record_index_ = -1;
    short_fields_.clear();
    missing_fields_.clear();
    cr_ = -1;
    if (records.count() > 0) {
        const std::int64_t i = job_.m_cut_stack ? data_sequence.value(cv - 1, -1) : cv - 1;
        if (i >= 0 && i < records.count()) {
            record = records.filedata()[i];
            record_index_ = i;
        } else if (!job_.m_cut_stack)
            log_card(QStringLiteral(" : Data record ") + QString::number(cv) + QStringLiteral(" not found"));
        // The records kept on their temporary file: one that could not be read back would
        // print as empty.
        if (!records.filedata().intact())
            return fail(QStringLiteral("Unable to read ") + QFileInfo(job_.data_file).fileName() +
                        QStringLiteral(": its records could not be read back from the temporary file."));
    }
    ctx_.set_record(record);
    if (!job_.m_number_selected)
        ctx_.page_no = whole_number(static_cast<double>(ctx_.page_no) + number_value(job_.m_skip));
    if (job_.m_save_number)
        ctx_.saved_page_number = ctx_.page_no;
    if (!job_.m_filter.isEmpty() && !condition(job_.m_filter))
        return true; // dropped: no page, no log, no split
    check_record_width();

    if (!job_.m_use_as_template) {
        pdf_.reopen_import_file(template_file);
        if (cv <= input_page_count) {
            template_page = pdf_.import_page_upright(static_cast<int>(cv));
            if (template_page < 0)
                return fail(QStringLiteral("Unable to read ") + QFileInfo(job_.input_file).fileName() +
                            QStringLiteral(": ") + engine_cause());
            const toolkit::page_size size = measure(static_cast<int>(cv));
            pw_ = size.width;
            ph_ = size.height;
            page_orientation = size.rotation;
        } else {
            // Past the input's last page: the copies get no template.
            template_page = -1;
            log_card(QStringLiteral(" : Page : ") + QString::number(cv) + QStringLiteral(" of PDF ") +
                     QFileInfo(job_.input_file).fileName() + QStringLiteral(" not found"));
        }
    }

    const double m = number_value(job_.m_multiples);
    std::int64_t copy_count = 0;
    if (!job_.m_qty_field_name.isEmpty()) {
        const qsizetype column = records.column_of(job_.m_qty_field_name);
        const QString quantity = column > 0 ? record_store::field(record, column) : QString();
        const double q = number_value(quantity);
        copy_count = m == 0 ? 0 : whole_number(std::ceil(q / m) * m);
        if (column > 0 && record_index_ >= 0 && !writes_a_number(quantity))
            log_card(quantity.trimmed().isEmpty()
                         ? QStringLiteral(" : Quantity field ") + job_.m_qty_field_name +
                               QStringLiteral(" is empty: no copy made")
                         : QStringLiteral(" : Quantity ") + quantity + QStringLiteral(" in field ") +
                               job_.m_qty_field_name + QStringLiteral(" is no number: no copy made"));
    } else {
        copy_count = whole_number(m);
    }
    for (std::int64_t copy_no = 1; copy_no <= copy_count; ++copy_no) {
        if (cancelled() || !copy())
            return false;
    }
    return end_item();
}

bool variable_run::end_item()
{
    if (job_.m_save_number)
        ctx_.page_no = ctx_.saved_page_number;
    if (per_file_count > 0 && ctx_.cv % per_file_count == 0) {
        // The next file starts a fresh sheet at the start corner.
        if (page_open_) {
            pdf_.end_page();
            page_open_ = false;
        }
        reset_grid();
        if (!write_output())
            return false;
        ++file_no_;
        if (ctx_.cv < sides_ && !begin_document())
            return false;
    }
    return true;
}

bool variable_run::write_output()
{
    const output_file_entry& o = outputs_.last();
    output_open = false;
    page_open_ = false;
    if (pdf_.page_count() == 0) {
        // Every item of this file was filtered out: a file without pages is no PDF.
        pdf_.free_document();
        QFile::remove(o.temporary);
        outputs_.removeLast();
        return true;
    }
    if (!pdf_.close_document())
        return fail(write_failure(o.target));
    // Every output of the run is made of the same template: a note is told once.
    toolkit::take_engine_warnings(pdf_, warnings_);
    // What the run draws itself always reads back: a copy that does not came from the
    // template's own objects (a resource name with a stray "#", for one).
    if (pdf_.read_back_page_count(fs_path(o.temporary)) < 0)
        return fail(QStringLiteral("Unable to write ") + QFileInfo(o.target).fileName() + QStringLiteral(": the template ") +
                    QFileInfo(job_.input_file).fileName() +
                    QStringLiteral(" could not be copied: the copy does not read back as a clean PDF (the template "
                                   "holds names or objects that are not valid PDF)."));
    return true;
}

run_outcome variable_run::run()
{
    run_outcome out;
    if (!set_up())
        return out;
    out.error_log = files_.error_log;
    const int first =
        job_.m_use_as_template
            ? static_cast<int>(whole_number(core::page_selection(job_.m_pg_no, input_page_count).section(u',', 0, 0)))
            : 1;
    const toolkit::page_size size = measure(first);
    pw_ = size.width;
    ph_ = size.height;
    page_orientation = size.rotation;
    if (!plan() || !typed_counts_fit())
        return out;
    for (ctx_.cv = 1; ctx_.cv <= sides_; ++ctx_.cv) {
        report_.item(ctx_.cv);
        if (cancelled() || !item() || failed_)
            return out;
    }
    // A cancel during the last card: the user asked for no output.
    if (cancelled())
        return out;
    log_.close();
    if (output_open && !write_output())
        return out;
    if (outputs_.isEmpty()) {
        fail(QStringLiteral("No record was selected: no file was written."));
        return out;
    }
    for (const output_file_entry& o : outputs_) {
        std::error_code ec;
        std::filesystem::rename(fs_path(o.temporary), fs_path(o.target), ec);
        if (ec) {
            fail(QStringLiteral("Unable to write ") + QFileInfo(o.target).fileName() + QStringLiteral(": ") +
                 toolkit::write_refused(ec));
            return out;
        }
        out.outputs << o.target;
    }
    outputs_.clear();
    out.error_count = log_.count();
    out.warnings = warnings_;
    report_.finished(out);
    return out;
}

} // namespace

run_outcome run_variable_data(const run_job& job, engine::pdf_engine& pdf, run_report& report,
                              const field_writer_table& writers)
{
    return variable_run(job, pdf, report, writers).run();
}

void create_variable(const run_job& job, run_report& report)
{
    try {
        engine::pdf_engine pdf;
        run_variable_data(job, pdf, report);
    } catch (const std::exception& e) {
        report.failed(QStringLiteral("The run stopped: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        report.failed(QStringLiteral("The run stopped."));
    }
}

} // namespace vd
