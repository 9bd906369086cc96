#include "variable_data/data_check.h"

#include "variable_data/eval_context.h"

namespace vd {

const QStringList& system_variable_names()
{
    static const QStringList names = {"$infile", "$outfile", "$datafile", "$page",  "$set",   "$setpage", "$auto",
                                      "$card",   "$eauto",   "$enumber",  "$skip",  "$skip-", "$+1",      "$-1",
                                      "$stack",  "$row",     "$col",      "$var1",  "$var2",  "$var3",    "$restore"};
    return names;
}

data_check_result check_data(const QStringList& texts, const QString& v_start, const QString& v_end,
                             const name_map& konstant)
{
    data_check_result result;
    if (v_start.isEmpty() || v_end.isEmpty())
        return result;
    static const QStringList prefixes = {
        "$number+", "$number-", "$number", "$counter=", "$counter+", "$counter-", "$counter"};
    const auto cs = Qt::CaseInsensitive;
    for (QString t : texts) {
        for (const QString& name : system_variable_names())
            t.remove(v_start + name + v_end, cs);
        for (const QString& name : konstant.names())
            t.remove(v_start + name + v_end, cs);
        for (const QString& prefix : prefixes) {
            const QString opening = v_start + prefix;
            for (qsizetype a = t.indexOf(opening, 0, cs); a >= 0; a = t.indexOf(opening, 0, cs)) {
                // Cut from the start marker through the first character of the first end
                // marker found from there on (all of a one-character end marker).
                const qsizetype b = t.indexOf(v_end, a, cs);
                if (b < 0) {
                    // A numbering reference that is never closed: count the row as data.
                    result.refers_to_data = true;
                    return result;
                }
                t.remove(a, b + 1 - a);
            }
        }
        if (t.contains(v_start, cs) && t.contains(v_end, cs)) {
            result.refers_to_data = true;
            return result;
        }
    }
    return result;
}

} // namespace vd
