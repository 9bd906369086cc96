// Reading data files: encodings, separators, quotes, headings, lines per record,
// grouping, sorting and the marker mirror.
#include "variable_data/data_file.h"

#include "common/test_support.h"
#include "heap_peak.h"
#include "record_memory_scope.h"
#include "variable_data/eval_context.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>

namespace {

QString fixture(const char* name)
{
    return QString::fromStdString(vexa_test::test_data(std::string("variable_data/") + name).string());
}

// Answers the heading question and remembers what was asked.
struct heading_answer {
    bool yes;
    QStringList asked;
    vd::heading_question fn()
    {
        return [this](const QString& q) {
            asked << q;
            return yes;
        };
    }
};

QString write_temp(const vexa_test::temp_dir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = QString::fromStdString((dir / name).string());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

TEST(DataFile, WindowsLatin1WithSemicolons)
{
    heading_answer answer{true, {}};
    vd::data_read_options o;
    o.encoding = "WindowsLatin1";
    o.field_sep = ";";
    const auto r = vd::read_data_file(fixture("people_cp1252.txt"), o, answer.fn());
    ASSERT_TRUE(r.error.isEmpty());
    EXPECT_EQ(answer.asked, QStringList{"Name\tCity\tAmount\tQty\rIs this a heading ?"});
    EXPECT_EQ(r.head, (QStringList{"Name", "City", "Amount", "Qty"}));
    EXPECT_EQ(r.filedata, (QStringList{"Müller\tPune\t1234567.89\t2", "O'Neil ((VIP))\tDelhi\t12.5\t1",
                                       "Smith\tpune\tabc\t0", "Zoë\tMumbai\t7\t1", "\"Quoted\t kept\"\t€\t\t"}));
}

TEST(DataFile, CommaSeparatedWithQuotes)
{
    heading_answer answer{true, {}};
    vd::data_read_options o;
    o.encoding = "WindowsLatin1";
    o.field_sep = ",";
    o.text_sep = "\"";
    const auto r = vd::read_data_file(fixture("quoted_cp1252.csv"), o, answer.fn());
    EXPECT_EQ(r.head, (QStringList{"Name", "Note", "Price"}));
    EXPECT_EQ(r.filedata, (QStringList{"Müller, Hans\tsaid \"\"hi\"\"\t€5", "plain\t\tx"}));
    // Another quote text makes the apostrophe the quote: double quotes stay.
    o.text_sep = "'";
    const auto r2 = vd::read_data_file(fixture("quoted_cp1252.csv"), o, answer.fn());
    EXPECT_EQ(r2.filedata.value(1), "plain\t\t\"x\"");
}

TEST(DataFile, Utf16WithByteOrderMarkAndMacRoman)
{
    heading_answer yes{true, {}};
    vd::data_read_options o;
    o.encoding = "UTF16";
    const auto r = vd::read_data_file(fixture("names_utf16.txt"), o, yes.fn());
    EXPECT_EQ(r.head, (QStringList{"Name", "City"}));
    EXPECT_EQ(r.filedata, (QStringList{"Åsa\tOslo", "日本\tTōkyō"}));

    heading_answer no{false, {}};
    o.encoding = "MacRoman";
    o.field_sep = ";";
    const auto m = vd::read_data_file(fixture("prices_macroman.txt"), o, no.fn());
    EXPECT_EQ(m.head, (QStringList{"1", "2"}));
    EXPECT_EQ(m.filedata, (QStringList{"Name\tPrice", "Café\t3", "Crème brûlée\t4.5"}));
}

TEST(DataFile, ByteOrderMarkAndLineEnds)
{
    vexa_test::temp_dir dir;
    const QString path = write_temp(dir, "bom.csv", "\xEF\xBB\xBF\"a\",b\r\nc,d\re,f\n\ng,h");
    heading_answer no{false, {}};
    vd::data_read_options o;
    o.field_sep = ",";
    o.text_sep = "\"";
    const auto r = vd::read_data_file(path, o, no.fn());
    EXPECT_EQ(r.filedata, (QStringList{"a\tb", "c\td", "e\tf", "", "g\th"}));
    EXPECT_EQ(r.head, (QStringList{"1", "2"}));
}

TEST(DataFile, SeparatorsAndBrackets)
{
    const std::pair<const char*, const char*> separators[] = {{";", "a\tb\t\tc"}, {"::", "a;b;;c"}, {"", "a;b;;c"}};
    for (const auto& [sep, expected] : separators)
        EXPECT_EQ(vd::convert_line("a;b;;c", sep, ""), expected);
    EXPECT_EQ(vd::convert_line("x::y", "::", ""), "x\ty");
    EXPECT_EQ(vd::convert_line("a,b", "", ""), "a,b");
    EXPECT_EQ(vd::escape_brackets("x[1]"), "x((1))");
}

TEST(DataFile, LinesPerRecordAndMissingFile)
{
    vexa_test::temp_dir dir;
    const QString path = write_temp(dir, "pairs.txt", "h1\th2\na\nb\n\nc\nd\n");
    heading_answer yes{true, {}};
    vd::data_read_options o;
    o.group = "2";
    const auto r = vd::read_data_file(path, o, yes.fn());
    EXPECT_EQ(r.filedata, (QStringList{"a\tb", "", "c\td"}));
    EXPECT_EQ(r.head, (QStringList{"1", "2"})); // names give way to numbers with 2 lines per record

    o.group = "3*1";
    const auto three = vd::read_data_file(path, o, yes.fn());
    EXPECT_EQ(three.filedata, (QStringList{"a\tb\t", "c\td"}));

    // A number above 1 whose whole part is 1: one line per record, fields named by number.
    o.group = "1.5";
    const auto one = vd::read_data_file(path, o, yes.fn());
    EXPECT_EQ(one.filedata, (QStringList{"a", "b", "", "c", "d"}));
    EXPECT_EQ(one.head, QStringList{"1"});

    const auto missing = vd::read_data_file(dir.path().string().c_str() + QStringLiteral("/none.txt"), o, yes.fn());
    EXPECT_EQ(missing.error, "Unable to read none.txt");
    EXPECT_TRUE(missing.filedata.isEmpty());

    // An empty file still asks; no record.
    const QString empty = write_temp(dir, "empty.txt", "");
    heading_answer no{false, {}};
    const auto e = vd::read_data_file(empty, {}, no.fn());
    EXPECT_EQ(no.asked, QStringList{"\rIs this a heading ?"});
    EXPECT_TRUE(e.filedata.isEmpty());
    EXPECT_TRUE(e.head.isEmpty());
}

struct csv_case {
    const char* line;
    const char* fields;
};

TEST(DataFile, CommaSeparatedLineRules)
{
    // Q stands for the quote; "|" separates the expected fields.
    const csv_case cases[] = {
        {"a,b,c", "a|b|c"},
        {"Qa,bQ,c", "a,b|c"},
        {"QaQ,QbQ", "a|b"},
        {"a,,b", "a||b"},
        {",a", "|a"},
        {"a,b,", "a|b"},
        {"QaQQbQ", "aQQb"},
        {"Qa,b,c", "a,b,c"},
        {"Qa,Qb,c", "a,Qb,c"},
        {"QaQ ,b", "aQ ,b"},
        {" QaQ,b", " QaQ|b"},
        {"QabcQx,y", "abcQx,y"},
        {"QabcQ,x,y", "abc|x|y"},
        {"a,QbQ,", "a|b"},
        {"Qabc", "abc"},
        {"QQ,x", "|x"},
        {",", ""},
        {"", ""},
    };
    for (const csv_case& c : cases) {
        for (const char* quote : {"\"", "'"}) {
            QString line = QString(c.line).replace('Q', quote);
            QString fields = QString(c.fields).replace('Q', quote).replace('|', '\t');
            EXPECT_EQ(vd::csv_to_tsv(line, quote == QLatin1String("\"") ? "\"" : "x"), fields) << c.line;
        }
    }
}

TEST(DataFile, GroupingByKeyField)
{
    const QString path = fixture("orders.txt");
    heading_answer yes{true, {}};
    vd::data_read_options o;
    o.group = "2*Order";
    const auto r = vd::group_data_file(path, o, yes.fn());
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.filedata,
              (QStringList{"A1\tPen\t2\tA1\tInk\t1", "B7\tPad\t5", "C3\tPen\t1\tC3\tPad\t2", "C3\tInk\t4"}));
    EXPECT_EQ(r.message, "Maximum Lines : 2");
    EXPECT_EQ(r.head, (QStringList{"Order(1)", "Item(1)", "Qty(1)", "Order(2)", "Item(2)", "Qty(2)"}));

    o.group = "0*Order";
    const auto unlimited = vd::group_data_file(path, o, yes.fn());
    EXPECT_EQ(unlimited.filedata.size(), 3);
    EXPECT_EQ(unlimited.message, "Maximum Lines : 3");
    EXPECT_EQ(unlimited.head.last(), "Qty(3)");

    o.group = "5*1";
    EXPECT_EQ(vd::group_data_file(path, o, yes.fn()).head.last(), "Qty(5)");

    heading_answer no{false, {}};
    o.group = "2*Order";
    EXPECT_EQ(vd::group_data_file(path, o, no.fn()).error, "Invalid field name");
    o.group = "2*item";
    EXPECT_TRUE(vd::group_data_file(path, o, yes.fn()).error.isEmpty()); // names ignore letter case
    for (const char* bad : {"2*", "*3"}) {
        o.group = bad;
        EXPECT_EQ(vd::group_data_file(path, o, yes.fn()).error, "Invalid group info");
    }
}

TEST(DataFile, GroupingByLineCountStopsAtTheEndOfTheFile)
{
    vexa_test::temp_dir dir;
    QByteArray seven;
    for (int i = 1; i <= 7; ++i)
        seven += QByteArray::number(i) + "a\t" + QByteArray::number(i) + "b\n";
    heading_answer no{false, {}};
    vd::data_read_options o;
    o.group = "3";
    const auto r = vd::group_data_file(write_temp(dir, "seven.txt", seven), o, no.fn());
    EXPECT_EQ(r.filedata, (QStringList{"1a\t1b\t2a\t2b\t3a\t3b", "4a\t4b\t5a\t5b\t6a\t6b", "7a\t7b"}));
    EXPECT_EQ(r.message, "Maximum Lines : 3");
    EXPECT_EQ(r.head, (QStringList{"Fld1(1)", "Fld2(1)", "Fld1(2)", "Fld2(2)", "Fld1(3)", "Fld2(3)"}));

    // An eighth line: the third group is completed with one empty line.
    seven += "8a\t8b\n";
    const auto eight = vd::group_data_file(write_temp(dir, "eight.txt", seven), o, no.fn());
    EXPECT_EQ(eight.filedata.value(2), "7a\t7b\t8a\t8b\t");
    EXPECT_EQ(eight.message, "Maximum Lines : 3");
    // A group with a key stops at the end of the file.
    o.group = "3*1";
    EXPECT_EQ(vd::group_data_file(write_temp(dir, "keyed.txt", "k\tv\n"), o, no.fn()).filedata, QStringList{"k\tv"});
    o.group = "3";
    // A huge limit neither pads to it nor names fields without end.
    o.group = "1000000000*1";
    const auto big = vd::group_data_file(write_temp(dir, "one.txt", "k\tv\n"), o, no.fn());
    EXPECT_EQ(big.filedata, QStringList{"k\tv"});
    EXPECT_LE(big.head.size(), 2 * 10000);
    // Brackets are held in grouped records too.
    o.group = "2";
    EXPECT_EQ(vd::group_data_file(write_temp(dir, "b.txt", "[a]\nb\n"), o, no.fn()).filedata, QStringList{"((a))\tb"});
}

TEST(DataFile, SortAppendsItsKey)
{
    QStringList head{"n", "v"};
    QStringList data{"a\t7", "b\t10", "c\t9"};
    vd::sort_records(head, data, "2,0");
    EXPECT_EQ(data, (QStringList{"a\t7\t07", "c\t9\t09", "b\t10\t10"}));
    EXPECT_EQ(head.last(), "sort_column");

    QStringList data2{"a\t7", "b\t10", "c\t9"};
    vd::sort_records(head, data2, "2");
    EXPECT_EQ(data2, (QStringList{"b\t10\t10", "a\t7\t7 ", "c\t9\t9 "}));
    EXPECT_EQ(head.count("sort_column"), 2);

    QStringList data3{"x\tx", "y\tyyy"};
    QStringList h3;
    vd::sort_records(h3, data3, "1,ab;0");
    EXPECT_EQ(data3.first(), "x\tx\tx"); // width 1: nothing to pad; field 0 adds nothing
}

TEST(DataFile, MarkerMirrorAndFirstLine)
{
    const std::pair<const char*, const char*> cases[] = {{"[", "]"}, {"[[", "]]"}, {"{(", ")}"},
                                                         {"<", "<"}, {"%$", "$%"}, {"", ""}};
    for (const auto& [start, end] : cases)
        EXPECT_EQ(vd::mirror_marker(start), end);

    vexa_test::temp_dir dir;
    EXPECT_EQ(vd::read_first_line(write_temp(dir, "t.txt", "\xEF\xBB\xBFline one\nline two\n"), "UTF8"), "line one");
    EXPECT_EQ(vd::read_first_line(write_temp(dir, "e.txt", ""), "UTF8"), "");
    EXPECT_FALSE(vd::read_first_line(dir.path().string().c_str() + QStringLiteral("/missing"), "UTF8"));
}

} // namespace

