// What a run does with jobs that cannot give what they ask for: a filter that selects no
// record writes no file, and blanks that would otherwise pass unseen (a column the data
// file lacks, a character the font lacks) are logged in error.txt.
#include "common/test_support.h"
#include "engine/engine_state.h"
#include "engine/fonts.h"
#include "engine/page_stream.h"
#include "run_fixtures.h"

#include <qpdf/QPDF.hh>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <set>
#include <cstring>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>
#include <vector>

using namespace vd_test;

namespace {

const char* black = "0 0 0 1,None,.25,100,100,0";

class RunFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        job = single_card_job(dir.path());
        job.records = std::make_shared<vd::record_store>(QStringList{"Name", "City"},
                                                         QStringList{"Ann\tPune", "Bob\tDelhi", "Cid\tPune"});
        job.data_file = QString::fromStdString((dir / "list.txt").string());
        job.m_pg_qty = "3";
    }
    std::string log() const { return vexa_test::read_file(dir / "error.txt"); }
    QString in(const char* name) const { return QString::fromStdString((dir / name).string()); }

    vexa_test::temp_dir dir;
    vd::run_job job;
};

TEST_F(RunFaults, AFilterThatSelectsNoRecordWritesNoFile)
{
    job.m_filter = "[City]=Mumbai";
    job.m_var = {row({"Text", "10", "10", "", "0", "", "", "[Name]", "DejaVu Sans", "10", black, ""})};
    const run_result r = run(job);
    EXPECT_EQ(r.status, "ERROR");
    EXPECT_EQ(r.message, "No record was selected: no file was written.");
    EXPECT_TRUE(r.outcome.outputs.isEmpty());
    EXPECT_FALSE(QFile::exists(in("page_list_variable.pdf")));
    EXPECT_FALSE(QFile::exists(in("error.txt")));
    EXPECT_TRUE(QDir(QString::fromStdString(dir.path().string())).entryList({"*.pdf*"}, QDir::Files | QDir::Hidden) ==
                QStringList{"page.pdf"});
}

TEST_F(RunFaults, AFileOfASplitThatWouldHoldNoPageIsNotWritten)
{
    // Two records per file: the third record, the only one left for file 2, is filtered
    // out, so file 2 would be empty.
    job.m_qty_per_file = "2";
    job.m_filter = "[Name]<>Cid";
    job.m_var = {row({"Text", "10", "10", "", "0", "", "", "[Name]", "DejaVu Sans", "10", black, ""})};
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_EQ(r.outcome.outputs, QStringList{in("page_list_variable_1.pdf")});
    EXPECT_FALSE(QFile::exists(in("page_list_variable_2.pdf")));
    for (const QString& out : r.outcome.outputs)
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", out.toStdString()}).exit_code, 0);
}

struct blank_case {
    const char* name;
    const char* type;
    const char* text;
    const char* font;
    const char* log; // error.txt, whole
    const char* size = "10";
    const char* c5 = ""; // the type's own cells (radius, width, height, lines ...)
    const char* c6 = "";
    const char* colour = black;
    const char* align = "";
    const char* digits = nullptr; // the job's numbering style and first number, when given
    const char* num_start = nullptr;
    const char* filter = nullptr; // the job's data filter, when given
};

void PrintTo(const blank_case& c, std::ostream* out)
{
    *out << c.name;
}

// A writer given "A" and a character DejaVu Sans lacks, with its own cells.
blank_case glyph_case(const char* name, const char* type, const char* c5 = "", const char* c6 = "",
                      const char* colour = black)
{
    return {name, type, "A\xE4\xB8\x80", "DejaVu Sans", "Card 1 Line 1 : ASCII 19968 Glyph missing in DejaVu Sans\n",
            "10", c5, c6, colour, "L"};
}

class SilentBlanks : public RunFaults, public ::testing::WithParamInterface<blank_case> {};

TEST_P(SilentBlanks, AreLoggedOnceEach)
{
    const blank_case& c = GetParam();
    if (c.digits)
        job.m_digits = c.digits;
    if (c.num_start)
        job.m_num_start = c.num_start;
    if (c.filter)
        job.m_filter = c.filter;
    job.m_var = {row({c.type, "10", "10", c.align, "0", c.c5, c.c6, c.text, c.font, c.size, c.colour, ""}),
                 row({c.type, "10", "40", c.align, "0", c.c5, c.c6, c.text, c.font, c.size, c.colour, ""})};
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_EQ(log(), c.log);
    EXPECT_EQ(r.errors, std::count(c.log, c.log + std::strlen(c.log), '\n'));
}

