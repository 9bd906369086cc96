#pragma once
// The sizes new record lists take, set for one scope (a test's own), and the records of a
// long address list.
#include "variable_data/record_list.h"

#include <QString>

namespace vd_test {

struct record_memory_scope {
    explicit record_memory_scope(const vd::record_memory& limits) : before(vd::record_memory_limits())
    {
        vd::record_memory_limits() = limits;
    }
    ~record_memory_scope() { vd::record_memory_limits() = before; }
    record_memory_scope(const record_memory_scope&) = delete;
    record_memory_scope& operator=(const record_memory_scope&) = delete;
    vd::record_memory before;
};

/// Record i of a long address list (some 50 bytes): name, street and town.
inline QString person_record(qsizetype i)
{
    return QStringLiteral("Person %1 Surname\t%2 Long Street\t56001 Bengaluru").arg(i).arg(i % 180);
}

} // namespace vd_test
