// Data files through the whole run: each file read as the data tab reads it (its encoding,
// separators, quotes, heading, line ends, lines per record or grouping) and the job run over
// its records; the pages' texts, the messages and error.txt are those recorded for it. A
// quoted field does not span lines: its line break ends the record.
#include "common/test_support.h"
#include "record_memory_scope.h"
#include "run_fixtures.h"
#include "variable_data/data_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <string>

using namespace vd_test;

namespace {

const char* black = "0 0 0 1,None,.25,100,100,0";

// One data file with the way it is read and run, and the results expected from it. The members
// after expected_pages have defaults, so a row spells out only as much as it needs; their order
// matters because the rows are filled by position.
struct data_run_case {
    const char* name;
    // Raw bytes, so that the reader does the decoding. A literal with zero bytes needs its length
    // given, or it would end at the first zero: the UTF-16 row has 2 bytes of mark, 22 for the
    // heading line and 20 for the record, 44 in all.
    QByteArray bytes;
    bool heading;
    // A "|" here breaks the line on the page, so "[Name] | [City]" comes out as two lines.
    const char* text;              // the field's text
    // Each output contributes its file name, a colon and its text, in which a form feed ends each
    // page.
    const char* expected_pages;    // the outputs' texts, one after the other
    const char* expected_log = ""; // error.txt, whole ("": none written)
    const char* encoding = "UTF8";
    const char* field_sep = "";
    const char* text_sep = "";
    // "1" makes each line a record and "2" joins two lines, the second reached as [Fld1(2)]. "0*1"
    // joins the lines that share a key: the two A1 lines become one record with Pen as Item(1) and
    // Ink as Item(2), while B2 has no Item(2) and is logged.
    const char* group = "1";
    const char* filter = "";
    const char* qty_per_file = "";
    // The number in this field is the count of copies: Ann's 2 gives two pages and Bob's x gives
    // none. Bob is logged as Card 2 although Ann already fills two pages, so the log goes by
    // record and not by page.
    const char* qty_field = "";
};

// GoogleTest finds this by the type's namespace and prints the case's name in place of a dump of
// its bytes.
void PrintTo(const data_run_case& c, std::ostream* out)
{
    *out << c.name;
}

// Some rows pin down behaviour that is easy to change by accident. A blank line is a record of its
// own, so it makes a page and a log entry. Brackets inside the data are printed and not looked up
// as fields. Single quotes stay in the text when the text separator is the double quote. A total
// runs over the whole file, so every page shows 2.5 + 4 + 10 = 16.5.
const data_run_case data_run_cases[] = {
    {"heading_lf", "Name\tCity\nAnn\tPune\nBob\tDelhi\n", true, "[Name] of [City]",
     "page_list_variable.pdf:\nAnn of Pune\n\fBob of Delhi\n\f", ""},
    {"bom_crlf", "\xEF\xBB\xBFName\tCity\r\nCaf\xC3\xA9\tPune\r\nBob\tDelhi", true, "[Name] of [City]",
     "page_list_variable.pdf:\nCaf\xC3\xA9 of Pune\n\fBob of Delhi\n\f", ""},
    {"no_heading_lone_cr", "Ann\tPune\rBob\tDelhi\r", false, "[1] of [2]",
     "page_list_variable.pdf:\nAnn of Pune\n\fBob of Delhi\n\f", ""},
    {"blank_lines", "Name\tCity\nAnn\tPune\n\nBob\tDelhi\n\n\nCy\tAgra\n", true, "<[Name]|[City]>",
     "page_list_variable.pdf:\n<Ann\nPune>\n\f<\n>\n\f<Bob\nDelhi>\n\f<\n>\n\f<\n>\n\f<Cy\nAgra>\n\f",
     "Card 2 : Record 2 of list.txt is empty\nCard 4 : Record 4 of list.txt is empty\nCard 5 : Record 5 of list.txt is "
     "empty\n"},
    {"short_record", "Name\tCity\tZip\nAnn\tPune\t411\nBob\n", true, "[Name] [City] [Zip]",
     "page_list_variable.pdf:\nAnn Pune 411\n\fBob\n\f",
     "Card 2 Line 1 : Variable data not found\nCard 2 Line 1 : Variable data not found\n"},
    {"brackets", "Name\tCity\n[VIP] Ann\tPune [x]\n", true, "[Name] / [City]",
     "page_list_variable.pdf:\n[VIP] Ann / Pune [x]\n\f", ""},
    {"csv_quotes", "Name,City\r\n\"Smith, J\",\"Pune\"\r\nBob,Delhi\r\n'Cy',\"Agra, UP\"\r\n", true, "[Name] | [City]",
     "page_list_variable.pdf:\nSmith, J\nPune\n\fBob\nDelhi\n\f'Cy'\nAgra, UP\n\f", "", "UTF8", ",", "\""},
    {"quoted_line_break", "Name,City\n\"Ann\nSmith\",Pune\nBob,Delhi\n", true, "[Name] | [City]",
     "page_list_variable.pdf:\nAnn\n\fSmith\"\nPune\n\fBob\nDelhi\n\f", "Card 1 Line 1 : Variable data not found\n",
     "UTF8", ",", "\""},
    {"semicolons_latin1", "Name;City\r\nM\xFCller;K\xF6ln\r\nZo\xEB;Pune\r\n", true, "[Name] - [City]",
     "page_list_variable.pdf:\nM\xC3\xBCller - K\xC3\xB6ln\n\fZo\xC3\xAB - Pune\n\f", "", "WindowsLatin1", ";"},
    {"utf16_bom",
     QByteArray("\xFF\xFE"
                "N\0a\0m\0e\0\t\0C\0i\0t\0y\0\r\0\n\0A\0n\0n\0\t\0P\0u\0n\0e\0\r\0\n\0",
                44),
     true, "[Name] in [City]", "page_list_variable.pdf:\nAnn in Pune\n\f", "", "UTF16"},
    {"macroman_no_heading",
     "\x8E"
     "cole\tParis\r\x80pfel\tBern",
     false, "[1] [2]",
     "page_list_variable.pdf:\n\xC3\xA9"
     "cole Paris\n\f\xC3\x84pfel Bern\n\f",
     "", "MacRoman"},
    {"two_lines_a_record", "Ann\nPune\nBob\nDelhi\nCy\n", false, "[Fld1(1)]+[Fld1(2)]",
     "page_list_variable.pdf:\nAnn+Pune\n\fBob+Delhi\n\fCy+\n\f", "Card 3 Line 1 : Variable data not found\n", "UTF8",
     "", "", "2"},
    {"grouped_by_key", "Key\tItem\nA1\tPen\nA1\tInk\nB2\tCup\n", true, "[Key(1)] [Item(1)] [Item(2)]",
     "page_list_variable.pdf:\nA1 Pen Ink\n\fB2 Cup\n\f", "Card 2 Line 1 : Variable data not found\n", "UTF8", "", "",
     "0*1"},
    {"filter", "Name\tCity\nAnn\tPune\nBob\tDelhi\nCy\tPune\n", true, "[Name]",
     "page_list_variable.pdf:\nAnn\n\fCy\n\f", "", "UTF8", "", "", "1", "[City]=Pune"},
    {"per_file", "Name\tCity\nAnn\tPune\nBob\tDelhi\nCy\tPune\n", true, "[Name]",
     "page_list_variable_1.pdf:\nAnn\n\fBob\n\fpage_list_variable_2.pdf:\nCy\n\f", "", "UTF8", "", "", "1", "", "2"},
    {"quantity_field", "Name\tQty\nAnn\t2\nBob\tx\nCy\t1\n", true, "[Name]",
     "page_list_variable.pdf:\nAnn\n\fAnn\n\fCy\n\f", "Card 2 : Quantity x in field Qty is no number: no copy made\n",
     "UTF8", "", "", "1", "", "", "Qty"},
    {"functions_over_all_records", "Name\tAmount\nAnn\t2.5\nBob\t4\nCy\t10\n", true,
     "[Name] @@total{Amount~1~3} @@count{Amount~>~3}",
     "page_list_variable.pdf:\nAnn 16.5 1\n\fBob 16.5 1\n\fCy 16.5 1\n\f", ""},
};

class DataFileRun : public ::testing::TestWithParam<data_run_case> {};

// The records held in memory, and held on their file with the data file read a few bytes
// at a time (every line and record crossing a piece's end).
const vd::record_memory held_ways[] = {{}, {.spill_bytes = 7, .read_bytes = 3}};

TEST_P(DataFileRun, GivesThePagesAndLogRecordedForTheFile)
{
    const data_run_case& c = GetParam();
    // Both ways of holding the records are measured against the same expected texts, so they may
    // not differ in any page or log line.
    for (const vd::record_memory& way : held_ways) {
        SCOPED_TRACE(way.spill_bytes);
        // Stands ahead of read_records and lasts to the end of the turn, so the reading and the
        // run both fall within it.
        const record_memory_scope scope(way);
        // A new folder for each way, or the second turn could pick up the error.txt and PDFs of
        // the first.
        vexa_test::temp_dir dir;
        const QString data = QString::fromStdString((dir / "list.txt").string());
        {
            // The inner block closes the file, and so flushes it, before it is read. It is opened
            // without text mode so that the line ends reach the disk exactly as the row gives
            // them.
            QFile f(data);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        vd::data_read_options o;
        o.encoding = c.encoding;
        o.field_sep = c.field_sep;
        o.text_sep = c.text_sep;
        o.group = c.group;
        // Whether the first line is a heading is not among the options: the reader asks through
        // this callback, which answers from the row.
        const vd::data_read_result read = vd::read_records(data, o, [&](const QString&) { return c.heading; });
        ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();

        vd::run_job job = single_card_job(dir.path());
        job.records = std::make_shared<vd::record_store>(read.head, read.filedata);
        job.data_file = data;
        // The quantity is the number of records read, before any filter or quantity field applies.
        // The filter row asks for 3 and gets two pages.
        job.m_pg_qty = QString::number(read.filedata.size());
        job.m_filter = c.filter;
        job.m_qty_per_file = c.qty_per_file;
        job.m_qty_field_name = c.qty_field;
        job.m_var = {row({"Text", "10", "10", "", "0", "", "", c.text, "DejaVu Sans", "8", black, ""})};
        const run_result r = run(job);
        ASSERT_EQ(r.status, "END") << r.message;
        std::string pages;
        for (const QString& out : r.outcome.outputs) {
            // Only the file name goes in, as the folder is different in each turn.
            pages += QFileInfo(out).fileName().toStdString() + ":\n" + pdf_text(out);
            EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", out.toStdString()}).exit_code, 0) << out.toStdString();
        }
        EXPECT_EQ(pages, c.expected_pages);
        const std::filesystem::path log = dir / "error.txt";
        // A run without errors need not leave an error.txt, so a missing file counts as an empty
        // log.
        EXPECT_EQ(std::filesystem::exists(log) ? vexa_test::read_file(log) : std::string(), c.expected_log);
        // Must be empty even for the rows that log errors: those belong in error.txt alone.
        EXPECT_TRUE(r.told.isEmpty()) << r.told.join(u'\n').toStdString();
    }
}

// The row names become part of the test names, so they have to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(table, DataFileRun, ::testing::ValuesIn(data_run_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