INSTANTIATE_TEST_SUITE_P(
    table, SilentBlanks,
    ::testing::Values(
        blank_case{"missing_column", "Text", "[Name] [phone]", "DejaVu Sans",
                   // Each field row of each card that reads the column tells it.
                   "Card 1 Line 1 : Variable data not found\nCard 1 Line 2 : Variable data not found\n"
                   "Card 2 Line 1 : Variable data not found\nCard 2 Line 2 : Variable data not found\n"
                   "Card 3 Line 1 : Variable data not found\nCard 3 Line 2 : Variable data not found\n"},
        blank_case{"two_missing_columns", "Text", "[phone] [Phone] [fax]", "DejaVu Sans",
                   // "phone" and "Phone" are one column: one line for both.
                   "Card 1 Line 1 : Variable data not found\nCard 1 Line 1 : Variable data not found\n"
                   "Card 1 Line 2 : Variable data not found\nCard 1 Line 2 : Variable data not found\n"
                   "Card 2 Line 1 : Variable data not found\nCard 2 Line 1 : Variable data not found\n"
                   "Card 2 Line 2 : Variable data not found\nCard 2 Line 2 : Variable data not found\n"
                   "Card 3 Line 1 : Variable data not found\nCard 3 Line 1 : Variable data not found\n"
                   "Card 3 Line 2 : Variable data not found\nCard 3 Line 2 : Variable data not found\n"},
        // The data filter is read before any field row: its line is told as line 0.
        blank_case{.name = "filter_missing_column",
                   .type = "Text",
                   .text = "[Name]",
                   .font = "DejaVu Sans",
                   .log = "Card 1 Line 0 : Variable data not found\nCard 2 Line 0 : Variable data not found\n"
                          "Card 3 Line 0 : Variable data not found\n",
                   .filter = "[fax]="},
        blank_case{"missing_character", "Text", "[Name] \xE4\xB8\x80", "DejaVu Sans",
                   "Card 1 Line 1 : ASCII 19968 Glyph missing in DejaVu Sans\n"},
        blank_case{"missing_character_kern", "Text Kern", "A\xE4\xB8\x80", "DejaVu Sans",
                   "Card 1 Line 1 : ASCII 19968 Glyph missing in DejaVu Sans\n"},
        blank_case{"nothing_missing", "Text", "[Name] [City]", "DejaVu Sans", ""},
        // Card 2 is numbered 1000001, past the roman numerals: "?", told once.
        blank_case{.name = "roman_past_bound",
                   .type = "Text",
                   .text = "[$number]",
                   .font = "DejaVu Sans",
                   .log = "Card 2 : Numbers above 1000000 have no Roman numeral here: they are written \"?\".\n",
                   .digits = "R",
                   .num_start = "1000000"},
        // Every other writer that sets text tells what its font lacks the same way.
        glyph_case("text_circle", "Text Circle", "40"), glyph_case("text_vertical", "Text Vertical", "100"),
        glyph_case("text_split", "Text Split"), glyph_case("text_swing", "Text Swing"),
        glyph_case("text_random", "Text Random", "100", "60"), glyph_case("text_transform", "Text Transform"),
        glyph_case("text_transform_by_letter", "Text Transform", "", "", "Random,None,.25,100,100,0"),
        glyph_case("text_repeat", "Text Repeat", "100", "2"), glyph_case("text_fill", "Text Fill", "100", "50"),
        glyph_case("text_clip", "Text Clip"),
        blank_case{"qr_code_text", "QR Code", "[Name]\xE4\xB8\x80", "DejaVu Sans",
                   "Card 1 Line 1 : ASCII 19968 Glyph missing in DejaVu Sans\n", "6", "60", "",
                   "None,0 0 0 1,.25,100,100,0"}),
    [](const ::testing::TestParamInfo<blank_case>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Writes `objects` (object 1 the catalogue) as t.pdf in `dir` and makes it the job's
// template, placed on every card.
bool use_template(vd::run_job& j, const std::filesystem::path& dir, const std::vector<std::string>& objects)
{
    const QString t = QString::fromStdString((dir / "t.pdf").string());
    QFile f(t);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const std::string pdf = vexa_test::classic_pdf(objects);
    if (f.write(pdf.data(), static_cast<qint64>(pdf.size())) != static_cast<qint64>(pdf.size()))
        return false;
    j.input_file = t;
    j.m_place_template = true;
    return true;
}

// A page whose font and picture are named "/F#zz" and "/Im#1" as another writer left them
// (a "#" that starts no two-digit escape): what a reader takes them for, the "#" itself.
const std::vector<std::string> stray_hash_template = {
    "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F#zz 5 0 R >> "
    "/XObject << /Im#1 6 0 R >> >> /Contents 4 0 R >>",
    "<< /Length 47 >>\nstream\nq /Im#1 Do Q BT /F#zz 12 Tf 10 10 Td (Hi) Tj ET\nendstream",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
    "/Length 1 >>\nstream\n\x80\nendstream"};

TEST_F(RunFaults, ATemplateWhoseNamesHoldAStrayHashKeepsTheNamesItsContentUses)
{
    // The cards are written as they are made; their writer puts such a "#" out as the "#"
    // it stands for ("#23"), as the document writer does, so the copy reads back clean.
    job.m_var = {row({"Text", "10", "10", "", "0", "", "", "[Name]", "DejaVu Sans", "10", black, ""})};
    ASSERT_TRUE(use_template(job, dir.path(), stray_hash_template));
    run_result r;
    const QString out = run_checked(job, r);
    ASSERT_FALSE(out.isEmpty());
    QPDF pdf;
    pdf.processFile(out.toStdString().c_str());
    EXPECT_FALSE(pdf.anyWarnings());
    std::set<std::string> names;
    for (QPDFObjectHandle obj : pdf.getAllObjects()) {
        QPDFObjectHandle dict = obj.isStream() ? obj.getDict() : obj;
        if (!dict.isDictionary())
            continue;
        for (const char* kind : {"/Font", "/XObject"})
            if (QPDFObjectHandle held = dict.getKey(kind); held.isDictionary())
                for (const std::string& key : held.getKeys())
                    names.insert(key);
    }
    EXPECT_TRUE(names.count("/F#zz")) << "the template's font";
    EXPECT_TRUE(names.count("/Im#1")) << "the template's picture";
}

struct message_case {
    const char* name;
    std::function<void(vd::run_job&, const std::filesystem::path&)> change;
    const char* message; // "%DIR%" stands for the test's folder
};

class RunMessages : public RunFaults, public ::testing::WithParamInterface<message_case> {};

TEST_P(RunMessages, NameTheCause)
{
    job.m_var = {row({"Text", "10", "10", "", "0", "", "", "[Name]", "DejaVu Sans", "10", black, ""})};
    GetParam().change(job, dir.path());
    const run_result r = run(job);
    EXPECT_EQ(r.status, "ERROR");
    EXPECT_EQ(r.message, QString::fromUtf8(GetParam().message)
                             .replace("%DIR%", QString::fromStdString(dir.path().string()))
                             .toStdString());
    EXPECT_TRUE(r.outcome.outputs.isEmpty());
    // Nothing was logged, so no empty log is left behind.
    EXPECT_FALSE(QFile::exists(in("error.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    table, RunMessages,
    ::testing::Values(
        message_case{"missing_template",
                     [](vd::run_job& j, const auto& d) { j.input_file = QString::fromStdString((d / "t.pdf").string()); },
                     "Unable to read t.pdf: the file does not exist."},
        message_case{"template_not_a_pdf",
                     [](vd::run_job& j, const auto& d) {
    const QString t = QString::fromStdString((d / "t.pdf").string());
    QFile f(t);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Name\r\nAnn\r\n");
    j.input_file = t;
                     },
                     "Unable to read t.pdf: the file is not a PDF file."},
        message_case{"empty_data_file",
                     [](vd::run_job& j, const auto&) { j.records = std::make_shared<vd::record_store>(); },
                     "The data file list.txt holds no records."},
        message_case{"heading_only_data_file",
                     [](vd::run_job& j, const auto&) {
    j.records = std::make_shared<vd::record_store>(QStringList{"Name"}, QStringList{});
                     },
                     "The data file list.txt holds no records."},
        message_case{"template_turned_by_no_quarter_turn",
                     [](vd::run_job& j, const auto& d) {
    // A /Rotate viewers show as they please, upright or a quarter turn on: every card would
    // lack its template page rather than show it as the user sees it.
    const std::string content = "0 0 1 rg 10 10 100 50 re f";
    ASSERT_TRUE(use_template(
        j, d,
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Rotate 45 /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"}));
                     },
                     "Unable to read t.pdf: Page 1 is turned by 45 degrees, which is no quarter turn: it cannot be "
                     "placed."},
        message_case{"pdf_function_file_not_a_pdf",
                     [](vd::run_job& j, const auto& d) {
    QFile f(QString::fromStdString((d / "logo.pdf").string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Name\r\nAnn\r\n");
    j.m_var << row({"PDF Function", "10", "10", "", "0", "20", "20", "logo.pdf", "", "", "", ""});
                     },
                     "Unable to read logo.pdf: the file is not a PDF file."},
        // Placed on every card, and refused in the output once they are drawn: told at once
        // with the file at fault, not as a template that could not be copied.
        message_case{"pdf_function_page_whose_content_does_not_decode",
                     [](vd::run_job& j, const auto& d) {
    QFile f(QString::fromStdString((d / "logo.pdf").string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(vd_test::undecodable_content_pdf(40, 20)));
    j.m_var << row({"PDF Function", "10", "10", "", "0", "20", "20", "logo.pdf", "", "", "", ""});
                     },
                     "Unable to read logo.pdf: the content of page 1 is damaged: its compressed data do not decode."},
        // A typed count that would make more pages than an output may have is refused
        // before a card is drawn, the pages counted in 64 bits.
        message_case{"multiples_past_the_page_limit",
                     [](vd::run_job& j, const auto&) { j.m_multiples = "2147483647"; },
                     "The output would have 6,442,450,941 pages; an output may have at most 100,000 pages."},
        message_case{"multiples_past_the_page_limit_on_a_sheet_of_cards",
                     [](vd::run_job& j, const auto&) {
    j.m_layout = true;
    j.m_cols = "5";
    j.m_rows = "2";
    j.m_multiples = "400000";
                     },
                     "The output would have 120,000 pages; an output may have at most 100,000 pages."},
        message_case{"multiples_past_the_page_limit_for_one_quantity",
                     [](vd::run_job& j, const auto&) {
    j.records = std::make_shared<vd::record_store>(QStringList{"Name", "Qty"}, QStringList{"Ann\t5"});
    j.m_pg_qty = "1";
    j.m_qty_field_name = "Qty";
    j.m_multiples = "100001";
                     },
                     "The output would have 100,001 pages; an output may have at most 100,000 pages."},
        message_case{"a_quantity_typed_past_the_page_limit",
                     [](vd::run_job& j, const auto&) {
    j.m_use_as_template = true;
    j.m_pg_qty = "200000";
                     },
                     "The output would have 200,000 pages; an output may have at most 100,000 pages."},
        message_case{"no_output_folder",
                     [](vd::run_job& j, const auto& d) {
    j.data_file = QString::fromStdString((d / "gone" / "list.txt").string());
                     },
                     "Unable to write page_list_variable.pdf: the folder %DIR%/gone does not exist."}),
    [](const ::testing::TestParamInfo<message_case>& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST_F(RunFaults, ADegenerateRepeatIsBoundedPerCardAndRefusedOnce)
{
    // Each repeat of this Text Fill field asks for over ten million letters, and there are
    // 10,000 repeats of it on one card: the card stops at its bound and says so once.
    job.records = std::make_shared<vd::record_store>(QStringList{"Name"}, QStringList{"Ann"});
    job.m_pg_qty = "1";
    job.m_var = {row({"Text Fill", "10+10000,0,0", "10", "", "0", "280", "180", ".", "DejaVu Sans", "0.1", black, ""})};
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const QStringList lines = QString::fromStdString(log()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.filter("repeated characters").size(), 1) << log().substr(0, 2000);
    EXPECT_LT(lines.size(), 1000);
    EXPECT_TRUE(lines.last().contains("The card would hold more than 10000000 repeated characters"))
        << lines.last().toStdString();
}

// The sheets finished before a cancel are in the output's temporary file already: the
// cancel removes it, and nothing takes the output's place.
TEST_F(RunFaults, ACancelAfterSheetsWereWrittenLeavesNothingOfThem)
{
    const auto parts = [&] {
        QStringList names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().find(".vexa-part") != std::string::npos)
                names << QString::fromStdString(entry.path().filename().string());
        return names;
    };
    engine::pdf_engine pdf;
    int calls = 0;
    int sheets_in_the_file = 0;
    std::size_t sheets_held = 0;
    vd::kept_report report;
    vd::field_writer_table writers;
    writers.add("Rectangle", [&](vd::field_call&) {
        if (++calls < 150)
            return;
        const engine::detail::document_state& doc = *pdf.state().doc;
        sheets_in_the_file = doc.streamed ? doc.streamed->pages() : 0;
        sheets_held = doc.pdf->getAllPages().size();
        report.cancel();
    });
    job.m_pg_qty = "200";
    job.m_var = {row({"Rectangle", "10", "10", "", "0", "5", "5", "", "", "", black, ""})};
    const vd::run_outcome out = vd::run_variable_data(job, pdf, report, writers);
    EXPECT_EQ(report.message, "Job Aborted by user.");
    EXPECT_GT(sheets_in_the_file, 100) << "the finished cards go to the file as the run goes";
    EXPECT_EQ(sheets_held, 0u);
    EXPECT_TRUE(out.outputs.isEmpty());
    EXPECT_EQ(parts(), QStringList{});
    EXPECT_EQ(QDir(in("")).entryList({"*.pdf"}, QDir::Files), QStringList{"page.pdf"});
}

TEST_F(RunFaults, ACancelIsSeenInsideACard)
{
    // A writer that cancels the run the first time it draws: the field's other 9,999
    // repeats on that card are not drawn. So too when each repeat is a degenerate Text
    // Fill or Text Repeat drawn in full, asking for the card's whole bound.
    struct card_case {
        const char* type;
        vd::field_row field;
        void (*draw)(vd::field_call&);
    };
    const card_case cases[] = {
        {"Rectangle", row({"Rectangle", "10+9999,0,0", "10", "", "0", "5", "5", "", "", "", black, ""}), nullptr},
        {"Text Fill",
         row({"Text Fill", "10+9999,0,0", "10", "", "0", "280", "180", ".", "DejaVu Sans", "0.1", black, ""}),
         vd::write_var_textfill},
        {"Text Repeat",
         row({"Text Repeat", "10+9999,0,0", "10", "", "0", "280", "180", ".", "DejaVu Sans", "0.1,0", black, ""}),
         vd::write_var_textrepeat},
    };
    for (const card_case& c : cases) {
        SCOPED_TRACE(c.type);
        int calls = 0;
        vd::kept_report report;
        vd::field_writer_table writers;
        writers.add(c.type, [&](vd::field_call& f) {
            ++calls;
            if (c.draw)
                c.draw(f);
            report.cancel();
        });
        job.m_pg_qty = "1";
        job.m_var = {c.field};
        engine::pdf_engine pdf;
        const vd::run_outcome out = vd::run_variable_data(job, pdf, report, writers);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(status_word(report), "ERROR");
        EXPECT_EQ(report.message, "Job Aborted by user.");
        EXPECT_TRUE(out.outputs.isEmpty());
    }
}

} // namespace

namespace {

// A quantity that is no number counts as none, as 0 does, but 0 is the list's own word:
// an empty field or a word drops its record's cards, and each such record is logged.
TEST_F(RunFaults, AQuantityThatIsNoNumberIsLoggedWithTheCardsItDrops)
{
    job.records = std::make_shared<vd::record_store>(QStringList{"Name", "Qty"},
                                                     QStringList{"Ann\t2", "Bob\t", "Cid\ttwo", "Dan\t0", "Eve\t.5"});
    job.m_pg_qty = "5";
    job.m_qty_field_name = "Qty";
    job.m_multiples = "1";
    job.m_var = {row({"Text", "10", "10", "", "0", "", "", "[Name]", "DejaVu Sans", "10", black, ""})};
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    EXPECT_EQ(log(), "Card 2 : Quantity field Qty is empty: no copy made\n"
                     "Card 3 : Quantity two in field Qty is no number: no copy made\n");
    EXPECT_EQ(r.errors, 2);
    EXPECT_EQ(vd_test::pdf_text(r.outcome.outputs.value(0)), "Ann\n\fAnn\n\fEve\n\f");
}

} // namespace

namespace {

// A job made where a font is installed, run where it is not: its text prints in another
// font, so the family is logged once, whichever writers use it; an alias the system
// resolves (Arial to a font of the same metrics) is no fault.
TEST_F(RunFaults, AFontTheSystemLacksIsLoggedOnceWithTheFontUsedInstead)
{
    job.m_var = {row({"Text", "10", "10", "", "0", "", "", "[Name]", "No Such Font*Bold", "10", black, ""}),
                 row({"Text Circle", "100", "100", "", "0", "40", "", "[City]", "No Such Font", "10", black, ""}),
                 row({"Text Para", "10", "150", "", "0", "200", "", "[Name]", "Nor This One", "10,L", black, ""}),
                 row({"Text", "10", "40", "", "0", "", "", "[Name]", "Arial", "10", black, ""})};
    const run_result r = run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    const std::string used = engine::default_font_family();
    ASSERT_FALSE(used.empty());
    EXPECT_EQ(log(), "Card 1 Line 1 : Font No Such Font is not installed; " + used + " used instead\n" +
                         "Card 1 Line 3 : Font Nor This One is not installed; " + used + " used instead\n");
    EXPECT_EQ(r.errors, 2);
}

} // namespace
