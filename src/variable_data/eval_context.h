#pragma once
// The state that evaluating field texts reads and changes during one run: markers,
// run-time variables, konstants, the records, the current record, the numbering
// counters and the random source. One context per run (and per thread).
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "variable_data/record_list.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vd {

/// A dictionary whose names match without regard to letter case; a later insert of
/// the same name replaces the earlier value.
class name_map {
public:
    void insert(const QString& name, const QString& value) { map_.insert(name.toCaseFolded(), value); }
    const QString* find(const QString& name) const;
    bool contains(const QString& name) const { return find(name) != nullptr; }
    void clear() { map_.clear(); }
    qsizetype size() const { return map_.size(); }
    QStringList names() const { return map_.keys(); }

private:
    QHash<QString, QString> map_;
};

/// The records of a data file: column names and one TAB-separated text per record.
class record_store {
public:
    record_store() = default;
    record_store(QStringList head, record_list filedata);
    const QStringList& head() const { return head_; }
    const record_list& filedata() const { return filedata_; }
    qsizetype count() const { return filedata_.size(); }
    /// Column number (from 1) of the first heading equal to the name, ignoring case; 0 when none.
    qsizetype column_of(const QString& name) const;
    /// Field k (from 1) of a record; the empty text past its last field or for k < 1.
    static QString field(const QString& record, qsizetype k);

private:
    QStringList head_;
    record_list filedata_;
    QHash<QString, qsizetype> columns_; // by heading, folded and as written
    std::vector<qsizetype> heading_columns_; // for each heading, the first equal to it ignoring case
};

/// The numbering and layout texts the system variables read (copied from the window).
struct numbering_settings {
    QString digits;
    QString prefix_text;
    QString suffix_text;
    QString pg_qty;
    QString skip;
    QString pg_set;
    QString start; // "TL", "TR", "BL" or "BR"
    QString rows;
    QString cols;
    bool of_pages = false;
};

struct eval_context {
    QString v_start = QStringLiteral("[");
    QString v_end = QStringLiteral("]");

    name_map vars;     // run-time variables of "Variable" fields
    name_map konstant; // the job's constants

    std::shared_ptr<const record_store> records = std::make_shared<record_store>();

    QString input_file; // first entry of the run's input files
    QString pdf_out;    // the output file
    QString data_file;  // empty when the job has no data file

    int64_t page_no = 0;
    int64_t saved_page_number = 0;
    int64_t counter = 0;
    int64_t sheet_no = 0;
    int64_t cv = 0;
    int64_t shr = 0;
    int64_t shc = 0;
    /// The run's card numbers in order; [$stack] shows card cv's with the numbering's
    /// digits, prefix and suffix.
    std::vector<int64_t> auto_number;

    numbering_settings numbering;

    /// The run's own generator, seeded from the program's `randomizer` when a run starts.
    core::random_source rng{0x5eed};
    /// Today's date as the "date" function writes it.
    std::function<QString()> date_text = [] { return core::date_stamp(); };

    /// Values handed out by the random functions in unique mode.
    QStringList u_array;
    QSet<QString> u_set; // the same values, for membership tests

    /// Seeds the run's generator with one draw from the program's `randomizer`, so that
    /// a run never shares the program-wide generator with other threads.
    void seed_from(core::random_source& randomizer);

    /// Makes a record the current one (empty text: none).
    void set_record(const QString& record);
    const QString& var_data() const { return var_data_; }
    const QStringList& record_fields() const { return record_fields_; }

    /// Replaces the records (and forgets results computed over the old ones).
    void set_records(std::shared_ptr<const record_store> store);

    /// Empties the unique-mode memory ("$reset" and the start of each field pass).
    void reset_unique();

    /// Results of the functions that scan all records, by function and argument.
    QHash<QString, QString> record_scan_cache;

    /// Told of a marker that names no column of the records (while there are records).
    std::function<void(const QString& name)> missing_field;
    /// Told of a marker that names a column of the heading which the current record does
    /// not reach (an empty record has no field at all).
    std::function<void(const QString& name)> field_beyond_record;
    /// Told of a page number written in roman numerals past core::roman_numeral_limit
    /// (written "?").
    std::function<void()> beyond_roman;

private:
    QString var_data_;
    QStringList record_fields_;
};

} // namespace vd
