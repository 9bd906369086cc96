#include "variable_data/eval_context.h"

#include "core/program_random.h"

#include <utility>

namespace vd {

const QString* name_map::find(const QString& name) const
{
    if (map_.isEmpty())
        return nullptr; // nothing to fold the name for
    const auto it = map_.constFind(name.toCaseFolded());
    return it == map_.constEnd() ? nullptr : &it.value();
}

record_store::record_store(QStringList head, record_list filedata)
    : head_(std::move(head)), filedata_(std::move(filedata))
{
    for (qsizetype i = head_.size() - 1; i >= 0; --i)
        columns_.insert(head_[i].toCaseFolded(), i + 1);
    // Each heading as written too, so that a marker written as its heading is found
    // without folding its case; it names the first heading equal to it ignoring case.
    for (const QString& name : std::as_const(head_))
        heading_columns_.push_back(columns_.value(name.toCaseFolded()));
    for (qsizetype i = 0; i < head_.size(); ++i)
        columns_.insert(head_[i], heading_columns_[static_cast<std::size_t>(i)]);
}

qsizetype record_store::column_of(const QString& name) const
{
    // A few headings are compared as written: hashing a short name costs more, and a
    // marker is looked up for every record.
    constexpr qsizetype compared_headings = 32;
    if (head_.size() <= compared_headings) {
        for (qsizetype i = 0; i < head_.size(); ++i)
            if (head_[i] == name)
                return heading_columns_[static_cast<std::size_t>(i)];
    } else if (const auto it = columns_.constFind(name); it != columns_.constEnd()) {
        return it.value(); // every key names the first heading equal to it ignoring case
    }
    return columns_.value(name.toCaseFolded(), 0);
}

QString record_store::field(const QString& record, qsizetype k)
{
    if (k < 1)
        return {};
    qsizetype start = 0;
    for (qsizetype i = 1; i < k; ++i) {
        const qsizetype tab = record.indexOf(u'\t', start);
        if (tab < 0)
            return {};
        start = tab + 1;
    }
    const qsizetype end = record.indexOf(u'\t', start);
    return record.mid(start, end < 0 ? -1 : end - start);
}

void eval_context::seed_from(core::random_source& randomizer)
{
    rng.seed(core::next_seed(randomizer));
}

void eval_context::set_record(const QString& record)
{
    var_data_ = record;
    record_fields_ = record.split(u'\t');
}

void eval_context::set_records(std::shared_ptr<const record_store> store)
{
    records = store ? std::move(store) : std::make_shared<record_store>();
    record_scan_cache.clear();
}

void eval_context::reset_unique()
{
    u_array.clear();
    u_set.clear();
}

} // namespace vd
