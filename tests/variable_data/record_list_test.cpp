// The records held compactly, in memory and on the list's file: each reads back as it was
// given, one replaced changes that one alone, copies share the texts and part when one is
// appended to, and what a list keeps in memory stays bounded by its number of records.
#include "variable_data/record_list.h"

#include "heap_peak.h"
#include "record_memory_scope.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// In memory, and on the file with a few bytes kept (records cross the pieces read).
const vd::record_memory held_ways[] = {{}, {.spill_bytes = 5, .read_bytes = 4}, {.spill_bytes = 1, .read_bytes = 1}};

const QStringList texts = {
    QStringLiteral("Ann\tPune"),
    QString(),
    QString::fromUtf8("Caf\xC3\xA9\t\xE6\x97\xA5\xE6\x9C\xAC\t\xF0\x9F\x98\x80"),
    QStringLiteral("((VIP))\t\t"),
    QStringLiteral("last"),
};

TEST(RecordList, HoldsEachRecordAsGiven)
{
    for (const vd::record_memory& way : held_ways) {
        SCOPED_TRACE(way.spill_bytes);
        const vd_test::record_memory_scope scope(way);
        vd::record_list list;
        for (const QString& t : texts)
            list << t;
        ASSERT_EQ(list.size(), texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i)
            EXPECT_EQ(list[i], texts[i]) << i;
        EXPECT_EQ(list.value(-1), QString());
        EXPECT_EQ(list.value(texts.size()), QString());
        EXPECT_EQ(list.first(), texts.first());
        QStringList walked;
        for (const QString& record : list)
            walked << record;
        EXPECT_EQ(walked, texts);
        EXPECT_EQ(list.to_list(), texts);
        EXPECT_TRUE(list == texts);
        EXPECT_EQ(vd::record_list(texts), list);
        EXPECT_EQ(list.text_size(), texts.join(QString()).toUtf8().size()); // nothing beside the texts
        list.clear();
        EXPECT_TRUE(list.isEmpty());
    }
}

struct replace_case {
    qsizetype index;
    const char* text;
};

TEST(RecordList, ARecordReplacedChangesThatRecordAlone)
{
    const replace_case cases[] = {
        {0, "A"},                                    // shorter, first
        {2, "\xC3\xA9t\xC3\xA9 longer than it was"}, // longer, in the middle
        {4, ""},                                     // emptied, last
        {1, "was empty"},
        {3, "((VIP))\t\t"}, // the same
    };
    for (const vd::record_memory& way : held_ways) {
        SCOPED_TRACE(way.spill_bytes);
        const vd_test::record_memory_scope scope(way);
        vd::record_list list(texts);
        QStringList expected = texts;
        for (const replace_case& c : cases) {
            SCOPED_TRACE(c.index);
            list.set(c.index, QString::fromUtf8(c.text));
            expected[c.index] = QString::fromUtf8(c.text);
            EXPECT_EQ(list.to_list(), expected);
        }
        list << QStringLiteral("after");
        expected << QStringLiteral("after");
        EXPECT_EQ(list.to_list(), expected);
    }
}

TEST(RecordList, CopiesShareTheTextsAndPartWhenAppendedTo)
{
    for (const vd::record_memory& way : held_ways) {
        SCOPED_TRACE(way.spill_bytes);
        const vd_test::record_memory_scope scope(way);
        vd::record_list list(texts);
        const vd::record_list kept = list;
        vd::record_list other = list;
        other << QStringLiteral("other");
        other.set(0, QStringLiteral("changed"));
        list << QStringLiteral("list");
        EXPECT_EQ(kept.to_list(), texts);
        EXPECT_EQ(list.to_list(), texts + QStringList{"list"});
        QStringList changed = texts + QStringList{"other"};
        changed[0] = QStringLiteral("changed");
        EXPECT_EQ(other.to_list(), changed);
        EXPECT_TRUE(list.intact());
    }
}

// What a list of N records keeps in memory: where each ends and the few bytes its sizes keep,
// not its texts (here some 50 bytes a record).
TEST(RecordList, HoldsLittleBeyondWhereEachRecordEnds)
{
    const vd_test::record_memory_scope scope({.spill_bytes = 64 << 10, .read_bytes = 16 << 10});
    for (const qsizetype n : {qsizetype(10000), qsizetype(40000)}) {
        SCOPED_TRACE(n);
        vd::record_list list;
        for (qsizetype i = 0; i < n; ++i)
            list << vd_test::person_record(i);
        EXPECT_GT(list.text_size(), 45 * n);
        // Records read back from a few places out of order, then every one in order.
        for (const qsizetype i : {qsizetype(0), n / 2, qsizetype(1), n - 1, n / 3})
            EXPECT_EQ(list[i], vd_test::person_record(i));
        qsizetype i = 0;
        for (const QString& record : list) {
            if (record != vd_test::person_record(i))
                ADD_FAILURE() << "record " << i;
            ++i;
        }
        EXPECT_EQ(i, n);
        EXPECT_LE(list.held_bytes(), 9 * n + 3 * (64 << 10) + (16 << 10));
    }
}

// Appending records asks heap in proportion to their bytes: the room they are kept in grows
// by doubling, not by each record, which had every append copy all the records before it
// (a million-record data file took minutes to read).
TEST(RecordList, AppendingAsksHeapInProportionToTheTexts)
{
    if (!vd_test::heap_counted())
        GTEST_SKIP() << "the heap is counted in the sanitizer build";
    for (const vd::record_memory& way : {vd::record_memory{}, vd::record_memory{.spill_bytes = 256 << 10}}) {
        SCOPED_TRACE(way.spill_bytes);
        const vd_test::record_memory_scope scope(way);
        constexpr qsizetype n = 20000;
        QStringList records;
        for (qsizetype i = 0; i < n; ++i)
            records << vd_test::person_record(i);
        vd::record_list list;
        long long asked = 0;
        {
            const vd_test::heap_peak heap;
            for (const QString& record : records)
                list << record;
            asked = heap.asked();
        }
        EXPECT_GT(list.text_size(), 45 * n);
        // The room doubled (twice the texts), each text encoded (three bytes a unit asked
        // for) and where each ends: some seven times the texts; grown by each record it was
        // thousands of times.
        EXPECT_LE(asked, 10 * list.text_size());
        EXPECT_EQ(list[n - 1], vd_test::person_record(n - 1));
    }
}

// The records' file is the list's alone: a program started while the list lives (the system
// viewer shown an output, which may stay open long after this program ends) is not handed
// it, so the data leaves the disk when the list goes.
TEST(RecordList, ItsFileIsNotHandedToProgramsStartedMeanwhile)
{
    const vd_test::record_memory_scope scope({.spill_bytes = 8, .read_bytes = 8});
    vd::record_list list;
    for (qsizetype i = 0; i < 100; ++i)
        list << vd_test::person_record(i);
    ASSERT_EQ(list[42], vd_test::person_record(42));
    // The list has its file now: this process holds it open.
    const auto open_files = [](const QString& process) {
        QProcess ls;
        ls.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ls -l /proc/%1/fd").arg(process)});
        EXPECT_TRUE(ls.waitForFinished(10000));
        return QString::fromLocal8Bit(ls.readAllStandardOutput());
    };
    const QString here = open_files(QString::number(QCoreApplication::applicationPid()));
    ASSERT_TRUE(here.contains(QStringLiteral("vexa-records-"))) << here.toStdString();
    const QString child = open_files(QStringLiteral("self"));
    EXPECT_FALSE(child.contains(QStringLiteral("vexa-records-"))) << child.toStdString();
}

} // namespace