namespace {

// Files whose lines are found in their bytes: every kind of line break, a last line with
// and without one, empty lines, a byte-order mark, bytes the encoding cannot read inside a
// line, before a break and at the very end; and UTF-16 files, whose lines are found in the
// decoded text.
struct byte_lines_case {
    const char* name;
    QByteArray bytes;
    const char* encoding;
};

const byte_lines_case byte_lines_cases[] = {
    {"lf", "a\tb\nc\td", "UTF8"},
    {"crlf_and_last_break", "a\r\nb\r\n", "UTF8"},
    {"lone_cr_and_empty_lines", "a\rb\r\rc\n\nd", "UTF8"},
    {"breaks_only", "\n\r\n\r", "UTF8"},
    {"empty", "", "UTF8"},
    {"bom",
     "\xEF\xBB\xBF"
     "bom\tx\nline",
     "UTF8"},
    {"multibyte", "caf\xC3\xA9\t\xE6\x97\xA5\xE6\x9C\xAC\n\xF0\x9F\x98\x80 [x]\n", "UTF8"},
    {"cut_sequence_before_a_break", "bad\xE2\x82\nnext\n", "UTF8"},
    {"cut_sequence_at_the_end", "one\nend\xE2\x82", "UTF8"},
    {"latin1_in_utf8", "\xE9t\xE9\r\nok", "UTF8"},
    {"latin1", "\xE9t\xE9\r\n\x80\x9F\n", "WindowsLatin1"},
    {"macroman", "\x8E\x8F\r\x80", "MacRoman"},
    {"high_bytes_in_ascii", "\xE9\nplain", "ASCII"},
    {"utf16_crlf_and_lone_cr",
     QByteArray("\xFF\xFE"
                "a\0\r\0\n\0b\0\r\0\r\0c\0\n\0",
                18),
     "UTF16"},
    {"utf16_pair_and_odd_end",
     QByteArray("\xFF\xFE"
                "x\0\x3D\xD8\x00\xDE\n\0y",
                11),
     "UTF16"},
    {"utf16_without_bom", QByteArray("a\0\t\0b\0\n\0\n\0", 10), "UTF16"},
};

class ByteLines : public ::testing::TestWithParam<byte_lines_case> {};

// The records read line by line from the bytes are those the whole decoded text splits into.
TEST_P(ByteLines, AreTheLinesOfTheWholeDecodedText)
{
    const byte_lines_case& c = GetParam();
    // Read whole, and a byte or two at a time (every line and break crossing a piece's end).
    for (const qsizetype piece : {qsizetype(256) << 10, qsizetype(1), qsizetype(2)}) {
        SCOPED_TRACE(piece);
        const vd_test::record_memory_scope scope({.spill_bytes = piece, .read_bytes = piece});
        vexa_test::temp_dir dir;
        heading_answer no{false, {}};
        vd::data_read_options o;
        o.encoding = c.encoding;
        const auto r = vd::read_data_file(write_temp(dir, "d.txt", c.bytes), o, no.fn());
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        QStringList expected;
        for (QString line : vd::text_lines(vd::decode_text(c.bytes, c.encoding))) {
            if (line.startsWith(QChar(0xFEFF)))
                line.remove(0, 1);
            expected << vd::escape_brackets(line);
        }
        EXPECT_EQ(r.filedata.to_list(), expected);
    }
}

// A file of N records read into records that keep in memory little beyond where each ends,
// and the records the run is given share them.
TEST(DataFile, ManyRecordsAreHeldOnTheirFile)
{
    const vd_test::record_memory_scope scope({.spill_bytes = 64 << 10, .read_bytes = 16 << 10});
    for (const qsizetype n : {qsizetype(5000), qsizetype(20000)}) {
        SCOPED_TRACE(n);
        vexa_test::temp_dir dir;
        QByteArray bytes = "Name\tStreet\tTown\r\n";
        for (qsizetype i = 0; i < n; ++i)
            bytes += (vd_test::person_record(i) + QStringLiteral("\r\n")).toUtf8();
        heading_answer yes{true, {}};
        const auto r = vd::read_records(write_temp(dir, "d.txt", bytes), {}, yes.fn());
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        ASSERT_EQ(r.filedata.size(), n);
        EXPECT_EQ(r.head, (QStringList{"Name", "Street", "Town"}));
        const vd::record_store store(r.head, r.filedata);
        for (const qsizetype i : {qsizetype(0), n - 1, n / 2})
            EXPECT_EQ(store.filedata()[i], vd_test::person_record(i));
        EXPECT_GT(r.filedata.text_size(), 45 * n);
        EXPECT_LE(store.filedata().held_bytes(), 9 * n + 3 * (64 << 10) + (16 << 10));
    }
}

// A byte-order mark names the encoding the file was written in (a spreadsheet's "Unicode
// text" is UTF-16 with its mark): where it contradicts the encoding chosen, the mark is
// followed, by the plain and the grouping readers and by the first-line reader alike.
struct marked_case {
    const char* name;
    const char* encoding; // chosen
    const char* codec;    // what the file was written in, its mark first
};

const marked_case marked_cases[] = {
    {"utf16le_read_as_utf8", "UTF8", "UTF-16LE"},
    {"utf16be_read_as_utf8", "UTF8", "UTF-16BE"},
    {"utf16le_read_as_latin1", "WindowsLatin1", "UTF-16LE"},
    {"utf16be_read_as_ascii", "ASCII", "UTF-16BE"},
    {"utf8_read_as_utf16", "UTF16", "UTF-8"},
    {"utf8_read_as_macroman", "MacRoman", "UTF-8"},
    {"utf16be_read_as_utf16", "UTF16", "UTF-16BE"},
    {"utf32le_read_as_utf8", "UTF8", "UTF-32LE"},
};

class MarkedFiles : public ::testing::TestWithParam<marked_case> {};

TEST_P(MarkedFiles, AreReadInTheEncodingTheirMarkNames)
{
    const marked_case& c = GetParam();
    const QString text = QStringLiteral("Name\tCity\r\nÅsa\tOslo\r\n日本\tTōkyō\r\nZoë\t[Pune]\r\n");
    auto encoder = QStringEncoder(c.codec, QStringConverter::Flag::WriteBom);
    ASSERT_TRUE(encoder.isValid());
    const QByteArray bytes = encoder.encode(text);
    const QStringList records{"Name\tCity", "Åsa\tOslo", "日本\tTōkyō", "Zoë\t((Pune))"};
    for (const qsizetype piece : {qsizetype(256) << 10, qsizetype(1), qsizetype(3)}) {
        SCOPED_TRACE(piece);
        const vd_test::record_memory_scope scope({.spill_bytes = piece, .read_bytes = piece});
        vexa_test::temp_dir dir;
        const QString path = write_temp(dir, "unicode.txt", bytes);
        heading_answer no{false, {}};
        vd::data_read_options o;
        o.encoding = c.encoding;
        const auto r = vd::read_data_file(path, o, no.fn());
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(r.filedata.to_list(), records);
        EXPECT_EQ(no.asked, QStringList{"Name\tCity\rIs this a heading ?"});
        o.group = "2";
        const auto g = vd::read_records(path, o, no.fn());
        ASSERT_TRUE(g.error.isEmpty()) << g.error.toStdString();
        EXPECT_EQ(g.filedata.to_list(),
                  (QStringList{records[0] + u'\t' + records[1], records[2] + u'\t' + records[3]}));
        EXPECT_EQ(vd::read_first_line(path, c.encoding), "Name\tCity");
        QString decoded = vd::decode_text(bytes, c.encoding);
        if (decoded.startsWith(QChar(0xFEFF)))
            decoded.remove(0, 1);
        EXPECT_EQ(decoded, text);
    }
}

INSTANTIATE_TEST_SUITE_P(table, MarkedFiles, ::testing::ValuesIn(marked_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// One long line read into one record holds heap of the order of the record's size, not ten
// times it: at most seven times its bytes (its text is held as UTF-16 while it is read and
// kept as UTF-8, and a grouped record is joined from its lines); a line of more fields than
// a record may have is refused, named, before a name or a text is made for each field.
TEST(DataFile, ALongLineIsReadInHeapOfTheOrderOfItsSize)
{
    if (!vd_test::heap_counted())
        GTEST_SKIP() << "the heap is counted in the sanitizer build";
    constexpr qsizetype size = qsizetype(4) << 20;
    struct wide_case {
        const char* name;
        QByteArray line;
        const char* field_sep;
        bool yes; // the first line is the heading
        const char* error;
    };
    const wide_case cases[] = {
        {"one field", QByteArray(size, 'x'), "", false, ""},
        {"one field, a separator that does not occur", QByteArray(size, 'x'), ";", false, ""},
        {"one field of brackets", QByteArray(size, '['), "\t", false, ""},
        {"two million fields", QByteArray("a\t").repeated(size / 2), "\t", false,
         "Unable to read wide.txt: line 2 has 2,097,153 fields; a record may have at most 65,536."},
        {"two million fields made by the separator", QByteArray("a;").repeated(size / 2), ";", false,
         "Unable to read wide.txt: line 2 has 2,097,153 fields; a record may have at most 65,536."},
        {"two million comma-separated fields", QByteArray("a,").repeated(size / 2), ",", false,
         "Unable to read wide.txt: line 2 has 2,097,152 fields; a record may have at most 65,536."},
        {"a heading of two million names", QByteArray("a\t").repeated(size / 2), "\t", true,
         "Unable to read wide.txt: line 1 has 2,097,153 fields; a record may have at most 65,536."},
    };
    for (const wide_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const QString path = write_temp(dir, "wide.txt", "Name\r\n" + c.line + "\r\nlast\r\n");
        for (const char* group : {"1", "2"}) {
            SCOPED_TRACE(group);
            heading_answer answer{c.yes, {}};
            vd::data_read_options o;
            o.field_sep = c.field_sep;
            o.group = group;
            long long peak = 0;
            {
                const QString file = c.yes ? write_temp(dir, "wide.txt", c.line + "\r\nlast\r\n") : path;
                const vd_test::heap_peak heap;
                const auto r = vd::read_records(file, o, answer.fn());
                peak = heap.peak();
                EXPECT_EQ(r.error, c.error);
                if (r.error.isEmpty()) {
                    EXPECT_EQ(r.filedata.size(), group == std::string("1") ? 3 : 2);
                }
            }
            const double record =
                double(std::max(c.line.size(), vd::escape_brackets(QString::fromLatin1(c.line)).size()));
            EXPECT_LT(peak, 7 * record) << peak / record << " times the record";
        }
    }
}

// Records joined from lines, and the heading a grouping makes, are held to the same bound.
TEST(DataFile, RecordsAndHeadingsJoinedPastTheFieldBoundAreRefused)
{
    const QByteArray wide = QByteArray("a\t").repeated(39999) + "a\r\n"; // 40,000 fields
    struct joined_case {
        const char* name;
        QByteArray bytes;
        const char* group;
        bool grouping; // the grouping reader, else the plain one
        const char* error;
    };
    const joined_case cases[] = {
        {"two lines a record", wide + wide, "2", false,
         "Unable to read j.txt: record 1 has 80,000 fields; a record may have at most 65,536."},
        {"two lines a group", wide + wide, "2", true,
         "Unable to read j.txt: record 1 has 80,000 fields; a record may have at most 65,536."},
        {"a heading of 10,000 groups", "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\r\n", "10000", true,
         "Unable to read j.txt: its heading would have 100,000 fields; a record may have at most 65,536."},
        {"within the bound", wide + wide, "1", true, ""},
    };
    for (const joined_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const QString path = write_temp(dir, "j.txt", c.bytes);
        heading_answer no{false, {}};
        vd::data_read_options o;
        o.group = c.group;
        const auto r = c.grouping ? vd::group_data_file(path, o, no.fn()) : vd::read_data_file(path, o, no.fn());
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.filedata.isEmpty(), !r.error.isEmpty());
        EXPECT_LE(r.head.size(), vd::max_record_fields);
    }
}

INSTANTIATE_TEST_SUITE_P(table, ByteLines, ::testing::ValuesIn(byte_lines_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A read asked to stop (the program is to end while the window reads) gives up before the
// end of the file: no records, no heading, nothing to tell; unasked it reads them all.
TEST(DataFile, AStopGivesUpTheReadWithNothingReadAndNothingToTell)
{
    const vd_test::record_memory_scope scope({.read_bytes = 64});
    vexa_test::temp_dir dir;
    QByteArray text = "Key\tName\r\n";
    for (int i = 0; i < 1000; ++i)
        text += QByteArray::number(i / 2) + "\tName " + QByteArray::number(i) + "\r\n";
    const QString path = write_temp(dir, "data.txt", text);
    for (const char* group : {"1", "2", "2*1", "0*1"}) {
        SCOPED_TRACE(group);
        for (const bool heading : {false, true}) {
            heading_answer answer{heading, {}};
            vd::data_read_options o;
            o.group = group;
            const auto whole = vd::read_records(path, o, answer.fn());
            ASSERT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
            EXPECT_FALSE(whole.stopped);
            EXPECT_GE(whole.filedata.size(), 334);

            int asked = 0;
            o.stop = [&] { return ++asked >= 3; };
            const auto r = vd::read_records(path, o, answer.fn());
            EXPECT_TRUE(r.stopped);
            EXPECT_EQ(asked, 3);
            EXPECT_EQ(r.error, QString());
            EXPECT_EQ(r.message, QString());
            EXPECT_TRUE(r.head.isEmpty());
            EXPECT_TRUE(r.filedata.isEmpty());
        }
    }
}

} // namespace
